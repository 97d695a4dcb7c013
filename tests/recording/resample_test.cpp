// ctest-labels: resample noqt first-use
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "recording/ExampleRecording.h"
#include "recording/IHRdelf.h"
#include "recording/WorkFolder.h"
#include "recording/curvefit.h"
#include "support/TestEnv.h"

using namespace qen;

namespace
{

// Natural cubic spline by a dense solve of the second derivatives, written
// independently of the code under test.
struct DenseSpline {
    std::vector<double> x, y, m; // m: second derivatives
    DenseSpline(std::vector<double> xs, std::vector<double> ys) : x(std::move(xs)), y(std::move(ys))
    {
        // Builds an n by n+1 augmented system. Rows 0 and n-1 pin the end second derivatives to
        // zero, with right side 0, which gives the natural ends. Each inner row is the continuity
        // condition h0/6·m[i-1] + (h0+h1)/3·m[i] + h1/6·m[i+1] = change of slope. With two knots
        // both rows are end rows, m stays zero and the spline is the straight line between them.
        // At least two knots are needed.
        const int n = static_cast<int>(x.size());
        std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
        a[0][0] = 1;
        a[n - 1][n - 1] = 1;
        for (int i = 1; i < n - 1; ++i) {
            const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
            a[i][i - 1] = h0 / 6;
            a[i][i] = (h0 + h1) / 3;
            a[i][i + 1] = h1 / 6;
            // The right side is the slope of the next interval minus that of the previous one. For
            // example, y = 0, 2, 2 on unit gaps gives 0 - 2 = -2.
            a[i][n] = (y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0;
        }
        for (int c = 0; c < n; ++c) { // Gauss-Jordan with partial pivoting
            int p = c;
            for (int r = c + 1; r < n; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                    p = r;
            // Swapping whole rows brings the largest entry of column c to the pivot, so the
            // division below uses it rather than a small diagonal entry.
            std::swap(a[c], a[p]);
            // Rows above the pivot lose their column-c entry as well as those below. At the end
            // the matrix is diagonal, so no back substitution follows.
            for (int r = 0; r < n; ++r) {
                if (r == c)
                    continue;
                const double f = a[r][c] / a[c][c];
                // Columns left of c are already zero in the pivot row, so the update can start at
                // c.
                for (int k = c; k <= n; ++k)
                    a[r][k] -= f * a[c][k];
            }
        }
        m.resize(n);
        for (int i = 0; i < n; ++i)
            m[i] = a[i][n] / a[i][i];
    }
    double operator()(double t) const
    {
        size_t j = 0;
        // Walks to the interval with x[j] <= t < x[j+1]. j stops at the last interval, so t past
        // the last knot, or before the first, is extrapolated from an end interval.
        while (j + 2 < x.size() && t >= x[j + 1])
            ++j;
        // A and B weight the two knots. At t = x[j], A = 1 and B = 0, so the value is y[j]. At the
        // midpoint both are 0.5, A³ - A = -0.375, and the correction is -0.375·(m[j] +
        // m[j+1])·h²/6.
        const double h = x[j + 1] - x[j], A = (x[j + 1] - t) / h, B = (t - x[j]) / h;
        return A * y[j] + B * y[j + 1] +
               ((A * A * A - A) * m[j] + (B * B * B - B) * m[j + 1]) * h * h / 6;
    }
};

// Builds VOR text from RR intervals in ms. Each line holds the running time, the RR and the three
// pressures, and ends in CR LF. The running time is the sum of the intervals so far, so {1000,
// 1000} gives times 1000 and 2000, and the first time equals the first RR.
std::string VorText(const std::vector<double>& rri, double sbp = 120, double mbp = 90,
                    double dbp = 75)
{
    std::string out;
    double t = 0;
    for (double r : rri) {
        t += r;
        out += FormatFixed(t, 2) + " " + FormatFixed(r, 2) + " " + FormatFixed(sbp, 4) + " " +
               FormatFixed(mbp, 4) + " " + FormatFixed(dbp, 4) + "\r\n";
    }
    return out;
}

// One line of a resampled file: the time in seconds and the series' value at it.
struct Sample {
    double time, value;
};

// Reads "time value" lines, split at the first blank, and expects both fields to parse as numbers.
// A line without CR LF fails the test, and it and anything after it are dropped.
std::vector<Sample> ReadSamples(const std::string& name)
{
    std::vector<Sample> out;
    const std::string text = test::ReadWholeFile(name);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos)
            break;
        const std::string line = text.substr(pos, end - pos);
        const size_t blank = line.find(' ');
        out.push_back(
            {*TryParseNumber(line.substr(0, blank)), *TryParseNumber(line.substr(blank + 1))});
        pos = end + 2;
    }
    return out;
}

// Counts LF bytes only, so a last line without an end is not counted.
size_t LineCount(const std::string& name)
{
    const std::string text = test::ReadWholeFile(name);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

TEST(Spline, MatchesADenseNaturalSpline)
{
    // The fixed seed keeps the knots and values the same on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> gap(0.3, 1.7), val(-50, 50);
    // n is the index of the last knot, so x and y hold n+1 entries, starting at 0.8 with gaps of
    // 0.3 to 1.7. With n = 1 there are two knots and the reference is a straight line.
    for (int n : {1, 2, 3, 10, 60}) {
        SCOPED_TRACE(n);
        std::vector<double> x{0.8}, y{val(rng)};
        for (int j = 1; j <= n; ++j) {
            x.push_back(x.back() + gap(rng));
            y.push_back(val(rng));
        }
        SplineCoefficients c;
        SplineSetup(x, y, n, c);
        const DenseSpline ref(x, y);
        // At each knot the spline must return the value itself. At 17, 50 and 93 percent of each
        // interval it must match the dense reference.
        for (int j = 0; j < n; ++j) {
            double v = 0;
            ASSERT_TRUE(SplineValue(x, c, n, x[j], v));
            EXPECT_NEAR(v, y[j], 1e-9);
            for (double f : {0.17, 0.5, 0.93}) {
                const double t = x[j] + f * (x[j + 1] - x[j]);
                ASSERT_TRUE(SplineValue(x, c, n, t, v));
                EXPECT_NEAR(v, ref(t), 1e-7) << "t=" << t;
            }
        }
        // Outside [x[0], x[n]) SplineValue reports false and leaves v untouched, which the
        // sentinel 12345 shows.
        double v = 12345;
        EXPECT_FALSE(SplineValue(x, c, n, x[0] - 1e-9, v));
        EXPECT_FALSE(SplineValue(x, c, n, x[n], v)) << "the last knot is outside";
        EXPECT_EQ(v, 12345);
    }
}

TEST(Spline, ZeroValuesInsideAreValuesAndEqualTimesDoNotDivideByZero)
{
    // Knots 2 and 2 make an interval of width zero. With all values zero, the result at 2.5 must
    // be exactly 0, not a product of zero and an infinity.
    const std::vector<double> x{1, 2, 2, 3, 4}, y{0, 0, 0, 0, 0};
    SplineCoefficients c;
    SplineSetup(x, y, 4, c);
    double v = -1;
    EXPECT_TRUE(SplineValue(x, c, 4, 2.5, v));
    EXPECT_EQ(v, 0.0);

    // With nonzero values, every point from 1 to 3.95 in steps of 0.05 must still be finite.
    const std::vector<double> y2{1, 5, 7, 2, 3};
    SplineSetup(x, y2, 4, c);
    for (double t = 1; t < 4; t += 0.05) {
        ASSERT_TRUE(SplineValue(x, c, 4, t, v));
        EXPECT_TRUE(std::isfinite(v)) << t;
    }
}

TEST(Spline, TridiagonalSolveAndHorner)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    const int n = 8; // unknowns 1..7
    // rows 0 and n stay value-initialised and want[0] and want[n] stay 0. Only unknowns 1..7 carry
    // data, and the two ends must come back as 0.
    std::vector<TridiagonalRow> rows(n + 1);
    std::vector<double> want(n + 1, 0.0);
    for (int j = 1; j < n; ++j)
        want[j] = u(rng);
    for (int j = 1; j < n; ++j) {
        // A diagonal of 3 to 5 outweighs the two off-diagonal entries, which total under 2. The
        // system is diagonally dominant and solvable without pivoting.
        rows[j] = {u(rng), 4 + u(rng), u(rng), 0};
        // The right side is computed from want, so an exact solver returns want up to rounding.
        rows[j].rhs =
            rows[j].lower * want[j - 1] + rows[j].diag * want[j] + rows[j].upper * want[j + 1];
    }
    std::vector<double> got;
    SolveTridiagonal(rows, n, got);
    ASSERT_EQ(got.size(), static_cast<size_t>(n + 1));
    for (int j = 0; j <= n; ++j)
        EXPECT_NEAR(got[j], want[j], 1e-12) << j;

    // EvalCubic takes the coefficients lowest power first, plus a degree. Degree 1 must use only
    // the first two coefficients: dx = 2 gives 1.5 - 4 = -2.5.
    const double coef[4] = {1.5, -2, 0.25, 3};
    for (double dx : {0.0, 0.3, -1.7, 2.0}) {
        EXPECT_NEAR(EvalCubic(coef, 3, dx), 1.5 - 2 * dx + 0.25 * dx * dx + 3 * dx * dx * dx,
                    1e-12);
        EXPECT_NEAR(EvalCubic(coef, 1, dx), 1.5 - 2 * dx, 1e-12);
    }
}

TEST(Resample, TenBeatsOf1000ms)
{
    test::TempDir dir;
    // Ten beats of 1000 ms put the knots at 1..9 s. The grid then runs over 1.0..8.5 s, giving (9
    // - 1)/0.5 = 16 samples, written from time 0.
    const std::string vor = dir.write("ten.VOR", VorText(std::vector<double>(10, 1000.0)));
    const std::string out = (dir.path() / "temp0.$$$").string();
    ASSERT_TRUE(ResampleRRIFile(vor, out, 0.5).ok);
    const std::string text = test::ReadWholeFile(out);
    // 22 characters are exactly the first line with its CR LF.
    EXPECT_EQ(text.substr(0, 22), "0.000000 1000.000000\r\n");
    const auto s = ReadSamples(out);
    ASSERT_EQ(s.size(), 16u);
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_DOUBLE_EQ(s[i].time, 0.5 * i);
        EXPECT_NEAR(s[i].value, 1000.0, 1e-6);
    }
}

TEST(Resample, FollowsASmoothSignalOnAContiguousGrid)
{
    // Constant RR, SBP a slow sine of the resampler's own time axis.
    struct Case {
        const char* name;
        double step;
        double rr;
    };
    for (const Case& c : {Case{"standard", 0.5, 1000}, Case{"QZ", 0.1, 1000},
                          Case{"QZ slow", 0.1, 1500}, Case{"standard fast", 0.5, 400}}) {
        SCOPED_TRACE(c.name);
        // About 600 s of beats: 600 at 1000 ms, or 1500 at 400 ms.
        const int beats = static_cast<int>(600000 / c.rr);
        std::string text;
        double t = 0;
        for (int i = 0; i < beats; ++i) {
            t += c.rr;
            const double x = (t - c.rr) / 1000.0; // resampler's time of this beat
            text += FormatFixed(t, 2) + " " + FormatFixed(c.rr, 2) + " " +
                    FormatFixed(120 + 10 * std::sin(2 * M_PI * 0.02 * x), 6) + " 90 75\r\n";
        }
        test::TempDir dir;
        const std::string vor = dir.write("s.VOR", text);
        const std::string out = (dir.path() / "temp1.$$$").string();
        ASSERT_TRUE(ResampleChannelFile(vor, out, 1, c.step).ok);
        const auto s = ReadSamples(out);
        // The first knot lies one RR after time 0 and the last at the last beat. At 1000 ms that
        // is 1 s to 599 s, about 598/0.5 = 1196 samples.
        const double first = c.rr / 1000.0, last = (beats - 1) * c.rr / 1000.0;
        // Written time 0 is the first grid time at or after the first knot.
        const double origin = c.step * std::ceil(first / c.step - 1e-9);
        EXPECT_NEAR(static_cast<double>(s.size()), (last - first) / c.step, 1.0);
        for (size_t i = 0; i < s.size(); ++i) {
            ASSERT_NEAR(s[i].time, i * c.step, 1e-5) << i;
            // Adding origin moves the written time back onto the resampler's axis, where the sine
            // was laid down.
            ASSERT_NEAR(s[i].value, 120 + 10 * std::sin(2 * M_PI * 0.02 * (s[i].time + origin)),
                        0.05)
                << "sample " << i;
        }
    }
}

TEST(Resample, QZSlowHeartRateOverAnHourHasNoGap)
{
    ExampleRecordingParams p;
    p.seed = 11;
    p.durationSeconds = 3600;
    p.meanRRI = 1400;
    p.respiratoryAmplitude = 80;
    p.mayerAmplitude = 60;
    p.trendAmplitude = 30;
    p.noise = 5;
    p.ectopicRate = 0;
    const auto beats = GenerateExampleRecording(p);
    double minRR = 1e9, maxRR = 0;
    for (const auto& b : beats) {
        minRR = std::min(minRR, b.rri);
        maxRR = std::max(maxRR, b.rri);
    }
    // The checks below rely on the generated RR staying between 1200 and 1600 ms, a slow heart
    // rate.
    ASSERT_GE(minRR, 1200);
    ASSERT_LE(maxRR, 1600);

    test::TempDir dir;
    const std::string vor = dir.write("slow.VOR", FormatVorText(beats));
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // k = 0 is the RR series and 1..4 are the other columns, each written to its own temporary
        // file.
        const std::string out = (dir.path() / ResampleTempFileNames[k]).string();
        ASSERT_TRUE(k == 0 ? ResampleRRIFile(vor, out, 0.1).ok
                           : ResampleChannelFile(vor, out, k, 0.1).ok);
        const auto s = ReadSamples(out);
        // The first knot is one RR after beat 0. An hour at step 0.1 gives about 36000 samples.
        const double first = beats[1].rri / 1000.0;
        const double last = (beats.back().time - beats.front().time) / 1000.0;
        EXPECT_NEAR(static_cast<double>(s.size()), (last - first) / 0.1, 1.0);
        // Every neighbouring pair must be 0.1 s apart. One skipped grid point anywhere in the hour
        // would show up as a gap of 0.2.
        for (size_t i = 1; i < s.size(); ++i)
            ASSERT_NEAR(s[i].time - s[i - 1].time, 0.1, 1e-5) << "gap before sample " << i;
    }
}

TEST(Resample, ZeroDBPKeepsFiveEqualSeries)
{
    test::TempDir dir;
    std::vector<double> rri;
    // 400 beats averaging 850 ms last about 340 s, which is more than 600 samples at 0.5 s.
    for (int i = 0; i < 400; ++i)
        rri.push_back(850 + 60 * std::sin(i * 0.4));
    const std::string vor = dir.write("zero.VOR", VorText(rri, 120, 80, 0));
    std::string files[5];
    for (int k = 0; k < 5; ++k) {
        files[k] = (dir.path() / ResampleTempFileNames[k]).string();
        ASSERT_TRUE(k == 0 ? ResampleRRIFile(vor, files[k], 0.5).ok
                           : ResampleChannelFile(vor, files[k], k, 0.5).ok);
    }
    const std::string merged = (dir.path() / MergedTempFileName).string();
    // The span fixes the count at five. The merge must accept a series made only of zeros.
    ASSERT_TRUE(MergeResampledFiles(merged, std::span<const std::string, 5>(files, 5)).ok);
    const size_t n = LineCount(files[0]);
    EXPECT_GT(n, 600u);
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(LineCount(files[k]), n) << ResampleTempFileNames[k];
    EXPECT_EQ(LineCount(merged), n);
    // files[3] is the series of the zeroed DBP column.
    for (const Sample& s : ReadSamples(files[3]))
        ASSERT_EQ(s.value, 0.0);
    // The DBP column of the merged file is the fifth field of every line.
    const std::string text = test::ReadWholeFile(merged);
    size_t pos = 0, lines = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        std::string line = text.substr(pos, end - pos);
        // Each pass drops one field and its blank, so after four passes the line starts at the
        // fifth field.
        for (int f = 0; f < 4; ++f)
            line = line.substr(line.find(' ') + 1);
        ASSERT_EQ(line.substr(0, line.find(' ')), "0.000000");
        pos = end + 2;
        ++lines;
    }
    EXPECT_EQ(lines, n);
}

TEST(Resample, MergeJoinsTheTextsOfTheFiveFiles)
{
    test::TempDir dir;
    std::string files[5];
    // File k holds two lines, with values k.25 and k.75 at times 0 and 0.5.
    for (int k = 0; k < 5; ++k)
        files[k] =
            dir.write("f" + std::to_string(k), "0.000000 " + std::to_string(k) + ".250000\r\n" +
                                                   "0.500000 " + std::to_string(k) + ".750000\r\n");
    // The merged file exists beforehand, and its old content must be replaced, not appended to.
    const std::string merged = dir.write("TEMP.$$$", "old content that must go\r\n");
    ASSERT_TRUE(MergeResampledFiles(merged, std::span<const std::string, 5>(files, 5)).ok);
    // Each merged line is the time followed by the five values in file order.
    EXPECT_EQ(test::ReadWholeFile(merged),
              "0.000000 0.250000 1.250000 2.250000 3.250000 4.250000\r\n"
              "0.500000 0.750000 1.750000 2.750000 3.750000 4.750000\r\n");

    // Series 2 now has one line against two in the others. The merge fails and its message names
    // that file.
    files[2] = dir.write("short", "0.000000 9.000000\r\n");
    const FileStatus st = MergeResampledFiles(merged, std::span<const std::string, 5>(files, 5));
    EXPECT_FALSE(st.ok);
    EXPECT_NE(st.message.find("short"), std::string::npos) << st.message;
}

TEST(Resample, ShortRRIntervalsOverflowNoFixedArray)
{
    // 3 ms beats put 10000 knots into each 30-s window.
    test::TempDir dir;
    // 30000 beats put the knots at 0.003..89.997 s, so about 89.994/0.5 = 180 samples are
    // expected, all at the constant SBP of 120.
    const std::string vor = dir.write("fast.VOR", VorText(std::vector<double>(30000, 3.0)));
    VorTable table;
    ASSERT_TRUE(ReadVorTable(vor, table).ok);
    ResampledSamples s;
    ASSERT_TRUE(ResampleSeries(table, ResampleChannel::SBP, 0.5, s).ok);
    EXPECT_NEAR(static_cast<double>(s.time.size()), 89.994 / 0.5, 1.0);
    for (double v : s.value)
        ASSERT_NEAR(v, 120.0, 1e-6);
}

TEST(Resample, StopsAtTheSampleLimitAndSaysSo)
{
    test::TempDir dir;
    const std::string vor = dir.write("long.VOR", VorText(std::vector<double>(200, 1000.0)));
    VorTable table;
    ASSERT_TRUE(ReadVorTable(vor, table).ok);
    ResampledSamples s;
    // The last argument caps the sample count. At 100 the series stops there and marks itself
    // truncated, yet still reports the 200 s of the whole record.
    ASSERT_TRUE(ResampleSeries(table, ResampleChannel::RRI, 0.5, s, 100).ok);
    EXPECT_EQ(s.time.size(), 100u);
    EXPECT_TRUE(s.truncated);
    EXPECT_DOUBLE_EQ(s.duration, 200.0);
    // With a cap of 1000 all 396 samples fit. s is reused, so this call must replace the earlier
    // contents.
    ASSERT_TRUE(ResampleSeries(table, ResampleChannel::RRI, 0.5, s, 1000).ok);
    EXPECT_EQ(s.time.size(), 396u); // knots at 1..199 s, grid 1.0 .. 198.5
    EXPECT_FALSE(s.truncated);
}

// The part of a file that ResamplingKeep keeps gives the samples the whole
// file gives, bit for bit, whatever lies at its end: pauses, readings
// missing across it, a channel without readings up to it, the time column
// going back, in both editions' steps.
TEST(Resample, TheKeptPartOfAFileGivesTheSamplesOfTheWholeFile)
{
    std::mt19937_64 rng(21);
    int compared = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        // Odd rounds use step 0.1 and even ones 0.5.
        const double step = round % 2 ? 0.1 : 0.5;
        const size_t maxSamples = 200 + rng() % 1500;
        // The sample cap is 200..1699, and end is where the grid reaches it. The recording runs
        // three times that plus 400 s, so the whole file is always truncated.
        const double end = double(maxSamples) * step; // s, where the samples stop
        ExampleRecordingParams p;
        p.seed = round;
        p.durationSeconds = end * 3 + 400;
        std::vector<ExampleBeat> beats = GenerateExampleRecording(p);
        // Something odd around the end of the samples or beyond.
        const double at = end + (double(rng() % 2000) / 1000 - 0.5) * 150;
        // Kinds: 0 puts a pause of 20 to 80 s into the first beat after at and shifts every later
        // time. 1 zeroes SBP and DBP from at-30 to at+60. 2 zeroes MBP up to at+20. 3 zeroes DBP
        // for 5 s after at. 4 moves one time, two thirds in, back by 4 s. 5 leaves the beats
        // unchanged.
        const int kind = round % 6;
        double shift = 0;
        for (ExampleBeat& b : beats) {
            // t is taken before the shift is added, so the windows below refer to the unshifted
            // times.
            const double t = b.time / 1000;
            if (kind == 0 && t > at && shift == 0) {
                shift = 20000 + double(rng() % 60000); // a pause of 20 to 80 s
                b.rri += shift;
            }
            b.time += shift;
            if (kind == 1 && t > at - 30 && t < at + 60)
                b.sbp = b.dbp = 0;
            if (kind == 2 && t < at + 20)
                b.mbp = 0;
            if (kind == 3 && t > at && t < at + 5)
                b.dbp = 0;
        }
        if (kind == 4)
            beats[beats.size() * 2 / 3].time -= 4000;
        const std::string text = FormatVorText(beats);
        VorTable whole, kept;
        whole.fileName = kept.fileName = "x.VOR";
        ParseVorText(text, whole);
        // With the keep options, the table holds only a leading part of the lines.
        ParseVorText(text, kept, ResamplingKeep(step, maxSamples, 1000000));
        EXPECT_TRUE(kept.Partial());
        ResampledSet a, b;
        ASSERT_TRUE(ResampleAllSeries(whole, step, a, maxSamples).ok);
        ASSERT_TRUE(ResampleAllSeries(kept, step, b, maxSamples).ok);
        EXPECT_TRUE(a.truncated);
        EXPECT_EQ(b.truncated, a.truncated);
        // bit_cast makes the comparison exact, so it also tells apart values that == treats as
        // equal, such as 0.0 and -0.0.
        EXPECT_EQ(std::bit_cast<uint64_t>(b.duration), std::bit_cast<uint64_t>(a.duration));
        ASSERT_EQ(b.time.size(), a.time.size());
        for (int c = 0; c < 5; ++c)
            for (size_t i = 0; i < a.time.size(); ++i)
                ASSERT_EQ(std::bit_cast<uint64_t>(b.value[c][i]),
                          std::bit_cast<uint64_t>(a.value[c][i]))
                    << "series " << c << " sample " << i;
        ++compared;
    }
    EXPECT_EQ(compared, 24);
}

TEST(Resample, RefusesACommaInTheTimeOrRRColumnNamingTheLine)
{
    test::TempDir dir;
    const std::string vor = dir.write(
        "comma.VOR",
        "1000.00 1000.00 120 90 75\r\n2000.00 1000.00 120 90 75\n\n3000,00 1000,00 120 90 75\r\n");
    const FileStatus st = ResampleRRIFile(vor, (dir.path() / "temp0.$$$").string(), 0.5);
    EXPECT_FALSE(st.ok);
    EXPECT_NE(st.message.find("Line 4 "), std::string::npos) << st.message;
    EXPECT_NE(st.message.find("comma.VOR"), std::string::npos) << st.message;

    // Commas in the pressure columns are read as decimal points.
    const std::string ok = dir.write(
        "ok.VOR", "1000 1000 120,5 90 75\n2000 1000 120,5 90 75\n3000 1000 120,5 90 75\n");
    const std::string out = (dir.path() / "temp1.$$$").string();
    ASSERT_TRUE(ResampleChannelFile(ok, out, 1, 0.5).ok);
    for (const Sample& s : ReadSamples(out))
        EXPECT_NEAR(s.value, 120.5, 1e-9);
}

TEST(Resample, DeleteTempFileRemovesOnlyTheNamedFileOfTheFolder)
{
    test::TempDir dir;
    const std::string a = dir.write("temp0.$$$", "x");
    const std::string b = dir.write("TEMP.$$$", "x");
    const std::string keep = dir.write("temp1.$$$", "x");
    // The name carries a leading backslash or slash and is joined to the folder. Only the named
    // file goes, and a missing one is no error.
    DeleteTempFile(dir.str(), "\\temp0.$$$");
    DeleteTempFile(dir.str(), "/TEMP.$$$");
    DeleteTempFile(dir.str(), "/temp3.$$$"); // not there: nothing happens
    EXPECT_FALSE(FileReadable(a));
    EXPECT_FALSE(FileReadable(b));
    EXPECT_TRUE(FileReadable(keep));

    // Without a folder: the working folder of the running program.
    const std::string own = JoinPath(ProcessWorkFolder(), "temp1.$$$");
    std::ofstream(own) << "x";
    ASSERT_TRUE(FileReadable(own));
    DeleteTempFile("\\temp1.$$$");
    EXPECT_FALSE(FileReadable(own));
    EXPECT_TRUE(FileReadable(keep));
}

TEST(Resample, AnAbsurdRRIntervalRunsTheGridOnToTheSampleLimit)
{
    // One RR interval of 31 years in the middle: the grid runs on evenly
    // through it and stops at the sample limit, saying so.
    std::string text = VorText(std::vector<double>(100, 900.0));
    // The second block starts its running time again at 900 ms, after the line whose time and RR
    // are both 1e12.
    text += "1e12 1e12 120 90 75\n" + VorText(std::vector<double>(100, 900.0));
    test::TempDir dir;
    VorTable table;
    ASSERT_TRUE(ReadVorTable(dir.write("odd.VOR", text), table).ok);
    ResampledSamples s;
    ASSERT_TRUE(ResampleSeries(table, ResampleChannel::RRI, 0.5, s).ok);
    // With no cap given, the series stops at MaxResampled.
    EXPECT_EQ(s.time.size(), size_t(MaxResampled));
    EXPECT_TRUE(s.truncated);
    for (size_t i = 0; i < s.time.size(); ++i) {
        ASSERT_NEAR(s.time[i], 0.5 * double(i), 1e-6) << i;
        ASSERT_TRUE(std::isfinite(s.value[i])) << i;
    }
}
