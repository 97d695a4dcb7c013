#pragma once
// The checks and names of opening a recording: the open dialog's filters,
// the input-format captions, the VOR check, placeholder example files, the
// example names by flavour, the command-line name and the recent-files list.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qen
{

inline constexpr int InputFormatCount = 6; // 1 VOR .. 6 text

// The extensions of the Finometer and text formats (settings; at most four
// characters, no dot).
struct FormatExtensions {
    std::string finometer, text;
};

// The open dialog's filter as one text ("description|pattern|...").
std::string OpenDialogFilterText(const FormatExtensions& ext);

// The six filters, one per input format, "description (patterns)"; the VOR
// filter also lists *.VOR and the lower-case forms.
struct OpenFilter {
    std::string description; // as the one-text filter shows it
    std::string patterns;    // blank-separated
};
std::vector<OpenFilter> OpenDialogFilters(const FormatExtensions& ext);

// Captions of the Default Input Format menu items w0..w5 (format 1..6).
std::string InputFormatCaption(int format, const FormatExtensions& ext);
// Short name of a format for messages ("BMEYE Nexfin CSV").
std::string InputFormatName(int format);

// The check a VOR file must pass before it is loaded, however it is opened:
// at least ten non-blank lines, the tenth of five blank-separated fields with
// some number character in it. The text is read as the load reads it
// (byte-order marks, LF, CR LF or CR line ends).
bool VorCheckPasses(const std::string& fileName);

// True when the four characters just before the last "." are "NOTE": a
// placeholder delivered in place of an example file.
bool IsNoteFile(const std::string& fileName);

// The example file names of one format for the flavours 'c', 'd', 'h', 'i'.
using ExampleNames = std::array<std::string, 4>;
const ExampleNames& VorExampleNames();
inline constexpr const char* VorFormatName = "a Quilmeria VOR format";
// The name for a flavour; empty for a flavour outside the four.
std::string ExampleNameFor(const ExampleNames& names, char flavour);

// Why a name from outside (command line, recent files) cannot be loaded:
// missing, not a regular file, or not readable. Empty when it can.
std::optional<std::string> RecordingFileProblem(const std::string& fileName);

// The event-marker file of a recording: its name less the last three
// characters + "ema", whatever the case of the file on disk.
std::string EventMarkerFileFor(const std::string& recordingName);

// The text before the last path separator.
std::string FolderOf(const std::string& fileName);

// Recent files, most recent first.
inline constexpr int RecentFilesMax = 10;
void AddRecentFile(std::vector<std::string>& list, const std::string& fileName,
                   int max = RecentFilesMax);
void RemoveRecentFile(std::vector<std::string>& list, const std::string& fileName);

} // namespace qen
