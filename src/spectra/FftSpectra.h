#pragma once
// Fourier spectra of the selection for the FFT window: the RRI and the
// blood-pressure channel's power spectra (window function, mean removed),
// the amplitude, RMS or power density shown, a triangular smoothing, band
// powers in absolute and normalised units, peaks, ratios and coefficients
// of variation. Every result is computed afresh on every call; what an
// earlier call leaves (FftSpectra's component and its buffers, the last
// window function computed, see signal/WindowFunction.cpp) changes no
// result.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "signal/MeasuringPoint.h"
#include "signal/SignalAnalysis.h"
#include "signal/WindowFunction.h"
#include "spectra/BandPowers.h"
#include "spectra/SpectralInput.h"

namespace qen
{

// The window list of the FFT window (its combo box and settings order),
// index 0..11, mapped onto the components' window functions.
inline constexpr int FftWindowCount = 12;
TTimeWindow FftWindowOf(int windowIndex);

// Fewer samples than this give no spectrum (every window function is
// defined from here on; the window itself opens from 65 samples).
inline constexpr int MinFftPoints = 8;

// How samples and spectral lines are calibrated, in one place: the samples
// transformed (RRISample, BPSample), the frequency of line i,
// i / Length x FrequencySpan + StartFrequency Hz, LineSpacing apart, the
// scaling of the kit's lines into densities and the factors of the band
// powers.
//
// The kit gives a line's amplitude (its window gain restores the amplitude
// of a sine), so its lines depend on the block's length and window. The
// spectra shown are densities instead: the power density is one-sided and
// scaled by the window's power, so that it integrates over 0..Nyquist to the
// variance of the block (RRI in s^2/Hz, ms^2/Hz in the QZ edition; pressures
// in mmHg^2/Hz); the RMS density is its square root and the amplitude
// density sqrt(2) times that. Band powers integrate the power density over
// the band, whatever type is shown.
struct FftCalibration {
    int FFTUnitFactor = 1; // 1000 in the QZ edition
    double RRIPowerFactor = 1000000;
    double BPPowerFactor = 1;
    int Length = 0;
    double FrequencySpan = 0;
    double StartFrequency = 0;
    double LineSpacing = 0;
    // Multiplies the kit's power line into the power density; n/a when the
    // window has no power.
    double PowerDensity = 1;

    // The sample transformed for an RR interval in ms and for a pressure in mmHg.
    double RRISample(float ms) const { return FFTUnitFactor * static_cast<double>(ms) / 100.0; }
    static double BPSample(float mmHg) { return static_cast<double>(mmHg) / 0.1; }

    double Frequency(int i) const
    {
        return static_cast<double>(i) / Length * FrequencySpan + StartFrequency;
    }
};
// The calibration of an edition (Edition 1: QZ); the line fields those of a
// spectrum of lines lines over a block of blockTime s, when lines are given.
FftCalibration FftCalibrationOf(uint8_t edition, int lines = 0, double blockTime = 0);
// The power density of the kit's lines for a block of n samples
// lasting blockTime s: its window's gain and sum of squared coefficients
// w[0..n-1] (n for the rectangular window), the samples in tenths of the
// unit shown (RRISample, BPSample). n/a without a window power.
double FftPowerDensity(int n, double blockTime, double windowGain, double windowPower);

// Triangular smoothing with half-width K: s_j = sum over d = -K..K of
// (K - |d|) x_{j+d} / K^2 for j = K..n-1-K, a weighted mean of the
// neighbouring values; out[j] is n/a outside that range (all of it when
// 2K >= n or K < 1). Runs in O(n) whatever K.
std::vector<double> TriangularSmooth(std::span<const double> x, int K);

struct FftParams {
    SpectralInput Input;
    int FFTSpectrumType = 3; // 1 amplitude, 2 RMS, 3 power
    int FFTWindowIndex = 0;  // 0..11, the window list
    int SmoothIndex = 1;     // K, the half-width of the smoothing kernel
    int AreaSource = 0;      // bands over 0 the spectrum, 1 the smoothed spectrum
    // The window's decibel settings (type 1 absolute, 2 relative; span 0
    // 60 dB, 1 90, 2 120, 3 150). They have no effect on the linear spectra
    // computed here.
    int LogType = 1;
    int LogSpan = 2;
};

// The band values, n.u. powers, ratios and CCV of a channel come from its
// power density whatever type is shown; the type changes only what is shown.
struct FftChannel : ChannelBands {
    // The density of every line in the units of the spectrum type shown:
    // the power density, its root (RMS) or sqrt(2) times that (amplitude).
    std::vector<double> Spectrum;
    // The smoothed values of every line, n/a where the kernel does not fit.
    std::vector<double> Smoothed;
    // The channel has a spectrum: false for a block without a reading (its
    // lines, bands and ratios are then n/a) or a selection too short.
    bool Computable = false;
    // Transformed samples bridged over missing readings (all of them: the
    // block holds no reading).
    int BridgedSamples = 0;
    // One hundredth of the power of the lines above NuLowLimit; n/a when
    // there is none (the limit at the top of the spectrum, a constant
    // channel).
    double NuBase = NotComputable();
    // The charts show values divided by this: in normalised units the
    // shown density's own base (NuBase for the power spectrum), else 1.
    double NuDivisor = 1;
    // Extremes of the shown spectrum (in normalised units rounded to tens);
    // the charts find their automatic range themselves.
    double SpectrumMax = 0;
    double SpectrumMin = 0;

    double Shown(size_t i) const { return Spectrum[i] / NuDivisor; }
    double ShownSmoothed(size_t i) const { return Smoothed[i] / NuDivisor; }
};

struct FftResult {
    // Samples transformed, from the selection's first one on: the largest
    // power of two not above the selection's count.
    int FFTPoints = 0;
    double FFTSampleTime = 0; // s, FFTPoints x SampleStep
    // The choices used (out-of-range ones brought to the nearest valid value).
    int FFTSpectrumType = 3;
    int FFTWindowIndex = 0;
    int SmoothIndex = 1;
    int AreaSource = 0;
    FftCalibration Calibration; // of the RRI spectrum
    int FFTUnitFactor = 1;
    double LineSpacing = 0; // Hz
    // Lines of each spectrum (FFTPoints / 2) and their frequencies.
    int Length = 0;
    std::vector<double> Frequency;
    // The smoothed lines: SmoothFirst .. SmoothFirst + SmoothCount - 1.
    int SmoothFirst = 0;
    int SmoothCount = 0;
    // False when the selection is too short for a spectrum: the spectra
    // are then empty and every band value n/a.
    bool Computable = false;
    FftChannel RRI;
    FftChannel BP;
};

// The FFT window's computation: both channels through one FFT analysis
// component (TFFTAnalysis) and its measuring point in turn, as power
// spectra (mean removed, window applied) of which only the lines are read
// (LinesOnly). The component keeps its buffers between computations.
class FftSpectra
{
  public:
    FftSpectra();
    FftSpectra(const FftSpectra&) = delete;
    FftSpectra& operator=(const FftSpectra&) = delete;

    // Runs both channels on the selection. Errors of the component
    // (exceptions of SignalErrors.h) reach the caller.
    FftResult Compute(const FftParams& params);

  private:
    TSpectrumPoint point_;
    TFFTAnalysis fft_;
};

// The same with a component of its own for the one call.
FftResult ComputeFftSpectra(const FftParams& params);

} // namespace qen
