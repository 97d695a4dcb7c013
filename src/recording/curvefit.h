#pragma once
// Natural cubic splines through the knots of one resampling window.
#include <span>
#include <vector>

namespace qen
{

// One row of a tridiagonal system: lower * u[j-1] + diag * u[j] + upper * u[j+1] = rhs.
struct TridiagonalRow {
    double lower = 0, diag = 0, upper = 0, rhs = 0;
};

// Solves rows[1..n-1] for the unknowns 1..n-1 (unknowns 0 and n are 0);
// solution gets n + 1 entries. rows is used as work space.
void SolveTridiagonal(std::span<TridiagonalRow> rows, int n, std::vector<double>& solution);

// Coefficients of interval j (x[j] <= t < x[j+1]):
// S(t) = a[j] + b[j] dx + c[j] dx^2 + d[j] dx^3 with dx = t - x[j].
struct SplineCoefficients {
    std::vector<double> a, b, c, d;
};

// Natural cubic spline (second derivative 0 at both ends) through the knots
// x[0..n], y[0..n]. Equal neighbouring x count as 0.00001 apart. With n < 1
// there is no interval and the spline is empty.
void SplineSetup(std::span<const double> x, std::span<const double> y, int n,
                 SplineCoefficients& coeffs);

// The natural-spline system of one set of knot times, factored once and
// solved for several series over the same times (SplineSetup in two steps).
class NaturalSplineFactor
{
  public:
    void Factor(std::span<const double> x, int n);
    void Solve(std::span<const double> y, SplineCoefficients& coeffs) const;
    int n() const { return n_; }

  private:
    int n_ = 0;
    std::vector<double> h_, invH_, mult_, upper_, invDiag_;
    mutable std::vector<double> rhs_;
};

// Polynomial coef[0] + coef[1] dx + ... + coef[degree] dx^degree by Horner's rule.
double EvalCubic(const double* coef, int degree, double dx);

// Interval j with x[j] <= t < x[j+1], or -1 when t lies outside the knots.
int SplineInterval(std::span<const double> x, int n, double t);
// S(t) on interval j.
inline double SplineAt(const SplineCoefficients& c, std::span<const double> x, int j, double t)
{
    const double dx = t - x[j];
    return ((c.d[j] * dx + c.c[j]) * dx + c.b[j]) * dx + c.a[j];
}

// The spline at t. False (value untouched) when t lies before the first knot
// or at or after the last one: "outside" is this flag, never a value.
bool SplineValue(std::span<const double> x, const SplineCoefficients& coeffs, int n, double t,
                 double& value);

} // namespace qen
