/*
 * Turns a StatisticsResult into row-major tables and writes them as the "SUMMARY STATISTICS" text.
 * RowsOf transposes the per-series summaries into StatisticsRows, which the text builder reads row
 * by row. StatisticsResultsText assembles the whole file in memory with CR LF endings, and
 * WriteStatisticsResults passes that text to WriteFileAtomic. StatDecimals::Of only chooses which
 * decimals setting a row uses.
 */
#include "statistics/StatResults.h"

#include "base/NumText.h"

namespace qen
{

namespace
{

// Row labels of the file, 21 characters each.
constexpr std::array<const char*, StatRowCount> FileLabels = {
    "  Maximum          = ", "  Minimum          = ", "  Max./Min.        = ",
    "  Range            = ", "  Mean of NN       = ", "  Mean of dN (MSD) = ",
    "  Median           = ", "  95% Conf. Interv.= ", "  99% Conf. Interv.= ",
    "  Coef. of Variance= ", "  Variance         = ", "  Std. Deviation   = ",
    "  Std. Error       = ", "  SDSD             = ", "  RMSSD            = ",
};
// The order must match the indices RowsOf writes into rows.segmented: 0 SDANN, 1 SDNN index, 2
// SDASD.
constexpr std::array<const char*, SegmentRowCount> SegmentLabels = {
    "  SDANN            = ",
    "  SDNN Index       = ",
    "  SDASD            = ",
};
// The first heading ends at character 35, which is also where the RRI field ends: a 21-character
// label plus a 14-character value.
constexpr const char* ColumnHead =
    "                           RRI (ms)    SBP (mmHg)    MBP (mmHg)  "
    "   DBP (mmHg)    PP (mmHg)";
constexpr const char* Eol = "\r\n";
// Lines called blank hold two spaces rather than nothing.
constexpr const char* Blank = "  ";

void Line(std::string& out, const std::string& text)
{
    out += text;
    out += Eol;
}

// Writes the label, then one right-aligned 14-character field per series in SeriesId order; with 2
// decimals, 812.346 becomes eight spaces and "812.35".
void ValueRow(std::string& out, const char* label, const std::array<double, SeriesCount>& values,
              int decimals)
{
    out += label;
    for (double v : values)
        out += FormatFixed(v, 14, decimals);
    out += Eol;
}

} // namespace

// Column k of each table comes from series k: fifteen values in StatRow order, with Median taken
// from r.median and the rest from the summary. The three segment indices are copied even when
// segments are unavailable; segmentsAvail decides whether they are shown.
StatisticsRows RowsOf(const StatisticsResult& r)
{
    StatisticsRows rows;
    for (size_t k = 0; k < size_t(SeriesCount); ++k) {
        const SeriesId id = SeriesId(k);
        const SeriesSummary& s = r.summary[id];
        const double values[StatRowCount] = {s.max,      s.min,        s.maxMin, s.range, s.mean,
                                             s.msd,      r.median[id], s.ci95,   s.ci99,  s.cv,
                                             s.variance, s.sd,         s.se,     s.sdsd,  s.rmssd};
        for (size_t row = 0; row < size_t(StatRowCount); ++row)
            rows.all[row][k] = values[row];
        const SegmentIndices& idx = r.segments.indices[id];
        rows.segmented[0][k] = idx.sdann;
        rows.segmented[1][k] = idx.sdnnIndex;
        rows.segmented[2][k] = idx.sdasd;
    }
    rows.segmentsAvail = r.segments.available;
    // With segments unavailable, the count written is 0, whatever grid.count holds.
    rows.segmentCount = rows.segmentsAvail ? double(r.segments.grid.count) : 0.0;
    rows.beats = r.summary[SeriesId(0)].count;
    return rows;
}

int StatDecimals::Of(StatRow row) const
{
    // Only these four rows use the basic decimals; Mean, SD and every other row use the extended
    // ones.
    const bool basicRow = row == StatRow::Maximum || row == StatRow::Minimum ||
                          row == StatRow::Range || row == StatRow::Median;
    return basicRow ? basic : extended;
}

std::string StatisticsResultsText(const StatisticsRows& rows, const StatisticsFileInfo& info,
                                  int extendedDecimals)
{
    std::string out;
    out.reserve(4096);
    Line(out, "SUMMARY STATISTICS");
    Line(out, Blank);
    Line(out, Blank);
    Line(out, "  File Name        = " + info.fileName);
    Line(out, "  File Size (smpl.)= " + info.sampleCount);
    Line(out, "  Created - date   = " + info.fileDate);
    Line(out, "          - time   = " + info.fileTime);
    // The duration runs to the clipped range end: a range from 10 s to a clipped 310.5 s gives
    // 300.500 s.
    Line(out, "  Duration         = " + FormatFixed(info.rangeEndClipped - info.rangeStart, 14, 3) +
                  " s");
    Line(out, "  Time range: from = " + FormatFixed(info.rangeStart, 14, 3) + " s");
    Line(out, "              to   = " + FormatFixed(info.rangeEndClipped, 14, 3) + " s");
    // The integer length is padded to 14 so it lines up with the formatted numbers around it.
    Line(out, "  Segment Length   = " + PadLeft(std::to_string(info.segmentLength), 14) + " s");
    Line(out, "  No. of Segments  = " + FormatFixed(rows.segmentCount, 14, 0));
    Line(out, Blank);
    Line(out, Blank);
    Line(out, "All Data");
    Line(out, ColumnHead);
    Line(out, Blank);
    for (size_t row = 0; row < size_t(StatRowCount); ++row)
        ValueRow(out, FileLabels[row], rows.all[row], extendedDecimals);
    Line(out, Blank);
    Line(out, Blank);
    // Without available segments, the whole block, heading included, is left out, so the file ends
    // after the two blank lines.
    if (rows.segmentsAvail) {
        Line(out, "Segmented Data");
        Line(out, Blank);
        for (size_t row = 0; row < size_t(SegmentRowCount); ++row)
            ValueRow(out, SegmentLabels[row], rows.segmented[row], extendedDecimals);
    }
    return out;
}

FileStatus WriteStatisticsResults(const std::string& fileName, const StatisticsRows& rows,
                                  const StatisticsFileInfo& info, int extendedDecimals)
{
    return WriteFileAtomic(fileName, StatisticsResultsText(rows, info, extendedDecimals));
}

} // namespace qen
