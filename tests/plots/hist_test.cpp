// ctest-labels: analysis-core
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "plots/HistCompute.h"

using namespace qen;

namespace
{

std::unique_ptr<TBeatSeries> Beats(const std::vector<float>& rri, const std::vector<float>& bp = {})
{
    auto b = std::make_unique<TBeatSeries>();
    for (size_t i = 0; i < rri.size(); ++i) {
        b->BeatTime[i] = 0.8f * float(i);
        b->BeatRRI[i] = rri[i];
        const float v = bp.empty() ? 0.0f : bp[i];
        b->BeatSBP[i] = v;
        b->BeatMBP[i] = v;
        b->BeatDBP[i] = v;
        b->BeatPP[i] = v;
    }
    b->BeatLast = int32_t(rri.size()) - 1;
    return b;
}

HistParams Params(const TBeatSeries& b, double w, double mn, double mx)
{
    HistParams p;
    p.FirstBeat = 0;
    p.LastBeat = b.BeatLast;
    p.SampleTotal = 1000;
    p.RRIClassWidth = w;
    p.RRIAxisMin = mn;
    p.RRIAxisMax = mx;
    p.BPClassWidth = 2;
    p.BPAxisMin = 0;
    p.BPAxisMax = 200;
    return p;
}

// The bar of v by the comparisons of the class definition, bar by bar.
std::vector<int64_t> BruteCounts(const std::vector<float>& xs, const HistSeries& s)
{
    std::vector<int64_t> c(size_t(s.BarCount), 0);
    const double w = s.ClassWidth;
    for (float x : xs)
        for (size_t j = 0; j < c.size(); ++j)
            if (s.BinCenter[j] - w / 2 <= x && x < s.BinCenter[j] + w / 2)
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

TEST(Histogram, ClassesOfTheWorkedExample)
{
    auto b = Beats({700, 1189.9f, 612.4f, 1187.6f});
    const HistResult r = ComputeHistogram(*b, Params(*b, 20, 612.4, 1187.6));
    const HistSeries& s = r.Series[1];
    EXPECT_DOUBLE_EQ(s.LowerBound, 600);
    EXPECT_DOUBLE_EQ(s.UpperBound, 1200);
    ASSERT_EQ(s.BarCount, 30);
    ASSERT_EQ(s.BinCenter.size(), 31u);
    EXPECT_DOUBLE_EQ(s.BinCenter[0], 600);
    EXPECT_DOUBLE_EQ(s.BinCenter[29], 1180);
    EXPECT_DOUBLE_EQ(s.BinCenter[30], 1200); // set, but no bar
    EXPECT_DOUBLE_EQ(s.AxisMin, 590);
    EXPECT_DOUBLE_EQ(s.AxisMax, 1190);
    EXPECT_DOUBLE_EQ(s.AxisIncrement, 60);
    EXPECT_EQ(HistGridText(s, 11, 3), "20.0000");
    EXPECT_EQ(s.BinCount[29], 2); // 1189.9 and 1187.6 in the last bar
    EXPECT_EQ(s.Counted, 4);
}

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
        auto b = Beats({float(c.mn), float(c.mx), float((c.mn + c.mx) / 2)});
        const HistSeries s = ComputeHistogram(*b, Params(*b, c.w, c.mn, c.mx)).Series[1];
        EXPECT_DOUBLE_EQ(s.LowerBound, c.L);
        EXPECT_DOUBLE_EQ(s.UpperBound, c.U);
        EXPECT_EQ(s.BarCount, c.n);
        EXPECT_EQ(s.BinCenter.size(), size_t(c.n) + 1);
        EXPECT_EQ(s.Counted, 3); // the range's extremes are always counted
        EXPECT_NEAR(s.AxisMax, s.BinCenter.back() - c.w / 2, 1e-9);
    }

    // A value on a lower edge counts in that bar; on its upper edge, in the next.
    auto b = Beats({610, 630, 629.999f});
    const HistSeries s = ComputeHistogram(*b, Params(*b, 20, 612.4, 1187.6)).Series[1];
    EXPECT_EQ(s.BinCount[0], 0);
    EXPECT_EQ(s.BinCount[1], 2); // 610 and 629.999 in [610, 630)
    EXPECT_EQ(s.BinCount[2], 1); // 630
}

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
        const HistSeries s = ComputeHistogram(*b, Params(*b, w, mn, mx)).Series[1];
        EXPECT_EQ(s.BinCount, BruteCounts(xs, s));
        EXPECT_EQ(Sum(s.BinCount), int64_t(xs.size()));
        double shares = 0, bars = 0;
        for (size_t j = 0; j < s.BinShare.size(); ++j) {
            shares += s.BinShare[j];
            bars += s.Bars[j].y;
            EXPECT_EQ(s.Bars[j].x, s.BinCenter[j]);
        }
        EXPECT_NEAR(shares, 1.0, 1e-12);
        EXPECT_NEAR(bars, 1000.0, 1e-9);
        EXPECT_NEAR(s.VariabilityIndex, 1000.0 / s.PeakHeight, 1e-9);
    }
}

TEST(Histogram, Moments)
{
    struct Case {
        std::vector<float> x;
        double mean, sd, sem, unc, disp, skew, kurt;
    };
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
        const HistSeries s = ComputeHistogram(*b, Params(*b, 1, 0, 1000)).Series[1];
        EXPECT_EQ(s.N, int32_t(c.x.size()));
        EXPECT_NEAR(s.Mean, c.mean, 1e-6);
        EXPECT_NEAR(s.SD, c.sd, 1e-6);
        EXPECT_NEAR(s.SEM, c.sem, 1e-6);
        EXPECT_NEAR(s.Uncertainty, c.unc, 1e-6);
        EXPECT_NEAR(s.Dispersion, c.disp, 1e-6);
        EXPECT_NEAR(s.Skewness, c.skew, 1e-6);
        EXPECT_NEAR(s.Kurtosis, c.kurt, 1e-6);
    }
}

TEST(Histogram, NormalCurveAndPeak)
{
    // Mean 1000 and SD 50 (two values), S = 1000, w = 20; the curve's points
    // lie every 5 units from L = 600 to U = 1600.
    const float d = float(50 / std::sqrt(2.0));
    auto b = Beats({1000 - d, 1000 + d});
    const HistSeries s = ComputeHistogram(*b, Params(*b, 20, 600, 1590)).Series[1];
    ASSERT_NEAR(s.SD, 50, 1e-4);
    EXPECT_NEAR(s.FxUpper, 159.576912, 2e-4);
    ASSERT_EQ(s.Curve.size(), 200u);
    EXPECT_DOUBLE_EQ(s.Curve.front().x, 605);
    EXPECT_DOUBLE_EQ(s.Curve.back().x, 1600);
    EXPECT_DOUBLE_EQ(s.Curve[79].x, 1000);
    EXPECT_NEAR(s.Curve[79].y, 159.576912, 2e-4);
    // One SD away, with the curve's base 2.7182 (e would give 96.788290).
    EXPECT_DOUBLE_EQ(s.Curve[89].x, 1050);
    EXPECT_NEAR(s.Curve[89].y, 96.789747, 2e-4);
    // Two beats in two bars: each drawn 500 high, above the curve's peak.
    EXPECT_DOUBLE_EQ(s.PeakHeight, 500);
    EXPECT_DOUBLE_EQ(s.HeadRoom.y, 600);
    EXPECT_DOUBLE_EQ(s.VariabilityIndex, 2);
    EXPECT_NEAR(RealPower(2.7182, -0.5), std::exp(-0.5 * std::log(2.7182)), 1e-15);
    EXPECT_DOUBLE_EQ(IntegerPower(2, 10), 1024);
    EXPECT_DOUBLE_EQ(IntegerPower(2, -2), 0.25);
    EXPECT_DOUBLE_EQ(RealPower(3, -2), 1.0 / 9);
}

TEST(Histogram, ModeAndStatisticsMarks)
{
    // Two bars with two beats each: the mode is the lower centre.
    auto b = Beats({700, 702, 760, 761, 800});
    HistParams p = Params(*b, 20, 650, 850);
    p.Median[1] = 760;
    const HistSeries s = ComputeHistogram(*b, p).Series[1];
    EXPECT_DOUBLE_EQ(s.Mode, 700);
    ASSERT_EQ(s.Marks.size(), 5u);
    const double P = s.PeakHeight;
    EXPECT_STREQ(s.Marks[0].label, "Mean");
    EXPECT_DOUBLE_EQ(s.Marks[0].y, 1.18 * P);
    EXPECT_STREQ(s.Marks[1].label, "-STd. Dev.");
    EXPECT_DOUBLE_EQ(s.Marks[1].x, s.Mean - s.SD);
    EXPECT_STREQ(s.Marks[3].label, "Mode");
    EXPECT_DOUBLE_EQ(s.Marks[3].x, 700);
    EXPECT_DOUBLE_EQ(s.Marks[3].y, 1.06 * P);
    EXPECT_STREQ(s.Marks[4].label, "Median");
    EXPECT_DOUBLE_EQ(s.Marks[4].x, 760);
    EXPECT_EQ(s.Marks[4].colour, 0x008000u);
    EXPECT_EQ(HistGridText(s, 4, 2), "760.00");
}

TEST(Histogram, BloodPressureSeriesShareTheirClasses)
{
    std::vector<float> rri(50, 800), bp;
    for (int i = 0; i < 50; ++i)
        bp.push_back(60.0f + float(i));
    auto b = Beats(rri, bp);
    for (int i = 0; i < 50; ++i) {
        b->BeatSBP[size_t(i)] += 50;
        b->BeatPP[size_t(i)] -= 30;
    }
    HistParams p = Params(*b, 20, 700, 900);
    p.BPClassWidth = 5;
    p.BPAxisMin = 28.5;
    p.BPAxisMax = 160.2;
    for (int k = 1; k <= 5; ++k)
        p.Median[size_t(k)] = 10.0 * k;
    const HistResult r = ComputeHistogram(*b, p);
    for (int k = 3; k <= 5; ++k) {
        EXPECT_EQ(r.Series[size_t(k)].BinCenter, r.Series[2].BinCenter);
        EXPECT_EQ(r.Series[size_t(k)].BarCount, r.Series[2].BarCount);
        EXPECT_EQ(Sum(r.Series[size_t(k)].BinCount), 50);
    }
    EXPECT_STREQ(r.Series[5].MedianMark.label, "PP");
    EXPECT_DOUBLE_EQ(r.Series[5].MedianMark.x, 50);
    EXPECT_DOUBLE_EQ(r.Series[5].MedianMark.y, 1.18 * r.Series[5].PeakHeight);

    const TextTable t = HistClassTableBP(r, '.');
    const size_t n = size_t(r.Series[2].BarCount);
    ASSERT_EQ(t.size(), n + 2);
    EXPECT_EQ(t[0], (std::vector<std::string>{" BP", "SBP Quant.", "MBP Quant.", "DBP Quant.",
                                              "PP Quant."}));
    EXPECT_EQ(t[1][0], "22.5"); // first centre 25
    EXPECT_EQ(t[n + 1][0], "No. of Bars=");
    EXPECT_EQ(t[n + 1][4], std::to_string(n));
    for (size_t j = 1; j <= n; ++j)
        EXPECT_EQ(t[j][2], std::to_string(r.Series[3].BinCount[j - 1]));

    const TextTable rt = HistClassTableRRI(r, '.');
    EXPECT_EQ(rt[0], (std::vector<std::string>{"   RR", "Quantity"}));
    EXPECT_EQ(rt.back()[1], std::to_string(r.Series[1].BarCount));
}

TEST(Histogram, EdgeTexts)
{
    EXPECT_EQ(HistEdgeText(612.25, ','), "612,2");
    EXPECT_EQ(HistEdgeText(612.25, '.'), "612.25");
    EXPECT_EQ(HistEdgeText(612.5, ','), "612,5");
    EXPECT_EQ(HistEdgeText(600, ','), "600");
    // A first class reaching below 0 is listed from 0.
    auto b = Beats({1, 2, 3});
    const HistResult r = ComputeHistogram(*b, Params(*b, 20, 0, 30));
    EXPECT_EQ(HistClassTableRRI(r, '.')[1][0], "0");
}

TEST(Histogram, DamagedClassWidthFallsBackToTheDefault)
{
    auto b = Beats({700, 800, 900}, {80, 90, 100});
    for (double w : {0.0, -20.0, std::nan(""), 1e-9}) {
        SCOPED_TRACE(w);
        HistParams p = Params(*b, w, 650, 950);
        p.BPClassWidth = w;
        const HistResult r = ComputeHistogram(*b, p);
        EXPECT_TRUE(r.Series[1].WidthReplaced);
        EXPECT_EQ(r.Series[1].ClassWidth, DefaultRRIClassWidth);
        EXPECT_EQ(r.Series[2].ClassWidth, DefaultBPClassWidth);
        EXPECT_EQ(r.Series[1].Counted, 3);
    }
    // A far negative minimum leaves the classes starting one class below 0.
    HistParams p = Params(*b, 20, 650, 950);
    p.BPAxisMin = -1e9;
    p.BPAxisMax = 120;
    const HistSeries s = ComputeHistogram(*b, p).Series[2];
    EXPECT_FALSE(s.WidthReplaced);
    EXPECT_DOUBLE_EQ(s.LowerBound, -2);
    EXPECT_EQ(s.Counted, 3);
}

TEST(Histogram, ThousandsOfClassesAreSizedToTheData)
{
    std::vector<float> bp;
    for (int i = 0; i < 2000; ++i)
        bp.push_back(float(i) * 0.25f);
    auto b = Beats(std::vector<float>(2000, 800), bp);
    HistParams p = Params(*b, 20, 700, 900);
    p.BPClassWidth = 0.1;
    p.BPAxisMin = 0;
    p.BPAxisMax = 999.9;
    const HistSeries s = ComputeHistogram(*b, p).Series[2];
    EXPECT_GE(s.BarCount, 9999);
    EXPECT_EQ(s.BinCenter.size(), size_t(s.BarCount) + 1);
    EXPECT_EQ(Sum(s.BinCount), 2000);
}

TEST(Histogram, ValuesThatCannotBeComputed)
{
    // A recording without pressures: the BP spread measures are n/a, RRI is computed.
    std::vector<float> rri;
    for (int i = 0; i < 100; ++i)
        rri.push_back(float(760 + (i * 13) % 80));
    auto b = Beats(rri);
    HistParams p = Params(*b, 20, 700, 900);
    p.BPAxisMin = 0;
    p.BPAxisMax = 0;
    const HistResult r = ComputeHistogram(*b, p);
    EXPECT_TRUE(IsComputable(r.Series[1].Skewness));
    EXPECT_TRUE(IsComputable(r.Series[1].FxUpper));
    for (int k = 2; k <= 5; ++k) {
        const HistSeries& s = r.Series[size_t(k)];
        EXPECT_EQ(s.Mean, 0);
        EXPECT_EQ(s.SD, 0);
        EXPECT_FALSE(IsComputable(s.Dispersion));
        EXPECT_FALSE(IsComputable(s.Skewness));
        EXPECT_FALSE(IsComputable(s.Kurtosis));
        EXPECT_FALSE(IsComputable(s.FxUpper));
        EXPECT_TRUE(s.Curve.empty());
        EXPECT_EQ(s.Counted, 100);
        EXPECT_EQ(s.Mode, 0);
        EXPECT_EQ(HistGridText(s, 6, 3), "n/a");
    }

    // One beat, then none.
    auto one = Beats({800});
    const HistSeries s1 = ComputeHistogram(*one, Params(*one, 20, 700, 900)).Series[1];
    EXPECT_EQ(s1.Mean, 800);
    EXPECT_FALSE(IsComputable(s1.SD));
    EXPECT_FALSE(IsComputable(s1.Uncertainty));
    EXPECT_EQ(s1.Counted, 1);
    HistParams none = Params(*one, 20, 700, 900);
    none.LastBeat = -1;
    none.Median[1] = NotComputable();
    const HistSeries s0 = ComputeHistogram(*one, none).Series[1];
    EXPECT_EQ(s0.N, 0);
    EXPECT_FALSE(IsComputable(s0.Mean));
    EXPECT_FALSE(IsComputable(s0.Mode));
    EXPECT_FALSE(IsComputable(s0.VariabilityIndex));
    EXPECT_TRUE(s0.Marks.empty());

    // Manual limits that exclude every beat: no mode, nothing counted.
    // (Automatic ranges are widened to the beats, see AutomaticRangeCoversEveryBeat.)
    auto out = Beats({500, 510, 520});
    const HistSeries so = ComputeHistogram(*out, Params(*out, 20, 700, 900)).Series[1];
    EXPECT_EQ(so.Counted, 0);
    EXPECT_FALSE(IsComputable(so.Mode));
    EXPECT_TRUE(IsComputable(so.FxUpper));
}

TEST(Histogram, AutomaticRangeCoversEveryBeat)
{
    // Resampled extremes (the automatic value range) can miss a beat's
    // peak; every analysed beat is still counted, in every series.
    auto b = Beats({640, 700, 1230, 580, 905}, {55, 70, 171, 90, 100});
    HistParams p = Params(*b, 20, 612.4, 1187.6);
    p.BPAxisMin = 60;
    p.BPAxisMax = 160;
    p.RRIAutoRange = true;
    p.BPAutoRange = true;
    const HistResult r = ComputeHistogram(*b, p);
    EXPECT_DOUBLE_EQ(r.Series[1].LowerBound, 580);
    EXPECT_DOUBLE_EQ(r.Series[1].UpperBound, 1240);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Sum(r.Series[size_t(k)].BinCount), 5);
        EXPECT_EQ(r.Series[size_t(k)].BinCenter, r.Series[k == 1 ? 1 : 2].BinCenter);
    }
    // With manual limits the same beats outside them are left out.
    p.RRIAutoRange = p.BPAutoRange = false;
    const HistResult m = ComputeHistogram(*b, p);
    EXPECT_EQ(m.Series[1].Counted, 3);
    EXPECT_EQ(m.Series[2].Counted, 3);
}
