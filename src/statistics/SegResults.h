#pragma once
// The Segmented statistics window's numbers as text: the two-segment t-test
// (Welch's unpooled t from the segment means and standard errors), the
// segment rows, the results file "SEGMENTED STATISTICS" and the lines of
// the segment table report. Values that cannot be computed are "n/a".
#include <cstdint>
#include <string>
#include <vector>

#include "model/Segments.h"
#include "statistics/mathpas.h"

namespace qen
{

// Welch's t of two groups given by mean and standard error:
// (meanA - meanB) / sqrt(seA^2 + seB^2). Not computable when a value is
// missing or the denominator is 0.
double WelchT(double meanA, double seA, double meanB, double seB);

// The t of segments a and b of one series; not computable for an index
// outside the series.
double SegmentTValue(const SegmentSeries& series, int a, int b);

// A completed two-segment t-test as the window shows and writes it.
struct SegmentTest {
    bool done = false;
    double tRRI = NotComputable(), tBP = NotComputable();
    int segNo1 = 0, segNo2 = 0; // 0-based segments of the range
};

// One series' block of the window: its per-segment values and indices.
struct SegmentedSeries {
    const SegmentSeries* segments = nullptr;
    SegmentIndices indices;
};

// Everything the results file and the reports say.
struct SegmentedContent {
    std::string fileName; // DisplayFileName
    double rangeStart = 0, rangeEnd = 0, rangeEndClipped = 0;
    SegmentGrid grid; // k0, segment count and length
    std::string bpName;
    SegmentedSeries rri, bp;
    SegmentTest test;
    int decimals = 2; // DecimalsExtended
};

// The row of segment i: its number (3 wide), centre (timeWidth wide, 3
// decimals) and mean, SD, SE, 95 % and 99 % half-widths (valueWidth wide).
std::string SegmentRowText(const SegmentSeries& s, const SegmentGrid& grid, int i, int decimals,
                           int timeWidth, int valueWidth);

// The results file, lines ended by CR LF.
std::string SegmentedResultsText(const SegmentedContent& c);

// The lines of the segment table report: "RRI", a blank, the RRI rows, two
// blanks, the blood-pressure name, a blank, its rows (the wider fields).
std::vector<std::string> SegmentTableLines(const SegmentedContent& c);

// Fixed limits of a value axis and its tick step: the span is widened
// around its value when it is empty (or not finite), so the step is never 0.
struct AxisScale {
    double min = 0, max = 1, increment = 0.2;
};
AxisScale FixedAxisScale(double min, double max, int divisions);

} // namespace qen
