/*
 * Finds the smallest and largest readings of the range's beats. It scans each run that ForEachRun
 * reports with minmax_element and widens one span, which starts as NaN and so stays Empty when
 * there are no runs. The pressure span widens over the four pressure series in turn.
 */
#include "statistics/RangeExtremes.h"

#include <algorithm>

namespace qen
{

namespace
{

void Widen(ValueSpan& span, double lo, double hi)
{
    // std::min and std::max with a NaN first argument return the NaN, so without this step the
    // span would stay empty forever.
    if (span.Empty()) {
        span.min = lo;
        span.max = hi;
        return;
    }
    span.min = std::min(span.min, lo);
    span.max = std::max(span.max, hi);
}

} // namespace

ValueSpan RangeReadingSpan(const AnalysisInput& in, SeriesId s)
{
    ValueSpan span;
    const SeriesReadings readings = in.RangeSeriesReadings(s);
    readings.ForEachRun([&](size_t from, size_t to) {
        const auto [lo, hi] = std::minmax_element(readings.values.begin() + ptrdiff_t(from),
                                                  readings.values.begin() + ptrdiff_t(to));
        Widen(span, *lo, *hi);
    });
    return span;
}

ValueSpan RangePressureSpan(const AnalysisInput& in)
{
    ValueSpan all;
    for (SeriesId s : {SeriesId::SBP, SeriesId::MBP, SeriesId::DBP, SeriesId::PP}) {
        const ValueSpan one = RangeReadingSpan(in, s);
        if (!one.Empty())
            Widen(all, one.min, one.max);
    }
    return all;
}

} // namespace qen
