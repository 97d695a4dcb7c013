#include "import/EcgIntervals.h"

#include <cmath>

#include "import/SkippedRows.h"

namespace qen::convert
{

EcgInterval EcgIntervals::Next(double value)
{
    using Kind = EcgInterval::Kind;
    double x = value;
    if (rules_.format != EcgHeartRate)
        x *= rules_.gain;
    bool madeUp = false;
    if (rules_.hugeNegativeIsOne && x < 0) {
        x = 1;
        madeUp = true;
    }
    if (!std::isfinite(x))
        return {Kind::Skipped};
    if (rules_.format == EcgRunningTime)
        return RunningTimeStep(x);
    if (x < 0) {
        x = 1;
        madeUp = true;
    }
    // A heart rate is limited before it becomes an interval.
    if (rules_.limited && x > EcgLimitMs)
        x = EcgLimitMs;
    if (rules_.format == EcgHeartRate) {
        if (x == 0)
            return {Kind::Skipped};
        x = 60000 / x;
    }
    if (!(x <= MaxIntervalMs))
        return {Kind::Skipped};
    return {Kind::Beat, x, madeUp};
}

EcgInterval EcgIntervals::RunningTimeStep(double x)
{
    using Kind = EcgInterval::Kind;
    if (!havePrev_) {
        prev_ = x < 0 ? 1 : x;
        havePrev_ = true;
        return {Kind::Start};
    }
    if (!rules_.laterRunningTimesKeepSign && x < 0)
        x = 1;
    double d = std::trunc(x - prev_);
    // A broken value gives no beat, but the next interval counts from it.
    prev_ = x;
    // A step back may be written; one beyond a whole number of 32 bits is no interval.
    if (!(d >= -MaxIntervalMs))
        return {Kind::Skipped};
    if (rules_.limited && d > EcgLimitMs)
        d = EcgLimitMs;
    return {Kind::Beat, d};
}

} // namespace qen::convert
