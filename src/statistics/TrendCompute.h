#pragma once
// Linear trends of the five beat series against beat time: over the whole
// recording, over the analysed range and over every whole time segment of
// the range. The Trend window, its results file and its reports draw and
// print these results; nothing here knows about charts.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/Segments.h"
#include "app/Variable.h"
#include "statistics/LineFit.h"

namespace qen
{

// Series index k as everywhere: 1 RRI, 2 SBP, 3 MBP, 4 DBP, 5 PP
// (blood-pressure series p of the BP tables is k = p + 1).
using TrendFits = Array1<LineFit, SeriesCount>;

struct TrendParams {
    int32_t FirstBeat = 0;     // first beat of the analysed range
    int32_t LastBeat = -1;     // last beat of the analysed range; below FirstBeat: no beats
    double RangeStart = 0;     // s
    double RangeEnd = 0;       // s
    int64_t SegmentLength = 0; // L, s
};

struct TrendResult {
    TrendFits Whole; // beats 0..BeatLast
    TrendFits Range; // beats FirstBeat..LastBeat, N = the beats summed
    // The whole segments of the range (Segments.k0 is the first segment's
    // number from the recording start, Segments.count how many there are)
    // and their fits: Segment[i] is absolute segment Segments.k0 + i.
    SegmentGrid Segments;
    std::vector<TrendFits> Segment;
    // Beats of the last segment fitted; empty when the range has no whole segment.
    std::optional<int32_t> LastSegmentBeatCount;
};

// A segment k spanning lo = k*L to hi = (k+1)*L holds every beat after lo up
// to and including the first beat at or after hi (or the last beat): a beat
// lying exactly on k*L belongs to segment k - 1 only. Beat times ascend.
// The search starts at beat `from` (a beat known to lie at or before the
// segment, such as the first beat of the segment before it).
struct BeatSpan {
    int32_t first = 0;
    int32_t count = 0;
};
BeatSpan SegmentBeats(const TBeatSeries& beats, double lo, double hi, int32_t from = 0);

TrendResult ComputeTrend(const TBeatSeries& beats, const TrendParams& params);

} // namespace qen
