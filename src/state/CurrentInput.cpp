/*
 * Collects the global recording, range flags and segment length into one analysis input, reading
 * globals only.
 */
#include "state/CurrentInput.h"

#include "state/Variable.h"

namespace qen
{

AnalysisInput CurrentAnalysisInput()
{
    // The range is expressed at the resampled series' sample step.
    RangeInput range = RangeInputOf(TimeRange, Resampled.SampleStep);
    range.zoomed = Zoomed;
    range.paging = PagingOn;
    return MakeAnalysisInput(BeatSeries, Resampled, range, SegmentLength);
}

} // namespace qen
