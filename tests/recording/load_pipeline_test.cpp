// ctest-labels: vor resample noqt first-use
#include <bit>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "recording/ExampleRecording.h"
#include "recording/IHRdelf.h"
#include "recording/LoadPipeline.h"
#include "state/RecordingState.h"
#include "state/Variable.h"
#include "support/GlobalsTest.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// Fixture for the load tests: `data` is a temporary folder that each test writes its recordings
// into, and `Load` runs the pipeline on one file without committing anything.
class LoadTest : public test::GlobalsTest
{
  protected:
    // Returns the result of LoadRecording for this request. The `ema` argument both names the
    // event-marker file and decides `eventMarkerFileExists`. The flag is true only when a name is
    // given and FileReadable accepts it, so a test that passes no marker file never claims to have
    // one.
    LoadResult Load(const std::string& vor, double step = 0.5, const std::string& ema = {})
    {
        LoadRequest req;
        req.vorFileName = vor;
        req.sampleStep = step;
        req.eventMarkerFileName = ema;
        req.eventMarkerFileExists = !ema.empty() && FileReadable(ema);
        return LoadRecording(req);
    }
    test::TempDir data;
};

// Builds n recording lines of the form "time rri sbp mbp dbp" ending in CRLF, where the time of
// line i is i * rri. For example, Beats(2, 1000) gives beats at times 1000 and 2000, each with RR
// 1000 and pressures 120/90/75.
std::string Beats(int n, double rri, double sbp = 120, double mbp = 90, double dbp = 75)
{
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += FormatFixed(i * rri, 2) + " " + FormatFixed(rri, 2) + " " + FormatFixed(sbp, 2) +
               " " + FormatFixed(mbp, 2) + " " + FormatFixed(dbp, 2) + "\r\n";
    return out;
}

// Writes a generated recording of `beats` beats into `dir` and returns the path that `dir.write`
// gives back. The same seed and beat count are passed again further down to get the same kind of
// recording a second time.
std::string Generated(const std::string& name, const test::TempDir& dir, int64_t beats,
                      uint64_t seed = 3)
{
    ExampleRecordingParams p;
    p.seed = seed;
    p.beatCount = beats;
    return dir.write(name, FormatVorText(GenerateExampleRecording(p)));
}

} // namespace

TEST_F(LoadTest, TenBeatsBecomeTheLoadedRecording)
{
    const std::string vor = data.write("ten.VOR", "0 0 0 0 0\r\n" + Beats(10, 1000) + "\r\n");
    LoadResult r = Load(vor);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.notice,
              "Line 1 of ten.VOR holds no positive RR interval: it is no beat and was skipped.");
    EXPECT_TRUE(DataFileName.empty()) << "nothing is committed before CommitRecording";

    CommitRecording(r.recording);
    EXPECT_EQ(DataFileName, vor);
    EXPECT_EQ(DisplayFileName, "ten.VOR");
    // BeatLast is an index: 9 means beats 0..9, which are the ten real lines.
    EXPECT_EQ(BeatSeries.BeatLast, 9) << "the leading RR = 0 line and the blank line are no beats";
    EXPECT_EQ(BeatSeries.BeatTime[0], 0.0f);
    EXPECT_FLOAT_EQ(BeatSeries.BeatTime[9], 9.0f);
    // The RR = 0 line is no beat for the resampler either: the first beat is
    // the time origin, the knots lie at 1..9 s.
    EXPECT_EQ(Resampled.ResCount, 16);
    for (int i = 0; i < Resampled.ResCount; ++i) {
        ASSERT_FLOAT_EQ(Resampled.ResRRI[i], 1000.0f);
        ASSERT_FLOAT_EQ(Resampled.ResPP[i], 45.0f);
    }
    // The recorded duration is ResCount * step = 16 * 0.5 = 8 s, and SelLast is the last sample
    // index, 15.
    EXPECT_DOUBLE_EQ(TimeRange.RecordDuration, 8.0);
    EXPECT_EQ(TimeRange.SelFirst, 0);
    EXPECT_EQ(TimeRange.SelLast, 15);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 8.0);
    EXPECT_DOUBLE_EQ(RRIDataMax, 1000.0);
    // The pressure minimum is 45 because the PP series takes part in it, and that is lower than
    // DBP 75.
    EXPECT_DOUBLE_EQ(BPDataMin, 45.0);
    EXPECT_DOUBLE_EQ(BPDataMax, 120.0);
}

// Without the RR 0 line the counts are the same. Here they are read through the result's own
// pointers, not the globals.
TEST_F(LoadTest, SixteenSamplesForTenBeatsOf1000ms)
{
    LoadResult r = Load(data.write("ten.VOR", Beats(10, 1000)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.recording.resampled->ResCount, 16);
    EXPECT_EQ(r.recording.beats->BeatLast, 9);
}

// A good recording with one marker is committed first. Every later load that fails must leave the
// committed file name, beats, samples and markers as they were, even though each failing request
// names a readable marker file of its own.
TEST_F(LoadTest, AFailedLoadChangesNothingAndSaysWhy)
{
    const std::string good = data.write("good.VOR", Beats(100, 900));
    const std::string ema = data.write("good.ema", "5000\tfirst\n");
    LoadResult first = Load(good, 0.5, ema);
    ASSERT_TRUE(first.ok) << first.error;
    CommitRecording(first.recording);
    const int32_t beats = BeatSeries.BeatLast, samples = Resampled.ResCount;

    struct Case {
        const char* name;
        std::string file;
        const char* mentions;
    };
    const Case cases[] = {
        {"no positive RR interval", data.write("zero.VOR", "0 0 120 90 75\n0 0 120 90 75\n"),
         "zero.VOR"},
        {"comma in the RR column",
         data.write("comma.VOR", Beats(5, 900) + "5400 900,5 120 90 75\n"), "Line 6"},
        {"missing file", (data.path() / "missing.VOR").string(), "missing.VOR"},
        {"too short to resample", data.write("one.VOR", Beats(1, 900)), "one.VOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadRequest req;
        req.vorFileName = c.file;
        req.eventMarkerFileName = data.write("other.ema", "1000\tother\n");
        req.eventMarkerFileExists = true;
        LoadResult r = LoadRecording(req);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        EXPECT_FALSE(r.recording.beats);
        EXPECT_EQ(DataFileName, good);
        EXPECT_EQ(BeatSeries.BeatLast, beats);
        EXPECT_EQ(Resampled.ResCount, samples);
        EXPECT_EQ(EventMarkers.EventMarkerCount, 1);
        // Marker arrays are indexed from 1, so [1] is the first marker.
        EXPECT_EQ(EventMarkers.EventMarkerText[1], "first");
        EXPECT_EQ(EventMarkers.EventMarkerFileName, ema);
    }
}

// A recording of more than 50000 samples followed by a ten-beat one. After the second commit,
// every entry past the new counts must read 0, and the data extremes must come from the short file
// alone (RR 700, SBP 130).
TEST_F(LoadTest, AShorterRecordingAfterALongOneShowsOnlyItsOwnData)
{
    LoadRequest req;
    req.vorFileName = Generated("long.VOR", data, 30000);
    LoadResult longer = LoadRecording(req);
    ASSERT_TRUE(longer.ok) << longer.error;
    CommitRecording(longer.recording);
    ASSERT_GT(Resampled.ResCount, 50000);

    req.vorFileName = data.write("short.VOR", Beats(10, 700, 130, 100, 80));
    LoadResult shorter = LoadRecording(req);
    ASSERT_TRUE(shorter.ok) << shorter.error;
    CommitRecording(shorter.recording);
    EXPECT_EQ(BeatSeries.BeatLast, 9);
    for (int i = 10; i < MaxBeats; ++i)
        ASSERT_EQ(BeatSeries.BeatRRI[i], 0.0f) << i;
    for (int i = Resampled.ResCount; i < MaxResampled; ++i)
        ASSERT_EQ(Resampled.ResSBP[i], 0.0f) << i;
    EXPECT_DOUBLE_EQ(RRIDataMin, 700.0);
    EXPECT_DOUBLE_EQ(RRIDataMax, 700.0);
    EXPECT_DOUBLE_EQ(BPDataMax, 130.0);
    // Same relation as in the first test: duration = ResCount * 0.5.
    EXPECT_DOUBLE_EQ(TimeRange.RecordDuration, Resampled.ResCount * 0.5);
}

// The program's recording after a sequence of loads of every size, one of
// them refused: each time what a load of that file alone gives, bit for bit,
// and 0 beyond the counts.
TEST_F(LoadTest, LoadsOfEverySizeInTurnHoldWhatEachFileAloneGives)
{
    struct File {
        const char* name;
        std::string vor;
    };
    // Files of every size: two of 200000 beats reach the resampled capacity, and "refused" has a
    // sixth line with only four fields.
    const File files[] = {
        {"medium", Generated("medium.VOR", data, 30000)},
        {"ten beats", data.write("ten.VOR", Beats(10, 700, 130, 100, 80))},
        {"cut at the capacity", Generated("long.VOR", data, 200000, 5)},
        {"refused", data.write("bad.VOR", Beats(5, 900) + "5400 900 120 90\r\n")},
        {"medium again", Generated("medium2.VOR", data, 30000)},
        {"larger", Generated("larger.VOR", data, 60000, 8)},
        {"ten beats again", data.write("ten2.VOR", Beats(10, 800))},
        {"cut again", Generated("long2.VOR", data, 200000, 5)},
    };
    // Floats are compared by their bit patterns, so -0.0 against 0.0, or any other difference in
    // the bits, fails the check even where == would not.
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    std::string installed;
    // As the program loads: through one storage, whose arrays go to the
    // program's recording and come back from it.
    LoadStorage storage;
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        // Reference result: the same file loaded on its own, without the shared storage.
        LoadResult alone = Load(f.vor);
        LoadRequest req;
        req.vorFileName = f.vor;
        LoadResult r = LoadRecording(req, &storage);
        ASSERT_EQ(r.ok, alone.ok);
        // A refused load must leave the previously installed file name in place.
        if (!r.ok) {
            EXPECT_EQ(DataFileName, installed);
            continue;
        }
        CommitRecording(r.recording);
        storage.Reuse(r.recording);
        installed = f.vor;
        const TBeatSeries& b = *alone.recording.beats;
        const TResampledSeries& res = *alone.recording.resampled;
        ASSERT_EQ(BeatSeries.BeatLast, b.BeatLast);
        ASSERT_EQ(Resampled.ResCount, res.ResCount);
        // k = 0 checks BeatTime and k = 1..5 check Series(k). Entries past BeatLast must be
        // all-zero bits, so data left by a longer earlier file shows up here.
        for (int k = 0; k <= 5; ++k) {
            const auto& want = k == 0 ? b.BeatTime : b.Series(k);
            const auto& have = k == 0 ? BeatSeries.BeatTime : BeatSeries.Series(k);
            for (int i = 0; i < MaxBeats; ++i)
                ASSERT_EQ(bits(have[size_t(i)]), i <= b.BeatLast ? bits(want[size_t(i)]) : 0u)
                    << "beat series " << k << " entry " << i;
        }
        // The same check for the five resampled series, up to MaxResampled.
        for (int k = 1; k <= 5; ++k)
            for (int i = 0; i < MaxResampled; ++i)
                ASSERT_EQ(bits(Resampled.Series(k)[size_t(i)]),
                          i < res.ResCount ? bits(res.Series(k)[size_t(i)]) : 0u)
                    << "resampled series " << k << " entry " << i;
    }
}

// 200000 beats do not fit. The load stops the beats where the resampled series reach MaxResampled,
// and the notice says how many beats were kept. Together with duration = ResCount * 0.5, these
// assertions require MaxResampled * 0.5 = 87500.5 s.
TEST_F(LoadTest, A200000BeatFileLoadsUpToTheLimitAndSaysSo)
{
    LoadResult r = Load(Generated("huge.VOR", data, 200000));
    ASSERT_TRUE(r.ok) << r.error;
    // The beats stop where the resampled series do.
    const TBeatSeries& b = *r.recording.beats;
    EXPECT_LT(b.BeatLast, MaxBeats - 1);
    EXPECT_LE(b.BeatTime[size_t(b.BeatLast)], 87500.5f);
    EXPECT_GT(b.BeatTime[size_t(b.BeatLast)], 87490.0f);
    EXPECT_EQ(r.recording.resampled->ResCount, MaxResampled);
    EXPECT_NE(r.notice.find(std::to_string(b.BeatLast + 1) + " of the 200000 beats in the file"),
              std::string::npos)
        << r.notice;
    EXPECT_NE(r.notice.find("first 87500.5 s"), std::string::npos) << r.notice;
    CommitRecording(r.recording);
    EXPECT_DOUBLE_EQ(TimeRange.RecordDuration, 87500.5);
}

// MBP and DBP are 0 throughout. The resampled DBP must stay exactly 0 and PP must equal SBP, 118.
TEST_F(LoadTest, AZeroDBPChannelKeepsFiveEqualSeries)
{
    LoadResult r = Load(data.write("nodbp.VOR", Beats(200, 850, 118, 0, 0)), 0.1);
    ASSERT_TRUE(r.ok) << r.error;
    const TResampledSeries& res = *r.recording.resampled;
    // For n beats the knots span (n - 2) intervals, so 200 beats of 0.85 s at a 0.1 s step give
    // about 198 * 0.85 / 0.1 = 1683 samples.
    EXPECT_NEAR(res.ResCount, (199 - 1) * 0.85 / 0.1, 1.0);
    for (int i = 0; i < res.ResCount; ++i) {
        ASSERT_EQ(res.ResDBP[i], 0.0f);
        ASSERT_FLOAT_EQ(res.ResPP[i], 118.0f);
    }
}

// Resamples RR (k = 0) and channels 1..4 to separate files, merges them, and then parses the
// merged CRLF lines. Each line must match the loaded series sample for sample.
TEST_F(LoadTest, TheSeriesAreThoseOfTheFileSteps)
{
    // The load must give what the file-to-file steps give in their order.
    const std::string vor = Generated("g.VOR", data, 3000, 9);
    LoadResult r = Load(vor, 0.1);
    ASSERT_TRUE(r.ok) << r.error;

    test::TempDir work;
    std::string files[5];
    for (int k = 0; k < 5; ++k) {
        files[k] = (work.path() / ResampleTempFileNames[k]).string();
        ASSERT_TRUE(k == 0 ? ResampleRRIFile(vor, files[k], 0.1).ok
                           : ResampleChannelFile(vor, files[k], k, 0.1).ok);
    }
    const std::string merged = (work.path() / MergedTempFileName).string();
    ASSERT_TRUE(MergeResampledFiles(merged, std::span<const std::string, 5>(files, 5)).ok);
    const std::string text = test::ReadWholeFile(merged);
    const TResampledSeries& res = *r.recording.resampled;
    int i = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        std::vector<double> v;
        // The appended space ends the last field too, so the split loop sees all six fields.
        std::string line = text.substr(pos, end - pos) + " ";
        for (size_t a = 0, b; (b = line.find(' ', a)) != std::string::npos; a = b + 1)
            v.push_back(*TryParseNumber(line.substr(a, b - a)));
        ASSERT_EQ(v.size(), 6u);
        ASSERT_LT(i, res.ResCount);
        // Field 1 is RR and field 3 is MBP, and PP is computed from fields 2 and 4. Field 0 is the
        // time, i * 0.1.
        EXPECT_FLOAT_EQ(res.ResRRI[i], static_cast<float>(v[1]));
        EXPECT_FLOAT_EQ(res.ResMBP[i], static_cast<float>(v[3]));
        EXPECT_FLOAT_EQ(res.ResPP[i], static_cast<float>(v[2]) - static_cast<float>(v[4]));
        EXPECT_NEAR(v[0], i * 0.1, 1e-5);
        // Skips the CR LF pair.
        pos = end + 2;
        ++i;
    }
    EXPECT_EQ(i, res.ResCount);
}

// Marker times in the file are divided by 1000 (12500 becomes 12.5). The patient record is the
// .Rec file beside the VOR, indexed from 1, and lines past the two in the file read empty.
TEST_F(LoadTest, MarkersAndPatientRecord)
{
    const std::string vor = data.write("rec01.VOR", Beats(50, 1000));
    const std::string ema = data.write("rec01.EMA", "12500\tStart of tilt\r\n20000\tEnd\r\n");
    data.write("rec01.Rec", "Name\r\nID\r\n");
    LoadResult r = Load(vor, 0.5, ema);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.recording.patientFileName, (data.path() / "rec01.Rec").string());
    CommitRecording(r.recording);
    EXPECT_EQ(EventMarkers.EventMarkerCount, 2);
    EXPECT_DOUBLE_EQ(EventMarkers.EventMarkerTime[1], 12.5);
    EXPECT_EQ(EventMarkers.EventMarkerText[1], "Start of tilt");
    EXPECT_TRUE(EventMarkers.EventMarkerFileExists);
    EXPECT_EQ(PatientRecord[1], "Name");
    EXPECT_EQ(PatientRecord[3], "");

    // Without an event-marker file the list stays (a converter may have filled it).
    LoadResult again = Load(data.write("plain.VOR", Beats(50, 1000)));
    ASSERT_TRUE(again.ok);
    CommitRecording(again.recording);
    EXPECT_FALSE(EventMarkers.EventMarkerFileExists);
    EXPECT_EQ(EventMarkers.EventMarkerCount, 2);
    for (int i = 1; i <= PatientRecordLines; ++i)
        EXPECT_EQ(PatientRecord[i], "") << i;
}

TEST_F(LoadTest, ProgressRunsThroughTheStages)
{
    LoadRequest req;
    req.vorFileName = Generated("p.VOR", data, 20000);
    std::vector<LoadStage> stages;
    int64_t lastDone = -1;
    LoadStage lastStage = LoadStage::Resampling;
    // Records each new stage. `lastDone` goes back to -1 on a stage change, so each stage may
    // count up from 0 again, but within a stage `done` must never fall and never exceed `total`.
    req.progress = [&](LoadStage stage, int64_t done, int64_t total) {
        if (stages.empty() || stages.back() != stage) {
            stages.push_back(stage);
            lastDone = -1;
        }
        EXPECT_GE(done, lastDone);
        EXPECT_LE(done, total);
        lastDone = done;
        lastStage = stage;
    };
    ASSERT_TRUE(LoadRecording(req).ok);
    const std::vector<LoadStage> want = {LoadStage::Resampling, LoadStage::Merging,
                                         LoadStage::ReadingBeats, LoadStage::ReadingResampled,
                                         LoadStage::Done};
    EXPECT_EQ(stages, want);
}

// The example files in the program folder must equal the generator's output byte for byte, and the
// failure message names the tool that rewrites them.
TEST_F(LoadTest, TheShippedExamplesLoadAndAreWhatTheGeneratorWrites)
{
    const fs::path folder = test::SourceProgramDir() / "QENsamples";
    for (const ExampleFile& file : ExampleFiles()) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(fs::exists(folder / file.name));
        EXPECT_TRUE(test::ReadWholeFile((folder / file.name).string()) == file.content)
            << "run make-example-recordings programdir";
    }
    struct Case {
        const char* name;
        double step;
    };
    for (const Case& c :
         {Case{"QEN-Quilmeria_example.VOR", 0.5}, Case{"QZ QEN-Quilmeria_example.VOR", 0.1}}) {
        SCOPED_TRACE(c.name);
        const std::string vor = (folder / c.name).string();
        // The marker file has the same stem beside the VOR, with the "ema" extension.
        const std::string ema = FileBeside(vor, "ema");
        LoadResult r = Load(vor, c.step, ema);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.notice.empty());
        // ResCount * step gives the length in seconds, which must be about 10 minutes at either
        // step.
        const double minutes = r.recording.resampled->ResCount * c.step / 60.0;
        EXPECT_GT(minutes, 9.5);
        EXPECT_LT(minutes, 10.5);
        if (c.step == 0.5) {
            EXPECT_EQ(r.recording.markers.time.size(), 5u);
            EXPECT_EQ(r.recording.patientRecord[1], "Example Patient");
            EXPECT_FALSE(r.recording.patientRecord[12].empty());
        }
        // Realistic values: RR around 800..1000 ms, SBP ~120, DBP ~75.
        const TBeatSeries& b = *r.recording.beats;
        double rr = 0, sbp = 0, dbp = 0;
        for (int i = 0; i <= b.BeatLast; ++i) {
            rr += b.BeatRRI[i];
            sbp += b.BeatSBP[i];
            dbp += b.BeatDBP[i];
            // Every beat must have DBP < MBP < SBP.
            ASSERT_LT(b.BeatDBP[i], b.BeatMBP[i]);
            ASSERT_LT(b.BeatMBP[i], b.BeatSBP[i]);
        }
        const double n = b.BeatLast + 1;
        EXPECT_GT(rr / n, 800);
        EXPECT_LT(rr / n, 1000);
        EXPECT_NEAR(sbp / n, 120, 8);
        EXPECT_NEAR(dbp / n, 75, 6);
    }
}

// With a fixed seed, about one beat in twelve is preceded by a damage line, over 25 rounds that
// alternate between a 0.5 s step (even rounds) and 0.1 s (odd rounds). A load must either succeed
// with 1..MaxResampled samples or fail with a non-empty error.
TEST_F(LoadTest, DamagedFilesLoadOrFailCleanly)
{
    // Lines from a real recording mixed with damage: negative and zero RR,
    // missing fields, text, huge numbers, stray blanks.
    std::mt19937 rng(1234);
    const std::vector<std::string> damage = {"",
                                             "   ",
                                             "abc",
                                             "1000",
                                             "1000 -800 120 90 75",
                                             "1000 0 0 0 0",
                                             "1e300 1e300 1e300 1e300 1e300",
                                             "1000 800",
                                             "\t\t",
                                             "-5 900 -1 -1 -1",
                                             "1000 800 120 90 75 extra",
                                             "0.000001 0.000001 1 1 1"};
    ExampleRecordingParams p;
    p.beatCount = 400;
    const auto beats = GenerateExampleRecording(p);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        for (const auto& b : beats) {
            // Inserting a line draws twice, once for the decision and once for the choice, so the
            // damage pattern depends on this order.
            if (rng() % 12 == 0)
                text += damage[rng() % damage.size()] + "\n";
            text += FormatFixed(b.time, 2) + " " + FormatFixed(b.rri, 2) + " " +
                    FormatFixed(b.sbp, 2) + " " + FormatFixed(b.mbp, 2) + " " +
                    FormatFixed(b.dbp, 2) + "\n";
        }
        LoadResult r = Load(data.write("damaged.VOR", text), round % 2 ? 0.1 : 0.5);
        if (r.ok) {
            EXPECT_GT(r.recording.resampled->ResCount, 0);
            EXPECT_LE(r.recording.resampled->ResCount, MaxResampled);
        } else {
            EXPECT_FALSE(r.error.empty());
        }
    }
}

// Spot values (half of Resampling gives 30, a finished Merging gives 65, a total of 0 counts as
// done) and a check that the percentage never drops as the four stages run through 0..10 of 10 in
// order.
TEST(LoadPercent, StagesShareTheBarInOrder)
{
    using qen::LoadPercent;
    using qen::LoadStage;
    EXPECT_EQ(LoadPercent(LoadStage::Resampling, 0, 100), 0);
    EXPECT_EQ(LoadPercent(LoadStage::Resampling, 50, 100), 30);
    EXPECT_EQ(LoadPercent(LoadStage::Merging, 1, 1), 65);
    EXPECT_EQ(LoadPercent(LoadStage::ReadingResampled, 0, 0), 100); // nothing to do: stage done
    EXPECT_EQ(LoadPercent(LoadStage::Done, 0, 0), 100);
    int last = 0;
    for (LoadStage st : {LoadStage::Resampling, LoadStage::Merging, LoadStage::ReadingBeats,
                         LoadStage::ReadingResampled})
        for (int k = 0; k <= 10; ++k) {
            const int p = LoadPercent(st, k, 10);
            EXPECT_GE(p, last);
            last = p;
        }
}
