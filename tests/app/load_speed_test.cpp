// ctest-labels: load-speed vor resample
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/IHRdelf.h"
#include "app/LoadPipeline.h"
#include "app/VorFile.h"
#include "app/load_speed_cases.h"
#include "base/FileIO.h"
#include "support/Fixtures.h"
#include "support/TestEnv.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// Formats a hash as 16 lowercase hex digits, zero-padded, which is the form the golden table
// stores. For example, 255 gives "00000000000000ff". The buffer of 17 holds the digits and the
// terminator.
std::string Hex(uint64_t h)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// What the earlier load wrote and read for a case (tests/data/load_speed/golden.txt).
struct Golden {
    // Keys are "merged" or start with "temp" and end in a digit. Each maps to the file's byte size
    // and hex hash.
    std::map<std::string, std::pair<size_t, std::string>> files; // name -> size, hash
    bool ok = false;
    std::string error;
    std::string noticeHash;
    // samples is compared with ResCount, and beats with BeatLast + 1.
    int64_t samples = 0, beats = 0;
    std::string samplesHash, beatsHash;
    double duration = 0;
    bool truncated = false;
};

// Reads the golden table one line at a time. A "case <name>" line starts a record, and every later
// line fills that record until the next one. Lines before the first case and unknown keys are
// skipped. If the file cannot be opened, the map is empty and each case fails its count check.
std::map<std::string, Golden> ReadGolden()
{
    std::map<std::string, Golden> all;
    std::ifstream in(std::string(QEN_TEST_DATA_DIR) + "/load_speed/golden.txt");
    std::string line;
    Golden* g = nullptr;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "case") {
            std::string name;
            words >> name;
            g = &all[name];
        } else if (!g) {
            continue;
        } else if (key.rfind("temp", 0) == 0 || key == "merged") {
            size_t size = 0;
            std::string hash;
            words >> size >> hash;
            g->files[key] = {size, hash};
        } else if (key == "ok") {
            int ok = 0;
            words >> ok;
            g->ok = ok != 0;
        } else if (key == "error") {
            // std::ws skips the blanks after the key, so the message keeps its inner spaces. A
            // lone "-" stands for no error.
            std::getline(words >> std::ws, g->error);
            if (g->error == "-")
                g->error.clear();
        } else if (key == "notice") {
            words >> g->noticeHash;
        } else if (key == "samples") {
            words >> g->samples >> g->samplesHash;
        } else if (key == "beats") {
            words >> g->beats >> g->beatsHash;
        } else if (key == "duration") {
            std::string t;
            int truncated = 0;
            // The word between the duration and the truncated flag is read into t and not used.
            words >> g->duration >> t >> truncated;
            g->truncated = truncated != 0;
        }
    }
    return all;
}

// The file the golden table names key.
std::string GoldenFileName(const std::string& key)
{
    if (key == "merged")
        return MergedTempFileName;
    // The last character of a temp key is a digit that indexes ResampleTempFileNames, so "temp3"
    // names the file at index 3.
    return ResampleTempFileNames[key.back() - '0'];
}

class LoadSpeed : public test::GlobalsTest,
                  public ::testing::WithParamInterface<test::LoadSpeedCase>
{
};

// The load writes the five series files and the merged file as the earlier
// load did, byte for byte, and holds what reading the merged file gave.
TEST_P(LoadSpeed, FilesAndSeriesAreThoseOfTheEarlierLoad)
{
    // The table is static, so it is read once for all the parameterised cases.
    static const std::map<std::string, Golden> golden = ReadGolden();
    const test::LoadSpeedCase c = GetParam();
    ASSERT_TRUE(golden.count(c.name)) << "no golden figures for " << c.name;
    const Golden& want = golden.at(c.name);
    // Six files are expected: the five series files and the merged file.
    ASSERT_EQ(want.files.size(), 6u);

    // dir holds the input recording, work is the load's working folder, and copies keeps snapshots
    // of the temporary files.
    test::TempDir dir, work, copies;
    const std::string vor = (dir.path() / (std::string(c.name) + ".VOR")).string();
    ASSERT_TRUE(WriteFileAtomic(vor, test::LoadSpeedCaseText(c.name)).ok);

    LoadRequest req;
    req.vorFileName = vor;
    req.sampleStep = c.sampleStep;
    req.workDir = work.str();
    // The temporary files are copied while they exist.
    req.progress = [&](LoadStage stage, int64_t, int64_t) {
        // The temporaries exist only while the load runs, and work must be empty afterwards, so
        // they are captured during Merging reports. Each file is copied the first time it is seen.
        // Copy errors go into ec, and a missing copy then fails the exists check below.
        if (stage != LoadStage::Merging)
            return;
        std::error_code ec;
        for (const auto& [key, file] : want.files) {
            const fs::path from = work.path() / GoldenFileName(key);
            if (fs::exists(from) && !fs::exists(copies.path() / GoldenFileName(key)))
                fs::copy_file(from, copies.path() / GoldenFileName(key), ec);
        }
    };
    const LoadResult r = LoadRecording(req);

    for (const auto& [key, file] : want.files) {
        SCOPED_TRACE(key);
        const fs::path copy = copies.path() / GoldenFileName(key);
        ASSERT_TRUE(fs::exists(copy));
        const std::string text = test::ReadWholeFile(copy.string());
        EXPECT_EQ(text.size(), file.first);
        EXPECT_EQ(Hex(test::LoadSpeedHash(text)), file.second);
    }
    // Any entry still in the working folder after the load is a failure, because the load must
    // remove all of its temporary files.
    for (const auto& entry : fs::directory_iterator(work.path()))
        ADD_FAILURE() << "left behind: " << entry.path().filename();

    EXPECT_EQ(r.ok, want.ok);
    EXPECT_EQ(r.error, want.error);
    EXPECT_EQ(Hex(test::LoadSpeedHash(r.notice)), want.noticeHash) << r.notice;
    // The series are compared only when both this load and the golden case succeeded.
    if (!r.ok || !want.ok)
        return;
    const TResampledSeries& res = *r.recording.resampled;
    ASSERT_EQ(res.ResCount, want.samples);
    // The five resampled series are chained in order 1..5. Each series' float bytes are hashed
    // with the previous hash as seed, starting from the hash of empty input. A change in order or
    // in any byte changes the result.
    uint64_t h = test::LoadSpeedHash({});
    for (int k = 1; k <= 5; ++k)
        h = test::LoadSpeedHash(
            std::string_view(reinterpret_cast<const char*>(res.Series(k).data()),
                             size_t(res.ResCount) * sizeof(float)),
            h);
    EXPECT_EQ(Hex(h), want.samplesHash);
    const TBeatSeries& b = *r.recording.beats;
    ASSERT_EQ(b.BeatLast + 1, want.beats);
    // BeatLast is the last beat's index, so BeatLast + 1 floats are hashed per series: the beat
    // times first, then series 1..5.
    const size_t beatBytes = size_t(b.BeatLast + 1) * sizeof(float);
    h = test::LoadSpeedHash(
        std::string_view(reinterpret_cast<const char*>(b.BeatTime.data()), beatBytes));
    for (int k = 1; k <= 5; ++k)
        h = test::LoadSpeedHash(
            std::string_view(reinterpret_cast<const char*>(b.Series(k).data()), beatBytes), h);
    EXPECT_EQ(Hex(h), want.beatsHash);
    EXPECT_EQ(r.recording.fileDuration, want.duration);
    EXPECT_EQ(r.recording.resampledTruncated, want.truncated);
}

INSTANTIATE_TEST_SUITE_P(Recordings, LoadSpeed, ::testing::ValuesIn(test::LoadSpeedCases),
                         [](const auto& info) {
                             // Parameter names become part of test names, which gtest allows to
                             // hold only letters, digits and underscores, so '-' becomes '_'.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// Values the earlier writer formatted along several paths (rounding ties,
// signs that vanish, numbers too long for the fast path, no number at all):
// the files match the one-file-at-a-time writer and the merge byte for
// byte, and the series what parsing the merged file gives.
TEST(LoadSpeedText, MatchesTheFileByFileWriterAndTheMergedFileRead)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {0.0,        -0.0,   0.0000005, -0.0000005,  0.0000015,
                              -0.0000004, 2.5e-7, 1.0000005, 123.4567895, -999.9999995,
                              1.999e9,    2.0e9,  -3.5e9,    1e15,        -1e300,
                              1e300,      4.0e38, -4.0e38,   1e-320,      0.1 + 0.2};
    for (const size_t rows : {size_t(3), size_t(40000)}) {
        SCOPED_TRACE(rows);
        // The generator is seeded with the row count, so each of the two sizes gets its own data
        // that repeats from run to run.
        std::mt19937_64 gen(rows);
        std::uniform_real_distribution<double> wide(-5000, 5000), unit(0, 1);
        ResampledSet s;
        s.time.resize(rows);
        for (auto& v : s.value)
            v.resize(rows);
        for (size_t i = 0; i < rows; ++i) {
            s.time[i] = double(i) * 0.5;
            for (int k = 0; k < 5; ++k) {
                const double u = unit(gen);
                // About 5% of the values are taken from special, about 5% sit half a millionth
                // above a whole number of millionths, and the rest are spread over ±5000.
                s.value[k][i] = u < 0.05   ? special[gen() % std::size(special)]
                                : u < 0.10 ? std::round(wide(gen)) / 1e6 + 5e-7 // exact-ish ties
                                           : wide(gen);
            }
        }
        // A line whose PP alone reads nothing stays readable; later, one whose
        // DBP reads nothing is the first that is not.
        const size_t badPP = rows / 3, badDBP = rows - 1;
        s.value[4][badPP] = nan;
        s.value[3][badDBP] = inf;

        test::TempDir mine, theirs;
        std::string myFiles[5], theirFiles[5];
        for (int k = 0; k < 5; ++k) {
            myFiles[k] = (mine.path() / ResampleTempFileNames[k]).string();
            theirFiles[k] = (theirs.path() / ResampleTempFileNames[k]).string();
            // The reference output writes each series to its own file with WriteResampledFile and
            // then joins the five files with MergeResampledFiles.
            ASSERT_TRUE(WriteResampledFile(theirFiles[k], s.time, s.value[k]).ok);
        }
        const std::string theirMerged = (theirs.path() / MergedTempFileName).string();
        ASSERT_TRUE(
            MergeResampledFiles(theirMerged, std::span<const std::string, 5>(theirFiles, 5)).ok);

        auto res = std::make_unique<TResampledSeries>();
        int64_t unreadable = -1;
        std::vector<int64_t> progress;
        // WriteResampledText produces both the five files and the merged file in one call. It also
        // fills res, sets unreadable, and reports progress, which must never go down.
        ASSERT_TRUE(WriteResampledText(s, std::span<const std::string, 5>(myFiles, 5),
                                       (mine.path() / MergedTempFileName).string(), *res,
                                       unreadable,
                                       [&](int64_t done, int64_t) { progress.push_back(done); })
                        .ok);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(test::ReadWholeFile(myFiles[k]), test::ReadWholeFile(theirFiles[k])) << k;
        const std::string merged = test::ReadWholeFile(theirMerged);
        EXPECT_EQ(test::ReadWholeFile((mine.path() / MergedTempFileName).string()), merged);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

        // The merged file read as the earlier load read it.
        ASSERT_EQ(res->ResCount, int32_t(rows));
        // firstBad is the 1-based number of the first line that has a field that does not parse,
        // and 0 means none yet. The PP field is never parsed, so the NaN in badPP's line does not
        // count.
        int64_t firstBad = 0, lineNo = 0;
        std::istringstream lines(merged);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string time, field[4];
            words >> time >> field[0] >> field[1] >> field[2] >> field[3];
            const size_t i = size_t(lineNo++);
            // Only the four fields after the time are parsed, and a field that fails stays 0.
            float f[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                double v = 0;
                if (ParsePlainNumber(field[k], v))
                    f[k] = ToSingle(v);
                else if (firstBad == 0)
                    firstBad = lineNo;
            }
            if (firstBad != 0)
                continue; // the earlier load stopped here
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(res->Series(k + 1)[i], f[k]) << "line " << lineNo << " field " << k;
            // ResPP is checked against the second parsed field minus the fourth, not against the
            // PP value that was written.
            EXPECT_EQ(res->ResPP[i], f[1] - f[3]) << "line " << lineNo;
        }
        EXPECT_EQ(lineNo, int64_t(rows));
        // The infinity in DBP on the last line makes that line the first bad one, so with 3 rows
        // firstBad and unreadable are both 3.
        EXPECT_EQ(firstBad, int64_t(badDBP) + 1);
        EXPECT_EQ(unreadable, firstBad);
    }
}

// A working folder that takes no file: the load fails with the writer's
// message and leaves nothing behind.
TEST(LoadSpeedText, AFolderThatTakesNoFileFailsTheLoad)
{
    test::TempDir dir;
    const std::string vor = (dir.path() / "r.VOR").string();
    ASSERT_TRUE(WriteFileAtomic(vor, test::LoadSpeedCaseText("10min")).ok);
    LoadRequest req;
    req.vorFileName = vor;
    // The folder does not exist, so the first series file cannot be created. The error names that
    // file, and the load reports failure.
    req.workDir = (dir.path() / "missing").string();
    const LoadResult r = LoadRecording(req);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("Cannot create the file"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(ResampleTempFileNames[0]), std::string::npos) << r.error;
}

} // namespace
