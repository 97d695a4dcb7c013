/*
 * Turns a ScatResult into eleven rows of five numbers and prints those rows as the "POINCARE
 * ANALYSIS" text: a title, the range line, two lines of two blanks, the column head, another such
 * line, then one line per index. PoincareRows must run first, and its row order is the order of
 * FileLabels and of ScatRow, so the three have to change together.
 */
#include "plots/ScatResults.h"

#include "base/NumText.h"

namespace qen
{

namespace
{

// Row labels of the file, 22 characters each. They name ms for every
// column, also over the blood-pressure columns: stored files and the
// readers of them keep these labels.
constexpr std::array<const char*, ScatRowCount> FileLabels = {
    "  SD1 abs. (ms)     = ", "  SD2 abs. (ms)     = ", "  SD1 norm. (n.u.)  = ",
    "  SD2 norm. (n.u.)  = ", "  SD1/SD2           = ", "  CSI               = ",
    "  CVI               = ", "  Centroid (ms)     = ", "  Ell. Area (ms*ms) = ",
    "  sqr.R             = ", "  SEE               = ",
};
constexpr const char* ColumnHead =
    "                           RRI (ms)    SBP (mmHg)    MBP (mmHg)     DBP (mmHg)     PP (mmHg)";
// Lines end in CR LF on every platform, and the "blank" lines hold two spaces rather than nothing.
constexpr const char* Eol = "\r\n";
constexpr const char* Blank = "  ";

void Line(std::string& out, const std::string& text)
{
    out += text;
    out += Eol;
}

} // namespace

ScatRows PoincareRows(const ScatResult& r)
{
    ScatRows rows;
    for (size_t k = 0; k < size_t(SeriesCount); ++k) {
        const ScatSeries& s = r.series[SeriesId(k)];
        // This order is the row order: it has to follow ScatRow and FileLabels, or a value lands
        // under another index's label.
        const double values[ScatRowCount] = {
            s.sd1, s.sd2,      s.sd1Nu,       s.sd2Nu,         s.ratio,         s.csi,
            s.cvi, s.centroid, s.ellipseArea, s.regression.r2, s.regression.see};
        for (size_t row = 0; row < size_t(ScatRowCount); ++row)
            rows[row][k] = values[row];
    }
    return rows;
}

std::string PoincareRangeText(const ScatFileInfo& info)
{
    return "of " + info.fileName + " from " + FormatGeneral(info.rangeStart) + " to " +
           FormatGeneral(info.rangeEndClipped) + " s";
}

std::string PoincareResultsText(const ScatRows& rows, const ScatFileInfo& info, int decimals)
{
    std::string out;
    // Eleven rows of 22 + 5 × 14 + 2 = 94 characters make 1034, so with the head lines the text
    // usually stays within this capacity.
    out.reserve(2048);
    Line(out, "POINCARE ANALYSIS");
    Line(out, PoincareRangeText(info));
    Line(out, Blank);
    Line(out, Blank);
    Line(out, ColumnHead);
    Line(out, Blank);
    for (size_t row = 0; row < size_t(ScatRowCount); ++row) {
        out += FileLabels[row];
        for (double v : rows[row])
            out += FormatFixed(v, 14, decimals);
        out += Eol;
    }
    return out;
}

FileStatus WritePoincareResults(const std::string& fileName, const ScatRows& rows,
                                const ScatFileInfo& info, int decimals)
{
    return WriteFileAtomic(fileName, PoincareResultsText(rows, info, decimals));
}

} // namespace qen
