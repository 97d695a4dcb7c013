#pragma once
// Signal containers shared by the analysis components: a block of samples
// (TTimeSignal), a spectrum of lines (TSpectrum) and lists of peak marks
// (TMarkList), with the array helpers and window maths of the kit.
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace qen
{

// The values of a container's array are allocated without being cleared: a
// length change leaves them unspecified until a caller fills them, and the
// analyses write every value they read.
template <typename T> struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U> struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using SampleArray = std::vector<double, UninitializedAllocator<double>>;

// Spare values after the last element of every array: the real FFT writes
// the pair after the last line there and integration clears the first one.
inline constexpr int SpareElements = 4;
// Largest block a measuring point accepts.
inline constexpr int MaxSignalLength = 200000000;

struct TMarkRecord {
    double Frequency = 0;
    double Amplitude = 0;
    double Reserved1 = 0;
    double Phase = 0;
    double Reserved2 = 0;
    double Reserved3 = 0;
};

class TMarkList
{
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    void Add(const TMarkRecord& mark) { items_.push_back(mark); }
    // An index outside 0..Count-1 leaves mark unchanged.
    void GetMark(int index, TMarkRecord& mark) const;
    void Replace(int index, const TMarkRecord& mark);
    // Indexes above the last are ignored; a negative index is an error.
    void Delete(int index);
    void Clear() { items_.clear(); }
    void Assign(const TMarkList& source) { items_ = source.items_; }
    uint8_t SortKind() const { return sortKind_; }
    void SetSortKind(uint8_t kind) { sortKind_ = kind; }
    // Ascending by Frequency (0), Amplitude (1), Phase (2) or Reserved3 (3).
    void Sort();
    const TMarkRecord& operator[](int index) const { return items_.at(index); }

  private:
    std::vector<TMarkRecord> items_;
    uint8_t sortKind_ = 0;
};

// Three mark lists, one of them selected.
class TMarkLists
{
  public:
    explicit TMarkLists(uint8_t sortKind);
    int MarkListIndex() const { return index_; }
    TMarkList& MarkList() { return lists_[index_]; }
    const TMarkList& MarkList() const { return lists_[index_]; }
    TMarkList& List(int i) { return lists_.at(i); }
    const TMarkList& List(int i) const { return lists_.at(i); }
    // 0..2 selects that list; other values are ignored.
    void SelectMarkList(int i);
    // Copies the marks of every list; the selection stays.
    void AssignMarks(const TMarkLists& source);

  private:
    std::array<TMarkList, 3> lists_;
    int index_ = 0;
};

class TSpectrum;

class TTimeSignal : public TMarkLists
{
  public:
    TTimeSignal() : TMarkLists(3) {}

    int Length = 0;
    double SampleTime = 0; // duration of the whole block (s)
    double SampleRate = 0;
    double SampleInterval = 0;
    double TimeSpan = 0;
    bool Complex = false;
    SampleArray Re; // Length + SpareElements values once a length was set
    SampleArray Im; // only while Complex
    double MeanRe = 0, MeanIm = 0;
    double Min = 0, Max = 0;

    // Keeps the sample interval when a length was set before. Negative N and
    // failed allocations raise Exception and leave the signal as it was.
    void SetLength(int n);
    // Only t > 0 is accepted.
    void SetSampleTime(double t);
    void SetComplex(bool b);
    void Assign(const TTimeSignal* source);
    void CopyData(const TTimeSignal* source);
    // Writes the source reversed at the end of this signal.
    void CopyReversed(const TTimeSignal* source);
    void PackComplex(const TTimeSignal* source);
    void PackSpectrum(const TSpectrum* source);
    void UnpackComplex(const TTimeSignal* source);
    void Clear();
    void Scale(double f);
    void Mean();
    void RemoveDC();
    void FindMinMax();
    // Central difference over two samples; the four values carry the
    // previous block's last two inputs and are updated for the next block.
    void Differentiate(double& last, double& secondLast, double& lastIm, double& secondLastIm);
    // Simpson-weighted running integral.
    void Integrate(double startValue, double startValueIm, double endValue, double endValueIm);
};

class TSpectrum : public TMarkLists
{
  public:
    TSpectrum() : TMarkLists(0) {}
    virtual ~TSpectrum() = default;

    int Length = 0;
    double SampleTime = 0;
    double FrequencySpan = 0;
    double StartFrequency = 0;
    double LineSpacing = 0;
    double SampleRate = 0;
    SampleArray Data;
    SampleArray Phase; // degrees, or the imaginary parts while complex
    double Max = 0, Min = 0;
    int PeakWidth = 8;
    int AveragesDone = 0;
    double THDValue = 0, THDNoiseValue = 0;
    double SNRValue = 0, SINADValue = 0, SFDRValue = 0, NoiseFloorValue = 0;

    // Negative N and failed allocations raise Exception and leave the
    // spectrum as it was.
    void SetLength(int n);
    void SetSampleTime(double t);
    void Assign(const TSpectrum* source);
    void CopyData(const TSpectrum* source);
    void ScaleData(double f);
    void ScaleBoth(double f);
    void SqrtData();
    void FindMinMax();
    void SetPeakWidth(int w);

    virtual void PowerToComplex();
    virtual void AmplitudeToComplex();
    virtual void RMSToComplex();
    virtual void ComplexToPower();
    virtual void ComplexToAmplitude();
    virtual void ComplexToRMS();
    virtual void Integrate();
    // Converts every line to decibels, or none when one of them cannot be
    // converted (a negative line, or no positive reference).
    virtual void ToDecibel(bool relative, double span, double base);
    virtual void Differentiate();

    // Distortion and noise measures over the selected mark list
    // (SpectrumMeasures.cpp). Each sets its ...Value field: 0 without marks
    // or when the measure cannot be computed. Noise is read from the lines
    // outside PeakWidth lines around each mark, within the spectrum.
    // THD in percent: harmonics are the marks above the lowest frequency,
    // up to harmonics marks in all.
    virtual void THD(int harmonics);
    // THD plus noise in percent of the largest mark.
    virtual void THDNoise();
    // dB: the marks' power over the noise power.
    void SNR();
    // dB: the largest mark over noise and the other marks (powers).
    void SINAD();
    // dB: the largest mark over the second largest.
    void SFDR();
    // dB: the mean noise line relative to the largest mark.
    void NoiseFloor();

    // Polar form with the phase correction given per line in degrees; the
    // public conversions pass 360 * LineSpacing / SampleRate.
    void ComplexToPolar(bool power, double degreesPerLine);
};

// Phase in degrees (0 up to 360) of a complex line (re, im) with the
// correction correctionDeg added before the reduction.
double LinePhase(double re, double im, double correctionDeg);

// Re[i] := source[2i], Im[i] := source[2i+1] for n pairs.
void SplitComplex(int n, const double* source, double* re, double* im);
// Squares each value after rounding it to single precision.
void SquareArray(int n, double* a);

} // namespace qen
