#include "statistics/TrendCompute.h"

#include <algorithm>

namespace qen {

namespace {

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

} // namespace

BeatSpan SegmentBeats(const TBeatSeries& beats, double lo, double hi)
{
    const int32_t last = LastIndex(beats);
    if (last < 0)
        return {};
    const auto* begin = beats.BeatTime.data();
    const auto* end = begin + last + 1;
    const auto* a = std::upper_bound(begin, end, lo, [](double v, float t) { return v < t; });
    if (a == end)
        return {int32_t(last + 1), 0};
    const auto* b = std::lower_bound(begin, end, hi, [](float t, double v) { return t < v; });
    if (b == end)
        b = end - 1; // the walk stops at the last beat
    return {int32_t(a - begin), int32_t(b - a + 1)};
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
    r.Range = FitAll(beats, pp, first, rangeLast >= first ? rangeLast - first + 1 : 0);

    r.Segments = WholeSegments(params.RangeStart, params.RangeEnd, params.SegmentLength);
    r.Segment.reserve(size_t(std::max<int64_t>(r.Segments.count, 0)));
    for (int64_t i = 0; i < r.Segments.count; ++i) {
        const BeatSpan s = SegmentBeats(beats, r.Segments.Start(i), r.Segments.End(i));
        r.Segment.push_back(FitAll(beats, pp, s.first, s.count));
        r.LastSegmentBeatCount = s.count;
    }
    return r;
}

} // namespace qen
