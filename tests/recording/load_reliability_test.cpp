// ctest-labels: reliability vor resample noqt
// Loads whose resampled series end just around multiples of 8192 rows and
// around 4096 beats, where a load once handed an empty slice of text to its
// writer: every row is loaded once and in order. Run under the sanitizer
// build too, which stops on any undefined behaviour of the load.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "recording/ExampleRecording.h"
#include "recording/IHRdelf.h"
#include "recording/LoadPipeline.h"
#include "recording/VorFile.h"
#include "support/GlobalsTest.h"

namespace qen
{
namespace
{

// Rows of one block of text as the load once wrote them.
constexpr int64_t BlockRows = 8192;

// n beats of a constant RR interval with constant pressures, as the lines
// "t 1000.00 120.0000 93.0000 75.0000" of the recording that showed the fault.
std::string ConstantVor(int64_t n, double rr)
{
    std::string s;
    for (int64_t i = 1; i <= n; ++i)
        s += FormatFixed(double(i) * rr, 2) + " " + FormatFixed(rr, 2) +
             " 120.0000 93.0000 75.0000\r\n";
    return s;
}

// n beats with respiratory and slower waves and now and then an early beat
// and its pause.
std::vector<ExampleBeat> VaryingBeats(int64_t n, double meanRR, uint64_t seed)
{
    ExampleRecordingParams p;
    p.seed = seed;
    p.beatCount = n;
    p.meanRRI = meanRR;
    p.ectopicRate = 0.01;
    return GenerateExampleRecording(p);
}

// Varying beats cut where the resampled series has `rows` samples at `step`:
// the last interval is chosen so that the last knot lies half a step past
// the last grid time wanted. shift moves that knot by whole steps.
std::string VaryingVorWithRows(int64_t rows, double step, int64_t shift)
{
    const double meanRR = 800;
    const auto source = VaryingBeats(int64_t(double(rows) * step / 0.7) + 50, meanRR, 7);
    const double firstKnot = source.at(1).rri / 1000.0;
    const double g0 = std::ceil(firstKnot / step - 1e-9);
    const double lastKnot = (g0 + double(rows + shift) - 0.5) * step;
    std::vector<ExampleBeat> beats{source[0]};
    double x = 0; // knot time of the last beat taken
    for (size_t i = 1; i < source.size() && x + source[i].rri / 1000.0 <= lastKnot - 0.3; ++i) {
        beats.push_back(source[i]);
        x += source[i].rri / 1000.0;
    }
    ExampleBeat last = source.at(beats.size());
    last.rri = std::round((lastKnot - x) * 1e5) / 100.0;
    last.time = beats.back().time + last.rri;
    beats.push_back(last);
    return FormatVorText(beats);
}

struct BoundaryCase {
    std::string name;
    double step;
    int64_t expectedRows; // 0: whatever the resampler gives
    std::function<std::string(int64_t shift)> text;
};

std::vector<BoundaryCase> Cases()
{
    std::vector<BoundaryCase> cases;
    for (int64_t n = 4095; n <= 4100; ++n) {
        // 1000 ms at 0.5 s: knots at 1 .. n-1 s, 2 (n - 2) samples.
        cases.push_back({"constant 1000 ms, " + std::to_string(n) + " beats", 0.5, 2 * (n - 2),
                         [n](int64_t) { return ConstantVor(n, 1000); }});
        cases.push_back({"varying, " + std::to_string(n) + " beats", 0.5, 0, [n](int64_t) {
                             return FormatVorText(VaryingBeats(n, 1000, uint64_t(n)));
                         }});
    }
    for (int64_t rows : {BlockRows - 1, BlockRows, BlockRows + 1, BlockRows + 2, BlockRows + 3,
                         2 * BlockRows - 1, 2 * BlockRows, 2 * BlockRows + 1}) {
        // 500 ms at 0.5 s: one sample per beat after the first two.
        cases.push_back({"constant 500 ms, " + std::to_string(rows) + " rows", 0.5, rows,
                         [rows](int64_t) { return ConstantVor(rows + 2, 500); }});
        for (double step : {0.5, 0.1})
            cases.push_back(
                {"varying, " + std::to_string(rows) + " rows at " + FormatFixed(step, 1) + " s",
                 step, rows,
                 [rows, step](int64_t shift) { return VaryingVorWithRows(rows, step, shift); }});
    }
    return cases;
}

class LoadAtBlockBoundaries : public test::GlobalsTest
{
  protected:
    test::TempDir dir;
};

TEST_F(LoadAtBlockBoundaries, EveryRowIsLoadedOnceAndInOrder)
{
    const std::string vor = (dir.path() / "boundary.VOR").string();
    for (const BoundaryCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The resampler alone says how many samples the file gives; a varying
        // recording that missed its row count moves its last knot.
        ResampledSet expected;
        for (int64_t shift = 0, tries = 0; tries < 4; ++tries) {
            ASSERT_TRUE(WriteFileAtomic(vor, c.text(shift)).ok);
            VorTable table;
            ASSERT_TRUE(ReadVorTable(vor, table).ok);
            ASSERT_TRUE(ResampleAllSeries(table, c.step, expected).ok);
            const int64_t got = int64_t(expected.time.size());
            if (c.expectedRows == 0 || got == c.expectedRows)
                break;
            shift += c.expectedRows - got;
        }
        const int64_t rows = int64_t(expected.time.size());
        if (c.expectedRows > 0) {
            ASSERT_EQ(rows, c.expectedRows);
        }

        LoadRequest req;
        req.vorFileName = vor;
        req.sampleStep = c.step;
        const LoadResult r = LoadRecording(req);
        ASSERT_TRUE(r.ok) << r.error;
        const TResampledSeries& res = *r.recording.resampled;
        ASSERT_EQ(res.ResCount, rows);
        const SeriesStore<MaxResampled>* series[4] = {&res.ResRRI, &res.ResSBP, &res.ResMBP,
                                                      &res.ResDBP};
        int64_t firstWrong = -1;
        for (int64_t i = 0; i < rows && firstWrong < 0; ++i) {
            for (int k = 0; k < 4; ++k) {
                const double want = expected.value[k][size_t(i)];
                if (std::fabs((*series[k])[size_t(i)] - want) > 1e-4 * std::max(1.0, want))
                    firstWrong = i;
            }
            if (res.ResPP[size_t(i)] != res.ResSBP[size_t(i)] - res.ResDBP[size_t(i)])
                firstWrong = i;
        }
        EXPECT_EQ(firstWrong, -1) << "first sample that differs from the resampler's";
    }
}

TEST_F(LoadAtBlockBoundaries, AnIntervalTooSmallForTheArraysIsNoBeat)
{
    // 1e-60 ms is positive as a double and 0 as a single.
    std::string text = ConstantVor(20, 800);
    const size_t third = text.find("2400.00 800.00");
    ASSERT_NE(third, std::string::npos);
    text.replace(third, 14, "2400.00 0." + std::string(59, '0') + "1");
    const std::string vor = dir.write("tiny.VOR", text);
    LoadRequest req;
    req.vorFileName = vor;
    const LoadResult r = LoadRecording(req);
    ASSERT_TRUE(r.ok) << r.error;
    const TBeatSeries& b = *r.recording.beats;
    EXPECT_EQ(b.BeatLast, 18);
    for (int i = 0; i <= b.BeatLast; ++i)
        EXPECT_GT(b.BeatRRI[size_t(i)], 0.0f) << "beat " << i;
    EXPECT_NE(r.notice.find("Line 3 of tiny.VOR"), std::string::npos) << r.notice;
}

} // namespace
} // namespace qen
