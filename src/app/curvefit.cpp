/*
 * Fits and evaluates a cubic spline over knots 0..n with zero c at both ends. SplineSetup builds a
 * tridiagonal system for c from the knot gaps, SolveTridiagonal solves it by elimination and back
 * substitution, and b and d follow from c. SplineValue then finds the piece holding t by binary
 * search and evaluates it with EvalCubic. SplineSetup's scratch vectors are thread_local, so each
 * thread reuses its own.
 */
#include "app/curvefit.h"

#include <algorithm>
#include <cmath>

namespace qen {

// Rows and unknowns are indexed from 1 to n-1; rows 0 and n are ignored and solution[0] and
// solution[n] stay 0. The rows are changed in place, and a zero pivot or diagonal yields 0 rather
// than a division by zero.
void SolveTridiagonal(std::span<TridiagonalRow> rows, int n, std::vector<double>& solution)
{
    solution.assign(static_cast<size_t>(std::max(n, 0)) + 1, 0.0);
    if (n < 2)
        return;
    // Forward elimination; a negligible multiplier leaves the row as it is.
    for (int j = 2; j <= n - 1; ++j) {
        const double pivot = rows[j - 1].diag;
        const double m = pivot != 0.0 ? rows[j].lower / pivot : 0.0;
        if (std::fabs(m) > 1e-20) {
            rows[j].diag -= m * rows[j - 1].upper;
            rows[j].rhs -= m * rows[j - 1].rhs;
        }
        rows[j].lower = 0.0;
    }
    for (int j = n - 1; j >= 1; --j) {
        // The last unknown, n-1, has no successor, so its upper term uses 0.
        const double next = (j + 1 <= n - 1) ? solution[j + 1] : 0.0;
        const double diag = rows[j].diag;
        solution[j] = diag != 0.0 ? (rows[j].rhs - rows[j].upper * next) / diag : 0.0;
    }
}

// x and y need n+1 entries. Example n = 1: no rows are filled, c is [0, 0], b[0] is the slope (y1
// - y0) / h0 and d[0] is 0, which gives a straight line.
void SplineSetup(std::span<const double> x, std::span<const double> y, int n, SplineCoefficients& coeffs)
{
    coeffs.a.clear();
    coeffs.b.clear();
    coeffs.c.clear();
    coeffs.d.clear();
    if (n < 1)
        return;
    thread_local std::vector<double> h;
    thread_local std::vector<TridiagonalRow> rows;
    thread_local std::vector<double> c;
    h.resize(n);
    for (int j = 0; j < n; ++j) {
        h[j] = x[j + 1] - x[j];
        // Equal knot times get a tiny gap so that the divisions below stay finite.
        if (h[j] == 0.0)
            h[j] = 0.00001;
    }
    rows.assign(static_cast<size_t>(n) + 1, TridiagonalRow{});
    for (int j = 1; j <= n - 1; ++j) {
        rows[j].lower = h[j - 1];
        rows[j].diag = 2.0 * (h[j - 1] + h[j]);
        rows[j].upper = h[j];
        rows[j].rhs = 3.0 * ((y[j + 1] - y[j]) / h[j] - (y[j] - y[j - 1]) / h[j - 1]);
    }
    SolveTridiagonal(rows, n, c);
    coeffs.a.assign(y.begin(), y.begin() + n + 1);
    coeffs.c.assign(c.begin(), c.end());
    coeffs.c[0] = 0.0;
    coeffs.c[n] = 0.0;
    coeffs.b.assign(static_cast<size_t>(n) + 1, 0.0);
    coeffs.d.assign(static_cast<size_t>(n), 0.0);
    const auto& cc = coeffs.c;
    coeffs.b[0] = (y[1] - y[0]) / h[0] - cc[1] * h[0] / 3.0;
    for (int j = 1; j <= n - 1; ++j) {
        // Each slope follows from the previous one and the c values of the piece before it.
        coeffs.b[j] = coeffs.b[j - 1] + (cc[j - 1] + cc[j]) * h[j - 1];
        coeffs.d[j - 1] = (cc[j] - cc[j - 1]) / (3.0 * h[j - 1]);
    }
    coeffs.d[n - 1] = -cc[n - 1] / (3.0 * h[n - 1]);
}

double EvalCubic(const double* coef, int degree, double dx)
{
    // Horner's rule: coef[0] + coef[1]·dx + … + coef[degree]·dx^degree, using degree + 1 entries.
    double v = coef[degree];
    for (int i = degree - 1; i >= 0; --i)
        v = v * dx + coef[i];
    return v;
}

bool SplineValue(std::span<const double> x, const SplineCoefficients& coeffs, int n, double t, double& value)
{
    // The range is half-open: t equal to the last knot, or NaN, returns false and leaves value
    // untouched.
    if (n < 1 || coeffs.d.size() < static_cast<size_t>(n) || !(t >= x[0]) || !(t < x[n]))
        return false;
    // Last knot at or before t; knot times never decrease within a window.
    const auto it = std::upper_bound(x.begin(), x.begin() + n + 1, t);
    // upper_bound gives the first knot after t. Example: knots 0, 1, 2 and t = 1 give j = 1 and dx
    // = 0, so value is a[1].
    int j = static_cast<int>(it - x.begin()) - 1;
    j = std::clamp(j, 0, n - 1);
    const double coef[4] = {coeffs.a[j], coeffs.b[j], coeffs.c[j], coeffs.d[j]};
    value = EvalCubic(coef, 3, t - x[j]);
    return true;
}

} // namespace qen
