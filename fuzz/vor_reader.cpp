// The VOR reader: decoding, line splitting, the line parser, the table
// check, the beat reader and the ten-line check of opening. Every line the
// program writes (Save As) parses back to its numbers; a table that passes
// the check gives beats with positive RR intervals.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "RecordingFuzz.h"
#include "recording/OpenCheck.h"
#include "recording/RecordingText.h"
#include "recording/VorFile.h"

using namespace qen;

namespace
{

// Saved with three decimals: the number read back lies within half a
// thousandth (and what a double holds of a large number).
bool Close3(double read, double value)
{
    return std::fabs(read - value) <= 0.0005 + 1e-12 * std::fabs(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto beats = std::make_unique<TBeatSeries>();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TextEncoding enc{};
    const std::string text = DecodeText(bytes, false, &enc);

    // Lines: LF, CR LF and CR end one; none is left inside a line.
    int64_t count = 0;
    ForEachTextLine(text, [&](int64_t no, std::string_view line) {
        FUZZ_CHECK(no == ++count);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
        return true;
    });

    VorTable table;
    table.fileName = "fuzz.VOR";
    ParseVorText(text, table);
    int64_t previous = 0;
    for (const VorLine& l : table.lines) {
        FUZZ_CHECK(l.lineNo > previous && l.lineNo <= count);
        previous = l.lineNo;
        FUZZ_CHECK(l.fieldCount >= 1);
        for (double v : l.field)
            FUZZ_CHECK(std::isfinite(v));
        if (l.plainTimeRR)
            FUZZ_CHECK(l.rrIsNumber);
        // A line as Save As writes it reads back as the same numbers.
        std::string out;
        AppendVorLine(out, l);
        FUZZ_CHECK(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0);
        const VorLine back = ParseVorLine(std::string_view(out).substr(0, out.size() - 2));
        FUZZ_CHECK(back.fieldCount == 5 && back.plainTimeRR && back.rrIsNumber);
        FUZZ_CHECK(back.field[1] == l.field[1]);
        for (int f : {0, 2, 3, 4})
            FUZZ_CHECK(Close3(back.field[f], l.field[f]));
    }

    VorTableCheck check;
    const FileStatus checked = CheckVorTable(table, check);
    BeatReadInfo info;
    const FileStatus read = ReadVORFile(table, *beats, info);
    if (checked.ok) {
        FUZZ_CHECK(read.ok);
        FUZZ_CHECK(check.beats >= 1 && check.medianRR >= MinMedianRR);
        FUZZ_CHECK(check.beats + check.linesSkipped == int64_t(table.lines.size()));
        FUZZ_CHECK((check.linesSkipped == 0) == (check.firstSkippedLine == 0));
        FUZZ_CHECK(info.beatsInFile == check.beats);
        FUZZ_CHECK(info.timesFromRR == (check.timeGoesBackAt != 0));
        for (const VorLine& l : table.lines)
            FUZZ_CHECK(l.fieldCount == 5 && l.plainTimeRR);
    } else {
        FUZZ_CHECK(!checked.message.empty());
        FUZZ_CHECK(checked.message.find("fuzz.VOR") != std::string::npos);
    }
    if (read.ok) {
        FUZZ_CHECK(info.beatsLoaded == std::min<int64_t>(info.beatsInFile, MaxBeats));
        FUZZ_CHECK(beats->BeatLast == info.beatsLoaded - 1);
        FUZZ_CHECK(beats->BeatTime[0] == 0.0f);
        for (int i = 0; i <= beats->BeatLast; ++i) {
            FUZZ_CHECK(beats->BeatRRI[i] > 0.0f);
            FUZZ_CHECK(beats->BeatPP[i] == beats->BeatSBP[i] - beats->BeatDBP[i]);
            if (info.timesFromRR && i > 0)
                FUZZ_CHECK(beats->BeatTime[i] >= beats->BeatTime[i - 1]);
        }
    } else {
        FUZZ_CHECK(info.beatsInFile == 0);
    }

    // The ten-line check reads the file as the load does.
    if (size <= 4096) {
        const std::string name = fuzz::WriteScratch("check.VOR", bytes);
        const bool passes = VorCheckPasses(name);
        int nonBlank = 0;
        ForEachTextLine(text, [&](int64_t, std::string_view line) {
            nonBlank += !IsBlankLine(line);
            return true;
        });
        if (passes)
            FUZZ_CHECK(nonBlank >= 10);
    }
    return 0;
}
