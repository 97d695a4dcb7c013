/*
 * Builds the text of segmented statistics: a report with CRLF line ends, the window's table lines,
 * Welch t values between two segments, and a fixed axis scale. Both texts format each segment
 * through SegmentRowText, differing in column widths (10/12 against 12/14) and in the lines around
 * the rows. A series without segments still gives one empty line per segment, so both series show
 * the same number of rows.
 */
#include "statistics/SegResults.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/NumText.h"

namespace qen
{

namespace
{

constexpr const char* Blank = "  ";
constexpr const char* ColumnHead =
    " No.    time       mean      Std.Dev.    Std.Err.  95% Conf.I. 99% Conf.I.";

void Line(std::string& out, const std::string& text)
{
    out += text;
    out += "\r\n";
}

// Any index outside the vector, a negative one included, yields NotComputable instead of reading
// past the end.
double At(const std::vector<double>& v, int i)
{
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : NotComputable();
}

int SegmentCount(const SegmentedContent& c)
{
    return int(c.grid.count);
}

void TestLines(std::string& out, const SegmentTest& t, const std::string& label, double value)
{
    if (!t.done) {
        Line(out, "t-test was not performed");
        return;
    }
    Line(out, "  T value  " + label + "    = " + FormatFixed(value, 6));
    // Segment numbers are stored from 0 and shown from 1: a segNo1 of 0 prints as 1.
    Line(out, "  Group 1         = " + std::to_string(t.segNo1 + 1));
    Line(out, "  Group 2         = " + std::to_string(t.segNo2 + 1));
}

void IndexBlock(std::string& out, const SegmentedContent& c, const SegmentedSeries& s,
                const std::string& name, double t)
{
    Line(out, name);
    Line(out, Blank);
    Line(out, "  SDANN           = " + FormatFixed(s.indices.sdann, c.decimals));
    Line(out, "  SDNN Index      = " + FormatFixed(s.indices.sdnnIndex, c.decimals));
    Line(out, Blank);
    TestLines(out, c.test, name, t);
    Line(out, Blank);
}

void RowBlock(std::string& out, const SegmentedContent& c, const SegmentedSeries& s,
              const std::string& name, bool last)
{
    Line(out, name);
    Line(out, Blank);
    Line(out, ColumnHead);
    Line(out, Blank);
    for (int i = 0; i < SegmentCount(c); ++i)
        Line(out, s.segments ? SegmentRowText(*s.segments, c.grid, i, c.decimals, 10, 12)
                             : std::string());
    // The last block gets no trailing blank, so the report ends right after the pressure rows.
    if (!last)
        Line(out, Blank);
}

} // namespace

double WelchT(double meanA, double seA, double meanB, double seB)
{
    // Example: means 800 and 780 with standard errors 3 and 4 give a denominator of 5 and t = 4. A
    // zero or non-finite denominator, or a non-finite mean, gives NotComputable instead of an
    // infinity or NaN.
    const double denominator = std::sqrt(seA * seA + seB * seB);
    if (!std::isfinite(meanA) || !std::isfinite(meanB) || !std::isfinite(denominator) ||
        denominator == 0)
        return NotComputable();
    return (meanA - meanB) / denominator;
}

double SegmentTValue(const SegmentSeries& s, int a, int b)
{
    return WelchT(At(s.mean, a), At(s.se, a), At(s.mean, b), At(s.se, b));
}

std::string SegmentRowText(const SegmentSeries& s, const SegmentGrid& grid, int i, int decimals,
                           int timeWidth, int valueWidth)
{
    std::string row = PadLeft(std::to_string(i + 1), 3);
    row += FormatFixed(grid.Centre(i), timeWidth, 3);
    for (const std::vector<double>* v : {&s.mean, &s.sd, &s.se, &s.ci95, &s.ci99})
        row += FormatFixed(At(*v, i), valueWidth, decimals);
    return row;
}

std::string SegmentedResultsText(const SegmentedContent& c)
{
    std::string out;
    // A capacity hint only, one row per series for each segment; a wrong guess costs just a
    // reallocation.
    out.reserve(4096 + size_t(SegmentCount(c)) * 160);
    Line(out, "SEGMENTED STATISTICS");
    // The heading shows the clipped end, while Duration below uses rangeEnd, so the two can
    // differ.
    Line(out, "of " + c.fileName + " from " + FormatGeneral(c.rangeStart) + " to " +
                  FormatGeneral(c.rangeEndClipped) + " s");
    Line(out, Blank);
    Line(out, Blank);
    Line(out, "Duration=" + FormatGeneral(c.rangeEnd - c.rangeStart) + " s");
    Line(out, "Segment Length=" + FormatGeneral(c.grid.length) + " s");
    Line(out, Blank);
    Line(out, "  No. of Segments = " + FormatFixed(double(c.grid.count), 0));
    Line(out, Blank);
    // Both index blocks come first, each with its own t value, and the row blocks follow.
    IndexBlock(out, c, c.rri, "RRI", c.test.tRRI);
    IndexBlock(out, c, c.bp, c.bpName, c.test.tBP);
    RowBlock(out, c, c.rri, "RRI", false);
    RowBlock(out, c, c.bp, c.bpName, true);
    return out;
}

std::vector<std::string> SegmentTableLines(const SegmentedContent& c)
{
    std::vector<std::string> lines;
    lines.reserve(size_t(SegmentCount(c)) * 2 + 6);
    auto rows = [&](const SegmentedSeries& s) {
        for (int i = 0; i < SegmentCount(c); ++i)
            lines.push_back(s.segments ? SegmentRowText(*s.segments, c.grid, i, c.decimals, 12, 14)
                                       : std::string());
    };
    lines.emplace_back("RRI");
    lines.emplace_back(" ");
    rows(c.rri);
    lines.emplace_back(" ");
    lines.emplace_back(" ");
    lines.emplace_back(c.bpName);
    lines.emplace_back(" ");
    rows(c.bp);
    return lines;
}

AxisScale FixedAxisScale(double min, double max, int divisions)
{
    AxisScale a;
    // Non-finite limits return the default AxisScale unchanged.
    if (!std::isfinite(min) || !std::isfinite(max))
        return a;
    // Reversed limits are swapped, so (10, 2) scales as 2..10.
    if (max < min)
        std::swap(min, max);
    if (!(max > min)) {
        // One value: a span of one unit on each side of it.
        const double half = std::max(1.0, std::fabs(min) * 0.05);
        min -= half;
        max += half;
    }
    a.min = min;
    a.max = max;
    // Divisions below 1 count as 1, so this never divides by zero; 190..210 with 4 divisions gives
    // an increment of 5.
    a.increment = (max - min) / double(std::max(1, divisions));
    return a;
}

} // namespace qen
