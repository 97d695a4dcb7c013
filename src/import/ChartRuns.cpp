#include "import/ChartRuns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qen::convert::chart
{

namespace
{

// No section holds more beats.
constexpr auto Cap = static_cast<double>(limit::SectionBeats);

// Where a stretch of the RR column goes on the run before it, or begins a
// run of its own after a change or a pause.
// Samples join across a hole that can hide no beat of its own.
class RunBuilder
{
  public:
    explicit RunBuilder(const ChartSamples& samples) : samples_(samples) {}

    void Add(RRStretch& s)
    {
        const double step = samples_.steps[static_cast<size_t>(s.block)];
        const bool newBlock = runs.empty() || runs.back().block != s.block;
        const bool sameText = !runs.empty() && s.text == runs.back().text;
        const double hole = newBlock ? 0 : s.first - runs.back().last - step;
        const bool joined = !newBlock && hole < ShortestHidden(samples_);
        if (joined && sameText) {
            runs.back().last = runs.back().samplesUntil = s.last;
            return;
        }
        Run r = NewRun(s, step, newBlock);
        if (!newBlock) {
            Run& prev = runs.back();
            if (joined) {
                prev.end = Anchor{prev.last, r.first};
                if (r.kind == ValueKind::Interval)
                    prev.next = r.value;
                r.start = prev.end;
            } else {
                r.pauseBefore = Pause{s.blankBefore ? ChartDoubt::Kind::NoInterval
                                                    : ChartDoubt::Kind::NoSamples,
                                      hole + step, prev.last + step};
                if (s.blankBefore)
                    prev.samplesUntil = r.first - step;
                r.sameAsBefore = sameText;
                r.breakMs = hole + step;
            }
        } else if (!runs.empty()) {
            runs.back().edgeEnd = true;
            r.sameAsBefore = sameText;
            r.breakMs = 0; // how long the recording stopped is not known
        }
        runs.push_back(std::move(r));
    }

    std::vector<Run> runs;

  private:
    static Run NewRun(RRStretch& s, double step, bool newBlock)
    {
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
        return r;
    }

    const ChartSamples& samples_;
};

} // namespace

double ShortestHidden(const ChartSamples& samples)
{
    return std::isfinite(samples.shortest)
               ? std::min(samples.shortest * limit::RRJoinPart, limit::ShortestBeatMs)
               : 0;
}

std::vector<Run> BuildRuns(std::vector<RRStretch>& stretches, const ChartSamples& samples)
{
    RunBuilder b(samples);
    b.runs.reserve(stretches.size());
    for (RRStretch& s : stretches)
        b.Add(s);
    if (!b.runs.empty())
        b.runs.back().edgeEnd = true;
    return std::move(b.runs);
}

bool Recurs(const Run& r)
{
    return r.kind == ValueKind::Interval && r.step > 0 && r.value.lo >= r.step;
}

bool CleanStart(const Run& before, const Run& r)
{
    return r.start && r.start->hi - r.start->lo <= limit::CleanChangeSteps * r.step + Tiny &&
           before.kind == ValueKind::Interval && r.kind == ValueKind::Interval;
}

std::vector<Section> SectionsOf(const Run& r)
{
    std::vector<Section> sections;
    Section s;
    const std::optional<Anchor> start = r.start ? r.start : r.startByPressure;
    s.openStart = !start;
    s.edgeStart = s.openStart && r.edgeStart;
    s.from = start ? *start : Anchor{r.first, r.first};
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
    // Proven from a moment the file does not tell, the proven beats may all
    // begin up to an interval earlier than the changes that prove them: the
    // last section may hold a beat more, and the first none, where its value
    // may be a beat's the run does not show. That is so where the first and
    // last values together show for less than an interval: a moment after
    // the first's and before the next beat would leave room for both. A last
    // change just before the file's end may be the beat before's, shown at
    // its end.
    if (r.provenUnanchored && sections.size() > 1) {
        const Section& first = sections.front();
        const Section& last = sections.back();
        const double shownFirst = first.to.Mid() - r.first;
        const double shownLast = last.end == Section::End::Open ? r.last - last.from.Mid() : 0;
        if (first.openStart && shownFirst + shownLast < r.value.hi - 2 * r.step) {
            sections.front().shorterBy = r.value.hi;
            sections.front().mayBeEmpty = true;
        }
        if (last.end == Section::End::Open) {
            sections.back().longerBy = r.value.hi;
            sections.back().mayBeEmpty =
                last.edgeEnd && shownLast < limit::CutProofPart * r.value.lo;
        }
    }
    return sections;
}

namespace
{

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

SectionCount CountFor(const Run& r, const Section& s, Placement q)
{
    const double lmin = std::max(0.0, s.to.lo - s.from.hi - s.shorterBy);
    const double lmax = s.to.hi - s.from.lo + s.longerBy;
    SectionCount c;
    if (r.value.hi < limit::ShortestBeatMs) {
        // No heart's interval: the section is the beat its rows show, and
        // as many more as the shortest beats could fill are told.
        c.kept = s.mayBeEmpty ? 0 : 1;
        const double fill = std::floor((lmax + Tiny) / limit::ShortestBeatMs);
        c.most = std::max<int64_t>(1, static_cast<int64_t>(std::min(Cap, fill)));
        c.upTo = s.edgeStart && s.edgeEnd ? 0 : c.most - c.kept;
        return c;
    }
    // Where no count fits, the fewer beats are kept and the rest told; a
    // section begins with a beat.
    const BeatFit n = FitBeats(lmin, lmax, SpansOf(r, s, q));
    // Proven from a moment the file does not tell, the first proven beat
    // may be the run's first, shown from before the file does, and the last
    // a change at the end of the beat before.
    const bool mayBeEmpty = s.mayBeEmpty;
    c.kept = mayBeEmpty ? 0 : std::max<int64_t>(1, std::min(n.fewest, n.most));
    c.most = std::max({int64_t(1), n.fewest, n.most});
    int64_t told = c.most;
    // A run that fills its block shows no beat wholly inside it.
    if (s.edgeStart && s.edgeEnd)
        told = c.kept;
    else if (s.edgeStart || s.edgeEnd) {
        told = std::min(told, FitBeats(lmin, lmax, SpansOf(r, s, q, true)).most);
        // Shown from the beat on, the beat before may hold its value during
        // one long interval up to the end.
        if (s.edgeEnd && q == Placement::FromBeat)
            told = std::min(told, c.most - 1);
    }
    c.upTo = std::max<int64_t>(0, told - c.kept);
    c.fits = n.fewest <= n.most;
    return c;
}

} // namespace

SectionCount CountSection(const Run& r, const Section& s, Placement p)
{
    if (p != Placement::Unclear)
        return CountFor(r, s, p);
    // Either placement may hold where the file does not tell, unless the
    // section fits one only.
    const SectionCount b = CountFor(r, s, Placement::BeforeBeat);
    const SectionCount f = CountFor(r, s, Placement::FromBeat);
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

namespace
{

// Where a section's beats begin, each with how far it may be off.
struct Layout {
    std::vector<double> at, slack;
};

// The length of a section's last beat: shown from the beat on, the next
// value's interval; where the placement is unclear, either.
struct Tail {
    bool next = false;
    double ms = 0, spread = 0;
};

Tail TailOf(const Run& r, const Section& s, Placement p)
{
    const double spread = r.value.hi - r.value.lo;
    if (p == Placement::BeforeBeat || s.end != Section::End::RunEnd || !r.next)
        return {false, r.value.ms, spread};
    const double nextSpread = r.next->hi - r.next->lo;
    if (p == Placement::FromBeat)
        return {true, r.next->ms, nextSpread};
    return {true, (r.value.ms + r.next->ms) / 2,
            std::fabs(r.next->ms - r.value.ms) / 2 + std::max(spread, nextSpread)};
}

// Both ends known: each bound is an average of the two, off by no more than
// the intervals between it and the nearer end may vary.
Layout LayOutBetween(const Run& r, const Section& s, size_t n, const Tail& tail)
{
    Layout l{std::vector<double>(n + 1), std::vector<double>(n + 1)};
    const double v = r.value.ms, spread = r.value.hi - r.value.lo;
    const double fromSlack = (s.from.hi - s.from.lo) / 2, toSlack = (s.to.hi - s.to.lo) / 2;
    const auto beats = [](size_t k) { return static_cast<double>(k); };
    const double b = s.from.Mid(), e = s.to.Mid();
    double x = tail.next ? (n > 1 ? (e - b - tail.ms) / beats(n - 1) : v) : (e - b) / beats(n);
    if (!(x > 0))
        x = v;
    const size_t full = tail.next ? n - 1 : n;
    for (size_t j = 0; j < n; ++j) {
        l.at[j] = b + beats(j) * x;
        const double share = full > 0 ? std::min(1.0, beats(j) / beats(full)) : 0;
        l.slack[j] = (1 - share) * fromSlack + share * (toSlack + (tail.next ? tail.spread : 0)) +
                     beats(std::min(j, full - std::min(j, full))) * spread;
    }
    l.at[n] = e;
    l.slack[n] = toSlack;
    return l;
}

// Only one end known, or neither: the beats follow each other from it at
// the run's interval.
Layout LayOutFromOneEnd(const Run& r, const Section& s, size_t n, const Tail& tail)
{
    Layout l{std::vector<double>(n + 1), std::vector<double>(n + 1)};
    const double v = r.value.ms, spread = r.value.hi - r.value.lo;
    const auto beats = [](size_t k) { return static_cast<double>(k); };
    if (!s.openStart) {
        const double fromSlack = (s.from.hi - s.from.lo) / 2;
        for (size_t j = 0; j <= n; ++j) {
            l.at[j] = s.from.Mid() + beats(j) * v;
            l.slack[j] = fromSlack + beats(j) * spread;
        }
    } else if (s.end != Section::End::Open) {
        l.at[n] = s.to.Mid();
        l.slack[n] = (s.to.hi - s.to.lo) / 2;
        l.at[n - 1] = l.at[n] - tail.ms;
        l.slack[n - 1] = l.slack[n] + tail.spread;
        for (size_t j = n - 1; j-- > 0;) {
            l.at[j] = l.at[j + 1] - v;
            l.slack[j] = l.slack[j + 1] + spread;
        }
    } else {
        // Neither end fixes them: the first beat began up to an interval
        // before the section's first sample.
        for (size_t j = 0; j <= n; ++j) {
            l.at[j] = s.from.hi - v / 2 + beats(j) * v;
            l.slack[j] = v / 2 + beats(j) * spread;
        }
    }
    return l;
}

} // namespace

std::vector<Anchor> BeatBounds(const Run& r, const Section& s, int64_t m, Placement p, bool shown,
                               bool only)
{
    const auto n = static_cast<size_t>(m);
    const Tail tail = TailOf(r, s, p);
    const Layout l = !s.openStart && s.end != Section::End::Open ? LayOutBetween(r, s, n, tail)
                                                                 : LayOutFromOneEnd(r, s, n, tail);
    const double first = shown && s.openStart ? std::max(l.at[0], s.from.hi) : l.at[0];
    const double last = shown && s.end == Section::End::Open ? std::min(l.at[n], s.to.hi) : l.at[n];
    std::vector<Anchor> bounds;
    bounds.reserve(n + 1);
    for (size_t j = 0; j <= n; ++j) {
        const double a = std::clamp(l.at[j], first, std::max(first, last));
        bounds.push_back({a - l.slack[j], a + l.slack[j]});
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

Placement FindPlacement(const std::vector<Run>& runs)
{
    int before = 0, from = 0;
    for (const Run& r : runs) {
        if (!Recurs(r) || !r.start || !r.end || !r.next)
            continue;
        const Section last = SectionsOf(r).back();
        const bool beforeFits = CountFor(r, last, Placement::BeforeBeat).fits;
        const bool fromFits = CountFor(r, last, Placement::FromBeat).fits;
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

int64_t NarrowBeats(const Run& r, const Anchor& a, const Anchor& b, bool end, Placement p)
{
    const double lo = r.value.lo, hi = r.value.hi;
    const double dlo = b.lo - a.hi, dhi = b.hi - a.lo;
    // The run's last beat lasts its own interval or, shown from the beat
    // on, the next value's.
    Span last{lo, hi};
    if (end && r.next && p == Placement::FromBeat)
        last = {r.next->lo, r.next->hi};
    else if (end && r.next && p == Placement::Unclear)
        last = {std::min(lo, r.next->lo), std::max(hi, r.next->hi)};
    if (dhi < last.lo - Tiny)
        return 0;
    const double fewest =
        dlo <= last.hi + Tiny ? 1 : 1 + std::ceil(std::min(Cap, (dlo - last.hi) / hi) - Tiny);
    const double most = 1 + std::floor(std::min(Cap, (dhi - last.lo) / lo) + Tiny);
    if (fewest != most)
        return 0;
    const double window =
        (fewest - 1) * (hi - lo) + (last.hi - last.lo) + (a.hi - a.lo) + (b.hi - b.lo);
    return window < limit::NarrowPart * lo ? static_cast<int64_t>(fewest) : 0;
}

double NarrowReach(const Run& r)
{
    const double spread = r.value.hi - r.value.lo;
    const double beats = spread > 0 ? limit::NarrowPart * r.value.lo / spread + 2 : 1e9;
    return std::min(beats, 1e9) * r.value.hi;
}

} // namespace qen::convert::chart
