#include "signal/WindowFunction.h"

#include "signal/SignalErrors.h"

namespace qen
{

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
    if (!ComputeWindow(w, n, beta_, sidelobeAtt_, Coefficients.Re.data(), gain))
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
