/*
 * Natural cubic splines: the unknowns are c[1..n-1], with c[0] = c[n] = 0, from a tridiagonal
 * system eliminated forward without pivoting. NaturalSplineFactor splits the work: Factor does the
 * part that depends only on knot times, and Solve runs the right-hand side and back substitution
 * for each series, then derives b and d from c. SplineSetup runs both on each call. SplineInterval
 * finds an interval by binary search, and SplineValue evaluates it by Horner's rule.
 */
#include "recording/curvefit.h"

#include <algorithm>
#include <cmath>

namespace qen
{

void SolveTridiagonal(std::span<TridiagonalRow> rows, int n, std::vector<double>& solution)
{
    // With n < 2 there is no interior unknown and every entry stays 0.
    solution.assign(static_cast<size_t>(std::max(n, 0)) + 1, 0.0);
    if (n < 2)
        return;
    // Forward elimination; a negligible multiplier leaves the row as it is.
    for (int j = 2; j <= n - 1; ++j) {
        const double pivot = rows[j - 1].diag;
        // A zero pivot gives multiplier 0 rather than a division by zero.
        const double m = pivot != 0.0 ? rows[j].lower / pivot : 0.0;
        if (std::fabs(m) > 1e-20) {
            rows[j].diag -= m * rows[j - 1].upper;
            rows[j].rhs -= m * rows[j - 1].rhs;
        }
        rows[j].lower = 0.0;
    }
    for (int j = n - 1; j >= 1; --j) {
        const double next = (j + 1 <= n - 1) ? solution[j + 1] : 0.0;
        const double diag = rows[j].diag;
        // A zero pivot yields 0 for that unknown.
        solution[j] = diag != 0.0 ? (rows[j].rhs - rows[j].upper * next) / diag : 0.0;
    }
}

void NaturalSplineFactor::Factor(std::span<const double> x, int n)
{
    n_ = std::max(n, 0);
    if (n_ < 1)
        return;
    h_.resize(n_);
    invH_.resize(n_);
    for (int j = 0; j < n_; ++j) {
        // x needs n + 1 entries. For x = {0, 1, 1, 2}: h = {1, 0.00001, 1}.
        h_[j] = x[j + 1] - x[j];
        if (h_[j] == 0.0)
            h_[j] = 0.00001;
        invH_[j] = 1.0 / h_[j];
    }
    // The rows of SolveTridiagonal, eliminated once: mult_[j] is the
    // multiplier applied to row j (0 when it was negligible).
    mult_.assign(static_cast<size_t>(n_) + 1, 0.0);
    upper_.assign(static_cast<size_t>(n_) + 1, 0.0);
    invDiag_.assign(static_cast<size_t>(n_) + 1, 0.0);
    double prevDiag = 0;
    for (int j = 1; j <= n_ - 1; ++j) {
        // Row j reads h[j-1] c[j-1] + 2(h[j-1] + h[j]) c[j] + h[j] c[j+1] = rhs, so the lower
        // entry used below is h_[j-1].
        double diag = 2.0 * (h_[j - 1] + h_[j]);
        upper_[j] = h_[j];
        if (j >= 2) {
            const double m = prevDiag != 0.0 ? h_[j - 1] / prevDiag : 0.0;
            if (std::fabs(m) > 1e-20) {
                diag -= m * upper_[j - 1];
                mult_[j] = m;
            }
        }
        invDiag_[j] = diag != 0.0 ? 1.0 / diag : 0.0;
        prevDiag = diag;
    }
}

void NaturalSplineFactor::Solve(std::span<const double> y, SplineCoefficients& coeffs) const
{
    const int n = n_;
    if (n < 1) {
        coeffs.a.clear();
        coeffs.b.clear();
        coeffs.c.clear();
        coeffs.d.clear();
        return;
    }
    coeffs.a.assign(y.begin(), y.begin() + n + 1);
    coeffs.b.resize(static_cast<size_t>(n) + 1);
    coeffs.c.assign(static_cast<size_t>(n) + 1, 0.0);
    coeffs.d.resize(static_cast<size_t>(n));
    auto& c = coeffs.c;
    rhs_.resize(static_cast<size_t>(n) + 1);
    double prev = 0;
    for (int j = 1; j <= n - 1; ++j) {
        double r = 3.0 * ((y[j + 1] - y[j]) * invH_[j] - (y[j] - y[j - 1]) * invH_[j - 1]);
        // prev is row j-1's already eliminated rhs, as SolveTridiagonal would hold in
        // rows[j-1].rhs.
        r -= mult_[j] * prev;
        rhs_[j] = r;
        prev = r;
    }
    // c[n] stays 0 from the assign above.
    for (int j = n - 1; j >= 1; --j)
        c[j] = (rhs_[j] - upper_[j] * c[j + 1]) * invDiag_[j];
    coeffs.b[0] = (y[1] - y[0]) * invH_[0] - c[1] * h_[0] / 3.0;
    for (int j = 1; j <= n - 1; ++j) {
        // Equal slopes at x[j]: b[j-1] + 2 c[j-1] h + 3 d[j-1] h^2 simplifies to this.
        coeffs.b[j] = coeffs.b[j - 1] + (c[j - 1] + c[j]) * h_[j - 1];
        coeffs.d[j - 1] = (c[j] - c[j - 1]) * invH_[j - 1] / 3.0;
    }
    coeffs.d[n - 1] = -c[n - 1] * invH_[n - 1] / 3.0;
}

void SplineSetup(std::span<const double> x, std::span<const double> y, int n,
                 SplineCoefficients& coeffs)
{
    // thread_local keeps threads from sharing buffers and lets them be reused between calls.
    thread_local NaturalSplineFactor factor;
    factor.Factor(x, n);
    factor.Solve(y, coeffs);
}

double EvalCubic(const double* coef, int degree, double dx)
{
    // For coef {1, 2, 3, 4}, dx = 2: 4, 11, 24, 49, which is 1 + 4 + 12 + 32.
    double v = coef[degree];
    for (int i = degree - 1; i >= 0; --i)
        v = v * dx + coef[i];
    return v;
}

int SplineInterval(std::span<const double> x, int n, double t)
{
    // Written as negations, so a NaN t also returns -1.
    if (n < 1 || !(t >= x[0]) || !(t < x[n]))
        return -1;
    // Last knot at or before t; knot times never decrease within a window.
    const auto it = std::upper_bound(x.begin(), x.begin() + n + 1, t);
    return std::clamp(static_cast<int>(it - x.begin()) - 1, 0, n - 1);
}

bool SplineValue(std::span<const double> x, const SplineCoefficients& coeffs, int n, double t,
                 double& value)
{
    // Fewer coefficients than intervals return false instead of reading past the end.
    if (coeffs.d.size() < static_cast<size_t>(std::max(n, 0)))
        return false;
    const int j = SplineInterval(x, n, t);
    if (j < 0)
        return false;
    const double coef[4] = {coeffs.a[j], coeffs.b[j], coeffs.c[j], coeffs.d[j]};
    value = EvalCubic(coef, 3, t - x[j]);
    return true;
}

} // namespace qen
