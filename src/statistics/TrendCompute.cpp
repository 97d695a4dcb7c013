#include "statistics/TrendCompute.h"

#include <algorithm>

namespace qen
{

namespace
{

int32_t LastIndex(const TBeatSeries& beats)
{
    return std::clamp(beats.BeatLast, int32_t(-1), int32_t(MaxBeats - 1));
}

// PP formed from SBP and DBP of the same beat, rounded to single precision.
void FormPP(const TBeatSeries& beats, int32_t last, std::vector<float>& pp)
{
    pp.resize(size_t(last + 1));
    for (int32_t i = 0; i <= last; ++i)
        pp[size_t(i)] = beats.BeatSBP[size_t(i)] - beats.BeatDBP[size_t(i)];
}

TrendFits FitAll(const TBeatSeries& beats, const std::vector<float>& pp, int32_t first,
                 int32_t count)
{
    TrendFits fits{};
    if (count <= 0)
        return fits;
    const float* t = beats.BeatTime.data() + first;
    for (int k = 1; k <= SeriesCount; ++k) {
        const float* y = k == 5 ? pp.data() + first : beats.Series(k).data() + first;
        fits[size_t(k)] = FitLine(t, y, count);
    }
    return fits;
}

// First beat from `from` on whose time satisfies pred (pred false, then
// true, over ascending times), or last + 1: steps of growing size from the
// start, then halving, so nearby answers are found in a few steps.
template <class Pred> int32_t FirstBeatWhere(const float* t, int32_t from, int32_t last, Pred pred)
{
    int32_t lo = from; // every beat before lo fails pred
    int32_t step = 1;
    int32_t hi = from;
    while (hi <= last && !pred(t[hi])) {
        lo = hi + 1;
        hi = lo + step - 1;
        step *= 2;
    }
    hi = std::min(hi, last + 1); // pred holds at hi, or hi is past the end
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (pred(t[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

BeatSpan SegmentBeats(const TBeatSeries& beats, double lo, double hi, int32_t from)
{
    const int32_t last = LastIndex(beats);
    if (last < 0)
        return {};
    const float* t = beats.BeatTime.data();
    const int32_t a = FirstBeatWhere(t, std::clamp(from, int32_t(0), last + 1), last,
                                     [lo](float v) { return v > lo; });
    if (a > last)
        return {last + 1, 0};
    // The walk stops at the first beat at or after hi, or at the last beat.
    const int32_t b = std::min(FirstBeatWhere(t, a, last, [hi](float v) { return v >= hi; }), last);
    return {a, b - a + 1};
}

TrendResult ComputeTrend(const TBeatSeries& beats, const TrendParams& params)
{
    TrendResult r;
    const int32_t last = LastIndex(beats);
    std::vector<float> pp;
    if (last >= 0)
        FormPP(beats, last, pp);

    r.Whole = FitAll(beats, pp, 0, last + 1);

    const int32_t first = std::max(params.FirstBeat, int32_t(0));
    const int32_t rangeLast = std::min(params.LastBeat, last);
    if (first == 0 && rangeLast == last)
        r.Range = r.Whole;
    else
        r.Range = FitAll(beats, pp, first, rangeLast >= first ? rangeLast - first + 1 : 0);

    r.Segments = SegmentsOfRange(params.RangeStart, params.RangeEnd, params.SegmentLength);
    r.Segment.reserve(size_t(std::max<int64_t>(r.Segments.count, 0)));
    int32_t from = 0;
    for (int64_t i = 0; i < r.Segments.count; ++i) {
        const BeatSpan s = SegmentBeats(beats, r.Segments.Start(i), r.Segments.End(i), from);
        from = s.first;
        r.Segment.push_back(FitAll(beats, pp, s.first, s.count));
        r.LastSegmentBeatCount = s.count;
    }
    return r;
}

} // namespace qen
