/*
 * Implements the band arithmetic that the AR and FFT spectra share. IntegrateBands finds each
 * enabled band's first line by binary search, integrates with the trapezoid rule and tracks the
 * band's peak. It then sums the totals and passes LF and HF to RatiosOf, using only bands that
 * integrated at least two lines. NuBaseOf supplies the base that BandSpectrum::NuBase expects.
 * NuRoundedExtreme and ExtremesOf give the chart ranges.
 */
#include "spectra/BandPowers.h"

#include <algorithm>
#include <cmath>

#include "model/Bands.h"

namespace qen
{

SpectralRatios RatiosOf(double lf, double hf, double mean)
{
    SpectralRatios r;
    r.Mean = mean;
    // With HF power 0 the ratio stays n/a rather than infinite.
    if (hf != 0)
        r.LFHF = lf / hf;
    const double sum = lf + hf;
    if (sum != 0) {
        r.LFShare = lf / sum;
        r.HFShare = hf / sum;
    }
    // CCV needs a nonzero, computable mean; a negative power leaves its own CCV n/a.
    if (mean != 0 && IsComputable(mean)) {
        if (lf >= 0)
            r.CCVLF = 100 * std::sqrt(lf) / mean;
        if (hf >= 0)
            r.CCVHF = 100 * std::sqrt(hf) / mean;
    }
    return r;
}

double ChannelBands::Percent(int b) const
{
    // An out-of-range band or a zero or non-computable total gives n/a rather than a division by
    // zero.
    if (b < 0 || b >= BandCount || BandPowerAbsTotal == 0 || !IsComputable(BandPowerAbsTotal))
        return NotComputable();
    return 100 * BandPowerAbs[static_cast<size_t>(b)] / BandPowerAbsTotal;
}

ChannelBands IntegrateBands(const BandSpectrum& s, const TBandLimits& bands, double mean)
{
    ChannelBands r;
    const size_t n = std::min(s.Frequency.size(), s.Values.size());
    const auto freqBegin = s.Frequency.begin();
    const auto freqEnd = s.Frequency.begin() + static_cast<std::ptrdiff_t>(n);
    for (size_t b = 0; b < BandCount; ++b) {
        r.BandPeakFreq[b] = NotComputable();
        r.BandPeakValue[b] = NotComputable();
        if (!bands.BandEnabled[b])
            continue;
        const double lo = bands.BandMin[b], hi = bands.BandMax[b];
        // This is the first line with f >= lo. When lo > hi that line already lies above hi, so
        // the scan below takes nothing and Count stays 0.
        const size_t first =
            static_cast<size_t>(std::lower_bound(freqBegin, freqEnd, lo) - freqBegin);
        double integral = 0;
        double peak = 0;
        size_t peakLine = 0;
        size_t i = first;
        // The peak starts at 0 and is replaced only by a strictly larger value. So values 0.5,
        // 0.8, 0.8 peak at the first 0.8, and an all-zero band has no peak.
        for (; i < n && s.Frequency[i] <= hi; ++i) {
            const double v = s.Values[i];
            if (v > peak) {
                peak = v;
                peakLine = i;
                r.BandPeakFreq[b] = s.Frequency[i];
            }
            // Each line after the first adds one trapezoid; values 2 and 4 with Step 0.01 add
            // 0.03.
            if (i > first)
                integral += (s.Values[i - 1] + v) * 0.5 * s.Step;
        }
        if (i > first)
            r.Lines[b] = BandLines{static_cast<int>(first), static_cast<int>(i - first)};
        if (IsComputable(r.BandPeakFreq[b]))
            r.BandPeakValue[b] =
                (peakLine < s.Shown.size() ? s.Shown[peakLine] : peak) / s.NuDivisor;
        r.BandPowerAbs[b] = integral * s.PowerFactor;
        // NuBase is one hundredth of the reference power, so this gives a percentage of it
        // directly.
        r.BandPowerNU[b] = integral / s.NuBase;
    }
    // Disabled bands still hold their value-initialised 0, so they add nothing to the totals.
    for (size_t b = 0; b < BandCount; ++b) {
        r.BandPowerAbsTotal += r.BandPowerAbs[b];
        r.BandPowerNUTotal += r.BandPowerNU[b];
    }
    // A band with fewer than two lines integrated nothing: what its power
    // enters (its CCV, the ratios) is not computed, never 0.
    auto integrated = [&r](size_t b) {
        return r.Lines[b].Count >= 2 ? r.BandPowerAbs[b] : NotComputable();
    };
    r.Ratios = RatiosOf(integrated(LFBand), integrated(HFBand), mean);
    return r;
}

ChannelBands UncomputableBands()
{
    ChannelBands r;
    r.BandPowerAbs.fill(NotComputable());
    r.BandPowerNU.fill(NotComputable());
    r.BandPeakFreq.fill(NotComputable());
    r.BandPeakValue.fill(NotComputable());
    r.BandPowerAbsTotal = NotComputable();
    r.BandPowerNUTotal = NotComputable();
    return r;
}

double NuBaseOf(std::span<const double> frequency, std::span<const double> values, double limit,
                bool includeLimit, double step)
{
    const size_t n = std::min(frequency.size(), values.size());
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double f = frequency[i];
        // includeLimit decides whether a line exactly at the limit counts (>= instead of >).
        if (f > limit || (includeLimit && f == limit))
            sum += values[i];
    }
    const double base = sum * step / 100;
    return base > 0 && IsComputable(base) ? base : NotComputable();
}

double NuRoundedExtreme(double v, double nuBase)
{
    // For v = 1234 and nuBase = 2: 1234 / 20 = 61.7, rounded to 62, giving 620.
    return 10 * std::nearbyint(v / (10 * nuBase));
}

SpectrumExtremes ExtremesOf(std::span<const double> values)
{
    SpectrumExtremes e;
    // Starting from 0 and 1e8, an all-negative spectrum reports Max 0, and an empty one reports 0
    // and 1e8.
    for (const double v : values) {
        if (v > e.Max)
            e.Max = v;
        if (v < e.Min)
            e.Min = v;
    }
    return e;
}

} // namespace qen
