#pragma once
// The time analysis component: turns the time signal of a measuring point
// into another time signal (ResultData): the windowed block, its auto- or
// cross-correlation, its DCT or inverse DCT, or its cepstrum; and finds
// zero crossings and local extremes in the result.
#include <cstdint>
#include <vector>

#include "signal/SignalAnalysis.h"

namespace qen
{

enum class TAutoCorrType : uint8_t { ctNormal, ctBiased, ctUnbiased };
enum class TTimeTransform : uint8_t {
    ttWindow,
    ttAutoCorr,
    ttCrossCorr,
    ttDct,
    ttInverseDct,
    ttCepstrum,
};

class TTimeAnalysis : public TAnalysis
{
  public:
    TTimeAnalysis();
    ~TTimeAnalysis() override;

    TTimeSignal ResultData;
    TWindowFunction WindowFunction;

    // The second channel of the cross-correlation; forgotten when destroyed.
    TMeasuringPoint* SPoint() const { return spoint_; }
    // Not an override of SetMPoint: the second channel beside the first.
    void SetSPoint(TMeasuringPoint* point); // NOLINT(bugprone-virtual-near-miss)

    bool RemoveDC() const { return removeDC_; }
    void SetRemoveDC(bool b) { removeDC_ = b; }
    TAutoCorrType AutoCorrType() const { return autoCorrType_; }
    void SetAutoCorrType(TAutoCorrType t) { autoCorrType_ = t; }
    // Highest lag; only with MPoint attached, at least 2, always above CorrTaps2.
    int CorrTaps1() const { return corrTaps1_; }
    void SetCorrTaps1(int n);
    // Lowest lag of the cross-correlation; only with SPoint attached, at
    // least 0, always below CorrTaps1.
    int CorrTaps2() const { return corrTaps2_; }
    void SetCorrTaps2(int n);
    double SidelobeAtt() const { return WindowFunction.SidelobeAtt(); }
    void SetSidelobeAtt(double a);
    TAveraging Averaging() const { return averaging_; }
    void SetAveraging(TAveraging a) { averaging_ = a; }
    int Averages() const { return averages_; }
    // Only 0 is taken: it restarts the cepstrum's averaging.
    void SetAverages(int n);
    // Results carry their time span in milliseconds.
    bool mSecs() const { return mSecs_; }
    void SetmSecs(bool b) { mSecs_ = b; }
    double ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(double f) { scaleFactor_ = f; }
    TTimeWindow Window() const { return WindowFunction.Window(); }
    // Without a point nothing is stored; with one the coefficients are
    // computed for its length unless current.
    void SetWindow(TTimeWindow w);
    TTimeTransform Transform() const { return transform_; }
    void SetTransform(TTimeTransform t) { transform_ = t; }
    TIntegration Integration() const { return integration_; }
    void SetIntegration(TIntegration i) { integration_ = i; }
    int WindowSize() const { return windowSize_; }
    void SetWindowSize(int n) { windowSize_ = n < 8 ? 8 : n; }

    void AnalyzeData() override;
    void ProcessData() { AnalyzeData(); }
    // Weights ResultData with the window (nothing for the rectangular one).
    void ApplyWindow();
    void ResetAveraging();
    void Assign(const TTimeAnalysis& source);

    // The zero crossing of ResultData nearest to time (s), searched along
    // the slope at time: time and value receive the crossing's time and
    // the interpolated value. Returns false, with value the sample at time,
    // when the search finds no crossing.
    bool ZeroCrossing(double& time, double& value);
    // The local maximum (minimum) reached by climbing from time.
    void Maximum(double& time);
    void Minimum(double& time);

  private:
    class SPointWatch : public ::qen::TPointObserver
    {
      public:
        explicit SPointWatch(TTimeAnalysis& owner) : owner_(owner) {}
        void PointDestroyed(TMeasuringPoint* point) override;

      private:
        TTimeAnalysis& owner_;
    };

    void UpdateWindow(TTimeWindow w);
    void PrepareChannel(TTimeSignal& channel, const TTimeSignal& source, bool second);
    void Shape(int length, double sampleTime, bool complex);
    void AutoCorrelation();
    void CrossCorrelation();
    void Dct(int flags);
    void Cepstrum(TMeasuringPoint& point, const TTimeSignal& source);
    void CheckResult() const;
    void Extreme(double& time, bool maximum);

    TMeasuringPoint* spoint_ = nullptr;
    SPointWatch spointWatch_{*this};
    bool removeDC_ = false;
    TAutoCorrType autoCorrType_ = TAutoCorrType::ctNormal;
    int corrTaps1_ = 100;
    int corrTaps2_ = 0;
    TAveraging averaging_ = TAveraging::avNone;
    int averages_ = 0;
    bool mSecs_ = true;
    double scaleFactor_ = 1.0;
    TTimeTransform transform_ = TTimeTransform::ttWindow;
    TIntegration integration_ = TIntegration::inNone;
    int windowSize_ = 0;

    TTimeSignal MData, SData;
    std::vector<double> pairsIn_, pairsOut_;
    TSpectrumPoint cepstrumPoint_;
    TFFTAnalysis cepstrumFFT_;
};

} // namespace qen
