// ctest-labels: vor noqt first-use
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "recording/ExampleRecording.h"
#include "recording/VorFile.h"
#include "support/TestEnv.h"

using namespace qen;

namespace
{

// Parses the text into a table named x.VOR, so error messages carry that name, then reads its
// beats. The beats are returned even when st reports a failure.
std::unique_ptr<TBeatSeries> ReadBeats(const std::string& text, FileStatus& st, BeatReadInfo& info)
{
    VorTable table;
    table.fileName = "x.VOR";
    ParseVorText(text, table);
    auto beats = std::make_unique<TBeatSeries>();
    st = ReadVORFile(table, *beats, info);
    return beats;
}

} // namespace

TEST(VorReader, BeatsFromTheFirstPositiveRRInterval)
{
    struct Case {
        const char* name;
        const char* text;
        int beats;
        float time1, rri0, sbp0, mbp0, dbp0;
    };
    // Each case gives the expected beat count, the time of beat 1 in seconds and the values of
    // beat 0. Times count from the first beat: in "plain" beat 1 is at (1850 - 1000)/1000 = 0.85
    // s.
    const Case cases[] = {
        {"plain", "1000 1000 120 90 75\n1850 850 118 88 74\n", 2, 0.85f, 1000, 120, 90, 75},
        {"leading RR of 0 and text are skipped",
         "0 0 0 0 0\n 500  0 1 1 1\nx y 1 1 1\n1500 800 120 90 75\n2300 800 121 91 76\n", 2, 0.8f,
         800, 120, 90, 75},
        {"comma decimals, blank runs, CR LF",
         "  1000,5   1000,5\t120,25  90,5  75,75 \r\n2000,5 1000 1 2 3\r\n", 2, 1.0f, 1000.5f,
         120.25f, 90.5f, 75.75f},
        {"blank lines anywhere are no beats",
         "\n1000 1000 120 90 75\n\n   \n2000 1000 120 90 75\n\n\n", 2, 1.0f, 1000, 120, 90, 75},
        {"a field that is not a number reads 0", "1000 1000 abc 90 75\n2000 1000 120 90 75 99\n", 2,
         1.0f, 1000, 0, 90, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileStatus st;
        BeatReadInfo info;
        auto b = ReadBeats(c.text, st, info);
        ASSERT_TRUE(st.ok) << st.message;
        // BeatLast is the index of the last beat, one less than the count.
        EXPECT_EQ(b->BeatLast, c.beats - 1);
        EXPECT_EQ(b->BeatTime[0], 0.0f);
        EXPECT_FLOAT_EQ(b->BeatTime[1], c.time1);
        EXPECT_FLOAT_EQ(b->BeatRRI[0], c.rri0);
        EXPECT_FLOAT_EQ(b->BeatSBP[0], c.sbp0);
        EXPECT_FLOAT_EQ(b->BeatMBP[0], c.mbp0);
        EXPECT_FLOAT_EQ(b->BeatDBP[0], c.dbp0);
        // PP is SBP minus DBP, for example 120 - 75 = 45 in "plain".
        EXPECT_FLOAT_EQ(b->BeatPP[0], c.sbp0 - c.dbp0);
    }
    // "the rest" is field 5: a sixth number makes it unreadable.
    FileStatus st;
    BeatReadInfo info;
    auto b = ReadBeats("1000 1000 120 90 75\n2000 1000 120 90 75 99\n", st, info);
    EXPECT_EQ(b->BeatDBP[1], 0.0f);
}

TEST(VorReader, RefusesAFileWithoutAPositiveRRInterval)
{
    // Cases: an empty file, blank lines only, RR of 0 or negative, and a header line. None has a
    // positive RR, so each must fail with the file's name in the message.
    for (const char* text :
         {"", "\n\n", "0 0 120 90 75\n10 -5 120 90 75\n", "time rri sbp mbp dbp\n"}) {
        SCOPED_TRACE(text);
        FileStatus st;
        BeatReadInfo info;
        ReadBeats(text, st, info);
        EXPECT_FALSE(st.ok);
        EXPECT_NE(st.message.find("x.VOR"), std::string::npos) << st.message;
    }
    FileStatus st;
    BeatReadInfo info;
    auto b = std::make_unique<TBeatSeries>();
    // The path form fails when the file cannot be opened.
    EXPECT_FALSE(ReadVORFile("/nonexistent/none.VOR", *b, info).ok);
}

TEST(VorReader, StopsAtTheArraySize)
{
    ExampleRecordingParams p;
    // 200000 beats exceed MaxBeats. The reader keeps the first MaxBeats and still counts every
    // beat in the file.
    p.beatCount = 200000;
    p.ectopicRate = 0;
    const auto beats = GenerateExampleRecording(p);
    test::TempDir dir;
    const std::string name = dir.write("big.VOR", FormatVorText(beats));
    auto b = std::make_unique<TBeatSeries>();
    BeatReadInfo info;
    ASSERT_TRUE(ReadVORFile(name, *b, info).ok);
    EXPECT_EQ(b->BeatLast, MaxBeats - 1);
    EXPECT_EQ(info.beatsInFile, 200000);
    EXPECT_EQ(info.beatsLoaded, MaxBeats);
    const auto& last = beats[MaxBeats - 1];
    // Times are stored as float, relative to the first beat. The 0.02 s tolerance allows for their
    // rounding late in a long recording.
    EXPECT_NEAR(b->BeatTime[MaxBeats - 1], (last.time - beats[0].time) / 1000.0, 0.02);
    EXPECT_FLOAT_EQ(b->BeatSBP[MaxBeats - 1], static_cast<float>(last.sbp));
}

TEST(EventMarkers, TimeTabText)
{
    // Times in ms become seconds. A line whose first field is no time is skipped, and so is a
    // blank line. Text after the first tab keeps any further tabs, a comma is a decimal point, and
    // a line without a tab gets empty text.
    const EventMarkerData m = ParseEventMarkers("12500\tStart of tilt\r\n"
                                                "not a time\tskipped\n"
                                                "\n"
                                                "30000\tText\twith a tab\n"
                                                "45000,5\tcomma\n"
                                                "60000\n");
    ASSERT_EQ(m.time.size(), 4u);
    EXPECT_DOUBLE_EQ(m.time[0], 12.5);
    EXPECT_EQ(m.text[0], "Start of tilt");
    EXPECT_EQ(m.text[1], "Text\twith a tab");
    EXPECT_DOUBLE_EQ(m.time[2], 45.0005);
    EXPECT_DOUBLE_EQ(m.time[3], 60.0);
    EXPECT_EQ(m.text[3], "");

    TEventMarkerList list;
    // The list is indexed from 1: index 1 holds the first kept marker and index 2 the second.
    StoreEventMarkers(m, list);
    EXPECT_EQ(list.EventMarkerCount, 4);
    EXPECT_DOUBLE_EQ(list.EventMarkerTime[1], 12.5);
    EXPECT_EQ(list.EventMarkerText[2], "Text\twith a tab");
}

TEST(EventMarkers, AtMost255AreKept)
{
    std::string text;
    for (int i = 1; i <= 300; ++i)
        text += std::to_string(i * 1000) + "\tmarker " + std::to_string(i) + "\n";
    test::TempDir dir;
    EventMarkerData m;
    ASSERT_TRUE(ReadEventMarkerFile(dir.write("a.ema", text), m).ok);
    // Of 300 lines, the first 255 are kept and the other 45 are counted as ignored.
    EXPECT_EQ(m.time.size(), 255u);
    EXPECT_EQ(m.linesIgnored, 45);
    EXPECT_EQ(m.text[254], "marker 255");

    TEventMarkerList list;
    // A leftover entry past the new count must be cleared by StoreEventMarkers.
    list.EventMarkerText[256] = "stale";
    StoreEventMarkers(m, list);
    EXPECT_EQ(list.EventMarkerCount, 255);
    EXPECT_DOUBLE_EQ(list.EventMarkerTime[255], 255.0);
    EXPECT_EQ(list.EventMarkerText[256], "");
}

TEST(PatientFile, TwelveLinesMissingOnesEmpty)
{
    test::TempDir dir;
    Array1<std::string, PatientRecordLines> rec;
    // rec is indexed 1..12. rec[12] starts stale to show that lines missing from the file are
    // cleared.
    rec[12] = "old";
    ASSERT_TRUE(ReadPatientFile(dir.write("p.rec", "Ana Novak\r\nID 7\r\n\r\n70 kg\n"), rec).ok);
    EXPECT_EQ(rec[1], "Ana Novak");
    EXPECT_EQ(rec[2], "ID 7");
    EXPECT_EQ(rec[3], "");
    EXPECT_EQ(rec[4], "70 kg");
    for (int i = 5; i <= 12; ++i)
        EXPECT_EQ(rec[i], "") << i;

    std::string many;
    for (int i = 1; i <= 15; ++i)
        many += "line " + std::to_string(i) + "\n";
    // Of 15 lines, only the first 12 are kept.
    ASSERT_TRUE(ReadPatientFile(dir.write("q.rec", many), rec).ok);
    EXPECT_EQ(rec[12], "line 12");
}

TEST(FilesBeside, FoundWhateverTheCaseOfTheExtension)
{
    test::TempDir dir;
    const std::string vor = dir.write("rec01.VOR", "");
    // With no file beside it, FileBeside returns the name with the extension as asked.
    EXPECT_EQ(FileBeside(vor, "rec"), (dir.path() / "rec01.rec").string())
        << "missing: the plain name";
    dir.write("rec01.REC", "x");
    // Only the upper-case file exists, and it is found.
    EXPECT_EQ(FileBeside(vor, "rec"), (dir.path() / "rec01.REC").string());
    dir.write("rec01.rec", "y");
    EXPECT_EQ(FileBeside(vor, "rec"), (dir.path() / "rec01.rec").string())
        << "the exact name first";
}

TEST(NumberText, AppendFixedAgreesWithFormatFixed)
{
    // Edge values: signed zeros, halfway cases, tiny negatives that round to zero, 1e15, and a
    // value that rounds up to the next whole number.
    for (double v : {0.0, -0.0, 1.5, 2.5, -2.5, 1000.0, 0.0000004, -0.0000004, 123.4567895,
                     98765.4321, -1e-12, 1e15, 7.999999999}) {
        for (int d : {0, 2, 3, 6}) {
            std::string s;
            AppendFixed(s, v, d);
            EXPECT_EQ(s, FormatFixed(v, d)) << v << " " << d;
        }
    }
    std::mt19937_64 rng(5);
    // 200000 random values, of either sign, with magnitudes from 1e-3 to 1e6, written at 0 to 6
    // decimals.
    std::uniform_real_distribution<double> mag(-3, 6), unit(-1, 1);
    for (int i = 0; i < 200000; ++i) {
        const double v = unit(rng) * std::pow(10.0, mag(rng));
        const int d = static_cast<int>(rng() % 7);
        std::string s;
        AppendFixed(s, v, d);
        ASSERT_EQ(s, FormatFixed(v, d)) << v << " " << d;
    }
    std::string s;
    // NaN is written as n/a.
    AppendFixed(s, std::nan(""), 3);
    EXPECT_EQ(s, "n/a");
}

// A recording's numbers read as from_chars reads them, bit for bit: the
// usual short decimals, long ones, exponents, signs and what is no number.
TEST(NumberText, PlainNumbersReadAsFromChars)
{
    // Builds the expected result with std::from_chars. A leading + is stripped first, since
    // from_chars rejects it. The token counts as a number only if all of it was read, the result
    // is finite, and it is not an inf or nan spelling, so 1e400 and 0x10 are refused.
    const auto expectSame = [](const std::string& token) {
        SCOPED_TRACE(token);
        std::string_view t = token;
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        double want = 0;
        const auto [ptr, ec] =
            std::from_chars(t.data(), t.data() + t.size(), want, std::chars_format::general);
        const bool wantOk = !t.empty() && t.front() != 'i' && t.front() != 'n' &&
                            t.front() != 'I' && t.front() != 'N' && ec == std::errc() &&
                            ptr == t.data() + t.size() && std::isfinite(want);
        double have = 0;
        // The parser must agree on whether the token is accepted and, when it is, match to the
        // last bit.
        ASSERT_EQ(ParsePlainNumber(token, have), wantOk);
        if (wantOk) {
            ASSERT_EQ(std::bit_cast<uint64_t>(have), std::bit_cast<uint64_t>(want));
        }
    };
    for (const char* token : {"0",
                              "-0",
                              "0.0",
                              "-0.000000",
                              "+12.5",
                              "842.13",
                              ".5",
                              "-.5",
                              "5.",
                              "1.2.3",
                              "",
                              "-",
                              ".",
                              "+",
                              "1e3",
                              "1E-2",
                              "inf",
                              "nan",
                              "-inf",
                              "0x10",
                              "12a",
                              " 1",
                              "1 ",
                              "999999999999999",
                              "9999999999999999",
                              "0.1234567890123",
                              "0.12345678901234567",
                              "123456789.123456",
                              "1234567.12345678",
                              "000000000000001.5",
                              "1e400",
                              "4.9e-324",
                              "9007199254740993",
                              "0.30000000000000004",
                              "17976931348623157e292"})
        expectSame(token);
    std::mt19937_64 rng(11);
    for (int i = 0; i < 300000; ++i) {
        std::string token = rng() % 8 == 0 ? "-" : "";
        // A minus appears one time in eight, followed by 0..8 digits before the point. The value
        // after is -1 for no point at all, or 0..9 digits, which yields tokens such as "", "-",
        // ".", "-." and "5.".
        const int before = int(rng() % 9), after = int(rng() % 11) - 1;
        for (int d = 0; d < before; ++d)
            token += char('0' + rng() % 10);
        if (after >= 0) {
            token += '.';
            for (int d = 0; d < after; ++d)
                token += char('0' + rng() % 10);
        }
        expectSame(token);
    }
}

TEST(SaveAs, WholeRecordWritesEveryLineAndAZoomedRangeItsBeats)
{
    test::TempDir dir;
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text += std::to_string(i * 1000) + " 1000 120.5 90.25 75.125\n";
    // Ten beats one second apart with pressures to three decimals, plus a blank last line that is
    // not written back.
    const std::string src = dir.write("ten.VOR", text + "\n");
    const std::string dst = (dir.path() / "out.VOR").string();

    struct Case {
        const char* name;
        double step;
        // first and last are sample indices and resCount the number of samples. lines is the
        // expected line count, and firstLine the expected first line with its CR LF.
        int first, last, resCount;
        int64_t lines;
        const char* firstLine;
    };
    const Case cases[] = {
        // 10 beats give 16 samples; samples 0..15 are the whole record.
        {"whole record", 0.5, 0, 15, 16, 10, "1000.000 1000 120.500 90.250 75.125\r\n"},
        // s0 = 2: samples 2..6 -> grid 4..8 -> whole seconds 2..4
        {"zoomed", 0.5, 2, 6, 16, 3, "2000.000 1000 120.500 90.250 75.125\r\n"},
        // QZ: s0 = 10, samples 10..29 -> 20..39 -> seconds 2 and 3
        {"zoomed QZ", 0.1, 10, 29, 76, 2, "2000.000 1000 120.500 90.250 75.125\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t written = -1;
        // written receives the number of lines written.
        ASSERT_TRUE(FileSaveAsLines(src, dst, {c.step, c.first, c.last, c.resCount}, &written).ok);
        EXPECT_EQ(written, c.lines);
        const std::string out = test::ReadWholeFile(dst);
        // Time and pressures come out with three decimals, and the RR field as it appears in the
        // source.
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), c.firstLine);
        EXPECT_EQ(static_cast<int64_t>(std::count(out.begin(), out.end(), '\n')), c.lines);
    }
}

TEST(SaveAs, OverItsOwnSourceKeepsTheData)
{
    test::TempDir dir;
    const std::string src =
        dir.write("self.VOR", "1000.5 812.34 120 90 75\r\n1812.84 812.34 121 91 76\r\n");
    // Source and destination are the same file.
    ASSERT_TRUE(FileSaveAsLines(src, src, {0.5, 0, 3, 4}).ok);
    EXPECT_EQ(test::ReadWholeFile(src),
              "1000.500 812.34 120.000 90.000 75.000\r\n1812.840 812.34 121.000 91.000 76.000\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary left";

    // A destination in a missing folder fails, and so does a missing source.
    EXPECT_FALSE(
        FileSaveAsLines(src, (dir.path() / "no/such/folder.VOR").string(), {0.5, 0, 3, 4}).ok);
    EXPECT_FALSE(FileSaveAsLines((dir.path() / "missing.VOR").string(), src, {0.5, 0, 3, 4}).ok);
}

TEST(ExampleRecording, TimesAddUpAndTheSeedDecides)
{
    ExampleRecordingParams p;
    p.seed = 77;
    p.durationSeconds = 1200;
    const auto beats = GenerateExampleRecording(p);
    ASSERT_GT(beats.size(), 1000u);
    // The same seed gives the same text and another seed a different one.
    EXPECT_EQ(FormatVorText(beats), FormatVorText(GenerateExampleRecording(p)));
    p.seed = 78;
    EXPECT_NE(FormatVorText(beats), FormatVorText(GenerateExampleRecording(p)));

    // Read back as text: each time is the previous time plus its RR interval
    // to the hundredth of a millisecond, the first time equals its RR.
    VorTable table;
    // Parsing the formatted text gives one line per beat.
    ParseVorText(FormatVorText(beats), table);
    ASSERT_EQ(table.lines.size(), beats.size());
    EXPECT_EQ(table.lines[0].field[0], table.lines[0].field[1]);
    int inRange = 0, outliers = 0;
    for (size_t i = 0; i < table.lines.size(); ++i) {
        const VorLine& l = table.lines[i];
        if (i > 0) {
            // The comparison is in whole hundredths of a ms, so decimal rounding in the text
            // cannot fail it.
            ASSERT_EQ(std::llround(l.field[0] * 100),
                      std::llround((table.lines[i - 1].field[0] + l.field[1]) * 100))
                << "line " << i + 1;
        }
        // At least 97 percent of RR values must fall within 780..1020 ms, and at least one must be
        // below 700.
        inRange += (l.field[1] >= 780 && l.field[1] <= 1020);
        outliers += (l.field[1] < 700);
        // DBP < MBP < SBP on every line.
        ASSERT_LT(l.field[4], l.field[3]);
        ASSERT_LT(l.field[3], l.field[2]);
    }
    EXPECT_GT(inRange, static_cast<int>(0.97 * table.lines.size()));
    EXPECT_GT(outliers, 0) << "a few ectopic-like beats";
    EXPECT_NEAR(beats.back().time / 1000.0, 1200, 2);

    // The respiratory wave: RR over time correlates with a sine near 0.25 Hz
    // far more than with one at 0.4 Hz.
    auto power = [&](double hz) {
        double re = 0, im = 0;
        for (const auto& b : beats) {
            const double t = b.time / 1000.0;
            re += (b.rri - 900) * std::cos(2 * M_PI * hz * t);
            im += (b.rri - 900) * std::sin(2 * M_PI * hz * t);
        }
        return re * re + im * im;
    };
    double best = 0;
    // Scans 0.23..0.27 Hz in steps of 0.002 for the strongest response.
    for (double hz = 0.23; hz <= 0.27; hz += 0.002)
        best = std::max(best, power(hz));
    EXPECT_GT(best, 20 * power(0.4));
}

// The same lines, bit for bit, whether read from a file block by block
// (the load) or parsed from the whole text.
void ExpectSameLines(const VorTable& read, const VorTable& parsed)
{
    // The counts are checked first, so the loop never indexes past either table. Then line number,
    // field count, both flags and the five fields are compared, the fields bit for bit.
    ASSERT_EQ(read.lines.size(), parsed.lines.size());
    for (size_t i = 0; i < read.lines.size(); ++i) {
        const VorLine& a = read.lines[i];
        const VorLine& b = parsed.lines[i];
        SCOPED_TRACE("line " + std::to_string(b.lineNo));
        ASSERT_EQ(a.lineNo, b.lineNo);
        ASSERT_EQ(a.fieldCount, b.fieldCount);
        ASSERT_EQ(a.rrIsNumber, b.rrIsNumber);
        ASSERT_EQ(a.plainTimeRR, b.plainTimeRR);
        for (int f = 0; f < 5; ++f)
            ASSERT_EQ(std::bit_cast<uint64_t>(a.field[f]), std::bit_cast<uint64_t>(b.field[f]))
                << "field " << f + 1;
    }
}

// Every kind of line end, blank and odd lines, lines across the edges of the
// reader's blocks (a CR at the end of one, its LF at the start of the next),
// a line longer than a block, byte-order marks: the file read block by
// block gives the lines of its whole text.
TEST(VorReader, ReadBlockByBlockGivesTheLinesOfTheWholeText)
{
    // Odd lines: blank runs and tabs, a comma, a plus sign, an exponent, four and six fields, a
    // trailing point, a negative fraction, sixteen digits, text, a control byte, empty and blank
    // lines, RR 0 and signed zeros.
    const char* odd[] = {"  1000   850  120.5 90 75  ",
                         "\t2000\t850\t120\t90\t75",
                         "3000 850,5 120 90 75",
                         "+4000 850 120 90 75",
                         "5000 8.5e2 120 90 75",
                         "6000 850 120 90",
                         "7000 850 120 90 75 60",
                         "8000 850. 120 90 75",
                         "9000 -.5 120 90 75",
                         "10000 1234567890123456 120 90 75",
                         "11000 850 abc 90 75",
                         "12000 850 120 90 7\x01"
                         "5",
                         "",
                         "   ",
                         "13000 0 120 90 75",
                         "-0 -0.0 -0 0.000 -12.5"};
    std::mt19937_64 rng(3);
    std::string body;
    double t = 0;
    // 30000 generated lines with random times, RR and pressures; one in 50 is replaced by an odd
    // line.
    for (int i = 0; i < 30000; ++i) {
        t += 800 + double(rng() % 40000) / 100;
        std::string line = FormatFixed(t, 2) + " " + FormatFixed(std::fmod(t, 997) + 300, 2) + " " +
                           FormatFixed(120 + double(rng() % 1000) / 100, 4) + " 95.1234 " +
                           FormatFixed(75 + double(rng() % 1000) / 1000, 4);
        if (rng() % 50 == 0)
            line = odd[rng() % std::size(odd)];
        // CR LF is listed twice, so it is twice as likely as LF or a bare CR.
        static const char* ends[] = {"\r\n", "\n", "\r", "\r\n"};
        body += line + ends[rng() % 4];
    }
    // A CR that ends the reader's first block (256 KiB) and its LF that
    // begins the next, and a line longer than a block.
    const size_t block = size_t{1} << 18;
    // Cuts the body 40 bytes before the block edge, ends that line and adds a short one. That line
    // is padded with blanks to one byte short of the block, so its CR is the block's last byte and
    // its LF the next block's first.
    std::string text = body.substr(0, block - 40) + "\n5 5 5 5 5";
    text.resize(block - 1, ' ');
    text += "\r\n" + body.substr(block - 40);
    ASSERT_EQ(text[block - 1], '\r');
    // A line of 300000 digits, longer than a block, goes in after the first newline past the
    // middle.
    text.insert(text.find('\n', text.size() / 2) + 1, std::string(300000, '5') + " 1 1 1 1\n");

    test::TempDir dir;
    // Cases: the text as it is, with a UTF-8 byte-order mark, with a last line without an end, cut
    // at the block edge so it ends in a lone CR, a single line without an end, and an empty file.
    const std::string cases[][2] = {
        {"plain.VOR", text},
        {"bom.VOR", "\xEF\xBB\xBF" + text},
        {"no-end.VOR", text + "99999 850 120 90 75"},
        {"cr-end.VOR", text.substr(0, block)},
        {"tiny.VOR", "1000 1000 120 90 75"},
        {"empty.VOR", ""},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        VorTable read, parsed;
        ASSERT_TRUE(ReadVorTable(dir.write(name, content), read).ok);
        std::string_view whole = content;
        // The mark is stripped before parsing, since only the file reader is expected to skip it.
        if (whole.substr(0, 3) == "\xEF\xBB\xBF")
            whole.remove_prefix(3);
        ParseVorText(whole, parsed);
        ExpectSameLines(read, parsed);
        // Without keep options, the table read is not partial.
        EXPECT_FALSE(read.Partial());
    }
    // UTF-16 with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // For UTF-16 little-endian, each ASCII byte is followed by a zero byte after the FF FE mark.
    // The read must match the parse of the plain text.
    for (char c : std::string("1000 1000 120 90 75\r\n2000 1000,5 121 91 76\r\n"))
        utf16 += std::string{c, '\0'};
    VorTable read, parsed;
    ASSERT_TRUE(ReadVorTable(dir.write("utf16.VOR", utf16), read).ok);
    ParseVorText("1000 1000 120 90 75\r\n2000 1000,5 121 91 76\r\n", parsed);
    ExpectSameLines(read, parsed);
}

// A table that keeps the start of a long file counts and checks the rest as
// the whole table does: beats, lines that are no beats, the time column
// going back, the median RR interval and the first damaged line.
TEST(VorReader, TheRestOfALongFileIsCheckedAsTheWholeFile)
{
    ExampleRecordingParams p;
    p.seed = 4;
    // A 4000-s recording is long enough that the kept part holds under a quarter of its lines.
    p.durationSeconds = 4000;
    const std::vector<ExampleBeat> beats = GenerateExampleRecording(p);
    struct Case {
        const char* name;
        std::function<void(std::vector<ExampleBeat>&)> change;
        const char* damage; // a line put in after the kept part, if any
    };
    // The cases change the beats: RR of 0 and -5 and a time set back, all after the kept part; or
    // a time set back inside it; or RR of 0.8 ms from beat 1500 on. The last two insert a damaged
    // or comma line at four fifths of the text.
    const Case cases[] = {
        {"as generated", [](auto&) {}, nullptr},
        {"no beats and a time going back after the kept part",
         [](auto& b) {
             b[3000].rri = 0;
             b[3100].rri = -5;
             b[4000].time -= 3000;
         },
         nullptr},
        {"a time going back in the kept part", [](auto& b) { b[100].time -= 2000; }, nullptr},
        {"most beats too short for milliseconds",
         [](auto& b) {
             for (size_t i = 1500; i < b.size(); ++i)
                 b[i].rri = 0.8;
         },
         nullptr},
        {"a damaged line after the kept part", [](auto&) {}, "4 fields only"},
        {"a comma after the kept part", [](auto&) {}, "1,5 850 120 90 75"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ExampleBeat> b = beats;
        c.change(b);
        std::string text = FormatVorText(b);
        if (c.damage) {
            // The inserted line goes after the first newline at or past four fifths of the text,
            // so it starts a line of its own.
            const size_t at = text.size() * 4 / 5;
            text.insert(text.find('\n', at) + 1, std::string(c.damage) + "\r\n");
        }
        VorTable whole, kept, parsedKept;
        whole.fileName = parsedKept.fileName = "long.VOR";
        ParseVorText(text, whole);
        VorKeep keep;
        keep.knotSpan = 500;
        keep.timeSpan = 400;
        keep.maxBeats = 300;
        // The same keep options, applied to the file read and to the parsed text, must give the
        // same lines.
        ASSERT_TRUE(ReadVorTable(dir.write("long.VOR", text), kept, keep).ok);
        ParseVorText(text, parsedKept, keep);
        ASSERT_TRUE(kept.Partial());
        ASSERT_LT(kept.lines.size(), whole.lines.size() / 4);
        ExpectSameLines(kept, parsedKept);
        // The kept lines must also equal the first lines of the whole table.
        VorTable head = whole;
        head.lines.resize(kept.lines.size());
        head.rest = {};
        ExpectSameLines(kept, head);

        VorTableCheck all, part;
        // CheckVorTable must give the same verdict, message and counts for the kept table as for
        // the whole one.
        const FileStatus stAll = CheckVorTable(whole, all);
        const FileStatus stPart = CheckVorTable(kept, part);
        EXPECT_EQ(stPart.ok, stAll.ok);
        EXPECT_EQ(stPart.message, stAll.message);
        EXPECT_EQ(part.beats, all.beats);
        EXPECT_EQ(part.linesSkipped, all.linesSkipped);
        EXPECT_EQ(part.firstSkippedLine, all.firstSkippedLine);
        EXPECT_EQ(part.timeGoesBackAt, all.timeGoesBackAt);
        // A failed check leaves nothing to load, so the case ends there.
        if (!stAll.ok)
            continue;
        auto wholeBeats = std::make_unique<TBeatSeries>();
        auto keptBeats = std::make_unique<TBeatSeries>();
        BeatReadInfo wholeInfo, keptInfo;
        ASSERT_TRUE(ReadVORFile(whole, *wholeBeats, wholeInfo).ok);
        ASSERT_TRUE(ReadVORFile(kept, *keptBeats, keptInfo).ok);
        // The file-wide counts, the count of times derived from RR, and the times of the loaded
        // beats must all match the whole table's.
        EXPECT_EQ(keptInfo.beatsInFile, wholeInfo.beatsInFile);
        EXPECT_EQ(keptInfo.linesSkipped, wholeInfo.linesSkipped);
        EXPECT_EQ(keptInfo.timesFromRR, wholeInfo.timesFromRR);
        for (int i = 0; i <= keptBeats->BeatLast; ++i)
            ASSERT_EQ(keptBeats->BeatTime[size_t(i)], wholeBeats->BeatTime[size_t(i)]) << i;
    }
}

TEST(LineReader, LinesAcrossBufferEdges)
{
    const std::string longLine(10000, 'x');
    // A UTF-8 mark, CR LF, an empty line and a 10000-character line, then 3000 lines alternating
    // LF and CR LF, and a last line without an end.
    std::string text = "\xEF\xBB\xBF"
                       "first\r\n\r\n" +
                       longLine + "\n";
    std::vector<std::string> want = {"first", "", longLine};
    for (int i = 0; i < 3000; ++i) {
        want.push_back(std::to_string(i) + " 1000.5");
        text += want.back() + (i % 2 ? "\r\n" : "\n");
    }
    text += "last without end";
    want.push_back("last without end");
    test::TempDir dir;
    const std::string name = dir.write("lines.txt", text);

    // The reader is built with 4096, far below the length of the long line.
    LineReader in(4096);
    ASSERT_TRUE(in.Open(name).ok);
    std::string_view line;
    size_t k = 0;
    // Each line comes without its end and without the mark. LineNo counts from 1 for each line
    // returned.
    while (in.Next(line)) {
        ASSERT_LT(k, want.size());
        ASSERT_EQ(line, want[k]) << "line " << k + 1;
        ASSERT_EQ(in.LineNo(), static_cast<int64_t>(k + 1));
        ++k;
    }
    EXPECT_EQ(k, want.size());
    EXPECT_TRUE(in.Status().ok);
    // After a failed Open, Next yields no line.
    EXPECT_FALSE(in.Open((dir.path() / "none.txt").string()).ok);
    EXPECT_FALSE(in.Next(line));
}
