#pragma once
// Analysis components over a measuring point. TFFTAnalysis turns the
// point's time signal into a calibrated spectrum: mean removal, zero
// padding, window, forward FFT, amplitude/RMS/power/complex scaling,
// frequency-domain integration, averaging and a decibel scale, then keeps
// peak marks on it and measures distortion (PeakSearch.cpp).
#include <cstdint>
#include <string>

#include "signal/Dsp.h"
#include "signal/MeasuringPoint.h"
#include "signal/Ndsp.h"
#include "signal/SignalErrors.h"
#include "signal/TimeWindows.h"
#include "signal/WindowFunction.h"

namespace qen
{

enum class TPeakTrace : uint8_t { ptNone, ptCurrent, ptLargest };
enum class TInterpolation : uint8_t {
    itNone,
    itNumeric,
    itQuadratic,
    itBarycentric,
    itQuinnFirst,
    itQuinnSecond,
    itJain,
};
enum class TAveraging : uint8_t {
    avNone,
    avInfiniteLinear,
    avInfiniteExponential,
    avFiniteLinear,
    avPeakHold,
    avInfinitePeakHold,
};
enum class TSpectrumType : uint8_t {
    stAmplt,
    stRMS,
    stPower,
    stComplex,
    stPhase,
    stReal,
    stImaginary
};
enum class TLogType : uint8_t { ltAbsolute, ltRelative };
enum class TLogSpan : uint8_t { ls30, ls60, ls90, ls120, ls150, ls200, ls350 };
enum class TIntegration : uint8_t { inNone, inOnce, inTwice, diffOnce, diffTwice };

// The span in dB of a TLogSpan.
int LogSpanDecibels(TLogSpan s);

// Base of the analysis components: the attached point and its time signal.
class TAnalysis : private TPointObserver
{
  public:
    TAnalysis() = default;
    virtual ~TAnalysis();
    TAnalysis(const TAnalysis&) = delete;
    TAnalysis& operator=(const TAnalysis&) = delete;

    bool Dirty = true;
    bool Active = true;

    TMeasuringPoint* MPoint() const { return mpoint_; }
    // The point's time signal; null without a point.
    TTimeSignal* TimeSignal() const { return timeSignal_; }
    virtual void SetMPoint(TMeasuringPoint* point);

    virtual void AnalyzeData() = 0;

  private:
    void PointDestroyed(TMeasuringPoint* point) override;

    TMeasuringPoint* mpoint_ = nullptr;
    TTimeSignal* timeSignal_ = nullptr;
};

class TFFTAnalysis : public TAnalysis
{
  public:
    TFFTAnalysis();

    // --- owned results and work buffers
    TSpectrum Spectrum;             // the result callers read
    TSpectrum AveragedSpectrum;     // the running average (linear values)
    TSpectrum DeviationSpectrum;    // the running standard deviation
    TSpectrum PreviousAverage;      // the average before the latest update
    TTimeSignal WorkSignal;         // the padded, reversed, windowed block
    TTimeSignal TransformSignal;    // the real FFT's (re, im) pairs
    TTimeSignal ComplexWorkSignal;  // a complex block interleaved
    TWindowFunction WindowFunction; // coefficients, attenuation and gains

    int FFTLength = 0;
    double BlockTime = 0;
    int LastFFTLength = 0;
    std::string ErrorText;

    // --- properties of the peak and distortion measures (used by the
    // peak analysis; stored here)
    bool SINAD() const { return sinad_; }
    void SetSINAD(bool b) { sinad_ = b; }
    bool SFDR() const { return sfdr_; }
    void SetSFDR(bool b) { sfdr_ = b; }
    bool SNR() const { return snr_; }
    void SetSNR(bool b) { snr_ = b; }
    int THDHarmonics() const { return thdHarmonics_; }
    void SetTHDHarmonics(int n) { thdHarmonics_ = n < 2 ? 2 : n; }
    bool THD() const { return thd_; }
    void SetTHD(bool b) { thd_ = b; }
    bool THDNoise() const { return thdNoise_; }
    void SetTHDNoise(bool b) { thdNoise_ = b; }
    bool NF() const { return nf_; }
    void SetNF(bool b) { nf_ = b; }
    int LargestPeaks() const { return largestPeaks_; }
    void SetLargestPeaks(int n) { largestPeaks_ = n < 0 ? 0 : n; }
    double TraceInterval() const { return traceInterval_; }
    void SetTraceInterval(double percent);
    TPeakTrace PeakTrace() const { return peakTrace_; }
    void SetPeakTrace(TPeakTrace t) { peakTrace_ = t; }
    TInterpolation Interpolation() const { return interpolation_; }
    void SetInterpolation(TInterpolation i) { interpolation_ = i; }

    // --- analysis properties
    int ZeroPadding() const { return zeroPadding_; }
    // The smallest power of two not below n (0 and below count as 1).
    void SetZeroPadding(int n);
    uint32_t Averaged() const { return averaged_; }
    void SetAveraged(uint32_t n);
    uint32_t Averages() const { return averages_; }
    void SetAverages(uint32_t n) { averages_ = n; }
    TAveraging Averaging() const { return averaging_; }
    void SetAveraging(TAveraging a);
    int ExponentialDecay() const { return exponentialDecay_; }
    void SetExponentialDecay(int n);
    TTimeWindow Window() const { return WindowFunction.Window(); }
    // Without a point nothing is stored. With a point the coefficients are
    // computed for its length unless current; a degenerate length raises
    // EFloatingPointErr "AmpltAnalysis.SetTimeWindow".
    void SetWindow(TTimeWindow w);
    TSpectrumType SpectrumType() const { return spectrumType_; }
    void SetSpectrumType(TSpectrumType t);
    TLogType LogType() const { return logType_; }
    void SetLogType(TLogType t);
    bool Logarithmic() const { return logarithmic_; }
    // Rescales the current result from the linear average; no analysis.
    void SetLogarithmic(bool b);
    TLogSpan LogSpan() const { return logSpan_; }
    void SetLogSpan(TLogSpan s);
    int LogSpanDB() const { return logSpanDB_; }
    bool DCDump() const { return dcDump_; }
    void SetDCDump(bool b);
    double ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(double f);
    double SidelobeAtt() const { return WindowFunction.SidelobeAtt(); }
    void SetSidelobeAtt(double a);
    bool AutoCalculate() const { return autoCalculate_; }
    void SetAutoCalculate(bool b) { autoCalculate_ = b; }
    TIntegration Integration() const { return integration_; }
    void SetIntegration(TIntegration i);
    bool StandardDeviation() const { return standardDeviation_; }
    void SetStandardDeviation(bool b) { standardDeviation_ = b; }
    bool GetStandardDeviation() const { return getStandardDeviation_; }
    void SetGetStandardDeviation(bool b);

    // The factor that undoes the current window's loss of amplitude.
    double WindowGain() const { return WindowFunction.Gain(); }

    // Only the lines' values are read (the FFT window's case). An analysis
    // of a real block into amplitude, RMS or power lines, without averaging,
    // decibels, standard deviation, peak trace or marks, then computes the
    // lines and nothing else: no phases (Spectrum.Phase is not filled) and
    // no average kept beside the result, which the Logarithmic setter takes
    // from the result itself. Any other analysis runs whole. False after
    // creation.
    bool LinesOnly() const { return linesOnly_; }
    void SetLinesOnly(bool b) { linesOnly_ = b; }

    void SetMPoint(TMeasuringPoint* point) override;
    void Assign(const TFFTAnalysis& source);

    void AnalyzeData() override;
    void ResetAveraging();
    // The point's spectrum back into the point's time signal.
    void Inverse();
    // The unscaled transform pairs of the last analysis into the result.
    void AnalyzeData1();
    // Prepares single-frequency evaluation without a full transform.
    void InitPeakAnalysis();

    // --- single-frequency evaluation and peak marks (PeakSearch.cpp)

    // The DFT of the current work block (padded, reversed, windowed) at
    // freq Hz. Raises ENotInitialized before the first analysis or
    // InitPeakAnalysis.
    void Complex(DCplx& result, double freq);
    // The spectrum's value at freq in its current unit: read from the lines
    // when averaging or without interpolation, otherwise evaluated at freq
    // and scaled as the lines are.
    double Amplt(double freq);
    // Phase in degrees (0 up to 360) at freq, by the same choice.
    double Phase(double freq);
    // The local maximum near freq, refined by the Interpolation method.
    double PeakApproximate(double freq);
    // Moves freq to the largest line within TraceInterval percent of the
    // span around it; nothing when TraceInterval is 0.
    void FindPeak(double& freq);
    // Last step of every analysis: marks by PeakTrace, peak width, measures.
    void AnalyzePeaks();
    // Amplitude and phase of every mark of the three lists read again.
    void RefreshMarks();
    // Every mark follows its peak (FindPeak, PeakApproximate).
    void Trace();
    // The selected list gets the LargestPeaks largest local maxima.
    void FindLargestPeaks();
    // Subtracts the sinusoid of mark index (selected list) from the point's
    // samples; "Mark index out of range!" for a bad index.
    void FilterPeak(int index);
    // FilterPeak for every mark of the selected list, then an analysis.
    void FilterPeaks();

    NSPDGoertzState RealGoertz;
    NSPZGoertzState ComplexGoertz;
    bool RealGoertzReady = false;
    bool ComplexGoertzReady = false;

  private:
    void AutoCalculateStep();
    void UpdateWindow(TTimeWindow w, bool fromAnalysis);
    // Rules shared by the analysis and the peak preparation: mean, work
    // signal, reversal, mean removal, window.
    void PrepareWorkSignal(TTimeSignal& ts);
    int PointLength() const;
    // The analysis LinesOnly allows for this block.
    bool LinesOnlyAnalysis(bool complex) const;
    void Transform(bool complex);
    // The real transform into TransformSignal's pairs.
    void TransformReal();
    // amplitudes: the lines hold their amplitudes already (LinesOnly).
    void Scale(bool complex, bool amplitudes = false);
    void IntegrationStep();
    void Average();
    void DecibelScale();
    // Peak search helpers (PeakSearch.cpp).
    int LineIndex(double freq) const;
    // freq as a fraction of the sampling rate, limited to the lines.
    double RelativeFrequency(double freq) const;
    double LocalMaximum(double freq) const;
    double Decibels(double value) const;
    void SetPeakWidthForWindow();

    bool sinad_ = false, sfdr_ = false, snr_ = false;
    int thdHarmonics_ = 25;
    bool thd_ = false, thdNoise_ = false, nf_ = false;
    int largestPeaks_ = 1;
    double traceInterval_ = 0;
    TPeakTrace peakTrace_ = TPeakTrace::ptNone;
    int zeroPadding_ = 1;
    TInterpolation interpolation_ = TInterpolation::itNone;
    uint32_t averaged_ = 0;
    uint32_t averages_ = 0;
    TAveraging averaging_ = TAveraging::avNone;
    int exponentialDecay_ = 5;
    TSpectrumType spectrumType_ = TSpectrumType::stAmplt;
    TLogType logType_ = TLogType::ltAbsolute;
    bool logarithmic_ = false;
    TLogSpan logSpan_ = TLogSpan::ls120;
    int logSpanDB_ = 120;
    bool dcDump_ = true;
    double scaleFactor_ = 1.0;
    bool autoCalculate_ = false;
    TIntegration integration_ = TIntegration::inNone;
    bool standardDeviation_ = false;
    bool getStandardDeviation_ = false;
    bool linesOnly_ = false;
    // False after an analysis of lines only: AveragedSpectrum was not
    // given the result's values.
    bool averageHeld_ = true;
};

} // namespace qen
