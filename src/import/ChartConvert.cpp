#include "import/ChartConvert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <vector>

#include "base/CompilerQuirks.h"
#include "base/NumText.h"
#include "base/StrCon.h"
#include "import/EcgIntervals.h"
#include "import/NumberFields.h"
#include "import/RowFields.h"
#include "import/SkippedRows.h"
#include "import/TextLines.h"
#include "import/VorOutput.h"

namespace qen::convert
{

namespace
{

std::string FirstField(std::string_view line)
{
    return std::string(line.substr(0, line.find('\t')));
}

std::string DecimalPoints(std::string s)
{
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

std::string DecimalPointsOf(std::string_view field)
{
    return DecimalPoints(std::string(field));
}

RowSplitter ChartSplitter(int columnCount)
{
    return [columnCount](std::string_view line) { return SplitChartLine(line, columnCount); };
}

// A time in units of 0.1 ms; nothing for a time too large to step.
std::optional<int64_t> TimeTicks(const std::string& firstField)
{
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
    if (head.size() < size_t(ChartHeadLines))
        return r;
    const auto line = [&](int k) -> const std::string& { return head[size_t(k - 1)]; };
    int d = 0;
    for (int k = 2; k <= ChartLastSearchLine; ++k)
        if (IsNumberField(DecimalPoints(FirstField(line(k))))) {
            d = k;
            break;
        }
    if (d == 0 || line(d + 1).find('\t') == std::string::npos)
        return r;
    // The sampling step is constant: every step between lines D+1 and 31
    // is the same at a resolution of 0.1 ms.
    std::optional<int64_t> step;
    auto prev = TimeTicks(FirstField(line(d + 1)));
    if (!prev)
        return r;
    for (int k = d + 2; k <= ChartHeadLines; ++k) {
        const auto now = TimeTicks(FirstField(line(k)));
        if (!now)
            return r;
        const int64_t diff = *now - *prev;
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
    return !IsNumberField(DecimalPoints(row.line.substr(tab + 1)));
}

namespace
{

// RR intervals or heart rates (the frame holds the format to these two),
// without the 3000 limit; a negative value, however large, is a made-up
// interval of 1 ms.
EcgRules ChartEcgRules(const TImportSettings& s)
{
    return {.format = std::clamp<int16_t>(s.EcgFormat, EcgRRIntervals, EcgHeartRate),
            .gain = s.Gain,
            .limited = false,
            .hugeNegativeIsOne = true};
}

// The step of the last digit of a number's text: 0.001 for "0.812", 1 for
// "812", 10 for "8.1e2".
double LastDigitStep(std::string_view text)
{
    int decimals = 0;
    const size_t exponent = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent);
    if (const size_t point = mantissa.find('.'); point != std::string_view::npos)
        decimals = static_cast<int>(mantissa.size() - point - 1);
    int power = 0;
    if (exponent != std::string_view::npos) {
        std::string_view e = text.substr(exponent + 1);
        if (!e.empty() && e.front() == '+')
            e.remove_prefix(1);
        if (std::from_chars(e.data(), e.data() + e.size(), power).ec != std::errc())
            power = 0;
    }
    return std::pow(10.0, static_cast<double>(power) - decimals);
}

// How a channel of beat-to-beat values places a beat's value: over the
// interval that leads to the beat (shown before it), or from the beat until
// the next one (shown once its interval has ended, as a device computes it).
enum class Placement { Unclear, BeforeBeat, FromBeat };

// A placement is taken when at least this many runs tell it and at most one
// in PlacementNoise of those that tell one say the other.
constexpr int64_t PlacementMinRuns = 3;
constexpr int64_t PlacementNoise = 10;

// The conversion pass over the samples. A row whose RR text differs from
// that of the line before starts a run of one value, and the run's first
// beat with it. When the same interval recurs the run lasts longer: its
// further beats begin one interval after another. How many beats a run
// holds depends on the placement: shown before the beat, the run lasts its
// own intervals; shown from the beat on, it lasts its intervals but the
// last and then the next run's. The placement is found from the runs that
// fit one of the two and not the other; in a file that tells neither clearly
// a run with a next value is one beat, and the user is told how many may
// hold more. A run that no next value ends keeps every beat begun in it,
// whatever the placement. Each beat takes the pressures of the first sample
// at or after its time.
class ChartBeats
{
  public:
    ChartBeats(const TImportSettings& s, ConversionPass& out)
        : s_(s), out_(out), ecg_(ChartEcgRules(s))
    {
    }

    void Row(const RowFields& fields, int64_t lineNo)
    {
        const double time = SampleTime(fields);
        const std::string& rriText = ChartField(fields, s_.ColRRI + 1);
        if (rriText != prevRRIText_) {
            const bool ended = Close(time);
            prevRRIText_ = rriText;
            Open(fields, rriText, time, lineNo, ended);
            return;
        }
        if (!open_ || !Recurs(*open_))
            return;
        // The latest time the run's next beat can begin, its value being
        // known to its last digit (a text too coarse for that is taken as
        // it reads); its first sample at or after that shows it.
        Run& r = *open_;
        const double k = static_cast<double>(r.beats);
        const double begins = r.start + (k * r.ms + std::min(k * r.msStep / 2, r.ms / 4)) / 1000;
        if (time >= begins) {
            pressures_.push_back(PressuresOf(fields));
            ++r.beats;
        }
    }

    // The last run lasts to the end of its last sample.
    void Finish()
    {
        Close(lastTime_ ? *lastTime_ + step_ : 0);
        const Placement placement = FindPlacement();
        int64_t unclearRuns = 0;
        for (const Run& r : runs_) {
            const size_t beats = BeatsOf(r, placement);
            if (placement == Placement::Unclear && MayHoldMore(r))
                ++unclearRuns;
            for (size_t k = 0; k < beats; ++k)
                Write(r.ms, pressures_[r.first + k]);
        }
        if (unclearRuns > 0)
            out_.notice = UnclearPlacementNotice(unclearRuns);
    }

  private:
    struct Pressures {
        std::optional<double> sbp, dbp;
    };
    struct Run {
        double ms = 0;         // the interval of its value
        double msStep = 0;     // what the last digit of its text is worth, ms
        bool interval = false; // an interval read from the file (not made up)
        double start = 0;      // s, its first sample
        double end = 0;        // s, the first sample after it
        // The interval of the run right after it, when that is one read from
        // the file, and what its last digit is worth.
        std::optional<double> nextMs;
        double nextMsStep = 0;
        size_t first = 0; // its beats' pressures in pressures_
        size_t beats = 0; // the beats that have begun in it
    };
    // The beats a run holds in each placement, and whether its length fits
    // that count.
    struct Fits {
        double before = 1, from = 1;
        bool beforeFits = false, fromFits = false;
    };

    // The time of a sample; one step after the last for a row without one.
    double SampleTime(const RowFields& fields)
    {
        const auto t = FieldNumber(ChartField(fields, 1));
        double time = lastTime_ ? *lastTime_ + step_ : 0;
        if (t) {
            if (lastTime_ && *t > *lastTime_)
                step_ = *t - *lastTime_;
            time = *t;
        }
        lastTime_ = time;
        return time;
    }

    Pressures PressuresOf(const RowFields& fields) const
    {
        return {FieldNumber(ChartField(fields, s_.ColSBP + 1)),
                FieldNumber(ChartField(fields, s_.ColDBP + 1))};
    }

    // What the last digit of the RR column's text is worth as an interval.
    double IntervalStep(std::string_view text, double value) const
    {
        const double digit = LastDigitStep(text);
        const double ms =
            s_.EcgFormat == EcgHeartRate ? 60000 * digit / (value * value) : digit * s_.Gain;
        return std::isfinite(ms) ? std::fabs(ms) : 0;
    }

    void Open(const RowFields& fields, const std::string& text, double time, int64_t lineNo,
              bool afterRun)
    {
        open_.reset();
        const auto ecg = FieldNumber(text);
        if (!ecg)
            return;
        const EcgInterval rr = ecg_.Next(*ecg);
        if (rr.kind != EcgInterval::Kind::Beat) {
            out_.skipped.Add(lineNo);
            return;
        }
        Run r;
        r.ms = rr.ms;
        r.msStep = IntervalStep(text, *ecg);
        r.interval = !rr.madeUp;
        r.start = time;
        r.first = pressures_.size();
        r.beats = 1;
        pressures_.push_back(PressuresOf(fields));
        if (afterRun && r.interval) {
            runs_.back().nextMs = r.ms;
            runs_.back().nextMsStep = r.msStep;
        }
        open_ = r;
    }

    bool Close(double end)
    {
        if (!open_)
            return false;
        open_->end = end;
        runs_.push_back(*open_);
        open_.reset();
        return true;
    }

    // Whether further beats of a run can be told apart in it: an interval
    // read from the file, no shorter than a sample.
    bool Recurs(const Run& r) const { return r.interval && step_ > 0 && r.ms / 1000 >= step_; }

    // A run with a next value lasts a whole number of its intervals when
    // its values are shown before their beats, and a whole number of them
    // and the next interval when they are shown from the beat on. Its ends
    // are sample times, each up to a sample late, and each interval is
    // known to its last digit.
    Fits FitsOf(const Run& r) const
    {
        Fits f;
        const double length = (r.end - r.start) * 1000;
        const double stepMs = step_ * 1000 * (1 + 1e-9);
        const double before = std::max(1.0, std::nearbyint(length / r.ms));
        const double fromRest = std::max(0.0, std::nearbyint((length - *r.nextMs) / r.ms));
        if (!std::isfinite(before) || !std::isfinite(fromRest))
            return f;
        f.before = before;
        f.from = fromRest + 1;
        f.beforeFits = std::fabs(length - before * r.ms) <= stepMs + before * r.msStep / 2;
        f.fromFits = std::fabs(length - *r.nextMs - fromRest * r.ms) <=
                     stepMs + (fromRest * r.msStep + r.nextMsStep) / 2;
        return f;
    }

    // The first run is left out: the file may have begun during it.
    Placement FindPlacement() const
    {
        int64_t before = 0, from = 0;
        for (size_t i = 1; i < runs_.size(); ++i) {
            const Run& r = runs_[i];
            if (!r.nextMs || !Recurs(r))
                continue;
            const Fits f = FitsOf(r);
            if (f.beforeFits && !f.fromFits)
                ++before;
            else if (f.fromFits && !f.beforeFits)
                ++from;
        }
        if (before >= PlacementMinRuns && from * PlacementNoise <= before)
            return Placement::BeforeBeat;
        if (from >= PlacementMinRuns && before * PlacementNoise <= from)
            return Placement::FromBeat;
        return Placement::Unclear;
    }

    size_t BeatsOf(const Run& r, Placement placement) const
    {
        if (!Recurs(r))
            return 1;
        // A run that no next value ends holds the same beats in either
        // placement: those begun in it.
        double beats = 1;
        if (!r.nextMs)
            beats = static_cast<double>(r.beats);
        else if (placement == Placement::BeforeBeat)
            beats = FitsOf(r).before;
        else if (placement == Placement::FromBeat)
            beats = FitsOf(r).from;
        return static_cast<size_t>(std::clamp(beats, 1.0, static_cast<double>(r.beats)));
    }

    bool MayHoldMore(const Run& r) const
    {
        if (!r.nextMs || !Recurs(r) || r.beats < 2)
            return false;
        const Fits f = FitsOf(r);
        return std::max(f.before, f.from) >= 2;
    }

    void Write(double ms, const Pressures& p)
    {
        const auto mbp = CalculatedMBP(p.sbp, p.dbp);
        runningTime_ += ms;
        out_.vor += VorLine(runningTime_, ms, PressureOrMissing(p.sbp), PressureOrMissing(mbp),
                            PressureOrMissing(p.dbp));
        ++out_.linesWritten;
    }

    const TImportSettings& s_;
    ConversionPass& out_;
    EcgIntervals ecg_;
    double runningTime_ = 0;
    std::string prevRRIText_;
    std::optional<double> lastTime_;
    double step_ = 0; // s, between the last two samples
    std::optional<Run> open_;
    std::vector<Run> runs_;
    std::vector<Pressures> pressures_;
};

} // namespace

std::string UnclearPlacementNotice(int64_t runs)
{
    return "The RR column of this file does not show clearly whether it gives each interval "
           "before its beat or from its beat on, so each run of one value ended by another value "
           "was taken as one beat. " +
           (runs == 1 ? std::string("1 run is") : std::to_string(runs) + " runs are") +
           " long enough to hold more than one beat: beats with the same interval as the one "
           "before them may be missing there.";
}

QEN_GCC_OPTIONAL_UNINIT_BEGIN
ConversionPass ConvertChartText(std::string_view text, int columnCount, const TImportSettings& s,
                                int64_t lineEstimate, const std::function<void(int)>& progress)
{
    ConversionPass out;
    ChartBeats beats(s, out);
    out.linesRead =
        ForEachRow(text, s.Offset, lineEstimate, progress, ChartSplitter(columnCount),
                   [&](const RowFields& fields, int64_t lineNo) { beats.Row(fields, lineNo); });
    beats.Finish();
    return out;
}
QEN_GCC_OPTIONAL_UNINIT_END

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
    ChartSteps steps;
    return RunConverter(steps, request, sv);
}

} // namespace qen::convert
