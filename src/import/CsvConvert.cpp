#include "import/CsvConvert.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/NumText.h"
#include "base/StrCon.h"

namespace qen::convert
{

namespace
{

const CsvFormatInfo NexfinInfo{
    "Nexfin Format",
    "Nexfin\u2122 Data File - ",
    "a BMEYE\u2122 Nexfin\u2122 CSV format",
    "The selected file either is not a BMEYE\u2122 Nexfin\u2122 CSV compatible file\r\n or the "
    "parameters were set incorrectly.",
    {"QEN-Nexfin_example.CSV", "TAL-Nexfin_example.CSV", "", ""},
    true,
};

const CsvFormatInfo ExcelInfo{
    "CSV Format",
    "CSV Data File - ",
    "an MS-Excel\u2122 CSV format",
    "The selected file either is not an MS-Excel\u2122 CSV compatible file\r\n or the parameters "
    "were set incorrectly.",
    {"QEN-MS-Excel_example.CSV", "TAL-MS-Excel_example.CSV", "QZ QEN-MS-Excel_example.CSV",
     "QZ TAL-MS-Excel_example.CSV"},
    false,
};

const std::string EmptyField;

// Characters the conversion pass drops from a line. Letters are not among
// them: a field with letters in it is no number (a column-name line is not a
// beat), unless it is a number with an exponent, which reads as such.
const CharSet ConversionDropped("\t[\\]^_`");

int ClampInt(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

} // namespace

const CsvFormatInfo& CsvFormat(CsvKind kind)
{
    return kind == CsvKind::Nexfin ? NexfinInfo : ExcelInfo;
}

TImportSettings& CsvSettingsOf(CsvKind kind)
{
    return kind == CsvKind::Nexfin ? NexfinSettings : CsvSettings;
}

std::optional<CsvLayout> ReadCsvLayout(std::string_view text, CsvKind kind)
{
    LineReader reader(text);
    std::string_view line;
    int n = 0;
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
    if (seps + 1 > CsvMaxColumns)
        return std::nullopt;
    layout.columnCount = static_cast<int>(seps) + 1;
    return layout;
}

std::string PrepareCsvLine(std::string_view line, char separator, CsvUse use)
{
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
    if (use != CsvUse::Preview)
        for (auto& f : fields)
            std::replace(f.begin(), f.end(), ',', '.');
    return fields;
}

const std::string& CsvField(const std::vector<std::string>& fields, int k)
{
    if (k < 1 || k > static_cast<int>(fields.size()))
        return EmptyField;
    return fields[static_cast<size_t>(k - 1)];
}

std::vector<std::vector<std::string>> CsvPreviewRows(std::string_view text, const CsvLayout& layout)
{
    std::vector<std::vector<std::string>> rows;
    LineReader reader(text);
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
    LineReader reader(text);
    // The head lines and the line that names the columns.
    reader.Skip(int64_t(s.Offset) + 1);
    int read = 0;
    while (!reader.AtEnd()) {
        const std::string preparedA =
            PrepareCsvLine(reader.Next(), layout.separator, CsvUse::FirstRowTest);
        const std::string preparedB =
            PrepareCsvLine(reader.Next(), layout.separator, CsvUse::FirstRowTest);
        read += 2;
        if (read >= CsvFirstRowSearchLines)
            break;
        const auto a = SplitCsvFields(preparedA, layout, CsvUse::FirstRowTest);
        const auto b = SplitCsvFields(preparedB, layout, CsvUse::FirstRowTest);
        if (IsNumberField(CsvField(a, s.ColSBP)) && IsNumberField(CsvField(a, s.ColDBP)) &&
            IsNumberField(CsvField(b, s.ColRRI))) {
            row.found = true;
            row.a = NumericBeginning(CsvField(a, s.ColRRI));
            row.b = ParseFloat(CsvField(b, s.ColRRI));
            row.lineLength = preparedB.size();
            break;
        }
    }
    return row;
}

CsvConversion ConvertCsvText(std::string_view text, const CsvLayout& layout,
                             const TImportSettings& s, int64_t lineEstimate,
                             const std::function<void(int)>& progress)
{
    CsvConversion out;
    PassProgress pass(lineEstimate, progress);
    LineReader reader(text);
    reader.Skip(s.Offset);
    double runningTime = 0;
    double prevValue = 0;
    bool havePrev = false;
    std::vector<std::string> fields;
    while (!reader.AtEnd()) {
        const std::string prepared =
            PrepareCsvLine(reader.Next(), layout.separator, CsvUse::Conversion);
        pass.LineRead();
        const int64_t lineNo = int64_t(s.Offset) + pass.LinesRead();
        fields = SplitCsvFields(prepared, layout, CsvUse::Conversion);
        const auto ecg = FieldNumber(CsvField(fields, s.ColRRI));
        if (!ecg)
            continue;
        const auto sbp = FieldNumber(CsvField(fields, s.ColSBP));
        const auto dbp = FieldNumber(CsvField(fields, s.ColDBP));
        const auto mbp =
            s.MBPRecorded ? FieldNumber(CsvField(fields, s.ColMBP)) : CalculatedMBP(sbp, dbp);
        const auto write = [&](double rr) {
            runningTime += rr;
            out.vor += VorLine(runningTime, rr, PressureOrMissing(sbp), PressureOrMissing(mbp),
                               PressureOrMissing(dbp));
            ++out.linesWritten;
        };

        double x = *ecg;
        if (s.EcgFormat != 1)
            x *= s.Gain;
        if (!std::isfinite(x)) {
            out.skipped.Add(lineNo);
            continue;
        }
        if (x < 0)
            x = 1;
        if (s.EcgFormat == 2) {
            if (havePrev) {
                double d = std::trunc(x - prevValue);
                // A step back beyond a whole number of 32 bits is a broken
                // value: no line, but the next interval counts from here.
                if (!(d >= -MaxIntervalMs)) {
                    out.skipped.Add(lineNo);
                    prevValue = x;
                    continue;
                }
                if (d > 3000)
                    d = 3000;
                write(d);
            }
        } else {
            double rr = x > 3000 ? 3000 : x;
            if (s.EcgFormat == 1) {
                // A heart rate of 0, or so close to 0 that its interval
                // exceeds a whole number of 32 bits, gives no beat.
                if (rr == 0 || !(60000 / rr <= MaxIntervalMs)) {
                    out.skipped.Add(lineNo);
                    continue;
                }
                rr = 60000 / rr;
            }
            write(rr);
        }
        prevValue = x;
        havePrev = true;
    }
    pass.Finish();
    out.linesRead = pass.LinesRead();
    return out;
}

// ---- The frame ------------------------------------------------------------------------

namespace
{

// Lines that recognition needs.
constexpr int CsvNeededLines = CsvProbeLine;

// A used column that is not one of the file's: no row could give its value.
bool ColumnOutside(int col, int columnCount)
{
    return col < 1 || col > columnCount;
}

} // namespace

bool RunCsvConverter(CsvKind kind, ConvertServices& sv, ConvertFacts* facts)
{
    const CsvFormatInfo& info = CsvFormat(kind);
    TImportSettings& s = CsvSettingsOf(kind);
    ConvertFacts local;
    ConvertFacts& f = facts ? *facts : local;
    f = {};

    const std::string source = DataFileName;
    // A source that would be its own output is never overwritten.
    if (HasVorExtension(source)) {
        sv.messages.Error(MsgSourceIsVor);
        return true;
    }
    const std::string firstOutput = sv.redirectFromCdRom(VorOutputName(source), true);
    if (firstOutput == source || sv.files.SameFile(firstOutput, source)) {
        sv.messages.Error(MsgSourceIsVor);
        return true;
    }
    // An old VOR file of that name stays as it is until the new one is complete.

    std::string text;
    CsvLayout layout;
    CsvFirstRow firstRow;
    for (;;) {
        ++f.dialogCycles;
        auto bytes = sv.files.ReadAll(source);
        if (!bytes) {
            sv.messages.Error(CannotReadText(source));
            return true;
        }
        text = std::move(*bytes);
        const auto notOfFormat = [&] {
            sv.messages.NotOfFormat(
                IsNoteFile(source), info.formatName, "",
                {info.examples[0], info.examples[1], info.examples[2], info.examples[3]});
        };
        const int64_t lines = CountLines(text, CsvNeededLines);
        if (lines < CsvNeededLines && !IsNoteFile(source)) {
            sv.messages.Error(TooShortText(lines, CsvNeededLines));
            return true;
        }
        const auto recognised = ReadCsvLayout(text, kind);
        if (!recognised) {
            notOfFormat();
            return true;
        }
        layout = *recognised;

        if (s.ColRRI > layout.columnCount)
            s.ColRRI = static_cast<uint8_t>(layout.columnCount);

        ColumnDialogSetup setup;
        setup.caption = std::string(info.captionPrefix) + source;
        setup.columns = s;
        setup.markerControls = false;
        setup.columnCount = layout.columnCount;
        setup.preview = CsvPreviewRows(text, layout);

        const auto choice = sv.dialog.Run(setup);
        if (!choice)
            return true;
        s = *choice;
        s.Offset = std::max(s.Offset, 0);
        s.EcgFormat = static_cast<int16_t>(ClampInt(s.EcgFormat, 0, 2));

        // The gain is used unless the file holds heart rates.
        if (s.EcgFormat != 1 &&
            !(std::isfinite(s.Gain) && s.Gain >= setup.gainMin && s.Gain <= setup.gainMax)) {
            sv.messages.Beep();
            sv.messages.Error(InvalidGainText(setup.gainMin, setup.gainMax));
            continue;
        }
        if (s.ColRRI == s.ColSBP || s.ColRRI == s.ColDBP) {
            sv.messages.Error(MsgSameColumn);
            continue;
        }
        if (s.MBPRecorded && s.ColRRI == s.ColMBP) {
            sv.messages.Error(MsgSameColumn);
            continue;
        }
        if (s.ColSBP == s.ColDBP)
            sv.messages.Warning(MsgSbpDbpSameColumn);

        firstRow = CsvFindFirstRow(text, layout, s);
        // A recorded MBP column the file does not have would leave every
        // mean pressure missing.
        if (CsvFirstRowRefused(firstRow, s) ||
            (s.MBPRecorded && ColumnOutside(s.ColMBP, layout.columnCount))) {
            sv.messages.Error(info.notCompatibleText);
            continue;
        }
        break;
    }

    const auto sourceSize = static_cast<int64_t>(text.size());
    StoreImportSettings(sv.settings, info.section, s);

    std::string output;
    CsvConversion conv;
    {
        ProgressGuard guard(sv.progress);
        const int64_t lineEstimate =
            std::max<int64_t>(1, sourceSize / std::max<int64_t>(1, int64_t(firstRow.lineLength)));
        output = sv.redirectFromCdRom(VorOutputName(source), true);
        conv =
            ConvertCsvText(text, layout, s, lineEstimate, [&](int p) { sv.progress.Position(p); });
        std::string error;
        if (!sv.files.WriteAtomic(output, conv.vor, error)) {
            sv.messages.Error(error);
            return true;
        }
    }
    if (const std::string notice = SkippedRowsNotice(conv.skipped); !notice.empty())
        sv.messages.Information(notice);
    f.linesRead = conv.linesRead;
    f.linesWritten = conv.linesWritten;
    f.outputName = output;
    DataFileName = output;
    return false;
}

bool ConvertNexfin(ConvertServices& sv, ConvertFacts* facts)
{
    return RunCsvConverter(CsvKind::Nexfin, sv, facts);
}

bool ConvertExcel(ConvertServices& sv, ConvertFacts* facts)
{
    return RunCsvConverter(CsvKind::Excel, sv, facts);
}

} // namespace qen::convert
