#pragma once
// The Trend window's results file "TREND ANALYSIS" and the rows its two
// printed reports share with it. RRI comes first, then only the chosen
// blood-pressure series; every coefficient has the extended decimals (A and
// B more where a small one needs them to show two significant digits), a
// point as separator, and "n/a" where a fit gives no value.
#include <cstdint>
#include <string>
#include <vector>

#include "base/FileIO.h"
#include "statistics/TrendCompute.h"

namespace qen
{

// What the file says about the recording and the range.
struct TrendFileInfo {
    std::string fileName;                                    // DisplayFileName
    double rangeStart = 0, rangeEnd = 0, recordDuration = 0; // s
    int64_t segmentLength = 0;                               // s
    bool zoomed = false;   // the range row is written only when zoomed
    int selectedBP = 1;    // 1 SBP .. 4 PP
    char decimalSep = '.'; // the user's separator, for the range of line 2 only
};

// One row: from and to (3 decimals, 10 characters each), then A, B, R*R
// and SEE, each right-aligned in `field` characters.
std::string TrendSpanRow(double from, double to, const LineFit& fit, int field, int decimals);
// A segment row: its number k + 1 in 3 characters, k*L in fromWidth, (k+1)*L
// in 10 characters, then the four coefficients in `field` characters.
std::string TrendSegmentRow(int64_t k, int64_t L, const LineFit& fit, int fromWidth, int field,
                            int decimals);

// The coefficient columns of a row as separate texts (A, B, R*R, SEE).
std::vector<std::string> TrendCoefficientTexts(const LineFit& fit, int decimals);

// "Trend Analysis of <file> from <start> to <end> s" (the general number
// form with the user's separator).
std::string TrendTitle(const TrendFileInfo& info);

// The results file, lines ended by CR LF.
std::string TrendResultsText(const TrendResult& r, const TrendFileInfo& info, int decimals);

// Writes the results file atomically.
FileStatus WriteTrendResults(const std::string& fileName, const TrendResult& r,
                             const TrendFileInfo& info, int decimals);

} // namespace qen
