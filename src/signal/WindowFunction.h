#pragma once
// The window state an analysis component keeps: the chosen window, its
// coefficients for the attached point's length, the side-lobe attenuation
// with Kaiser's beta, and the gains computed from the coefficients.
#include <string>

#include "signal/Dsp.h"
#include "signal/TimeWindows.h"

namespace qen
{

class TWindowFunction
{
  public:
    TWindowFunction();

    TTimeWindow Window() const { return window_; }
    double SidelobeAtt() const { return sidelobeAtt_; }
    long double Beta() const { return beta_; }

    // w[0..N-1] in Re; its Length is the N of the last computation.
    TTimeSignal Coefficients;
    // Gains N / sum w, 0 until that window was computed once.
    double CosineGain = 0, KaiserGain = 0, ChebyshevGain = 0, ExponentGain = 0;

    // A window was set with a point attached, so it is applied.
    bool HasCoefficients() const { return set_; }
    // The coefficients are those of window w for length n.
    bool IsCurrent(TTimeWindow w, int n) const
    {
        return set_ && valid_ && w == window_ && Coefficients.Length == n;
    }

    // Stores w, sizes the buffer to n and computes the coefficients. A
    // degenerate length raises EFloatingPointErr with the given message; the
    // window stays stored and the buffer sized, and the coefficients count as
    // not current, so the next call computes them again.
    void Compute(TTimeWindow w, int n, const std::string& errorMessage);

    // Limits a to 13..300 dB and derives beta from it.
    void StoreSidelobeAtt(double a);

    // The factor that undoes the window's loss of amplitude.
    double Gain() const;

    // Multiplies the n samples held reversed at the end of data (length
    // workLength): index workLength-1-k by w[k]. Nothing for the
    // rectangular window.
    void ApplyReversed(double* data, int workLength, int n) const;

  private:
    TTimeWindow window_ = TTimeWindow::wtRectangular;
    double sidelobeAtt_ = DefaultSidelobeAtt;
    long double beta_ = 0;
    bool set_ = false;
    bool valid_ = false;
};

} // namespace qen
