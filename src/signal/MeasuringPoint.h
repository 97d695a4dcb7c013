#pragma once
// Measuring points: the input channels of the analysis components. A point
// owns one time signal (the samples to analyse) and one spectrum of the
// matching line count.
#include <memory>
#include <string>
#include <vector>

#include "signal/Dsp.h"

namespace qen
{

class TMeasuringPoint;

// Told when a point it watches is destroyed.
class TPointObserver
{
  public:
    virtual void PointDestroyed(TMeasuringPoint* point) = 0;

  protected:
    ~TPointObserver() = default;
};

class TMeasuringPoint
{
  public:
    TMeasuringPoint() = default;
    virtual ~TMeasuringPoint();
    TMeasuringPoint(const TMeasuringPoint&) = delete;
    TMeasuringPoint& operator=(const TMeasuringPoint&) = delete;

    std::string SensorUnits;
    bool Active = true;
    bool Dirty = false;

    int Length() const { return length_; }
    double SampleTime() const { return sampleTime_; }
    bool Complex() const { return complex_; }

    virtual void SetSampleTime(double t) = 0;
    virtual void SetLength(int n) = 0;
    void SetComplex(bool b);
    virtual void CopyData(const TMeasuringPoint* source);
    void Assign(const TMeasuringPoint& source);

    // Owned by the concrete point; null in the base.
    TTimeSignal* TimeSignal = nullptr;
    TSpectrum* Spectrum = nullptr;

    void FreeNotification(TPointObserver* observer);
    void RemoveFreeNotification(TPointObserver* observer);

  protected:
    int length_ = 0;
    double sampleTime_ = 0;
    bool complex_ = false;

  private:
    std::vector<TPointObserver*> observers_;
};

class TSpectrumPoint : public TMeasuringPoint
{
  public:
    TSpectrumPoint();
    ~TSpectrumPoint() override;

    // Stores t in the point and the spectrum; the time signal takes only t > 0.
    void SetSampleTime(double t) override;
    // The smallest power of two not below n (n limited to MaxSignalLength;
    // 0 changes nothing; negative n raises EFloatingPointErr). The spectrum
    // gets half as many lines for real data, as many for complex data.
    void SetLength(int n) override;

  private:
    std::unique_ptr<TTimeSignal> ownSignal_;
    std::unique_ptr<TSpectrum> ownSpectrum_;
};

} // namespace qen
