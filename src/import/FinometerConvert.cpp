#include "import/FinometerConvert.h"

#include <algorithm>
#include <cmath>

#include "base/NumText.h"
#include "base/StrCon.h"

namespace qen::convert
{

namespace
{

const std::string EmptyField;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StartsData(std::string_view line)
{
    return !line.empty() && ((line[0] >= '0' && line[0] <= '9') || line[0] == '.');
}

std::string FileNameOnly(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Blanks trimmed and collapsed, the separator turned into TABs.
std::string PrepareFinometerLine(std::string_view line, char separator)
{
    std::string s = StrCollapse(line, ' ');
    if (separator != '\t')
        std::replace(s.begin(), s.end(), separator, '\t');
    return s;
}

std::vector<std::string> SplitAtTabs(std::string_view prepared, int columnCount)
{
    std::vector<std::string> fields;
    fields.reserve(static_cast<size_t>(columnCount));
    std::string_view rest = prepared;
    for (int k = 1; k < columnCount; ++k) {
        const auto p = rest.find('\t');
        if (p == std::string_view::npos) {
            fields.emplace_back(rest);
            rest = {};
        } else {
            fields.emplace_back(rest.substr(0, p));
            rest.remove_prefix(p + 1);
        }
    }
    fields.emplace_back(rest);
    return fields;
}

bool ColumnOutside(int col, int columnCount)
{
    return col < 1 || col > columnCount;
}

} // namespace

std::string FinometerCaption(const std::string& source)
{
    return "Finometer\u2122 " + FinometerExt + " file - " + FileNameOnly(source);
}

std::string FinometerFormatName()
{
    return "a Finometer\u2122 " + FinometerExt + " format";
}

std::string FinometerNotCompatibleText()
{
    return "The selected file either is not a Finometer\u2122 " + FinometerExt +
           " compatible file\r\n or the parameters were set incorrectly.";
}

const std::array<std::string, 4>& FinometerExamples()
{
    static const std::array<std::string, 4> names = {"QEN-Finometer_example.OUT",
                                                     "TAL-Finometer_example.OUT", "", ""};
    return names;
}

std::string MarkerColumnOutsideText(int column, int columnCount)
{
    return "The parameters are set incorrectly.\r\n\r\nThe Marker column " +
           std::to_string(column) + " is not a column of the file (it has " +
           std::to_string(columnCount) + (columnCount == 1 ? " column)." : " columns).");
}

std::string TooManyColumnsText(int columns, int maxColumns)
{
    return "The selected file has " + std::to_string(columns) + " columns; at most " +
           std::to_string(maxColumns) + " columns can be read.";
}

std::string MarkerFileNotWrittenText(const std::string& error)
{
    return "The event markers could not be written.\r\n" + error;
}

bool FinometerHeaderPasses(std::string_view line1)
{
    const auto first =
        std::find_if(line1.begin(), line1.end(), [](char c) { return IsAsciiLetter(c); });
    if (first != line1.end() && *first == 'T')
        return true;
    return StrHasWord("BeatScope", line1);
}

FinometerRecognition RecogniseFinometer(std::string_view text)
{
    FinometerRecognition r;
    LineReader reader(text);
    std::vector<std::string_view> lines;
    while (lines.size() < size_t(FinometerSearchLines) + 1 && !reader.AtEnd())
        lines.push_back(reader.Next());
    if (lines.empty() || !FinometerHeaderPasses(lines[0]))
        return r;

    // The first data line: line 1 as it stands, later lines with their blanks
    // collapsed; line 30 when none of the first 30 is one.
    int dataLine = FinometerSearchLines;
    for (int k = 1; k <= FinometerSearchLines && k <= int(lines.size()); ++k) {
        const std::string_view line = lines[size_t(k - 1)];
        if (k == 1 ? StartsData(line) : StartsData(StrCollapse(line, ' '))) {
            dataLine = k;
            break;
        }
    }
    const int probeLine = dataLine + 1;
    if (int(lines.size()) < probeLine) {
        r.status = FinometerRecognition::Status::TooShort;
        r.lines = int64_t(lines.size());
        r.neededLines = probeLine;
        return r;
    }
    const std::string_view probe = lines[size_t(probeLine - 1)];
    // Found as in text files, so that decimal commas never split a value.
    const int kind = SeparatorKind(CollapseBlanksAndTabs(probe));
    if (kind == 0)
        return r;

    r.layout.offset = dataLine - 1;
    r.layout.separator = SeparatorChar(kind);
    const std::string counted = StrCollapse(probe, ' ');
    const auto seps = std::count(counted.begin(), counted.end(), r.layout.separator);
    if (seps + 1 > FinometerMaxColumns) {
        r.status = FinometerRecognition::Status::TooManyColumns;
        r.columnsFound = int(std::min<int64_t>(seps + 1, 1000000));
        return r;
    }
    r.layout.columnCount = int(seps) + 1;
    r.status = FinometerRecognition::Status::Ok;
    return r;
}

std::vector<std::string> SplitFinometerLine(std::string_view line, const FinometerLayout& layout)
{
    return SplitAtTabs(PrepareFinometerLine(line, layout.separator), layout.columnCount);
}

void FinometerDecimalPoints(std::vector<std::string>& fields, int keepField)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (int(i) + 1 != keepField)
            std::replace(fields[i].begin(), fields[i].end(), ',', '.');
}

const std::string& FinometerField(const std::vector<std::string>& fields, int k)
{
    if (k < 1 || k > static_cast<int>(fields.size()))
        return EmptyField;
    return fields[static_cast<size_t>(k - 1)];
}

std::vector<std::vector<std::string>> FinometerPreviewRows(std::string_view text,
                                                           const FinometerLayout& layout)
{
    std::vector<std::vector<std::string>> rows;
    LineReader reader(text);
    for (int n = 0; n < FinometerPreviewLines && !reader.AtEnd(); ++n)
        rows.push_back(SplitFinometerLine(reader.Next(), layout));
    return rows;
}

FirstRowPair FinometerFindFirstRow(std::string_view text, const FinometerLayout& layout,
                                   const TImportSettings& s)
{
    FirstRowPair row;
    LineReader reader(text);
    reader.Skip(int64_t(s.Offset) + 1);
    int read = 0;
    while (!reader.AtEnd()) {
        const std::string_view lineA = reader.Next();
        const std::string preparedB = PrepareFinometerLine(reader.Next(), layout.separator);
        read += 2;
        if (read >= FirstRowSearchLines)
            break;
        auto b = SplitAtTabs(preparedB, layout.columnCount);
        FinometerDecimalPoints(b, 0);
        const auto value = FieldNumber(FinometerField(b, s.ColRRI));
        if (value) {
            auto a = SplitFinometerLine(lineA, layout);
            FinometerDecimalPoints(a, 0);
            row.found = true;
            row.a = NumericBeginning(FinometerField(a, s.ColRRI));
            row.b = *value;
            row.lineLength = preparedB.size();
            break;
        }
    }
    return row;
}

FinometerConversion ConvertFinometerText(std::string_view text, const FinometerLayout& layout,
                                         const TImportSettings& s, int64_t lineEstimate,
                                         const std::function<void(int)>& progress)
{
    FinometerConversion out;
    PassProgress pass(lineEstimate, progress);
    LineReader reader(text);
    reader.Skip(s.Offset);
    bool markersOn = s.ShowMarkers;
    double runningTime = 0;
    double prevValue = 0;
    bool havePrev = false;

    while (!reader.AtEnd()) {
        const std::string_view line = reader.Next();
        pass.LineRead();
        const int64_t lineNo = int64_t(s.Offset) + pass.LinesRead();
        auto fields = SplitFinometerLine(line, layout);
        // Marker texts keep their commas.
        FinometerDecimalPoints(fields, markersOn ? s.ColMarkers : 0);
        const auto ecg = FieldNumber(FinometerField(fields, s.ColRRI));
        if (!ecg)
            continue;
        const auto sbp = FieldNumber(FinometerField(fields, s.ColSBP));
        const auto dbp = FieldNumber(FinometerField(fields, s.ColDBP));
        const auto mbp =
            s.MBPRecorded ? FieldNumber(FinometerField(fields, s.ColMBP)) : CalculatedMBP(sbp, dbp);

        double x = *ecg;
        if (s.EcgFormat != 1)
            x *= s.Gain;
        if (!std::isfinite(x)) {
            out.skipped.Add(lineNo);
            continue;
        }
        double rr = 0;
        if (s.EcgFormat == 2) {
            if (!havePrev) {
                // The first beat only starts the running time.
                prevValue = x < 0 ? 1 : x;
                havePrev = true;
                continue;
            }
            double d = std::trunc(x - prevValue);
            prevValue = x;
            if (!(d >= -MaxIntervalMs)) {
                out.skipped.Add(lineNo);
                continue;
            }
            rr = d > 3000 ? 3000 : d;
        } else {
            rr = x < 0 ? 1 : x;
            if (rr > 3000)
                rr = 3000;
            if (s.EcgFormat == 1) {
                if (rr == 0 || !(60000 / rr <= MaxIntervalMs)) {
                    out.skipped.Add(lineNo);
                    continue;
                }
                rr = 60000 / rr;
            }
            prevValue = rr;
            havePrev = true;
        }
        runningTime += rr;
        out.vor += VorLine(runningTime, rr, PressureOrMissing(sbp), PressureOrMissing(mbp),
                           PressureOrMissing(dbp));
        ++out.linesWritten;

        if (markersOn) {
            const std::string& marker = FinometerField(fields, s.ColMarkers);
            if (!marker.empty()) {
                out.markers.push_back({runningTime, marker});
                if (int(out.markers.size()) > FinometerMaxMarkers) {
                    // Not a marker column: the rest is converted without markers.
                    out.tooManyMarkers = true;
                    out.markers.clear();
                    markersOn = false;
                }
            }
        }
    }
    pass.Finish();
    out.linesRead = pass.LinesRead();
    return out;
}

std::string EventMarkerFileText(const std::vector<FinometerMarker>& markers)
{
    std::string out;
    for (const FinometerMarker& m : markers) {
        out += std::to_string(RoundHalfEven(m.timeMs));
        out += '\t';
        out += m.text;
        out += "\r\n";
    }
    return out;
}

bool ConvertFinometer(ConvertServices& sv, ConvertFacts* facts)
{
    TImportSettings& s = FinometerSettings;
    ConvertFacts local;
    ConvertFacts& f = facts ? *facts : local;
    f = {};

    const std::string source = DataFileName;
    // A source that would be its own output is never overwritten.
    if (HasVorExtension(source)) {
        sv.messages.Error(MsgSourceIsVor);
        return true;
    }
    const std::string plannedOutput = sv.redirectFromCdRom(VorOutputName(source), false);
    if (plannedOutput == source || sv.files.SameFile(plannedOutput, source)) {
        sv.messages.Error(MsgSourceIsVor);
        return true;
    }

    std::string text;
    FinometerLayout layout;
    FirstRowPair firstRow;
    for (;;) {
        ++f.dialogCycles;
        auto bytes = sv.files.ReadAll(source);
        if (!bytes) {
            sv.messages.Error(CannotReadText(source));
            return true;
        }
        text = std::move(*bytes);
        const FinometerRecognition rec = RecogniseFinometer(text);
        using Status = FinometerRecognition::Status;
        if (rec.status == Status::TooShort && !IsNoteFile(source)) {
            sv.messages.Error(TooShortText(rec.lines, rec.neededLines));
            return true;
        }
        if (rec.status == Status::TooManyColumns) {
            sv.messages.Error(TooManyColumnsText(rec.columnsFound, FinometerMaxColumns));
            return true;
        }
        if (rec.status != Status::Ok) {
            sv.messages.NotOfFormat(IsNoteFile(source), FinometerFormatName(), "",
                                    FinometerExamples());
            return true;
        }
        layout = rec.layout;

        // What the file tells is shown in the dialog, so what it shows is
        // what will be used.
        s.Offset = layout.offset;
        if (s.ColRRI > layout.columnCount)
            s.ColRRI = static_cast<uint8_t>(layout.columnCount);

        ColumnDialogSetup setup;
        setup.caption = FinometerCaption(source);
        setup.columns = s;
        setup.markerControls = true;
        setup.columnCount = layout.columnCount;
        setup.preview = FinometerPreviewRows(text, layout);

        const auto choice = sv.dialog.Run(setup);
        if (!choice)
            return true;
        s = *choice;
        s.Offset = std::max(s.Offset, 0);
        s.EcgFormat = static_cast<int16_t>(std::clamp<int>(s.EcgFormat, 0, 2));

        if (s.EcgFormat != 1 &&
            !(std::isfinite(s.Gain) && s.Gain >= setup.gainMin && s.Gain <= setup.gainMax)) {
            sv.messages.Beep();
            sv.messages.Error(InvalidGainText(setup.gainMin, setup.gainMax));
            continue;
        }
        if (s.ColRRI == s.ColSBP || s.ColRRI == s.ColDBP ||
            (s.MBPRecorded && s.ColRRI == s.ColMBP)) {
            sv.messages.Error(MsgSameColumn);
            continue;
        }
        if (s.ColSBP == s.ColDBP)
            sv.messages.Warning(MsgSbpDbpSameColumn);
        if (s.ShowMarkers) {
            if (s.ColMarkers == s.ColRRI || s.ColMarkers == s.ColSBP || s.ColMarkers == s.ColDBP) {
                sv.messages.Error(MsgMarkerSameAsSignal);
                continue;
            }
            if (s.ColMarkers == s.ColMBP) {
                sv.messages.Error(MsgMarkerSameAsMBP);
                continue;
            }
            if (ColumnOutside(s.ColMarkers, layout.columnCount)) {
                sv.messages.Error(MarkerColumnOutsideText(s.ColMarkers, layout.columnCount));
                continue;
            }
        }

        firstRow = FinometerFindFirstRow(text, layout, s);
        // A pressure column the file does not have would leave every beat
        // without that pressure.
        const bool columnMissing = ColumnOutside(s.ColSBP, layout.columnCount) ||
                                   ColumnOutside(s.ColDBP, layout.columnCount) ||
                                   (s.MBPRecorded && ColumnOutside(s.ColMBP, layout.columnCount));
        if (FirstRowRefused(firstRow, s) || columnMissing) {
            sv.messages.Error(FinometerNotCompatibleText());
            continue;
        }
        break;
    }

    using K = SettingsKey;
    StoreImportSettings(sv.settings, FinometerSection, s,
                        {K::Offset, K::RRIColumn, K::SBPColumn, K::MBPColumn, K::DBPColumn,
                         K::MarkersColumn, K::Gain, K::EcgFormat, K::ShowMarkers, K::MBP});

    std::string output;
    FinometerConversion conv;
    {
        ProgressGuard guard(sv.progress);
        const int64_t lineEstimate = std::max<int64_t>(
            1, int64_t(text.size()) / std::max<int64_t>(1, int64_t(firstRow.lineLength)));
        output = sv.redirectFromCdRom(VorOutputName(source), true);
        if (s.ShowMarkers)
            EventMarkers.EventMarkerCount = 0;
        conv = ConvertFinometerText(text, layout, s, lineEstimate,
                                    [&](int p) { sv.progress.Position(p); });
        if (conv.tooManyMarkers) {
            sv.messages.Beep();
            sv.messages.Warning(MsgTooManyMarkers);
            s.ShowMarkers = false;
            EventMarkers.EventMarkerCount = 0;
        }
        std::string error;
        if (!sv.files.WriteAtomic(output, conv.vor, error)) {
            sv.messages.Error(error);
            return true;
        }
    }

    if (s.ShowMarkers && !conv.markers.empty()) {
        // The list as the converter collected it (times in ms); the load
        // then reads the event-marker file written beside the VOR file.
        const size_t n = conv.markers.size();
        for (size_t i = 0; i < n; ++i) {
            EventMarkers.EventMarkerTime[i + 1] = conv.markers[i].timeMs;
            EventMarkers.EventMarkerText[i + 1] = conv.markers[i].text;
        }
        EventMarkers.EventMarkerCount = static_cast<uint8_t>(n);
        const std::string markerFile = sv.files.FileBeside(output, "ema");
        if (!sv.files.Exists(markerFile)) {
            std::string error;
            if (sv.files.WriteAtomic(markerFile, EventMarkerFileText(conv.markers), error))
                f.markerFileName = markerFile;
            else
                sv.messages.Warning(MarkerFileNotWrittenText(error));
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
