/*
 * Builds the names and checks used when a recording is opened: dialog filters and captions by
 * format number 1 to 6, a content check of VOR files, example and placeholder names, and the
 * recent-files list. Nothing here keeps state. VorCheckPasses splits lines with ForEachTextLine,
 * as ParseVorText does, and EventMarkerFileFor leaves the lookup beside the recording to
 * FileBeside.
 */
#include "recording/OpenCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/FileIO.h"
#include "base/StrCon.h"
#include "recording/RecordingText.h"
#include "recording/VorFile.h"

namespace qen
{

namespace fs = std::filesystem;

// The VOR entry adds *.VOR and the lower-case patterns that OpenDialogFilterText leaves out; both
// CSV entries share one pattern.
std::vector<OpenFilter> OpenDialogFilters(const FormatExtensions& ext)
{
    const std::string& fin = ext.finometer;
    const std::string& txt = ext.text;
    return {
        {"Quilmeria™  VOR Format (*.BR*)", "*.BR* *.VOR *.br* *.vor"},
        {"BMEYE™ Nexfin™ files (*.CSV)", "*.CSV"},
        {"Finometer™ Format - Beatscope™ files (*." + fin + ")", "*." + fin},
        {"MS-Excel™ files(*.CSV)", "*.CSV"},
        {"PowerLab™ Chart text files (*.TXT)", "*.TXT"},
        {"Text Format - (*." + txt + ")", "*." + txt},
    };
}

// Description and pattern pairs are joined by '|' in the order of OpenDialogFilters, so the n-th
// pair belongs to format n.
std::string OpenDialogFilterText(const FormatExtensions& ext)
{
    const std::string& fin = ext.finometer;
    const std::string& txt = ext.text;
    return "Quilmeria™  VOR Format (*.BR*)|*.BR*|BMEYE™ Nexfin™ files (*.CSV)|*.CSV|"
           "Finometer™ Format - Beatscope™ files (*." +
           fin + ")|*." + fin +
           "|MS-Excel™ files(*.CSV)|*.CSV|PowerLab™ Chart text files (*.TXT)|*.TXT|"
           "Text Format - (*." +
           txt + ")|*." + txt;
}

// Numbers outside 1..6 give an empty caption; the VOR caption shows *.VOR, not the filter's *.BR*.
std::string InputFormatCaption(int format, const FormatExtensions& ext)
{
    switch (format) {
    case 1:
        return "Quilmeria™  VOR Format (*.VOR)";
    case 2:
        return "BMEYE™ Nexfin™ files (*.CSV)";
    case 3:
        return "Finometer™ Format - Beatscope™ files (*." + ext.finometer + ")";
    case 4:
        return "MS-Excel™ files (*.CSV)";
    case 5:
        return "PowerLab™ Chart text files (*.TXT)";
    case 6:
        return "Text Format (*." + ext.text + ")";
    default:
        return {};
    }
}

std::string InputFormatName(int format)
{
    switch (format) {
    case 1:
        return "Quilmeria VOR";
    case 2:
        return "BMEYE Nexfin CSV";
    case 3:
        return "Finometer / BeatScope";
    case 4:
        return "MS-Excel CSV";
    case 5:
        return "PowerLab Chart text";
    case 6:
        return "Text";
    default:
        return {};
    }
}

// Only the first megabyte is decoded, without the Windows-1252 fallback, and blank lines are not
// counted. Example: a tenth non-blank line "1000 850 120 90 70" has four spaces and digits, so it
// passes; a line of four fields fails.
bool VorCheckPasses(const std::string& fileName)
{
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec))
        return false;
    // Ten lines of a recording fit easily in the first megabyte; the text is
    // decoded as the load decodes it (byte-order marks, line ends).
    std::string text;
    if (!ReadDecodedText(fileName, text, false, size_t{1} << 20).ok)
        return false;
    int count = 0;
    std::string tenth;
    ForEachTextLine(text, [&](int64_t, std::string_view line) {
        if (IsBlankLine(line))
            return true;
        if (++count == 10) {
            tenth.assign(line);
            return false;
        }
        return true;
    });
    if (count < 10)
        return false;
    const std::string collapsed = StrCollapse(tenth, ' ');
    if (std::count(collapsed.begin(), collapsed.end(), ' ') != 4)
        return false;
    // One number character anywhere is enough, so letters among the fields do not fail the check.
    return std::any_of(collapsed.begin(), collapsed.end(), [](char c) {
        return c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
    });
}

// The match is case-sensitive and sits just before the last dot: "exampleNOTE.txt" passes,
// "example.NOTE" does not. Checking dot < 4 keeps compare inside the string.
bool IsNoteFile(const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot < 4)
        return false;
    return fileName.compare(dot - 4, 4, "NOTE") == 0;
}

const ExampleNames& VorExampleNames()
{
    static const ExampleNames names = {"QEN-Quilmeria_example.VOR", "TAL-Quilmeria_example.VOR",
                                       "QZ QEN-Quilmeria_example.VOR",
                                       "QZ TAL-Quilmeria_example.VOR"};
    return names;
}

// Names go by position: 'c' first, 'd' second, 'h' third, 'i' fourth.
std::string ExampleNameFor(const ExampleNames& names, char flavour)
{
    switch (flavour) {
    case 'c':
        return names[0];
    case 'd':
        return names[1];
    case 'h':
        return names[2];
    case 'i':
        return names[3];
    default:
        return {};
    }
}

// The checks run in this order, and the first failure gives the message.
std::optional<std::string> RecordingFileProblem(const std::string& fileName)
{
    if (fileName.empty())
        return std::string("No recording file was named.");
    std::error_code ec;
    const fs::file_status st = fs::status(fileName, ec);
    if (ec || !fs::exists(st))
        return "The file " + fileName + " does not exist.";
    if (!fs::is_regular_file(st))
        return "The file " + fileName + " is not a recording file.";
    if (!FileReadable(fileName))
        return "The file " + fileName + " cannot be read.";
    return std::nullopt;
}

// FileBeside swaps the last three characters for "ema". If that exact path is missing, it takes a
// regular file of the same name in any case from that folder, or else the exact name.
std::string EventMarkerFileFor(const std::string& recordingName)
{
    return FileBeside(recordingName, "ema");
}

// Both '/' and '\\' count as separators: "C:\\data\\a.vor" gives "C:\\data", and a bare name gives
// empty.
std::string FolderOf(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash);
}

// Removing first keeps each name once and moves a repeat to the front: [A,B,C] plus B gives
// [B,A,C]. A negative max means no limit, and max 0 empties the list.
void AddRecentFile(std::vector<std::string>& list, const std::string& fileName, int max)
{
    if (fileName.empty())
        return;
    RemoveRecentFile(list, fileName);
    list.insert(list.begin(), fileName);
    if (max >= 0 && list.size() > size_t(max))
        list.resize(size_t(max));
}

void RemoveRecentFile(std::vector<std::string>& list, const std::string& fileName)
{
    // The comparison is exact and case-sensitive, and every copy is removed.
    list.erase(std::remove(list.begin(), list.end(), fileName), list.end());
}

} // namespace qen
