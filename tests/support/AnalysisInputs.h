#pragma once
// Analysis inputs over a recording that a test builds in a TBeatSeries,
// with the range given directly instead of published by the main window.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "model/AnalysisInput.h"

namespace qen::test
{

// The analysed beats first..last (last none: the recording's last beat),
// the range start..end in s, segments of segmentLength s and selCount
// resampled samples in the selection.
inline AnalysisInput InputOver(const TBeatSeries& beats, int32_t first,
                               std::optional<int32_t> last = std::nullopt, double start = 0,
                               double end = 0, int32_t segmentLength = 0, int32_t selCount = 0)
{
    AnalysisInput in;
    in.beats = BeatSpansOf(beats);
    in.range.rangeStart = start;
    in.range.rangeEnd = end;
    in.range.selCount = selCount;
    in.rangeBeats.first = first;
    in.rangeBeats.last = last.value_or(beats.BeatLast);
    in.rangeBeats.count = std::max(0, in.rangeBeats.last - first + 1);
    in.segmentLength = segmentLength;
    return in;
}

// Every beat of the recording.
inline AnalysisInput WholeRecording(const TBeatSeries& beats, int32_t selCount = 0)
{
    return InputOver(beats, 0, std::nullopt, 0, 0, 0, selCount);
}

} // namespace qen::test
