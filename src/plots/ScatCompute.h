#pragma once
// Poincare indices of the five beat series over the analysed range: SD1 and
// SD2 of the successive pairs (X[i], X[i+1]), their normalised values, the
// centroid, SD1/SD2, CSI, CVI, ellipse area, the regression of each value on
// the one before, and the lines and axis limits the plots draw.
#include <cstdint>
#include <vector>

#include "app/Variable.h"
#include "plots/PlotPoint.h"
#include "statistics/LineFit.h"

namespace qen
{

struct ScatParams {
    int32_t FirstBeat = 0; // pairs start at beats FirstBeat..LastBeat-1
    int32_t LastBeat = -1;
    bool AutoScale = true; // axis limits from the data, else the manual limits below
    double RRIScaleMin = 0, RRIScaleMax = 0;
    double BPScaleMin = 0, BPScaleMax = 0;
};

struct ScatAxis {
    double Min = 0, Max = 0, Increment = 0; // both axes of the plot
};

// Lines of one plot. Each series holds its points sorted by x, as a line
// series drawn from left to right needs them.
struct ScatGeometry {
    std::vector<PlotPoint> SD1Segment; // centroid to SD1 across the line of identity
    std::vector<PlotPoint> SD2Segment; // centroid to SD2 along it
    std::vector<PlotPoint> Identity;   // line of identity
    std::vector<PlotPoint> CrossLine;  // through the centroid, 3 SD1 each side
    // The SD ellipse, split where x turns so that every part is a function of x.
    std::vector<PlotPoint> EllipseUpperRising, EllipseUpperFalling;
    std::vector<PlotPoint> EllipseLowerRising, EllipseLowerFalling;
};

struct ScatSeries {
    int32_t Pairs = 0;                 // n = LastBeat - FirstBeat
    double Centroid = NotComputable(); // mean of the first members
    double SD1 = NotComputable();      // across the line of identity
    double SD2 = NotComputable();      // along it
    double SD1Nu = NotComputable();    // 100 SD / centroid
    double SD2Nu = NotComputable();
    double Ratio = NotComputable();       // SD1 / SD2
    double CSI = NotComputable();         // SD2 / SD1
    double CVI = NotComputable();         // log10(16 SD1 SD2)
    double EllipseArea = NotComputable(); // pi SD1 SD2
    LineFit Regression;                   // X[i+1] on X[i]
    ScatAxis Axis;
    ScatGeometry Geometry;
};

struct ScatResult {
    Array1<ScatSeries, SeriesCount> Series; // 1 RRI .. 5 PP
};

ScatResult ComputePoincare(const TBeatSeries& beats, const ScatParams& params);

// The lines of a plot with centroid C and SD1, SD2; identityEnd is where the
// line of identity ends (3000 for RRI, 500 for blood pressure). Lines that
// need a value that cannot be computed are left empty.
ScatGeometry PoincareGeometry(double C, double SD1, double SD2, double identityEnd);

} // namespace qen
