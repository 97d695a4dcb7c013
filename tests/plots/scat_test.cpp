// ctest-labels: analysis-core noqt
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "plots/ScatCompute.h"
#include "support/AnalysisInputs.h"

using namespace qen;

namespace
{

// Builds RR intervals 0.8 s apart. When sbp is given, MBP is 25 below it, DBP 45 below it, and PP
// is a constant 45. Otherwise the pressures are left as a new TBeatSeries holds them, which the
// tests below treat as all 0.
std::unique_ptr<TBeatSeries> Beats(const std::vector<float>& rri,
                                   const std::vector<float>& sbp = {})
{
    auto b = std::make_unique<TBeatSeries>();
    for (size_t i = 0; i < rri.size(); ++i) {
        b->BeatTime[i] = 0.8f * float(i);
        b->BeatRRI[i] = rri[i];
        if (!sbp.empty()) {
            b->BeatSBP[i] = sbp[i];
            b->BeatMBP[i] = sbp[i] - 25;
            b->BeatDBP[i] = sbp[i] - 45;
            b->BeatPP[i] = 45;
        }
    }
    b->BeatLast = int32_t(rri.size()) - 1;
    return b;
}

// Manual scale limits, which AxisLimits shows are used only when autoScale is set false; otherwise
// the computation chooses its own axes.
ScatParams Limits()
{
    ScatParams p;
    p.rriScaleMin = 400;
    p.rriScaleMax = 1400;
    p.bpScaleMin = 20;
    p.bpScaleMax = 220;
    return p;
}

// Sample variance with divisor n - 1, in long double, used as an independent reference for the SD
// checks. It needs at least two values.
long double Var(const std::vector<long double>& v)
{
    long double m = 0, q = 0;
    for (auto x : v)
        m += x;
    m /= v.size();
    for (auto x : v)
        q += (x - m) * (x - m);
    return q / (v.size() - 1);
}

} // namespace

// Four beats make three pairs: (800, 840), (840, 820) and (820, 860). The differences 40, -20, 40
// have sample variance 1200, so SD1 = sqrt(1200 / 2). The sums 1640, 1660, 1680 have variance 400,
// so SD2 = sqrt(200). The expected values are 100 SD / 820 for the normalised ones, SD1 / SD2 =
// sqrt 3 for the ratio, its inverse for CSI, log10(16 SD1 SD2) = log10(5542.6) for CVI, and π SD1
// SD2 for the area.
TEST(Poincare, FourBeatWorkedExample)
{
    auto b = Beats({800, 840, 820, 860});
    const ScatSeries s = ComputePoincare(test::WholeRecording(*b), Limits()).series[SeriesId::RRI];
    EXPECT_EQ(s.pairs, 3);
    EXPECT_NEAR(s.centroid, 820, 1e-12); // the last beat is not in it
    EXPECT_NEAR(s.sd1, std::sqrt(600.0), 1e-12);
    EXPECT_NEAR(s.sd2, std::sqrt(200.0), 1e-12);
    EXPECT_NEAR(s.sd1Nu, 2.98718, 1e-5);
    EXPECT_NEAR(s.sd2Nu, 1.72465, 1e-5);
    EXPECT_NEAR(s.ratio, 1.73205, 1e-5);
    EXPECT_NEAR(s.csi, 0.57735, 1e-5);
    EXPECT_NEAR(s.cvi, 3.74371, 1e-5);
    EXPECT_NEAR(s.ellipseArea, 1088.28, 1e-2);
    // Regressing the second members 840, 820, 860 on the first members 800, 840, 820 gives sxy =
    // -400 and sxx = 800. That makes the slope -0.5 and the intercept 840 + 0.5 × 820 = 1250. The
    // residuals -10, -10 and 20 give SSE 600 and SEE sqrt(600 / (3 - 2)).
    EXPECT_NEAR(s.regression.slope, -0.5, 1e-12);
    EXPECT_NEAR(s.regression.intercept, 1250, 1e-9);
    EXPECT_NEAR(s.regression.r2, 0.25, 1e-12);
    EXPECT_NEAR(s.regression.see, std::sqrt(600.0), 1e-9);
    EXPECT_EQ(s.regression.count, 3);
}

// Constant steps of 10 put every pair on a line parallel to the identity line, with no spread
// across it. So SD1 is 0 and the ratio is 0, while CSI, SD2 over SD1, and CVI, a log of a zero
// product, are not computable.
TEST(Poincare, PairsOnALine)
{
    auto b = Beats({800, 810, 820, 830});
    const ScatSeries s = ComputePoincare(test::WholeRecording(*b), Limits()).series[SeriesId::RRI];
    EXPECT_EQ(s.sd1, 0); // every difference the same
    EXPECT_GT(s.sd2, 0);
    EXPECT_EQ(s.ratio, 0);
    EXPECT_FALSE(IsComputable(s.csi));
    EXPECT_FALSE(IsComputable(s.cvi));
    EXPECT_DOUBLE_EQ(s.regression.r2, 1);
    EXPECT_EQ(s.regression.see, 0);
}

TEST(Poincare, AgreesWithAnIndependentComputation)
{
    std::mt19937 gen(105);
    std::normal_distribution<double> d(900, 60);
    std::vector<float> rri, sbp;
    double prev = 900;
    // A first-order autoregression with a fixed seed makes successive values correlated. SBP
    // follows RR, so the pressure series have valid pairs too.
    for (int i = 0; i < 5001; ++i) {
        prev = 0.6 * prev + 0.4 * d(gen); // correlated successive values
        rri.push_back(float(prev));
        sbp.push_back(float(120 + (prev - 900) / 10));
    }
    auto b = Beats(rri, sbp);
    // Beats 1000 to 4100 inclusive give 3100 pairs, because beat 4100 is only a second member.
    const int firstBeat = 1000, lastBeat = 4100; // 3100 pairs
    const ScatResult r = ComputePoincare(test::InputOver(*b, firstBeat, lastBeat), Limits());
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const auto& X = b->Series(k);
        std::vector<long double> first, second, diff, sum;
        for (int i = firstBeat; i < lastBeat; ++i) {
            first.push_back(X[size_t(i)]);
            second.push_back(X[size_t(i) + 1]);
            diff.push_back((long double)X[size_t(i) + 1] - X[size_t(i)]);
            sum.push_back((long double)X[size_t(i) + 1] + X[size_t(i)]);
        }
        const ScatSeries& s = r.series[SeriesOfNumber(k)];
        ASSERT_EQ(s.pairs, 3100);
        // SD1 = sqrt(var(diff) / 2); SD2 along the line of identity.
        EXPECT_NEAR(s.sd1, std::sqrt(Var(diff) / 2), 1e-9 * s.sd1);
        EXPECT_NEAR(s.sd2, std::sqrt(Var(sum) / 2), 1e-9 * s.sd2);
        // The rotation keeps the total variance of the pairs.
        EXPECT_NEAR(s.sd1 * s.sd1 + s.sd2 * s.sd2, double(Var(first) + Var(second)),
                    1e-9 * s.sd2 * s.sd2);
        // The centroid is the mean of the first members only.
        long double c = 0;
        for (auto x : first)
            c += x;
        c /= first.size();
        EXPECT_NEAR(s.centroid, double(c), 1e-9 * double(c));
        EXPECT_NEAR(s.sd1Nu, 100 * s.sd1 / double(c), 1e-9);

        // Least squares of each value on the one before.
        long double mx = 0, my = 0, sxx = 0, sxy = 0, syy = 0;
        for (size_t i = 0; i < first.size(); ++i) {
            mx += first[i];
            my += second[i];
        }
        mx /= first.size();
        my /= first.size();
        for (size_t i = 0; i < first.size(); ++i) {
            sxx += (first[i] - mx) * (first[i] - mx);
            syy += (second[i] - my) * (second[i] - my);
            sxy += (first[i] - mx) * (second[i] - my);
        }
        const long double B = sxy / sxx, A = my - B * mx;
        long double sse = 0;
        for (size_t i = 0; i < first.size(); ++i)
            sse += (second[i] - A - B * first[i]) * (second[i] - A - B * first[i]);
        EXPECT_EQ(s.regression.count, 3100);
        EXPECT_NEAR(s.regression.slope, double(B), 1e-9);
        EXPECT_NEAR(s.regression.intercept, double(A), 1e-9 * std::fabs(double(A)) + 1e-9);
        EXPECT_NEAR(s.regression.r2, double(sxy * sxy / (sxx * syy)), 1e-9);
        // SEE divides the residual sum by pairs - 2, the regression's degrees of freedom.
        EXPECT_NEAR(s.regression.see, double(std::sqrt(sse / (first.size() - 2))), 1e-9 * s.sd1);
    }
}

TEST(Poincare, PlotGeometry)
{
    const double C = 800, SD1 = 10, SD2 = 20;
    const ScatGeometry g = PoincareGeometry(C, SD1, SD2, 3000);
    ASSERT_EQ(g.sd2Segment.size(), 2u);
    EXPECT_NEAR(g.sd2Segment[1].x, 814.142, 1e-3);
    EXPECT_NEAR(g.sd2Segment[1].y, 814.142, 1e-3);
    ASSERT_EQ(g.sd1Segment.size(), 2u);
    EXPECT_NEAR(g.sd1Segment[0].x, 792.929, 1e-3);
    EXPECT_NEAR(g.sd1Segment[0].y, 807.071, 1e-3);
    EXPECT_DOUBLE_EQ(g.sd1Segment[1].x, 800);
    ASSERT_EQ(g.crossLine.size(), 2u);
    EXPECT_NEAR(g.crossLine[0].x, 778.787, 1e-3);
    EXPECT_NEAR(g.crossLine[0].y, 821.213, 1e-3);
    EXPECT_NEAR(g.crossLine[1].x, 821.213, 1e-3);
    EXPECT_NEAR(g.crossLine[1].y, 778.787, 1e-3);
    ASSERT_EQ(g.identity.size(), 2u);
    EXPECT_EQ(g.identity[1].x, 3000);
    // The identity line's end follows the last argument, with both coordinates equal.
    EXPECT_EQ(PoincareGeometry(C, SD1, SD2, 500).identity[1].y, 500);

    // The ellipse: 999 points per half (1000 when the running t rounds
    // short of its end) plus its two ends, split
    // into parts that are each a function of x, all on the ellipse.
    const std::vector<const std::vector<PlotPoint>*> upper = {&g.ellipseUpperRising,
                                                              &g.ellipseUpperFalling};
    const std::vector<const std::vector<PlotPoint>*> lower = {&g.ellipseLowerRising,
                                                              &g.ellipseLowerFalling};
    for (const auto& half : {upper, lower}) {
        const size_t n = half[0]->size() + half[1]->size();
        EXPECT_TRUE(n == 1001 || n == 1002) << n; // the two ends belong to both halves
    }
    bool hasLeft = false, hasRight = false;
    for (const auto* part : {&g.ellipseUpperRising, &g.ellipseUpperFalling, &g.ellipseLowerRising,
                             &g.ellipseLowerFalling}) {
        ASSERT_FALSE(part->empty());
        for (size_t i = 0; i < part->size(); ++i) {
            const PlotPoint q = (*part)[i];
            if (i > 0) {
                // Each part rises or stays level in x, so it can be drawn as a function of x.
                EXPECT_GE(q.x, (*part)[i - 1].x);
            }
            // along and across rotate a point by 45° about the centroid, so every ellipse point
            // must satisfy along² / SD2² + across² / SD1² = 1.
            const double along = (q.x - C + q.y - C) / std::sqrt(2.0);
            const double across = (q.y - q.x) / std::sqrt(2.0);
            EXPECT_NEAR(along * along / (SD2 * SD2) + across * across / (SD1 * SD1), 1.0, 1e-9);
            // The ellipse's ends on the identity line, at 800 ∓ 20 / sqrt 2 = 785.858 and 814.142,
            // must be among the points.
            hasLeft |= std::fabs(q.x - 785.858) < 1e-3 && std::fabs(q.y - 785.858) < 1e-3;
            hasRight |= std::fabs(q.x - 814.142) < 1e-3 && std::fabs(q.y - 814.142) < 1e-3;
        }
    }
    EXPECT_TRUE(hasLeft);
    EXPECT_TRUE(hasRight);
    // Upper points lie above the line of identity, lower ones below.
    for (const auto& q : g.ellipseUpperRising)
        EXPECT_GE(q.y - q.x, -1e-9);
    for (const auto& q : g.ellipseLowerFalling)
        EXPECT_LE(q.y - q.x, 1e-9);
}

TEST(Poincare, AxisLimits)
{
    // Second members from 700 to 900 ms.
    auto b = Beats({750, 700, 800, 900, 850});
    ScatParams p = Limits();
    const ScatAxis a = ComputePoincare(test::WholeRecording(*b), p).series[SeriesId::RRI].axis;
    EXPECT_DOUBLE_EQ(a.min, 690);
    EXPECT_DOUBLE_EQ(a.max, 910.5);
    EXPECT_NEAR(a.increment, 44.1, 1e-12);

    p.autoScale = false;
    const ScatResult manual = ComputePoincare(test::WholeRecording(*b), p);
    EXPECT_EQ(manual.series[SeriesId::RRI].axis.min, 400);
    EXPECT_EQ(manual.series[SeriesId::RRI].axis.max, 1400);
    EXPECT_EQ(manual.series[SeriesId::MBP].axis.min, 20);
    EXPECT_EQ(manual.series[SeriesId::MBP].axis.max, 220);
    EXPECT_DOUBLE_EQ(manual.series[SeriesId::MBP].axis.increment, 40);
}

TEST(Poincare, RecordingWithoutPressures)
{
    std::vector<float> rri;
    // RR values 800 to 859. RRI is fully computable, while each pressure series yields no
    // statistics but still a finite axis and no ellipse.
    for (int i = 0; i < 200; ++i)
        rri.push_back(float(800 + (i * 17) % 60));
    auto b = Beats(rri); // pressures all 0
    const ScatResult r = ComputePoincare(test::WholeRecording(*b), Limits());
    EXPECT_TRUE(IsComputable(r.series[SeriesId::RRI].sd1Nu));
    EXPECT_TRUE(IsComputable(r.series[SeriesId::RRI].cvi));
    EXPECT_TRUE(IsComputable(r.series[SeriesId::RRI].regression.see));
    for (int k = 2; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const ScatSeries& s = r.series[SeriesOfNumber(k)];
        // Zero pressures are missing readings: no pair.
        EXPECT_FALSE(IsComputable(s.centroid));
        EXPECT_FALSE(IsComputable(s.sd1));
        EXPECT_FALSE(IsComputable(s.sd1Nu));
        EXPECT_FALSE(IsComputable(s.sd2Nu));
        EXPECT_FALSE(IsComputable(s.ratio));
        EXPECT_FALSE(IsComputable(s.csi));
        EXPECT_FALSE(IsComputable(s.cvi));
        EXPECT_FALSE(IsComputable(s.regression.slope));
        EXPECT_FALSE(IsComputable(s.regression.r2));
        EXPECT_LT(s.axis.min, s.axis.max); // a plot with some extent
        EXPECT_TRUE(std::isfinite(s.axis.increment));
        EXPECT_TRUE(s.geometry.ellipseUpperRising.empty());
    }
}

// Ranges are inclusive beat indices, giving last - first pairs. One pair has a centroid but no SD,
// which would be a sample variance of a single difference. Two pairs give the SDs, and the SEE,
// which divides by pairs - 2, needs three.
TEST(Poincare, ShortRanges)
{
    auto b = Beats({800, 840, 820, 860, 830});
    struct Case {
        int first, last;
        int pairs;
        bool centroid, sd, see;
    };
    const Case cases[] = {
        {2, 2, 0, false, false, false}, // one beat: no pair
        {2, 1, 0, false, false, false}, // empty range
        {2, 3, 1, true, false, false},  {1, 3, 2, true, true, false}, {0, 3, 3, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        const ScatSeries s =
            ComputePoincare(test::InputOver(*b, c.first, c.last), Limits()).series[SeriesId::RRI];
        EXPECT_EQ(s.pairs, c.pairs);
        EXPECT_EQ(IsComputable(s.centroid), c.centroid);
        EXPECT_EQ(IsComputable(s.sd1), c.sd);
        EXPECT_EQ(IsComputable(s.sd2Nu), c.sd);
        EXPECT_EQ(IsComputable(s.regression.see), c.see);
        EXPECT_TRUE(std::isfinite(s.axis.min) && std::isfinite(s.axis.max));
        EXPECT_EQ(s.geometry.identity.size(), 2u);
    }
}

// Every one of MaxBeats beats holds a value from 800 to 900. The range from 149000 to the last
// beat gives MaxBeats - 1 - 149000 pairs, all of them in the regression.
TEST(Poincare, WholeFullRecording)
{
    // Beats beyond number 150,000 are part of the range like any other.
    std::vector<float> rri(MaxBeats);
    for (size_t i = 0; i < rri.size(); ++i)
        rri[i] = float(800 + (i * 7919) % 101);
    auto b = Beats(rri);
    const ScatSeries s =
        ComputePoincare(test::InputOver(*b, 149000), Limits()).series[SeriesId::RRI];
    EXPECT_EQ(s.pairs, MaxBeats - 1 - 149000);
    EXPECT_EQ(s.regression.count, s.pairs);
    EXPECT_TRUE(IsComputable(s.sd1) && IsComputable(s.regression.r2));
}
