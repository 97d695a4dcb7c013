#pragma once
// What every converter shares: the number test of a field, the line reader,
// the VOR writer, the output name, and the small interfaces through which a
// converter talks to its column dialog, the user, the system settings file,
// the file system and the progress bar. No widgets here: the window side
// implements the interfaces, tests implement them with doubles.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/OpenCheck.h"
#include "state/Variable.h"

namespace qen::convert
{

// ---- Fields and numbers -------------------------------------------------

// A field is a number when the whole of it reads as one: leading blanks, an
// optional sign, digits with an optional point, an optional exponent. Anything
// after the number (a trailing blank too) makes it no number; so does an empty
// field or a value beyond the range of a double.
bool IsNumberField(std::string_view field);

// The number of a field that is one.
std::optional<double> FieldNumber(std::string_view field);

// A pressure that is missing is written as 0, which the loader takes for a
// missing reading; the beat itself is kept.
inline double PressureOrMissing(std::optional<double> p)
{
    return p.value_or(0.0);
}
// The mean pressure from the systolic and diastolic ones; missing when
// either is (or when it is out of range).
std::optional<double> CalculatedMBP(std::optional<double> sbp, std::optional<double> dbp);

// The numeric beginning of a field (leading blanks, sign, digits, point,
// exponent as far as they form a number); 0 when it has none.
double NumericBeginning(std::string_view field);

// ---- Lines ----------------------------------------------------------------

// Reads text line by line; a line ends with LF, CR LF or a lone CR. A last
// line without an end is a line; the end of the text after a line end is not.
class LineReader
{
  public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The next line without its end; empty at the end of the text.
    std::string_view Next();
    // Reads and drops up to n lines.
    void Skip(int64_t n);

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Lines of a text, counting no further than upTo.
int64_t CountLines(std::string_view text, int64_t upTo);

// ---- The first-row test ------------------------------------------------------

// The first pair of lines A, B after the head whose values the converter
// can use (the format says which fields it tests).
struct FirstRowPair {
    bool found = false;
    double a = 0;          // numeric beginning of A's ECG field
    double b = 0;          // B's ECG value
    size_t lineLength = 0; // length of B as prepared: the estimate of a line's length
};
// The first-row search gives up when it has read this many lines.
inline constexpr int FirstRowSearchLines = 100;
// True when the first-row test refuses the file with these settings: no pair
// found, a running time that goes back or steps more than 3000 ms, an RR
// interval below 10 ms or a heart rate below 20.
bool FirstRowRefused(const FirstRowPair& row, const TImportSettings& s);

// ---- VOR output -----------------------------------------------------------

// One VOR line: time and RR interval with 2 decimals, pressures with 4, single
// blanks between them, CR LF at the end, always a point as separator.
std::string VorLine(double timeMs, double rriMs, double sbp, double mbp, double dbp);

// The VOR file named after a source: the extension of the file-name part
// replaced by ".VOR" (a name without one gets ".VOR" appended). Folder names
// are never touched, whatever dots they hold.
std::string VorOutputName(const std::string& source);

// True when the file-name part of name ends in ".vor" in any letter case.
bool HasVorExtension(const std::string& name);

// ---- The column dialog ------------------------------------------------------

// What a converter puts into its column dialog before showing it. The column
// settings are the format's own record; the dialog shows those of its fields
// it has controls for and hands the record back with them changed.
struct ColumnDialogSetup {
    std::string caption;
    TImportSettings columns;
    bool markerControls = false; // marker-column controls shown (Finometer only)
    double gainMin = 0.01, gainMax = 100000;
    int gainDecimals = 2;
    int offsetMax = 1000; // the offset box of the list dialogs
    // The grid dialog: the file's column count and lines 1..24 split for the
    // preview (each row columnCount fields).
    int columnCount = 1;
    std::vector<std::vector<std::string>> preview;
    // The list dialogs: the head of the file, one text line each.
    std::vector<std::string> previewLines;
};

class ColumnDialog
{
  public:
    virtual ~ColumnDialog() = default;
    // Shows the dialog modally; the column settings the user left in it when
    // he pressed Continue, nullopt when he left with Back.
    virtual std::optional<TImportSettings> Run(const ColumnDialogSetup& setup) = 0;
};

// ---- Messages -------------------------------------------------------------------

class ConvertMessages
{
  public:
    virtual ~ConvertMessages() = default;
    virtual void Beep() = 0;
    // Modal boxes with one OK button.
    virtual void Information(const std::string& text) = 0;
    virtual void Warning(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
    // The "Information" window that reports a file as not of a format and
    // names its example file (examples: this program, the sibling, the QZ
    // editions of both; empty: none).
    virtual void NotOfFormat(bool isPlaceholder, const std::string& formatName,
                             const std::string& extra,
                             const std::array<std::string, 4>& examples) = 0;
};

// ---- System settings sections -------------------------------------------------

// The sections of the system settings file, as a key-value store. Writes stay
// in memory; when they reach the file is the owner's business.
class SettingsSections
{
  public:
    virtual ~SettingsSections() = default;
    virtual std::optional<std::string> ReadString(const std::string& section,
                                                  const std::string& key) = 0;
    virtual void WriteString(const std::string& section, const std::string& key,
                             const std::string& text) = 0;
    virtual void WriteInteger(const std::string& section, const std::string& key, int64_t value);
    // Stored as "1" or "0".
    virtual void WriteBool(const std::string& section, const std::string& key, bool value);
};

// Keys of a converter's section.
inline constexpr const char* KeyOffset = "offset";
inline constexpr const char* KeyRRIColumn = "RRI column";
inline constexpr const char* KeySBPColumn = "SBP column";
inline constexpr const char* KeyMBPColumn = "MBP column";
inline constexpr const char* KeyDBPColumn = "DBP column";
inline constexpr const char* KeyMarkersColumn = "Markers column";
inline constexpr const char* KeyGain = "gain";
inline constexpr const char* KeyEcgFormat = "ECG format";
inline constexpr const char* KeyShowMarkers = "show markers";
inline constexpr const char* KeyMBP = "MBP";

// The fields a converter stores, each under its key.
enum class SettingsKey {
    Offset,
    RRIColumn,
    SBPColumn,
    MBPColumn,
    DBPColumn,
    MarkersColumn,
    Gain,
    EcgFormat,
    ShowMarkers,
    MBP
};

// Loads a record from every key of its section. A missing key, or a value
// outside its field's range, keeps what the record held; a gain that is not
// a positive number reads as 1.
void LoadImportSettings(SettingsSections& ini, const std::string& section, TImportSettings& s);
// Writes the given fields in the given order, after a converter's checks passed.
void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s, std::initializer_list<SettingsKey> keys);
// The keys of the two CSV formats.
void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s);

// ---- File system --------------------------------------------------------------------

class ConvertFileSystem
{
  public:
    virtual ~ConvertFileSystem() = default;
    // The whole file, or nullopt when it cannot be read.
    virtual std::optional<std::string> ReadAll(const std::string& path) = 0;
    // Writes content to a temporary file beside path and renames it over path
    // when complete; on failure path is unchanged and error says why.
    virtual bool WriteAtomic(const std::string& path, std::string_view content,
                             std::string& error) = 0;
    // Both names reach the same existing file.
    virtual bool SameFile(const std::string& a, const std::string& b) = 0;
    // A file or folder of that name exists.
    virtual bool Exists(const std::string& path) = 0;
    // The existing file beside a recording with its name less the last three
    // characters + ext, whatever its letter case on disk; that name when
    // there is none.
    virtual std::string FileBeside(const std::string& recordingName, std::string_view ext) = 0;
};

// The real file system through the C++ library.
class StdFileSystem : public ConvertFileSystem
{
  public:
    std::optional<std::string> ReadAll(const std::string& path) override;
    bool WriteAtomic(const std::string& path, std::string_view content,
                     std::string& error) override;
    bool SameFile(const std::string& a, const std::string& b) override;
    bool Exists(const std::string& path) override;
    std::string FileBeside(const std::string& recordingName, std::string_view ext) override;
};

// ---- Progress -----------------------------------------------------------------------

// The main window during the conversion pass: busy cursor, charts and toolbar
// hidden, a progress bar at the bottom. Ended() always follows Started(),
// also when the conversion fails, and leaves the window usable.
class ConvertProgress
{
  public:
    virtual ~ConvertProgress() = default;
    virtual void Started() = 0;
    virtual void Position(int percent) = 0;
    virtual void Ended() = 0;
};

// Ends the progress display whatever way the conversion leaves.
class ProgressGuard
{
  public:
    explicit ProgressGuard(ConvertProgress& p) : progress_(p) { progress_.Started(); }
    ~ProgressGuard() { progress_.Ended(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

  private:
    ConvertProgress& progress_;
};

// The progress of a conversion pass: whole percentages of the lines read over
// the estimated line count (file size over the length of one data line),
// passed on only when they grow. The estimate can be short of the truth, so
// Finish() takes the bar to its end once the pass is through.
class PassProgress
{
  public:
    PassProgress(int64_t lineEstimate, std::function<void(int)> report);
    void LineRead();
    void Finish();
    int64_t LinesRead() const { return linesRead_; }

  private:
    void Report(int p);
    int64_t lineEstimate_;
    std::function<void(int)> report_;
    int64_t linesRead_ = 0;
    int position_ = 0;
};

// ---- Rows that give no beat ----------------------------------------------------------

// Rows of the conversion pass that look like beats but cannot be one: a heart
// rate of 0, or a value too large for a whole number of milliseconds.
struct SkippedRows {
    int64_t count = 0;
    int64_t firstLine = 0; // 1-based line of the file
    void Add(int64_t line)
    {
        if (count++ == 0)
            firstLine = line;
    }
};
// The notice that tells the user about them; empty when there are none.
std::string SkippedRowsNotice(const SkippedRows& rows);

// An interval beyond a whole number of 32 bits is no interval: the limit of
// the values a converter writes.
inline constexpr double MaxIntervalMs = 2147483647.0;

// ---- The whole of a conversion ----------------------------------------------------------

// The program's CD-ROM redirection: where a file derived from fileName goes
// (the results folder when fileName lies on a read-only volume), telling the
// user so when showMessage.
using RedirectFn = std::function<std::string(const std::string& fileName, bool showMessage)>;

// Everything a converter needs of the world around it.
struct ConvertServices {
    ColumnDialog& dialog;
    ConvertMessages& messages;
    SettingsSections& settings;
    ConvertFileSystem& files;
    ConvertProgress& progress;
    RedirectFn redirectFromCdRom;
};

// The placeholder test of the opening side serves the converters too.
using qen::IsNoteFile;

// Facts a conversion collected, for the caller and the tests.
struct ConvertFacts {
    int dialogCycles = 0;
    int64_t linesRead = 0;    // lines of the conversion pass, accepted or not
    int64_t linesWritten = 0; // VOR lines
    std::string outputName;
    std::string markerFileName; // the event-marker file written, if any
};

// Messages shared by the converters.
inline constexpr const char* MsgSameColumn =
    "The parameters are set incorrectly.\r\n\r\nThe ECG and BP signals are in the same column.";
inline constexpr const char* MsgSbpDbpSameColumn =
    "The SBP and DBP signals are in the same column.";
inline constexpr const char* MsgSourceIsVor =
    "The selected file is a VOR file: it cannot be converted into itself.";
std::string InvalidGainText(double minValue, double maxValue);
std::string InvalidOffsetText(double minValue, double maxValue);
std::string CannotReadText(const std::string& name);
// A file with fewer lines than its format needs to be recognised.
std::string TooShortText(int64_t lines, int needed);

// Text of a number in the general format with "." (settings values).
std::string SettingText(double v);

// ---- Separators of the text and Finometer files -------------------------------------

// Blanks collapsed and trimmed, then the same for TABs.
std::string CollapseBlanksAndTabs(std::string_view line);
// Separator kind of a prepared line: 0 none, 1 comma, 2 blank, 3 TAB,
// 4 semicolon. A blank separates unless commas do (a piece after a comma
// begins with a blank) or there are semicolons or TABs; so decimal commas
// never split a value.
int SeparatorKind(std::string_view prepared);
// The character of a kind (1..4).
char SeparatorChar(int kind);

} // namespace qen::convert
