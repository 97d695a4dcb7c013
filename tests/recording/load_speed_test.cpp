// ctest-labels: load-speed vor resample speed noqt first-use
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "recording/IHRdelf.h"
#include "recording/LoadPipeline.h"
#include "recording/VorFile.h"
#include "recording/load_speed_cases.h"
#include "recording/load_text_roundtrip.h"
#include "support/GlobalsTest.h"
#include "support/TestEnv.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

std::string Hex(uint64_t h)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// What the earlier load wrote and read for a case (tests/data/load_speed/golden.txt).
struct Golden {
    std::map<std::string, std::pair<size_t, std::string>> files; // name -> size, hash
    bool ok = false;
    std::string error;
    std::string noticeHash;
    int64_t samples = 0, beats = 0;
    std::string samplesHash, beatsHash;
    double duration = 0;
    bool truncated = false;
};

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
            words >> g->duration >> t >> truncated;
            g->truncated = truncated != 0;
        }
    }
    return all;
}

class LoadSpeed : public test::GlobalsTest,
                  public ::testing::WithParamInterface<test::LoadSpeedCase>
{
};

// The temporary files are no longer written: the load keeps what their text
// read back as. The file-to-file steps still write the text the earlier load
// wrote, byte for byte, and the loaded series are what reading it gives, bit
// for bit, as the earlier load's were.
TEST_P(LoadSpeed, SeriesAreWhatTheEarlierLoadsTextReadBackAs)
{
    static const std::map<std::string, Golden> golden = ReadGolden();
    const test::LoadSpeedCase c = GetParam();
    ASSERT_TRUE(golden.count(c.name)) << "no golden figures for " << c.name;
    const Golden& want = golden.at(c.name);
    ASSERT_EQ(want.files.size(), 6u);

    test::TempDir dir, steps;
    const std::string vor = (dir.path() / (std::string(c.name) + ".VOR")).string();
    ASSERT_TRUE(WriteFileAtomic(vor, test::LoadSpeedCaseText(c.name)).ok);

    const test::TextRoundTrip text = test::ResampleThroughText(vor, c.sampleStep, steps.path());
    ASSERT_TRUE(text.status.ok) << text.status.message;
    for (const auto& [key, file] : want.files) {
        SCOPED_TRACE(key);
        const std::string& bytes = key == "merged" ? text.merged : text.files[key.back() - '0'];
        EXPECT_EQ(bytes.size(), file.first);
        EXPECT_EQ(Hex(test::LoadSpeedHash(bytes)), file.second);
    }

    LoadRequest req;
    req.vorFileName = vor;
    req.sampleStep = c.sampleStep;
    const LoadResult r = LoadRecording(req);
    EXPECT_EQ(r.ok, want.ok);
    EXPECT_EQ(r.error, want.error);
    EXPECT_EQ(Hex(test::LoadSpeedHash(r.notice)), want.noticeHash) << r.notice;
    if (text.unreadableLine > 0) {
        EXPECT_NE(r.error.find("Line " + std::to_string(text.unreadableLine) + " "),
                  std::string::npos)
            << r.error;
    }
    if (!r.ok || !want.ok)
        return;
    const TResampledSeries& res = *r.recording.resampled;
    test::ExpectSameBits(res, text);
    ASSERT_EQ(res.ResCount, want.samples);
    uint64_t h = test::LoadSpeedHash({});
    for (int k = 1; k <= 5; ++k)
        h = test::LoadSpeedHash(
            std::string_view(reinterpret_cast<const char*>(res.Series(k).data()),
                             size_t(res.ResCount) * sizeof(float)),
            h);
    EXPECT_EQ(Hex(h), want.samplesHash);
    const TBeatSeries& b = *r.recording.beats;
    ASSERT_EQ(b.BeatLast + 1, want.beats);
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
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// Values whose six-decimal text takes every path of the formatter
// (rounding ties, signs that vanish, numbers too long for the fast path, no
// number at all): the series hold what the merged file's text reads back
// as, up to the first line that reads as no number, which is the one named.
TEST(LoadSpeedText, SeriesHoldWhatTheMergedFileReadsBackAs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {0.0,        -0.0,   0.0000005, -0.0000005,  0.0000015,
                              -0.0000004, 2.5e-7, 1.0000005, 123.4567895, -999.9999995,
                              1.999e9,    2.0e9,  -3.5e9,    1e15,        -1e300,
                              1e300,      4.0e38, -4.0e38,   1e-320,      0.1 + 0.2};
    for (const size_t rows : {size_t(3), size_t(40000)}) {
        SCOPED_TRACE(rows);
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

        test::TempDir folder;
        std::string files[5];
        for (int k = 0; k < 5; ++k) {
            files[k] = (folder.path() / ResampleTempFileNames[k]).string();
            ASSERT_TRUE(WriteResampledFile(files[k], s.time, s.value[k]).ok);
        }
        const std::string merged = (folder.path() / MergedTempFileName).string();
        ASSERT_TRUE(MergeResampledFiles(merged, std::span<const std::string, 5>(files, 5)).ok);
        test::TextRoundTrip text;
        test::ReadMergedText(test::ReadWholeFile(merged), text);
        ASSERT_EQ(text.unreadableLine, int64_t(badDBP) + 1);

        auto res = std::make_unique<TResampledSeries>();
        EXPECT_EQ(StoreResampledValues(s, *res), text.unreadableLine);
        ASSERT_EQ(res->ResCount, int32_t(rows));
        // The earlier load stopped at the unreadable line.
        for (auto& v : text.series)
            v.resize(badDBP);
        res->ResCount = int32_t(badDBP);
        test::ExpectSameBits(*res, text);
    }
}

// Recordings of the test data and the shipped examples, in both editions'
// steps: the load holds what the temporary files' text reads back as.
TEST(LoadSpeedText, RealRecordingsHoldWhatTheirTextReadsBack)
{
    std::vector<fs::path> recordings;
    for (const fs::path& root :
         {fs::path(test::TestDataDir()), test::SourceProgramDir() / "QENsamples"})
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".VOR")
                recordings.push_back(e.path());
    std::sort(recordings.begin(), recordings.end());
    ASSERT_GE(recordings.size(), 15u);
    int compared = 0;
    for (const fs::path& vor : recordings) {
        for (const double step : {0.5, 0.1}) {
            SCOPED_TRACE(vor.filename().string() + " step " + std::to_string(step));
            LoadRequest req;
            req.vorFileName = vor.string();
            req.sampleStep = step;
            const LoadResult r = LoadRecording(req);
            if (!r.ok)
                continue; // refused by the check, as the earlier load refused it
            test::TempDir steps;
            const test::TextRoundTrip text =
                test::ResampleThroughText(vor.string(), step, steps.path());
            ASSERT_TRUE(text.status.ok) << text.status.message;
            ASSERT_EQ(text.unreadableLine, 0);
            test::ExpectSameBits(*r.recording.resampled, text);
            ++compared;
        }
    }
    EXPECT_GE(compared, 24);
}

// ---- Loaded values as the load of the earlier change gave them ---------------

// What a load gives, in one line: whether it loaded, its error and notice,
// the counts and bits of the beat and resampled series, the file's duration,
// and what the check and the beat reader found in the whole file.
std::string LoadDigest(const LoadResult& r)
{
    std::ostringstream o;
    o << "ok " << r.ok << " error " << Hex(test::LoadSpeedHash(r.error)) << " notice "
      << Hex(test::LoadSpeedHash(r.notice));
    if (!r.ok)
        return o.str();
    const TResampledSeries& res = *r.recording.resampled;
    const auto bytes = [](const float* p, size_t n) {
        return std::string_view(reinterpret_cast<const char*>(p), n * sizeof(float));
    };
    uint64_t h = test::LoadSpeedHash({});
    for (int k = 1; k <= 5; ++k)
        h = test::LoadSpeedHash(bytes(res.Series(k).data(), size_t(res.ResCount)), h);
    o << " samples " << res.ResCount << " " << Hex(h);
    const TBeatSeries& b = *r.recording.beats;
    const size_t beats = size_t(b.BeatLast) + 1;
    h = test::LoadSpeedHash(bytes(b.BeatTime.data(), beats));
    for (int k = 1; k <= 5; ++k)
        h = test::LoadSpeedHash(bytes(b.Series(k).data(), beats), h);
    const VorTableCheck& c = r.recording.check;
    o << " beats " << beats << " " << Hex(h) << " duration "
      << Hex(std::bit_cast<uint64_t>(r.recording.fileDuration)) << " truncated "
      << r.recording.resampledTruncated << " in-file " << r.recording.beatInfo.beatsInFile
      << " skipped " << c.linesSkipped << " first-skipped " << c.firstSkippedLine << " back-at "
      << c.timeGoesBackAt << " rr-times " << r.recording.beatInfo.timesFromRR;
    return o.str();
}

// tests/data/load_speed/loaded.txt: "recording|step|digest" per line.
std::map<std::string, std::string> ReadLoadedDigests()
{
    std::map<std::string, std::string> all;
    std::ifstream in(std::string(QEN_TEST_DATA_DIR) + "/load_speed/loaded.txt");
    std::string line;
    while (std::getline(in, line)) {
        const size_t bar = line.rfind('|');
        if (line.empty() || line[0] == '#' || bar == std::string::npos)
            continue;
        all[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return all;
}

std::string StepText(double step)
{
    return step == 0.5 ? "0.5" : "0.1";
}

LoadResult LoadFile(const std::string& vor, double step)
{
    LoadRequest req;
    req.vorFileName = vor;
    req.sampleStep = step;
    return LoadRecording(req);
}

// Every recording of the test data and the shipped examples, in both
// editions' steps, loads as it did: the same beats and samples, bit for bit,
// the same notices and refusals.
TEST(LoadedValues, RealRecordingsLoadAsBefore)
{
    static const std::map<std::string, std::string> digests = ReadLoadedDigests();
    // Named from the repository's top.
    std::vector<std::pair<fs::path, std::string>> recordings;
    const std::pair<fs::path, std::string> roots[] = {
        {test::TestDataDir(), "tests/data/"},
        {test::SourceProgramDir() / "QENsamples", "programdir/QENsamples/"}};
    for (const auto& [root, label] : roots)
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".VOR")
                recordings.emplace_back(e.path(),
                                        label + e.path().lexically_relative(root).generic_string());
    std::sort(recordings.begin(), recordings.end());
    int pinned = 0;
    for (const auto& [vor, name] : recordings) {
        for (const double step : {0.5, 0.1}) {
            const std::string key = name + "|" + StepText(step);
            SCOPED_TRACE(key);
            const std::string digest = LoadDigest(LoadFile(vor.string(), step));
            const auto it = digests.find(key);
            if (it == digests.end()) {
                std::printf("not pinned: %s|%s\n", key.c_str(), digest.c_str());
                continue;
            }
            EXPECT_EQ(digest, it->second) << "now: " << key << "|" << digest;
            ++pinned;
        }
    }
    EXPECT_GE(pinned, 30);
}

// Recordings longer than the program keeps: what is kept of them, bit for
// bit, and what the notice and the check say of the whole file.
TEST(LoadedValues, LongRecordingsLoadAsBefore)
{
    static const std::map<std::string, std::string> digests = ReadLoadedDigests();
    test::TempDir dir;
    for (const char* name : test::LongLoadCases) {
        const std::string vor = dir.write(std::string(name) + ".VOR", test::LongLoadCaseText(name));
        for (const double step : {0.5, 0.1}) {
            const std::string key = std::string("generated/") + name + "|" + StepText(step);
            SCOPED_TRACE(key);
            const std::string digest = LoadDigest(LoadFile(vor, step));
            const auto it = digests.find(key);
            if (it == digests.end())
                ADD_FAILURE() << "not pinned: " << key << "|" << digest;
            else
                EXPECT_EQ(digest, it->second) << "now: " << key << "|" << digest;
        }
        fs::remove(vor);
    }
}

} // namespace
