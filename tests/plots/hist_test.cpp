// ctest-labels: analysis-core noqt
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "plots/HistCompute.h"
#include "support/AnalysisInputs.h"

using namespace qen;

namespace
{

// Builds a beat series from RR intervals, with beats 0.8 s apart and BeatLast set to the index of
// the last beat, so an empty list gives -1. When bp is given, SBP, MBP, DBP and PP all start equal
// to it, and callers shift single series afterwards. bp must then be at least as long as rri.
std::unique_ptr<TBeatSeries> Beats(const std::vector<float>& rri, const std::vector<float>& bp = {})
{
    auto b = std::make_unique<TBeatSeries>();
    for (size_t i = 0; i < rri.size(); ++i) {
        b->BeatTime[i] = 0.8f * float(i);
        b->BeatRRI[i] = rri[i];
        // Without pressures every pressure is 0, which the tests below treat as a missing reading,
        // so such a series has no computable BP statistics.
        const float v = bp.empty() ? 0.0f : bp[i];
        b->BeatSBP[i] = v;
        b->BeatMBP[i] = v;
        b->BeatDBP[i] = v;
        b->BeatPP[i] = v;
    }
    b->BeatLast = int32_t(rri.size()) - 1;
    return b;
}

// Every beat of the recording, bars scaled to 1000 samples.
AnalysisInput In(const TBeatSeries& b)
{
    return test::WholeRecording(b, 1000);
}

// Sets the RRI class width and value range under test and keeps BP fixed at width 2 over 0 to 200.
// Tests that probe BP overwrite those fields afterwards.
HistParams Params(double w, double mn, double mx)
{
    HistParams p;
    p.rriClassWidth = w;
    p.rriAxisMin = mn;
    p.rriAxisMax = mx;
    p.bpClassWidth = 2;
    p.bpAxisMin = 0;
    p.bpAxisMax = 200;
    return p;
}

// The bar of v by the comparisons of the class definition, bar by bar.
std::vector<int64_t> BruteCounts(const std::vector<float>& xs, const HistSeries& s)
{
    // One count per bar, so barCount entries rather than binCenter.size(), which holds one centre
    // more. A value belongs to bar j when it lies in the half-open class [centre - w/2, centre +
    // w/2); centre 620 with w 20 gives [610, 630). Values outside every class are not counted, so
    // the total can fall below xs.size().
    std::vector<int64_t> c(size_t(s.barCount), 0);
    const double w = s.classWidth;
    // Checks every value against every bar, independently of how ComputeHistogram finds a bar, so
    // an off-by-one at a class edge shows up as a differing count.
    for (float x : xs)
        for (size_t j = 0; j < c.size(); ++j)
            if (s.binCenter[j] - w / 2 <= x && x < s.binCenter[j] + w / 2)
                ++c[j];
    return c;
}

int64_t Sum(const std::vector<int64_t>& v)
{
    int64_t s = 0;
    for (auto x : v)
        s += x;
    return s;
}

} // namespace

// With w 20 the minimum 612.4 falls to the lower bound 600 and the maximum 1187.6 rises to 1200.
// The 30 bars have centres 600 to 1180, and the axis runs from the first bar's lower edge, 590, to
// the last bar's upper edge, 1190. 1189.9 lies below 1190, so it is counted in the last bar [1170,
// 1190) although it is above the range's maximum.
TEST(Histogram, ClassesOfTheWorkedExample)
{
    auto b = Beats({700, 1189.9f, 612.4f, 1187.6f});
    const HistResult r = ComputeHistogram(In(*b), Params(20, 612.4, 1187.6));
    const HistSeries& s = r.series[SeriesId::RRI];
    EXPECT_DOUBLE_EQ(s.lowerBound, 600);
    EXPECT_DOUBLE_EQ(s.upperBound, 1200);
    ASSERT_EQ(s.barCount, 30);
    ASSERT_EQ(s.binCenter.size(), 31u);
    EXPECT_DOUBLE_EQ(s.binCenter[0], 600);
    EXPECT_DOUBLE_EQ(s.binCenter[29], 1180);
    EXPECT_DOUBLE_EQ(s.binCenter[30], 1200); // set, but no bar
    EXPECT_DOUBLE_EQ(s.axisMin, 590);
    EXPECT_DOUBLE_EQ(s.axisMax, 1190);
    EXPECT_DOUBLE_EQ(s.axisIncrement, 60);
    EXPECT_EQ(HistGridText(s, 11, 3), "20.0000");
    EXPECT_EQ(s.binCount[29], 2); // 1189.9 and 1187.6 in the last bar
    EXPECT_EQ(s.counted, 4);
}

// Each case gives the class width, the value range, and the expected bounds L and U and bar count.
// In the negative case -5 / 20 rounds down to -1, so L is -20. The centres -20, 0 and 20 then give
// classes [-30, -10), [-10, 10) and [10, 30), which hold -5, 10 and 25. In the last case 1195 lies
// above 1190, the upper edge of the bar centred 1180, so a 31st bar centred 1200 holds it while U
// stays 1200.
TEST(Histogram, BoundsAndEdges)
{
    struct Case {
        const char* name;
        double w, mn, mx;
        double L, U;
        int n;
    };
    const Case cases[] = {
        {"minimum on a multiple is the first centre", 20, 600, 1187.6, 600, 1200, 30},
        {"maximum on a multiple is exceeded by one step", 20, 612.4, 1200, 600, 1220, 31},
        {"negative minimum starts one class below 0", 20, -5, 25, -20, 40, 3},
        {"maximum in the last half class gets its own bar", 20, 612.4, 1195, 600, 1200, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three beats, at the range's two ends and its midpoint, so counted == 3 shows that
        // neither extreme falls outside the classes.
        auto b = Beats({float(c.mn), float(c.mx), float((c.mn + c.mx) / 2)});
        const HistSeries s =
            ComputeHistogram(In(*b), Params(c.w, c.mn, c.mx)).series[SeriesId::RRI];
        EXPECT_DOUBLE_EQ(s.lowerBound, c.L);
        EXPECT_DOUBLE_EQ(s.upperBound, c.U);
        EXPECT_EQ(s.barCount, c.n);
        EXPECT_EQ(s.binCenter.size(), size_t(c.n) + 1);
        EXPECT_EQ(s.counted, 3); // the range's extremes are always counted
        // binCenter.back() is the centre past the last bar, so subtracting half a class gives the
        // last bar's upper edge; in the first case 1200 - 10 = 1190.
        EXPECT_NEAR(s.axisMax, s.binCenter.back() - c.w / 2, 1e-9);
    }

    // A value on a lower edge counts in that bar; on its upper edge, in the next.
    auto b = Beats({610, 630, 629.999f});
    // The range 612.4 to 1187.6 again puts bar 0 at [590, 610) and bar 1 at [610, 630). So 610
    // sits on bar 1's lower edge and 630 on bar 2's.
    const HistSeries s = ComputeHistogram(In(*b), Params(20, 612.4, 1187.6)).series[SeriesId::RRI];
    EXPECT_EQ(s.binCount[0], 0);
    EXPECT_EQ(s.binCount[1], 2); // 610 and 629.999 in [610, 630)
    EXPECT_EQ(s.binCount[2], 1); // 630
}

// Values are drawn with a fixed seed from a normal distribution around 850 and rounded to
// quarters, so many land exactly on the class edges of each tested width. The range passed is the
// data's own minimum and maximum, so every value is counted. Bar heights are shares scaled to the
// 1000 samples that In gives, and the variability index divides that 1000 by the peak height.
TEST(Histogram, CountsAgreeWithTheClassDefinitionAndSumToTheBeats)
{
    std::mt19937 gen(5);
    std::normal_distribution<double> rr(850, 90);
    std::vector<float> xs;
    for (int i = 0; i < 3000; ++i)
        xs.push_back(float(std::round(rr(gen) * 4) / 4)); // many values on edges
    float mn = xs[0], mx = xs[0];
    for (float x : xs) {
        mn = std::min(mn, x);
        mx = std::max(mx, x);
    }
    auto b = Beats(xs);
    for (double w : {20.0, 5.0, 12.5, 1.0}) {
        SCOPED_TRACE(w);
        const HistSeries s = ComputeHistogram(In(*b), Params(w, mn, mx)).series[SeriesId::RRI];
        EXPECT_EQ(s.binCount, BruteCounts(xs, s));
        EXPECT_EQ(Sum(s.binCount), int64_t(xs.size()));
        double shares = 0, bars = 0;
        for (size_t j = 0; j < s.binShare.size(); ++j) {
            shares += s.binShare[j];
            bars += s.bars[j].y;
            EXPECT_EQ(s.bars[j].x, s.binCenter[j]);
        }
        EXPECT_NEAR(shares, 1.0, 1e-12);
        EXPECT_NEAR(bars, 1000.0, 1e-9);
        EXPECT_NEAR(s.variabilityIndex, 1000.0 / s.peakHeight, 1e-9);
    }
}

// The expected values use a sample SD with divisor n - 1, but skewness and kurtosis from moments
// divided by n, with 3 taken off the kurtosis. For 1, 2, 3, 4: SD = sqrt(5/3), SEM = SD / 2,
// uncertainty = 2 SEM and dispersion = SD / mean. Deviations of 0.5 and 1.5 give m2 = 1.25 and m4
// = 2.5625, so 2.5625 / 1.5625 - 3 = -1.36.
TEST(Histogram, Moments)
{
    struct Case {
        std::vector<float> x;
        double mean, sd, sem, unc, disp, skew, kurt;
    };
    // In the second case the deviations from 632 are -32, -32, -12, 8 and 68, with squares summing
    // to 6880. So SD = sqrt(6880 / 4) = 41.472883, and the third moment 247680 / 5 = 49536 divided
    // by 1376^1.5 gives 0.970495.
    const Case cases[] = {
        {{1, 2, 3, 4}, 2.5, 1.290994, 0.645497, 1.290994, 0.516398, 0, -1.36},
        {{600, 600, 620, 640, 700},
         632,
         41.472883,
         18.547237,
         37.094474,
         0.065622,
         0.970495,
         -0.517307},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mean);
        auto b = Beats(c.x);
        // Width 1 over 0 to 1000 keeps every value of both cases inside the classes.
        const HistSeries s = ComputeHistogram(In(*b), Params(1, 0, 1000)).series[SeriesId::RRI];
        EXPECT_EQ(s.n, int32_t(c.x.size()));
        EXPECT_NEAR(s.mean, c.mean, 1e-6);
        EXPECT_NEAR(s.sd, c.sd, 1e-6);
        EXPECT_NEAR(s.sem, c.sem, 1e-6);
        EXPECT_NEAR(s.uncertainty, c.unc, 1e-6);
        EXPECT_NEAR(s.dispersion, c.disp, 1e-6);
        EXPECT_NEAR(s.skewness, c.skew, 1e-6);
        EXPECT_NEAR(s.kurtosis, c.kurt, 1e-6);
    }
}

TEST(Histogram, NormalCurveAndPeak)
{
    // Mean 1000 and SD 50 (two values), S = 1000, w = 20; the curve's points
    // lie every 5 units from L = 600 to U = 1600.
    const float d = float(50 / std::sqrt(2.0));
    auto b = Beats({1000 - d, 1000 + d});
    const HistSeries s = ComputeHistogram(In(*b), Params(20, 600, 1590)).series[SeriesId::RRI];
    ASSERT_NEAR(s.sd, 50, 1e-4);
    // The expected height at the mean is S w / (SD sqrt(2π)) = 20000 / 125.331 = 159.577.
    EXPECT_NEAR(s.fxUpper, 159.576912, 2e-4);
    // (1600 - 605) / 5 + 1 = 200 points, so index 79 is 605 + 79 × 5 = 1000 and index 89 is 1050.
    ASSERT_EQ(s.curve.size(), 200u);
    EXPECT_DOUBLE_EQ(s.curve.front().x, 605);
    EXPECT_DOUBLE_EQ(s.curve.back().x, 1600);
    EXPECT_DOUBLE_EQ(s.curve[79].x, 1000);
    EXPECT_NEAR(s.curve[79].y, 159.576912, 2e-4);
    // One SD away, with the curve's base 2.7182 (e would give 96.788290).
    EXPECT_DOUBLE_EQ(s.curve[89].x, 1050);
    EXPECT_NEAR(s.curve[89].y, 96.789747, 2e-4);
    // Two beats in two bars: each drawn 500 high, above the curve's peak.
    EXPECT_DOUBLE_EQ(s.peakHeight, 500);
    EXPECT_DOUBLE_EQ(s.headRoom.y, 600);
    // 1000 / 500: the bar scale over the peak height, as in the counts test.
    EXPECT_DOUBLE_EQ(s.variabilityIndex, 2);
    // RealPower is checked against exp(y log x). IntegerPower takes a negative exponent as a
    // reciprocal, so 2^-2 = 0.25.
    EXPECT_NEAR(RealPower(2.7182, -0.5), std::exp(-0.5 * std::log(2.7182)), 1e-15);
    EXPECT_DOUBLE_EQ(IntegerPower(2, 10), 1024);
    EXPECT_DOUBLE_EQ(IntegerPower(2, -2), 0.25);
    EXPECT_DOUBLE_EQ(RealPower(3, -2), 1.0 / 9);
}

TEST(Histogram, ModeAndStatisticsMarks)
{
    // Two bars with two beats each: the mode is the lower centre.
    auto b = Beats({700, 702, 760, 761, 800});
    // The range 650 to 850 starts the classes at 640, which puts 700 and 702 in [690, 710) and 760
    // and 761 in [750, 770), while 800 stands alone.
    HistParams p = Params(20, 650, 850);
    // The median is taken from the parameters, not from the beats, so its mark's x is expected at
    // exactly this 760.
    p.median[SeriesId::RRI] = 760;
    const HistSeries s = ComputeHistogram(In(*b), p).series[SeriesId::RRI];
    EXPECT_DOUBLE_EQ(s.mode, 700);
    ASSERT_EQ(s.marks.size(), 5u);
    const double P = s.peakHeight;
    // The marks come in a fixed order: Mean, -SD, one entry left unchecked, Mode and Median. Their
    // heights are multiples of the peak height.
    EXPECT_STREQ(s.marks[0].label, "Mean");
    EXPECT_DOUBLE_EQ(s.marks[0].y, 1.18 * P);
    EXPECT_STREQ(s.marks[1].label, "-STd. Dev.");
    EXPECT_DOUBLE_EQ(s.marks[1].x, s.mean - s.sd);
    EXPECT_STREQ(s.marks[3].label, "Mode");
    EXPECT_DOUBLE_EQ(s.marks[3].x, 700);
    EXPECT_DOUBLE_EQ(s.marks[3].y, 1.06 * P);
    EXPECT_STREQ(s.marks[4].label, "Median");
    EXPECT_DOUBLE_EQ(s.marks[4].x, 760);
    EXPECT_EQ(s.marks[4].colour, 0x008000u);
    EXPECT_EQ(HistGridText(s, 4, 2), "760.00");
}

TEST(Histogram, BloodPressureSeriesShareTheirClasses)
{
    std::vector<float> rri(50, 800), bp;
    for (int i = 0; i < 50; ++i)
        bp.push_back(60.0f + float(i));
    auto b = Beats(rri, bp);
    // SBP becomes 110 to 159 and PP 30 to 79, while MBP and DBP keep 60 to 109. The four series
    // cover different ranges yet must share one set of classes.
    for (int i = 0; i < 50; ++i) {
        b->BeatSBP[size_t(i)] += 50;
        b->BeatPP[size_t(i)] -= 30;
    }
    HistParams p = Params(20, 700, 900);
    p.bpClassWidth = 5;
    p.bpAxisMin = 28.5;
    p.bpAxisMax = 160.2;
    // The medians are 10 k for series 1 to 5, so PP, series 5, gets its median mark at 50.
    for (int k = 1; k <= 5; ++k)
        p.median[SeriesOfNumber(k)] = 10.0 * k;
    const HistResult r = ComputeHistogram(In(*b), p);
    for (int k = 3; k <= 5; ++k) {
        EXPECT_EQ(r.series[SeriesOfNumber(k)].binCenter, r.series[SeriesId::SBP].binCenter);
        EXPECT_EQ(r.series[SeriesOfNumber(k)].barCount, r.series[SeriesId::SBP].barCount);
        EXPECT_EQ(Sum(r.series[SeriesOfNumber(k)].binCount), 50);
    }
    EXPECT_STREQ(r.series[SeriesId::PP].medianMark.label, "PP");
    EXPECT_DOUBLE_EQ(r.series[SeriesId::PP].medianMark.x, 50);
    EXPECT_DOUBLE_EQ(r.series[SeriesId::PP].medianMark.y, 1.18 * r.series[SeriesId::PP].peakHeight);

    const TextTable t = HistClassTableBP(r, '.');
    const size_t n = size_t(r.series[SeriesId::SBP].barCount);
    // A header row, one row per bar, and a closing row with the bar count.
    ASSERT_EQ(t.size(), n + 2);
    EXPECT_EQ(t[0], (std::vector<std::string>{" BP", "SBP Quant.", "MBP Quant.", "DBP Quant.",
                                              "PP Quant."}));
    // With w 5 the minimum 28.5 falls to the first centre 25, and the table lists each class by
    // its lower edge, 25 - 2.5.
    EXPECT_EQ(t[1][0], "22.5"); // first centre 25
    EXPECT_EQ(t[n + 1][0], "No. of Bars=");
    EXPECT_EQ(t[n + 1][4], std::to_string(n));
    for (size_t j = 1; j <= n; ++j)
        EXPECT_EQ(t[j][2], std::to_string(r.series[SeriesId::MBP].binCount[j - 1]));

    const TextTable rt = HistClassTableRRI(r, '.');
    EXPECT_EQ(rt[0], (std::vector<std::string>{"   RR", "Quantity"}));
    EXPECT_EQ(rt.back()[1], std::to_string(r.series[SeriesId::RRI].barCount));
}

TEST(Histogram, EdgeTexts)
{
    EXPECT_EQ(HistEdgeText(612.25, ','), "612,2");
    EXPECT_EQ(HistEdgeText(612.25, '.'), "612.25");
    EXPECT_EQ(HistEdgeText(612.5, ','), "612,5");
    EXPECT_EQ(HistEdgeText(600, ','), "600");
    // A first class reaching below 0 is listed from 0.
    auto b = Beats({1, 2, 3});
    // The range 0 to 30 makes 0 the first centre, so the first class starts at -10, which the RRI
    // table prints as 0.
    const HistResult r = ComputeHistogram(In(*b), Params(20, 0, 30));
    EXPECT_EQ(HistClassTableRRI(r, '.')[1][0], "0");
}

TEST(Histogram, DamagedClassWidthFallsBackToTheDefault)
{
    auto b = Beats({700, 800, 900}, {80, 90, 100});
    // Zero, negative, NaN and 1e-9 widths are each replaced by the defaults for both RRI and BP,
    // and all three beats are still counted.
    for (double w : {0.0, -20.0, std::nan(""), 1e-9}) {
        SCOPED_TRACE(w);
        HistParams p = Params(w, 650, 950);
        p.bpClassWidth = w;
        const HistResult r = ComputeHistogram(In(*b), p);
        EXPECT_TRUE(r.series[SeriesId::RRI].widthReplaced);
        EXPECT_EQ(r.series[SeriesId::RRI].classWidth, DefaultRRIClassWidth);
        EXPECT_EQ(r.series[SeriesId::SBP].classWidth, DefaultBPClassWidth);
        EXPECT_EQ(r.series[SeriesId::RRI].counted, 3);
    }
    // A far negative minimum leaves the classes starting one class below 0.
    HistParams p = Params(20, 650, 950);
    // With BP width 2 a minimum of -1e9 would reach far below 0. The classes start at -2 instead,
    // one class below 0, and the pressures 80 to 100 are all counted.
    p.bpAxisMin = -1e9;
    p.bpAxisMax = 120;
    const HistSeries s = ComputeHistogram(In(*b), p).series[SeriesId::SBP];
    EXPECT_FALSE(s.widthReplaced);
    EXPECT_DOUBLE_EQ(s.lowerBound, -2);
    EXPECT_EQ(s.counted, 3);
}

TEST(Histogram, ThousandsOfClassesAreSizedToTheData)
{
    std::vector<float> bp;
    for (int i = 0; i < 2000; ++i)
        bp.push_back(float(i) * 0.25f);
    auto b = Beats(std::vector<float>(2000, 800), bp);
    // Pressures 0 to 499.75 in quarter steps, at width 0.1 over 0 to 999.9, call for about 999.9 /
    // 0.1 classes. The test expects at least 9999, with every nonzero value counted.
    HistParams p = Params(20, 700, 900);
    p.bpClassWidth = 0.1;
    p.bpAxisMin = 0;
    p.bpAxisMax = 999.9;
    const HistSeries s = ComputeHistogram(In(*b), p).series[SeriesId::SBP];
    EXPECT_GE(s.barCount, 9999);
    EXPECT_EQ(s.binCenter.size(), size_t(s.barCount) + 1);
    EXPECT_EQ(Sum(s.binCount), 1999); // the first value, 0, is a missing reading
}

TEST(Histogram, ValuesThatCannotBeComputed)
{
    // A recording without pressures: the BP spread measures are n/a, RRI is computed.
    std::vector<float> rri;
    for (int i = 0; i < 100; ++i)
        rri.push_back(float(760 + (i * 13) % 80));
    // The RR values 760 to 839 lie inside 700 to 900, so the RRI statistics are computable while
    // every pressure stays 0.
    auto b = Beats(rri);
    HistParams p = Params(20, 700, 900);
    p.bpAxisMin = 0;
    p.bpAxisMax = 0;
    const HistResult r = ComputeHistogram(In(*b), p);
    EXPECT_TRUE(IsComputable(r.series[SeriesId::RRI].skewness));
    EXPECT_TRUE(IsComputable(r.series[SeriesId::RRI].fxUpper));
    for (int k = 2; k <= 5; ++k) {
        const HistSeries& s = r.series[SeriesOfNumber(k)];
        // Zero pressures are missing readings.
        EXPECT_FALSE(IsComputable(s.mean));
        EXPECT_FALSE(IsComputable(s.sd));
        EXPECT_FALSE(IsComputable(s.dispersion));
        EXPECT_FALSE(IsComputable(s.skewness));
        EXPECT_FALSE(IsComputable(s.kurtosis));
        EXPECT_FALSE(IsComputable(s.fxUpper));
        EXPECT_TRUE(s.curve.empty());
        EXPECT_EQ(s.counted, 0);
        EXPECT_FALSE(IsComputable(s.mode));
        // The grid cell of a value that cannot be computed reads n/a.
        EXPECT_EQ(HistGridText(s, 6, 3), "n/a");
    }

    // One beat, then none.
    auto one = Beats({800});
    const HistSeries s1 = ComputeHistogram(In(*one), Params(20, 700, 900)).series[SeriesId::RRI];
    EXPECT_EQ(s1.mean, 800);
    // A single beat has a mean but no sample SD, since the divisor n - 1 is 0, and so it has no
    // uncertainty either.
    EXPECT_FALSE(IsComputable(s1.sd));
    EXPECT_FALSE(IsComputable(s1.uncertainty));
    EXPECT_EQ(s1.counted, 1);
    HistParams none = Params(20, 700, 900);
    none.median[SeriesId::RRI] = NotComputable();
    const HistSeries s0 =
        ComputeHistogram(test::InputOver(*one, 0, -1, 0, 0, 0, 1000), none).series[SeriesId::RRI];
    EXPECT_EQ(s0.n, 0);
    EXPECT_FALSE(IsComputable(s0.mean));
    EXPECT_FALSE(IsComputable(s0.mode));
    EXPECT_FALSE(IsComputable(s0.variabilityIndex));
    EXPECT_TRUE(s0.marks.empty());

    // Manual limits that exclude every beat: no mode, nothing counted.
    // (Automatic ranges are widened to the beats, see AutomaticRangeCoversEveryBeat.)
    auto out = Beats({500, 510, 520});
    const HistSeries so = ComputeHistogram(In(*out), Params(20, 700, 900)).series[SeriesId::RRI];
    EXPECT_EQ(so.counted, 0);
    EXPECT_FALSE(IsComputable(so.mode));
    // fxUpper stays computable with nothing counted, as the beats' SD still is.
    EXPECT_TRUE(IsComputable(so.fxUpper));
}

TEST(Histogram, AutomaticRangeCoversEveryBeat)
{
    // Resampled extremes (the automatic value range) can miss a beat's
    // peak; every analysed beat is still counted, in every series.
    auto b = Beats({640, 700, 1230, 580, 905}, {55, 70, 171, 90, 100});
    HistParams p = Params(20, 612.4, 1187.6);
    p.bpAxisMin = 60;
    p.bpAxisMax = 160;
    // With both ranges automatic, the RRI classes widen from 600 to 1200 out to 580 to 1240 to
    // take 580 and 1230. Each pressure series keeps SBP's classes and counts all five beats.
    p.rriAutoRange = true;
    p.bpAutoRange = true;
    const HistResult r = ComputeHistogram(In(*b), p);
    EXPECT_DOUBLE_EQ(r.series[SeriesId::RRI].lowerBound, 580);
    EXPECT_DOUBLE_EQ(r.series[SeriesId::RRI].upperBound, 1240);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Sum(r.series[SeriesOfNumber(k)].binCount), 5);
        EXPECT_EQ(r.series[SeriesOfNumber(k)].binCenter,
                  r.series[k == 1 ? SeriesId::RRI : SeriesId::SBP].binCenter);
    }
    // With manual limits the same beats outside them are left out.
    p.rriAutoRange = p.bpAutoRange = false;
    // With the same range set manually, 580 and 1230 are left out of RRI, which leaves 640, 700
    // and 905.
    const HistResult m = ComputeHistogram(In(*b), p);
    EXPECT_EQ(m.series[SeriesId::RRI].counted, 3);
    EXPECT_EQ(m.series[SeriesId::SBP].counted, 3);
}

TEST(Histogram, AutomaticRangeIsWidenedOnlyForBeatsOutsideEveryClass)
{
    // The classes follow the value range step by step; the beats' own
    // extremes move them only where a beat would otherwise be left out.
    struct Case {
        std::vector<float> rri;
        double mn, mx;
        double L, U;
        int32_t n;
    };
    // In the second case the minimum 650 gives L 640 and 28 bars, with centres 640 to 1180. 631
    // lies in [630, 650), so nothing moves. 612 lies below 630, so L drops to 600, the multiple of
    // 20 below it. 1190 sits on the upper edge of the bar centred 1180, so a 29th bar centred 1200
    // is added.
    const Case cases[] = {
        {{700, 800, 900}, 612.4, 1187.6, 600, 1200, 30},
        {{700, 800, 900}, 650, 1187.6, 640, 1200, 28},
        // A beat in the lower half of the first class is in it already.
        {{631, 800}, 650, 1187.6, 640, 1200, 28},
        // Below it: down to that beat's class.
        {{612, 800}, 650, 1187.6, 600, 1200, 30},
        // At the top edge of the last bar: up to that beat's class.
        {{800, 1190}, 650, 1187.6, 640, 1200, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mn);
        SCOPED_TRACE(c.rri.front());
        auto b = Beats(c.rri);
        HistParams p = Params(20, c.mn, c.mx);
        p.rriAutoRange = true;
        const HistSeries s = ComputeHistogram(In(*b), p).series[SeriesId::RRI];
        EXPECT_DOUBLE_EQ(s.lowerBound, c.L);
        EXPECT_DOUBLE_EQ(s.upperBound, c.U);
        EXPECT_EQ(s.barCount, c.n);
        EXPECT_EQ(s.counted, int64_t(c.rri.size()));
        // Every beat must sit in the bar the class definition gives it, not just add to the right
        // total.
        EXPECT_EQ(BruteCounts(c.rri, s), s.binCount);
    }
}
