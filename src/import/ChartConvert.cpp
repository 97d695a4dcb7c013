/*
 * Recognises a PowerLab Chart text export by its head, prepares the column dialog, checks the
 * chosen columns against the first beat row, then converts the rows through ReadChartBeats.
 * ChartSteps is the ConvertFormat that RunConverter drives, and its fields carry state between
 * calls. Recognise stores the head and the first data line, which Prepare reads to propose the
 * offset and the preview. Accept stores the column count and the first row, which LineLength and
 * Convert read later. So Recognise must come before Prepare, and Accept before LineLength and
 * Convert.
 */
#include "import/ChartConvert.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/NumText.h"
#include "base/StrCon.h"
#include "import/ChartBeats.h"
#include "import/NumberFields.h"
#include "import/RowFields.h"
#include "import/TextLines.h"

namespace qen::convert
{

namespace
{

std::string FirstField(std::string_view line)
{
    // Without a TAB, find gives npos and the whole line is the first field.
    return std::string(line.substr(0, line.find('\t')));
}

std::string DecimalPoints(std::string s)
{
    // Only commas are changed, so "0,5" becomes "0.5" and any grouping comma becomes a point too.
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

std::string DecimalPointsOf(std::string_view field)
{
    return DecimalPoints(std::string(field));
}

RowSplitter ChartSplitter(int columnCount)
{
    // columnCount is captured by value, so the splitter stays usable after this call returns.
    return [columnCount](std::string_view line) { return SplitChartLine(line, columnCount); };
}

// A time in units of 0.1 ms; nothing for a time too large to step.
std::optional<int64_t> TimeTicks(const std::string& firstField)
{
    // The field is read as seconds, so "0.0012" gives 12 ticks.
    const double t = ParseFloat(firstField) * 10000;
    // Differences of two ticks must fit as well.
    if (!std::isfinite(t) || std::fabs(t) > 4e18)
        return std::nullopt;
    return RoundHalfEven(t);
}

} // namespace

std::string ChartCaption(const std::string& source)
{
    const auto slash = source.find_last_of('/');
    // Only '/' is taken as a separator: "data/run.txt" gives "run.txt", and a path without '/' is
    // kept whole.
    return "PowerLab\u2122 Chart file - " +
           (slash == std::string::npos ? source : source.substr(slash + 1));
}

const std::array<std::string, 4>& ChartExamples()
{
    static const std::array<std::string, 4> names = {"", "TAL-PowerLab_example.TXT", "", ""};
    return names;
}

int GainDecimals(double gain)
{
    // This finds the fewest decimals whose fixed text parses back to exactly the gain. For 2.5, 0
    // decimals gives a whole number that differs, and 1 gives "2.5", so the result is 1. A gain
    // that no 0..5 decimals show exactly gets 6.
    for (int d = 0; d < 6; ++d)
        if (TryParseNumber(FormatFixed(gain, d)) == gain)
            return d;
    return 6;
}

std::vector<std::string> ChartHead(std::string_view text)
{
    std::vector<std::string> head;
    TextLines reader(text);
    for (int k = 1; k <= ChartHeadLines; ++k) {
        // Lines past the end of the text are empty, so the head always holds ChartHeadLines
        // entries.
        const std::string_view line = reader.AtEnd() ? std::string_view() : reader.Next();
        if (k == 1)
            head.push_back(line.find('\t') != std::string_view::npos ? StrRemoveChar(line, ' ')
                                                                     : std::string(line));
        else
            head.push_back(StrCollapse(line, ' '));
    }
    return head;
}

ChartRecognition RecogniseChart(const std::vector<std::string>& head)
{
    ChartRecognition r;
    // A shorter head can never pass, because lines up to 31 are read below.
    if (head.size() < size_t(ChartHeadLines))
        return r;
    const auto line = [&](int k) -> const std::string& { return head[size_t(k - 1)]; };
    int d = 0;
    for (int k = 2; k <= ChartLastSearchLine; ++k)
        if (IsNumberField(DecimalPoints(FirstField(line(k))))) {
            d = k;
            break;
        }
    // d is at most 29, so line d+1 always lies within the head.
    if (d == 0 || line(d + 1).find('\t') == std::string::npos)
        return r;
    // The sampling step is constant: every step between lines D+1 and 31
    // is the same at a resolution of 0.1 ms.
    std::optional<int64_t> step;
    auto prev = TimeTicks(FirstField(line(d + 1)));
    if (!prev)
        return r;
    // For times 0, 0.001 and 0.002 the ticks are 0, 10 and 20, giving steps 10 and 10, which pass.
    // With d = 29 only one step exists, so nothing is compared.
    for (int k = d + 2; k <= ChartHeadLines; ++k) {
        const auto now = TimeTicks(FirstField(line(k)));
        if (!now)
            return r;
        const int64_t diff = *now - *prev;
        // The first difference sets the step; each later one must equal it.
        if (step && *step != diff)
            return r;
        step = diff;
        prev = now;
    }
    r.ok = true;
    r.firstDataLine = d;
    return r;
}

std::vector<std::string> SplitChartLine(std::string_view line, int columnCount)
{
    return SplitFields(StrCollapse(line, ' '), '\t', columnCount, DecimalPointsOf);
}

const std::string& ChartField(const std::vector<std::string>& fields, int k)
{
    return RowField(fields, k);
}

int ChartColumnCount(std::string_view text, int offset)
{
    TextLines reader(text);
    reader.Skip(offset);
    // After skipping offset lines, the line counted is line offset+1.
    return FieldCount(StrCollapse(reader.Next(), ' '), '\t');
}

ChartFirstRow ChartFindFirstRow(std::string_view text, int columnCount, const TImportSettings& s)
{
    ChartFirstRow row;
    if (const auto line = FindBeatRow(text, s, ChartSplitter(columnCount))) {
        row.found = true;
        row.line = std::string(*line);
    }
    return row;
}

bool ChartFirstRowRefused(const ChartFirstRow& row)
{
    if (!row.found)
        return true;
    const auto tab = row.line.rfind('\t');
    if (tab == std::string::npos)
        return true;
    // The text after the last TAB must read as a number once decimal commas become points.
    return !IsNumberField(DecimalPoints(row.line.substr(tab + 1)));
}

ConversionPass ConvertChartText(std::string_view text, int columnCount, const TImportSettings& s,
                                int64_t lineEstimate, const std::function<void(int)>& progress)
{
    // The doubts and notices are dropped here; only the pass is returned.
    return ReadChartBeats(text, columnCount, s, lineEstimate, progress).pass;
}

namespace
{

class ChartSteps final : public ConvertFormat
{
  public:
    bool TellsRedirectFirst() const override { return false; }
    int OffsetLimit() const override { return ChartOffsetMax; }
    int EcgFormatLimit() const override { return EcgHeartRate; }

    bool Recognise(const std::string& source, std::string_view text, bool /*firstReading*/,
                   ConvertMessages& messages) override
    {
        const int64_t lines = CountLines(text, ChartHeadLines);
        // A note file skips this length error and goes on to recognition.
        if (lines < ChartHeadLines && !IsNoteFile(source)) {
            messages.Error(TooShortText(lines, ChartHeadLines));
            return false;
        }
        head_ = ChartHead(text);
        const ChartRecognition rec = RecogniseChart(head_);
        if (!rec.ok) {
            messages.NotOfFormat(IsNoteFile(source), ChartFormatName, "", ChartExamples());
            return false;
        }
        firstDataLine_ = rec.firstDataLine;
        return true;
    }

    void Prepare(const std::string& source, std::string_view, TImportSettings& s,
                 ColumnDialogSetup& setup) override
    {
        // The head-line count is proposed anew from the file every time.
        s.Offset = firstDataLine_ - 1;
        setup.caption = ChartCaption(source);
        setup.gainMin = ChartGainMin;
        setup.gainMax = ChartGainMax;
        setup.gainDecimals = GainDecimals(s.Gain);
        setup.offsetMax = ChartOffsetMax;
        setup.previewLines = head_;
    }

    bool Accept(std::string_view text, TImportSettings& s, ConvertMessages& messages) override
    {
        columnCount_ = ChartColumnCount(text, s.Offset);
        // ColRRI is a 0-based index, so it is clamped to the last column, columnCount_ - 1.
        if (s.ColRRI > columnCount_ - 1)
            s.ColRRI = static_cast<uint8_t>(columnCount_ - 1);
        firstRow_ = ChartFindFirstRow(text, columnCount_, s);
        if (ChartFirstRowRefused(firstRow_)) {
            messages.Beep();
            messages.Error(ChartNotCompatibleText);
            return false;
        }
        return true;
    }

    ImportFormat Format() const override { return ImportFormat::Chart; }

    // The length is that of the first row as read, before any splitting.
    size_t LineLength() const override { return firstRow_.line.size(); }

    ConversionPass Convert(std::string_view text, const TImportSettings& s, int64_t lineEstimate,
                           const std::function<void(int)>& progress) override
    {
        return ConvertChartText(text, columnCount_, s, lineEstimate, progress);
    }

  private:
    std::vector<std::string> head_;
    int firstDataLine_ = 1;
    int columnCount_ = 1;
    ChartFirstRow firstRow_;
};

} // namespace

ConvertResult ConvertChart(const ConvertRequest& request, ConvertServices& sv)
{
    // A fresh ChartSteps for each call keeps one file's head and columns out of the next
    // conversion.
    ChartSteps steps;
    return RunConverter(steps, request, sv);
}

} // namespace qen::convert
