// ctest-labels: ar fft-window noqt
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/Bands.h"
#include "spectra/BandPowers.h"

using namespace qen;

namespace
{

const double NA = NotComputable();

void ExpectSame(double got, double want)
{
    if (IsComputable(want))
        EXPECT_DOUBLE_EQ(got, want);
    else
        EXPECT_FALSE(IsComputable(got)) << got;
}

} // namespace

TEST(BandPowers, RatiosAndCoefficientsOfVariation)
{
    struct Case {
        double lf, hf, mean;
        SpectralRatios want;
    };
    const Case cases[] = {
        {2, 1, 100, {2, 2.0 / 3, 1.0 / 3, std::sqrt(2.0), 1}},
        {2, 0, 100, {NA, 1, 0, std::sqrt(2.0), 0}},
        {0, 0, 100, {NA, NA, NA, 0, 0}},
        {2, 1, 0, {2, 2.0 / 3, 1.0 / 3, NA, NA}}, // a recording without pressures
        {2, 1, NA, {2, 2.0 / 3, 1.0 / 3, NA, NA}},
        {NA, 1, 100, {NA, NA, NA, NA, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lf << " " << c.hf << " " << c.mean);
        const SpectralRatios r = RatiosOf(c.lf, c.hf, c.mean);
        ExpectSame(r.LFHF, c.want.LFHF);
        ExpectSame(r.LFShare, c.want.LFShare);
        ExpectSame(r.HFShare, c.want.HFShare);
        ExpectSame(r.CCVLF, c.want.CCVLF);
        ExpectSame(r.CCVHF, c.want.CCVHF);
    }
}

TEST(BandPowers, TrapezoidPeakAndNormalisedUnitsOnAFewLines)
{
    // Lines 0.1 Hz apart.
    const std::vector<double> f = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    const std::vector<double> v = {9, 1, 3, 3, 2, 0, 4};
    BandSpectrum s;
    s.Frequency = f;
    s.Values = v;
    s.Step = 0.1;
    s.PowerFactor = 1000;
    s.NuBase = NuBaseOf(f, v, 0.3, false, 0.1); // lines above 0.3 Hz: 2 + 0 + 4
    ASSERT_DOUBLE_EQ(s.NuBase, 6 * 0.1 / 100);
    s.NuDivisor = 2;

    TBandLimits b;
    b.BandEnabled = {true, true, true, true, false};
    b.BandMin = {0.05, 0.3, 0.45, 0.35, 0.0};
    b.BandMax = {0.35, 0.3, 0.5, 0.2, 0.6}; // one line; no line; inverted
    const ChannelBands r = IntegrateBands(s, b, 50);

    // Lines 0.1..0.3: (1 + 3) / 2 * 0.1 + (3 + 3) / 2 * 0.1; the peak is the
    // first of the equal largest values, shown divided by 2.
    EXPECT_DOUBLE_EQ(r.BandPowerAbs[0], 0.5 * 1000);
    EXPECT_DOUBLE_EQ(r.BandPowerNU[0], 0.5 / s.NuBase);
    EXPECT_DOUBLE_EQ(r.BandPeakFreq[0], 0.2);
    EXPECT_DOUBLE_EQ(r.BandPeakValue[0], 1.5);
    EXPECT_EQ(r.Lines[0].First, 1);
    EXPECT_EQ(r.Lines[0].Count, 3);
    // One line: no area, but a peak.
    EXPECT_EQ(r.BandPowerAbs[1], 0);
    EXPECT_DOUBLE_EQ(r.BandPeakFreq[1], 0.3);
    EXPECT_EQ(r.Lines[1].Count, 1);
    // Only the line at 0.5 Hz, of value 0: no peak.
    EXPECT_EQ(r.Lines[2].Count, 1);
    EXPECT_FALSE(IsComputable(r.BandPeakFreq[2]));
    // Inverted limits take nothing; the disabled band counts 0.
    for (const size_t k : {size_t(3), size_t(4)}) {
        EXPECT_EQ(r.Lines[k].Count, 0);
        EXPECT_EQ(r.BandPowerAbs[k], 0);
        EXPECT_FALSE(IsComputable(r.BandPeakFreq[k]));
    }
    EXPECT_DOUBLE_EQ(r.BandPowerAbsTotal, 500);
    EXPECT_DOUBLE_EQ(r.Percent(0), 100);
    EXPECT_EQ(r.Percent(1), 0);

    // Without a base of n.u. the n.u. powers are n/a, the absolute ones stay.
    s.NuBase = NuBaseOf(f, v, 0.6, false, 0.1);
    EXPECT_FALSE(IsComputable(s.NuBase));
    EXPECT_DOUBLE_EQ(NuBaseOf(f, v, 0.6, true, 0.1), 4 * 0.1 / 100);
    const ChannelBands n = IntegrateBands(s, b, 50);
    EXPECT_DOUBLE_EQ(n.BandPowerAbs[0], 500);
    EXPECT_FALSE(IsComputable(n.BandPowerNU[0]));
    EXPECT_FALSE(IsComputable(n.BandPowerNUTotal));
    // LF has one line and HF none: nothing integrated, so no CCV and no
    // ratio, never 0.
    ASSERT_EQ(LFBand, 2);
    ASSERT_EQ(HFBand, 3);
    for (double v : {n.Ratios.CCVLF, n.Ratios.CCVHF, n.Ratios.LFHF, n.Ratios.LFShare})
        EXPECT_FALSE(IsComputable(v));
}

TEST(BandPowers, ExtremesForTheAxis)
{
    const SpectrumExtremes e = ExtremesOf(std::vector<double>{3, 0.5, 7, 2});
    EXPECT_EQ(e.Max, 7);
    EXPECT_EQ(e.Min, 0.5);
    const SpectrumExtremes big = ExtremesOf(std::vector<double>{2e8, 3e8});
    EXPECT_EQ(big.Min, 1e8);                // starts from 1e8
    EXPECT_EQ(NuRoundedExtreme(25, 1), 20); // 2.5 tens round to 2 ...
    EXPECT_EQ(NuRoundedExtreme(35, 1), 40); // ... 3.5 to 4: halves to even
    EXPECT_FALSE(IsComputable(NuRoundedExtreme(5, NA)));
}
