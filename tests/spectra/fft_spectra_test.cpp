// ctest-labels: fft-window data-fixes noqt first-use
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "SpectraTestData.h"
#include "signal/MeasuringPoint.h"
#include "signal/SignalAnalysis.h"
#include "spectra/FftSpectra.h"
#include "support/FftComponentLines.h"
#include "support/TestEnv.h"

using namespace qen;
using namespace qen::test;

namespace
{

using LD = long double;
// Long double pi keeps the reference's twiddles and window values more accurate than the double
// code under test.
constexpr LD PiL = std::numbers::pi_v<LD>;

// K = 1 and area source 0 mean no smoothing and bands integrated from the raw lines.
FftResult Compute(const SpectralInput& in, int type, int window, int smoothIndex = 1,
                  int areaSource = 0)
{
    FftParams p;
    p.Input = in;
    p.FFTSpectrumType = type;
    p.FFTWindowIndex = window;
    p.SmoothIndex = smoothIndex;
    p.AreaSource = areaSource;
    return ComputeFftSpectra(p);
}

// Window list entries the reference knows.
struct ReferenceWindow {
    // Matches FFTWindowIndex. Index 3 and the windows above 5 have no reference here.
    int index;
    const char* name;
    // Periodic form with n/N, not n/(N-1). For example, Hanning is 0 at n = 0 and 1 at n = N/2.
    LD (*w)(LD n, LD N);
};
const ReferenceWindow referenceWindows[] = {
    {0, "Rectangular", [](LD, LD) { return LD{1}; }},
    {1, "Hanning", [](LD n, LD N) { return 0.5L * (1 - std::cos(2 * PiL * n / N)); }},
    {2, "Hamming", [](LD n, LD N) { return 0.54L - 0.46L * std::cos(2 * PiL * n / N); }},
    {4, "Bartlet", [](LD n, LD N) { return 1 - std::fabs((2 * n - N) / N); }},
    {5, "Blackman",
     [](LD n, LD N) {
         const LD x = 2 * PiL * n / N;
         return 0.42L - 0.5L * std::cos(x) + 0.08L * std::cos(2 * x);
     }},
};

// Periodogram by a direct DFT: the block's mean removed, windowed, the
// one-sided power density 2 |X_k|^2 step / sum w^2 (the samples in tenths of
// the unit shown, hence / 100); the RMS density its root, the amplitude
// density sqrt(2) times that.
std::vector<LD> ReferenceSpectrum(const std::vector<LD>& samples, const ReferenceWindow& w,
                                  int type, LD step)
{
    const size_t N = samples.size();
    LD mean = 0;
    for (const LD v : samples)
        mean += v;
    mean /= static_cast<LD>(N);
    std::vector<LD> x(N), c(N), s(N);
    LD power = 0;
    for (size_t i = 0; i < N; ++i) {
        // sum w^2 normalises the density, so every window gives the same total power for noise.
        const LD wi = w.w(LD(i), LD(N));
        power += wi * wi;
        x[i] = (samples[i] - mean) * wi;
        // Twiddles are built once for angles 2 pi i/N. Below, (k*i) mod N reuses them, which
        // avoids large cosine arguments losing precision.
        c[i] = std::cos(2 * PiL * LD(i) / LD(N));
        s[i] = std::sin(2 * PiL * LD(i) / LD(N));
    }
    std::vector<LD> out(N / 2);
    for (size_t k = 0; k < N / 2; ++k) {
        LD re = 0, im = 0;
        for (size_t i = 0; i < N; ++i) {
            const size_t m = (k * i) % N;
            re += x[i] * c[m];
            im -= x[i] * s[m];
        }
        // The factor 2 makes the density one-sided, step gives per Hz, and /100 undoes the sample
        // scaling done by the caller.
        const LD density = 2 * (re * re + im * im) * step / power / 100;
        // Type 3 is the power density, type 2 its root (RMS), and type 1 sqrt(2) times that
        // (amplitude).
        out[k] = type == 3 ? density : type == 2 ? std::sqrt(density) : std::sqrt(2 * density);
    }
    return out;
}

// Triangular smoothing term by term.
std::vector<LD> ReferenceSmooth(const std::vector<LD>& x, int K)
{
    // Lines nearer than K to either end stay 0, because the kernel does not fit there.
    std::vector<LD> out(x.size(), 0);
    for (size_t j = size_t(K); j + size_t(K) < x.size(); ++j) {
        LD sum = 0;
        for (int d = -K; d <= K; ++d)
            sum += LD(K - std::abs(d)) / K * x[size_t(long(j) + d)];
        out[j] = sum / K;
    }
    return out;
}

// Trapezoid over the lines first..last-1 whose frequency lies in [lo, hi].
LD ReferenceBand(const std::vector<LD>& v, size_t first, size_t last, LD spacing, LD lo, LD hi)
{
    // As in the program's scan, the first in-band line adds no area and each later one adds a
    // trapezoid to its predecessor.
    LD sum = 0, prev = 0;
    bool any = false;
    for (size_t k = first; k < last; ++k) {
        const LD f = LD(k) * spacing;
        if (f < lo || f > hi)
            continue;
        if (any)
            sum += (prev + v[k]) / 2 * spacing;
        prev = v[k];
        any = true;
    }
    return sum;
}

} // namespace

TEST(FftSpectra, SineAtALineIsAPhysicalDensityForEveryWindowAndSpectrumType)
{
    // Line N / 4 (0.5 Hz at 0.5 s): its mirror line lies half the spectrum away.
    const int N = 256, k = N / 4;
    const double phase = 0.7;
    std::vector<float> rri(N), bp(N);
    for (int i = 0; i < N; ++i) {
        const double x = std::sin(2 * std::numbers::pi * k * i / N + phase);
        rri[size_t(i)] = float(850 + 30 * x);
        bp[size_t(i)] = float(120 + 4 * x);
    }
    // Relative accuracy of each window's whole power (leakage of the mirror
    // line past the spectrum's ends).
    const double tolerance[FftWindowCount] = {1e-5, 1e-5, 1e-5, 1e-5, 1e-4, 1e-5,
                                              2e-2, 1e-5, 1e-5, 2e-2, 1e-4, 1e-5};
    for (const uint8_t edition : {uint8_t(0), uint8_t(1)}) {
        // A sine's variance is half its squared amplitude: RRI 30 ms (in s,
        // in ms in the QZ edition), pressure 4 mmHg.
        const double rriVariance = edition == 1 ? 450 : 0.00045, bpVariance = 8;
        const SpectralInput in = InputOf(rri, bp, 0.5, edition);
        for (int window = 0; window < FftWindowCount; ++window) {
            SCOPED_TRACE(testing::Message() << "edition " << int(edition) << ", window " << window);
            // Index 0 is unused so spectrum types 1..3 can index directly.
            FftResult byType[4];
            for (int type = 1; type <= 3; ++type) {
                byType[type] = Compute(in, type, window);
                ASSERT_TRUE(byType[type].Computable);
                EXPECT_EQ(byType[type].FFTWindowIndex, window);
                EXPECT_EQ(byType[type].FFTSpectrumType, type);
                ASSERT_EQ(byType[type].Length, N / 2);
            }
            const FftResult& power = byType[3];
            EXPECT_EQ(power.Frequency[size_t(k)], 0.5);
            for (const auto& [channel, variance] :
                 {std::pair{0, rriVariance}, std::pair{1, bpVariance}}) {
                SCOPED_TRACE(channel == 0 ? "RRI" : "BP");
                const FftChannel& p = channel == 0 ? power.RRI : power.BP;
                // The density integrates to the variance, whatever the window.
                double sum = 0;
                for (const double v : p.Spectrum)
                    sum += v * power.LineSpacing;
                EXPECT_NEAR(sum, variance, tolerance[window] * variance);
                // The amplitude density is sqrt(2) times the RMS density,
                // which is the root of the power density.
                const FftChannel& a = channel == 0 ? byType[1].RRI : byType[1].BP;
                const FftChannel& r = channel == 0 ? byType[2].RRI : byType[2].BP;
                for (const size_t line : {size_t(k - 1), size_t(k), size_t(k + 1), size_t(3)}) {
                    EXPECT_NEAR(a.Spectrum[line] * a.Spectrum[line] / 2, p.Spectrum[line],
                                1e-6 * p.Spectrum[k]);
                    EXPECT_NEAR(r.Spectrum[line] * r.Spectrum[line], p.Spectrum[line],
                                1e-6 * p.Spectrum[k]);
                }
                // Without a window the whole power stands at the sine's line.
                if (window == 0) {
                    // With no leakage one line carries all the power: 450 × 128 = 57600 in the QZ
                    // edition.
                    EXPECT_NEAR(p.Spectrum[size_t(k)], variance / power.LineSpacing,
                                1e-5 * variance / power.LineSpacing);
                }
            }
        }
    }
}

TEST(FftSpectra, BandPowersAgreeWithAnIndependentPeriodogram)
{
    const ResampledRecording rec = GeneratedRecording(17, 600, 0.5);
    const size_t N = 1024;
    // Between 1024 and 2047 samples, the transform length is 1024.
    ASSERT_GE(rec.count(), N);
    ASSERT_LT(rec.count(), 2 * N);
    struct Channel {
        const char* name;
        int series;
        bool rri;
    };
    for (const uint8_t edition : {uint8_t(0), uint8_t(1)}) {
        SpectralInput in = InputOf(rec.series[0], rec.series[2], 0.5, edition);
        in.NuLowLimit = 0.04;
        const LD uf = edition == 1 ? 1000 : 1;
        for (const ReferenceWindow& w : referenceWindows) {
            for (const int type : {1, 2, 3}) {
                // (1, 0) integrates raw lines; (7, 1) integrates the K = 7 smoothed lines.
                for (const auto& [K, source] : {std::pair{1, 0}, std::pair{7, 1}}) {
                    SCOPED_TRACE(testing::Message()
                                 << "edition " << int(edition) << ", " << w.name << ", type "
                                 << type << ", K " << K << ", source " << source);
                    const FftResult r = Compute(in, type, w.index, K, source);
                    ASSERT_EQ(r.FFTPoints, int(N));
                    // 1/(1024 × 0.5 s) = 1/512 Hz.
                    const LD spacing = 1 / (LD(N) * 0.5L);
                    EXPECT_NEAR(r.LineSpacing, double(spacing), 1e-15);
                    for (const Channel ch : {Channel{"RRI", 0, true}, Channel{"BP", 2, false}}) {
                        SCOPED_TRACE(ch.name);
                        const FftChannel& got = ch.rri ? r.RRI : r.BP;
                        std::vector<LD> samples(N);
                        for (size_t i = 0; i < N; ++i) {
                            const LD v = rec.series[size_t(ch.series)][i];
                            // The scaling cancels the reference's /100. A pressure of 120 becomes
                            // 1200, squared 1.44e6, and /100 gives 14400 = 120^2. RRI becomes uf^2
                            // v^2/1e6, undone by factor below.
                            samples[i] = ch.rri ? uf * v / 100 : v / 0.1L;
                        }
                        const std::vector<LD> d = ReferenceSpectrum(samples, w, type, 0.5L);
                        for (const size_t k : {size_t(1), size_t(40), size_t(200), N / 2 - 1})
                            EXPECT_NEAR(got.Spectrum[k], double(d[k]), 1e-6 * double(d[k]) + 1e-12);
                        // Bands integrate the power density whatever the type shown.
                        const std::vector<LD> pd = ReferenceSpectrum(samples, w, 3, 0.5L);
                        const std::vector<LD> v = source == 1 ? ReferenceSmooth(pd, K) : pd;
                        // Smoothed values exist only on lines K..N/2-K-1, so the band scan is
                        // limited to them.
                        const size_t first = source == 1 ? size_t(K) : 0;
                        const size_t last = source == 1 ? N / 2 - size_t(K) : N / 2;
                        // The n.u. base uses unsmoothed lines strictly above the limit: a line
                        // exactly on 0.04 Hz would be excluded. /100 turns p/nuBase into a
                        // percentage.
                        LD nuBase = 0;
                        for (size_t k = 0; k < N / 2; ++k)
                            if (LD(k) * spacing > 0.04L)
                                nuBase += pd[k];
                        nuBase *= spacing / 100;
                        EXPECT_NEAR(got.NuBase, double(nuBase), 1e-6 * double(nuBase));
                        // 1e6/uf^2 undoes the RRI sample scaling: 1e6 in the standard edition and
                        // 1 in QZ.
                        const LD factor = ch.rri ? 1e6L / (uf * uf) : 1;
                        for (size_t b = 0; b < BandCount; ++b) {
                            const LD p = ReferenceBand(v, first, last, spacing, in.Bands.BandMin[b],
                                                       in.Bands.BandMax[b]);
                            EXPECT_NEAR(got.BandPowerAbs[b], double(p * factor),
                                        1e-6 * double(p * factor))
                                << "band " << b;
                            EXPECT_NEAR(got.BandPowerNU[b], double(p / nuBase),
                                        1e-6 * double(p / nuBase))
                                << "band " << b;
                        }
                    }
                }
            }
        }
    }
}

TEST(FftSpectra, SmoothingInOnePassEqualsTheKernelTermByTerm)
{
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> u(-6, 2);
    std::vector<double> x(3000);
    for (double& v : x)
        v = std::pow(10.0, u(gen)); // values over eight decades, as spectra have
    std::vector<LD> xl(x.begin(), x.end());
    for (const int K : {1, 2, 3, 7, 50, 333}) {
        SCOPED_TRACE(K);
        const auto s = TriangularSmooth(x, K);
        const std::vector<LD> ref = ReferenceSmooth(xl, K);
        ASSERT_EQ(s.size(), x.size());
        for (size_t j = 0; j < x.size(); ++j) {
            // Near either end the kernel does not fit, so the value is n/a rather than 0, unlike
            // the reference's zeros.
            if (j < size_t(K) || j + size_t(K) >= x.size()) {
                EXPECT_FALSE(IsComputable(s[j])) << j;
                continue;
            }
            ASSERT_NEAR(s[j], double(ref[j]), 1e-12 * double(ref[j])) << j;
        }
        // K = 1 has the single weight 1, so the interior must be copied bit for bit.
        if (K == 1) {
            EXPECT_EQ(std::vector<double>(s.begin() + 1, s.end() - 1),
                      std::vector<double>(x.begin() + 1, x.end() - 1));
        }
    }
    // No smoothed value when the kernel does not fit.
    for (const int K : {0, -1, 1500, 100000}) {
        SCOPED_TRACE(K);
        for (const double v : TriangularSmooth(x, K))
            ASSERT_FALSE(IsComputable(v));
    }
}

TEST(FftSpectra, LinesTransformedAndTheirFrequencies)
{
    struct Case {
        size_t count;
        double step;
        int points;
    };
    // Points is the largest power of two not above the count: 129 and 255 give 128, and 1000 gives
    // 512.
    const Case cases[] = {{65, 0.5, 64},   {128, 0.5, 128}, {129, 0.5, 128},
                          {255, 0.5, 128}, {256, 0.5, 256}, {1000, 0.1, 512}};
    std::vector<float> rri(1000), bp(1000);
    for (size_t i = 0; i < rri.size(); ++i) {
        // The i % 13 term adds content that is not a pure sine, so lines are nonzero throughout.
        rri[i] = float(850 + 40 * std::sin(0.3 * double(i)) + (i % 13));
        bp[i] = float(110 + 5 * std::sin(0.2 * double(i)));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<float> r(rri.begin(), rri.begin() + long(c.count));
        const std::vector<float> b(bp.begin(), bp.begin() + long(c.count));
        const FftResult res = Compute(InputOf(r, b, c.step, 0), 3, 1);
        EXPECT_EQ(res.FFTPoints, c.points);
        EXPECT_DOUBLE_EQ(res.FFTSampleTime, c.points * c.step);
        EXPECT_EQ(res.Length, c.points / 2);
        EXPECT_DOUBLE_EQ(res.LineSpacing, 1 / (c.points * c.step));
        ASSERT_EQ(res.Frequency.size(), size_t(c.points / 2));
        for (size_t i = 0; i < res.Frequency.size(); ++i)
            ASSERT_NEAR(res.Frequency[i], double(i) / (c.points * c.step), 1e-12);
        // The top line is one spacing below Nyquist. For example, 127/128 Hz < 1.0 Hz at 0.5 s.
        EXPECT_LT(res.Frequency.back(), 0.5 / c.step);
    }
    // 65 samples at 0.5 s: 32 lines, 32 s, 0.03125 Hz apart.
    const std::vector<float> r(rri.begin(), rri.begin() + 65), b(bp.begin(), bp.begin() + 65);
    const FftResult small = Compute(InputOf(r, b, 0.5, 0), 3, 0);
    EXPECT_EQ(small.Length, 32);
    EXPECT_EQ(small.FFTSampleTime, 32);
    EXPECT_EQ(small.LineSpacing, 0.03125);
    // Too few samples: no spectrum, every band value n/a.
    const std::vector<float> seven(rri.begin(), rri.begin() + 7);
    // The test expects seven samples to give no spectrum, whichever window is chosen.
    const FftResult none = Compute(InputOf(seven, seven, 0.5, 0), 3, 11);
    EXPECT_FALSE(none.Computable);
    EXPECT_TRUE(none.RRI.Spectrum.empty());
    EXPECT_FALSE(IsComputable(none.RRI.BandPowerAbsTotal));
    EXPECT_FALSE(IsComputable(none.BP.BandPowerAbs[2]));
}

TEST(FftSpectra, BandScanTakesOnlyLinesInsideTheBand)
{
    const ResampledRecording rec = GeneratedRecording(4, 600, 0.5);
    SpectralInput in = InputOf(rec.series[0], rec.series[1], 0.5, 0);
    // Lines are 1/512 Hz apart: line 5 at 0.0098 Hz, line 10 at 0.0195 Hz.
    in.Bands.BandEnabled = {true, true, true, false, true};
    in.Bands.BandMin = {0.0, 0.0, 0.04, 0.15, 0.9};
    in.Bands.BandMax = {0.01, 0.03, 0.15, 0.4, 5.0};
    struct Case {
        int source;
        int K;
        BandLines ulf, vlf;
    };
    const Case cases[] = {
        {0, 10, {0, 6}, {0, 16}},
        // Smoothed values start at line K = 10, above the whole ULF band.
        {1, 10, {0, 0}, {10, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const FftResult r = Compute(in, 3, 1, c.K, c.source);
        for (const FftChannel* ch : {&r.RRI, &r.BP}) {
            EXPECT_EQ(ch->Lines[0].First, c.ulf.First);
            EXPECT_EQ(ch->Lines[0].Count, c.ulf.Count);
            EXPECT_EQ(ch->Lines[1].First, c.vlf.First);
            EXPECT_EQ(ch->Lines[1].Count, c.vlf.Count);
            if (c.ulf.Count == 0) {
                EXPECT_EQ(ch->BandPowerAbs[0], 0);
                EXPECT_FALSE(IsComputable(ch->BandPeakFreq[0]));
            }
            // The VHF band reaches past the top line: the scan ends there.
            const int top = c.source == 1 ? r.Length - c.K : r.Length;
            EXPECT_EQ(ch->Lines[4].First + ch->Lines[4].Count, top);
            // A disabled band has no lines, power 0 and no peak.
            EXPECT_EQ(ch->Lines[3].Count, 0);
            EXPECT_EQ(ch->BandPowerAbs[3], 0);
            EXPECT_EQ(ch->BandPowerNU[3], 0);
            EXPECT_FALSE(IsComputable(ch->BandPeakFreq[3]));
            // The peak is the band's largest value, the lowest line among equals.
            const auto& v = c.source == 1 ? ch->Smoothed : ch->Spectrum;
            const BandLines lf = ch->Lines[2];
            // max_element returns the first of equal maxima, i.e. the lowest line, which is the
            // rule the peak follows.
            const auto top2 =
                std::max_element(v.begin() + lf.First, v.begin() + lf.First + lf.Count);
            EXPECT_EQ(ch->BandPeakFreq[2], r.Frequency[size_t(top2 - v.begin())]);
            EXPECT_EQ(ch->BandPeakValue[2], *top2);
        }
    }
}

TEST(FftSpectra, NormalisedUnitsAndTheirLimit)
{
    const ResampledRecording rec = GeneratedRecording(6, 600, 0.5);
    SpectralInput in = InputOf(rec.series[0], rec.series[4], 0.5, 0);
    // This first run only supplies the line frequencies for the limit.
    const FftResult probe = Compute(in, 3, 1);
    // A limit exactly on a line leaves that line out.
    in.NuLowLimit = probe.Frequency[20];
    FftResult abs = Compute(in, 3, 1);
    double above = 0;
    for (size_t i = 21; i < abs.RRI.Spectrum.size(); ++i)
        above += abs.RRI.Spectrum[i];
    // The base is the power above the limit times the spacing, divided by 100, so that band/base
    // reads as a percentage.
    EXPECT_DOUBLE_EQ(abs.RRI.NuBase, above * abs.LineSpacing / 100);

    in.NormalizedUnits = true;
    FftResult nu = Compute(in, 3, 1);
    EXPECT_EQ(nu.RRI.NuDivisor, nu.RRI.NuBase);
    EXPECT_EQ(abs.RRI.NuDivisor, 1);
    EXPECT_DOUBLE_EQ(nu.RRI.Shown(30), abs.RRI.Spectrum[30] / abs.RRI.NuBase);
    // The axis maximum is divided by the base and rounded to a multiple of ten.
    EXPECT_EQ(nu.BP.SpectrumMax, 10 * std::nearbyint(abs.BP.SpectrumMax / (10 * abs.BP.NuBase)));
    for (size_t b = 0; b < BandCount; ++b) {
        EXPECT_EQ(nu.RRI.BandPowerAbs[b], abs.RRI.BandPowerAbs[b]);
        EXPECT_EQ(nu.RRI.BandPowerNU[b], abs.RRI.BandPowerNU[b]);
        EXPECT_EQ(nu.BP.BandPeakFreq[b], abs.BP.BandPeakFreq[b]);
    }

    // The limit at its maximum leaves no line above it at 0.5 s: n.u. are
    // n/a, absolute powers stay.
    in.NuLowLimit = 1.0;
    for (const bool normalized : {false, true}) {
        SCOPED_TRACE(normalized);
        in.NormalizedUnits = normalized;
        const FftResult top = Compute(in, 3, 1);
        for (const FftChannel* ch : {&top.RRI, &top.BP}) {
            EXPECT_FALSE(IsComputable(ch->NuBase));
            EXPECT_FALSE(IsComputable(ch->BandPowerNU[2]));
            EXPECT_FALSE(IsComputable(ch->BandPowerNUTotal));
            // Shown divides by NuDivisor, which is the n/a base only in n.u. mode.
            EXPECT_EQ(IsComputable(ch->Shown(5)), !normalized);
        }
        EXPECT_EQ(top.RRI.BandPowerAbs, abs.RRI.BandPowerAbs);
        // LF/HF still comes from the absolute powers.
        EXPECT_TRUE(IsComputable(top.RRI.Ratios.LFHF));
    }
}

TEST(FftSpectra, ConstantChannelsAndARecordingWithoutPressures)
{
    const ResampledRecording rec = GeneratedRecording(9, 600, 0.5);
    const std::vector<float> constant(rec.count(), 850.0f);
    const std::vector<float> noPressure(rec.count(), 0.0f);
    for (const int window : {0, 1, 11}) {
        SCOPED_TRACE(window);
        // Both series are constant, so every windowed block is zero once its mean is removed.
        const FftResult r = Compute(InputOf(constant, noPressure, 0.5, 0), 3, window);
        ASSERT_TRUE(r.Computable);
        for (const FftChannel* ch : {&r.RRI, &r.BP}) {
            for (const double v : ch->Spectrum)
                ASSERT_EQ(v, 0);
            EXPECT_EQ(ch->BandPowerAbsTotal, 0);
            EXPECT_FALSE(IsComputable(ch->NuBase));
            EXPECT_FALSE(IsComputable(ch->BandPowerNU[2]));
            EXPECT_FALSE(IsComputable(ch->BandPeakFreq[2]));
            EXPECT_FALSE(IsComputable(ch->Percent(2)));
            EXPECT_FALSE(IsComputable(ch->Ratios.LFHF));
            EXPECT_FALSE(IsComputable(ch->Ratios.LFShare));
        }
        // sqrt(0)/850 = 0. The pressure's mean is 0, and for it the test expects n/a instead.
        EXPECT_EQ(r.RRI.Ratios.CCVLF, 0);
        EXPECT_FALSE(IsComputable(r.BP.Ratios.CCVLF)); // a mean of 0 mmHg
    }
    // The pressure channel is computed whatever the RRI channel gives.
    SpectralInput in = InputOf(constant, rec.series[1], 0.5, 0);
    // HF is disabled, yet LF and its CCV are still expected for the pressure channel.
    in.Bands.BandEnabled[3] = false;
    const FftResult r = Compute(in, 3, 1);
    EXPECT_GT(r.BP.BandPowerAbs[2], 0);
    EXPECT_TRUE(IsComputable(r.BP.Ratios.CCVLF));
    EXPECT_DOUBLE_EQ(r.BP.Ratios.CCVLF, 100 * std::sqrt(r.BP.BandPowerAbs[2]) / in.MeanBP);
}

TEST(FftSpectra, EditionsScaleRRIAlike)
{
    // The same intervals give the same RRI band powers in both editions
    // (samples x 10 without a factor, or / 100 with 1e6); pressures alike.
    const ResampledRecording rec = GeneratedRecording(12, 600, 0.5);
    const FftResult std0 = Compute(InputOf(rec.series[0], rec.series[3], 0.5, 0), 3, 2);
    const FftResult qz = Compute(InputOf(rec.series[0], rec.series[3], 0.5, 1), 3, 2);
    // The QZ samples are 1000 times larger, so its RRI spectrum is 1000^2 = 1e6 times the standard
    // one, while band powers match.
    EXPECT_EQ(std0.FFTUnitFactor, 1);
    EXPECT_EQ(qz.FFTUnitFactor, 1000);
    for (size_t b = 0; b < BandCount; ++b) {
        EXPECT_NEAR(qz.RRI.BandPowerAbs[b], std0.RRI.BandPowerAbs[b],
                    1e-6 * std0.RRI.BandPowerAbs[b]);
        EXPECT_NEAR(qz.RRI.BandPowerNU[b], std0.RRI.BandPowerNU[b], 1e-6 * std0.RRI.BandPowerNU[b]);
        // Pressure is scaled alike in both editions, so its band powers match exactly.
        EXPECT_EQ(qz.BP.BandPowerAbs[b], std0.BP.BandPowerAbs[b]);
    }
    EXPECT_NEAR(qz.RRI.Spectrum[40], 1e6 * std0.RRI.Spectrum[40], 1e-6 * qz.RRI.Spectrum[40]);
}

// The lines are those the FFT analysis component gives for a power spectrum
// of the block (mean removed, window applied), bit for bit, calibrated into
// densities: for every window, for a few block lengths, for both channels,
// in both editions.
TEST(FftSpectra, LinesAreTheFftAnalysisComponentsPowerLines)
{
    const ResampledRecording rec = GeneratedRecording(31, 2400, 0.5);
    // These lengths give 8, 64 and 4096 points: the smallest, an odd count and a long block.
    for (const size_t length : {size_t(8), size_t(100), size_t(4096)}) {
        const std::vector<float> rri(rec.series[0].begin(), rec.series[0].begin() + long(length));
        const std::vector<float> bp(rec.series[1].begin(), rec.series[1].begin() + long(length));
        for (const uint8_t edition : {uint8_t(0), uint8_t(1)}) {
            const SpectralInput in = InputOf(rri, bp, 0.5, edition);
            for (int window = 0; window < FftWindowCount; ++window) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", edition "
                                                << int(edition) << ", window " << window);
                const FftResult r = Compute(in, 3, window);
                ASSERT_TRUE(r.Computable);
                // The component is built from the transform's length, duration and window, so its
                // density calibration can be compared exactly.
                test::FftComponentLines component(r.FFTPoints, r.FFTSampleTime, window);
                EXPECT_EQ(r.Calibration.PowerDensity, component.Density());
                for (const bool pressure : {false, true}) {
                    SCOPED_TRACE(pressure ? "BP" : "RRI");
                    // The callback feeds sample i through the same conversions the calibration
                    // applies: RRI depends on the edition, pressure does not.
                    const std::vector<double> lines = component.Lines([&](int i) {
                        return pressure ? FftCalibration::BPSample(bp[size_t(i)])
                                        : r.Calibration.RRISample(rri[size_t(i)]);
                    });
                    const TSpectrum& s = component.Spectrum();
                    ASSERT_EQ(s.Length, r.Length);
                    EXPECT_EQ(r.Calibration.FrequencySpan, s.FrequencySpan);
                    EXPECT_EQ(r.LineSpacing, s.FrequencySpan / s.Length);
                    const FftChannel& c = pressure ? r.BP : r.RRI;
                    for (int k = 0; k < r.Length; ++k)
                        ASSERT_EQ(c.Spectrum[size_t(k)], lines[size_t(k)]) << k;
                }
            }
        }
    }
}

TEST(FftSpectra, BuffersKeptBetweenComputationsCarryNoResultOver)
{
    // The window keeps its buffers; every computation must still equal
    // one made from nothing, whatever came before it.
    const ResampledRecording rec = GeneratedRecording(14, 600, 0.5);
    // The narrow input differs in length, enabled bands and units, so anything left over from it
    // would show in the next full step.
    const SpectralInput full = InputOf(rec.series[0], rec.series[1], 0.5, 0);
    const std::vector<float> shortRRI(rec.series[0].begin(), rec.series[0].begin() + 300);
    const std::vector<float> shortBP(rec.series[1].begin(), rec.series[1].begin() + 300);
    SpectralInput narrow = InputOf(shortRRI, shortBP, 0.5, 0);
    narrow.Bands.BandEnabled[1] = false;
    narrow.NormalizedUnits = true;
    struct Step {
        const SpectralInput* in;
        int type, window, K, source;
    };
    // The first and last steps are identical, so the last result must equal the first despite four
    // steps in between.
    const Step steps[] = {
        {&full, 3, 1, 5, 1},  {&narrow, 1, 1, 5, 0}, {&full, 2, 11, 3, 1},
        {&full, 3, 11, 3, 0}, {&narrow, 3, 9, 1, 1}, {&full, 3, 1, 5, 1},
    };
    // One object reused for every step; its buffers persist between calls.
    FftSpectra kept;
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        FftParams p;
        p.Input = *s.in;
        p.FFTSpectrumType = s.type;
        p.FFTWindowIndex = s.window;
        p.SmoothIndex = s.K;
        p.AreaSource = s.source;
        const FftResult a = kept.Compute(p);
        // A result made from nothing for the same parameters, used as the reference.
        const FftResult b = ComputeFftSpectra(p);
        EXPECT_EQ(a.FFTPoints, b.FFTPoints);
        for (const auto& [x, y] : {std::pair{&a.RRI, &b.RRI}, std::pair{&a.BP, &b.BP}}) {
            EXPECT_EQ(x->Spectrum, y->Spectrum);
            EXPECT_EQ(x->BandPowerAbs, y->BandPowerAbs);
            // n/a compares unequal to itself: compare what is computable.
            for (size_t i = 0; i < BandCount; ++i) {
                EXPECT_EQ(IsComputable(x->BandPeakFreq[i]), IsComputable(y->BandPeakFreq[i]));
                if (IsComputable(y->BandPeakFreq[i])) {
                    EXPECT_EQ(x->BandPeakFreq[i], y->BandPeakFreq[i]);
                }
            }
            EXPECT_EQ(x->NuBase, y->NuBase);
        }
    }
}
