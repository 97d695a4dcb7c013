#include "signal/WindowFunction.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "signal/SignalErrors.h"

namespace qen
{

namespace
{

// The last window computed in the process. Each opening of the FFT window
// asks for the same one, and a day's window takes far longer to compute
// than to copy (in the program, with the vector registers in the state its
// drawing leaves them, some 10 ms against 0.1 ms), so the window keeps no
// buffers of its own alive between openings.
struct KeptWindow {
    std::mutex mutex;
    bool valid = false;
    TTimeWindow window = TTimeWindow::wtRectangular;
    int n = 0;
    long double beta = 0;
    double sidelobeAtt = 0;
    double gain = 0;
    std::vector<double> values;
};

KeptWindow& LastWindow()
{
    static KeptWindow kept;
    return kept;
}

// ComputeWindow, or a copy of the same window computed last.
bool WindowValues(TTimeWindow w, int n, long double beta, double sidelobeAtt, double* values,
                  double& gain)
{
    if (w == TTimeWindow::wtRectangular) // no values
        return ComputeWindow(w, n, beta, sidelobeAtt, values, gain);
    KeptWindow& kept = LastWindow();
    std::lock_guard lock(kept.mutex);
    if (kept.valid && kept.window == w && kept.n == n && kept.beta == beta &&
        kept.sidelobeAtt == sidelobeAtt) {
        std::copy(kept.values.begin(), kept.values.end(), values);
        gain = kept.gain;
        return true;
    }
    kept.valid = false;
    if (!ComputeWindow(w, n, beta, sidelobeAtt, values, gain))
        return false;
    try {
        kept.values = std::vector<double>(values, values + n);
    } catch (const std::bad_alloc&) {
        return true; // computed, just not kept
    }
    kept.window = w;
    kept.n = n;
    kept.beta = beta;
    kept.sidelobeAtt = sidelobeAtt;
    kept.gain = gain;
    kept.valid = true;
    return true;
}

} // namespace

TWindowFunction::TWindowFunction()
{
    StoreSidelobeAtt(DefaultSidelobeAtt);
}

void TWindowFunction::StoreSidelobeAtt(double a)
{
    sidelobeAtt_ = ClampSidelobeAtt(a);
    beta_ = KaiserBeta(sidelobeAtt_);
}

void TWindowFunction::Compute(TTimeWindow w, int n, const std::string& errorMessage)
{
    window_ = w;
    set_ = true;
    valid_ = false;
    Coefficients.SetLength(n);
    double gain = 0;
    if (!WindowValues(w, n, beta_, sidelobeAtt_, Coefficients.Re.data(), gain))
        throw EFloatingPointErr(errorMessage);
    switch (w) {
    case TTimeWindow::wtCosineTappered:
        CosineGain = gain;
        break;
    case TTimeWindow::wtKaiser:
        KaiserGain = gain;
        break;
    case TTimeWindow::wtChebyshev:
        ChebyshevGain = gain;
        break;
    case TTimeWindow::wtExponent:
        ExponentGain = gain;
        break;
    default:
        break;
    }
    valid_ = true;
}

double TWindowFunction::Gain() const
{
    switch (window_) {
    case TTimeWindow::wtCosineTappered:
        return CosineGain;
    case TTimeWindow::wtKaiser:
        return KaiserGain;
    case TTimeWindow::wtChebyshev:
        return ChebyshevGain;
    case TTimeWindow::wtExponent:
        return ExponentGain;
    default:
        return FixedWindowGain(window_);
    }
}

void TWindowFunction::ApplyReversed(double* data, int workLength, int n) const
{
    if (window_ == TTimeWindow::wtRectangular)
        return;
    const double* w = Coefficients.Re.data();
    const int count = n < Coefficients.Length ? n : Coefficients.Length;
    for (int k = 0; k < count; ++k)
        data[workLength - 1 - k] *= w[k];
}

} // namespace qen
