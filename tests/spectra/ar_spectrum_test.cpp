// ctest-labels: ar noqt
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "SpectraTestData.h"
#include "spectra/ArSpectrum.h"

using namespace qen;
using namespace qen::test;

namespace
{

using LD = long double;

// Burg's method written out independently: prediction-error filter a
// (a[0] = 1), forward and backward errors updated in full arrays, the
// spectrum from the filter by complex exponentials.
struct ReferenceBurg {
    // Each order appends one entry. The update keeps a[0] at 1, so after order m the vector holds
    // m+1 entries, and entries 1..m are compared with the program's d.
    std::vector<LD> a; // a[0..m]; the program's d_k is -a[k]
    // Prediction-error power. It starts as the mean square of x and shrinks by the factor (1 -
    // refl^2) at each order.
    LD power = 0;
};

// Fits orders 1..m in turn. Each order k reads only errors at t >= k, so x needs more than m
// samples. A non-zero x is also needed so that den is not 0.
ReferenceBurg ReferenceFit(const std::vector<LD>& x, int m)
{
    const size_t n = x.size();
    // At order 0 the forward and backward errors are the samples themselves.
    std::vector<LD> f(x), b(x);
    ReferenceBurg r;
    r.a = {1};
    for (const LD v : x)
        r.power += v * v;
    // The order-0 power is the mean square. x arrives mean-removed from AnalysedSamples, so this
    // is also its variance.
    r.power /= static_cast<LD>(n);
    for (int k = 1; k <= m; ++k) {
        LD num = 0, den = 0;
        // Only t >= k has a backward error b[t-1] that was updated at every earlier order. Entries
        // below k are stale and are left out of both sums.
        for (size_t t = static_cast<size_t>(k); t < n; ++t) {
            num += f[t] * b[t - 1];
            den += f[t] * f[t] + b[t - 1] * b[t - 1];
        }
        // This reflection minimises the sum of forward and backward error powers. Since |2 f b| <=
        // f^2 + b^2 term by term, |refl| <= 1, which keeps the power factor below non-negative.
        const LD refl = -2 * num / den;
        // Both updates must read the old f and b. Updating in place would feed the new forward
        // error into the backward update.
        std::vector<LD> f2(f), b2(b);
        for (size_t t = static_cast<size_t>(k); t < n; ++t) {
            f2[t] = f[t] + refl * b[t - 1];
            b2[t] = b[t - 1] + refl * f[t];
        }
        f.swap(f2);
        b.swap(b2);
        // Levinson step a'[j] = a[j] + refl * a[k-j]. For example, a = {1, r1} at k = 2 gives {1,
        // r1 (1 + r2), r2}.
        std::vector<LD> next(r.a.size() + 1, 0);
        for (size_t i = 0; i < r.a.size(); ++i) {
            next[i] += r.a[i];
            next[static_cast<size_t>(k) - i] += refl * r.a[i];
        }
        r.a.swap(next);
        // Example from the ramp test: refl = -5/11 turns a power of 5 into 5 * 96/121 = 480/121.
        r.power *= 1 - refl * refl;
    }
    return r;
}

// One-sided density per Hz at f Hz for samples step s apart.
LD ReferenceDensity(const ReferenceBurg& r, LD f, LD step)
{
    std::complex<LD> sum = 0;
    // Angle per sample in radians. The sum below is the filter's transfer function A at frequency
    // f.
    const LD w = -2 * std::numbers::pi_v<LD> * f * step;
    for (size_t j = 0; j < r.a.size(); ++j)
        sum += r.a[j] * std::polar(LD{1}, w * static_cast<LD>(j));
    // power / |A|^2 is the density per cycle per sample. Times step it is per Hz, and times 2 it
    // is one-sided. For a white model (a = {1}) the density is 2 step P, and over 0..1/(2 step) Hz
    // this integrates back to P.
    return 2 * step * r.power / std::norm(sum);
}

// Mirrors what the model is fitted to: the first n samples divided by scale, with their mean
// removed. n must be at least 1 and no more than s.size().
std::vector<LD> AnalysedSamples(const std::vector<float>& s, size_t n, LD scale)
{
    std::vector<LD> x(n);
    LD mean = 0;
    for (size_t i = 0; i < n; ++i) {
        x[i] = s[i] / scale;
        mean += x[i];
    }
    mean /= static_cast<LD>(n);
    for (LD& v : x)
        v -= mean;
    return x;
}

// Every other ArParams field keeps its default, so only the input and the requested order vary
// between calls.
ArResult Compute(const SpectralInput& in, int order)
{
    ArParams p;
    p.Input = in;
    p.ModelOrder = order;
    return ComputeArSpectrum(p);
}

} // namespace

// Hand check of order 1: num = 1*3 + (-1)*1 + (-3)(-1) = 5 and den = 11 + 11 = 22, so refl = -5/11
// and d = 5/11. The mean square is 20/4 = 5, and 5 * (1 - 25/121) = 480/121.
TEST(BurgFit, ClosedFormOfAFourSampleRamp)
{
    const std::vector<double> x = {3, 1, -1, -3};
    struct Case {
        int order;
        std::vector<double> d;
        double xms;
    };
    // At order 3 the last coefficient is -1, so the reflection has magnitude 1 and xms reaches
    // exactly 0.
    const Case cases[] = {
        {1, {5.0 / 11}, 480.0 / 121},
        {2, {11.0 / 13, -56.0 / 65}, 864.0 / 845},
        {3, {-1.0 / 65, -1.0 / 65, -1.0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // The ramp's mean is already 0, so removing or keeping it changes nothing in these closed
        // forms.
        const BurgFit fit = memcof(x, c.order);
        ASSERT_TRUE(fit.Computable);
        ASSERT_EQ(fit.d.size(), c.d.size());
        for (size_t i = 0; i < c.d.size(); ++i)
            EXPECT_NEAR(fit.d[i], c.d[i], 1e-14);
        EXPECT_NEAR(fit.xms, c.xms, 1e-13);
    }
    // Order 1: S = xms / (1 - 2 d cos(theta) + d^2).
    const BurgFit one = memcof(x, 1);
    // fdt is frequency times step, in cycles per sample; 0.5 is the Nyquist limit.
    for (const double fdt : {0.01, 0.1, 0.25, 0.5}) {
        const double c = std::cos(2 * std::numbers::pi * fdt), d = 5.0 / 11;
        // At fdt = 0.5, c = -1 and the denominator is (1 + 5/11)^2 = 256/121, so the density is
        // 480/256 = 1.875.
        EXPECT_NEAR(evlmem(fdt, one.d, one.xms), (480.0 / 121) / (1 - 2 * d * c + d * d), 1e-12);
    }
}

TEST(BurgFit, OrdersItCannotFitAndZeroDenominators)
{
    const std::vector<double> x = {3, 1, -1, -3};
    // The test expects an order equal to the sample count to be refused. Order 0 and an all-zero
    // series are refused too; the latter gives a zero Burg denominator.
    EXPECT_FALSE(memcof(x, 4).Computable);
    EXPECT_FALSE(memcof(x, 0).Computable);
    EXPECT_FALSE(memcof(std::vector<double>(16, 0.0), 2).Computable);
}

TEST(ArSpectrum, PeakOfAnAR2ProcessWhereItsPolesPutIt)
{
    // x_t = a1 x_{t-1} + a2 x_{t-2} + e_t with poles r e^(+-i theta).
    const double step = 0.5, r = 0.95, poleHz = 0.1;
    // 2 pi * 0.1 Hz * 0.5 s = 0.1 pi radians per sample.
    const double theta = 2 * std::numbers::pi * poleHz * step;
    // Poles at 0.95 e^(+-0.1 pi i) give a1 of about 1.807 and a2 = -0.9025.
    const double a1 = 2 * r * std::cos(theta), a2 = -r * r;
    // |A|^2 is least where cos w = -a1 (1 - a2) / (4 a2).
    const double peakHz = std::acos(-a1 * (1 - a2) / (4 * a2)) / (2 * std::numbers::pi * step);

    // A fixed seed makes the series, and hence the fitted peaks, the same on every run.
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0, 1);
    std::vector<float> rri(8192), bp(8192);
    double x1 = 0, x2 = 0;
    // The 200 warm-up steps let the zero start decay (0.95^200 is about 3.5e-5) before samples are
    // kept.
    for (int t = -200; t < 8192; ++t) {
        const double x = a1 * x1 + a2 * x2 + noise(gen);
        x2 = x1;
        x1 = x;
        if (t >= 0) {
            // Both channels carry the same process, only offset and scaled, so both must peak at
            // the same frequency.
            rri[size_t(t)] = float(900 + 5 * x);
            bp[size_t(t)] = float(120 + x);
        }
    }
    SpectralInput in = InputOf(rri, bp, step, 0);
    // Only band 0 is enabled, spanning 0..1.0 Hz, so its peak is the whole spectrum's peak.
    in.Bands.BandEnabled = {true, false, false, false, false};
    in.Bands.BandMin[0] = 0;
    in.Bands.BandMax[0] = 1.0;
    for (const int order : {2, 12}) {
        SCOPED_TRACE(order);
        const ArResult res = Compute(in, order);
        ASSERT_TRUE(res.RRI.Computable);
        // 8192 is a power of two, so every sample is analysed.
        EXPECT_EQ(res.ARPoints, 8192);
        EXPECT_NEAR(res.RRI.BandPeakFreq[0], peakHz, 0.002);
        EXPECT_NEAR(res.BP.BandPeakFreq[0], peakHz, 0.002);
        if (order == 2) {
            // With the d convention x_t = d1 x_{t-1} + d2 x_{t-2} + e, order 2 recovers a1 and a2.
            // Scaling the samples leaves the coefficients unchanged.
            EXPECT_NEAR(res.RRI.d[0], a1, 0.02);
            EXPECT_NEAR(res.RRI.d[1], a2, 0.02);
        }
    }
}

TEST(ArSpectrum, BandPowersAgreeWithAnIndependentBurgAndSumToTheVariance)
{
    // A slow trend puts power below the first grid point (0.0002 Hz), where
    // no band reaches; the higher orders resolve it there, so their cases
    // use a recording without it.
    struct Case {
        const char* name;
        double step;
        // 0 for the standard edition, 1 for QZ, as the case names show.
        uint8_t edition;
        int order;
        int bp;       // series index 1..4
        double trend; // ms
    };
    // The trend appears only at order 10. The leading comment gives why the higher orders run
    // without it.
    const Case cases[] = {
        {"standard, order 10, SBP", 0.5, 0, 10, 1, 30},
        {"standard, order 30, PP", 0.5, 0, 30, 4, 0},
        {"QZ, order 10, MBP", 0.1, 1, 10, 2, 30},
        {"QZ, order 40, DBP", 0.1, 1, 40, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResampledRecording rec = GeneratedRecording(11, 700, c.step, c.trend);
        const SpectralInput in =
            InputOf(rec.series[0], rec.series[size_t(c.bp)], c.step, c.edition);
        const ArResult res = Compute(in, c.order);
        const size_t n = size_t(res.ARPoints);
        // The analysed length is a power of two: 1024 samples at 0.5 s and 4096 at 0.1 s.
        ASSERT_EQ(n, c.step == 0.5 ? 1024u : 4096u);
        // Grid points lie (i+1)/5000 Hz, i.e. 0.0002 Hz apart. 5000 points reach 1.0 Hz, the
        // Nyquist limit at 0.5 s; 25000 points reach 5.0 Hz at 0.1 s.
        ASSERT_EQ(res.GridPoints, c.step == 0.5 ? 5000 : 25000);

        struct Channel {
            const char* name;
            const ArChannel& got;
            const std::vector<float>& samples;
            LD sampleScale; // to the fitted unit
            LD powerScale;  // fitted unit^2 to the reported one
        };
        // RRI samples are divided by 1000 before the fit, and their powers are multiplied back by
        // 1000^2 = 1e6. Pressure is used as is.
        const Channel channels[] = {
            {"RRI", res.RRI, rec.series[0], 1000, 1e6},
            {"BP", res.BP, rec.series[size_t(c.bp)], 1, 1},
        };
        for (const Channel& ch : channels) {
            SCOPED_TRACE(ch.name);
            ASSERT_TRUE(ch.got.Computable);
            // These are the same samples the program fits, so coefficients can be compared to
            // 1e-8.
            const std::vector<LD> x = AnalysedSamples(ch.samples, n, ch.sampleScale);
            const ReferenceBurg ref = ReferenceFit(x, c.order);
            for (size_t k = 0; k < size_t(c.order); ++k)
                EXPECT_NEAR(ch.got.d[k], -double(ref.a[k + 1]), 1e-8);

            // The grid is the model's density scaled to a one-sided density per Hz.
            const double scale = 2 * c.step * (ch.name[0] == 'R' ? res.ARPsdScale : 1);
            // Point i lies at (i+1) * 0.5 / GridPoints cycles per sample. At 0.5 s and i = 0 this
            // is 0.0001, i.e. 0.0002 Hz.
            for (const size_t i : {size_t(0), size_t(777), size_t(res.GridPoints - 1)})
                EXPECT_DOUBLE_EQ(
                    ch.got.Psd[i],
                    evlmem(double(i + 1) * 0.5 / res.GridPoints, ch.got.d, ch.got.xms) * scale);
            std::vector<LD> density(size_t(res.GridPoints));
            for (size_t i = 0; i < density.size(); ++i)
                density[i] = ReferenceDensity(ref, LD(i + 1) / 5000, c.step);
            LD total = 0;
            for (size_t b = 0; b < BandCount; ++b) {
                LD power = 0;
                LD prev = 0;
                bool first = true;
                for (size_t i = 0; i < density.size(); ++i) {
                    const LD f = LD(i + 1) / 5000;
                    // The 1e-12 slack keeps limits such as 0.04, which are not exact in binary,
                    // from dropping a grid point that lies on them.
                    if (f < LD(in.Bands.BandMin[b]) - 1e-12L ||
                        f > LD(in.Bands.BandMax[b]) + 1e-12L)
                        continue;
                    // The first point in a band only opens the trapezoid. Each later point adds
                    // the area back to the previous point, 0.0002 Hz wide, assuming the in-band
                    // points are contiguous.
                    if (!first)
                        power += (prev + density[i]) / 2 * 0.0002L;
                    prev = density[i];
                    first = false;
                }
                // Converts from the fitted unit squared to the reported unit, e.g. ×1e6 for RRI.
                power *= ch.powerScale;
                total += power;
                EXPECT_NEAR(ch.got.BandPowerAbs[b], double(power), 0.01 * double(power))
                    << "band " << b;
            }
            EXPECT_NEAR(ch.got.BandPowerAbsTotal, double(total), 0.01 * double(total));

            LD variance = 0;
            for (const LD v : x)
                variance += v * v;
            // The variance is taken in the reported unit, like the band powers it is compared
            // with.
            variance = variance / LD(n) * ch.powerScale;
            EXPECT_NEAR(ch.got.BandPowerAbsTotal, double(variance), 0.02 * double(variance));
        }
    }
}

TEST(ArSpectrum, SamplesAnalysedAndOrderUsed)
{
    std::mt19937 gen(3);
    std::normal_distribution<double> noise(0, 1);
    std::vector<float> rri(300), bp(300);
    for (size_t i = 0; i < rri.size(); ++i) {
        rri[i] = float(850 + 30 * noise(gen));
        bp[i] = float(120 + 5 * noise(gen));
    }
    struct Case {
        size_t count;
        int order;
        int points;
        int used;
    };
    // Points is the largest power of two not above the count (127 gives 64, 255 gives 128). Order
    // is capped at points - 1 (65 samples and order 100 give 63), and order 0 is raised to 1.
    const Case cases[] = {
        {65, 10, 64, 10},   {127, 10, 64, 10}, {128, 10, 128, 10},   {255, 10, 128, 10},
        {256, 10, 256, 10}, {65, 100, 64, 63}, {128, 100, 128, 100}, {128, 0, 128, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " samples, order " << c.order);
        std::vector<float> r(rri.begin(), rri.begin() + long(c.count));
        std::vector<float> b(bp.begin(), bp.begin() + long(c.count));
        const ArResult res = Compute(InputOf(r, b, 0.5, 0), c.order);
        EXPECT_EQ(res.ARPoints, c.points);
        EXPECT_EQ(res.ModelOrder, c.used);
        // Raising order 0 to 1 does not count as capping.
        EXPECT_EQ(res.OrderCapped, c.order > c.points - 1);
        EXPECT_EQ(res.RRI.d.size(), size_t(c.used));
        EXPECT_TRUE(res.RRI.Computable);
        EXPECT_TRUE(res.BP.Computable);
        // The analysed samples are the first ARPoints of the selection: a
        // change after them changes nothing, a change of the first one does.
        std::vector<float> r2 = r;
        // A change to the last sample falls outside the analysed block exactly when the count
        // exceeds ARPoints.
        r2.back() += 500;
        EXPECT_EQ(Compute(InputOf(r2, b, 0.5, 0), c.order).RRI.d == res.RRI.d,
                  c.count > size_t(c.points));
        r2 = r;
        // The first sample is always analysed, so this change must alter the coefficients.
        r2.front() += 500;
        EXPECT_NE(Compute(InputOf(r2, b, 0.5, 0), c.order).RRI.d, res.RRI.d);
    }
}

TEST(ArSpectrum, ChannelsThatCannotBeFittedAreNotAvailable)
{
    const ResampledRecording rec = GeneratedRecording(5, 300, 0.5);
    // Once its mean is removed, a constant series is all zero, which the test expects to be
    // unfittable, as memcof refuses zeros above.
    const std::vector<float> constant(rec.count(), 850.0f);
    const std::vector<float> noPressure(rec.count(), 0.0f);

    // A constant RRI channel beside a recorded pressure.
    SpectralInput in = InputOf(constant, rec.series[1], 0.5, 0);
    ArResult res = Compute(in, 10);
    EXPECT_FALSE(res.RRI.Computable);
    for (size_t b = 0; b < BandCount; ++b) {
        EXPECT_FALSE(IsComputable(res.RRI.BandPowerAbs[b]));
        EXPECT_FALSE(IsComputable(res.RRI.BandPowerNU[b]));
        EXPECT_FALSE(IsComputable(res.RRI.BandPeakFreq[b]));
    }
    EXPECT_FALSE(IsComputable(res.RRI.BandPowerAbsTotal));
    EXPECT_FALSE(IsComputable(res.RRI.Psd[0]));
    EXPECT_FALSE(IsComputable(res.RRI.Ratios.LFHF));
    EXPECT_FALSE(IsComputable(res.RRI.Ratios.CCVLF));
    // The pressure is computed all the same.
    EXPECT_TRUE(res.BP.Computable);
    EXPECT_GT(res.BP.BandPowerAbs[3], 0);
    EXPECT_TRUE(IsComputable(res.BP.Ratios.LFHF));
    EXPECT_TRUE(IsComputable(res.BP.Ratios.CCVHF));

    // A recording without pressures: all-zero series and a zero mean.
    in = InputOf(rec.series[0], noPressure, 0.5, 0);
    // An all-zero pressure gives a mean of 0. The test expects the pressure channel to be not
    // computable then, while RRI still is.
    EXPECT_EQ(in.MeanBP, 0);
    res = Compute(in, 10);
    EXPECT_TRUE(res.RRI.Computable);
    EXPECT_FALSE(res.BP.Computable);
    EXPECT_FALSE(IsComputable(res.BP.BandPowerAbsTotal));
    EXPECT_FALSE(IsComputable(res.BP.Ratios.CCVLF));
    EXPECT_FALSE(IsComputable(res.BP.SpectrumMax));
    EXPECT_TRUE(IsComputable(res.RRI.Ratios.CCVHF));

    // Too few samples for any fit.
    const std::vector<float> one(1, 850.0f);
    res = Compute(InputOf(one, one, 0.5, 0), 10);
    // One sample is a power of two (2^0), so ARPoints is 1, yet no order can be fitted.
    EXPECT_EQ(res.ARPoints, 1);
    EXPECT_FALSE(res.RRI.Computable);
    EXPECT_FALSE(res.BP.Computable);
    const std::vector<float> none;
    res = Compute(InputOf(none, none, 0.5, 0), 10);
    EXPECT_EQ(res.ARPoints, 0);
    EXPECT_FALSE(res.RRI.Computable);
}

TEST(ArSpectrum, BandsAtTheEdgesOfTheGrid)
{
    const ResampledRecording rec = GeneratedRecording(21, 600, 0.5);
    SpectralInput in = InputOf(rec.series[0], rec.series[1], 0.5, 0);
    // Band 0 lies wholly below the first grid point at 0.0002 Hz, band 2 is disabled, band 3 runs
    // past the 1.0 Hz Nyquist limit, and band 4 runs past the grid's end.
    in.Bands.BandEnabled = {true, true, false, true, true};
    in.Bands.BandMin = {0.00001, 0.4, 0.04, 0.4, 4.9};
    in.Bands.BandMax = {0.0001, 1.0, 0.15, 2.0, 7.0};
    const ArResult res = Compute(in, 10);
    const ArChannel& ch = res.RRI;
    ASSERT_TRUE(ch.Computable);

    // No grid point inside: power 0, no peak; a disabled band likewise.
    for (const size_t b : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(ch.BandPowerAbs[b], 0);
        EXPECT_EQ(ch.BandPowerNU[b], 0);
        EXPECT_FALSE(IsComputable(ch.BandPeakFreq[b]));
        EXPECT_EQ(ch.Lines[b].Count, 0);
    }
    // Above 1.0 Hz the standard edition's density is 0: the band up to
    // 2.0 Hz gains only the half trapezoid after the point at 1.0 Hz.
    EXPECT_NEAR(ch.BandPowerAbs[3] - ch.BandPowerAbs[1], ch.Psd[4999] * 0.0002 / 2 * 1e6,
                1e-9 * ch.BandPowerAbs[1]);
    // Point i lies at (i+1)/5000 Hz, so 0.4 Hz is point 1999, and 0.4..1.0 Hz spans points
    // 1999..4999, i.e. 3001 points.
    EXPECT_EQ(ch.Lines[1].First, 1999);
    EXPECT_EQ(ch.Lines[1].Count, 3001);
    // 0.4..2.0 Hz spans points 1999..9999, i.e. 8001 points. The grid therefore extends beyond
    // GridPoints (5000) up to ARGridCapacity.
    EXPECT_EQ(ch.Lines[3].Count, 8001);
    // A band beyond the grid's 5.0 Hz stays inside it.
    EXPECT_EQ(ch.BandPowerAbs[4], 0);
    // 4.9 Hz is point 24499. The scan stops at the capacity, so the band's lines end there instead
    // of at 7.0 Hz.
    EXPECT_EQ(ch.Lines[4].First + ch.Lines[4].Count, ARGridCapacity);
    EXPECT_FALSE(IsComputable(ch.BandPeakFreq[4]));
    // Percentages of the enabled bands' total.
    EXPECT_NEAR(ch.Percent(1), 100 * ch.BandPowerAbs[1] / ch.BandPowerAbsTotal, 1e-12);
}

TEST(ArSpectrum, NormalisedUnitsChangeOnlyWhatIsShown)
{
    const ResampledRecording rec = GeneratedRecording(8, 600, 0.5);
    for (const double limit : {0.0, 0.04, 1.0}) {
        SCOPED_TRACE(limit);
        SpectralInput in = InputOf(rec.series[0], rec.series[3], 0.5, 0);
        in.NuLowLimit = limit;
        const ArResult abs = Compute(in, 12);
        in.NormalizedUnits = true;
        const ArResult nu = Compute(in, 12);
        // Pointers let each absolute channel be matched with its n.u. twin through the pointer
        // comparison below.
        for (const auto* pair : {&abs.RRI, &abs.BP}) {
            const ArChannel& a = *pair;
            const ArChannel& n = pair == &abs.RRI ? nu.RRI : nu.BP;
            ASSERT_TRUE(IsComputable(a.NuBase));
            EXPECT_GT(a.NuBase, 0);
            EXPECT_EQ(a.NuDivisor, 1);
            // Switching to n.u. sets the divisor to NuBase and leaves every band value as it was.
            EXPECT_EQ(n.NuDivisor, n.NuBase);
            EXPECT_EQ(a.BandPowerAbs, n.BandPowerAbs);
            EXPECT_EQ(a.BandPowerNU, n.BandPowerNU);
            EXPECT_EQ(a.BandPeakFreq, n.BandPeakFreq);
            EXPECT_DOUBLE_EQ(n.Shown(100), a.Psd[100] / a.NuBase);
            // The axis maximum is divided by the base and rounded to tens. For example, 347
            // becomes 10 * nearbyint(34.7) = 350.
            EXPECT_EQ(n.SpectrumMax, 10 * std::nearbyint(a.SpectrumMax / (10 * a.NuBase)));
            // n.u.: 100 x band power / grid power at and above the limit.
            double above = 0;
            for (int i = 0; i < abs.GridPoints; ++i)
                if (abs.Frequency[size_t(i)] >= limit)
                    above += a.Psd[size_t(i)] * 0.0002;
            const double factor = pair == &abs.RRI ? 1e6 : 1;
            // The absolute RRI power is in reported units (×1e6), so it is divided back to Psd
            // units before the percentage.
            EXPECT_NEAR(a.BandPowerNU[2], 100 * a.BandPowerAbs[2] / factor / above,
                        1e-9 * a.BandPowerNU[2]);
        }
        // Ratios and CCV from the absolute LF and HF powers.
        const double lf = abs.RRI.BandPowerAbs[2], hf = abs.RRI.BandPowerAbs[3];
        // The ratios come from absolute LF and HF (bands 2 and 3), whichever units are shown.
        EXPECT_DOUBLE_EQ(abs.RRI.Ratios.LFHF, lf / hf);
        EXPECT_DOUBLE_EQ(abs.RRI.Ratios.LFShare, lf / (lf + hf));
        EXPECT_DOUBLE_EQ(abs.RRI.Ratios.HFShare, hf / (lf + hf));
        EXPECT_DOUBLE_EQ(abs.RRI.Ratios.CCVLF, 100 * std::sqrt(lf) / in.MeanRRI);
        EXPECT_DOUBLE_EQ(abs.RRI.Ratios.CCVHF, 100 * std::sqrt(hf) / in.MeanRRI);
    }
}

TEST(ArSpectrum, SelectionOfAnAnalysisInput)
{
    std::vector<float> rri(1000), dbp(1000);
    for (int i = 0; i < 1000; ++i) {
        rri[size_t(i)] = float(800 + i);
        dbp[size_t(i)] = float(70 + i % 7);
    }
    const std::vector<float> beatRRI = {790, 800, 825, 830}, beatDBP = {60, 72, 74, 75};
    AnalysisInput a;
    a.samples.values[SeriesId::RRI] = rri;
    a.samples.values[SeriesId::DBP] = dbp;
    a.samples.step = 0.5;
    a.beats.values[SeriesId::RRI] = beatRRI;
    a.beats.values[SeriesId::DBP] = beatDBP;
    // The selection runs to 1099 but only 1000 samples exist, so it is clipped to samples
    // 900..999, 100 in all.
    a.range.selFirst = 900;
    a.range.selLastClipped = 1099; // reaches past the samples held
    // The beat means below use beats 1..3: 800 + 825 + 830 = 2455 and 72 + 74 + 75 = 221.
    a.rangeBeats = {1, 3, 3};
    // Series 3 picks DBP as the pressure channel.
    const SpectralInput in = SpectralInputOf(a, 3);
    ASSERT_EQ(in.RRI.size(), 100u);
    ASSERT_EQ(in.BP.size(), 100u);
    // rri[900] = 800 + 900 = 1700: the copy starts at the selection, not at sample 0.
    EXPECT_EQ(in.RRI[0], 1700.0f);
    EXPECT_EQ(in.BP[5], float(70 + 905 % 7));
    // The means of the range's beats, not of the samples.
    EXPECT_DOUBLE_EQ(in.MeanRRI, 2455.0 / 3);
    EXPECT_DOUBLE_EQ(in.MeanBP, 221.0 / 3);
    EXPECT_EQ(in.SampleStep, 0.5);
    // A series number outside 1..4 reads as SBP, which this input lacks.
    EXPECT_TRUE(SpectralInputOf(a, 7).BP.empty());
}
