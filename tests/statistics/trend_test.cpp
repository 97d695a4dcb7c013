// ctest-labels: analysis-core noqt
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "statistics/LineFit.h"
#include "statistics/TrendCompute.h"
#include "support/AnalysisInputs.h"

using namespace qen;

namespace
{

// Builds a recording whose beat k lies at times[k]; with rri empty every interval is 800.
// Pressures are filled whether or not a test needs them, and BeatLast marks the last filled beat,
// so an empty times gives -1.
std::unique_ptr<TBeatSeries> Beats(const std::vector<float>& times, const std::vector<float>& rri)
{
    auto b = std::make_unique<TBeatSeries>();
    for (size_t i = 0; i < times.size(); ++i) {
        b->BeatTime[i] = times[i];
        b->BeatRRI[i] = rri.empty() ? 800.0f : rri[i];
        // The pressures cycle with periods 7, 5 and 3, so no pressure series is constant and each
        // has a defined R2. PP is derived here once, so a test that overwrites SBP or DBP later
        // leaves BeatPP holding these values.
        b->BeatSBP[i] = 120.0f + float(i % 7);
        b->BeatMBP[i] = 90.0f + float(i % 5);
        b->BeatDBP[i] = 70.0f + float(i % 3);
        b->BeatPP[i] = b->BeatSBP[i] - b->BeatDBP[i];
    }
    b->BeatLast = int32_t(times.size()) - 1;
    return b;
}

// Least squares in long double straight from the definition.
struct RefFit {
    long double intercept, slope, r2, see;
};
// Centred sums: slope = Sxy/Sxx, intercept = mean y - slope * mean x. It needs at least three
// points and times that are not all equal.
RefFit Reference(const std::vector<long double>& x, const std::vector<long double>& y)
{
    const size_t n = x.size();
    long double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    long double sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    RefFit f;
    f.slope = sxy / sxx;
    f.intercept = my - f.slope * mx;
    // R2 = Sxy^2 / (Sxx * Syy) is undefined when all y values are equal, because Syy is then 0.
    f.r2 = sxy * sxy / (sxx * syy);
    long double sse = 0;
    for (size_t i = 0; i < n; ++i) {
        const long double e = y[i] - f.intercept - f.slope * x[i];
        sse += e * e;
    }
    // The residual SD divides by n - 2, the degrees of freedom left after fitting two parameters.
    f.see = std::sqrt(sse / (n - 2));
    return f;
}

// The beats of segment [lo, hi] by the literal walk from beat 0.
std::vector<int> WalkSegment(const TBeatSeries& b, double lo, double hi)
{
    std::vector<int> taken;
    // Takes beats later than lo and stops at the first beat at or after hi, which is still taken.
    // A beat exactly at lo therefore belongs to the earlier segment, and each segment closes on
    // the first beat past its end.
    for (int i = 0; i <= b.BeatLast; ++i) {
        if (b.BeatTime[size_t(i)] > lo)
            taken.push_back(i);
        if (b.BeatTime[size_t(i)] >= hi)
            break;
    }
    return taken;
}

void ExpectClose(double got, long double want, double rel, const char* what)
{
    SCOPED_TRACE(what);
    // The tolerance is relative for values above 1 and absolute below, so SEE or R2 near 0 is not
    // held to an impossible relative bound.
    EXPECT_NEAR(got, double(want), rel * std::max(1.0L, std::fabs(want)));
}

} // namespace

TEST(Trend, ThreeBeatLineIsExact)
{
    // Three collinear points: slope 10, intercept 800, and SEE 0 with one degree of freedom left.
    auto b = Beats({0, 1, 2}, {800, 810, 820});
    const TrendResult r = ComputeTrend(test::InputOver(*b, 0, 2, 0, 2, 60));
    // The whole-record and range fits cover the same three beats here, so both must give the same
    // exact line.
    for (const LineFit* f : {&r.whole[SeriesId::RRI], &r.range[SeriesId::RRI]}) {
        EXPECT_EQ(f->count, 3); // the last beat is part of the whole-record fit
        EXPECT_DOUBLE_EQ(f->intercept, 800);
        EXPECT_DOUBLE_EQ(f->slope, 10);
        EXPECT_DOUBLE_EQ(f->r2, 1);
        EXPECT_DOUBLE_EQ(f->see, 0);
    }
}

TEST(Trend, FourBeatsAgainstLeastSquares)
{
    // Points off the line: SEE must be the residual SD with N - 2.
    auto b = Beats({0, 1, 2, 3}, {800, 812, 818, 834});
    // Worked: mean x 1.5, mean y 816, Sxx 5, Sxy 54, so the slope is 10.8 and the intercept is 816
    // - 16.2 = 799.8. The residuals 0.2, 1.4, -3.4 and 1.8 give SSE 16.8 and SEE sqrt(8.4).
    const LineFit f = ComputeTrend(test::InputOver(*b, 0, 3, 0, 3, 60)).whole[SeriesId::RRI];
    const RefFit ref = Reference({0, 1, 2, 3}, {800, 812, 818, 834});
    EXPECT_EQ(f.count, 4);
    ExpectClose(f.intercept, ref.intercept, 1e-12, "A");
    ExpectClose(f.slope, ref.slope, 1e-12, "B");
    ExpectClose(f.r2, ref.r2, 1e-12, "R2");
    ExpectClose(f.see, ref.see, 1e-12, "SEE");
    EXPECT_NEAR(f.slope, 10.8, 1e-12);
    EXPECT_NEAR(f.intercept, 799.8, 1e-12);
}

TEST(Trend, SegmentMembership)
{
    struct Case {
        const char* name;
        std::vector<float> times;
        double start, end;
        int32_t L;
        std::vector<std::vector<int>> beats; // per segment
    };
    // Trace of the second case: segment [0, 2] takes 0.9 and 1.8, then 2.7 is at or past 2 and is
    // taken as well. Segment [2, 4] takes 2.7 and 3.6 and then runs out of beats, so beat 3 is in
    // both.
    const Case cases[] = {
        {"beat at 0 s in none, boundary beat in the earlier segment",
         {0, 1, 2, 3, 4, 5, 6},
         0,
         6,
         2,
         {{1, 2}, {3, 4}, {5, 6}}},
        {"first beat after the end shared, last segment stops at the last beat",
         {0, 0.9f, 1.8f, 2.7f, 3.6f},
         0,
         4,
         2,
         {{1, 2, 3}, {3, 4}}},
        {"segments counted from time 0, not from the range start",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         1.5,
         8,
         2,
         {{3, 4}, {5, 6}, {7, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = Beats(c.times, {});
        const TrendResult r =
            ComputeTrend(test::InputOver(*b, 0, b->BeatLast, c.start, c.end, c.L));
        ASSERT_EQ(r.segment.size(), c.beats.size());
        for (size_t i = 0; i < c.beats.size(); ++i) {
            // Recomputes each segment's beats from its Start and End, so membership is checked
            // against the fit count of that same segment.
            const BeatSpan s = SegmentBeats(BeatSpansOf(*b).time, r.segments.Start(int64_t(i)),
                                            r.segments.End(int64_t(i)));
            std::vector<int> got;
            for (int j = 0; j < s.count; ++j)
                got.push_back(s.first + j);
            EXPECT_EQ(got, c.beats[i]) << "segment " << i;
            EXPECT_EQ(r.segment[i][SeriesId::RRI].count, int64_t(c.beats[i].size()));
        }
        // The counter holds the number of beats in the final segment.
        EXPECT_EQ(r.lastSegmentBeatCount, int32_t(c.beats.back().size()));
    }
}

TEST(Trend, SegmentNumbering)
{
    auto b = Beats({0, 100, 200, 300, 400}, {});
    struct Case {
        double start, end;
        int64_t k0, count;
    };
    // First case: ceil(125 / 60) = 3, so segments start at 180, 240 and 300; the next would end at
    // 420, past 400.
    const Case cases[] = {
        {125, 400, 3, 3}, // 180 s is the first multiple of 60 at or after 125 s
        {0, 179.5, 0, 3}, // Round(179.5) = 180
        {0, 178.5, 0, 2}, // Round(178.5) = 178
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const TrendResult r = ComputeTrend(test::InputOver(*b, 0, 4, c.start, c.end, 60));
        EXPECT_EQ(r.segments.k0, c.k0);
        EXPECT_EQ(r.segments.count, c.count);
        EXPECT_EQ(int64_t(r.segment.size()), c.count);
    }
    // A range of one whole segment still gets its segment fit.
    const TrendResult one = ComputeTrend(test::InputOver(*b, 0, 4, 0, 100, 60));
    // The range 0..100 holds only [0, 60], and 0..59 holds no whole segment.
    EXPECT_EQ(one.segment.size(), 1u);
    // No whole segment: nothing fitted, the beat counter left alone.
    const TrendResult none = ComputeTrend(test::InputOver(*b, 0, 4, 0, 59, 60));
    EXPECT_TRUE(none.segment.empty());
    EXPECT_FALSE(none.lastSegmentBeatCount.has_value());
}

TEST(Trend, FarIntoALongRecordingMatchesLongDouble)
{
    // 0.8-s beats up to 50,100 s: raw sums of squares in single precision
    // give a wrong slope here and R2 outside [0, 1].
    std::mt19937 gen(13);
    std::normal_distribution<double> noise(0, 25);
    std::vector<float> t, rri;
    // The recording has 62,626 beats, the last at 50,100 s. The 2 mBeatTime per s trend is small
    // against noise with SD 25, so precision loss shows up directly.
    for (double s = 0; s <= 50100; s += 0.8) {
        t.push_back(float(s));
        rri.push_back(float(800 + 0.002 * s + noise(gen)));
    }
    auto b = Beats(t, rri);
    for (size_t i = 0; i < t.size(); ++i) {
        // SBP and DBP are overwritten after Beats ran, so BeatPP no longer equals SBP - DBP.
        b->BeatSBP[i] = float(120 + 0.0001 * t[i] + noise(gen) / 5);
        b->BeatDBP[i] = float(70 + noise(gen) / 8);
    }
    const TrendResult r = ComputeTrend(test::InputOver(*b, 0, b->BeatLast, 49980, 50100, 60));
    // 833 * 60 = 49,980, and the 120 s up to 50,100 hold exactly two segments.
    ASSERT_EQ(r.segments.k0, 833);
    ASSERT_EQ(r.segments.count, 2);

    for (int64_t seg = 0; seg < r.segments.count; ++seg) {
        const std::vector<int> members =
            WalkSegment(*b, r.segments.Start(seg), r.segments.End(seg));
        for (int k : {1, 2, 5}) {
            SCOPED_TRACE("segment " + std::to_string(seg) + " series " + std::to_string(k));
            std::vector<long double> x, y;
            for (int i : members) {
                x.push_back(b->BeatTime[size_t(i)]);
                // Series 5 is compared with SBP - DBP rounded to float, taken from the overwritten
                // values rather than from BeatPP.
                y.push_back(
                    k == 5 ? (long double)(float(b->BeatSBP[size_t(i)] - b->BeatDBP[size_t(i)]))
                           : (long double)b->Series(k)[size_t(i)]);
            }
            const RefFit ref = Reference(x, y);
            const LineFit& f = r.segment[size_t(seg)][SeriesOfNumber(k)];
            EXPECT_EQ(f.count, int64_t(members.size()));
            ExpectClose(f.intercept, ref.intercept, 1e-9, "A");
            ExpectClose(f.slope, ref.slope, 1e-9, "B");
            ExpectClose(f.r2, ref.r2, 1e-9, "R2");
            ExpectClose(f.see, ref.see, 1e-9, "SEE");
            // R2 is checked against [0, 1] directly as well, beyond closeness to the reference.
            EXPECT_GE(f.r2, 0);
            EXPECT_LE(f.r2, 1);
        }
    }
    // The whole record: 62,626 beats over 50,100 s.
    std::vector<long double> x(t.begin(), t.end()), y(rri.begin(), rri.end());
    // The whole-record reference is built from the float times and RRI as stored, widened to long
    // double.
    const RefFit ref = Reference(x, y);
    ExpectClose(r.whole[SeriesId::RRI].slope, ref.slope, 1e-9, "whole B");
    ExpectClose(r.whole[SeriesId::RRI].intercept, ref.intercept, 1e-9, "whole A");
    ExpectClose(r.whole[SeriesId::RRI].r2, ref.r2, 1e-9, "whole R2");
    ExpectClose(r.whole[SeriesId::RRI].see, ref.see, 1e-9, "whole SEE");
}

TEST(Trend, ManyShortSegmentsAreAllKept)
{
    // 1-s segments over 400 s: hundreds of segments, every one kept.
    std::vector<float> t, rri;
    // 501 beats at 0.8 s reach 400 s exactly.
    for (int i = 0; i <= 500; ++i) {
        t.push_back(0.8f * float(i));
        rri.push_back(800.0f + float((i * 37) % 50));
    }
    auto b = Beats(t, rri);
    const TrendResult r = ComputeTrend(test::InputOver(*b, 0, b->BeatLast, 0, 400, 1));
    ASSERT_EQ(r.segments.count, 400);
    ASSERT_EQ(r.segment.size(), 400u);
    for (int64_t seg = 0; seg < r.segments.count; ++seg) {
        // Each (k, k + 1] window plus its closing beat holds one or two beats at this spacing.
        const auto members = WalkSegment(*b, r.segments.Start(seg), r.segments.End(seg));
        ASSERT_EQ(r.segment[size_t(seg)][SeriesId::RRI].count, int64_t(members.size())) << seg;
        // One or two beats per segment: a line or nothing, never a made-up SEE.
        EXPECT_FALSE(IsComputable(r.segment[size_t(seg)][SeriesId::RRI].see) && members.size() < 3);
    }
}

TEST(Trend, RangeCountsTheBeatsSummed)
{
    std::vector<float> t, rri;
    for (int i = 0; i < 20; ++i) {
        t.push_back(float(i));
        rri.push_back(float(800 + (i * i) % 13));
    }
    auto b = Beats(t, rri);
    // Beats 4..11 inclusive give InputOver a count of 11 - 4 + 1 = 8, matching the subspan of
    // length 8.
    const TrendResult r = ComputeTrend(test::InputOver(*b, 4, 11, 4, 11, 60));
    const LineFit direct =
        FitLine(std::span(b->BeatTime).subspan(4, 8), std::span(b->BeatRRI).subspan(4, 8));
    EXPECT_EQ(r.range[SeriesId::RRI].count, 8);
    EXPECT_DOUBLE_EQ(r.range[SeriesId::RRI].slope, direct.slope);
    EXPECT_DOUBLE_EQ(r.range[SeriesId::RRI].see, direct.see);
}

TEST(Trend, ValuesThatCannotBeComputed)
{
    struct Case {
        const char* name;
        std::vector<float> x, y;
        bool a, r2, see;
    };
    // Each row lists whether the intercept and slope, R2, and SEE can be computed. Two points fix
    // a line but leave no degree of freedom for SEE, and constant values leave R2 undefined while
    // SEE is 0.
    const Case cases[] = {
        {"no point", {}, {}, false, false, false},
        {"one point", {1}, {800}, false, false, false},
        {"two points: a line but no SEE", {1, 2}, {800, 810}, true, true, false},
        {"all times equal", {5, 5, 5}, {800, 810, 820}, false, false, false},
        {"all values equal: no R2", {1, 2, 3}, {0, 0, 0}, true, false, true},
        {"a value not finite", {1, 2, 3}, {800, INFINITY, 820}, false, false, false},
        {"a time not finite", {1, INFINITY, 3}, {800, 810, 820}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineFit f = FitLine(c.x, c.y);
        EXPECT_EQ(IsComputable(f.intercept), c.a);
        EXPECT_EQ(IsComputable(f.slope), c.a);
        EXPECT_EQ(IsComputable(f.r2), c.r2);
        EXPECT_EQ(IsComputable(f.see), c.see);
    }
}

TEST(Trend, RecordingWithoutPressures)
{
    std::vector<float> t, rri;
    // 300 beats at 0.75 s end at 224.25 s, so the range 0..224 holds three 60-s segments.
    for (int i = 0; i < 300; ++i) {
        t.push_back(0.75f * float(i));
        rri.push_back(float(780 + (i * 7) % 40));
    }
    auto b = Beats(t, rri);
    // Every pressure is zeroed, so every pressure series has no usable point.
    for (int i = 0; i <= b->BeatLast; ++i)
        b->BeatSBP[size_t(i)] = b->BeatMBP[size_t(i)] = b->BeatDBP[size_t(i)] =
            b->BeatPP[size_t(i)] = 0;
    const TrendResult r = ComputeTrend(test::InputOver(*b, 0, b->BeatLast, 0, 224, 60));
    ASSERT_EQ(r.segment.size(), 3u);
    // Segments 0 and 2 are checked as the first and the last of the three.
    for (const TrendFits* fits : {&r.whole, &r.range, &r.segment[0], &r.segment[2]}) {
        EXPECT_TRUE(IsComputable((*fits)[SeriesId::RRI].slope));
        EXPECT_TRUE(IsComputable((*fits)[SeriesId::RRI].r2));
        EXPECT_TRUE(IsComputable((*fits)[SeriesId::RRI].see));
        for (int k = 2; k <= 5; ++k) {
            EXPECT_FALSE(IsComputable((*fits)[SeriesOfNumber(k)].r2)) << k;
            // Zero pressures are missing readings: nothing to fit.
            EXPECT_FALSE(IsComputable((*fits)[SeriesOfNumber(k)].slope)) << k;
            EXPECT_FALSE(IsComputable((*fits)[SeriesOfNumber(k)].intercept)) << k;
        }
    }
}

TEST(Trend, EmptyRangeAndOneBeatRecording)
{
    auto b = Beats({0}, {800});
    // A single beat gives a count of 1 but no line.
    const TrendResult r = ComputeTrend(test::InputOver(*b, 0, 0, 0, 0, 60));
    EXPECT_EQ(r.whole[SeriesId::RRI].count, 1);
    EXPECT_FALSE(IsComputable(r.whole[SeriesId::RRI].slope));
    // first 5 after last 2 gives InputOver a count of max(0, -2) = 0, an empty range.
    const TrendResult empty = ComputeTrend(test::InputOver(*b, 5, 2, 0, 0, 60));
    EXPECT_EQ(empty.range[SeriesId::RRI].count, 0);
    EXPECT_FALSE(IsComputable(empty.range[SeriesId::MBP].intercept));
}

TEST(Trend, PointsOnALineFarIntoTheRecording)
{
    // Exact points on a line at 50,000 s: rounding may not make SEE a
    // number other than (nearly) 0, nor R2 leave [0, 1].
    std::vector<float> x, y;
    // Times from 50,000 s in steps of 0.75 are exact in float, and y = 0.5x - 24000 is exact as
    // well, so the points lie on the line without rounding.
    for (int i = 0; i < 75; ++i) {
        x.push_back(50000.0f + 0.75f * float(i));
        y.push_back(0.5f * x.back() - 24000.0f);
    }
    const LineFit f = FitLine(x, y);
    EXPECT_NEAR(f.slope, 0.5, 1e-12);
    EXPECT_NEAR(f.intercept, -24000, 1e-7);
    EXPECT_DOUBLE_EQ(f.r2, 1);
    EXPECT_NEAR(f.see, 0, 1e-9);
}
