#pragma once
// The power lines the FFT analysis component gives a block, as the FFT
// window's spectra are calibrated: its whole analysis of a power spectrum
// (mean removed, window applied), each line times the power density of the
// block's length, duration and window. The reference of the FFT window's
// lines.
#include <functional>
#include <vector>

#include "signal/MeasuringPoint.h"
#include "signal/SignalAnalysis.h"
#include "spectra/FftSpectra.h"

namespace qen::test
{

class FftComponentLines
{
  public:
    // A block of points samples lasting seconds, in window function window
    // (the FFT window's list).
    FftComponentLines(int points, double seconds, int window) : points_(points)
    {
        fft_.SetMPoint(&point_);
        point_.SetLength(points);
        point_.SetSampleTime(seconds);
        fft_.SetSpectrumType(TSpectrumType::stPower);
        fft_.SetWindow(FftWindowOf(window));
        fft_.SetDCDump(true);
        double windowPower = points;
        if (window != 0) {
            windowPower = 0;
            for (int i = 0; i < points; ++i)
                windowPower += fft_.WindowFunction.Coefficients.Re[size_t(i)] *
                               fft_.WindowFunction.Coefficients.Re[size_t(i)];
        }
        density_ = FftPowerDensity(points, seconds, fft_.WindowGain(), windowPower);
    }

    double Density() const { return density_; }

    // The calibrated lines of the block whose sample i is sample(i).
    std::vector<double> Lines(const std::function<double(int)>& sample)
    {
        for (int i = 0; i < points_; ++i)
            point_.TimeSignal->Re[size_t(i)] = sample(i);
        fft_.AnalyzeData();
        std::vector<double> lines(size_t(fft_.Spectrum.Length));
        for (size_t k = 0; k < lines.size(); ++k)
            lines[k] = fft_.Spectrum.Data[k] * density_;
        return lines;
    }
    const TSpectrum& Spectrum() const { return fft_.Spectrum; }

  private:
    int points_;
    TSpectrumPoint point_;
    TFFTAnalysis fft_;
    double density_ = 0;
};

} // namespace qen::test
