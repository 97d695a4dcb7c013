#include "import/FinometerConvert.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/NumText.h"
#include "base/StrCon.h"
#include "import/BeatRows.h"
#include "import/EcgIntervals.h"
#include "import/NumberFields.h"
#include "import/Separators.h"
#include "import/TextLines.h"
#include "import/VorOutput.h"

namespace qen::convert
{

namespace
{

// Out-of-range fields are returned as a reference to this object, so it must outlive every
// caller's use; a namespace-scope string does.
const std::string EmptyField;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A data line starts with a digit or a point, as in "0.000" or ".5"; an empty line never does.
bool StartsData(std::string_view line)
{
    return !line.empty() && ((line[0] >= '0' && line[0] <= '9') || line[0] == '.');
}

// Splits only at '/': "data/run1.OUT" gives "run1.OUT", and a path without '/' comes back whole.
std::string FileNameOnly(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Blanks trimmed and collapsed, the separator turned into TABs.
std::string PrepareFinometerLine(std::string_view line, char separator)
{
    std::string s = StrCollapse(line, ' ');
    // With a blank separator, the single blanks left by the collapse each become one TAB, so a run
    // of blanks never makes empty fields; a TAB separator needs no replacement.
    if (separator != '\t')
        std::replace(s.begin(), s.end(), separator, '\t');
    return s;
}

// Yields exactly columnCount fields for a count of 1 or more: the first columnCount-1 TABs cut
// fields, later TABs stay inside the last field, and a short line is padded with empty fields.
// With 3 columns and | for TAB, a|b|c|d gives a, b, c|d, and a alone gives a and two empty fields.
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

// Column numbers are 1-based, so 0 also counts as outside.
bool ColumnOutside(int col, int columnCount)
{
    return col < 1 || col > columnCount;
}

} // namespace

std::string FinometerCaption(const std::string& ext, const std::string& source)
{
    return "Finometer\u2122 " + ext + " file - " + FileNameOnly(source);
}

std::string FinometerFormatName(const std::string& ext)
{
    return "a Finometer\u2122 " + ext + " format";
}

std::string FinometerNotCompatibleText(const std::string& ext)
{
    return "The selected file either is not a Finometer\u2122 " + ext +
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
    // Chooses "column" or "columns" so that a one-column file reads correctly.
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
    // Only ASCII letters count, so leading digits, blanks and separators are passed over: "
    // Time;Sys" passes on its T, while "time" fails unless the line holds the word BeatScope.
    const auto first =
        std::find_if(line1.begin(), line1.end(), [](char c) { return IsAsciiLetter(c); });
    if (first != line1.end() && *first == 'T')
        return true;
    return StrHasWord("BeatScope", line1);
}

FinometerRecognition RecogniseFinometer(std::string_view text)
{
    FinometerRecognition r;
    TextLines reader(text);
    std::vector<std::string_view> lines;
    // At most 31 lines are read: the 30 searched for a data line and the probe line after the last
    // of them.
    while (lines.size() < size_t(FinometerSearchLines) + 1 && !reader.AtEnd())
        lines.push_back(reader.Next());
    // A missing or failing header leaves the default status NotOfFormat.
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
    // At most 31 lines were read and probeLine is at most 31, so a shortfall means the file itself
    // has fewer lines, and lines is its full line count.
    if (int(lines.size()) < probeLine) {
        r.status = FinometerRecognition::Status::TooShort;
        r.lines = int64_t(lines.size());
        r.neededLines = probeLine;
        return r;
    }
    const std::string_view probe = lines[size_t(probeLine - 1)];
    // Found as in text files, so that decimal commas never split a value.
    const int kind = SeparatorKind(CollapseBlanksAndTabs(probe));
    // No separator in the probe line leaves the status NotOfFormat.
    if (kind == 0)
        return r;

    r.layout.offset = dataLine - 1;
    r.layout.separator = SeparatorChar(kind);
    const std::string counted = StrCollapse(probe, ' ');
    // Counting runs on the blank-collapsed probe with TABs untouched: 1.0|120|80 with TAB
    // separators gives 2 separators and 3 columns, and two TABs in a row add an empty column.
    const auto seps = std::count(counted.begin(), counted.end(), r.layout.separator);
    if (seps + 1 > FinometerMaxColumns) {
        r.status = FinometerRecognition::Status::TooManyColumns;
        // The reported count is capped at one million so that it fits an int.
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
    // Fields are 1-based here, so a keepField of 0 matches none and every field is converted.
    for (size_t i = 0; i < fields.size(); ++i)
        if (int(i) + 1 != keepField)
            std::replace(fields[i].begin(), fields[i].end(), ',', '.');
}

const std::string& FinometerField(const std::vector<std::string>& fields, int k)
{
    // Any k out of range, 0 included, yields EmptyField instead of an index error.
    if (k < 1 || k > static_cast<int>(fields.size()))
        return EmptyField;
    return fields[static_cast<size_t>(k - 1)];
}

std::vector<std::vector<std::string>> FinometerPreviewRows(std::string_view text,
                                                           const FinometerLayout& layout)
{
    std::vector<std::vector<std::string>> rows;
    TextLines reader(text);
    for (int n = 0; n < FinometerPreviewLines && !reader.AtEnd(); ++n)
        rows.push_back(SplitFinometerLine(reader.Next(), layout));
    return rows;
}

FirstRowPair FinometerFindFirstRow(std::string_view text, const FinometerLayout& layout,
                                   const TImportSettings& s)
{
    FirstRowPair row;
    TextLines reader(text);
    // Skips the head lines and the first data line itself, so the first A is the line after the
    // first data line.
    reader.Skip(int64_t(s.Offset) + 1);
    int read = 0;
    while (!reader.AtEnd()) {
        const std::string_view lineA = reader.Next();
        // Pairs do not overlap: each round consumes two lines, so the B of one pair is never the A
        // of the next.
        const std::string preparedB = PrepareFinometerLine(reader.Next(), layout.separator);
        read += 2;
        // The limit is checked before B is tested, so the 50th pair (read reaching 100) is never
        // tested, and at most 49 pairs are.
        if (read >= FirstRowSearchLines)
            break;
        auto b = SplitAtTabs(preparedB, layout.columnCount);
        // Every field converts its commas here, since marker texts play no part in the test.
        FinometerDecimalPoints(b, 0);
        const auto value = FieldNumber(FinometerField(b, s.ColRRI));
        if (value) {
            auto a = SplitFinometerLine(lineA, layout);
            FinometerDecimalPoints(a, 0);
            row.found = true;
            // A needs only a numeric beginning, while B's field must parse as a number through
            // FieldNumber.
            row.a = NumericBeginning(FinometerField(a, s.ColRRI));
            row.b = *value;
            // The length of B after collapsing and TAB replacement is what LineLength later
            // reports.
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
    TextLines reader(text);
    // Only Offset lines are skipped, unlike the first-row search, so the first data line is
    // converted.
    reader.Skip(s.Offset);
    // A local copy, so a marker overflow can turn markers off for the rest of this pass without
    // changing the settings.
    bool markersOn = s.ShowMarkers;
    // The running times after the first keep their sign.
    BeatRows beats({.format = s.EcgFormat, .gain = s.Gain, .laterRunningTimesKeepSign = true},
                   ColumnsOf(s), out);

    while (!reader.AtEnd()) {
        const std::string_view line = reader.Next();
        pass.LineRead();
        // Offset plus the lines this pass has read gives the file line number that is handed to
        // BeatRows with the row.
        const int64_t lineNo = int64_t(s.Offset) + pass.LinesRead();
        auto fields = SplitFinometerLine(line, layout);
        // Marker texts keep their commas.
        FinometerDecimalPoints(fields, markersOn ? s.ColMarkers : 0);
        const auto field = [&fields](int k) -> const std::string& {
            return FinometerField(fields, k);
        };
        // A row that BeatRows does not take adds no marker, even when its marker field holds text.
        if (!beats.Add(field, lineNo))
            continue;

        if (markersOn) {
            const std::string& marker = FinometerField(fields, s.ColMarkers);
            if (!marker.empty()) {
                out.markers.push_back({beats.RunningTime(), marker});
                // The check comes after the push, so the 101st marker trips it; all earlier
                // markers are dropped too, which leaves out.markers empty for Written.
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

std::string EventMarkerFileText(const std::vector<ConvertedMarker>& markers)
{
    std::string out;
    for (const ConvertedMarker& m : markers) {
        // Times are rounded to whole ms with RoundHalfEven; every line ends in CR LF, the last one
        // too, and an empty list gives an empty text.
        out += std::to_string(RoundHalfEven(m.timeMs));
        out += '\t';
        out += m.text;
        out += "\r\n";
    }
    return out;
}

namespace
{

class FinometerSteps final : public ConvertFormat
{
  public:
    explicit FinometerSteps(std::string ext) : ext_(std::move(ext)) {}

    bool TellsRedirectFirst() const override { return false; }

    bool Recognise(const std::string& source, std::string_view text, bool /*firstReading*/,
                   ConvertMessages& messages) override
    {
        const FinometerRecognition rec = RecogniseFinometer(text);
        using Status = FinometerRecognition::Status;
        // For a note file, a short file gets the not-of-format message instead of the line-count
        // error.
        if (rec.status == Status::TooShort && !IsNoteFile(source)) {
            messages.Error(TooShortText(rec.lines, rec.neededLines));
            return false;
        }
        if (rec.status == Status::TooManyColumns) {
            messages.Error(TooManyColumnsText(rec.columnsFound, FinometerMaxColumns));
            return false;
        }
        if (rec.status != Status::Ok) {
            messages.NotOfFormat(IsNoteFile(source), FinometerFormatName(ext_), "",
                                 FinometerExamples());
            return false;
        }
        layout_ = rec.layout;
        return true;
    }

    void Prepare(const std::string& source, std::string_view text, TImportSettings& s,
                 ColumnDialogSetup& setup) override
    {
        // What the file tells is shown in the dialog, so what it shows is
        // what will be used.
        s.Offset = layout_.offset;
        // Only the ECG column is pulled into range here, so a default of 5 in a 3-column file
        // becomes 3; pressure and marker columns are checked in Accept.
        if (s.ColRRI > layout_.columnCount)
            s.ColRRI = static_cast<uint8_t>(layout_.columnCount);
        setup.caption = FinometerCaption(ext_, source);
        setup.markerControls = true;
        setup.columnCount = layout_.columnCount;
        setup.preview = FinometerPreviewRows(text, layout_);
    }

    bool Accept(std::string_view text, TImportSettings& s, ConvertMessages& messages) override
    {
        // The same-column errors come before the first-row search, so that search never runs on
        // clashing columns.
        if (s.ColRRI == s.ColSBP || s.ColRRI == s.ColDBP ||
            (s.MBPRecorded && s.ColRRI == s.ColMBP)) {
            messages.Error(MsgSameColumn);
            return false;
        }
        // Equal SBP and DBP columns only warn, and conversion goes on.
        if (s.ColSBP == s.ColDBP)
            messages.Warning(MsgSbpDbpSameColumn);
        if (s.ShowMarkers) {
            if (s.ColMarkers == s.ColRRI || s.ColMarkers == s.ColSBP || s.ColMarkers == s.ColDBP) {
                messages.Error(MsgMarkerSameAsSignal);
                return false;
            }
            // Checked whether or not MBPRecorded is set.
            if (s.ColMarkers == s.ColMBP) {
                messages.Error(MsgMarkerSameAsMBP);
                return false;
            }
            if (ColumnOutside(s.ColMarkers, layout_.columnCount)) {
                messages.Error(MarkerColumnOutsideText(s.ColMarkers, layout_.columnCount));
                return false;
            }
        }

        // Its lineLength is kept for LineLength after a successful Accept.
        firstRow_ = FinometerFindFirstRow(text, layout_, s);
        // A pressure column the file does not have would leave every beat
        // without that pressure.
        const bool columnMissing = ColumnOutside(s.ColSBP, layout_.columnCount) ||
                                   ColumnOutside(s.ColDBP, layout_.columnCount) ||
                                   (s.MBPRecorded && ColumnOutside(s.ColMBP, layout_.columnCount));
        if (FirstRowRefused(firstRow_, s) || columnMissing) {
            messages.Error(FinometerNotCompatibleText(ext_));
            return false;
        }
        return true;
    }

    ImportFormat Format() const override { return ImportFormat::Finometer; }

    size_t LineLength() const override { return firstRow_.lineLength; }

    ConversionPass Convert(std::string_view text, const TImportSettings& s, int64_t lineEstimate,
                           const std::function<void(int)>& progress) override
    {
        FinometerConversion conv = ConvertFinometerText(text, layout_, s, lineEstimate, progress);
        markers_ = std::move(conv.markers);
        tooManyMarkers_ = conv.tooManyMarkers;
        // The markers are moved out before the result is cut down to its ConversionPass base,
        // which keeps only the common pass data.
        ConversionPass pass = std::move(conv);
        return pass;
    }

    void Passed(TImportSettings& s, ConvertServices& sv, ConvertResult& result) override
    {
        // A conversion with markers starts the recording's list anew.
        if (s.ShowMarkers)
            result.eventMarkers.emplace();
        // s.ShowMarkers is turned off here, and ConvertFinometerText has already emptied the
        // markers, so Written writes no file either way.
        if (tooManyMarkers_) {
            sv.messages.Beep();
            sv.messages.Warning(MsgTooManyMarkers);
            s.ShowMarkers = false;
        }
    }

    void Written(const std::string& output, const TImportSettings& s, ConvertServices& sv,
                 ConvertResult& result) override
    {
        if (!s.ShowMarkers || markers_.empty())
            return;
        // The list as the converter collected it (times in ms); the load then
        // reads the event-marker file written beside the VOR file.
        result.eventMarkers = markers_;
        const std::string markerFile = sv.files.FileBeside(output, "ema");
        // An existing event-marker file is left as it is; then no markerFileName is reported,
        // though eventMarkers still holds the list.
        if (!sv.files.Exists(markerFile)) {
            std::string error;
            // A failed write only warns, and the VOR result stands.
            if (sv.files.WriteAtomic(markerFile, EventMarkerFileText(markers_), error))
                result.facts.markerFileName = markerFile;
            else
                sv.messages.Warning(MarkerFileNotWrittenText(error));
        }
    }

  private:
    std::string ext_;
    FinometerLayout layout_;
    FirstRowPair firstRow_;
    std::vector<ConvertedMarker> markers_;
    bool tooManyMarkers_ = false;
};

} // namespace

ConvertResult ConvertFinometer(const ConvertRequest& request, const std::string& ext,
                               ConvertServices& sv)
{
    // A fresh FinometerSteps for each call, so no layout or markers from another file remain.
    FinometerSteps steps(ext);
    return RunConverter(steps, request, sv);
}

} // namespace qen::convert
