#pragma once
// The system settings file (QENsystem.cfg / qzQENsys.cfg): read at start-up
// both as text (SystemCfgLines) and as an INI document (SystemIni), whose
// keys fill the globals. At exit the file is either saved from SystemIni or
// rewritten from the text copy with only its "savesett." line changed.
#include <string>
#include <string_view>

#include "base/IniDocument.h"
#include "import/ImportSettings.h"
#include "settings/SettingsFiles.h"

namespace qen
{

// Section and key names exactly as the file spells them.
namespace syskey
{
inline constexpr const char* SettingsSection = "settings";
inline constexpr const char* SaveSettings = "savesett.";
inline constexpr const char* SystemSection = "System";
inline constexpr const char* DataDirectory = "Data directory";
inline constexpr const char* ResultsDirectory = "Results directory";
inline constexpr const char* DefaultFormat = "default format";
inline constexpr const char* Screen = "screen";
inline constexpr const char* ReportFormat = "Report format";
inline constexpr const char* MarkersSection = "Markers";
inline constexpr const char* Show = "show";
// The converters' sections and keys are those of import/ImportSettings.h;
// the file extensions of two formats are kept in their sections.
inline constexpr const char* FinometerSection = convert::FinometerSection;
inline constexpr const char* TextSection = convert::TextSection;
inline constexpr const char* FinometerExtension = "file extension"; // "Finometer Format"
inline constexpr const char* TextExtension = "file exstension";     // "Text Format"
// Its keys are in the band table (model/Bands.h).
inline constexpr const char* FreqLimitsSection = "Freq. Limits";
} // namespace syskey

// SystemIni() (Variable.h) is the INI document of the system settings file;
// commands write single keys into it while the program runs.

// Start-up: ProgramDir joined with SystemFileNames[Edition] is read into
// SystemCfgLines and SystemIni (a missing file is installed from its
// template first), then every key is read into the globals. False when no
// file could be read; the globals then hold their defaults.
bool ReadSystemSettings(SettingsProblems* problems = nullptr);

// Reads every key in the file's table order into the globals. A value out of
// its range falls back to the default; a missing key keeps the variable's
// value (or the default when that is out of range); a missing "gain" or band
// limit reads as its default. Returns the number of values that could not be
// used.
int ReadSystemKeys(const IniDocument& ini);

// Reads the keys of a converter's section into s by those rules: columns
// numbered 1..255 or the items of the dialog's lists (ColumnRangeOf), the
// offset 0..2147483647, the ECG format 0..2, each falling back to the shipped
// template's value; a gain that is missing or not a positive number reads as
// 1; a Boolean that is neither a number nor true or false keeps its value.
// Returns the number of values that could not be used.
int ReadImportSettings(const IniDocument& ini, convert::ImportFormat format, TImportSettings& s);

// Fills SystemCfgLines from the file's text, keeping each
// line's end for WriteSystemCfg.
void SetSystemCfgText(std::string_view text);
// The text WriteSystemCfg writes: the lines as read, the "savesett." line of
// section "settings" replaced (added when missing), every line end as read.
std::string SystemCfgText(int saveSettingsMode);
// Rewrites the system settings file from SystemCfgLines (exit without saving).
bool WriteSystemCfg(std::string* error = nullptr);

// The writes of the main window's close: "Results directory" and every key
// of "Freq. Limits", band by band (enable, lower, upper). They reach the
// file only through SaveSystemIni.
void StoreShutdownSettings();
// Writes SystemIni to the system settings file (exit with saving).
bool SaveSystemIni(std::string* error = nullptr);

// The first 4 characters of text without those that would break a file
// filter or a path (* ? | ( ) / \ [ ] blanks, control characters) and
// without leading dots; fallback when none is left.
std::string CleanExtension(std::string_view text, std::string_view fallback);

// The data and results folders as the system settings file holds them: one
// inside the program folder relative to it, so that a program folder copied
// or moved elsewhere takes it along ("." for the program folder itself); any
// other stays absolute. FolderFromSetting turns such a text back into the
// folder below the current ProgramDir.
// An absolute text of an older build, which stored the example folder
// absolute, that names no folder any more is read as the example folder (or
// the folder below it) of the program folder, where it is one.
std::string StoredFolder(const std::string& folder);
std::string FolderFromSetting(const std::string& text);

// Where results go: ResultsDir, or for a folder that is gone (removed, or on
// a volume no longer there) the program folder's example folder, made when
// it is missing too. ResultsDir itself stays, for when its folder is back.
std::string UsableResultsDir();
// The same; when it is not ResultsDir, notice says so the first time in a
// run (ResultsDirFallbackTold) and is left empty after.
std::string UsableResultsDir(std::string& notice);

// The System page's values.
struct SystemPageValues {
    std::string resultsDir;
    int saveSettingsMode = 0; // 0 Yes, 1 No, 2 Ask me!
    std::string textExt;
    std::string finometerExt;
    int reportFormat = 0; // 0 A4, 1 Letter
};
// What the System page shows: ResultsDir, SaveSettingsMode, the two
// extensions and ReportFormat.
SystemPageValues CurrentSystemPage();
// Takes what the System page confirmed into those globals (an extension
// upper-cased, at most 4 safe characters; nothing usable keeps the old one)
// and into the system settings, written at exit as the save mode says.
void StoreSystemPage(const SystemPageValues& v);

// A real number written with "." or "," as the decimal separator.
bool TryParseDecimal(std::string_view text, double& value);

} // namespace qen
