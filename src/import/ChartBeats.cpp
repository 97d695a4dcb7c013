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
// Room for rounding when times in ms are compared.
constexpr double Tiny = 1e-6;
// Blocks lie this far apart on the pass's time axis (ms), so that nothing
// of one is ever taken for the other.
constexpr double BlockSeparationMs = 1e8;
// A placement is taken when at least this many runs tell it and at most one
// in PlacementNoise of those that tell one say the other.
constexpr int64_t PlacementMinRuns = 3;
constexpr int64_t PlacementNoise = 10;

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
    bool changed = false; // begins where the value before it ends, not after a hole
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
    std::vector<double> steps;  // of each block, ms; 0 while it has one sample
    double shortest = Infinite; // the shortest interval the RR column shows

  private:
    void StartBlock(double local)
    {
        if (last_) {
            base_ += *last_ + BlockSeparationMs - local;
            ++block_;
        }
        steps.push_back(0);
        newBlock_ = false;
        blank_ = false;
        blanks_ = {};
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
        return std::max(1.5 * step, std::isfinite(shortest) ? shortest / 4 : 1.5 * step);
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
        std::vector<Level>& levels = pressures[c];
        Level next{*number, time, time, block_, false, blank.first, blank.last};
        blank = Blanks{};
        if (!levels.empty() && levels.back().block == block_) {
            Level& b = levels.back();
            const double joins = Joins();
            if (*number == b.value && time - b.last <= joins) {
                b.last = time;
                return;
            }
            // A channel that changes faster than any beat is no beat-to-beat
            // channel: it keeps the latest value, at most a few a beat.
            if (*number != b.value && b.changed && time - b.first < joins) {
                b.value = *number;
                b.last = time;
                return;
            }
            next.changed = time - b.last <= 1.5 * steps.back() + Tiny;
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
    // Per channel: the cells without a number since its last value, and
    // the last cell's text and number.
    std::array<Blanks, ChannelCount> blanks_{};
    std::array<std::string, ChannelCount> lastText_;
    std::array<std::optional<double>, ChannelCount> lastNumber_;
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
    double ms = 0;
};

// A run of one RR text: the beats of one value in a row.
struct Run {
    std::string text;
    Interval value;
    ValueKind kind = ValueKind::NoBeat;
    double shown = 0;
    double first = 0, last = 0; // its first and last sample
    int block = 0;
    double step = 0;
    int64_t line = 0;
    // The change from the run before and to the run after, where the file
    // shows it; a run without one begins or ends at a pause, a block or the
    // file's end, with part of a beat perhaps unseen.
    std::optional<Anchor> start, end;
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
};

std::vector<Section> SectionsOf(const Run& r)
{
    std::vector<Section> sections;
    Section s;
    s.openStart = !r.start;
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

Spans SpansOf(const Run& r, const Section& s, Placement p)
{
    const Span full{r.value.lo, r.value.hi};
    // A beat cut by a pause or the file's end shows for more than a sample.
    const double cut = r.step;
    Span last = full;
    if (s.end == Section::End::RunEnd && p == Placement::FromBeat)
        last = r.next ? Span{r.next->lo, r.next->hi} : Span{cut, Infinite};
    else if (s.end == Section::End::Open)
        last = p == Placement::BeforeBeat ? Span{cut, full.hi} : Span{cut, Infinite};
    Spans spans{last, s.openStart ? Span{cut, full.hi} : full, full, last};
    if (s.openStart)
        spans.single = {s.end == Section::End::Open ? 0.0 : cut, last.hi};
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

// How many beats of a section are kept, and how many more it may hold.
struct SectionCount {
    int64_t kept = 1, upTo = 0;
    bool placementTold = true; // the count does not depend on an unclear placement
};

SectionCount CountSection(const Run& r, const Section& s, Placement p)
{
    const double lmin = std::max(0.0, s.to.lo - s.from.hi), lmax = s.to.hi - s.from.lo;
    // Where no count fits, the fewer beats are kept and the rest told; a
    // section begins with a beat.
    const auto count = [&](const BeatFit& n) {
        const int64_t kept = std::max<int64_t>(1, std::min(n.fewest, n.most));
        return SectionCount{kept, std::max({int64_t(1), n.fewest, n.most}) - kept};
    };
    if (p != Placement::Unclear)
        return count(FitBeats(lmin, lmax, SpansOf(r, s, p)));
    // Either placement may hold where the file does not tell, unless the
    // section fits one only.
    const BeatFit before = FitBeats(lmin, lmax, SpansOf(r, s, Placement::BeforeBeat));
    const BeatFit from = FitBeats(lmin, lmax, SpansOf(r, s, Placement::FromBeat));
    const bool beforeFits = before.fewest <= before.most, fromFits = from.fewest <= from.most;
    if (beforeFits != fromFits)
        return count(beforeFits ? before : from);
    const SectionCount b = count(before), f = count(from);
    const int64_t kept = std::min(b.kept, f.kept);
    return {kept, std::max(b.kept + b.upTo, f.kept + f.upTo) - kept,
            b.kept == f.kept && b.upTo == f.upTo};
}

// Where each of a section's m beats begins in the RR column, and where the
// last ends: spread evenly over what the section measured, each as closely
// as the precision of the value allows.
std::vector<Anchor> BeatBounds(const Run& r, const Section& s, int64_t m, Placement p)
{
    const auto n = static_cast<size_t>(m);
    std::vector<double> at(n + 1), slack(n + 1);
    const double v = r.value.ms, spread = r.value.hi - r.value.lo;
    const bool nextLast = p == Placement::FromBeat && s.end == Section::End::RunEnd && r.next;
    const double tail = nextLast ? r.next->ms : v;
    const double tailSpread = nextLast ? r.next->hi - r.next->lo : spread;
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
        for (size_t j = 0; j <= n; ++j) {
            at[j] = s.from.hi + beats(j) * v;
            slack[j] = beats(j) * spread;
        }
    }
    // A beat cut where the file begins or breaks off is read where the
    // file shows it: a pause that hides the RR column but not the
    // pressures holds beats of its own.
    const double first = s.openStart ? std::max(at[0], s.from.hi) : at[0];
    const double last = s.end == Section::End::Open ? std::min(at[n], s.to.hi) : at[n];
    std::vector<Anchor> bounds;
    for (size_t j = 0; j <= n; ++j) {
        const double a = std::clamp(at[j], first, std::max(first, last));
        bounds.push_back({a - slack[j], a + slack[j]});
    }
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

// The first level that begins at or after time.
size_t LevelFrom(const std::vector<Level>& levels, double time)
{
    return static_cast<size_t>(
        std::partition_point(levels.begin(), levels.end(),
                             [&](const Level& l) { return l.first < time; }) -
        levels.begin());
}

// A channel's moment: how far its changes lie from the RR column's, taken at
// the changes of the RR text where the channel changes within half a beat.
Lag ChannelLag(const std::vector<Level>& levels, const std::vector<Run>& runs, double unknownSpread)
{
    std::vector<double> offsets;
    for (size_t k = 1; k < runs.size(); ++k) {
        const Run& a = runs[k - 1];
        const Run& b = runs[k];
        if (!b.start || b.start->hi - b.start->lo > 1.5 * b.step || a.kind != ValueKind::Interval ||
            b.kind != ValueKind::Interval)
            continue;
        const double half = std::min(a.value.lo, b.value.lo) / 2;
        std::optional<double> nearest;
        for (size_t i = LevelFrom(levels, b.first - half);
             i < levels.size() && levels[i].first <= b.first + half; ++i)
            if (IsChange(levels, i) && levels[i].first - levels[i - 1].last <= half / 2 &&
                (!nearest || std::fabs(levels[i].first - b.first) < std::fabs(*nearest)))
                nearest = levels[i].first - b.first;
        if (nearest)
            offsets.push_back(*nearest);
    }
    // With nothing to learn from, the moment is taken to be the RR column's,
    // give or take less than half the shortest beat.
    if (offsets.empty())
        return {0, unknownSpread, false};
    const auto middle = offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2);
    std::nth_element(offsets.begin(), middle, offsets.end());
    // How far nine in ten of the changes stray from it, those of other beats
    // left out.
    Lag lag{*middle, 0, true};
    std::vector<double> strays;
    for (const double o : offsets)
        if (std::fabs(o - lag.at) <= unknownSpread)
            strays.push_back(std::fabs(o - lag.at));
    const auto ninth = strays.begin() + static_cast<std::ptrdiff_t>(strays.size() * 9 / 10);
    std::nth_element(strays.begin(), ninth, strays.end());
    lag.spread = *ninth;
    return lag;
}

// The value a channel shows for most of a beat's time, moved by the
// channel's lag, where that is clearly most of it; nothing where cells
// without a number or other values take as much.
std::optional<double> MostShownValue(const std::vector<Level>& levels, int block, const Lag& lag,
                                     double step, const Anchor& from, const Anchor& to)
{
    const double lo = from.Mid() + lag.at, hi = to.Mid() + lag.at;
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
    if (values[best].ms < 1.5 * rival)
        return std::nullopt;
    return values[best].value;
}

// The value a channel shows for a beat whose interval begins at from and
// ends at to in the RR column: the one at the middle of its time in the
// channel, else the nearest one well inside it; nothing where the channel
// shows none there. Where the channel's moment cannot be learned from the
// file, the value it shows for most of the beat's time.
std::optional<double> BeatValue(const std::vector<Level>& levels, int block, const Lag& lag,
                                double step, const Anchor& from, const Anchor& to)
{
    // The beat's bounds are taken at their safe side; the lag is known to
    // its spread and half a sample.
    const double margin = step / 2 + lag.spread;
    const double lo = from.hi + lag.at + margin, hi = to.lo + lag.at - margin;
    // Where the moment is a guess, the beat's own value still holds most
    // of its time.
    if (lo > hi)
        return lag.learned ? std::nullopt : MostShownValue(levels, block, lag, step, from, to);
    const double mid = (lo + hi) / 2;
    const size_t after = LevelFrom(levels, mid + Tiny);
    const Level* before = after > 0 ? &levels[after - 1] : nullptr;
    const Level* next = after < levels.size() ? &levels[after] : nullptr;
    if (before && before->last >= mid && before->block == block)
        return before->value;
    // Cells without a number over all of it: the beat's reading is missing.
    if (next && next->block == block && next->blankFirst <= lo + step &&
        next->blankLast >= hi - step)
        return std::nullopt;
    if (before && (before->block != block || before->last < lo - Tiny))
        before = nullptr;
    if (next && (next->block != block || next->first > hi + Tiny))
        next = nullptr;
    if (before && (!next || mid - before->last <= next->first - mid))
        return before->value;
    if (next)
        return next->value;
    return std::nullopt;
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
        for (size_t c = 0; c < ChannelCount; ++c)
            lags_[c] = ChannelLag(in_.pressures[c], runs_,
                                  std::isfinite(in_.shortest) ? in_.shortest * 0.4 : 0);
        for (Run& r : runs_)
            FindProven(r);
        placement_ = FindPlacement();
        for (const Run& r : runs_)
            WriteRun(r);
    }

  private:
    // Runs of one RR text: samples join across a hole shorter than half the
    // shortest interval, which can hide no beat of its own (one the RR
    // column leaves empty may be shorter than any it shows); a longer one is
    // a pause.
    void BuildRuns()
    {
        const double joins = std::isfinite(in_.shortest) ? in_.shortest / 2 : 0;
        for (RRStretch& s : in_.rr) {
            const double step = in_.steps[static_cast<size_t>(s.block)];
            std::optional<Pause> pause;
            bool sameAsBefore = false;
            double breakMs = 0;
            if (!runs_.empty() && runs_.back().block == s.block) {
                Run& prev = runs_.back();
                const double hole = s.first - prev.last - step;
                if (hole < joins) {
                    if (s.text == prev.text) {
                        prev.last = s.last;
                        continue;
                    }
                    prev.end = Anchor{prev.last, s.first};
                    if (s.kind == ValueKind::Interval)
                        prev.next = s.value;
                } else {
                    pause = Pause{s.blankBefore ? ChartDoubt::Kind::NoInterval
                                                : ChartDoubt::Kind::NoSamples,
                                  hole + step};
                    sameAsBefore = s.text == prev.text;
                    breakMs = hole + step;
                }
            } else if (!runs_.empty()) {
                sameAsBefore = s.text == runs_.back().text;
                breakMs = 0; // how long the recording stopped is not known
            }
            Run r;
            r.text = std::move(s.text);
            r.value = s.value;
            r.kind = s.kind;
            r.shown = s.shown;
            r.first = s.first;
            r.last = s.last;
            r.block = s.block;
            r.step = step;
            r.line = s.line;
            r.pauseBefore = pause;
            r.sameAsBefore = sameAsBefore;
            r.breakMs = breakMs;
            if (!runs_.empty() && runs_.back().end && runs_.back().block == s.block && !pause)
                r.start = runs_.back().end;
            runs_.push_back(std::move(r));
        }
        std::vector<RRStretch>().swap(in_.rr);
    }

    // The further beats a run's pressures prove: a change of a channel
    // where a beat of the run, not its first nor the next run's, shows its
    // value. Changes of the two channels less than half a beat apart are one
    // beat's.
    void FindProven(Run& r) const
    {
        if (!Recurs(r))
            return;
        // Not the run's first beat: that one's interval begins with the run,
        // or before its first sample where the file begins to show it (the
        // channel's moment is known to a sample or so).
        const double lo = r.value.lo;
        const double from = r.start ? r.start->hi + lo / 2 : r.first + r.step;
        // Where the RR column stops, a beat of its own must show there, in
        // more than one sample.
        const double to =
            r.end ? r.end->lo - std::min(lo, r.next ? r.next->lo : lo) / 2 : r.last - r.step;
        std::vector<Anchor> found;
        for (size_t c = 0; c < ChannelCount; ++c) {
            const std::vector<Level>& levels = in_.pressures[c];
            const Lag& lag = lags_[c];
            for (size_t i = LevelFrom(levels, from + lag.at - lag.spread);
                 i < levels.size() && levels[i].first - lag.at - lag.spread <= to; ++i) {
                // After a hole the change may belong to any beat of it.
                if (!IsChange(levels, i) || levels[i].first - levels[i - 1].last > lo / 4)
                    continue;
                const Anchor a{levels[i - 1].last - lag.at - lag.spread,
                               levels[i].first - lag.at + lag.spread};
                if (a.lo >= from && a.hi <= to)
                    found.push_back(a);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Anchor& a, const Anchor& b) { return a.Mid() < b.Mid(); });
        for (const Anchor& a : found) {
            if (!r.proven.empty() && a.Mid() - r.proven.back().Mid() < lo / 2) {
                Anchor& b = r.proven.back();
                if (a.hi - a.lo < b.hi - b.lo)
                    b = a;
                continue;
            }
            r.proven.push_back(a);
        }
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
        if (before >= PlacementMinRuns && from * PlacementNoise <= before)
            return Placement::BeforeBeat;
        if (from >= PlacementMinRuns && before * PlacementNoise <= from)
            return Placement::FromBeat;
        return Placement::Unclear;
    }

    bool MayGoOn(const Run& r) const
    {
        return r.sameAsBefore && (placement_ != Placement::BeforeBeat || r.breakMs < r.value.hi);
    }

    void WriteRun(const Run& r)
    {
        if (r.pauseBefore)
            TellPause(*r.pauseBefore);
        if (r.kind == ValueKind::NoBeat) {
            out_.pass.skipped.Add(r.line);
            return;
        }
        const std::vector<Section> sections = SectionsOf(r);
        for (size_t i = 0; i < sections.size(); ++i) {
            const Section& s = sections[i];
            SectionCount n = Recurs(r) ? CountSection(r, s, placement_) : SectionCount{};
            // Shown from the beat on, the last beat lasts the next value.
            const Placement bounds =
                placement_ == Placement::Unclear ? Placement::BeforeBeat : placement_;
            // A section cut where the file begins to show it, but ended, is
            // laid out as if it held the most beats, and the beats kept are
            // its last: each has its own pressures either way, and a first
            // beat that may be the one before a break going on is left out.
            const bool keepLast = s.openStart && s.end != Section::End::Open;
            const int64_t laidOut = keepLast ? n.kept + n.upTo : n.kept;
            size_t skip = 0;
            if (i == 0 && MayGoOn(r)) {
                --n.kept;
                ++n.upTo;
                skip = 1;
            }
            if (keepLast)
                skip = static_cast<size_t>(laidOut - n.kept);
            const int64_t first = out_.pass.linesWritten;
            if (n.kept > 0) {
                const std::vector<Anchor> at = BeatBounds(r, s, laidOut, bounds);
                WriteBeats(r, {at.begin() + static_cast<std::ptrdiff_t>(skip),
                               at.begin() + static_cast<std::ptrdiff_t>(skip) + n.kept + 1});
            }
            if (n.upTo > 0) {
                ChartDoubt d;
                d.firstBeat = first;
                d.keptBeats = n.kept;
                d.upTo = n.upTo;
                d.startS = BeatTimeS(first);
                d.lengthS = (std::max(0.0, s.to.lo - s.from.hi) + (s.to.hi - s.from.lo)) / 2000;
                d.value = heartRate_ ? r.shown : std::nearbyint(r.value.ms * 100) / 100;
                d.heartRate = heartRate_;
                out_.doubts.push_back(d);
                out_.placementUnclear = out_.placementUnclear || !n.placementTold;
            }
        }
    }

    // A beat for each pair of bounds, with the pressures shown for it.
    void WriteBeats(const Run& r, const std::vector<Anchor>& bounds)
    {
        for (size_t j = 0; j + 1 < bounds.size(); ++j) {
            std::array<std::optional<double>, ChannelCount> p;
            for (size_t c = 0; c < ChannelCount; ++c)
                p[c] = BeatValue(in_.pressures[c], r.block, lags_[c], r.step, bounds[j],
                                 bounds[j + 1]);
            const double ms = r.value.ms;
            const auto mbp = CalculatedMBP(p[SBP], p[DBP]);
            runningTime_ += ms;
            if (out_.pass.linesWritten == 0)
                firstTime_ = runningTime_;
            out_.pass.vor += VorLine(runningTime_, ms, PressureOrMissing(p[SBP]),
                                     PressureOrMissing(mbp), PressureOrMissing(p[DBP]));
            beatTimes_.push_back(runningTime_);
            ++out_.pass.linesWritten;
        }
    }

    // The time of a beat of the VOR file in the recording: s after its first.
    double BeatTimeS(int64_t beat) const
    {
        if (beatTimes_.empty())
            return 0;
        const auto k = static_cast<size_t>(
            std::clamp<int64_t>(beat, 0, static_cast<int64_t>(beatTimes_.size()) - 1));
        return (beatTimes_[k] - firstTime_) / 1000;
    }

    // A pause can hide a beat for each shortest interval it lasts, and one
    // it cuts.
    void TellPause(const Pause& p)
    {
        ChartDoubt d;
        d.kind = p.kind;
        d.firstBeat = out_.pass.linesWritten;
        d.upTo = static_cast<int64_t>(std::min(1e9, std::floor(p.ms / in_.shortest))) + 1;
        d.startS = BeatTimeS(d.firstBeat - 1);
        d.lengthS = p.ms / 1000;
        out_.doubts.push_back(d);
    }

    SampleReader& in_;
    ChartBeats& out_;
    bool heartRate_;
    std::vector<Run> runs_;
    std::array<Lag, ChannelCount> lags_;
    Placement placement_ = Placement::Unclear;
    double runningTime_ = 0, firstTime_ = 0;
    std::vector<double> beatTimes_;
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

std::string PlaceText(const ChartDoubt& d)
{
    switch (d.kind) {
    case ChartDoubt::Kind::NoSamples:
        return "from " + ClockText(d.startS) + " the samples stop for " + DurationText(d.lengthS) +
               ": up to " + BeatsText(d.upTo) + " may be missing";
    case ChartDoubt::Kind::NoInterval:
        return "from " + ClockText(d.startS) + " for " + DurationText(d.lengthS) +
               " the RR column holds no value: up to " + BeatsText(d.upTo) + " may be missing";
    case ChartDoubt::Kind::SameValue:
        break;
    }
    return "from " + ClockText(d.startS) + " for " + DurationText(d.lengthS) +
           (d.heartRate ? " the heart rate stays " + FormatGeneral(d.value) + " bpm"
                        : " the RR interval stays " + FormatGeneral(d.value) + " ms") +
           " and no pressure changes: " + BeatsText(d.keptBeats) + " kept, up to " +
           std::to_string(d.upTo) + " may be missing";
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
