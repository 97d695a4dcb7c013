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

// Times that leap ahead by more than this many sample steps begin a new
// block; a leap of two is a row that was no sample.
constexpr double BlockLeapSteps = 2.5;

// What a sample shows of a beat's pressures; an empty field is a missing
// reading.
struct Pressures {
    std::optional<double> sbp, dbp;
    bool operator==(const Pressures&) const = default;
};

// A value of the RR column as an interval, and the intervals its text
// stands for, to half its last digit: "0.805" s is 804.5..805.5 ms, a heart
// rate of "75" 794.7..805.4 ms.
struct Interval {
    double ms = 0, lo = 0, hi = 0;
};

// The whole numbers of beats lo..hi; none when lo > hi.
struct BeatCounts {
    double lo = 1, hi = 0;
    bool None() const { return !(lo <= hi); }
};

// Reads a field that is empty or a number; false when it holds text.
bool ReadField(const std::string& field, std::optional<double>& number)
{
    number = FieldNumber(field);
    return number || field.find_first_not_of(' ') == std::string::npos;
}

// The conversion pass over the samples. A sample whose RR text differs from
// that of the sample before starts a run of one value, and the run's first
// beat with it; when the same interval recurs the run lasts longer, and its
// further beats begin one interval after another. How many beats a run
// ended by the next value holds depends on the placement: shown before the
// beat, the run lasts its own intervals; shown from the beat on, it lasts
// its intervals but the last and then the next run's. The placement is found
// from the runs that fit one of the two and not the other; in a file that
// tells neither clearly such a run is one beat, and the user is told how
// many may hold more. A run that no next value ends cannot be measured, so
// it holds the beats it shows (see Unended). Everything is written once the
// file has been read.
class ChartBeats
{
  public:
    ChartBeats(const TImportSettings& s, ConversionPass& out)
        : s_(s), out_(out), ecg_(ChartEcgRules(s)),
          heartRate_(ChartEcgRules(s).format == EcgHeartRate)
    {
    }

    void Row(const RowFields& fields, int64_t lineNo)
    {
        // Text where the time or a pressure belongs makes a head line, such
        // as those that begin a second block, not a sample.
        std::optional<double> t;
        Pressures p;
        if (!ReadField(ChartField(fields, 1), t) ||
            !ReadField(ChartField(fields, s_.ColSBP + 1), p.sbp) ||
            !ReadField(ChartField(fields, s_.ColDBP + 1), p.dbp))
            return;
        const double time = SampleTime(t);
        const std::string& rriText = ChartField(fields, s_.ColRRI + 1);
        if (rriText != prevRRIText_) {
            const bool ended = Close(time);
            prevRRIText_ = rriText;
            Open(p, rriText, time, lineNo, ended);
        } else if (open_) {
            ++open_->samples;
            if (p != lastPressures_)
                NoteChange(*open_, time, p);
        }
        lastPressures_ = p;
        blockStart_ = false;
    }

    // The last run lasts to the end of its last sample.
    void Finish()
    {
        Close(lastTime_ ? *lastTime_ + step_ : 0);
        const Placement placement = FindPlacement();
        ChartDoubts doubts;
        for (const Run& r : runs_)
            for (const Pressures& p : BeatsOf(r, placement, doubts))
                Write(r.value.ms, p);
        out_.notice = ChartNotice(doubts);
    }

  private:
    // Where the pressures of a run change (at a sample), and to what.
    struct PressureChange {
        double time = 0;
        Pressures p;
    };
    struct Run {
        Interval value;
        bool interval = false;   // an interval read from the file (not made up)
        double start = 0;        // ms, its first sample
        double end = 0;          // ms, the first sample after it
        double step = 0;         // ms, between its samples
        int64_t samples = 1;     // samples that show it
        bool blockFirst = false; // at the start of a block, which may have begun during it
        // The value of the run right after it, when that is an interval read
        // from the file.
        std::optional<Interval> next;
        Pressures first; // its first sample's
        std::vector<PressureChange> changes;
    };

    // The time of a sample in ms (the file gives seconds); one step after the
    // last for a row without one. A time that goes back or leaps ahead ends
    // the block.
    double SampleTime(std::optional<double> t)
    {
        double time = lastTime_ ? *lastTime_ + step_ : 0;
        if (t && std::isfinite(*t * 1000)) {
            time = *t * 1000;
            if (lastTime_) {
                const double step = time - *lastTime_;
                if (!(step > 0) ||
                    (step_ > 0 && (step < step_ / 2 || step > BlockLeapSteps * step_)))
                    NewBlock();
                else if (step_ == 0 || step <= 1.5 * step_)
                    step_ = step;
            }
        }
        lastTime_ = time;
        return time;
    }

    // The last run of a block is ended by no next value; the next block
    // starts afresh, its sample step too.
    void NewBlock()
    {
        Close(*lastTime_ + step_);
        step_ = 0;
        prevRRIText_.clear();
        blockStart_ = true;
    }

    Interval IntervalOf(std::string_view text, double value, double ms) const
    {
        const double half = LastDigitStep(text) / 2;
        Interval i{ms, ms, ms};
        if (heartRate_) {
            i.lo = 60000 / (value + half);
            i.hi = value > half ? 60000 / (value - half) : HUGE_VAL;
        } else {
            i.lo = (value - half) * s_.Gain;
            i.hi = (value + half) * s_.Gain;
        }
        i.lo = std::min(i.lo, ms);
        i.hi = std::max(i.hi, ms);
        return i;
    }

    void Open(const Pressures& p, const std::string& text, double time, int64_t lineNo,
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
        r.value = IntervalOf(text, *ecg, rr.ms);
        r.interval = !rr.madeUp;
        r.start = time;
        r.blockFirst = blockStart_;
        r.first = p;
        if (afterRun && r.interval)
            runs_.back().next = r.value;
        open_ = std::move(r);
    }

    bool Close(double end)
    {
        if (!open_)
            return false;
        Run& r = *open_;
        r.end = end;
        r.step = step_;
        // Too short for a second beat: its first sample's pressures are all it needs.
        if (!(end - r.start >= r.value.lo))
            std::vector<PressureChange>().swap(r.changes);
        runs_.push_back(std::move(r));
        open_.reset();
        return true;
    }

    // Kept only where a further beat can be told apart, and at most one in
    // a quarter of the shortest interval: the pressures of a beat that come
    // in two steps count once, at the first, and a channel that changes at
    // every sample costs no more than four a beat.
    void NoteChange(Run& r, double time, const Pressures& p) const
    {
        if (!r.interval || !(step_ > 0 && r.value.lo >= step_))
            return;
        if (!r.changes.empty() && time - r.changes.back().time < r.value.lo / 4)
            r.changes.back().p = p;
        else
            r.changes.push_back({time, p});
    }

    // Whether further beats of a run can be told apart in it: an interval
    // read from the file, no shorter than a sample.
    static bool Recurs(const Run& r) { return r.interval && r.step > 0 && r.value.lo >= r.step; }

    static double Length(const Run& r) { return r.end - r.start; }
    // Each end of a run is a sample time, up to a sample late.
    static double Slack(const Run& r) { return r.step * (1 + 1e-9); }

    // The counts of beats that fit a run ended by a next value: shown before
    // the beat, it lasts their intervals; shown from the beat on, all but
    // the last of them and then the next value's.
    static BeatCounts BeforeCounts(const Run& r)
    {
        const double length = Length(r), slack = Slack(r);
        return {std::max(1.0, std::ceil((length - slack) / r.value.hi)),
                std::floor((length + slack) / r.value.lo)};
    }
    static BeatCounts FromCounts(const Run& r)
    {
        const double length = Length(r), slack = Slack(r);
        return {std::max(0.0, std::ceil((length - slack - r.next->hi) / r.value.hi)) + 1,
                std::floor((length + slack - r.next->lo) / r.value.lo) + 1};
    }
    // The count a run's length gives with the values as they read.
    static double NearestCount(const Run& r, Placement placement)
    {
        if (placement == Placement::BeforeBeat)
            return std::max(1.0, std::nearbyint(Length(r) / r.value.ms));
        return std::max(0.0, std::nearbyint((Length(r) - r.next->ms) / r.value.ms)) + 1;
    }

    // The first run of a block is left out: the block may have begun during it.
    Placement FindPlacement() const
    {
        int64_t before = 0, from = 0;
        for (const Run& r : runs_) {
            if (r.blockFirst || !r.next || !Recurs(r))
                continue;
            const bool beforeFits = !BeforeCounts(r).None();
            const bool fromFits = !FromCounts(r).None();
            if (beforeFits && !fromFits)
                ++before;
            else if (fromFits && !beforeFits)
                ++from;
        }
        if (before >= PlacementMinRuns && from * PlacementNoise <= before)
            return Placement::BeforeBeat;
        if (from >= PlacementMinRuns && before * PlacementNoise <= from)
            return Placement::FromBeat;
        return Placement::Unclear;
    }

    // The pressures shown at a time within a run.
    static const Pressures& PressuresAt(const Run& r, double time)
    {
        const auto after =
            std::partition_point(r.changes.begin(), r.changes.end(),
                                 [&](const PressureChange& c) { return c.time <= time; });
        return after == r.changes.begin() ? r.first : std::prev(after)->p;
    }

    // The pressures of each beat of a run.
    const std::vector<Pressures>& BeatsOf(const Run& r, Placement placement, ChartDoubts& doubts)
    {
        beats_.assign(1, r.first);
        if (!Recurs(r))
            return beats_;
        if (!r.next) {
            Unended(r, placement, doubts);
            return beats_;
        }
        if (placement == Placement::Unclear) {
            if (NearestCount(r, Placement::BeforeBeat) >= 2 ||
                NearestCount(r, Placement::FromBeat) >= 2)
                ++doubts.unclearRuns;
            return beats_;
        }
        const BeatCounts fit = placement == Placement::BeforeBeat ? BeforeCounts(r) : FromCounts(r);
        // Where the text is too coarse to tell, a beat added would be made up.
        double n = fit.None() ? NearestCount(r, placement) : fit.lo;
        if (!fit.None() && fit.hi > fit.lo)
            ++doubts.coarseRuns;
        if (!std::isfinite(n))
            return beats_;
        n = std::clamp(n, 1.0, static_cast<double>(r.samples));
        // The beats share the intervals the run measured evenly; each
        // further beat takes what is shown midway through its own.
        const double length = Length(r);
        const double span = placement == Placement::BeforeBeat ? length : length - r.next->ms;
        const double parts = placement == Placement::BeforeBeat ? n : n - 1;
        const double x = span > 0 && parts > 0 ? span / parts : r.value.ms;
        const auto count = static_cast<int64_t>(n);
        for (int64_t j = 1; j < count; ++j) {
            const double begins = static_cast<double>(j) * x;
            beats_.push_back(PressuresAt(r, r.start + (begins + std::min(begins + x, length)) / 2));
        }
        return beats_;
    }

    // A run that no next value ends: its length tells nothing of the
    // interval after its last beat, which may be long. A further beat is
    // proven where the pressures change at a place a beat of the run's value
    // can begin (a beat's first sample shows its pressures); the beats before
    // it back to the last one proven begin one interval after another, as
    // the value shows, with pressures unchanged. Shown before the beat, a
    // beat that has begun for certain by the last sample counts as well.
    // Once a further beat may have begun without either, it is left out and
    // the run counted among those that may hold more. A beat is taken to
    // begin no earlier than the first sample that shows it.
    void Unended(const Run& r, Placement placement, ChartDoubts& doubts)
    {
        const double last = r.end - r.step;
        const double margin = r.step * 1e-6;
        const auto room = [&] { return static_cast<int64_t>(beats_.size()) < r.samples; };
        // The first sample of the latest beat kept, as closely as it is known.
        double earliest = r.start, latest = r.start;
        // Beat j after it shows from the first sample at or after
        // latest + j intervals, no earlier than this.
        const auto opens = [&](double j) { return earliest - r.step + j * r.value.lo; };
        bool undecided = false;
        for (const PressureChange& c : r.changes) {
            if (c.time <= opens(1))
                continue;
            const double j = std::clamp(std::floor((c.time - latest - r.step) / r.value.hi) + 1,
                                        1.0, static_cast<double>(r.samples));
            if (!(c.time > opens(j)))
                continue; // between the places of two beats: not a beat's
            // Where one more beat would fit as well, the fewer are kept.
            undecided = undecided || c.time > opens(j + 1);
            const double interval = (c.time - latest) / j;
            for (int64_t k = 1; k < static_cast<int64_t>(j) && room(); ++k)
                beats_.push_back(
                    PressuresAt(r, latest + (static_cast<double>(k) + 0.5) * interval));
            if (!room())
                break;
            beats_.push_back(c.p);
            earliest = latest = c.time;
        }
        if (undecided)
            ++doubts.coarseRuns;
        if (placement == Placement::BeforeBeat)
            while (latest + r.value.hi <= last + margin && room()) {
                beats_.push_back(PressuresAt(r, std::min(latest + 1.5 * r.value.ms, last)));
                earliest += r.value.lo;
                latest += r.value.hi;
            }
        if (earliest + r.value.lo <= last + margin && room())
            ++doubts.openRuns;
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
    bool heartRate_;
    double runningTime_ = 0;
    std::string prevRRIText_;
    std::optional<double> lastTime_; // ms
    double step_ = 0;                // ms, between samples of this block; 0 until known
    bool blockStart_ = true;
    Pressures lastPressures_;
    std::optional<Run> open_;
    std::vector<Run> runs_;
    std::vector<Pressures> beats_;
};

std::string RunsOfOneValue(int64_t runs)
{
    return runs == 1 ? std::string("1 run of one value")
                     : std::to_string(runs) + " runs of one value";
}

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

std::string ChartNotice(const ChartDoubts& doubts)
{
    std::string notice;
    const auto add = [&](const std::string& text) {
        notice += (notice.empty() ? "" : "\r\n\r\n") + text;
    };
    if (doubts.unclearRuns > 0)
        add(UnclearPlacementNotice(doubts.unclearRuns));
    if (doubts.openRuns > 0)
        add(RunsOfOneValue(doubts.openRuns) + " in the RR column " +
            (doubts.openRuns == 1 ? "ends" : "end") +
            " without a next value (at a gap, at the end of a block or of the file) and " +
            (doubts.openRuns == 1 ? "lasts" : "last") +
            " long enough to hold further beats: only the beats the file shows for certain were "
            "kept there, so beats with the same interval as the one before them may be missing.");
    if (doubts.coarseRuns > 0)
        add("The RR column gives its values too coarsely to tell how many beats " +
            RunsOfOneValue(doubts.coarseRuns) + (doubts.coarseRuns == 1 ? " holds" : " hold") +
            ": the smallest count the length allows was kept, so a beat with the same interval "
            "may be missing there.");
    return notice;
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
