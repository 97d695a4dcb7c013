#include "statistics/TrendCompute.h"

#include <algorithm>

namespace qen
{

namespace
{

// PP formed from SBP and DBP of the same beat, rounded to single precision.
void FormPP(const BeatSpans& beats, std::vector<float>& pp)
{
    const std::span<const float> sbp = beats.values[SeriesId::SBP];
    const std::span<const float> dbp = beats.values[SeriesId::DBP];
    pp.resize(beats.time.size());
    for (size_t i = 0; i < pp.size(); ++i)
        pp[i] = sbp[i] - dbp[i];
}

// The beats of a series that have a reading, where some have none.
struct Readings {
    std::vector<float> t, y;
};

TrendFits FitAll(const AnalysisInput& in, const std::vector<float>& pp, int32_t first,
                 int32_t count, Readings& readings)
{
    const BeatSpans& beats = in.beats;
    TrendFits fits{};
    if (count <= 0)
        return fits;
    const std::span<const float> t = beats.time.subspan(size_t(first), size_t(count));
    const LineFitX times = PrepareLineFit(t); // shared by the series without gaps
    for (SeriesId k : AllSeries) {
        const std::span<const float> y =
            (k == SeriesId::PP ? std::span<const float>(pp) : beats.values[k])
                .subspan(size_t(first), size_t(count));
        const std::span<const int32_t> missing = in.MissingBeats(k, size_t(first), size_t(count));
        if (missing.empty()) {
            fits[k] = FitLine(times, y);
            continue;
        }
        // The fit sums in lanes over consecutive points: the readings are
        // gathered first so that the sums run as over any other series.
        readings.t.clear();
        readings.y.clear();
        const SeriesReadings runs{y, size_t(first), missing};
        runs.ForEachRun([&](size_t from, size_t to) {
            readings.t.insert(readings.t.end(), t.begin() + std::ptrdiff_t(from),
                              t.begin() + std::ptrdiff_t(to));
            readings.y.insert(readings.y.end(), y.begin() + std::ptrdiff_t(from),
                              y.begin() + std::ptrdiff_t(to));
        });
        fits[k] = FitLine(readings.t, readings.y);
    }
    return fits;
}

// First beat from `from` on whose time satisfies pred (pred false, then
// true, over ascending times), or last + 1: steps of growing size from the
// start, then halving, so nearby answers are found in a few steps.
template <class Pred>
int32_t FirstBeatWhere(std::span<const float> t, int32_t from, int32_t last, Pred pred)
{
    int32_t lo = from; // every beat before lo fails pred
    int32_t step = 1;
    int32_t hi = from;
    while (hi <= last && !pred(t[size_t(hi)])) {
        lo = hi + 1;
        hi = lo + step - 1;
        step *= 2;
    }
    hi = std::min(hi, last + 1); // pred holds at hi, or hi is past the end
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (pred(t[size_t(mid)]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

BeatSpan SegmentBeats(std::span<const float> t, double lo, double hi, int32_t from)
{
    const auto last = int32_t(t.size()) - 1;
    if (last < 0)
        return {};
    const int32_t a = FirstBeatWhere(t, std::clamp(from, int32_t(0), last + 1), last,
                                     [lo](float v) { return v > lo; });
    if (a > last)
        return {last + 1, 0};
    // The walk stops at the first beat at or after hi, or at the last beat.
    const int32_t b = std::min(FirstBeatWhere(t, a, last, [hi](float v) { return v >= hi; }), last);
    return {a, b - a + 1};
}

void ComputeTrend(const AnalysisInput& in, TrendResult& r)
{
    const BeatSpans& beats = in.beats;
    const auto last = int32_t(beats.time.size()) - 1;
    // Scratch kept from call to call, so that a redraw takes no fresh memory.
    thread_local std::vector<float> pp;
    thread_local Readings readings;
    FormPP(beats, pp);

    r.whole = FitAll(in, pp, 0, last + 1, readings);

    const int32_t first = std::max(in.rangeBeats.first, int32_t(0));
    const int32_t rangeLast = std::min(in.rangeBeats.last, last);
    if (first == 0 && rangeLast == last)
        r.range = r.whole;
    else
        r.range = FitAll(in, pp, first, rangeLast >= first ? rangeLast - first + 1 : 0, readings);

    r.segments = SegmentsOfRange(in.range.rangeStart, in.range.rangeEnd, in.segmentLength);
    // clear keeps the storage of an earlier computation.
    r.segment.clear();
    r.segment.reserve(size_t(std::max<int64_t>(r.segments.count, 0)));
    r.lastSegmentBeatCount.reset();
    int32_t from = 0;
    for (int64_t i = 0; i < r.segments.count; ++i) {
        const BeatSpan s = SegmentBeats(beats.time, r.segments.Start(i), r.segments.End(i), from);
        from = s.first;
        r.segment.push_back(FitAll(in, pp, s.first, s.count, readings));
        r.lastSegmentBeatCount = s.count;
    }
}

TrendResult ComputeTrend(const AnalysisInput& in)
{
    TrendResult r;
    ComputeTrend(in, r);
    return r;
}

} // namespace qen
