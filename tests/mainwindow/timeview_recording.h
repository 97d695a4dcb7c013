#pragma once
// A small generated recording written straight into the resampled series
// and the beats they come from: smooth RR-interval and pressure waves, so
// that charts have something to show and tests know every value.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "state/Variable.h"

namespace qen::test
{

inline double SyntheticRRI(double t)
{
    return 850 + 60 * std::sin(t / 10 * 6.283185307) + 20 * std::sin(t / 60 * 6.283185307);
}
inline double SyntheticSBP(double t)
{
    return 120 + 8 * std::sin(t / 10 * 6.283185307 + 0.5);
}
inline double SyntheticDBP(double t)
{
    return 75 + 5 * std::sin(t / 10 * 6.283185307 + 0.7);
}

// Fills ResCount samples covering `seconds`, a beat every RR interval of
// the wave, and selects the whole record.
inline void FillSyntheticRecording(double seconds)
{
    const double step = Resampled.SampleStep;
    Resampled.ResCount = int(std::lround(seconds / step));
    for (int i = 0; i < Resampled.ResCount; ++i) {
        const double t = (i + 1) * step;
        const double sbp = SyntheticSBP(t), dbp = SyntheticDBP(t);
        Resampled.ResRRI[size_t(i)] = float(SyntheticRRI(t));
        Resampled.ResSBP[size_t(i)] = float(sbp);
        Resampled.ResDBP[size_t(i)] = float(dbp);
        Resampled.ResMBP[size_t(i)] = float((sbp + 2 * dbp) / 3);
        Resampled.ResPP[size_t(i)] = float(sbp) - float(dbp);
    }
    int32_t beat = -1;
    for (double t = 0; t < seconds && beat + 1 < int32_t(MaxBeats); t += SyntheticRRI(t) / 1000) {
        const auto b = size_t(++beat);
        const double sbp = SyntheticSBP(t), dbp = SyntheticDBP(t);
        BeatSeries.BeatTime[b] = float(t);
        BeatSeries.BeatRRI[b] = float(SyntheticRRI(t));
        BeatSeries.BeatSBP[b] = float(sbp);
        BeatSeries.BeatDBP[b] = float(dbp);
        BeatSeries.BeatMBP[b] = float((sbp + 2 * dbp) / 3);
        BeatSeries.BeatPP[b] = float(sbp) - float(dbp);
    }
    BeatSeries.BeatLast = std::max(beat, 0);
    TimeRange.RecordDuration = Resampled.ResCount * step;
    TimeRange.SelStart = TimeRange.RangeStart = 0;
    TimeRange.SelEnd = TimeRange.RangeEnd = TimeRange.RecordDuration;
    TimeRange.SelFirst = 0;
    TimeRange.SelLast = Resampled.ResCount - 1;
}

} // namespace qen::test
