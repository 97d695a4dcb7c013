// Distortion and noise measures of a spectrum over its selected mark list.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "signal/Dsp.h"

namespace qen
{

namespace
{

enum SortKey : uint8_t { ByFrequency = 0, ByAmplitude = 1 };

void SortMarks(TMarkList& list, SortKey key)
{
    list.SetSortKind(key);
    list.Sort();
}

// A value that cannot be computed (division by zero, logarithm of zero or
// of a negative number) gives 0.
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Line ranges around the marks, which must be sorted by frequency. A mark
// at f covers lo(f)..hi(f): PeakWidth / 2 lines either side, rounded to
// the nearest line.
class MarkLines
{
  public:
    MarkLines(const TSpectrum& s, const TMarkList& marks) : s_(s)
    {
        const double ls = s.LineSpacing;
        valid_ = ls > 0 && std::isfinite(ls);
        if (!valid_)
            return;
        const double w = s.PeakWidth * ls / 2;
        for (int i = 0; i < marks.Count(); ++i) {
            const double f = marks[i].Frequency;
            lo_.push_back(Line((f - w) / ls));
            hi_.push_back(Line((f + w) / ls));
        }
    }

    // Without a line spacing the ranges cannot be placed.
    bool Valid() const { return valid_; }
    int Count() const { return static_cast<int>(lo_.size()); }
    int64_t Lo(int k) const { return lo_[k]; }
    int64_t Hi(int k) const { return hi_[k]; }

    // Sum of term(Data[i]) over first..last, limited to the spectrum; count
    // receives the number of lines summed.
    template <typename Term>
    double Sum(int64_t first, int64_t last, Term term, int64_t& count) const
    {
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, s_.Length - 1);
        if (last < first)
            return 0;
        count += last - first + 1;
        // Four running sums keep the adder busy.
        const double* d = s_.Data.data();
        double a = 0, b = 0, c = 0, e = 0;
        int64_t i = first;
        for (; i + 3 <= last; i += 4) {
            a += term(d[i]);
            b += term(d[i + 1]);
            c += term(d[i + 2]);
            e += term(d[i + 3]);
        }
        for (; i <= last; ++i)
            a += term(d[i]);
        return (a + b) + (c + e);
    }

  private:
    // Nearest line, kept within a margin of the spectrum so that far-away
    // marks neither overflow nor reach into it.
    int64_t Line(double x) const
    {
        const double lo = -2.0, hi = static_cast<double>(s_.Length) + 2.0;
        if (!(x >= lo))
            return static_cast<int64_t>(lo);
        if (!(x <= hi))
            return static_cast<int64_t>(hi);
        return static_cast<int64_t>(std::nearbyint(x));
    }

    const TSpectrum& s_;
    bool valid_ = false;
    std::vector<int64_t> lo_, hi_;
};

struct Square {
    double operator()(double v) const { return v * v; }
};
struct Magnitude {
    double operator()(double v) const { return std::fabs(v); }
};

// Noise of the lines below the first mark (up to lo(f1) + edgeFirst), between
// neighbouring marks (hi(fk) + inner .. lo(fk+1) - inner) and above the last
// mark (from hi(fn) + edgeLast).
template <typename Term>
double NoiseSum(const MarkLines& m, int64_t edgeFirst, int64_t inner, int64_t edgeLast, Term term,
                int64_t& count)
{
    const int n = m.Count();
    double sum = m.Sum(0, m.Lo(0) + edgeFirst, term, count);
    for (int k = 0; k + 1 < n; ++k)
        sum += m.Sum(m.Hi(k) + inner, m.Lo(k + 1) - inner, term, count);
    sum += m.Sum(m.Hi(n - 1) + edgeLast, INT64_MAX / 2, term, count);
    return sum;
}

// Sum of term(Amplitude) over every mark but the largest; the list is
// sorted by amplitude, so the largest is the last.
template <typename Term> double OtherMarks(const TMarkList& marks, Term term)
{
    double sum = 0;
    for (int i = 0; i + 1 < marks.Count(); ++i)
        sum += term(marks[i].Amplitude);
    return sum;
}

} // namespace

void TSpectrum::THD(int harmonics)
{
    TMarkList& marks = MarkList();
    THDValue = 0;
    if (marks.Count() == 0)
        return;
    SortMarks(marks, ByFrequency);
    const int n = std::min(marks.Count(), harmonics);
    double h = 0;
    for (int i = 1; i < n; ++i)
        h += Square()(marks[i].Amplitude);
    THDValue = Finite(std::sqrt(h) * 100 / std::fabs(marks[0].Amplitude));
}

void TSpectrum::THDNoise()
{
    TMarkList& marks = MarkList();
    THDNoiseValue = 0;
    if (marks.Count() == 0)
        return;
    SortMarks(marks, ByFrequency);
    const MarkLines lines(*this, marks);
    SortMarks(marks, ByAmplitude);
    if (!lines.Valid())
        return;
    int64_t count = 0;
    double noise = NoiseSum(lines, -1, 0, 0, Square(), count);
    noise += OtherMarks(marks, Square());
    const double largest = marks[marks.Count() - 1].Amplitude;
    THDNoiseValue = Finite(std::sqrt(noise) * 100 / std::fabs(largest));
}

void TSpectrum::SNR()
{
    TMarkList& marks = MarkList();
    SNRValue = 0;
    if (marks.Count() == 0)
        return;
    SortMarks(marks, ByFrequency);
    const MarkLines lines(*this, marks);
    if (!lines.Valid())
        return;
    int64_t count = 0;
    const double noise = NoiseSum(lines, -1, 0, 0, Square(), count);
    double signal = 0;
    for (int i = 0; i < marks.Count(); ++i)
        signal += Square()(marks[i].Amplitude);
    SNRValue = Finite(10 * std::log10(signal / noise));
}

void TSpectrum::SINAD()
{
    TMarkList& marks = MarkList();
    SINADValue = 0;
    if (marks.Count() == 0)
        return;
    SortMarks(marks, ByFrequency);
    const MarkLines lines(*this, marks);
    SortMarks(marks, ByAmplitude);
    if (lines.Valid()) {
        int64_t count = 0;
        double noise = NoiseSum(lines, -1, 1, 1, Square(), count);
        noise += OtherMarks(marks, Square());
        const double largest = marks[marks.Count() - 1].Amplitude;
        SINADValue = Finite(20 * std::log10(largest / std::sqrt(noise)));
    }
    SortMarks(marks, ByFrequency);
}

void TSpectrum::SFDR()
{
    TMarkList& marks = MarkList();
    SFDRValue = 0;
    SortMarks(marks, ByAmplitude);
    const int n = marks.Count();
    if (n >= 2)
        SFDRValue = Finite(20 * std::log10(marks[n - 1].Amplitude / marks[n - 2].Amplitude));
    SortMarks(marks, ByFrequency);
}

void TSpectrum::NoiseFloor()
{
    TMarkList& marks = MarkList();
    NoiseFloorValue = 0;
    if (marks.Count() == 0)
        return;
    SortMarks(marks, ByFrequency);
    const MarkLines lines(*this, marks);
    SortMarks(marks, ByAmplitude);
    if (!lines.Valid())
        return;
    int64_t count = 0;
    const double noise = NoiseSum(lines, 0, 0, 0, Magnitude(), count);
    const double largest = marks[marks.Count() - 1].Amplitude;
    NoiseFloorValue = Finite(20 * std::log10(noise / (largest * static_cast<double>(count))));
}

} // namespace qen
