#pragma once
// Least-squares straight line y = A + B*x, shared by the trend and the
// Poincare regressions. Sums are taken in double precision on data centred
// on their means: running sums of raw squares lose every digit of the
// slope far into a long recording (times near 10^5 s).
#include <cstdint>

#include "app/Variable.h"

namespace qen
{

struct LineFit {
    int64_t N = 0;                // points fitted
    double A = NotComputable();   // intercept
    double B = NotComputable();   // slope
    double R2 = NotComputable();  // coefficient of determination, 0..1
    double SEE = NotComputable(); // standard error of estimate, divisor N - 2
};

// Fits the n points (x[i], y[i]). A and B need two points with different x;
// R2 also needs y not constant; SEE needs three points.
LineFit FitLine(const float* x, const float* y, int64_t n);

} // namespace qen
