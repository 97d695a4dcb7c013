#pragma once
// The test-signal component: fills the time signal of its measuring point
// with up to three sines, sinc pulses, a triangle or square wave, a chirp,
// an amplitude-modulated product, a delta, or uniform or Gaussian noise,
// optionally continuing the signal across successive blocks.
#include <cstdint>
#include <random>

#include "signal/SignalAnalysis.h"

namespace qen
{

enum class TSignalType : uint8_t {
    stSine,
    stImpulse,
    stTriangle,
    stSquare,
    stChirp,
    stMultiply,
    stDelta,
    stRandomNoise,
    stGaussNoise,
    stCenteredDelta,
};

class TSignal : public TAnalysis
{
  public:
    TSignal();

    // The last generation or initialisation failed.
    bool ParameterError() const { return parameterError_; }

    // Continue the sample count across blocks; a change restarts it at 0.
    bool RealTime() const { return realTime_; }
    void SetRealTime(bool b);
    // Add 0.001 to the middle sample after generating.
    bool AdjustPhase() const { return adjustPhase_; }
    void SetAdjustPhase(bool b) { Store(adjustPhase_, b); }
    // Frequency divisor of the sine-based signals; 0 is taken as 1.
    double FDV() const { return fdv_; }
    void SetFDV(double d) { Store(fdv_, d == 0 ? 1.0 : d); }

    // Component j (1..3): frequency (Hz), phase (degrees), amplitude, offset.
    double SF1() const { return sf_[0]; }
    double SF2() const { return sf_[1]; }
    double SF3() const { return sf_[2]; }
    double SP1() const { return sp_[0]; }
    double SP2() const { return sp_[1]; }
    double SP3() const { return sp_[2]; }
    double SA1() const { return sa_[0]; }
    double SA2() const { return sa_[1]; }
    double SA3() const { return sa_[2]; }
    double DC1() const { return dc_[0]; }
    double DC2() const { return dc_[1]; }
    double DC3() const { return dc_[2]; }
    void SetSF1(double v) { Store(sf_[0], v); }
    void SetSF2(double v) { Store(sf_[1], v); }
    void SetSF3(double v) { Store(sf_[2], v); }
    void SetSP1(double v) { Store(sp_[0], v); }
    void SetSP2(double v) { Store(sp_[1], v); }
    void SetSP3(double v) { Store(sp_[2], v); }
    void SetSA1(double v) { Store(sa_[0], v); }
    void SetSA2(double v) { Store(sa_[1], v); }
    void SetSA3(double v) { Store(sa_[2], v); }
    void SetDC1(double v) { Store(dc_[0], v); }
    void SetDC2(double v) { Store(dc_[1], v); }
    void SetDC3(double v) { Store(dc_[2], v); }

    // For stSine: components 2 and 3 run at 2 and 3 times SF1.
    bool Harmonic() const { return harmonic_; }
    void SetHarmonic(bool b) { Store(harmonic_, b); }
    TSignalType SignalType() const { return signalType_; }
    void SetSignalType(TSignalType t) { Store(signalType_, t); }

    // Index of the first sample of the next block.
    int SamplePosition() const { return samplePosition_; }

    // Generates one block into the point's time signal. Bad input raises
    // EEntryInvalid, sets ParameterError and leaves the samples unchanged.
    void ProcessData();
    void AnalyzeData() override { ProcessData(); }
    // Prepares the noise generators; invalid noise parameters set
    // ParameterError.
    void Initialize();

  private:
    template <typename T> void Store(T& field, T value)
    {
        field = value;
        Dirty = true;
    }
    void Generate();
    double Theta(int j, double frequency, int64_t sample, double blockTime, int n) const;
    // A random integer 0..1999, the seed of the noise generators.
    int RandomSeed();

    bool parameterError_ = false;
    bool realTime_ = false;
    bool adjustPhase_ = false;
    double fdv_ = 1.0;
    double sf_[3] = {1.0, 0, 0};
    double sp_[3] = {0, 0, 0};
    double sa_[3] = {1.0, 0, 0};
    double dc_[3] = {0, 0, 0};
    bool harmonic_ = false;
    TSignalType signalType_ = TSignalType::stSine;
    int samplePosition_ = 0;
    NSPDRandUniState uniform_;
    NSPDRandGausState gauss_;
    std::minstd_rand seeds_;
};

} // namespace qen
