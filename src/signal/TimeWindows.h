#pragma once
// The twelve window functions of the analysis components, computed in
// double in forms free of cancellation: each value to a few units in its
// last place, or in that of the window's largest value where the window
// crosses zero (flat top) or comes from a transform (Chebyshev). The time is
// linear in the length, N log N for Chebyshev.
#include <cstdint>

namespace qen
{

enum class TTimeWindow : uint8_t {
    wtRectangular,
    wtHanning,
    wtHamming,
    wtFlatTop,
    wtBartlet,
    wtBlackman,
    wtBlackmanHarris,
    wtBlackmanExact,
    wtCosineTappered,
    wtKaiser,
    wtChebyshev,
    wtExponent,
};

inline constexpr double DefaultSidelobeAtt = 40.0;

// Modified Bessel function of order 0 by its power series.
long double BesselI0(long double x);

// Dolph-Chebyshev window of n values whose main-lobe edge lies at pi * d:
// the coefficients of T_2M(x0 cos(theta / 2)), x0 = 1 / cos(pi d / 2),
// M = (n - 1) div 2, over the centre one (the last of an even n is 0).
// Returns false when the length admits no window (n < 5, where the
// recursion that defines it makes no pass and its centre is 0); w and gain
// are then unspecified. The transform it uses may raise std::bad_alloc.
bool ChebyshevWindow(int n, long double d, double& gain, double* w);

// Side-lobe attenuation limited to 13..300 dB.
double ClampSidelobeAtt(double a);
// Kaiser's beta for an attenuation already limited by ClampSidelobeAtt.
long double KaiserBeta(double a);

// Whether the window's gain is computed from its coefficients (N / sum w)
// rather than a constant.
bool HasComputedGain(TTimeWindow w);
// The constant amplitude gain of the windows whose gain is fixed.
double FixedWindowGain(TTimeWindow w);

// w[0..n-1] of the window (nothing for the rectangular window). For the
// windows with a computed gain, gain receives N / sum w. Returns false when
// the length is degenerate for the window (a floating-point error: Kaiser
// and Exponent with n = 1, Chebyshev with n < 5, any computed gain of an
// empty or zero-sum window); w and gain are then unspecified.
bool ComputeWindow(TTimeWindow window, int n, long double beta, double sidelobeAtt, double* w,
                   double& gain);

} // namespace qen
