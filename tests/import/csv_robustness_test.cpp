// ctest-labels: convert noqt
// Seeded random inputs through the CSV converter core and its frame: no input
// may crash it, and whatever it writes must be a well-formed VOR file.
// QEN_CONVERT_RUNS sets the number of inputs (default 5000), QEN_CONVERT_SEED
// shifts the seeds for a longer run in shards.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "import/ConvertDoubles.h"
#include "import/CsvConvert.h"
#include "import/NumberFields.h"
#include "support/GlobalsTest.h"

using namespace qen;
using namespace qen::convert;

namespace
{

// std::atoi gives 0 for text that is not a number, so std::max turns that, and any negative count,
// into 1 run.
int Runs()
{
    if (const char* v = std::getenv("QEN_CONVERT_RUNS"))
        return std::max(1, std::atoi(v));
    return 5000;
}

// The variable is added to the base seed with unsigned wraparound; std::strtoul gives 0 for text
// that is not a number, which leaves the base unchanged.
uint32_t Seed(uint32_t base)
{
    if (const char* v = std::getenv("QEN_CONVERT_SEED"))
        return base + static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    return base;
}

// Files held in memory, so that a million conversions need no disk.
class MemoryFiles final : public ConvertFileSystem
{
  public:
    // An unknown path gives std::nullopt; otherwise the stored content is returned as a
    // std::string copy.
    std::optional<std::string> ReadAll(const std::string& path) override
    {
        auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    // With failWrites set, every write fails with an error message and leaves the map untouched;
    // otherwise the entry is created or replaced whole.
    bool WriteAtomic(const std::string& path, std::string_view content, std::string& error) override
    {
        if (failWrites) {
            error = "Cannot write file " + path;
            return false;
        }
        files[path] = std::string(content);
        return true;
    }
    // Compares the path strings only, so two spellings of one path count as different files.
    bool SameFile(const std::string& a, const std::string& b) override { return a == b; }
    bool Exists(const std::string& path) override { return files.count(path) > 0; }
    // Drops the last three characters and appends ext, so "/data/rec.csv" with "vor" gives
    // "/data/rec.vor". A name shorter than three characters gives ext alone.
    std::string FileBeside(const std::string& name, std::string_view ext) override
    {
        return name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + std::string(ext);
    }
    // The CD-ROM redirection: everything counts as read-only when readOnly.
    std::string Redirect(const std::string& name, bool)
    {
        // For a name without '/', find_last_of gives npos, and npos+1 wraps to 0, so the whole
        // name is joined to ResultsDir.
        return readOnly ? JoinPath(ResultsDir, name.substr(name.find_last_of('/') + 1)) : name;
    }
    // The whole simulated disk; the frame test counts its entries to tell whether anything was
    // written.
    std::map<std::string, std::string> files;
    bool readOnly = false;
    bool failWrites = false;
};

// All choices come from one mt19937, so a seed reproduces the same inputs only as long as the
// calls happen in the same order.
class Generator
{
  public:
    explicit Generator(uint32_t seed) : rng_(seed) {}

    // Both bounds are inclusive, as in std::uniform_int_distribution.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Int(0, 99) has 100 outcomes, so Chance(n) is true n times in 100.
    bool Chance(int percent) { return Int(0, 99) < percent; }

    // Picks one of 13 kinds with equal odds, so an ordinary 40–220 value comes out only one time
    // in 13. The others cover empty fields, signed and decimal-comma numbers, exponents beyond a
    // double, quotes, clock times, names, padded blanks, long digit runs, negative zero and raw
    // bytes.
    std::string Field()
    {
        switch (Int(0, 12)) {
        case 0:
            return "";
        case 1:
            return std::to_string(Int(-5000, 5000));
        case 2:
            return std::to_string(Int(0, 3000)) + "," + std::to_string(Int(0, 99));
        case 3:
            return std::to_string(Int(0, 3000)) + "." + std::to_string(Int(0, 99));
        case 4:
            return "1e" + std::to_string(Int(-400, 400));
        case 5:
            return "\"" + std::to_string(Int(0, 200)) + "\"";
        case 6:
            return "12:00:" + std::to_string(Int(0, 59));
        case 7:
            return "Ch" + std::to_string(Int(0, 9));
        case 8:
            return " " + std::to_string(Int(0, 300)) + " ";
        case 9:
            return std::string(Int(0, 300), '9');
        case 10:
            return "-0";
        case 11:
            return Bytes(Int(0, 6));
        default:
            return std::to_string(Int(40, 220));
        }
    }

    // sizeof counts the final terminator, so the inclusive bound sizeof-2 is the last listed
    // character; the embedded zero byte can still be drawn because the array length, not strlen,
    // sets the range.
    std::string Bytes(int n)
    {
        static const char alphabet[] = "0123456789.,;\"-+eE \t\r\nabcXYZ[]^_`:\x00\xff\xe2\x84\xa2";
        std::string s;
        for (int i = 0; i < n; ++i)
            s += alphabet[Int(0, sizeof alphabet - 2)];
        return s;
    }

    // 5% of files are raw bytes. Otherwise, 10% are short (0–35 lines) to straddle the 30-line
    // minimum, and 3% are wide (200–300 columns) to straddle the 255-column limit.
    std::string File()
    {
        if (Chance(5))
            return Bytes(Int(0, 3000));
        const int lines = Chance(10) ? Int(0, 35) : Int(28, 140);
        const int columns = Chance(3) ? Int(200, 300) : Int(1, 12);
        const char sep = Chance(50) ? ',' : ';';
        const bool quoted = Chance(40);
        static const char* ends[] = {"\r\n", "\n", "\r"};
        const char* end = ends[Int(0, 2)];
        std::string t;
        for (int l = 0; l < lines; ++l) {
            // One line in ten gets a random field count of up to three beyond the file's width, to
            // test padding and surplus fields.
            const int n = Chance(90) ? columns : Int(0, columns + 3);
            for (int c = 0; c < n; ++c) {
                if (c)
                    t += quoted ? std::string("\"") + sep + "\"" : std::string(1, sep);
                if (quoted && c == 0)
                    t += '"';
                t += Field();
            }
            if (quoted && n)
                t += '"';
            if (Chance(2))
                t += Bytes(Int(1, 8));
            // Now and then a line gets one of the other line ends, mixing CR LF, LF and CR in one
            // file.
            t += Chance(2) ? ends[Int(0, 2)] : end;
        }
        return t;
    }

    // Applies 1 to 20 random edits: replace a byte, erase up to 50 bytes, insert random bytes, or
    // duplicate a slice of up to 200 bytes. erase and substr clamp their counts at the string end,
    // and the loop stops once the text is empty.
    std::string Mutated(std::string t)
    {
        const int edits = Int(1, 20);
        for (int i = 0; i < edits && !t.empty(); ++i) {
            // The loop condition keeps t non-empty here, so size-1 is at least 0 and at is a valid
            // index.
            const size_t at = static_cast<size_t>(Int(0, static_cast<int>(t.size()) - 1));
            switch (Int(0, 3)) {
            case 0:
                t[at] = Bytes(1)[0];
                break;
            case 1:
                t.erase(at, static_cast<size_t>(Int(1, 50)));
                break;
            case 2:
                t.insert(at, Bytes(Int(1, 20)));
                break;
            default:
                t.insert(at, t.substr(at, static_cast<size_t>(Int(1, 200))));
                break;
            }
        }
        return t;
    }

    // Offsets reach 200, past most files. Columns run from 0 to 14, including 0 and columns past
    // the layout, and 3% get RR column 255. The gains include 0, a negative value and 1e300.
    TImportSettings Settings()
    {
        TImportSettings s;
        s.Offset = Chance(80) ? Int(0, 3) : Int(0, 200);
        s.ColRRI = static_cast<uint8_t>(Int(0, 14));
        s.ColSBP = static_cast<uint8_t>(Int(0, 14));
        s.ColMBP = static_cast<uint8_t>(Int(0, 14));
        s.ColDBP = static_cast<uint8_t>(Int(0, 14));
        if (Chance(3))
            s.ColRRI = 255;
        static const double gains[] = {1, 0.01, 100000, 2.5, 0, -1, 1e300, 0.5};
        s.Gain = gains[Int(0, 7)];
        s.EcgFormat = static_cast<int16_t>(Int(0, 2));
        s.MBPRecorded = Chance(50);
        return s;
    }

    std::mt19937& rng() { return rng_; }

  private:
    std::mt19937 rng_;
};

// Every VOR line holds five numbers and ends with CR LF.
void ExpectWellFormedVor(const std::string& vor)
{
    size_t pos = 0;
    while (pos < vor.size()) {
        const size_t end = vor.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string line = vor.substr(pos, end - pos);
        int fields = 0;
        size_t b = 0;
        // The condition is <=, so a line ending in a blank yields one more, empty, field to check,
        // and an empty line is checked as one empty field.
        while (b <= line.size()) {
            size_t e = line.find(' ', b);
            if (e == std::string::npos)
                e = line.size();
            ASSERT_TRUE(IsNumberField(line.substr(b, e - b))) << line;
            ++fields;
            b = e + 1;
        }
        ASSERT_EQ(fields, 5) << line;
        // Skips the two bytes of CR LF to reach the next line.
        pos = end + 2;
    }
}

using CsvRobustness = test::GlobalsTest;

} // namespace

// Each run takes a mutated fixture 30% of the time, otherwise a generated file, and tries it as
// both kinds; only accepted layouts continue. The first-row verdict is computed only to exercise
// it, since the conversion runs regardless.
TEST_F(CsvRobustness, RandomInputsThroughTheCore)
{
    const std::string fixtures[] = {
        qen::test::ReadWholeFile(
            (qen::test::TestDataDir() / "import" / "nexfin_quoted.csv").string()),
        qen::test::ReadWholeFile(
            (qen::test::TestDataDir() / "import" / "excel_semicolon_hr.csv").string()),
        qen::test::ReadWholeFile(
            (qen::test::TestDataDir() / "import" / "excel_running_time.csv").string()),
    };
    Generator g(Seed(20260301));
    const int runs = Runs();
    int converted = 0;
    for (int run = 0; run < runs; ++run) {
        const std::string text = g.Chance(30) ? g.Mutated(fixtures[g.Int(0, 2)]) : g.File();
        const TImportSettings s = g.Settings();
        for (CsvKind kind : {CsvKind::Nexfin, CsvKind::Excel}) {
            const auto layout = ReadCsvLayout(text, kind);
            if (!layout)
                continue;
            ASSERT_GE(layout->columnCount, 1);
            ASSERT_LE(layout->columnCount, CsvMaxColumns);
            const auto preview = CsvPreviewRows(text, *layout);
            ASSERT_LE(preview.size(), size_t(CsvPreviewLines));
            for (const auto& row : preview)
                ASSERT_EQ(row.size(), size_t(layout->columnCount));
            const auto first = CsvFindFirstRow(text, *layout, s);
            CsvFirstRowRefused(first, s);
            // Mirrors the frame's line estimate: text size divided by the prepared second-line
            // length, e.g. 3000 bytes / 11 gives 272. A length of 0, as when no first row is
            // found, gives 0.
            const int64_t estimate = first.lineLength ? int64_t(text.size() / first.lineLength) : 0;
            int last = 0;
            // An ASSERT in this lambda records the failure and returns from the callback only; the
            // conversion goes on.
            const auto conv = ConvertCsvText(text, *layout, s, estimate, [&](int p) {
                ASSERT_GT(p, last);
                ASSERT_LE(p, 100);
                last = p;
            });
            ASSERT_LE(conv.linesWritten, conv.linesRead);
            ExpectWellFormedVor(conv.vor);
            // Counts conversions that wrote at least one line; the two kinds can add up to two per
            // run.
            converted += conv.linesWritten > 0;
        }
    }
    // The generator must reach the conversion pass, not only the refusals.
    EXPECT_GT(converted, runs / 20);
}

// Runs the whole converter against in-memory files, with a tenth as many runs as the core test.
// Read-only redirection, failing writes, a source already named .vor, and 0–4 scripted dialog
// answers are each drawn at random.
TEST_F(CsvRobustness, RandomInputsThroughTheFrame)
{
    Generator g(Seed(7));
    const int runs = std::max(1, Runs() / 10);
    int written = 0;
    for (int run = 0; run < runs; ++run) {
        // Globals are reset before ResultsDir is set, so every run starts from the same state
        // whatever the previous run changed.
        ResetGlobals();
        ResultsDir = "/results";
        MemoryFiles files;
        files.readOnly = g.Chance(10);
        files.failWrites = g.Chance(5);
        const std::string source = g.Chance(3) ? "/data/rec.vor" : "/data/rec.csv";
        files.files[source] = g.File();
        const CsvKind kind = g.Chance(50) ? CsvKind::Nexfin : CsvKind::Excel;
        const ConvertRequest request{source, g.Settings()};

        doubles::ScriptedColumnDialog dialog;
        doubles::RecordingMessages messages;
        doubles::MemorySettings ini;
        doubles::RecordingProgress progress;
        // The redirect callback is bound to this run's MemoryFiles, so the readOnly flag drawn
        // above decides where output goes.
        ConvertServices sv{
            dialog, messages, ini,
            files,  progress, [&](const std::string& n, bool m) { return files.Redirect(n, m); }};
        const int cycles = g.Int(0, 4);
        for (int c = 0; c < cycles; ++c) {
            TImportSettings pick = g.Settings();
            // pick is captured by value, so each scripted answer keeps its own settings after the
            // loop iteration ends.
            dialog.Continue([pick](TImportSettings& ch) {
                ch.Offset = pick.Offset;
                ch.ColRRI = pick.ColRRI;
                ch.ColSBP = pick.ColSBP;
                ch.ColMBP = pick.ColMBP;
                ch.ColDBP = pick.ColDBP;
                ch.Gain = pick.Gain;
                ch.EcgFormat = pick.EcgFormat;
                ch.MBPRecorded = pick.MBPRecorded;
            });
        }
        const ConvertResult r = RunCsvConverter(kind, request, sv);
        // Every progress start must be matched by an end, including on refusals and failed writes.
        ASSERT_EQ(progress.started, progress.ended);
        ASSERT_LE(dialog.shown.size(), size_t(cycles + 1));
        if (r.again) {
            ASSERT_EQ(files.files.size(), 1u); // no VOR file, the source untouched
        } else {
            const std::string& output = r.facts.outputName;
            // The output must be a new name, even when the source already ends in .vor.
            ASSERT_NE(output, source);
            ASSERT_TRUE(files.files.count(output));
            ExpectWellFormedVor(files.files[output]);
            ++written;
        }
    }
    EXPECT_GT(written, 0);
}
