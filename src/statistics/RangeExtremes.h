#pragma once
// The smallest and largest readings of the beats of the range: what the
// automatic value axes and class ranges of the windows span, so that a
// resampled curve's overshoot (the spline after a long pause) never decides
// their scale.
#include <cmath>
#include <limits>

#include "model/AnalysisInput.h"

namespace qen
{

struct ValueSpan {
    double min = std::numeric_limits<double>::quiet_NaN();
    double max = std::numeric_limits<double>::quiet_NaN();
    // No reading: no span.
    bool Empty() const { return !(min <= max); }
};

// Of one series (its missing readings left out).
ValueSpan RangeReadingSpan(const AnalysisInput& in, SeriesId s);
// Of the four blood-pressure series together: the one scale they share.
ValueSpan RangePressureSpan(const AnalysisInput& in);

} // namespace qen
