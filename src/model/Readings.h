#pragma once
// What a valid reading is. Pressure monitors leave beats without a pressure
// (calibration pauses, lost signal), and the converters write such a reading
// as 0: a pressure of 0 or below is a missing reading of its series. SBP,
// MBP and DBP are missing each on its own; PP is missing where SBP or DBP is
// (or where it is not positive itself). RRI is never missing: a beat without
// a positive RR interval is no beat.

namespace qen
{

// SBP, MBP or DBP in mmHg.
constexpr bool IsPressureReading(double mmHg)
{
    return mmHg > 0; // NaN too is missing
}

// PP of a beat, from its SBP and DBP.
constexpr bool IsPulsePressureReading(double sbp, double dbp)
{
    return sbp > 0 && dbp > 0 && sbp - dbp > 0;
}

} // namespace qen
