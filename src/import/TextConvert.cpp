#include "import/TextConvert.h"

#include <algorithm>
#include <cmath>

#include "base/NumText.h"
#include "base/StrCon.h"
#include "import/RowFields.h"

namespace qen::convert
{

namespace
{

const CharSet NumberChars("0123456789,.");

std::string CleanField(std::string_view field)
{
    std::string s = StrKeepChars(field, NumberChars);
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

// Runs of blanks and TABs are collapsed, but a TAB-separated export is read
// column by column as it stands: an empty field between two TABs (a reading
// the monitor did not have) is a column of its own, and collapsing it would
// shift every column after it.
std::string PrepareTextLine(std::string_view line, char separator)
{
    return separator == '\t' ? StrCollapse(line, ' ') : CollapseBlanksAndTabs(line);
}

RowSplitter TextSplitter(const TextLayout& layout)
{
    return [layout](std::string_view line) { return SplitTextLine(line, layout); };
}

const char* const TextFormatName = "a TEXT format";

const std::array<std::string, 4>& TextExamples()
{
    static const std::array<std::string, 4> names = {"QEN-TEXT_example.DAT", "",
                                                     "QZ QEN-TEXT_example.TXT", ""};
    return names;
}

} // namespace

std::string TextCaption(const std::string& source)
{
    return "Text Data File - " + source;
}

std::optional<TextLayout> TextLayoutOf(std::string_view text, int offset)
{
    LineReader reader(text);
    reader.Skip(offset);
    const std::string_view line = reader.Next();
    const int kind = SeparatorKind(CollapseBlanksAndTabs(line));
    if (kind == 0)
        return std::nullopt;
    TextLayout layout;
    layout.separator = SeparatorChar(kind);
    layout.columnCount = FieldCount(PrepareTextLine(line, layout.separator), layout.separator);
    return layout;
}

std::vector<std::string> SplitTextLine(std::string_view line, const TextLayout& layout)
{
    return SplitFields(PrepareTextLine(line, layout.separator), layout.separator,
                       layout.columnCount, CleanField);
}

const std::string& TextField(const std::vector<std::string>& fields, int k)
{
    return RowField(fields, k);
}

TextFirstRow TextFindFirstRow(std::string_view text, const TextLayout& layout,
                              const TImportSettings& s)
{
    TextFirstRow row;
    if (const auto line = FindBeatRow(text, s, TextSplitter(layout))) {
        row.found = true;
        row.lineLength = line->size();
    }
    return row;
}

std::string TextVorLine(int64_t timeMs, int64_t rriMs, double sbp, double mbp, double dbp)
{
    std::string line = std::to_string(timeMs);
    line += ' ';
    line += std::to_string(rriMs);
    line += ' ';
    line += FormatFixed(sbp, 4);
    line += ' ';
    line += FormatFixed(mbp, 4);
    line += ' ';
    line += FormatFixed(dbp, 4);
    line += "\r\n";
    return line;
}

TextConversion ConvertTextText(std::string_view text, const TextLayout& layout,
                               const TImportSettings& s, int64_t lineEstimate,
                               const std::function<void(int)>& progress)
{
    TextConversion out;
    int64_t runningTime = 0;
    double prevValue = 0;
    bool havePrev = false;
    const bool mbpCalculated = s.ColMBP == TextMbpCalculated;
    const auto row = [&](const RowFields& fields, int64_t lineNo) {
        const auto ecg = FieldNumber(TextField(fields, s.ColRRI + 1));
        if (!ecg)
            return;
        const auto sbp = FieldNumber(TextField(fields, s.ColSBP + 1));
        const auto dbp = FieldNumber(TextField(fields, s.ColDBP + 1));
        const auto mbp =
            mbpCalculated ? CalculatedMBP(sbp, dbp) : FieldNumber(TextField(fields, s.ColMBP + 1));

        double x = *ecg;
        if (s.EcgFormat != 1)
            x *= s.Gain;
        if (!std::isfinite(x)) {
            out.skipped.Add(lineNo);
            return;
        }
        if (x < 0)
            x = 1;
        int64_t d = 0;
        if (s.EcgFormat == 2) {
            const bool first = !havePrev;
            const double step = std::trunc(x - prevValue);
            prevValue = x;
            havePrev = true;
            if (first)
                return; // the first beat only starts the running time
            // A step back beyond a whole number of 32 bits is no interval.
            if (!(step >= -MaxIntervalMs)) {
                out.skipped.Add(lineNo);
                return;
            }
            d = step > 3000 ? 3000 : static_cast<int64_t>(step);
        } else {
            if (x > 3000)
                x = 3000;
            if (s.EcgFormat == 1) {
                if (x == 0 || !(60000 / x <= MaxIntervalMs)) {
                    out.skipped.Add(lineNo);
                    return;
                }
                x = 60000 / x;
            }
            d = static_cast<int64_t>(std::trunc(x));
            prevValue = x;
            havePrev = true;
        }
        runningTime += d;
        out.vor += TextVorLine(runningTime, d, PressureOrMissing(sbp), PressureOrMissing(mbp),
                               PressureOrMissing(dbp));
        ++out.linesWritten;
    };
    out.linesRead = ForEachRow(text, s.Offset, lineEstimate, progress, TextSplitter(layout), row);
    return out;
}

bool ConvertText(ConvertServices& sv, ConvertFacts* facts)
{
    TImportSettings& s = TextSettings;
    ConvertFacts local;
    ConvertFacts& f = facts ? *facts : local;
    f = {};

    const std::string source = DataFileName;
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

    auto bytes = sv.files.ReadAll(source);
    if (!bytes) {
        sv.messages.Error(CannotReadText(source));
        return true;
    }
    std::string text = std::move(*bytes);
    const int64_t lines = CountLines(text, TextMinLines);
    if (IsNoteFile(source) && lines < TextMinLines) {
        sv.messages.NotOfFormat(true, TextFormatName, "", TextExamples());
        return true;
    }
    if (lines < TextMinLines) {
        sv.messages.Error(TooShortText(lines, TextMinLines));
        return true;
    }
    const std::string caption = TextCaption(source);

    TextLayout layout;
    TextFirstRow firstRow;
    for (;;) {
        ++f.dialogCycles;
        if (f.dialogCycles > 1) {
            // The file is read anew for every cycle, as the user may have
            // changed it meanwhile.
            auto again = sv.files.ReadAll(source);
            if (!again) {
                sv.messages.Error(CannotReadText(source));
                return true;
            }
            text = std::move(*again);
        }
        ColumnDialogSetup setup;
        setup.caption = caption;
        setup.columns = s;
        setup.offsetMax = TextOffsetMax;
        LineReader reader(text);
        for (int k = 0; k < TextPreviewLines && !reader.AtEnd(); ++k)
            setup.previewLines.emplace_back(reader.Next());

        const auto choice = sv.dialog.Run(setup);
        if (!choice)
            return true;
        s = *choice;
        s.Offset = std::clamp(s.Offset, 0, TextOffsetMax);
        s.EcgFormat = static_cast<int16_t>(std::clamp<int>(s.EcgFormat, 0, 2));

        if (s.EcgFormat != 1 &&
            !(std::isfinite(s.Gain) && s.Gain >= setup.gainMin && s.Gain <= setup.gainMax)) {
            sv.messages.Beep();
            sv.messages.Error(InvalidGainText(setup.gainMin, setup.gainMax));
            continue;
        }
        const auto found = TextLayoutOf(text, s.Offset);
        if (!found) {
            sv.messages.Beep();
            sv.messages.Error(TextNotCompatibleText);
            continue;
        }
        layout = *found;
        if (s.ColRRI > layout.columnCount - 1)
            s.ColRRI = static_cast<uint8_t>(layout.columnCount - 1);
        firstRow = TextFindFirstRow(text, layout, s);
        // A recorded MBP column the file does not have would leave every
        // mean pressure missing.
        const bool mbpOutside = s.ColMBP != TextMbpCalculated && s.ColMBP + 1 > layout.columnCount;
        if (!firstRow.found || mbpOutside) {
            sv.messages.Beep();
            sv.messages.Error(TextNotCompatibleText);
            continue;
        }
        break;
    }

    using K = SettingsKey;
    StoreImportSettings(
        sv.settings, TextSection, s,
        {K::Offset, K::RRIColumn, K::SBPColumn, K::MBPColumn, K::DBPColumn, K::Gain, K::EcgFormat});

    std::string output;
    TextConversion conv;
    {
        ProgressGuard guard(sv.progress);
        const int64_t lineEstimate = std::max<int64_t>(
            1, int64_t(text.size()) / std::max<int64_t>(1, int64_t(firstRow.lineLength)));
        output = sv.redirectFromCdRom(VorOutputName(source), true);
        conv =
            ConvertTextText(text, layout, s, lineEstimate, [&](int p) { sv.progress.Position(p); });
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

} // namespace qen::convert
