// ctest-labels: robustness vor noqt
// Damaged and unusual recordings: wrong field counts, RR intervals that are
// no beats or not in milliseconds, a time column that goes back, old line
// ends and other encodings, and 8-bit marker and patient texts.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "recording/ExampleRecording.h"
#include "recording/LoadPipeline.h"
#include "recording/RecordingText.h"
#include "recording/VorFile.h"
#include "support/TestEnv.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// Only the seed and the beat count are set; every other generator parameter keeps its default, so
// the default call gives 300 beats with seed 5.
std::vector<ExampleBeat> Beats(int64_t n = 300, uint64_t seed = 5)
{
    ExampleRecordingParams p;
    p.seed = seed;
    p.beatCount = n;
    return GenerateExampleRecording(p);
}

std::string Line(const ExampleBeat& b)
{
    // The five blank-separated VOR fields in their order: time and RR interval with two decimals,
    // then systolic, mean and diastolic pressure with four.
    return FormatFixed(b.time, 2) + " " + FormatFixed(b.rri, 2) + " " + FormatFixed(b.sbp, 4) +
           " " + FormatFixed(b.mbp, 4) + " " + FormatFixed(b.dbp, 4);
}

// The lines of beats, with extra lines put in before beat index k.
std::string Text(const std::vector<ExampleBeat>& beats,
                 const std::vector<std::pair<size_t, std::string>>& extra = {},
                 const char* end = "\r\n")
{
    std::string out;
    size_t e = 0;
    for (size_t i = 0; i < beats.size(); ++i) {
        while (e < extra.size() && extra[e].first == i)
            out += extra[e++].second + end;
        out += Line(beats[i]) + end;
    }
    while (e < extra.size())
        out += extra[e++].second + end;
    return out;
}

class VorRobustness : public ::testing::Test
{
  protected:
    // The bytes are written under the given name into this fixture's temporary folder, and that
    // name is what the loader's messages quote; the sample step defaults to 0.5.
    LoadResult Load(const std::string& name, const std::string& bytes, double step = 0.5)
    {
        LoadRequest req;
        req.vorFileName = data.write(name, bytes);
        req.sampleStep = step;
        return LoadRecording(req);
    }
    // Both recordings hold the same beats and resampled series.
    static void ExpectSameRecording(const LoadedRecording& a, const LoadedRecording& b)
    {
        // BeatLast is the last beat index, not a count, so the loop runs up to it inclusively. The
        // beat RR and pressures and the resampled series must match exactly; only the beat times
        // get a tolerance, and the beats' mean pressure is not compared.
        ASSERT_EQ(a.beats->BeatLast, b.beats->BeatLast);
        for (int i = 0; i <= a.beats->BeatLast; ++i) {
            // Times from the time column or from the RR sums: the same to a
            // fraction of a millisecond.
            ASSERT_NEAR(a.beats->BeatTime[i], b.beats->BeatTime[i], 1e-4) << "beat " << i;
            ASSERT_EQ(a.beats->BeatRRI[i], b.beats->BeatRRI[i]) << "beat " << i;
            ASSERT_EQ(a.beats->BeatSBP[i], b.beats->BeatSBP[i]) << "beat " << i;
            ASSERT_EQ(a.beats->BeatDBP[i], b.beats->BeatDBP[i]) << "beat " << i;
        }
        ASSERT_EQ(a.resampled->ResCount, b.resampled->ResCount);
        for (int i = 0; i < a.resampled->ResCount; ++i) {
            ASSERT_EQ(a.resampled->ResRRI[i], b.resampled->ResRRI[i]) << "sample " << i;
            ASSERT_EQ(a.resampled->ResMBP[i], b.resampled->ResMBP[i]) << "sample " << i;
        }
    }
    test::TempDir data;
};

} // namespace

TEST_F(VorRobustness, ALineWithoutFiveFieldsIsRefusedByNumber)
{
    const auto beats = Beats();
    struct Case {
        const char* name;
        std::string line;
        const char* says;
    } cases[] = {
        {"four fields", "150000 800 120 90", "Line 51 of the file f.VOR holds 4 fields"},
        {"six fields", "150000 800 120 90 75 88", "Line 51 of the file f.VOR holds 6 fields"},
        {"one field", "150000", "Line 51 of the file f.VOR holds 1 field;"},
        {"tabs count as blanks", "150000\t800\t120\t90", "holds 4 fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadResult r = Load("f.VOR", Text(beats, {{50, c.line}}));
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("a VOR line holds five"), std::string::npos) << r.error;
    }
    // Five fields with blanks and tabs of any length are a line.
    LoadResult ok = Load("f.VOR", Text(beats, {{50, "  150000 \t 800   120\t90 75  "}}));
    // Leading, trailing and mixed runs of blanks and tabs still split into five fields, so the
    // same position loads.
    EXPECT_TRUE(ok.ok) << ok.error;
}

TEST_F(VorRobustness, LinesWithoutAPositiveRRAreNoBeatsAnywhere)
{
    const auto beats = Beats();
    LoadResult clean = Load("clean.VOR", Text(beats));
    ASSERT_TRUE(clean.ok) << clean.error;
    // The clean text must load without any notice, so a notice in the cases below can only come
    // from the inserted lines.
    EXPECT_TRUE(clean.notice.empty());

    struct Case {
        const char* name;
        std::vector<std::pair<size_t, std::string>> extra;
        const char* says;
    } cases[] = {
        {"a zero line before the first beat",
         {{0, "0 0 0 0 0"}},
         "Line 1 of r.VOR holds no positive RR interval: it is no beat and was skipped."},
        {"negative and zero intervals inside",
         {{40, "40000 -800 120 90 75"}, {41, "40800 0 120 90 75"}, {200, "1 -1 1 1 1"}},
         "3 lines of r.VOR hold no positive RR interval: they are no beats and were skipped "
         "(the first is line 41)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadResult r = Load("r.VOR", Text(beats, c.extra));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.notice, c.says);
        ExpectSameRecording(r.recording, clean.recording);
        EXPECT_DOUBLE_EQ(r.recording.fileDuration, clean.recording.fileDuration);
    }
}

TEST_F(VorRobustness, RRIntervalsInSecondsAreRefusedAnimalsLoad)
{
    // The same beats with the RR column (and time) in seconds.
    std::string seconds;
    for (const ExampleBeat& b : Beats())
        seconds +=
            FormatFixed(b.time / 1000, 3) + " " + FormatFixed(b.rri / 1000, 3) + " 120 90 75\r\n";
    // Time and RR are divided by 1000 and printed with three decimals, and the pressures are fixed
    // at 120, 90 and 75.
    LoadResult r = Load("s.VOR", seconds);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("The RR column of the file s.VOR seems not to be in milliseconds"),
              std::string::npos)
        << r.error;
    // A refused file leaves no beats in the result.
    EXPECT_FALSE(r.recording.beats);

    struct Case {
        double meanRR;
        bool loads;
    } cases[] = {{9.5, false}, {10.5, true}, {60, true}, {150, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanRR);
        ExampleRecordingParams p;
        p.beatCount = 4000;
        p.meanRRI = c.meanRR;
        // Respiratory, Mayer and noise amplitudes scale with the mean RR, and trend and ectopic
        // beats are off, so each series varies in proportion to its own mean.
        p.respiratoryAmplitude = c.meanRR * 0.02;
        p.mayerAmplitude = c.meanRR * 0.01;
        p.trendAmplitude = 0;
        p.noise = c.meanRR * 0.01;
        p.ectopicRate = 0;
        LoadResult a = Load("a.VOR", FormatVorText(GenerateExampleRecording(p)), 0.1);
        EXPECT_EQ(a.ok, c.loads) << a.error;
        if (a.ok) {
            EXPECT_EQ(a.recording.beats->BeatLast, 3999);
            // With a step of 0.1 s, the sample count times the step is about the length of the
            // recording: for a mean RR of 60 ms that is 4000 × 60 / 1000 = 240 s, roughly 2400
            // samples, within a one-second tolerance.
            EXPECT_NEAR(a.recording.resampled->ResCount * 0.1, 4000 * c.meanRR / 1000, 1.0);
        }
    }
}

TEST_F(VorRobustness, ATimeColumnGoingBackIsToldAndTheRRSumsGiveTheTimes)
{
    auto beats = Beats();
    LoadResult clean = Load("clean.VOR", Text(beats));
    ASSERT_TRUE(clean.ok);
    // A clock set back by 100 s from the 120th beat on.
    for (size_t i = 119; i < beats.size(); ++i)
        beats[i].time -= 100000;
    LoadResult r = Load("back.VOR", Text(beats));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.notice, "The time column of back.VOR goes back at line 120 and disagrees with "
                        "the RR intervals: the beat times were taken from the RR intervals.");
    EXPECT_TRUE(r.recording.beatInfo.timesFromRR);
    // Times rebuilt from the RR sums must match the clean time column to within 1e-4 and must rise
    // strictly from beat to beat.
    ExpectSameRecording(r.recording, clean.recording);
    for (int i = 1; i <= r.recording.beats->BeatLast; ++i)
        ASSERT_GT(r.recording.beats->BeatTime[i], r.recording.beats->BeatTime[i - 1]);
}

TEST_F(VorRobustness, LineEndsAndEncodingsOfOtherPrograms)
{
    const auto beats = Beats();
    LoadResult clean = Load("clean.VOR", Text(beats));
    ASSERT_TRUE(clean.ok);
    // The result starts with the byte-order mark for the chosen byte order, and each ASCII byte is
    // widened to two bytes with its zero byte on the matching side.
    auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : ascii) {
            out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return out;
    };
    auto utf32 = [](const std::string& ascii) {
        // The length 4 is passed because the mark contains zero bytes, which would otherwise end
        // the literal early.
        std::string out("\xFF\xFE\0\0", 4);
        for (char c : ascii)
            out += std::string{c, '\0', '\0', '\0'};
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR only", Text(beats, {}, "\r")},
        {"LF only", Text(beats, {}, "\n")},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + Text(beats)},
        {"UTF-16 LE", utf16(Text(beats), false)},
        {"UTF-16 BE", utf16(Text(beats, {}, "\r"), true)},
        {"UTF-32 LE", utf32(Text(beats))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadResult r = Load("e.VOR", c.bytes);
        ASSERT_TRUE(r.ok) << r.error;
        // None of these forms may raise a notice, and each must give exactly the clean recording.
        EXPECT_TRUE(r.notice.empty()) << r.notice;
        ExpectSameRecording(r.recording, clean.recording);
    }
}

TEST(RecordingText, MarkerAndPatientTextsOfOlderProgramsAreWindows1252)
{
    test::TempDir dir;
    // "Kipptisch Änderung" and "Gérard Müller" as Latin-1 / Windows-1252 bytes.
    const std::string ema = dir.write("r.ema", "12500\tKipptisch \xC4nderung\r\n"
                                               "20000\t\x84Start\x93 \x80 5\r\n");
    EventMarkerData m;
    ASSERT_TRUE(ReadEventMarkerFile(ema, m).ok);
    ASSERT_EQ(m.text.size(), 2u);
    EXPECT_EQ(m.text[0], "Kipptisch \xC3\x84nderung");
    // Bytes 0x84, 0x93 and 0x80 take their Windows-1252 meanings rather than Latin-1 control
    // codes, so each becomes a three-byte UTF-8 sequence.
    EXPECT_EQ(m.text[1], "\xE2\x80\x9EStart\xE2\x80\x9C \xE2\x82\xAC 5");

    Array1<std::string, PatientRecordLines> rec;
    ASSERT_TRUE(ReadPatientFile(dir.write("r.rec", "G\xE9rard M\xFCller\rID 7\r"), rec).ok);
    // The patient lines are indexed from 1, so rec[1] is the first line.
    EXPECT_EQ(rec[1], "G\xC3\xA9rard M\xC3\xBCller");
    EXPECT_EQ(rec[2], "ID 7") << "CR alone ends a line";

    // UTF-8 stays as it is, also when it would be valid Windows-1252.
    ASSERT_TRUE(ReadPatientFile(dir.write("u.rec", "G\xC3\xA9rard\r\n"), rec).ok);
    // Bytes that already form valid UTF-8 are kept as they are and are not read again as
    // Windows-1252.
    EXPECT_EQ(rec[1], "G\xC3\xA9rard");
    // UTF-16 with its mark.
    ASSERT_TRUE(ReadEventMarkerFile(dir.write("w.ema", std::string("\xFF\xFE"
                                                                   "1\0"
                                                                   "0\0\t\0\xC4\0x\0",
                                                                   12)),
                                    m)
                    .ok);
    // The UTF-16 LE input is the marker line "10", tab, 0xC4, "x": twelve bytes, passed with their
    // length because of the zero bytes. The marker text decodes to UTF-8.
    ASSERT_EQ(m.text.size(), 1u);
    EXPECT_EQ(m.text[0], "\xC3\x84x");
}

TEST(RecordingText, DecodingAgreesWithAReference)
{
    // Every Windows-1252 byte against the code page's table; UTF-8 validity
    // against a list of known cases.
    const char32_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                               0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    for (int b = 0; b < 256; ++b) {
        // Bytes below 0x80 and from 0xA0 up map to the same code point; 0x80 to 0x9F come from the
        // table. The five table entries that equal their own byte stay as those control codes.
        const char32_t want = b < 0x80 || b >= 0xA0 ? char32_t(b) : high[b - 0x80];
        const std::string got = Windows1252ToUtf8(std::string(1, char(b)));
        // Decode the one code point of got.
        char32_t cp = 0;
        const auto c0 = static_cast<unsigned char>(got[0]);
        // Three bytes are enough here because every expected code point is below 0x10000. For byte
        // 0x80, got is E2 82 AC: 0x2 << 12 | 0x02 << 6 | 0x2C gives 0x20AC.
        if (got.size() == 1)
            cp = c0;
        else if (got.size() == 2)
            cp = (c0 & 0x1F) << 6 | (got[1] & 0x3F);
        else
            cp = (c0 & 0x0F) << 12 | (got[1] & 0x3F) << 6 | (got[2] & 0x3F);
        ASSERT_EQ(cp, want) << "byte " << b;
        ASSERT_TRUE(IsValidUtf8(got));
    }
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {{"plain", true},
                 {"\xC3\xA4", true},
                 {"\xE2\x82\xAC", true},
                 {"\xF0\x9F\x98\x80", true},
                 {"\xC4", false},
                 {"\xC0\xAF", false},
                 {"\xE0\x80\xAF", false},
                 {"\xED\xA0\x80", false},
                 {"\xF4\x90\x80\x80", false},
                 {"\x80", false},
                 {"\xE2\x82", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}
