#pragma once
// The two CSV converters: beat files of the BMEYE Nexfin monitor and sheets
// saved as CSV by MS-Excel. The computation is split into pure steps over the
// file's bytes (layout, preview, first-row test, conversion pass) that the
// converter frame runs with its column dialog in between.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ConvertFrame.h"
#include "import/FirstRow.h"

namespace qen::convert
{

enum class CsvKind { Nexfin, Excel };

struct CsvFormatInfo {
    ImportFormat format; // its section of the system settings file
    const char* captionPrefix;
    const char* formatName;        // as it reads in a sentence
    const char* notCompatibleText; // after a failed first-row test
    std::array<const char*, 4> examples;
    bool needsQuote; // line 30 must hold a double quote
};

const CsvFormatInfo& CsvFormat(CsvKind kind);

// The line that recognition and the column count look at (1-based).
inline constexpr int CsvProbeLine = 30;
// Column numbers are bytes; a file with more columns is not taken.
inline constexpr int CsvMaxColumns = 255;
// Lines shown in the preview.
inline constexpr int CsvPreviewLines = 24;
// The first-row search gives up when it has read this many lines.
inline constexpr int CsvFirstRowSearchLines = 100;

// The separator and column count of a file, decided once from its line 30
// and kept for the whole conversion.
struct CsvLayout {
    char separator = ',';
    int columnCount = 1;
};

// Recognises the format from line 30 and counts its columns; nullopt when
// the file is not of the format (fewer than 30 lines, no separator, no
// quote for Nexfin, more than CsvMaxColumns columns).
std::optional<CsvLayout> ReadCsvLayout(std::string_view text, CsvKind kind);

enum class CsvUse { Preview, FirstRowTest, Conversion };

// A line prepared for one use, before it is split.
std::string PrepareCsvLine(std::string_view line, char separator, CsvUse use);
// Splits a prepared line into layout.columnCount fields; surplus separators
// stay in the last field, missing fields are empty. For the first-row test
// and the conversion, decimal commas become points.
std::vector<std::string> SplitCsvFields(std::string_view prepared, const CsvLayout& layout,
                                        CsvUse use);
// Field k (1-based) of a split line; empty for a column the line lacks.
const std::string& CsvField(const std::vector<std::string>& fields, int k);

// Lines 1..24 split for the preview.
std::vector<std::vector<std::string>> CsvPreviewRows(std::string_view text,
                                                     const CsvLayout& layout);

using CsvFirstRow = FirstRowPair;
CsvFirstRow CsvFindFirstRow(std::string_view text, const CsvLayout& layout,
                            const TImportSettings& s);
inline bool CsvFirstRowRefused(const CsvFirstRow& row, const TImportSettings& s)
{
    return FirstRowRefused(row, s);
}

// The conversion pass: every accepted row of the file after the offset lines
// becomes one VOR line; a row with a number in its ECG column is accepted,
// and a pressure that is missing is written as 0. progress receives growing
// whole percentages of linesRead / lineEstimate, and 100 at the end.
ConversionPass ConvertCsvText(std::string_view text, const CsvLayout& layout,
                              const TImportSettings& s, int64_t lineEstimate,
                              const std::function<void(int)>& progress = {});

// The whole conversion of a file with its dialog cycle.
ConvertResult RunCsvConverter(CsvKind kind, const ConvertRequest& request, ConvertServices& sv);

ConvertResult ConvertNexfin(const ConvertRequest& request, ConvertServices& sv);
ConvertResult ConvertExcel(const ConvertRequest& request, ConvertServices& sv);

} // namespace qen::convert
