// ctest-labels: analysis-core
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "plots/ScatCompute.h"

using namespace qen;

namespace
{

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

ScatParams Range(const TBeatSeries& b)
{
    ScatParams p;
    p.FirstBeat = 0;
    p.LastBeat = b.BeatLast;
    p.RRIScaleMin = 400;
    p.RRIScaleMax = 1400;
    p.BPScaleMin = 20;
    p.BPScaleMax = 220;
    return p;
}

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

TEST(Poincare, FourBeatWorkedExample)
{
    auto b = Beats({800, 840, 820, 860});
    const ScatSeries s = ComputePoincare(*b, Range(*b)).Series[1];
    EXPECT_EQ(s.Pairs, 3);
    EXPECT_NEAR(s.Centroid, 820, 1e-12); // the last beat is not in it
    EXPECT_NEAR(s.SD1, std::sqrt(600.0), 1e-12);
    EXPECT_NEAR(s.SD2, std::sqrt(200.0), 1e-12);
    EXPECT_NEAR(s.SD1Nu, 2.98718, 1e-5);
    EXPECT_NEAR(s.SD2Nu, 1.72465, 1e-5);
    EXPECT_NEAR(s.Ratio, 1.73205, 1e-5);
    EXPECT_NEAR(s.CSI, 0.57735, 1e-5);
    EXPECT_NEAR(s.CVI, 3.74371, 1e-5);
    EXPECT_NEAR(s.EllipseArea, 1088.28, 1e-2);
    EXPECT_NEAR(s.Regression.B, -0.5, 1e-12);
    EXPECT_NEAR(s.Regression.A, 1250, 1e-9);
    EXPECT_NEAR(s.Regression.R2, 0.25, 1e-12);
    EXPECT_NEAR(s.Regression.SEE, std::sqrt(600.0), 1e-9);
    EXPECT_EQ(s.Regression.N, 3);
}

TEST(Poincare, PairsOnALine)
{
    auto b = Beats({800, 810, 820, 830});
    const ScatSeries s = ComputePoincare(*b, Range(*b)).Series[1];
    EXPECT_EQ(s.SD1, 0); // every difference the same
    EXPECT_GT(s.SD2, 0);
    EXPECT_EQ(s.Ratio, 0);
    EXPECT_FALSE(IsComputable(s.CSI));
    EXPECT_FALSE(IsComputable(s.CVI));
    EXPECT_DOUBLE_EQ(s.Regression.R2, 1);
    EXPECT_EQ(s.Regression.SEE, 0);
}

TEST(Poincare, AgreesWithAnIndependentComputation)
{
    std::mt19937 gen(105);
    std::normal_distribution<double> d(900, 60);
    std::vector<float> rri, sbp;
    double prev = 900;
    for (int i = 0; i < 5001; ++i) {
        prev = 0.6 * prev + 0.4 * d(gen); // correlated successive values
        rri.push_back(float(prev));
        sbp.push_back(float(120 + (prev - 900) / 10));
    }
    auto b = Beats(rri, sbp);
    ScatParams p = Range(*b);
    p.FirstBeat = 1000;
    p.LastBeat = 4100; // 3100 pairs
    const ScatResult r = ComputePoincare(*b, p);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const auto& X = b->Series(k);
        std::vector<long double> first, second, diff, sum;
        for (int i = p.FirstBeat; i < p.LastBeat; ++i) {
            first.push_back(X[size_t(i)]);
            second.push_back(X[size_t(i) + 1]);
            diff.push_back((long double)X[size_t(i) + 1] - X[size_t(i)]);
            sum.push_back((long double)X[size_t(i) + 1] + X[size_t(i)]);
        }
        const ScatSeries& s = r.Series[size_t(k)];
        ASSERT_EQ(s.Pairs, 3100);
        // SD1 = sqrt(var(diff) / 2); SD2 along the line of identity.
        EXPECT_NEAR(s.SD1, std::sqrt(Var(diff) / 2), 1e-9 * s.SD1);
        EXPECT_NEAR(s.SD2, std::sqrt(Var(sum) / 2), 1e-9 * s.SD2);
        // The rotation keeps the total variance of the pairs.
        EXPECT_NEAR(s.SD1 * s.SD1 + s.SD2 * s.SD2, double(Var(first) + Var(second)),
                    1e-9 * s.SD2 * s.SD2);
        long double c = 0;
        for (auto x : first)
            c += x;
        c /= first.size();
        EXPECT_NEAR(s.Centroid, double(c), 1e-9 * double(c));
        EXPECT_NEAR(s.SD1Nu, 100 * s.SD1 / double(c), 1e-9);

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
        EXPECT_EQ(s.Regression.N, 3100);
        EXPECT_NEAR(s.Regression.B, double(B), 1e-9);
        EXPECT_NEAR(s.Regression.A, double(A), 1e-9 * std::fabs(double(A)) + 1e-9);
        EXPECT_NEAR(s.Regression.R2, double(sxy * sxy / (sxx * syy)), 1e-9);
        EXPECT_NEAR(s.Regression.SEE, double(std::sqrt(sse / (first.size() - 2))), 1e-9 * s.SD1);
    }
}

TEST(Poincare, PlotGeometry)
{
    const double C = 800, SD1 = 10, SD2 = 20;
    const ScatGeometry g = PoincareGeometry(C, SD1, SD2, 3000);
    ASSERT_EQ(g.SD2Segment.size(), 2u);
    EXPECT_NEAR(g.SD2Segment[1].x, 814.142, 1e-3);
    EXPECT_NEAR(g.SD2Segment[1].y, 814.142, 1e-3);
    ASSERT_EQ(g.SD1Segment.size(), 2u);
    EXPECT_NEAR(g.SD1Segment[0].x, 792.929, 1e-3);
    EXPECT_NEAR(g.SD1Segment[0].y, 807.071, 1e-3);
    EXPECT_DOUBLE_EQ(g.SD1Segment[1].x, 800);
    ASSERT_EQ(g.CrossLine.size(), 2u);
    EXPECT_NEAR(g.CrossLine[0].x, 778.787, 1e-3);
    EXPECT_NEAR(g.CrossLine[0].y, 821.213, 1e-3);
    EXPECT_NEAR(g.CrossLine[1].x, 821.213, 1e-3);
    EXPECT_NEAR(g.CrossLine[1].y, 778.787, 1e-3);
    ASSERT_EQ(g.Identity.size(), 2u);
    EXPECT_EQ(g.Identity[1].x, 3000);
    EXPECT_EQ(PoincareGeometry(C, SD1, SD2, 500).Identity[1].y, 500);

    // The ellipse: 999 points per half (1000 when the running t rounds
    // short of its end) plus its two ends, split
    // into parts that are each a function of x, all on the ellipse.
    const std::vector<const std::vector<PlotPoint>*> upper = {&g.EllipseUpperRising,
                                                              &g.EllipseUpperFalling};
    const std::vector<const std::vector<PlotPoint>*> lower = {&g.EllipseLowerRising,
                                                              &g.EllipseLowerFalling};
    for (const auto& half : {upper, lower}) {
        const size_t n = half[0]->size() + half[1]->size();
        EXPECT_TRUE(n == 1001 || n == 1002) << n; // the two ends belong to both halves
    }
    bool hasLeft = false, hasRight = false;
    for (const auto* part : {&g.EllipseUpperRising, &g.EllipseUpperFalling, &g.EllipseLowerRising,
                             &g.EllipseLowerFalling}) {
        ASSERT_FALSE(part->empty());
        for (size_t i = 0; i < part->size(); ++i) {
            const PlotPoint q = (*part)[i];
            if (i > 0) {
                EXPECT_GE(q.x, (*part)[i - 1].x);
            }
            const double along = (q.x - C + q.y - C) / std::sqrt(2.0);
            const double across = (q.y - q.x) / std::sqrt(2.0);
            EXPECT_NEAR(along * along / (SD2 * SD2) + across * across / (SD1 * SD1), 1.0, 1e-9);
            hasLeft |= std::fabs(q.x - 785.858) < 1e-3 && std::fabs(q.y - 785.858) < 1e-3;
            hasRight |= std::fabs(q.x - 814.142) < 1e-3 && std::fabs(q.y - 814.142) < 1e-3;
        }
    }
    EXPECT_TRUE(hasLeft);
    EXPECT_TRUE(hasRight);
    // Upper points lie above the line of identity, lower ones below.
    for (const auto& q : g.EllipseUpperRising)
        EXPECT_GE(q.y - q.x, -1e-9);
    for (const auto& q : g.EllipseLowerFalling)
        EXPECT_LE(q.y - q.x, 1e-9);
}

TEST(Poincare, AxisLimits)
{
    // Second members from 700 to 900 ms.
    auto b = Beats({750, 700, 800, 900, 850});
    ScatParams p = Range(*b);
    const ScatAxis a = ComputePoincare(*b, p).Series[1].Axis;
    EXPECT_DOUBLE_EQ(a.Min, 690);
    EXPECT_DOUBLE_EQ(a.Max, 910.5);
    EXPECT_NEAR(a.Increment, 44.1, 1e-12);

    p.AutoScale = false;
    const ScatResult manual = ComputePoincare(*b, p);
    EXPECT_EQ(manual.Series[1].Axis.Min, 400);
    EXPECT_EQ(manual.Series[1].Axis.Max, 1400);
    EXPECT_EQ(manual.Series[3].Axis.Min, 20);
    EXPECT_EQ(manual.Series[3].Axis.Max, 220);
    EXPECT_DOUBLE_EQ(manual.Series[3].Axis.Increment, 40);
}

TEST(Poincare, RecordingWithoutPressures)
{
    std::vector<float> rri;
    for (int i = 0; i < 200; ++i)
        rri.push_back(float(800 + (i * 17) % 60));
    auto b = Beats(rri); // pressures all 0
    const ScatResult r = ComputePoincare(*b, Range(*b));
    EXPECT_TRUE(IsComputable(r.Series[1].SD1Nu));
    EXPECT_TRUE(IsComputable(r.Series[1].CVI));
    EXPECT_TRUE(IsComputable(r.Series[1].Regression.SEE));
    for (int k = 2; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const ScatSeries& s = r.Series[size_t(k)];
        EXPECT_EQ(s.Centroid, 0);
        EXPECT_EQ(s.SD1, 0);
        EXPECT_FALSE(IsComputable(s.SD1Nu));
        EXPECT_FALSE(IsComputable(s.SD2Nu));
        EXPECT_FALSE(IsComputable(s.Ratio));
        EXPECT_FALSE(IsComputable(s.CSI));
        EXPECT_FALSE(IsComputable(s.CVI));
        EXPECT_FALSE(IsComputable(s.Regression.B));
        EXPECT_FALSE(IsComputable(s.Regression.R2));
        EXPECT_LT(s.Axis.Min, s.Axis.Max); // a plot with some extent
        EXPECT_TRUE(std::isfinite(s.Axis.Increment));
        EXPECT_TRUE(s.Geometry.EllipseUpperRising.empty());
    }
}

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
        ScatParams p = Range(*b);
        p.FirstBeat = c.first;
        p.LastBeat = c.last;
        const ScatSeries s = ComputePoincare(*b, p).Series[1];
        EXPECT_EQ(s.Pairs, c.pairs);
        EXPECT_EQ(IsComputable(s.Centroid), c.centroid);
        EXPECT_EQ(IsComputable(s.SD1), c.sd);
        EXPECT_EQ(IsComputable(s.SD2Nu), c.sd);
        EXPECT_EQ(IsComputable(s.Regression.SEE), c.see);
        EXPECT_TRUE(std::isfinite(s.Axis.Min) && std::isfinite(s.Axis.Max));
        EXPECT_EQ(s.Geometry.Identity.size(), 2u);
    }
}

TEST(Poincare, WholeFullRecording)
{
    // Beats beyond number 150,000 are part of the range like any other.
    std::vector<float> rri(MaxBeats);
    for (size_t i = 0; i < rri.size(); ++i)
        rri[i] = float(800 + (i * 7919) % 101);
    auto b = Beats(rri);
    ScatParams p = Range(*b);
    p.FirstBeat = 149000;
    const ScatSeries s = ComputePoincare(*b, p).Series[1];
    EXPECT_EQ(s.Pairs, MaxBeats - 1 - 149000);
    EXPECT_EQ(s.Regression.N, s.Pairs);
    EXPECT_TRUE(IsComputable(s.SD1) && IsComputable(s.Regression.R2));
}
