#pragma once
// Poincare indices of the five beat series over the analysed range: SD1 and
// SD2 of the successive pairs (X[i], X[i+1]), their normalised values, the
// centroid, SD1/SD2, CSI, CVI, ellipse area, the regression of each value on
// the one before, and the lines and axis limits the plots draw.
#include <cstdint>
#include <vector>

#include "model/AnalysisInput.h"
#include "model/DataTypes.h"
#include "plots/PlotPoint.h"
#include "statistics/LineFit.h"

namespace qen
{

// The pairs start at the beats of the input's range, first..last - 1; a
// pair with a missing reading (model/Readings.h) is left out.
struct ScatParams {
    bool autoScale = true; // axis limits from the data, else the manual limits below
    double rriScaleMin = 0, rriScaleMax = 0;
    double bpScaleMin = 0, bpScaleMax = 0;
};

struct ScatAxis {
    double min = 0, max = 0, increment = 0; // both axes of the plot
};

// Lines of one plot. Each series holds its points sorted by x, as a line
// series drawn from left to right needs them.
struct ScatGeometry {
    std::vector<PlotPoint> sd1Segment; // centroid to SD1 across the line of identity
    std::vector<PlotPoint> sd2Segment; // centroid to SD2 along it
    std::vector<PlotPoint> identity;   // line of identity
    std::vector<PlotPoint> crossLine;  // through the centroid, 3 SD1 each side
    // The SD ellipse, split where x turns so that every part is a function of x.
    std::vector<PlotPoint> ellipseUpperRising, ellipseUpperFalling;
    std::vector<PlotPoint> ellipseLowerRising, ellipseLowerFalling;
};

struct ScatSeries {
    int32_t pairs = 0;                 // pairs of the range whose members both are readings
    double centroid = NotComputable(); // mean of the first members
    double sd1 = NotComputable();      // across the line of identity
    double sd2 = NotComputable();      // along it
    double sd1Nu = NotComputable();    // 100 SD / centroid
    double sd2Nu = NotComputable();
    double ratio = NotComputable();       // SD1 / SD2
    double csi = NotComputable();         // SD2 / SD1
    double cvi = NotComputable();         // log10(16 SD1 SD2)
    double ellipseArea = NotComputable(); // pi SD1 SD2
    LineFit regression;                   // X[i+1] on X[i]
    ScatAxis axis;
    ScatGeometry geometry;
};

struct ScatResult {
    PerSeries<ScatSeries> series;
};

ScatResult ComputePoincare(const AnalysisInput& in, const ScatParams& params);

// The lines of a plot with centroid C and SD1, SD2; identityEnd is where the
// line of identity ends (3000 for RRI, 500 for blood pressure, or the end of
// the axis beyond them). Lines that
// need a value that cannot be computed are left empty.
ScatGeometry PoincareGeometry(double C, double SD1, double SD2, double identityEnd);

} // namespace qen
