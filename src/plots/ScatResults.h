#pragma once
// The Poincare window's indices as rows of numbers, and its results text
// file "POINCARE ANALYSIS". The window's panels, this file and the printed
// report take their values from PoincareRows, so the three agree.
#include <array>
#include <string>

#include "base/FileIO.h"
#include "plots/ScatCompute.h"

namespace qen
{

// The eleven indices of the file and the report, in row order.
enum class ScatRow { SD1, SD2, SD1Nu, SD2Nu, Ratio, CSI, CVI, Centroid, EllipseArea, R2, SEE };
constexpr int ScatRowCount = 11;

// values[row][k]: the index of series k (0 RRI, 1 SBP, 2 MBP, 3 DBP, 4 PP);
// NaN where it cannot be computed.
using ScatRows = std::array<std::array<double, SeriesCount>, ScatRowCount>;
ScatRows PoincareRows(const ScatResult& r);

// What the file says about the recording and the range.
struct ScatFileInfo {
    std::string fileName;                       // DisplayFileName
    double rangeStart = 0, rangeEndClipped = 0; // s
};

// The results file, lines ended by CR LF; every value with `decimals`
// decimals right-aligned in 14 characters, "n/a" where it cannot be computed.
std::string PoincareResultsText(const ScatRows& rows, const ScatFileInfo& info, int decimals);

// "of <file> from <start> to <end> s": the range as the file's second line
// and the report's title name it.
std::string PoincareRangeText(const ScatFileInfo& info);

// Writes the results file atomically.
FileStatus WritePoincareResults(const std::string& fileName, const ScatRows& rows,
                                const ScatFileInfo& info, int decimals);

} // namespace qen
