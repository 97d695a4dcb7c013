#pragma once
// Linear trends of the five beat series against beat time: over the whole
// recording, over the analysed range and over every whole time segment of
// the range. The Trend window, its results file and its reports draw and
// print these results; nothing here knows about charts.
#include <cstdint>
#include <optional>
#include <vector>

#include "model/AnalysisInput.h"
#include "model/DataTypes.h"
#include "model/Segments.h"
#include "statistics/LineFit.h"

namespace qen
{

using TrendFits = PerSeries<LineFit>;

struct TrendResult {
    TrendFits whole; // beats 0..BeatLast
    TrendFits range; // the beats of the input's range
    // The whole segments of the range (segments.k0 is the first segment's
    // number from the recording start, segments.count how many there are)
    // and their fits: segment[i] is absolute segment segments.k0 + i.
    SegmentGrid segments;
    std::vector<TrendFits> segment;
    // Beats of the last segment fitted; empty when the range has no whole segment.
    std::optional<int32_t> lastSegmentBeatCount;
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
BeatSpan SegmentBeats(std::span<const float> beatTime, double lo, double hi, int32_t from = 0);

// Trends of the whole recording, of the input's range beats and of the whole
// segments of its range (segments of the input's segment length). Each series
// is fitted over its readings: missing ones (model/Readings.h) are left out.
TrendResult ComputeTrend(const AnalysisInput& in);
// The same into r, reusing the storage it holds (a redraw with 1-s segments
// of a long recording fills over a hundred thousand segments).
void ComputeTrend(const AnalysisInput& in, TrendResult& r);

} // namespace qen
