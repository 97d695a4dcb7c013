#include "import/ChartMoments.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qen::convert::chart
{

bool IsChange(const std::vector<Level>& levels, size_t i)
{
    return i > 0 && levels[i].block == levels[i - 1].block &&
           levels[i].value != levels[i - 1].value;
}

bool IsCleanChange(const std::vector<Level>& levels, size_t i, double step)
{
    return IsChange(levels, i) &&
           levels[i].first - levels[i - 1].last <= limit::CleanChangeSteps * step + Tiny;
}

size_t LevelFrom(const std::vector<Level>& levels, double time)
{
    return static_cast<size_t>(
        std::partition_point(levels.begin(), levels.end(),
                             [&](const Level& l) { return l.first < time; }) -
        levels.begin());
}

Moment ChannelMoment::Near(double time) const
{
    if (times.empty())
        return {};
    const auto k = std::lower_bound(times.begin(), times.end(), time) - times.begin();
    if (k == 0)
        return local.front();
    if (static_cast<size_t>(k) == times.size())
        return local.back();
    const auto i = static_cast<size_t>(k);
    return time - times[i - 1] <= times[i] - time ? local[i - 1] : local[i];
}

namespace
{

// A change of the RR text that the file shows cleanly: where a beat begins,
// with the intervals of the beats before and after it.
struct Boundary {
    double at = 0; // the first sample of the new text
    double before = 0, after = 0;
    double step = 0;
};

std::vector<Boundary> CleanBoundaries(const std::vector<Run>& runs)
{
    std::vector<Boundary> bounds;
    for (size_t k = 1; k < runs.size(); ++k)
        if (runs[k - 1].block == runs[k].block && CleanStart(runs[k - 1], runs[k]))
            bounds.push_back({runs[k].first, runs[k - 1].value.ms, runs[k].value.ms, runs[k].step});
    return bounds;
}

// Where the channel's clean changes show, in order: from one value to
// another, and into and out of a stretch of cells without a number (a
// missing reading begins and ends at the beats' moments too).
std::vector<double> CleanChanges(const std::vector<Level>& levels, const ChartSamples& samples)
{
    std::vector<double> times;
    for (size_t i = 1; i < levels.size(); ++i) {
        const Level& l = levels[i];
        const double step = samples.steps[static_cast<size_t>(l.block)];
        const double clean = limit::CleanChangeSteps * step + Tiny;
        if (IsCleanChange(levels, i, step))
            times.push_back(l.first);
        else if (l.block == levels[i - 1].block && l.blankFirst <= l.blankLast &&
                 l.blankLast - l.blankFirst >= limit::BlankChangeSteps * step &&
                 l.blankFirst - levels[i - 1].last <= clean && l.first - l.blankLast <= clean) {
            times.push_back(l.blankFirst);
            times.push_back(l.first);
        }
    }
    return times;
}

// How far offsets stray from their median, as a standard deviation would.
Moment MomentOf(const std::vector<double>& offsets, double step)
{
    Moment m{Median(offsets), 0};
    std::vector<double> strays;
    strays.reserve(offsets.size());
    for (const double o : offsets)
        strays.push_back(std::fabs(o - m.at));
    m.spread = std::max(Median(strays) * limit::MadToSd, step / 2);
    return m;
}

// The change nearest to a boundary's time plus an offset, within reach.
std::optional<double> NearestChange(const std::vector<double>& changes, const Boundary& b,
                                    double offset, double reach)
{
    const double want = b.at + offset;
    const auto k = std::lower_bound(changes.begin(), changes.end(), want) - changes.begin();
    std::optional<double> best;
    for (const auto i : {k - 1, k}) {
        if (i < 0 || static_cast<size_t>(i) >= changes.size())
            continue;
        const double t = changes[static_cast<size_t>(i)];
        if (std::fabs(t - want) <= reach &&
            (!best || std::fabs(t - want) < std::fabs(*best - want)))
            best = t;
    }
    return best;
}

// The offsets many changes show from the boundaries: the middles of the
// densest windows of them, densest first (of two as dense, the narrower,
// then the nearer to the RR column's change). A beat's own change lies at
// one offset each time; its neighbours' move with the intervals and seldom
// gather as closely, but in an even rhythm they do.
std::vector<double> DenseOffsets(const std::vector<Boundary>& bounds,
                                 const std::vector<double>& changes, double halfWidth)
{
    std::vector<double> offsets;
    for (const Boundary& b : bounds)
        for (auto i = std::lower_bound(changes.begin(), changes.end(), b.at - b.before);
             i != changes.end() && *i < b.at + b.after; ++i)
            offsets.push_back(*i - b.at);
    std::sort(offsets.begin(), offsets.end());
    struct Window {
        size_t first = 0, count = 0;
        double width = 0, middle = 0;
    };
    // Of two as dense, the narrower, then the nearer to the RR column's change.
    const auto denser = [](const Window& a, const Window& b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (std::fabs(a.width - b.width) > Tiny)
            return a.width < b.width;
        return std::fabs(a.middle) < std::fabs(b.middle);
    };
    constexpr size_t MostPeaks = 4;
    std::vector<double> peaks;
    size_t densest = 0;
    for (size_t round = 0; round < MostPeaks; ++round) {
        std::optional<Window> best;
        for (size_t i = 0, j = 0; i < offsets.size(); ++i) {
            while (offsets[j] < offsets[i] - 2 * halfWidth)
                ++j;
            const Window w{j, i - j + 1, offsets[i] - offsets[j], (offsets[i] + offsets[j]) / 2};
            const bool taken = std::any_of(peaks.begin(), peaks.end(), [&](double p) {
                return std::fabs(p - w.middle) < 2 * halfWidth;
            });
            if (!taken && (!best || denser(w, *best)))
                best = w;
        }
        if (!best || 2 * best->count < densest)
            break;
        densest = std::max(densest, best->count);
        peaks.push_back(
            Median({offsets.begin() + static_cast<std::ptrdiff_t>(best->first),
                    offsets.begin() + static_cast<std::ptrdiff_t>(best->first + best->count)}));
    }
    return peaks;
}

// The offsets of the changes a candidate moment matches, one a boundary.
struct Candidate {
    double at = 0;
    std::vector<double> offsets;
    Moment moment;
};

// Matched where a change lies within the gathering width of it: a
// neighbour's change, which moves with the intervals, seldom does.
Candidate Match(const std::vector<Boundary>& bounds, const std::vector<double>& changes, double at,
                double gather, double step)
{
    Candidate c{at, {}, {}};
    for (const Boundary& b : bounds)
        if (const auto t = NearestChange(changes, b, at, gather))
            c.offsets.push_back(*t - b.at);
    if (!c.offsets.empty())
        c.moment = MomentOf(c.offsets, step);
    return c;
}

// As steady as the other: matched at a fair share of as many changes,
// straying hardly more.
bool AsSteady(const Candidate& a, const Candidate& b, double step)
{
    return double(a.offsets.size()) >= limit::FairShare * double(b.offsets.size()) &&
           a.moment.spread <= limit::AsSteady * b.moment.spread + step / 2;
}

// Whether the changes fall on both sides of the RR column's, beyond a
// sample, a fair share on each.
bool Straddles(const std::vector<double>& offsets, double step)
{
    size_t before = 0, after = 0;
    for (const double o : offsets) {
        before += o < -step - Tiny;
        after += o > step + Tiny;
    }
    const double share = limit::StraddleShare * static_cast<double>(offsets.size());
    return static_cast<double>(before) >= share && static_cast<double>(after) >= share;
}

// The pairing: which of the moments a whole beat apart the channel shows
// its beats at, and whether the file tells it.
struct Pairing {
    Candidate chosen;
    bool clear = true;
};

Pairing ChoosePairing(const std::vector<Boundary>& bounds, const std::vector<double>& changes,
                      const std::vector<double>& peaks, double typical, double gather, double step)
{
    std::vector<Candidate> candidates;
    for (const double peak : peaks) {
        Candidate c = Match(bounds, changes, peak, gather, step);
        if (c.offsets.empty())
            continue;
        c = Match(bounds, changes, c.moment.at, gather, step);
        const bool seen =
            std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& o) {
                return std::fabs(o.moment.at - c.moment.at) <= gather;
            });
        if (!seen)
            candidates.push_back(std::move(c));
    }
    // No device shows a beat's value a whole beat late, nor half a beat
    // early: changes at such offsets are a beat's before or after, at its
    // own moment.
    const double early = limit::EarlyPart * typical;
    std::erase_if(candidates, [&](const Candidate& c) {
        return c.moment.at >= typical || c.moment.at < -limit::EarliestPart * typical;
    });
    if (candidates.empty())
        return {};
    // The steadiest of those matched at a fair share of the changes any
    // is matched at.
    size_t most = 0;
    for (const Candidate& c : candidates)
        most = std::max(most, c.offsets.size());
    const auto fair = [&](const Candidate& c) {
        return double(c.offsets.size()) >= limit::FairShare * double(most);
    };
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k)
        if (fair(candidates[k]) && (!fair(candidates[best]) ||
                                    candidates[k].moment.spread < candidates[best].moment.spread))
            best = k;
    std::vector<size_t> steady;
    for (size_t k = 0; k < candidates.size(); ++k)
        if (AsSteady(candidates[k], candidates[best], step))
            steady.push_back(k);
    if (steady.size() <= 1)
        return {std::move(candidates[best]), true};
    // The file does not tell (an even rhythm): a value belongs to the beat
    // in whose interval in the RR column it begins to show, or to the one
    // that begins within a third of a beat after (shown early).
    for (const size_t k : steady)
        if (candidates[k].moment.at < typical - early)
            return {std::move(candidates[k]), false};
    return {std::move(candidates[best]), false};
}

// The moment near each boundary: the median of the offsets matched on
// either side, matched in turn around the median of the last ones, so that
// a drift or a step is followed. How far single beats stray from it is the
// channel's own, taken over all of them.
void TrackMoment(ChannelMoment& m, const std::vector<Boundary>& bounds,
                 const std::vector<double>& changes, double start, double step)
{
    std::vector<double> matched;
    std::vector<double> recent;
    double center = start;
    for (const Boundary& b : bounds) {
        const auto t =
            NearestChange(changes, b, center, limit::MatchPart * std::min(b.before, b.after));
        if (!t)
            continue;
        m.times.push_back(b.at);
        matched.push_back(*t - b.at);
        recent.push_back(*t - b.at);
        if (recent.size() > size_t(limit::LocalMatches))
            recent.erase(recent.begin());
        center = Median(recent);
    }
    const auto n = static_cast<std::ptrdiff_t>(matched.size());
    std::vector<double> strays;
    strays.reserve(matched.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, i - limit::LocalMatches);
        const std::ptrdiff_t to = std::min(n, i + limit::LocalMatches + 1);
        m.local.push_back({Median({matched.begin() + from, matched.begin() + to}), 0});
        strays.push_back(matched[static_cast<size_t>(i)] - m.local.back().at);
    }
    if (strays.empty())
        return;
    const double spread = MomentOf(strays, step).spread;
    for (Moment& l : m.local)
        l.spread = spread;
}

double TypicalInterval(const std::vector<Boundary>& bounds)
{
    std::vector<double> after;
    after.reserve(bounds.size());
    for (const Boundary& b : bounds)
        after.push_back(b.after);
    return Median(after);
}

} // namespace

ChannelMoment LearnMoment(const ChartSamples& samples, Channel c, const std::vector<Run>& runs)
{
    ChannelMoment m;
    double beats = 0;
    for (const Run& r : runs)
        if (r.kind == ValueKind::Interval && r.value.ms > 0)
            beats += (r.last - r.first + r.step) / r.value.ms;
    m.beatChannel = double(samples.changes[c]) <= limit::BeatChannelChanges * std::max(1.0, beats);
    const std::vector<double> changes = CleanChanges(samples.pressures[c], samples);
    if (!m.beatChannel || changes.empty())
        return m;
    const std::vector<Boundary> bounds = CleanBoundaries(runs);
    double step = 0;
    for (const Boundary& b : bounds)
        step = std::max(step, b.step);
    const double gather = std::max(limit::GatherSteps * step, limit::GatherPart * samples.shortest);
    const std::vector<double> peaks = DenseOffsets(bounds, changes, gather);
    // Too few changes of the RR text to tell: the values are taken to show
    // from the beat's start.
    m.unclear = true;
    if (peaks.empty())
        return m;
    const double typical = TypicalInterval(bounds);
    Pairing p = ChoosePairing(bounds, changes, peaks, typical, gather, step);
    // One change alone shows a moment only where it comes with the RR
    // column's, in its sample; elsewhere it may be an update inside a beat.
    if (p.chosen.offsets.empty() ||
        (p.chosen.offsets.size() == 1 && std::fabs(p.chosen.offsets.front()) > Tiny))
        return m;
    TrackMoment(m, bounds, changes, p.chosen.moment.at, step);
    m.learned = !m.times.empty();
    const double at = p.chosen.moment.at;
    // Where the values begin to show with the RR column's, in its sample or
    // the next, they are the beat's own; shown before it, or close after it
    // and straying, they may be either the beat's that ends there (shown at
    // its end) or the one's that begins.
    const double spread = p.chosen.moment.spread;
    const bool straddles = Straddles(p.chosen.offsets, step);
    const bool withRR = at >= -Tiny && at <= step + Tiny && spread <= step / 2 + Tiny &&
                        !straddles && p.chosen.offsets.size() >= size_t(limit::ClearMatches);
    const double close = std::max(limit::ClosePart * typical,
                                  limit::CloseSteps * step + limit::ReadSpreads * spread);
    const bool nearChange = at < -step - Tiny || straddles || at <= close;
    m.unclear = !m.learned || (!withRR && (!p.clear || nearChange ||
                                           p.chosen.offsets.size() < size_t(limit::ClearMatches)));
    return m;
}

namespace
{

// How far a beat's moment strays beyond what a sample blurs, with half a
// sample: a change shows from the first sample after its moment.
double Stray(const Moment& m, double step)
{
    return limit::ReadSpreads * std::max(0.0, m.spread - step / 2) + step / 2;
}

// How much before the next beat's moment a change is still the next beat's:
// a part of the shorter interval, and how far the moment strays; at most
// most of the beat.
double ReadMargin(double span, double otherSpan, const Moment& m, double step)
{
    const double wide = std::max(limit::ReadPart * std::min(span, otherSpan), Stray(m, step));
    return std::min(wide, limit::ReadMostPart * std::min(span, otherSpan));
}

// The value a channel shows at every sample of lo..hi, where it shows one.
std::optional<double> Covering(const std::vector<Level>& levels, int block, double lo, double hi)
{
    const size_t at = LevelFrom(levels, lo + Tiny);
    if (at > 0 && levels[at - 1].block == block && levels[at - 1].last >= hi - Tiny &&
        (at == levels.size() || levels[at].first > hi + Tiny))
        return levels[at - 1].value;
    return std::nullopt;
}

// The last value a sample in lo..hi shows; where no sample lies there, the
// one value shown on both sides of the hole. A value that stops in the first
// half of the part, cells without a number after it, is the beat before's:
// this beat's reading is missing.
std::optional<double> LastShown(const std::vector<Level>& levels, int block, double lo, double hi)
{
    const size_t after = LevelFrom(levels, hi + Tiny);
    if (after > 0 && levels[after - 1].block == block && levels[after - 1].last >= lo - Tiny) {
        const Level& l = levels[after - 1];
        const bool blanksAfter = after < levels.size() && levels[after].block == block &&
                                 levels[after].blankFirst <= levels[after].blankLast &&
                                 levels[after].blankFirst <= hi + Tiny;
        if (blanksAfter && l.last < (lo + hi) / 2)
            return std::nullopt;
        return l.value;
    }
    const bool blanks = after < levels.size() && levels[after].block == block &&
                        levels[after].blankFirst <= hi + Tiny &&
                        levels[after].blankLast >= lo - Tiny;
    if (blanks || after == 0 || after == levels.size() || levels[after - 1].block != block ||
        levels[after].block != block)
        return std::nullopt;
    if (levels[after].value == levels[after - 1].value &&
        levels[after].blankFirst > levels[after].blankLast)
        return levels[after].value;
    return std::nullopt;
}

} // namespace

std::optional<double> BeatValue(const std::vector<Level>& levels, int block, const ChannelMoment& m,
                                double step, const BeatPlace& beat, const ShownTime& shown)
{
    // Where a beat begins and ends, in the part that is certainly the beat's:
    // from its latest start to its earliest end.
    const double from = beat.from.hi;
    const double to = std::max(beat.to.lo, from + step);
    const double span = to - from;
    const double nextSpan = beat.nextMs > 0 ? beat.nextMs : span;
    const Moment here = m.Near(from), next = m.Near(to);
    const double stray = Stray(here, step);
    // A beat the file does not place (one of a run that no change or
    // pressure places) has a value only where one shows over all of its
    // possible time.
    if (!beat.placed) {
        const double lo = std::max(beat.from.lo + here.at + stray, shown.from);
        const double hi = std::min(beat.to.hi + next.at, shown.to);
        return lo <= hi ? Covering(levels, block, lo, hi) : std::nullopt;
    }
    // From the beat's moment, once the one before may no longer show, until
    // a margin before the next one's, which may come that much early.
    double lo = from + here.at + stray;
    double hi = to + next.at - ReadMargin(span, nextSpan, next, step);
    // A beat too short for both margins: the sample just before the next
    // one's.
    if (lo > hi)
        lo = hi - step;
    if (std::min(hi, shown.to) - std::max(lo, shown.from) >= step)
        return LastShown(levels, block, std::max(lo, shown.from), std::min(hi, shown.to));
    // Of a beat the file shows only briefly (cut where it begins or ends,
    // too short for the margins), what it shows from its moment up to the
    // next one's.
    lo = std::max(from - step / 2 + here.at, shown.from);
    hi = std::min(to + next.at, shown.to);
    return lo <= hi ? LastShown(levels, block, lo, hi) : std::nullopt;
}

bool ChangesWithin(const std::vector<Level>& levels, int block, const ChannelMoment& m, double step,
                   double from, double to)
{
    if (!m.beatChannel || !(to > from))
        return false;
    const Moment at = m.Near(from);
    const double margin = Stray(at, step);
    for (size_t i = LevelFrom(levels, from + at.at + margin);
         i < levels.size() && levels[i].first < to + at.at - margin; ++i)
        if (levels[i].block == block && IsChange(levels, i))
            return true;
    return false;
}

} // namespace qen::convert::chart
