#pragma once
// The Finometer/BeatScope OUT converter: beat files whose first line names
// the columns, followed by head lines, then one beat a line with blanks,
// commas, semicolons or TABs between the values, and possibly a column of
// event-marker texts. It runs the frame of the CSV converters with the same
// column dialog; the steps below are the parts that differ.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ConvertFrame.h"
#include "import/FirstRow.h"

namespace qen::convert
{

// Head lines are searched for the first data line no further than this.
inline constexpr int FinometerSearchLines = 30;
// The fields a line can have.
inline constexpr int FinometerMaxColumns = 32;
inline constexpr int FinometerPreviewLines = 24;
// More markers than this mean a wrong marker column.
inline constexpr int FinometerMaxMarkers = 100;

// Texts of the format, with the extension its files have in this program
// (a setting, "OUT" at first).
std::string FinometerCaption(const std::string& ext, const std::string& source);
std::string FinometerFormatName(const std::string& ext);
std::string FinometerNotCompatibleText(const std::string& ext);
const std::array<std::string, 4>& FinometerExamples();

// Line 1 names the columns: its first ASCII letter is an upper-case "T", or
// it holds the word "BeatScope".
bool FinometerHeaderPasses(std::string_view line1);

struct FinometerLayout {
    int offset = 0;        // lines before the first data line
    char separator = '\t'; // turned into TABs before a line is split
    int columnCount = 1;
};

struct FinometerRecognition {
    enum class Status { Ok, NotOfFormat, TooShort, TooManyColumns } status = Status::NotOfFormat;
    FinometerLayout layout;
    int64_t lines = 0;    // TooShort: lines of the file
    int neededLines = 0;  // TooShort: the line that tells the separator
    int columnsFound = 0; // TooManyColumns
};

// Header test, head-line search (the first line that begins with a digit or
// a point, searched up to line 30), separator of the line after it (the
// probe line) and its column count. TABs are counted as they stand, so an
// empty field between two TABs is a column.
FinometerRecognition RecogniseFinometer(std::string_view text);

// A line trimmed and its blanks collapsed, the separator turned into TABs,
// split at TABs into columnCount fields (the last takes the rest).
std::vector<std::string> SplitFinometerLine(std::string_view line, const FinometerLayout& layout);
// Decimal commas to points in every field but keepField (1-based; 0: none).
void FinometerDecimalPoints(std::vector<std::string>& fields, int keepField);
// Field k (1-based); empty for a column the line lacks.
const std::string& FinometerField(const std::vector<std::string>& fields, int k);

// Lines 1..24 split for the preview; line 1 gives the column names. Commas
// stay as they are.
std::vector<std::vector<std::string>> FinometerPreviewRows(std::string_view text,
                                                           const FinometerLayout& layout);

// The first pair A, B after the offset lines and the line after them whose
// B has a number in its ECG column.
FirstRowPair FinometerFindFirstRow(std::string_view text, const FinometerLayout& layout,
                                   const TImportSettings& s);

struct FinometerConversion : ConversionPass {
    std::vector<ConvertedMarker> markers; // at most FinometerMaxMarkers
    bool tooManyMarkers = false;          // the 101st came: markers dropped and off
};

// The conversion pass. A row with a number in its ECG column is a beat; a
// missing pressure is written as 0. With s.ShowMarkers every written row
// with a marker text adds a marker at its running time.
FinometerConversion ConvertFinometerText(std::string_view text, const FinometerLayout& layout,
                                         const TImportSettings& s, int64_t lineEstimate,
                                         const std::function<void(int)>& progress = {});

// The event-marker file of the markers: time in whole ms, TAB, text, CR LF.
std::string EventMarkerFileText(const std::vector<ConvertedMarker>& markers);

// The whole conversion of a file into a VOR file and, with markers, its
// event-marker file; ext as for the texts above.
ConvertResult ConvertFinometer(const ConvertRequest& request, const std::string& ext,
                               ConvertServices& sv);

inline constexpr const char* MsgMarkerSameAsSignal =
    "The parameters are set incorrectly.\r\n\r\nThe Marker column is the same as the signal "
    "(ECG or BP) column.";
inline constexpr const char* MsgMarkerSameAsMBP =
    "The parameters are set incorrectly.\r\n\r\nThe Marker column is the same as the MBP column.";
inline constexpr const char* MsgTooManyMarkers =
    "Number of Event Markers is more than 100!\r\nThe file has either no MARKER column or the "
    "column number were set incorrectly.\r\rThe EMA file will not be created.";
std::string MarkerColumnOutsideText(int column, int columnCount);
std::string TooManyColumnsText(int columns, int maxColumns);
std::string MarkerFileNotWrittenText(const std::string& error);

} // namespace qen::convert
