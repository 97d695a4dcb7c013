#include "import/ChartBeats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "base/NumText.h"
#include "import/ChartConvert.h"
#include "import/EcgIntervals.h"
#include "import/NumberFields.h"
#include "import/RowFields.h"
#include "import/TextLines.h"
#include "import/VorOutput.h"

namespace qen::convert
{

namespace
{

constexpr double Infinite = std::numeric_limits<double>::infinity();

// The pass's thresholds, each with the reason for its value. Times are in
// ms, on the pass's time axis.
namespace limit
{
// Room for rounding when times are compared.
constexpr double Tiny = 1e-6;
// Blocks lie this far apart, so that nothing of one is ever taken for the
// other.
constexpr double BlockSeparationMs = 1e8;
// Samples of one RR text join across a hole shorter than this part of the
// shortest interval the file shows, which can hide no beat of its own (one
// the RR column leaves empty may be shorter than any it shows, not by half).
constexpr double RRJoinPart = 0.5;
// Samples of one pressure join across a hole of this part of the shortest
// interval, or of LevelJoinSteps samples: no beat shows its value for less.
constexpr double LevelJoinPart = 0.25;
constexpr double LevelJoinSteps = 1.5;
// A change is clean where both values are shown within this many samples of
// each other; after a longer hole it may lie anywhere in it.
constexpr double CleanChangeSteps = 1.5;
// A placement is taken when at least PlacementMinRuns runs tell it and at
// most one in PlacementNoise of those that tell one say the other.
constexpr int64_t PlacementMinRuns = 3;
constexpr int64_t PlacementNoise = 10;
// A pressure column that changes more often than this a beat is a waveform
// or noise, no beat-to-beat channel: a beat's value and an update inside the
// beat make two.
constexpr double BeatChannelChanges = 4;
// Offsets of a channel's changes from the RR column's are read to a sample:
// those of one lag lie within a sample of each other. A lag is the offset
// that at least LagMinChanges changes of the RR text show within a sample
// (with fewer, the channel is taken to show a beat's value from the beat
// on), and LagClearly times as many as any other, and LagLead more: where
// the intervals hardly vary, the beats before and after lie at steady
// offsets too, a few changes can line up by chance, and the file cannot
// tell which is the channel's.
constexpr int64_t LagMinChanges = 3;
constexpr double LagClearly = 1.8;
constexpr int64_t LagLead = 2;
// A lag's offsets may stray by a sample or this part of the shortest
// interval; how far it strays is as far as nine in ten of them do.
constexpr double LagJitterPart = 0.02;
constexpr double LagSpreadShare = 0.9;
// A change proves a beat only a whole number of intervals from a beat the
// file proves, where the window those intervals allow is narrower than this
// part of the interval: a change in the middle half of a beat, an update,
// never fits one.
constexpr double NarrowPart = 0.5;
// Where no change of the RR text fixes them, a channel's changes prove beats
// only in chains of this many, each a whole number of intervals after the
// one before: updates at one moment of two neighbouring beats do not.
constexpr size_t ChainMin = 3;
// A value is a beat's where it shows at least this many times as long as
// any other value, or as cells without a number, in the beat's time.
constexpr double ClearlyMost = 1.5;
} // namespace limit

using limit::Tiny;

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

// A value of the RR column as an interval, and the intervals its text
// stands for, to half its last digit: "0.805" s is 804.5..805.5 ms, a heart
// rate of "75" 794.7..805.4 ms.
struct Interval {
    double ms = 0, lo = 0, hi = 0;
};

enum class ValueKind {
    Interval, // an interval of the file
    MadeUp,   // a negative value, taken as 1 ms: one beat that never recurs
    NoBeat,   // a heart rate of 0 or an interval beyond 32 bits
};

// A stretch of samples that show one RR text, with no hole between them.
struct RRStretch {
    std::string text;
    Interval value;
    ValueKind kind = ValueKind::NoBeat;
    double shown = 0;           // the number as read
    double first = 0, last = 0; // ms on the pass's time axis
    int block = 0;
    int64_t line = 0;         // of its first sample
    bool blankBefore = false; // rows without an RR number lie between it and the one before
};

// A stretch of samples that show one value of a pressure channel.
struct Level {
    double value = 0;
    double first = 0, last = 0;
    int block = 0;
    // The first and last sample before it, after the level before, whose
    // cell holds no number; first > last where there are none.
    double blankFirst = 0, blankLast = -1;
};

// Samples whose cell holds no number: the first and the last; first > last
// while there are none.
struct Blanks {
    double first = 0, last = -1;
};

enum Channel { SBP, DBP, ChannelCount };

// The first pass: each channel as the values it holds and where it holds
// them. Only the changes are kept, so a day's recording takes a few
// entries a beat.
class SampleReader
{
  public:
    SampleReader(const TImportSettings& s, std::set<std::string> heads)
        : s_(s), ecg_(ChartEcgRules(s)), heartRate_(ChartEcgRules(s).format == EcgHeartRate),
          heads_(std::move(heads))
    {
    }

    void Row(const RowFields& fields, int64_t lineNo)
    {
        // A row without a time is a missing sample; the head lines of a
        // further block are such rows, and begin it.
        const std::string& timeText = ChartField(fields, 1);
        const auto t = FieldNumber(timeText);
        if (!t || !std::isfinite(*t * 1000)) {
            if (!timeText.empty() && heads_.count(timeText) != 0)
                newBlock_ = true;
            return;
        }
        const double local = *t * 1000;
        if (!last_ || newBlock_ || local < *last_)
            StartBlock(local);
        else if (local == *last_)
            return; // the same sample again
        else {
            double& step = steps.back();
            step = step > 0 ? std::min(step, local - *last_) : local - *last_;
        }
        last_ = local;
        const double time = base_ + local;
        ReadRR(ChartField(fields, s_.ColRRI + 1), time, lineNo);
        ReadPressure(SBP, ChartField(fields, s_.ColSBP + 1), time);
        ReadPressure(DBP, ChartField(fields, s_.ColDBP + 1), time);
    }

    std::vector<RRStretch> rr;
    std::array<std::vector<Level>, ChannelCount> pressures;
    // How often each channel's value changes from one sample to the next,
    // before fast changes are folded into levels.
    std::array<int64_t, ChannelCount> changes{};
    std::vector<double> steps;  // of each block, ms; 0 while it has one sample
    std::vector<double> bases;  // of each block: the pass's time of its time 0
    double shortest = Infinite; // the shortest interval the RR column shows
    double longest = 0;         // and the longest

  private:
    void StartBlock(double local)
    {
        if (last_) {
            base_ += *last_ + limit::BlockSeparationMs - local;
            ++block_;
        }
        steps.push_back(0);
        bases.push_back(base_);
        newBlock_ = false;
        blank_ = false;
        blanks_ = {};
        lastValue_ = {};
    }

    Interval IntervalOf(std::string_view text, double value, double ms) const
    {
        const double half = LastDigitStep(text) / 2;
        Interval i{ms, ms, ms};
        if (heartRate_) {
            i.lo = 60000 / (value + half);
            i.hi = value > half ? 60000 / (value - half) : Infinite;
        } else {
            i.lo = (value - half) * s_.Gain;
            i.hi = (value + half) * s_.Gain;
        }
        i.lo = std::min(i.lo, ms);
        i.hi = std::max(i.hi, ms);
        return i;
    }

    // Samples of one value join across a hole shorter than this.
    double Joins() const
    {
        const double step = steps.back();
        const double samples = limit::LevelJoinSteps * step;
        return std::max(samples,
                        std::isfinite(shortest) ? shortest * limit::LevelJoinPart : samples);
    }

    void ReadRR(const std::string& text, double time, int64_t lineNo)
    {
        // Most samples repeat the text before them, which was a number.
        if (!rr.empty() && rr.back().block == block_ && rr.back().text == text &&
            time - rr.back().last <= Joins()) {
            rr.back().last = time;
            blank_ = false;
            return;
        }
        const auto number = FieldNumber(text);
        if (!number) {
            blank_ = true;
            return;
        }
        RRStretch r;
        r.text = text;
        r.shown = *number;
        const EcgInterval e = ecg_.Next(*number);
        if (e.kind == EcgInterval::Kind::Beat) {
            r.kind = e.madeUp ? ValueKind::MadeUp : ValueKind::Interval;
            r.value = IntervalOf(text, *number, e.ms);
            if (r.kind == ValueKind::Interval && r.value.lo > 0)
                shortest = std::min(shortest, r.value.lo);
            if (r.kind == ValueKind::Interval && std::isfinite(r.value.hi))
                longest = std::max(longest, r.value.hi);
        }
        r.first = r.last = time;
        r.block = block_;
        r.line = lineNo;
        r.blankBefore = blank_ && !rr.empty() && rr.back().block == block_;
        blank_ = false;
        rr.push_back(std::move(r));
    }

    void ReadPressure(Channel c, const std::string& text, double time)
    {
        // Most samples repeat the text before them.
        if (text != lastText_[c]) {
            lastText_[c] = text;
            lastNumber_[c] = FieldNumber(text);
        }
        const std::optional<double> number = lastNumber_[c];
        Blanks& blank = blanks_[c];
        if (!number) {
            if (blank.first > blank.last)
                blank.first = time;
            blank.last = time;
            return;
        }
        if (lastValue_[c] && *lastValue_[c] != *number)
            ++changes[c];
        lastValue_[c] = number;
        std::vector<Level>& levels = pressures[c];
        Level next{*number, time, time, block_, blank.first, blank.last};
        blank = Blanks{};
        if (!levels.empty() && levels.back().block == block_) {
            Level& b = levels.back();
            const double joins = Joins();
            if (*number == b.value && time - b.last <= joins) {
                b.last = time;
                return;
            }
            // A channel that changes faster than any beat is no beat-to-beat
            // channel: it keeps the latest value, at most a few a beat. Two
            // changes close together are still kept, a beat's value and an
            // update, and so is the block's first level, however little of
            // it the block shows.
            if (*number != b.value && levels.size() > 2) {
                const Level& a = levels[levels.size() - 2];
                if (a.block == block_ && levels[levels.size() - 3].block == block_ &&
                    b.first - a.last <= limit::CleanChangeSteps * steps.back() &&
                    time - b.first < joins && b.first - a.first < joins) {
                    b.value = *number;
                    b.last = time;
                    return;
                }
            }
        }
        levels.push_back(next);
    }

    const TImportSettings& s_;
    EcgIntervals ecg_;
    bool heartRate_;
    std::set<std::string> heads_;
    std::optional<double> last_; // the time of the last sample as the file gives it, ms
    double base_ = 0;            // what the block's times are moved by on the pass's axis
    int block_ = 0;
    bool newBlock_ = false;
    bool blank_ = false; // a row with a time but no RR number since the last RR sample
    // Per channel: the cells without a number since its last value, the last
    // cell's text and number, and the last number.
    std::array<Blanks, ChannelCount> blanks_{};
    std::array<std::string, ChannelCount> lastText_;
    std::array<std::optional<double>, ChannelCount> lastNumber_;
    std::array<std::optional<double>, ChannelCount> lastValue_;
};

// Where a beat's interval begins (or the run's first sample shows), as
// closely as the samples tell: somewhere in lo..hi (ms).
struct Anchor {
    double lo = 0, hi = 0;
    double Mid() const { return (lo + hi) / 2; }
};

// How the RR column places a beat's value: over the interval that leads to
// the beat (shown before it), or from the beat until the next one (shown
// once its interval has ended, as a device computes it).
enum class Placement { Unclear, BeforeBeat, FromBeat };

// Samples missing between two runs for at least this long (ms).
struct Pause {
    ChartDoubt::Kind kind = ChartDoubt::Kind::NoSamples;
    double ms = 0; // from the last sample before it to the first after it
    double at = 0; // the first sample missing
};

// A run of one RR text: the beats of one value in a row.
struct Run {
    std::string text;
    Interval value;
    ValueKind kind = ValueKind::NoBeat;
    double shown = 0;
    double first = 0, last = 0; // its first and last sample
    // The last sample after it, before a pause: where only its RR column
    // stops, its pressures go on.
    double samplesUntil = 0;
    int block = 0;
    double step = 0;
    int64_t line = 0;
    // The change from the run before and to the run after, where the file
    // shows it; a run without one begins or ends at a pause, a block or the
    // file's end, with part of a beat perhaps unseen.
    std::optional<Anchor> start, end;
    // Without a start or an end: the file or its block begins or ends there,
    // not a pause.
    bool edgeStart = false, edgeEnd = false;
    // The value of the run after it, when that is an interval of the file.
    std::optional<Interval> next;
    std::optional<Pause> pauseBefore;
    // The run before a pause or a new block shows the same value, so its
    // last beat may go on in this run's first: shown from the beat on, a
    // value lasts until the next beat, however late; shown before the beat,
    // only its own interval (breakMs: from the last sample before the break
    // to the first after it; 0 after a new block, where it is not known).
    bool sameAsBefore = false;
    double breakMs = 0;
    // Further beats its pressures prove, in order.
    std::vector<Anchor> proven;
};

// Whether further beats of a run can be told apart in it: an interval read
// from the file, no shorter than a sample.
bool Recurs(const Run& r)
{
    return r.kind == ValueKind::Interval && r.step > 0 && r.value.lo >= r.step;
}

// A part of a run between two beats the file proves (or the run's ends).
struct Section {
    enum class End {
        Beat,   // a further beat of the run begins there
        RunEnd, // the next value begins there
        Open,   // the file shows no more of the run: a pause, a block's or the file's end
    };
    Anchor from; // its first beat begins here; with openStart, its first sample
    bool openStart = false;
    Anchor to;
    End end = End::Beat;
    // Open where the file or a block begins or ends, not at a pause.
    bool edgeStart = false, edgeEnd = false;
};

std::vector<Section> SectionsOf(const Run& r)
{
    std::vector<Section> sections;
    Section s;
    s.openStart = !r.start;
    s.edgeStart = s.openStart && r.edgeStart;
    s.from = r.start ? *r.start : Anchor{r.first, r.first};
    for (const Anchor& a : r.proven) {
        s.to = a;
        s.end = Section::End::Beat;
        sections.push_back(s);
        s = Section{};
        s.from = a;
    }
    s.to = r.end ? *r.end : Anchor{r.last, r.last + r.step};
    s.end = r.end ? Section::End::RunEnd : Section::End::Open;
    s.edgeEnd = !r.end && r.edgeEnd;
    sections.push_back(s);
    return sections;
}

// The lengths of a section's beats in the RR column: a beat's interval, but
// the part the file shows of one it cuts, and, shown from the beat on, the
// next value's interval for a run's last beat.
struct Span {
    double lo = 0, hi = 0;
};
struct Spans {
    Span single; // of a section of one beat
    Span first, full, last;
};

// With edges, only the beats wholly inside the file or its block count: a
// beat cut where either begins or ends lies partly beyond it.
Spans SpansOf(const Run& r, const Section& s, Placement p, bool edges = false)
{
    const Span full{r.value.lo, r.value.hi};
    // A beat cut by a pause or the file's end shows for more than a sample.
    const double cut = r.step;
    const double startCut = edges && s.edgeStart ? full.lo : cut;
    const double endCut = edges && s.edgeEnd ? full.lo : cut;
    Span last = full;
    if (s.end == Section::End::RunEnd && p == Placement::FromBeat)
        last = r.next ? Span{r.next->lo, r.next->hi} : Span{cut, Infinite};
    else if (s.end == Section::End::Open)
        last = p == Placement::BeforeBeat ? Span{endCut, full.hi} : Span{endCut, Infinite};
    Spans spans{last, s.openStart ? Span{startCut, full.hi} : full, full, last};
    if (s.openStart)
        spans.single = {s.end == Section::End::Open ? 0.0 : startCut, last.hi};
    return spans;
}

// The fewest beats whose longest spans reach a length of lmin..lmax ms, and
// the most whose shortest spans stay within it; fewest > most where no count
// fits.
struct BeatFit {
    int64_t fewest = 1, most = 1;
};

BeatFit FitBeats(double lmin, double lmax, const Spans& s)
{
    constexpr double Cap = 1e9;
    BeatFit n;
    const double twoMin = s.first.lo + s.last.lo;
    if (twoMin <= lmax + Tiny)
        n.most =
            2 + static_cast<int64_t>(std::min(Cap, std::floor((lmax + Tiny - twoMin) / s.full.lo)));
    else
        n.most = s.single.lo <= lmax + Tiny ? 1 : 0;
    const double twoMax = s.first.hi + s.last.hi;
    if (s.single.hi >= lmin - Tiny)
        n.fewest = 1;
    else if (twoMax >= lmin - Tiny)
        n.fewest = 2;
    else
        n.fewest =
            2 + static_cast<int64_t>(std::min(Cap, std::ceil((lmin - Tiny - twoMax) / s.full.hi)));
    return n;
}

// How many beats of a section are kept, the most it may hold, and how many
// more may be missing inside the file.
struct SectionCount {
    int64_t kept = 1, most = 1, upTo = 0;
    bool fits = true;          // some count fits its length
    bool placementTold = true; // the count does not depend on an unclear placement
};

SectionCount CountSection(const Run& r, const Section& s, Placement p)
{
    const double lmin = std::max(0.0, s.to.lo - s.from.hi), lmax = s.to.hi - s.from.lo;
    // Where no count fits, the fewer beats are kept and the rest told; a
    // section begins with a beat.
    const auto count = [&](Placement q) {
        const BeatFit n = FitBeats(lmin, lmax, SpansOf(r, s, q));
        SectionCount c;
        c.kept = std::max<int64_t>(1, std::min(n.fewest, n.most));
        c.most = std::max({int64_t(1), n.fewest, n.most});
        int64_t told = c.most;
        // A run that fills its block shows no beat wholly inside it.
        if (s.edgeStart && s.edgeEnd)
            told = c.kept;
        else if (s.edgeStart || s.edgeEnd) {
            told = std::min(told, FitBeats(lmin, lmax, SpansOf(r, s, q, true)).most);
            // Shown from the beat on, the beat before may hold its value
            // during one long interval up to the end.
            if (s.edgeEnd && q == Placement::FromBeat)
                told = std::min(told, c.most - 1);
        }
        c.upTo = std::max<int64_t>(0, told - c.kept);
        c.fits = n.fewest <= n.most;
        return c;
    };
    if (p != Placement::Unclear)
        return count(p);
    // Either placement may hold where the file does not tell, unless the
    // section fits one only.
    const SectionCount b = count(Placement::BeforeBeat);
    const SectionCount f = count(Placement::FromBeat);
    if (b.fits != f.fits)
        return b.fits ? b : f;
    SectionCount c;
    c.fits = b.fits;
    c.kept = std::min(b.kept, f.kept);
    c.most = std::max(b.most, f.most);
    c.upTo = std::max(b.kept + b.upTo, f.kept + f.upTo) - c.kept;
    c.placementTold = b.kept == f.kept && b.upTo == f.upTo;
    return c;
}

// Where each of a section's m beats begins in the RR column, and where the
// last ends: spread evenly over what the section measured, each as closely
// as the precision of the value allows. Shown: within what the file shows
// of the section, where a beat cut where the file begins or breaks off
// shows. Only: the section holds this one beat.
std::vector<Anchor> BeatBounds(const Run& r, const Section& s, int64_t m, Placement p,
                               bool shown = false, bool only = false)
{
    const auto n = static_cast<size_t>(m);
    std::vector<double> at(n + 1), slack(n + 1);
    const double v = r.value.ms, spread = r.value.hi - r.value.lo;
    // Shown from the beat on, the last beat lasts the next value; where the
    // placement is unclear, either.
    const bool nextLast = p != Placement::BeforeBeat && s.end == Section::End::RunEnd && r.next;
    const double tail = !nextLast                  ? v
                        : p == Placement::FromBeat ? r.next->ms
                                                   : (v + r.next->ms) / 2;
    const double tailSpread =
        !nextLast ? spread
        : p == Placement::FromBeat
            ? r.next->hi - r.next->lo
            : std::fabs(r.next->ms - v) / 2 + std::max(spread, r.next->hi - r.next->lo);
    const double fromSlack = (s.from.hi - s.from.lo) / 2, toSlack = (s.to.hi - s.to.lo) / 2;
    const auto beats = [](size_t k) { return static_cast<double>(k); };
    if (!s.openStart && s.end != Section::End::Open) {
        const double b = s.from.Mid(), e = s.to.Mid();
        double x = nextLast ? (m > 1 ? (e - b - tail) / beats(n - 1) : v) : (e - b) / beats(n);
        if (!(x > 0))
            x = v;
        // Each bound is an average of the two ends, off by no more than the
        // intervals between it and the nearer end may vary.
        const size_t full = nextLast ? n - 1 : n;
        for (size_t j = 0; j < n; ++j) {
            at[j] = b + beats(j) * x;
            const double share = full > 0 ? std::min(1.0, beats(j) / beats(full)) : 0;
            slack[j] = (1 - share) * fromSlack + share * (toSlack + (nextLast ? tailSpread : 0)) +
                       beats(std::min(j, full - std::min(j, full))) * spread;
        }
        at[n] = e;
        slack[n] = toSlack;
    } else if (!s.openStart) {
        for (size_t j = 0; j <= n; ++j) {
            at[j] = s.from.Mid() + beats(j) * v;
            slack[j] = fromSlack + beats(j) * spread;
        }
    } else if (s.end != Section::End::Open) {
        at[n] = s.to.Mid();
        slack[n] = toSlack;
        at[n - 1] = at[n] - tail;
        slack[n - 1] = toSlack + tailSpread;
        for (size_t j = n - 1; j-- > 0;) {
            at[j] = at[j + 1] - v;
            slack[j] = slack[j + 1] + spread;
        }
    } else {
        // Neither end fixes them: the first beat began up to an interval
        // before the section's first sample.
        for (size_t j = 0; j <= n; ++j) {
            at[j] = s.from.hi - v / 2 + beats(j) * v;
            slack[j] = v / 2 + beats(j) * spread;
        }
    }
    const double first = shown && s.openStart ? std::max(at[0], s.from.hi) : at[0];
    const double last = shown && s.end == Section::End::Open ? std::min(at[n], s.to.hi) : at[n];
    std::vector<Anchor> bounds;
    for (size_t j = 0; j <= n; ++j) {
        const double a = std::clamp(at[j], first, std::max(first, last));
        bounds.push_back({a - slack[j], a + slack[j]});
    }
    // Where the file breaks off, the last beat may end before it (where
    // more beats follow) or, shown from the beat on, last any longer (the
    // next value, which the file does not show); a section of one beat only
    // is that beat from its first sample to its last.
    if (!shown && s.end == Section::End::Open) {
        bounds[n].lo = only ? s.to.lo : std::min(s.to.lo, bounds[n].lo);
        if (p != Placement::BeforeBeat)
            bounds[n].hi = Infinite;
    }
    if (!shown && only && s.openStart)
        bounds[0] = {std::min(bounds[0].lo, s.from.hi - r.value.hi),
                     std::min(bounds[0].hi, s.from.hi)};
    return bounds;
}

// When a pressure channel shows a beat's value, after its RR column does
// (ms; negative: before), and how far that varies.
struct Lag {
    double at = 0, spread = 0;
    bool learned = false; // from the file's changes; else a guess
};

// Level i begins with a change of the channel's value (not after a block).
bool IsChange(const std::vector<Level>& levels, size_t i)
{
    return i > 0 && levels[i].block == levels[i - 1].block &&
           levels[i].value != levels[i - 1].value;
}

// A change whose both values show within a sample or so of it.
bool IsCleanChange(const std::vector<Level>& levels, size_t i, double step)
{
    return IsChange(levels, i) &&
           levels[i].first - levels[i - 1].last <= limit::CleanChangeSteps * step + Tiny;
}

// The first level that begins at or after time.
size_t LevelFrom(const std::vector<Level>& levels, double time)
{
    return static_cast<size_t>(
        std::partition_point(levels.begin(), levels.end(),
                             [&](const Level& l) { return l.first < time; }) -
        levels.begin());
}

// A channel's moment: the offset of its changes from the RR column's that
// stays while the intervals vary. Each change of the RR text is matched with
// the channel's changes up to the longest interval before or after it; the
// beat's own change lies at one offset each time, those of its neighbours
// move with the intervals.
Lag ChannelLag(const std::vector<Level>& levels, const std::vector<Run>& runs, double shortest,
               double longest)
{
    // Where its offsets disagree, the lag is anything up to a whole beat;
    // where they are too few to tell, the channel is taken to change with
    // the RR column.
    const Lag unknown{0, longest, false};
    const Lag assumed{0, 0, true};
    std::vector<double> offsets;
    double step = 0;
    for (size_t k = 1; k < runs.size(); ++k) {
        const Run& a = runs[k - 1];
        const Run& b = runs[k];
        if (!b.start || b.start->hi - b.start->lo > limit::CleanChangeSteps * b.step + Tiny ||
            a.kind != ValueKind::Interval || b.kind != ValueKind::Interval)
            continue;
        step = std::max(step, b.step);
        for (size_t i = LevelFrom(levels, b.first - longest);
             i < levels.size() && levels[i].first <= b.first + longest; ++i)
            if (levels[i].block == b.block && IsCleanChange(levels, i, b.step))
                offsets.push_back(levels[i].first - b.first);
    }
    if (offsets.size() < size_t(limit::LagMinChanges))
        return assumed;
    std::sort(offsets.begin(), offsets.end());
    // How many offsets lie within a sample after each.
    std::vector<int64_t> near(offsets.size());
    for (size_t i = 0, hi = 0; i < offsets.size(); ++i) {
        hi = std::max(hi, i);
        while (hi < offsets.size() && offsets[hi] <= offsets[i] + step + Tiny)
            ++hi;
        near[i] = int64_t(hi - i);
    }
    size_t best = 0;
    for (size_t i = 1; i < offsets.size(); ++i)
        if (near[i] > near[best] ||
            (near[i] == near[best] && std::fabs(offsets[i]) < std::fabs(offsets[best])))
            best = i;
    const double jitter = std::max(step, shortest * limit::LagJitterPart) + Tiny;
    int64_t rival = 0;
    for (size_t i = 0; i < offsets.size(); ++i)
        if (offsets[i] < offsets[best] - jitter - step || offsets[i] > offsets[best] + jitter)
            rival = std::max(rival, near[i]);
    if (near[best] < limit::LagMinChanges)
        return assumed;
    if (double(near[best]) < limit::LagClearly * double(rival) ||
        near[best] < rival + limit::LagLead)
        return unknown;
    std::vector<double> cluster;
    for (const double o : offsets)
        if (o >= offsets[best] - jitter && o <= offsets[best] + step + jitter)
            cluster.push_back(o);
    const auto middle = cluster.begin() + static_cast<std::ptrdiff_t>(cluster.size() / 2);
    std::nth_element(cluster.begin(), middle, cluster.end());
    Lag lag{*middle, 0, true};
    std::vector<double> strays;
    strays.reserve(cluster.size());
    for (const double o : cluster)
        strays.push_back(std::fabs(o - lag.at));
    const auto share = strays.begin() + static_cast<std::ptrdiff_t>(double(strays.size() - 1) *
                                                                    limit::LagSpreadShare);
    std::nth_element(strays.begin(), share, strays.end());
    lag.spread = std::max(*share, step);
    return lag;
}

// The value a channel shows for most of lo..hi, where that is clearly most
// of it; nothing where cells without a number or other values take as much.
std::optional<double> MostShownValue(const std::vector<Level>& levels, int block, double step,
                                     double lo, double hi)
{
    if (!(hi > lo)) {
        // A beat shown in a single sample: the value of that sample.
        const size_t at = LevelFrom(levels, lo + Tiny);
        if (at > 0 && levels[at - 1].block == block && levels[at - 1].last >= lo - Tiny)
            return levels[at - 1].value;
        return std::nullopt;
    }
    // How long each value, and cells without one, are shown in lo..hi.
    struct Shown {
        double value = 0, ms = 0;
    };
    std::array<Shown, 4> values{};
    size_t count = 0; // values in use
    double blank = 0;
    const auto within = [&](double a, double b) {
        return std::max(0.0, std::min(b, hi) - std::max(a, lo));
    };
    size_t i = LevelFrom(levels, lo);
    if (i > 0)
        --i;
    // The cells without a number before a level are kept with it.
    for (; i < levels.size() && std::min(levels[i].first, levels[i].blankFirst) - step / 2 < hi;
         ++i) {
        const Level& l = levels[i];
        if (l.block != block)
            continue;
        if (l.blankFirst <= l.blankLast)
            blank += within(l.blankFirst - step / 2, l.blankLast + step / 2);
        const double ms = within(l.first - step / 2, l.last + step / 2);
        if (!(ms > 0))
            continue;
        size_t k = 0;
        while (k < count && values[k].value != l.value)
            ++k;
        if (k == count) {
            if (count == values.size())
                return std::nullopt; // a channel that changes this often is no beat's
            values[count++].value = l.value;
        }
        values[k].ms += ms;
    }
    if (count == 0)
        return std::nullopt;
    // The value shown longest, and its strongest rival.
    size_t best = 0;
    for (size_t k = 1; k < count; ++k)
        if (values[k].ms > values[best].ms)
            best = k;
    double rival = blank;
    for (size_t k = 0; k < count; ++k)
        if (k != best)
            rival = std::max(rival, values[k].ms);
    if (values[best].ms < limit::ClearlyMost * rival)
        return std::nullopt;
    return values[best].value;
}

// The time in which the file shows a section's samples: a beat cut where
// the file begins or breaks off is read only there.
struct ShownTime {
    double from = -Infinite, to = Infinite;
};

// The value a channel shows for a beat whose interval begins at from and
// ends at to in the RR column. Its time in the channel is that moved by the
// channel's lag; a beat keeps the last value shown in the part of it that is
// certainly its own, so that an update inside the beat replaces the value
// shown first, and it has none where only cells without a number show
// there. Where the bounds are less certain than the beat is long, a value
// shown over all of its possible time is its value; else the value shown
// for clearly most of it.
std::optional<double> BeatValue(const std::vector<Level>& levels, int block, const Lag& lag,
                                double step, const Anchor& from, const Anchor& to,
                                const ShownTime& shown)
{
    // A sample shows a beat's value from the first one at or after its moment;
    // the moment is known to the lag's spread.
    const double margin = lag.spread;
    // A value shown over all the beat's time may be, in the file; where the
    // file cannot tell the channel's moment, only such a value.
    const auto covering = [&](double lo, double hi) -> std::optional<double> {
        const size_t at = LevelFrom(levels, lo + step / 2 + Tiny);
        if (at > 0 && levels[at - 1].block == block && levels[at - 1].last + step / 2 >= hi - Tiny)
            return levels[at - 1].value;
        return std::nullopt;
    };
    if (!lag.learned)
        return covering(from.lo + lag.at - margin, to.hi + lag.at + margin);
    const double lo = std::max(from.hi + lag.at + margin, shown.from);
    const double hi = std::min(to.lo + lag.at - margin, shown.to);
    // The file shows none of the part that is certainly the beat's.
    if (lo > hi && from.hi + lag.at + margin <= to.lo + lag.at - margin)
        return std::nullopt;
    if (lo <= hi) {
        // The last value a sample in that part shows.
        const size_t after = LevelFrom(levels, hi + Tiny);
        if (after > 0 && levels[after - 1].block == block && levels[after - 1].last >= lo - Tiny)
            return levels[after - 1].value;
        const bool blanks = after < levels.size() && levels[after].block == block &&
                            levels[after].blankFirst <= hi + Tiny &&
                            levels[after].blankLast >= lo - Tiny;
        // Samples missing over all of it, with one value before and after:
        // that value.
        if (after > 0 && after < levels.size() && levels[after - 1].block == block &&
            levels[after].block == block && levels[after].value == levels[after - 1].value &&
            levels[after].blankFirst > levels[after].blankLast)
            return levels[after].value;
        // A part narrower than a sample may hold none: the beat's possible
        // time tells, as below.
        if (blanks || hi - lo >= step)
            return std::nullopt;
    }
    if (const auto v = covering(from.lo + lag.at - margin, to.hi + lag.at + margin))
        return v;
    // Else, where the bounds are known to a quarter of the beat, the value
    // shown for clearly most of it.
    const double mostFrom = std::max(from.Mid() + lag.at, shown.from);
    const double mostTo = std::min(to.Mid() + lag.at, shown.to);
    if (mostTo < mostFrom || !std::isfinite(to.hi) ||
        (from.hi - from.lo) + (to.hi - to.lo) > (to.Mid() - from.Mid()) / 2)
        return std::nullopt;
    return MostShownValue(levels, block, step, mostFrom, mostTo);
}

// A place of a run where a beat begins: its start, a proven beat, its end.
struct Node {
    Anchor at;
    bool fixed = false; // a change of the RR text
    bool end = false;   // the run's end
};

// The number of beats from one place where a beat begins to another, where
// the intervals the run's text allows fit only that many in a window
// narrower than NarrowPart of an interval; 0 where they fit none or more.
int64_t NarrowBeats(const Run& r, const Node& a, const Node& b, Placement p)
{
    const double lo = r.value.lo, hi = r.value.hi;
    const double dlo = b.at.lo - a.at.hi, dhi = b.at.hi - a.at.lo;
    // The run's last beat lasts its own interval or, shown from the beat
    // on, the next value's.
    Span last{lo, hi};
    if (b.end && r.next && p == Placement::FromBeat)
        last = {r.next->lo, r.next->hi};
    else if (b.end && r.next && p == Placement::Unclear)
        last = {std::min(lo, r.next->lo), std::max(hi, r.next->hi)};
    if (dhi < last.lo - Tiny)
        return 0;
    constexpr double Cap = 1e9;
    const double fewest =
        dlo <= last.hi + Tiny ? 1 : 1 + std::ceil(std::min(Cap, (dlo - last.hi) / hi) - Tiny);
    const double most = 1 + std::floor(std::min(Cap, (dhi - last.lo) / lo) + Tiny);
    if (fewest != most)
        return 0;
    const double window =
        (fewest - 1) * (hi - lo) + (last.hi - last.lo) + (a.at.hi - a.at.lo) + (b.at.hi - b.at.lo);
    return window < limit::NarrowPart * lo ? static_cast<int64_t>(fewest) : 0;
}

// The most beats any window NarrowBeats takes may span, in ms.
double NarrowReach(const Run& r)
{
    const double spread = r.value.hi - r.value.lo;
    const double beats = spread > 0 ? limit::NarrowPart * r.value.lo / spread + 2 : 1e9;
    return std::min(beats, 1e9) * r.value.hi;
}

class BeatWriter
{
  public:
    BeatWriter(SampleReader& samples, ChartBeats& out, bool heartRate)
        : in_(samples), out_(out), heartRate_(heartRate)
    {
    }

    void Write()
    {
        BuildRuns();
        LearnChannels();
        for (Run& r : runs_)
            FindProven(r, Placement::Unclear);
        placement_ = FindPlacement();
        // Once the placement is known, the last beat of a run lasts one
        // value's intervals only.
        for (Run& r : runs_)
            FindProven(r, placement_);
        for (const Run& r : runs_)
            WriteRun(r);
        CloseStretch();
    }

  private:
    // Runs of one RR text: samples join across a hole shorter than half the
    // shortest interval, which can hide no beat of its own (one the RR
    // column leaves empty may be shorter than any it shows); a longer one is
    // a pause.
    void BuildRuns()
    {
        const double joins = std::isfinite(in_.shortest) ? in_.shortest * limit::RRJoinPart : 0;
        for (RRStretch& s : in_.rr) {
            const double step = in_.steps[static_cast<size_t>(s.block)];
            std::optional<Pause> pause;
            bool sameAsBefore = false;
            double breakMs = 0;
            const bool newBlock = runs_.empty() || runs_.back().block != s.block;
            if (!newBlock) {
                Run& prev = runs_.back();
                const double hole = s.first - prev.last - step;
                if (hole < joins) {
                    if (s.text == prev.text) {
                        prev.last = prev.samplesUntil = s.last;
                        continue;
                    }
                    prev.end = Anchor{prev.last, s.first};
                    if (s.kind == ValueKind::Interval)
                        prev.next = s.value;
                } else {
                    pause = Pause{s.blankBefore ? ChartDoubt::Kind::NoInterval
                                                : ChartDoubt::Kind::NoSamples,
                                  hole + step, prev.last + step};
                    if (s.blankBefore)
                        prev.samplesUntil = s.first - step;
                    sameAsBefore = s.text == prev.text;
                    breakMs = hole + step;
                }
            } else if (!runs_.empty()) {
                runs_.back().edgeEnd = true;
                sameAsBefore = s.text == runs_.back().text;
                breakMs = 0; // how long the recording stopped is not known
            }
            Run r;
            r.text = std::move(s.text);
            r.value = s.value;
            r.kind = s.kind;
            r.shown = s.shown;
            r.first = s.first;
            r.last = r.samplesUntil = s.last;
            r.block = s.block;
            r.step = step;
            r.line = s.line;
            r.edgeStart = newBlock;
            r.pauseBefore = pause;
            r.sameAsBefore = sameAsBefore;
            r.breakMs = breakMs;
            if (!newBlock && runs_.back().end && !pause)
                r.start = runs_.back().end;
            runs_.push_back(std::move(r));
        }
        if (!runs_.empty())
            runs_.back().edgeEnd = true;
        std::vector<RRStretch>().swap(in_.rr);
    }

    // Which channels are beat-to-beat ones, and the moment of each: those
    // whose moment the file tells prove beats.
    void LearnChannels()
    {
        double beats = 0;
        for (const Run& r : runs_)
            if (r.kind == ValueKind::Interval && r.value.ms > 0)
                beats += (r.last - r.first + r.step) / r.value.ms;
        for (size_t c = 0; c < ChannelCount; ++c) {
            lags_[c] = ChannelLag(in_.pressures[c], runs_, in_.shortest, in_.longest);
            beatChannel_[c] =
                double(in_.changes[c]) <= limit::BeatChannelChanges * std::max(1.0, beats);
            if (!beatChannel_[c])
                lags_[c] = {0, in_.longest, false};
            else if (lags_[c].learned)
                proofChannels_.push_back(c);
        }
    }

    // The further beats a run's pressures prove: a clean change of a channel
    // a whole number of intervals from the run's first beat, from its end or
    // from another proven change, in a narrow window. Any other change lies
    // inside a beat and updates its value. Changes of the channels at one
    // place are one beat's.
    void FindProven(Run& r, Placement p) const
    {
        r.proven.clear();
        if (!Recurs(r) || proofChannels_.empty())
            return;
        // Where the run begins or ends unseen, a proven beat shows in more
        // than a sample of it.
        const double from = r.start ? r.start->hi : r.first + r.step;
        const double to = r.end ? r.end->lo : r.last - r.step;
        std::vector<Anchor> found;
        for (const size_t c : proofChannels_) {
            const std::vector<Level>& levels = in_.pressures[c];
            const Lag& lag = lags_[c];
            for (size_t i = LevelFrom(levels, from + lag.at - lag.spread);
                 i < levels.size() && levels[i].first - lag.at - lag.spread <= to; ++i) {
                if (levels[i].block != r.block || !IsCleanChange(levels, i, r.step))
                    continue;
                const Anchor a{levels[i - 1].last - lag.at - lag.spread,
                               levels[i].first - lag.at + lag.spread};
                if (a.lo > from && a.hi < to)
                    found.push_back(a);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Anchor& a, const Anchor& b) { return a.Mid() < b.Mid(); });
        std::vector<Node> nodes;
        if (r.start)
            nodes.push_back({*r.start, true, false});
        for (const Anchor& a : found) {
            // The channels' changes at one place.
            if (!nodes.empty() && !nodes.back().fixed && a.lo <= nodes.back().at.hi) {
                Anchor& b = nodes.back().at;
                if (std::max(a.lo, b.lo) <= std::min(a.hi, b.hi))
                    b = {std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
                continue;
            }
            nodes.push_back({a, false, false});
        }
        if (r.end)
            nodes.push_back({*r.end, true, true});
        const double reach = NarrowReach(r);
        const size_t n = nodes.size();
        // Reached from the run's start, from its end, or in a chain.
        std::vector<char> fromStart(n), fromEnd(n);
        for (size_t i = 0; i < n; ++i) {
            if (nodes[i].fixed) {
                fromStart[i] = nodes[i].end ? 0 : 1;
                continue;
            }
            for (size_t j = i; j-- > 0 && nodes[i].at.lo - nodes[j].at.hi <= reach;)
                if (fromStart[j] && NarrowBeats(r, nodes[j], nodes[i], p) > 0) {
                    fromStart[i] = 1;
                    break;
                }
        }
        for (size_t i = n; i-- > 0;) {
            if (nodes[i].fixed) {
                fromEnd[i] = nodes[i].end ? 1 : 0;
                continue;
            }
            for (size_t j = i + 1; j < n && nodes[j].at.lo - nodes[i].at.hi <= reach; ++j)
                if (fromEnd[j] && NarrowBeats(r, nodes[i], nodes[j], p) > 0) {
                    fromEnd[i] = 1;
                    break;
                }
        }
        // The longest chains through the others.
        std::vector<size_t> before(n, 1), after(n, 1);
        const auto free = [&](size_t i) { return !nodes[i].fixed && !fromStart[i] && !fromEnd[i]; };
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i; free(i) && j-- > 0 && nodes[i].at.lo - nodes[j].at.hi <= reach;)
                if (free(j) && NarrowBeats(r, nodes[j], nodes[i], p) > 0)
                    before[i] = std::max(before[i], before[j] + 1);
        for (size_t i = n; i-- > 0;)
            for (size_t j = i + 1; free(i) && j < n && nodes[j].at.lo - nodes[i].at.hi <= reach;
                 ++j)
                if (free(j) && NarrowBeats(r, nodes[i], nodes[j], p) > 0)
                    after[i] = std::max(after[i], after[j] + 1);
        // Proven, each a whole number of intervals from the one before;
        // where two are not, the one a run's end fixes stays, else neither.
        struct Proof {
            Anchor at;
            bool fixedBy;
        };
        std::vector<Proof> kept;
        const Node* first = r.start ? &nodes.front() : nullptr;
        const Node* last = r.end ? &nodes.back() : nullptr;
        const double lastLo = std::min(r.value.lo, r.next ? r.next->lo : r.value.lo);
        for (size_t i = 0; i < n; ++i) {
            const Node& node = nodes[i];
            const bool fixedBy = fromStart[i] || fromEnd[i];
            if (node.fixed || (!fixedBy && before[i] + after[i] - 1 < limit::ChainMin) ||
                (first && node.at.hi - first->at.lo < r.value.lo - Tiny) ||
                (last && last->at.hi - node.at.lo < lastLo - Tiny))
                continue;
            // Room for a whole number of beats since the one before.
            const auto fits = [&](const Anchor& a) {
                const double dlo = node.at.lo - a.hi, dhi = node.at.hi - a.lo;
                return std::floor(dhi / r.value.lo + Tiny) >=
                       std::max(1.0, std::ceil(dlo / r.value.hi - Tiny));
            };
            if (kept.empty() || fits(kept.back().at))
                kept.push_back({node.at, fixedBy});
            else if (fixedBy && !kept.back().fixedBy)
                kept.back() = {node.at, fixedBy};
            else if (fixedBy == kept.back().fixedBy)
                kept.pop_back();
        }
        for (const Proof& q : kept)
            r.proven.push_back(q.at);
    }

    // The placement the file's runs show: a run ended by the next value,
    // whose last part fits the beats of one placement and not the other.
    Placement FindPlacement() const
    {
        int64_t before = 0, from = 0;
        for (const Run& r : runs_) {
            if (!Recurs(r) || !r.start || !r.end || !r.next)
                continue;
            const Section last = SectionsOf(r).back();
            const double lmin = std::max(0.0, last.to.lo - last.from.hi);
            const double lmax = last.to.hi - last.from.lo;
            const BeatFit b = FitBeats(lmin, lmax, SpansOf(r, last, Placement::BeforeBeat));
            const BeatFit f = FitBeats(lmin, lmax, SpansOf(r, last, Placement::FromBeat));
            const bool beforeFits = b.fewest <= b.most, fromFits = f.fewest <= f.most;
            if (beforeFits && !fromFits)
                ++before;
            else if (fromFits && !beforeFits)
                ++from;
        }
        if (before >= limit::PlacementMinRuns && from * limit::PlacementNoise <= before)
            return Placement::BeforeBeat;
        if (from >= limit::PlacementMinRuns && before * limit::PlacementNoise <= from)
            return Placement::FromBeat;
        return Placement::Unclear;
    }

    using Pressures = std::array<std::optional<double>, ChannelCount>;

    Pressures BeatPressures(const Run& r, const Anchor& from, const Anchor& to,
                            const ShownTime& shown) const
    {
        Pressures p;
        for (size_t c = 0; c < ChannelCount; ++c)
            p[c] = BeatValue(in_.pressures[c], r.block, lags_[c], r.step, from, to, shown);
        return p;
    }

    // After a pause or a new block with the same RR text, the run's first
    // beat may be the one before going on: shown from the beat on always,
    // shown before it where the break is shorter than the value; and only
    // where its pressures agree with that beat's, or where the beat before
    // leaves no room for another one before the first ends (an update
    // inside it may have changed them).
    bool MayGoOn(const Run& r, const Anchor& firstEnd, const Pressures& first) const
    {
        if (!r.sameAsBefore || (placement_ == Placement::BeforeBeat && r.breakMs >= r.value.hi))
            return false;
        if (placement_ == Placement::BeforeBeat && lastStart_ &&
            lastStart_->lo + 2 * r.value.lo > firstEnd.hi + Tiny)
            return true;
        for (size_t c = 0; c < ChannelCount; ++c)
            if (beatChannel_[c] && first[c] && lastPressures_[c] && *first[c] != *lastPressures_[c])
                return false;
        return true;
    }

    // Whether a pressure channel changes in a section (in its own time).
    bool PressuresChange(const Run& r, const Section& s) const
    {
        const double from = s.openStart ? r.first : s.from.hi;
        const double to = s.end == Section::End::Open ? r.last : s.to.lo;
        for (size_t c = 0; c < ChannelCount; ++c) {
            const std::vector<Level>& levels = in_.pressures[c];
            const Lag& lag = lags_[c];
            for (size_t i = LevelFrom(levels, from + lag.at + lag.spread);
                 i < levels.size() && levels[i].first < to + lag.at - lag.spread; ++i)
                if (levels[i].block == r.block && IsChange(levels, i))
                    return true;
        }
        return false;
    }

    void WriteRun(const Run& original)
    {
        if (original.pauseBefore) {
            stretch_.pauseMs += original.pauseBefore->ms;
            if (!stretch_.place) {
                stretch_.place = original.pauseBefore->at;
                stretch_.kind = original.pauseBefore->kind;
                stretch_.block = original.block;
            }
        }
        if (original.kind == ValueKind::NoBeat) {
            out_.pass.skipped.Add(original.line);
            return;
        }
        // The beats kept never exceed the most the run's length allows, nor
        // fall below the fewest; where its proven beats say otherwise, they
        // are not taken.
        Run r = original;
        std::vector<Section> sections = SectionsOf(r);
        std::vector<SectionCount> counts = Counts(r, sections);
        if (!r.proven.empty()) {
            Run whole = r;
            whole.proven.clear();
            const SectionCount all = Counts(whole, SectionsOf(whole)).front();
            int64_t kept = 0;
            bool fits = true;
            for (const SectionCount& n : counts) {
                kept += n.kept;
                fits = fits && n.fits;
            }
            if (kept > all.most || !fits) {
                r = whole;
                sections = SectionsOf(r);
                counts = Counts(r, sections);
            }
        }
        // Where the placement is unclear, the beats are shown in the file as
        // if before the beat, and read for either.
        const Placement bounds =
            placement_ == Placement::Unclear ? Placement::BeforeBeat : placement_;
        for (size_t i = 0; i < sections.size(); ++i) {
            const Section& s = sections[i];
            SectionCount n = counts[i];
            // A section cut where the file begins to show it, but ended, is
            // laid out as if it held the most beats, and the beats kept are
            // its last: each has its own pressures either way, and a first
            // beat that may be the one before a break going on is left out.
            const bool keepLast = s.openStart && s.end != Section::End::Open;
            const int64_t laidOut = keepLast ? n.most : n.kept;
            const std::vector<Anchor> at =
                BeatBounds(r, s, laidOut, placement_, false, laidOut == 1 && n.most == 1);
            size_t skip = static_cast<size_t>(laidOut - n.kept);
            // Where the first beat laid out is left out already, it is told.
            const ShownTime shown{s.openStart ? r.first - r.step / 2 : -Infinite,
                                  s.end == Section::End::Open ? r.samplesUntil + r.step / 2
                                                              : Infinite};
            if (i == 0 && skip == 0 && MayGoOn(r, at[1], BeatPressures(r, at[0], at[1], shown))) {
                --n.kept;
                // The beat after a new block is not told: the break lies
                // beyond the file's blocks.
                if (!s.edgeStart)
                    ++n.upTo;
                skip = 1;
            }
            const bool afterPause = i == 0 && s.openStart && !s.edgeStart;
            const bool beforePause = s.end == Section::End::Open && !s.edgeEnd;
            if (!afterPause)
                CloseStretch();
            if ((afterPause || beforePause) && !stretch_.open) {
                stretch_.open = true;
                stretch_.firstBeat = out_.pass.linesWritten;
            }
            const int64_t first = out_.pass.linesWritten;
            if (n.kept > 0) {
                const std::vector<Anchor> where = BeatBounds(r, s, laidOut, bounds, true);
                const auto from = static_cast<std::ptrdiff_t>(skip);
                const auto to = from + static_cast<std::ptrdiff_t>(n.kept) + 1;
                WriteBeats(r, {at.begin() + from, at.begin() + to},
                           {where.begin() + from, where.begin() + to}, shown, bounds);
            }
            if (afterPause || beforePause) {
                stretch_.kept += n.kept;
                stretch_.upTo += n.upTo;
                stretch_.placementTold = stretch_.placementTold && n.placementTold;
                if (!beforePause)
                    CloseStretch();
                continue;
            }
            if (n.upTo > 0) {
                ChartDoubt d;
                d.firstBeat = first;
                d.keptBeats = n.kept;
                d.upTo = n.upTo;
                const double place = s.openStart ? r.first : s.from.Mid();
                d.startS = RecordingS(place);
                d.fileS = FileS(place, r.block);
                d.block = BlockNumber(r.block);
                d.lengthS = (std::max(0.0, s.to.lo - s.from.hi) + (s.to.hi - s.from.lo)) / 2000;
                d.value = heartRate_ ? r.shown : std::nearbyint(r.value.ms * 100) / 100;
                d.heartRate = heartRate_;
                d.pressuresChange = PressuresChange(r, s);
                out_.doubts.push_back(d);
                out_.placementUnclear = out_.placementUnclear || !n.placementTold;
            }
        }
    }

    std::vector<SectionCount> Counts(const Run& r, const std::vector<Section>& sections) const
    {
        std::vector<SectionCount> counts;
        counts.reserve(sections.size());
        for (const Section& s : sections)
            counts.push_back(Recurs(r) ? CountSection(r, s, placement_) : SectionCount{});
        return counts;
    }

    // A beat for each pair of bounds, with the pressures shown for it (in
    // its whole time, which a cut beat has partly outside the file), and
    // where the file shows it.
    void WriteBeats(const Run& r, const std::vector<Anchor>& bounds,
                    const std::vector<Anchor>& shownBounds, const ShownTime& shown, Placement p)
    {
        for (size_t j = 0; j + 1 < bounds.size(); ++j) {
            const Pressures pressures = BeatPressures(r, bounds[j], bounds[j + 1], shown);
            const double ms = r.value.ms;
            const auto mbp = CalculatedMBP(pressures[SBP], pressures[DBP]);
            runningTime_ += ms;
            if (out_.pass.linesWritten == 0)
                firstTime_ = runningTime_;
            out_.pass.vor += VorLine(runningTime_, ms, PressureOrMissing(pressures[SBP]),
                                     PressureOrMissing(mbp), PressureOrMissing(pressures[DBP]));
            ++out_.pass.linesWritten;
            lastPressures_ = pressures;
            lastStart_ = bounds[j];
            // Where the beat lies in the file and in the recording: shown
            // before the beat, its interval is the one the file shows it over.
            const double start = shownBounds[j].Mid();
            shown_.push_back(
                {start, p == Placement::FromBeat ? runningTime_ : runningTime_ - ms, ms});
        }
    }

    // Where a place of the file lies in the recording: s after its first
    // beat, through the beat shown there.
    double RecordingS(double place) const
    {
        const auto k = std::partition_point(shown_.begin(), shown_.end(),
                                            [&](const Shown& b) { return b.start <= place; });
        if (k == shown_.begin())
            return 0;
        const Shown& b = *std::prev(k);
        const double ms = b.running + std::clamp(place - b.start, 0.0, b.ms);
        return std::max(0.0, ms - firstTime_) / 1000;
    }

    double FileS(double place, int block) const
    {
        return (place - in_.bases[static_cast<size_t>(block)]) / 1000;
    }

    int BlockNumber(int block) const { return in_.bases.size() > 1 ? block + 1 : 0; }

    // A stretch around pauses, told once: the part of the run before the
    // first that the file shows, the pauses, and the part of the run after
    // the last.
    void CloseStretch()
    {
        // The beats the pauses may hide whole (as short as a pause can be:
        // one the RR column leaves empty may be shorter than any it shows),
        // and those of the runs beside them the file does not show for
        // certain.
        const int64_t upTo =
            stretch_.upTo +
            static_cast<int64_t>(
                std::min(1e9, std::floor(stretch_.pauseMs / (in_.shortest * limit::RRJoinPart))));
        if (stretch_.open && stretch_.place && upTo > 0) {
            ChartDoubt d;
            d.kind = stretch_.kind;
            d.firstBeat = stretch_.firstBeat;
            d.keptBeats = stretch_.kept;
            d.upTo = upTo;
            d.startS = RecordingS(*stretch_.place);
            d.fileS = FileS(*stretch_.place, stretch_.block);
            d.block = BlockNumber(stretch_.block);
            d.lengthS = stretch_.pauseMs / 1000;
            out_.doubts.push_back(d);
            out_.placementUnclear = out_.placementUnclear || !stretch_.placementTold;
        }
        stretch_ = {};
    }

    struct Stretch {
        bool open = false;
        int64_t firstBeat = 0, kept = 0, upTo = 0;
        double pauseMs = 0;
        std::optional<double> place; // where the samples stop
        int block = 0;
        ChartDoubt::Kind kind = ChartDoubt::Kind::NoSamples;
        bool placementTold = true;
    };

    // A written beat: where it is shown, and the recording's time there.
    struct Shown {
        double start = 0, running = 0, ms = 0;
    };

    SampleReader& in_;
    ChartBeats& out_;
    bool heartRate_;
    std::vector<Run> runs_;
    std::array<Lag, ChannelCount> lags_;
    std::array<bool, ChannelCount> beatChannel_{};
    std::vector<size_t> proofChannels_;
    Placement placement_ = Placement::Unclear;
    double runningTime_ = 0, firstTime_ = 0;
    Pressures lastPressures_;
    std::optional<Anchor> lastStart_; // where the last beat written begins
    std::vector<Shown> shown_;
    Stretch stretch_;
};

// "0:05:12"
std::string ClockText(double s)
{
    const auto whole = static_cast<int64_t>(std::floor(std::clamp(s, 0.0, 1e15)));
    std::string t = std::to_string(whole / 3600);
    for (const int64_t part : {whole / 60 % 60, whole % 60}) {
        t += part < 10 ? ":0" : ":";
        t += std::to_string(part);
    }
    return t;
}

// "0.04 s" under a second, "2.0 s" under ten, "299 s" above.
std::string DurationText(double s)
{
    return FormatFixed(s, s < 1 ? 2 : s < 10 ? 1 : 0) + " s";
}

std::string BeatsText(int64_t n)
{
    return std::to_string(n) + (n == 1 ? " beat" : " beats");
}

// "from 0:25:00 in the file (0:24:57 in the recording)"
std::string PlaceOf(const ChartDoubt& d)
{
    std::string t = "from " + ClockText(d.fileS);
    t += d.block > 0 ? " in block " + std::to_string(d.block) + " of the file" : " in the file";
    return t + " (" + ClockText(d.startS) + " in the recording)";
}

std::string PlaceText(const ChartDoubt& d)
{
    switch (d.kind) {
    case ChartDoubt::Kind::NoSamples:
        return PlaceOf(d) + " the samples stop for " + DurationText(d.lengthS) + ": up to " +
               BeatsText(d.upTo) + " may be missing";
    case ChartDoubt::Kind::NoInterval:
        return PlaceOf(d) + " for " + DurationText(d.lengthS) +
               " the RR column holds no value: up to " + BeatsText(d.upTo) + " may be missing";
    case ChartDoubt::Kind::SameValue:
        break;
    }
    return PlaceOf(d) + " for " + DurationText(d.lengthS) +
           (d.heartRate ? " the heart rate stays " + FormatGeneral(d.value) + " bpm"
                        : " the RR interval stays " + FormatGeneral(d.value) + " ms") +
           (d.pressuresChange ? " and the pressures do not show its beats: "
                              : " and no pressure changes: ") +
           BeatsText(d.keptBeats) + " kept, up to " + std::to_string(d.upTo) + " may be missing";
}

} // namespace

ChartBeats ReadChartBeats(std::string_view text, int columnCount, const TImportSettings& s,
                          int64_t lineEstimate, const std::function<void(int)>& progress)
{
    std::set<std::string> heads;
    TextLines head(text);
    for (int k = 0; k < s.Offset && !head.AtEnd(); ++k) {
        const RowFields fields = SplitChartLine(head.Next(), columnCount);
        const std::string& first = ChartField(fields, 1);
        if (!first.empty() && !IsNumberField(first))
            heads.insert(first);
    }
    ChartBeats out;
    SampleReader samples(s, std::move(heads));
    out.pass.linesRead = ForEachRow(
        text, s.Offset, lineEstimate, progress,
        [columnCount](std::string_view line) { return SplitChartLine(line, columnCount); },
        [&](const RowFields& fields, int64_t lineNo) { samples.Row(fields, lineNo); });
    BeatWriter(samples, out, ChartEcgRules(s).format == EcgHeartRate).Write();
    out.pass.notice = ChartNotice(out.doubts, out.placementUnclear);
    return out;
}

std::string ChartNotice(const std::vector<ChartDoubt>& doubts, bool placementUnclear)
{
    if (doubts.empty())
        return {};
    std::string notice;
    if (placementUnclear)
        notice = "The RR column does not show clearly whether it gives each interval before "
                 "its beat or from the beat on; where the two count a run of one value "
                 "differently, the fewer beats were kept.\r\n";
    notice += "Beats may be missing from the recording where the file does not show them for "
              "certain:";
    int64_t total = 0, beyond = 0;
    for (size_t k = 0; k < doubts.size(); ++k) {
        total += doubts[k].upTo;
        if (k < ChartNoticePlaces)
            notice += "\r\n- " + PlaceText(doubts[k]) + (k + 1 < doubts.size() ? ";" : ".");
        else
            beyond += doubts[k].upTo;
    }
    if (doubts.size() > ChartNoticePlaces)
        notice += "\r\n- at " + std::to_string(doubts.size() - ChartNoticePlaces) +
                  " more places up to " + BeatsText(beyond) + " may be missing.";
    if (doubts.size() > 1)
        notice += "\r\nIn all up to " + BeatsText(total) + " may be missing.";
    return notice;
}

} // namespace qen::convert
