#pragma once
// The Statistics window's tables as rows of numbers, and its results text
// file "SUMMARY STATISTICS". The window's grids, this file and the printed
// report take their rows from StatisticsRows, so the three list the same
// statistics in the same order.
#include <array>
#include <cstdint>
#include <string>

#include "base/FileIO.h"
#include "statistics/mathpas.h"

namespace qen
{

// The fifteen statistics of the "All Data" table, in row order.
enum class StatRow {
    Maximum,
    Minimum,
    MaxMin,
    Range,
    Mean,
    MSD,
    Median,
    CI95,
    CI99,
    CV,
    Variance,
    SD,
    SE,
    SDSD,
    RMSSD,
};
constexpr int StatRowCount = 15;
// The three rows of the "Segmented Data" table: SDANN, SDNN index, SDASD.
constexpr int SegmentRowCount = 3;

// values[row][k]: the statistic of series k (0 RRI, 1 SBP, 2 MBP, 3 DBP, 4 PP).
using StatTable = std::array<std::array<double, SeriesCount>, StatRowCount>;
using SegmentTable = std::array<std::array<double, SeriesCount>, SegmentRowCount>;

struct StatisticsRows {
    StatTable all{};
    SegmentTable segmented{};
    bool segmentsAvail = false; // at least two usable whole segments
    double segmentCount = 0;    // whole segments when available, else 0
    double beats = 0;           // RR intervals of the range
};

StatisticsRows RowsOf(const StatisticsResult& r);

// What the file says about the recording and the range.
struct StatisticsFileInfo {
    std::string fileName;    // DisplayFileName
    std::string sampleCount; // SampleCountText
    std::string fileDate, fileTime;
    double rangeStart = 0, rangeEndClipped = 0; // s
    int64_t segmentLength = 0;                  // s
};

// The decimals of the statistics (the Decimal Places settings). The window
// rounds Maximum, Minimum, Range and Median to the basic ones, the others to
// the extended ones; the file and the report keep the extended ones for
// every value, so the basic setting never takes digits out of a file.
struct StatDecimals {
    int basic = 1, extended = 2;
    int Of(StatRow row) const;
};

// The results file, lines ended by CR LF; every value with the extended
// decimals right-aligned in 14 characters, "n/a" where it cannot be computed. The
// "Segmented Data" block follows only when segments are available.
std::string StatisticsResultsText(const StatisticsRows& rows, const StatisticsFileInfo& info,
                                  int extendedDecimals);

// Writes the results file atomically.
FileStatus WriteStatisticsResults(const std::string& fileName, const StatisticsRows& rows,
                                  const StatisticsFileInfo& info, int extendedDecimals);

} // namespace qen
