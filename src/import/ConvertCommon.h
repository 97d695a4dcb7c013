#pragma once
// What every converter shares: the number test of a field, the line reader,
// the VOR writer, the output name, and the small interfaces through which a
// converter talks to its column dialog, the user, the system settings file,
// the file system and the progress bar. No widgets here: the window side
// implements the interfaces, tests implement them with doubles.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/OpenCheck.h"
#include "app/Variable.h"

namespace qen::convert
{

// ---- Fields and numbers -------------------------------------------------

// A field is a number when the whole of it reads as one: leading blanks, an
// optional sign, digits with an optional point, an optional exponent. Anything
// after the number (a trailing blank too) makes it no number; so does an empty
// field or a value beyond the range of a double.
bool IsNumberField(std::string_view field);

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

// What a converter puts into its column dialog before showing it.
struct ColumnDialogSetup {
    std::string caption;
    int offset = 0;
    int colRRI = 0, colSBP = 0, colMBP = 0, colDBP = 0, colMarkers = 0;
    bool mbpRecorded = false;
    bool markerControls = false; // marker-column controls shown (Finometer only)
    bool markersChecked = false;
    double gain = 1;
    double gainMin = 0.01, gainMax = 100000;
    int gainDecimals = 2;
    int ecgFormat = 0;
    int columnCount = 1;
    // Lines 1..24 of the file, split for the preview (each row columnCount fields).
    std::vector<std::vector<std::string>> preview;
};

// What the user left in the dialog when he pressed Continue.
struct ColumnDialogChoice {
    int offset = 0;
    int colRRI = 0, colSBP = 0, colMBP = 0, colDBP = 0, colMarkers = 0;
    bool mbpRecorded = false;
    bool markersChecked = false;
    double gain = 1;
    int ecgFormat = 0;
};

class ColumnDialog
{
  public:
    virtual ~ColumnDialog() = default;
    // Shows the dialog modally; nullopt when the user leaves with Back.
    virtual std::optional<ColumnDialogChoice> Run(const ColumnDialogSetup& setup) = 0;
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
inline constexpr const char* KeyGain = "gain";
inline constexpr const char* KeyEcgFormat = "ECG format";
inline constexpr const char* KeyMBP = "MBP";

// Loads a record from every key of its section. A missing key, or a value
// outside its field's range, keeps what the record held; a gain that is not
// a positive number reads as 1.
void LoadImportSettings(SettingsSections& ini, const std::string& section, TImportSettings& s);
// Writes the keys a CSV-type converter stores after its checks passed.
void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s);

// ---- File system --------------------------------------------------------------------

class ConvertFileSystem
{
  public:
    virtual ~ConvertFileSystem() = default;
    // The whole file, or nullopt when it cannot be read.
    virtual std::optional<std::string> ReadAll(const std::string& path) = 0;
    // A read-only volume or folder: where a CD-ROM drive was.
    virtual bool IsReadOnlyLocation(const std::string& path) = 0;
    // Writes content to a temporary file beside path and renames it over path
    // when complete; on failure path is unchanged and error says why.
    virtual bool WriteAtomic(const std::string& path, std::string_view content,
                             std::string& error) = 0;
    // Both names reach the same existing file.
    virtual bool SameFile(const std::string& a, const std::string& b) = 0;
};

// The real file system through the C++ library.
class StdFileSystem : public ConvertFileSystem
{
  public:
    std::optional<std::string> ReadAll(const std::string& path) override;
    bool IsReadOnlyLocation(const std::string& path) override;
    bool WriteAtomic(const std::string& path, std::string_view content,
                     std::string& error) override;
    bool SameFile(const std::string& a, const std::string& b) override;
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

// Everything a converter needs of the world around it.
struct ConvertServices {
    ColumnDialog& dialog;
    ConvertMessages& messages;
    SettingsSections& settings;
    ConvertFileSystem& files;
    ConvertProgress& progress;
};

// Where the VOR file of a source goes: beside it, or into ResultsDir when the
// source lies on a read-only volume; then, when showMsg, a beep and the
// information box that says so.
std::string OutputFileName(const std::string& fileName, bool showMsg, ConvertServices& sv);

// The placeholder test of the opening side serves the converters too.
using qen::IsNoteFile;

// Facts a conversion collected, for the caller and the tests.
struct ConvertFacts {
    int dialogCycles = 0;
    int64_t linesRead = 0;    // lines of the conversion pass, accepted or not
    int64_t linesWritten = 0; // VOR lines
    std::string outputName;
};

} // namespace qen::convert
