/*
 * Numbers whole segments of a time range on the grid of multiples of L, and lists a recording's
 * segment mark times. WholeSegments adds a minimum of two segment lengths on top of
 * SegmentsOfRange.
 */
#include "model/Segments.h"

#include <cmath>

#include "base/NumText.h"

namespace qen
{

SegmentGrid WholeSegments(double rangeStart, double rangeEnd, int64_t L)
{
    // For example, L 60 with range 0..100: 120 > 100, so no segments, but the length is kept.
    if (L <= 0 || 2.0 * double(L) > rangeEnd - rangeStart) {
        SegmentGrid g;
        g.length = double(L);
        return g;
    }
    return SegmentsOfRange(rangeStart, rangeEnd, L);
}

SegmentGrid SegmentsOfRange(double rangeStart, double rangeEnd, int64_t L)
{
    SegmentGrid g;
    g.length = double(L);
    if (L <= 0)
        return g;
    // For example, rangeStart 125 and L 60: ceil(2.08) is 3; 120 < 125, so k0 stays 3.
    int64_t k0 = rangeStart <= 0 ? 0 : int64_t(std::ceil(rangeStart / double(L)));
    // ceil of a quotient can land one off through rounding; settle on the rule.
    while (k0 > 0 && double(k0 - 1) * double(L) >= rangeStart)
        --k0;
    while (double(k0) * double(L) < rangeStart)
        ++k0;
    g.k0 = k0;
    // Continuing: with rangeEnd 300, 300 − 180 = 120, and 120 / 60 gives 2 segments.
    const int64_t rounded = RoundHalfEven(rangeEnd - double(k0) * double(L));
    g.count = rounded > 0 ? rounded / L : 0;
    return g;
}

std::vector<double> SegmentMarkTimes(double recordDuration, int64_t L)
{
    std::vector<double> marks;
    if (L <= 0 || !(recordDuration >= 0))
        return marks;
    // The test allows equality, so a duration of 120 with L 60 gives 0, 60 and 120.
    for (int64_t k = 0; double(k) * double(L) <= recordDuration; ++k)
        marks.push_back(double(k) * double(L));
    return marks;
}

} // namespace qen
