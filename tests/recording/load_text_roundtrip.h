#pragma once
// The resampled series as a load read them from the temporary files' text:
// the file-to-file steps write the five series files and the merged file,
// and each line of the merged file gives RRI to DBP as numbers read into
// single precision, PP as SBP - DBP. The load keeps these values without
// the files; the tests compare the two bit for bit.
#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording/IHRdelf.h"
#include "recording/VorFile.h"
#include "state/Variable.h"
#include "support/TestEnv.h"

namespace qen::test
{

struct TextRoundTrip {
    FileStatus status;            // of the file steps
    std::string files[5], merged; // their text
    std::vector<float> series[5]; // RRI, SBP, MBP, DBP, PP as read back
    int64_t unreadableLine = 0;   // the first whose RRI to DBP read as no number
};

// Reads the merged file's lines as the load read them.
inline void ReadMergedText(const std::string& text, TextRoundTrip& t)
{
    for (auto& s : t.series)
        s.clear();
    t.unreadableLine = 0;
    std::istringstream lines(text);
    std::string line;
    int64_t lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string time, field[4];
        words >> time >> field[0] >> field[1] >> field[2] >> field[3];
        float f[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            double v = 0;
            if (ParsePlainNumber(field[k], v))
                f[k] = ToSingle(v);
            else if (t.unreadableLine == 0)
                t.unreadableLine = lineNo;
        }
        for (int k = 0; k < 4; ++k)
            t.series[k].push_back(f[k]);
        t.series[4].push_back(f[1] - f[3]);
    }
}

// The five series files and the merged file of vor, written in folder by the
// file-to-file steps, and what the merged file reads back as.
inline TextRoundTrip ResampleThroughText(const std::string& vor, double step,
                                         const std::filesystem::path& folder)
{
    TextRoundTrip t;
    std::string names[5];
    for (int k = 0; k < 5 && t.status.ok; ++k) {
        names[k] = (folder / ResampleTempFileNames[k]).string();
        t.status = k == 0 ? ResampleRRIFile(vor, names[k], step)
                          : ResampleChannelFile(vor, names[k], uint8_t(k), step);
    }
    const std::string merged = (folder / MergedTempFileName).string();
    if (t.status.ok)
        t.status = MergeResampledFiles(merged, std::span<const std::string, 5>(names, 5));
    if (!t.status.ok)
        return t;
    for (int k = 0; k < 5; ++k)
        t.files[k] = ReadWholeFile(names[k]);
    t.merged = ReadWholeFile(merged);
    ReadMergedText(t.merged, t);
    return t;
}

// The loaded series hold the text's values, bit for bit (-0 and +0 apart).
inline void ExpectSameBits(const TResampledSeries& res, const TextRoundTrip& t)
{
    ASSERT_EQ(size_t(res.ResCount), t.series[0].size());
    for (int k = 0; k < 5; ++k) {
        int shown = 0;
        for (size_t i = 0; i < t.series[k].size(); ++i)
            if (std::bit_cast<uint32_t>(res.Series(k + 1)[i]) !=
                    std::bit_cast<uint32_t>(t.series[k][i]) &&
                shown++ < 5)
                ADD_FAILURE() << "series " << k + 1 << " line " << i + 1 << ": loaded "
                              << res.Series(k + 1)[i] << ", text " << t.series[k][i];
    }
}

} // namespace qen::test
