#pragma once
// Least-squares straight line y = A + B*x (intercept A, slope B), shared by the trend and the
// Poincare regressions. Sums are taken in double precision on data centred
// on their means: running sums of raw squares lose every digit of the
// slope far into a long recording (times near 10^5 s).
#include <cstdint>
#include <span>

#include "model/DataTypes.h"

namespace qen
{

struct LineFit {
    int64_t count = 0;                  // points fitted
    double intercept = NotComputable(); // A
    double slope = NotComputable();     // B
    double r2 = NotComputable();        // coefficient of determination, 0..1
    double see = NotComputable();       // standard error of estimate, divisor count - 2
};

// Fits the points (x[i], y[i]) of two spans of one length. Intercept and
// slope need two points with different x; r2 also needs y not constant; see
// needs three points.
LineFit FitLine(std::span<const float> x, std::span<const float> y);

// What a fit needs of x alone, for several series fitted against one x (the
// trend's five series against the beat times): taken once, and the fits
// equal FitLine's to the last bit.
struct LineFitX {
    std::span<const float> x;
    double mean = 0;
    double Sxx = 0; // sum of squared deviations from the mean
};
LineFitX PrepareLineFit(std::span<const float> x);
// y must be as long as x.
LineFit FitLine(const LineFitX& x, std::span<const float> y);

} // namespace qen
