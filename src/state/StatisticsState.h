#pragma once
// The statistics engine's steps over the global data: the beats of the
// published range, its whole segments, and what the rest of the program
// reads of a statistics result.
#include <cstdint>

#include "statistics/mathpas.h"

namespace qen
{

// Sets RangeFirstBeat, RangeLastBeat and RangeBeatCount from the published range.
void FindRangeBeats();

// Whole segments of length s in the published range (runs FindRangeBeats first).
int32_t CountSegments(int32_t length);
// The same for SegmentLength.
int32_t CountRangeSegments();

// Stores what the rest of the program reads of a result computed for the
// published range: SampleCountText (its beat count) and SegmentsAvail.
void PublishStatistics(const StatisticsResult& r);

} // namespace qen
