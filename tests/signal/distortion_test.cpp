// ctest-labels: dsp-periphery noqt
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "signal/Dsp.h"

using namespace qen;

namespace
{

// A spectrum of the given lines, one line per hertz, with marks at the
// given (frequency, amplitude) pairs in the selected list.
void Fill(TSpectrum& s, const std::vector<double>& lines,
          const std::vector<std::pair<double, double>>& marks, int peakWidth = 6)
{
    s.SetLength(static_cast<int>(lines.size()));
    s.SetSampleTime(1.0);
    for (size_t i = 0; i < lines.size(); ++i)
        s.Data[i] = lines[i];
    s.SetPeakWidth(peakWidth);
    s.MarkList().Clear();
    for (const auto& [f, a] : marks) {
        TMarkRecord m;
        m.Frequency = f;
        m.Amplitude = a;
        s.MarkList().Add(m);
    }
}

std::vector<double> Frequencies(const TMarkList& marks)
{
    std::vector<double> f;
    for (int i = 0; i < marks.Count(); ++i)
        f.push_back(marks[i].Frequency);
    return f;
}

// Reference sums over the lines, decided line by line: which lines count
// as noise for a measure, given the marks' ranges lo..hi sorted by
// frequency. first(i, lo1), between(i, hi, lo) and last(i, hin) say whether
// line i lies in the range below the first mark, between two marks and
// above the last mark.
struct Reference {
    long double sum = 0;
    long double squares = 0;
    long double magnitudes = 0;
    int count = 0;
};

Reference NoiseLines(const TSpectrum& s, std::vector<double> freqs,
                     const std::function<bool(long long, long long)>& first,
                     const std::function<bool(long long, long long, long long)>& between,
                     const std::function<bool(long long, long long)>& last)
{
    std::sort(freqs.begin(), freqs.end());
    std::vector<long long> lo, hi;
    for (double f : freqs) {
        lo.push_back(std::llrint(f - s.PeakWidth / 2.0));
        hi.push_back(std::llrint(f + s.PeakWidth / 2.0));
    }
    Reference r;
    for (long long i = 0; i < s.Length; ++i) {
        bool noise = first(i, lo.front()) || last(i, hi.back());
        for (size_t k = 0; k + 1 < lo.size(); ++k)
            noise = noise || between(i, hi[k], lo[k + 1]);
        if (!noise)
            continue;
        const long double v = s.Data[i];
        r.squares += v * v;
        r.magnitudes += std::fabs(v);
        ++r.count;
    }
    return r;
}

} // namespace

TEST(Distortion, THDOfAFundamentalAndTwoHarmonics)
{
    TSpectrum s;
    // The fundamental is the lowest mark wherever it stands in the list.
    Fill(s, std::vector<double>(64, 0.0), {{20, 0.1}, {10, 1.0}, {30, 0.1}});
    s.THD(25);
    EXPECT_NEAR(s.THDValue, 14.142, 5e-4);
    EXPECT_EQ(Frequencies(s.MarkList()), (std::vector<double>{10, 20, 30}));
    s.THD(2); // the fundamental and one harmonic
    EXPECT_NEAR(s.THDValue, 10, 1e-12);
    s.THD(1);
    EXPECT_EQ(s.THDValue, 0);

    Fill(s, std::vector<double>(64, 0.0), {{10, 0}, {20, 0.1}});
    s.THD(25); // no fundamental to divide by
    EXPECT_EQ(s.THDValue, 0);
}

TEST(Distortion, SFDR)
{
    TSpectrum s;
    Fill(s, std::vector<double>(64, 0.0), {{40, 0.01}, {10, 1.0}, {20, 0.001}});
    s.SFDR();
    EXPECT_NEAR(s.SFDRValue, 40, 1e-9);
    EXPECT_EQ(Frequencies(s.MarkList()), (std::vector<double>{10, 20, 40}));
    Fill(s, std::vector<double>(64, 0.0), {{10, 1.0}});
    s.SFDR();
    EXPECT_EQ(s.SFDRValue, 0);
    Fill(s, std::vector<double>(64, 0.0), {{10, 1.0}, {20, 0}});
    s.SFDR();
    EXPECT_EQ(s.SFDRValue, 0);
}

// The noise measures against sums decided line by line, with marks inside,
// at the edges of and beyond the spectrum.
TEST(Distortion, NoiseMeasuresAgainstLineByLineSums)
{
    std::mt19937 rng(1705);
    std::uniform_real_distribution<double> noise(0.001, 0.01);
    const std::vector<std::vector<std::pair<double, double>>> markSets = {
        {{100, 1.0}, {200, 0.2}, {300, 0.05}},
        {{1, 1.0}, {50, 0.3}},              // reaching below line 0
        {{10, 0.5}, {254, 1.0}},            // reaching beyond the last line
        {{60, 1.0}, {62, 0.4}, {300, 0.1}}, // overlapping ranges; one far beyond
        {{128, 1.0}},
        {{-20, 0.3}, {128, 1.0}, {400, 0.2}}, // marks off the spectrum
    };
    for (size_t set = 0; set < markSets.size(); ++set) {
        SCOPED_TRACE(set);
        std::vector<double> lines(256);
        for (auto& v : lines)
            v = noise(rng);
        std::vector<double> freqs;
        long double power = 0, largest = 0, others = 0;
        for (const auto& [f, a] : markSets[set]) {
            freqs.push_back(f);
            power += a * a;
            largest = std::max<long double>(largest, a);
        }
        others = power - largest * largest;
        TSpectrum s;

        // THD+N: 0..lo1-1, hi..lo between marks, hin..end; all squared.
        Fill(s, lines, markSets[set]);
        const Reference thdn = NoiseLines(
            s, freqs, [](auto i, auto lo) { return i <= lo - 1; },
            [](auto i, auto hi, auto lo) { return i >= hi && i <= lo; },
            [](auto i, auto hi) { return i >= hi; });
        s.THDNoise();
        EXPECT_NEAR(s.THDNoiseValue, std::sqrt(thdn.squares + others) * 100 / largest, 1e-9);
        // Left sorted by amplitude.
        for (int i = 1; i < s.MarkList().Count(); ++i)
            EXPECT_LE(s.MarkList()[i - 1].Amplitude, s.MarkList()[i].Amplitude);

        // SNR over the same lines, as a ratio of powers.
        Fill(s, lines, markSets[set]);
        s.SNR();
        EXPECT_NEAR(s.SNRValue, 10 * std::log10(power / thdn.squares), 1e-9);
        for (int i = 1; i < s.MarkList().Count(); ++i)
            EXPECT_LE(s.MarkList()[i - 1].Frequency, s.MarkList()[i].Frequency);

        // SINAD: the lines strictly between the ranges.
        Fill(s, lines, markSets[set]);
        const Reference sinad = NoiseLines(
            s, freqs, [](auto i, auto lo) { return i <= lo - 1; },
            [](auto i, auto hi, auto lo) { return i >= hi + 1 && i <= lo - 1; },
            [](auto i, auto hi) { return i >= hi + 1; });
        s.SINAD();
        EXPECT_NEAR(s.SINADValue, 20 * std::log10(largest / std::sqrt(sinad.squares + others)),
                    1e-9);
        for (int i = 1; i < s.MarkList().Count(); ++i)
            EXPECT_LE(s.MarkList()[i - 1].Frequency, s.MarkList()[i].Frequency);

        // Noise floor: the mean magnitude of the lines summed.
        Fill(s, lines, markSets[set]);
        const Reference nf = NoiseLines(
            s, freqs, [](auto i, auto lo) { return i <= lo; },
            [](auto i, auto hi, auto lo) { return i >= hi && i <= lo; },
            [](auto i, auto hi) { return i >= hi; });
        ASSERT_GT(nf.count, 0);
        s.NoiseFloor();
        EXPECT_NEAR(s.NoiseFloorValue, 20 * std::log10(nf.magnitudes / (largest * nf.count)), 1e-9);
    }
}

TEST(Distortion, MeasuresThatCannotBeComputedGiveZero)
{
    struct Case {
        const char* name;
        std::vector<double> lines;
        std::vector<std::pair<double, double>> marks;
    };
    const Case cases[] = {
        {"no marks", std::vector<double>(32, 0.5), {}},
        {"no noise", std::vector<double>(32, 0.0), {{10, 1.0}, {20, 0.1}}},
        {"marks cover every line", std::vector<double>(8, 0.5), {{2, 1.0}, {5, 0.1}}},
        {"no lines", {}, {{2, 1.0}, {5, 0.1}}},
        {"largest mark 0", std::vector<double>(32, 0.5), {{10, 0.0}, {20, 0.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrum s;
        Fill(s, c.lines, c.marks);
        s.THDValue = s.THDNoiseValue = s.SNRValue = s.SINADValue = s.SFDRValue = s.NoiseFloorValue =
            7;
        s.THDNoise();
        s.SNR();
        s.SINAD();
        s.NoiseFloor();
        for (double v : {s.SNRValue, s.NoiseFloorValue})
            EXPECT_EQ(v, 0);
        if (c.marks.empty() || c.name == std::string("largest mark 0")) {
            EXPECT_EQ(s.THDNoiseValue, 0);
            EXPECT_EQ(s.SINADValue, 0);
        }
        for (double v : {s.THDNoiseValue, s.SINADValue})
            EXPECT_TRUE(std::isfinite(v));
    }
}
