#include "state/StatisticsState.h"

#include <algorithm>
#include <limits>

#include "base/NumText.h"
#include "model/Segments.h"
#include "state/CurrentInput.h"
#include "state/Variable.h"

namespace qen
{

namespace
{

void StoreRangeBeats(const RangeBeats& b)
{
    TimeRange.RangeFirstBeat = b.first;
    TimeRange.RangeLastBeat = b.last;
    TimeRange.RangeBeatCount = b.count;
}

} // namespace

void FindRangeBeats()
{
    StoreRangeBeats(CurrentAnalysisInput().rangeBeats);
}

int32_t CountSegments(int32_t length)
{
    FindRangeBeats();
    const SegmentGrid g = WholeSegments(TimeRange.RangeStart, TimeRange.RangeEnd, length);
    return int32_t(std::min<int64_t>(g.count, std::numeric_limits<int32_t>::max()));
}

int32_t CountRangeSegments()
{
    return CountSegments(SegmentLength);
}

void PublishStatistics(const StatisticsResult& r)
{
    // What the rest of the program reads of a result: the main window's
    // segment command and the reports' beat count. The windows keep their
    // results themselves.
    SampleCountText = FormatFixed(double(r.beats.count), 0);
    SegmentsAvail = r.segments.available;
}

} // namespace qen
