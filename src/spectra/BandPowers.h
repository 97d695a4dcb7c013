#pragma once
// What the AR and FFT spectra share: the five frequency bands integrated
// into absolute and normalised powers with their peaks, the base of
// normalised units, the LF/HF ratios and the coefficients of variation.
//
// Band b is row b of Bands (model/Bands.h), as in TBandLimits. A value that
// cannot be computed (a zero or missing divisor, no line in a band to peak
// at, a channel without a usable fit) is NotComputable() and written "n/a".
#include <array>
#include <span>

#include "model/DataTypes.h"

namespace qen
{

// The lines of a spectrum one band took: First .. First + Count - 1, indexes
// into the values the band was scanned over (Count 0: none). The area series
// of the charts hold exactly these points.
struct BandLines {
    int First = 0;
    int Count = 0;
};

struct SpectralRatios {
    double LFHF = NotComputable();    // LF / HF
    double LFShare = NotComputable(); // LF / (LF + HF)
    double HFShare = NotComputable(); // HF / (LF + HF)
    double CCVLF = NotComputable();   // 100 sqrt(LF) / mean, %
    double CCVHF = NotComputable();   // 100 sqrt(HF) / mean, %
    double Mean = NotComputable();    // the mean CCV is taken over
};

// Ratios of the absolute LF and HF powers; CCV over the channel's mean of the
// range (ms for RRI, mmHg for blood pressure).
SpectralRatios RatiosOf(double lf, double hf, double mean);

// The band results of one channel.
struct ChannelBands {
    // Absolute powers: ms^2 for RRI, mmHg^2 for blood pressure (the FFT
    // window's own calibration otherwise). A disabled band holds 0 in both
    // power arrays, so the totals are the sums over the enabled bands.
    std::array<double, BandCount> BandPowerAbs{};
    // 100 x band power / power at and above the n.u. limit.
    std::array<double, BandCount> BandPowerNU{};
    // Frequency (Hz) and displayed value of the band's largest value, the
    // lowest frequency among equal ones; n/a when no value in the band
    // exceeds 0 or the band is disabled.
    std::array<double, BandCount> BandPeakFreq{};
    std::array<double, BandCount> BandPeakValue{};
    double BandPowerAbsTotal = 0;
    double BandPowerNUTotal = 0;
    std::array<BandLines, BandCount> Lines{};
    SpectralRatios Ratios;

    // 100 x BandPowerAbs[b] / BandPowerAbsTotal; n/a for a zero total.
    double Percent(int b) const;
};

// A spectrum as the band integration reads it: Values[i] at Frequency[i],
// frequencies ascending and Step Hz apart.
struct BandSpectrum {
    std::span<const double> Frequency;
    std::span<const double> Values;
    // What the chart shows at the same lines, where that is not Values (the
    // amplitude of a power spectrum): the peak's value is read from it.
    std::span<const double> Shown;
    double Step = 0;
    // Turns an integral of Values into an absolute power.
    double PowerFactor = 1;
    // Base of normalised units in the units of Values x Hz (NuBaseOf).
    double NuBase = NotComputable();
    // Values are shown divided by this (1, or NuBase in normalised units);
    // BandPeakValue is given in the shown units.
    double NuDivisor = 1;
};

// Integrates every enabled band by the trapezoid rule over the lines with
// BandMin <= f <= BandMax (no other line is ever taken, whatever the order
// of the limits), finds its peak, and fills totals, n.u. powers and ratios.
ChannelBands IntegrateBands(const BandSpectrum& spectrum, const TBandLimits& bands, double mean);

// The bands of a channel whose spectrum could not be computed: every power,
// total, peak and ratio n/a.
ChannelBands UncomputableBands();

// One hundredth of the power above the n.u. limit: the sum of the values at
// frequencies above `limit` (at or above it when `includeLimit`) times step,
// divided by 100. n/a when that power is not positive or not finite.
double NuBaseOf(std::span<const double> frequency, std::span<const double> values, double limit,
                bool includeLimit, double step);

// An extreme of a spectrum in normalised units rounded to tens:
// 10 x nearest(v / (10 x nuBase)), halves to even.
double NuRoundedExtreme(double v, double nuBase);

// Extremes of a spectrum: the largest value (from 0)
// and the smallest (from 1e8), each replaced only by a strictly larger or
// smaller one.
struct SpectrumExtremes {
    double Max = 0;
    double Min = 100000000.0;
};
SpectrumExtremes ExtremesOf(std::span<const double> values);

} // namespace qen
