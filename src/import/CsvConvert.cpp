/*
 * Reads Nexfin and Excel CSV exports. It takes the separator and the column count from the probe
 * line, prepares each line and splits it into 1-based fields, finds the first beat rows after the
 * offset, and feeds every line after the offset to BeatRows. CsvSteps fits these into the frame:
 * Recognise keeps the layout, Prepare fills the dialog, and Accept checks the columns and keeps
 * the first row. The first row's line length then sets the progress estimate. Both kinds share
 * these steps and differ only in their CsvFormatInfo.
 */
#include "import/CsvConvert.h"

#include <algorithm>

#include "base/NumText.h"
#include "base/StrCon.h"
#include "import/BeatRows.h"
#include "import/EcgIntervals.h"
#include "import/NumberFields.h"
#include "import/TextLines.h"
#include "import/VorOutput.h"

namespace qen::convert
{

namespace
{

// needsQuote is true, so a probe line without a double quote is not taken as this format.
const CsvFormatInfo NexfinInfo{
    ImportFormat::Nexfin,
    "Nexfin\u2122 Data File - ",
    "a BMEYE\u2122 Nexfin\u2122 CSV format",
    "The selected file either is not a BMEYE\u2122 Nexfin\u2122 CSV compatible file\r\n or the "
    "parameters were set incorrectly.",
    {"QEN-Nexfin_example.CSV", "TAL-Nexfin_example.CSV", "", ""},
    true,
};

// Needs no quote and names four example files.
const CsvFormatInfo ExcelInfo{
    ImportFormat::Excel,
    "CSV Data File - ",
    "an MS-Excel\u2122 CSV format",
    "The selected file either is not an MS-Excel\u2122 CSV compatible file\r\n or the parameters "
    "were set incorrectly.",
    {"QEN-MS-Excel_example.CSV", "TAL-MS-Excel_example.CSV", "QZ QEN-MS-Excel_example.CSV",
     "QZ TAL-MS-Excel_example.CSV"},
    false,
};

// CsvField returns this by reference for an absent column, so it must outlive every caller.
const std::string EmptyField;

// Characters the conversion pass drops from a line. Letters are not among
// them: a field with letters in it is no number (a column-name line is not a
// beat), unless it is a number with an exponent, which reads as such.
const CharSet ConversionDropped("\t[\\]^_`");

} // namespace

const CsvFormatInfo& CsvFormat(CsvKind kind)
{
    // Any kind other than Nexfin gets the Excel info.
    return kind == CsvKind::Nexfin ? NexfinInfo : ExcelInfo;
}

std::optional<CsvLayout> ReadCsvLayout(std::string_view text, CsvKind kind)
{
    TextLines reader(text);
    std::string_view line;
    int n = 0;
    // When the loop ends, line holds the last line read, which is the probe line if the file is
    // long enough.
    while (n < CsvProbeLine && !reader.AtEnd()) {
        line = reader.Next();
        ++n;
    }
    if (n < CsvProbeLine || line.empty())
        return std::nullopt;

    // Recognition: a comma within the first 100 characters, or a semicolon anywhere.
    int sepKind = 0;
    if (line.substr(0, 100).find(',') != std::string_view::npos)
        sepKind = 1;
    // Tested second, so a semicolon anywhere wins over a comma.
    if (line.find(';') != std::string_view::npos)
        sepKind = 2;
    if (sepKind == 0)
        return std::nullopt;
    if (CsvFormat(kind).needsQuote && line.find('"') == std::string_view::npos)
        return std::nullopt;

    // Column count: quoted values separated by commas count as semicolon-separated.
    std::string probe = StrReplaceAll("\",\"", ";", line);
    if (probe.find(';') != std::string::npos)
        sepKind = 2;
    probe = StrRemoveChar(probe, '"');
    CsvLayout layout;
    layout.separator = sepKind == 2 ? ';' : ',';
    const auto seps = std::count(probe.begin(), probe.end(), layout.separator);
    // More columns than CsvMaxColumns means the file is not recognised.
    if (seps + 1 > CsvMaxColumns)
        return std::nullopt;
    layout.columnCount = static_cast<int>(seps) + 1;
    return layout;
}

std::string PrepareCsvLine(std::string_view line, char separator, CsvUse use)
{
    // The preview shows the line as it is; the other uses pass it through StrCollapse first.
    std::string s = use == CsvUse::Preview ? std::string(line) : StrCollapse(line, ' ');
    // The separator stays the one of line 30: a quoted layout in a later line
    // turns into that separator and never switches the rest of the file.
    s = StrReplaceAll("\",\"", std::string(1, separator), s);
    s = StrRemoveChar(s, '"');
    if (use == CsvUse::Conversion)
        s = StrRemoveChars(s, ConversionDropped);
    return s;
}

std::vector<std::string> SplitCsvFields(std::string_view prepared, const CsvLayout& layout,
                                        CsvUse use)
{
    std::vector<std::string> fields;
    fields.reserve(static_cast<size_t>(layout.columnCount));
    std::string_view rest = prepared;
    // Always yields exactly columnCount fields. The last field takes the rest of the line, further
    // separators included, and a short line is padded with empty fields, so "1;2" with 4 columns
    // gives "1","2","","".
    for (int k = 1; k < layout.columnCount; ++k) {
        const auto p = rest.find(layout.separator);
        if (p == std::string_view::npos) {
            fields.emplace_back(rest);
            rest = {};
        } else {
            fields.emplace_back(rest.substr(0, p));
            rest.remove_prefix(p + 1);
        }
    }
    fields.emplace_back(rest);
    // Outside the preview, decimal commas become points, so "72,5" can be read as 72.5.
    if (use != CsvUse::Preview)
        for (auto& f : fields)
            std::replace(f.begin(), f.end(), ',', '.');
    return fields;
}

const std::string& CsvField(const std::vector<std::string>& fields, int k)
{
    // k is 1-based, like the dialog's column numbers.
    if (k < 1 || k > static_cast<int>(fields.size()))
        return EmptyField;
    return fields[static_cast<size_t>(k - 1)];
}

std::vector<std::vector<std::string>> CsvPreviewRows(std::string_view text, const CsvLayout& layout)
{
    std::vector<std::vector<std::string>> rows;
    TextLines reader(text);
    // The preview comes from the start of the file, with no offset applied.
    for (int n = 0; n < CsvPreviewLines && !reader.AtEnd(); ++n) {
        const std::string prepared =
            PrepareCsvLine(reader.Next(), layout.separator, CsvUse::Preview);
        rows.push_back(SplitCsvFields(prepared, layout, CsvUse::Preview));
    }
    return rows;
}

CsvFirstRow CsvFindFirstRow(std::string_view text, const CsvLayout& layout,
                            const TImportSettings& s)
{
    CsvFirstRow row;
    TextLines reader(text);
    // The head lines and the line that names the columns.
    reader.Skip(int64_t(s.Offset) + 1);
    int read = 0;
    while (!reader.AtEnd()) {
        // Lines are tested in pairs: line A must hold numbers in its SBP and DBP columns, and line
        // B must hold one in its RRI column.
        const std::string preparedA =
            PrepareCsvLine(reader.Next(), layout.separator, CsvUse::FirstRowTest);
        const std::string preparedB =
            PrepareCsvLine(reader.Next(), layout.separator, CsvUse::FirstRowTest);
        read += 2;
        // The search ends once this many lines are read, before that pair is tested, and found
        // stays false.
        if (read >= CsvFirstRowSearchLines)
            break;
        const auto a = SplitCsvFields(preparedA, layout, CsvUse::FirstRowTest);
        const auto b = SplitCsvFields(preparedB, layout, CsvUse::FirstRowTest);
        if (IsNumberField(CsvField(a, s.ColSBP)) && IsNumberField(CsvField(a, s.ColDBP)) &&
            IsNumberField(CsvField(b, s.ColRRI))) {
            row.found = true;
            // a takes only the numeric beginning of A's RRI field, while b parses B's whole RRI
            // field.
            row.a = NumericBeginning(CsvField(a, s.ColRRI));
            row.b = ParseFloat(CsvField(b, s.ColRRI));
            row.lineLength = preparedB.size();
            break;
        }
    }
    return row;
}

ConversionPass ConvertCsvText(std::string_view text, const CsvLayout& layout,
                              const TImportSettings& s, int64_t lineEstimate,
                              const std::function<void(int)>& progress)
{
    ConversionPass out;
    PassProgress pass(lineEstimate, progress);
    TextLines reader(text);
    // Only the offset lines are skipped, so the column-name line reaches BeatRows like any other
    // line.
    reader.Skip(s.Offset);
    BeatRows beats({.format = s.EcgFormat, .gain = s.Gain}, ColumnsOf(s), out);
    std::vector<std::string> fields;
    // The lambda captures fields by reference, so it always reads the fields of the current line.
    const auto field = [&fields](int k) -> const std::string& { return CsvField(fields, k); };
    while (!reader.AtEnd()) {
        const std::string prepared =
            PrepareCsvLine(reader.Next(), layout.separator, CsvUse::Conversion);
        pass.LineRead();
        fields = SplitCsvFields(prepared, layout, CsvUse::Conversion);
        beats.Add(field, int64_t(s.Offset) + pass.LinesRead());
    }
    pass.Finish();
    // Counts every line after the offset, whether or not BeatRows took it.
    out.linesRead = pass.LinesRead();
    return out;
}

// ---- The steps in the frame --------------------------------------------------------

namespace
{

// Lines that recognition needs.
constexpr int CsvNeededLines = CsvProbeLine;

// A used column that is not one of the file's: no row could give its value.
bool ColumnOutside(int col, int columnCount)
{
    return col < 1 || col > columnCount;
}

class CsvSteps final : public ConvertFormat
{
  public:
    explicit CsvSteps(CsvKind kind) : kind_(kind), info_(CsvFormat(kind)) {}

    bool TellsRedirectFirst() const override { return true; }

    bool Recognise(const std::string& source, std::string_view text, bool /*firstReading*/,
                   ConvertMessages& messages) override
    {
        // A note file is not refused for being short. ReadCsvLayout then finds too few lines, so
        // the user gets the not-of-format window marked as a placeholder instead.
        const int64_t lines = CountLines(text, CsvNeededLines);
        if (lines < CsvNeededLines && !IsNoteFile(source)) {
            messages.Error(TooShortText(lines, CsvNeededLines));
            return false;
        }
        const auto recognised = ReadCsvLayout(text, kind_);
        if (!recognised) {
            messages.NotOfFormat(
                IsNoteFile(source), info_.formatName, "",
                {info_.examples[0], info_.examples[1], info_.examples[2], info_.examples[3]});
            return false;
        }
        layout_ = *recognised;
        return true;
    }

    void Prepare(const std::string& source, std::string_view text, TImportSettings& s,
                 ColumnDialogSetup& setup) override
    {
        // Only the RRI column is pulled back into the file: a ColRRI of 9 in a 6-column file
        // becomes 6.
        if (s.ColRRI > layout_.columnCount)
            s.ColRRI = static_cast<uint8_t>(layout_.columnCount);
        setup.caption = std::string(info_.captionPrefix) + source;
        setup.markerControls = false;
        setup.columnCount = layout_.columnCount;
        setup.preview = CsvPreviewRows(text, layout_);
    }

    bool Accept(std::string_view text, TImportSettings& s, ConvertMessages& messages) override
    {
        // RRI may share a column with neither pressure, and with MBP only when MBP is recorded.
        // SBP and DBP sharing a column only brings a warning, and the choice is still accepted.
        if (s.ColRRI == s.ColSBP || s.ColRRI == s.ColDBP) {
            messages.Error(MsgSameColumn);
            return false;
        }
        if (s.MBPRecorded && s.ColRRI == s.ColMBP) {
            messages.Error(MsgSameColumn);
            return false;
        }
        if (s.ColSBP == s.ColDBP)
            messages.Warning(MsgSbpDbpSameColumn);

        // Kept for LineLength. Accept is the frame's last check before Convert, so the estimate
        // uses the row of the accepted choice.
        firstRow_ = CsvFindFirstRow(text, layout_, s);
        // A recorded MBP column the file does not have would leave every
        // mean pressure missing.
        if (CsvFirstRowRefused(firstRow_, s) ||
            (s.MBPRecorded && ColumnOutside(s.ColMBP, layout_.columnCount))) {
            messages.Error(info_.notCompatibleText);
            return false;
        }
        return true;
    }

    ImportFormat Format() const override { return info_.format; }

    // Zero when no first row was found; the frame then takes the line length as 1.
    size_t LineLength() const override { return firstRow_.lineLength; }

    ConversionPass Convert(std::string_view text, const TImportSettings& s, int64_t lineEstimate,
                           const std::function<void(int)>& progress) override
    {
        return ConvertCsvText(text, layout_, s, lineEstimate, progress);
    }

  private:
    CsvKind kind_;
    // Refers to one of the namespace-scope infos, which outlive every CsvSteps object.
    const CsvFormatInfo& info_;
    CsvLayout layout_;
    CsvFirstRow firstRow_;
};

} // namespace

ConvertResult RunCsvConverter(CsvKind kind, const ConvertRequest& request, ConvertServices& sv)
{
    // One CsvSteps object serves this single conversion, keeping the layout and the first row from
    // one step to the next.
    CsvSteps steps(kind);
    return RunConverter(steps, request, sv);
}

ConvertResult ConvertNexfin(const ConvertRequest& request, ConvertServices& sv)
{
    return RunCsvConverter(CsvKind::Nexfin, request, sv);
}

ConvertResult ConvertExcel(const ConvertRequest& request, ConvertServices& sv)
{
    return RunCsvConverter(CsvKind::Excel, request, sv);
}

} // namespace qen::convert
