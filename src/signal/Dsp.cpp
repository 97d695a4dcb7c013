/*
 * Holds sampled signals and spectra in arrays and does the arithmetic on them in place.
 * TTimeSignal keeps Re and, when Complex, Im, each holding Length samples plus spare elements; its
 * timing fields follow from SampleTime and Length. TSpectrum keeps Data and Phase, a polar pair
 * (amplitude or power, and degrees) or the real and imaginary parts, and its conversion methods
 * switch between the two. Differentiate carries the previous block's last samples through its
 * reference arguments, so blocks must be passed in order.
 */
#include "signal/Dsp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>
#include <string>

#include "signal/SignalErrors.h"

namespace qen
{

namespace
{

// An array of n values plus the spare ones, not cleared. A failed
// allocation becomes the kit's out-of-memory error, never the end of the
// program.
SampleArray NewArray(int n)
{
    // The vector holds n values plus SpareElements. A refused allocation and a size past the
    // vector's limit both end in the Exception below, whose byte count uses 4 bytes per value and
    // is computed in 64 bits.
    try {
        return SampleArray(static_cast<size_t>(n) + SpareElements);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    throw Exception("Out of memory! Attempted to allocate " +
                    std::to_string(static_cast<int64_t>(n) * 4) +
                    " bytes. You should close the applications and restart the computer!");
}

void CheckLength(int n)
{
    if (n < 0)
        throw Exception("Invalid memory size: " + std::to_string(n));
}

// Max and Min as the kit defines them: a value greater than the maximum
// raises it, otherwise a smaller one lowers the minimum. A NaN anywhere
// gives 0 for both.
void MinMax(const SampleArray& v, int n, double& mx, double& mn)
{
    if (n < 1) {
        mx = mn = 0;
        return;
    }
    // Because hi and lo both start at v[0], the else-if is enough: a value above hi cannot also be
    // below lo. For {3, 5, 1}, hi goes 3 then 5 and lo goes 3 then 1.
    double hi = v[0], lo = v[0];
    for (int i = 0; i < n; ++i) {
        const double x = v[i];
        if (std::isnan(x)) {
            mx = mn = 0;
            return;
        }
        if (x > hi)
            hi = x;
        else if (x < lo)
            lo = x;
    }
    mx = hi;
    mn = lo;
}

int64_t NearestEven(double x)
{
    // Under the default rounding mode, nearbyint rounds halves to even, so 2.5 becomes 2 and 3.5
    // becomes 4.
    return static_cast<int64_t>(std::nearbyint(x));
}

} // namespace

// ---------------------------------------------------------------- TMarkList

void TMarkList::GetMark(int index, TMarkRecord& mark) const
{
    // An index outside the list leaves mark as it was and raises no error.
    if (index >= 0 && index < Count())
        mark = items_[index];
}

void TMarkList::Replace(int index, const TMarkRecord& mark)
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    items_[index] = mark;
}

void TMarkList::Delete(int index)
{
    if (index < 0)
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    // A negative index throws, but an index at or past the end is ignored.
    if (index < Count())
        items_.erase(items_.begin() + index);
}

void TMarkList::Sort()
{
    // sortKind 1, 2 and 3 sort by Amplitude, Phase and Reserved3; any other value sorts by
    // Frequency. stable_sort keeps records with equal keys in their previous order.
    auto key = [this](const TMarkRecord& r) {
        switch (sortKind_) {
        case 1:
            return r.Amplitude;
        case 2:
            return r.Phase;
        case 3:
            return r.Reserved3;
        default:
            return r.Frequency;
        }
    };
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const TMarkRecord& a, const TMarkRecord& b) { return key(a) < key(b); });
}

TMarkLists::TMarkLists(uint8_t sortKind)
{
    for (auto& l : lists_)
        l.SetSortKind(sortKind);
}

void TMarkLists::SelectMarkList(int i)
{
    // Only 0, 1 and 2 select a list; any other value keeps the current one.
    if (i >= 0 && i <= 2)
        index_ = i;
}

void TMarkLists::AssignMarks(const TMarkLists& source)
{
    if (&source == this)
        return;
    for (int i = 0; i < 3; ++i)
        lists_[i].Assign(source.lists_[i]);
}

// -------------------------------------------------------------- TTimeSignal

void TTimeSignal::SetLength(int n)
{
    CheckLength(n);
    const bool changed = n != Length;
    // New arrays first, so that a failed allocation changes nothing.
    SampleArray newRe, newIm;
    // An array is replaced only when it is missing or the length changes. A replacement is not
    // cleared and the old samples are lost; an unchanged length keeps the samples.
    const bool needRe = Re.empty() || changed;
    const bool needIm = Complex && (Im.empty() || changed);
    if (needRe)
        newRe = NewArray(n);
    if (needIm)
        newIm = NewArray(n);
    if (needRe)
        Re.swap(newRe);
    if (needIm)
        Im.swap(newIm);
    if (!Complex)
        SampleArray().swap(Im);
    // SampleTime is rescaled so that the sample interval stays the same: 100 samples over 2 s
    // grown to 200 cover 4 s. From length 0 there is no interval, so SampleTime is kept.
    if (Length != 0)
        SampleTime = SampleTime / Length * n;
    Length = n;
    SetSampleTime(SampleTime);
}

void TTimeSignal::SetSampleTime(double t)
{
    // A zero, negative or NaN time is ignored and leaves every timing field unchanged.
    if (!(t > 0))
        return;
    SampleTime = t;
    TimeSpan = t;
    if (Length > 0) {
        SampleRate = Length / t;
        SampleInterval = t / Length;
    } else {
        SampleRate = SampleInterval = 0;
    }
}

void TTimeSignal::SetComplex(bool b)
{
    Complex = b;
    // Running SetLength again at the same length allocates or releases Im to match, and keeps Re.
    SetLength(Length);
}

void TTimeSignal::Assign(const TTimeSignal* source)
{
    if (!source)
        return;
    // Complex is set before SetLength so that Im is sized along with Re. Only shape, timing,
    // statistics and marks are copied here, not samples; CopyData copies those.
    Complex = source->Complex;
    SetLength(source->Length);
    SetSampleTime(source->SampleTime);
    Max = source->Max;
    Min = source->Min;
    TimeSpan = source->TimeSpan;
    MeanRe = source->MeanRe;
    MeanIm = source->MeanIm;
    SampleRate = source->SampleRate;
    AssignMarks(*source);
}

void TTimeSignal::CopyData(const TTimeSignal* source)
{
    if (!source || source == this)
        return;
    // Only the shorter length is copied and the rest of this signal stays as it was; Im is copied
    // only when both signals are complex.
    const int n = std::min(Length, source->Length);
    std::copy_n(source->Re.begin(), n, Re.begin());
    if (Complex && source->Complex)
        std::copy_n(source->Im.begin(), n, Im.begin());
}

void TTimeSignal::CopyReversed(const TTimeSignal* source)
{
    if (!source)
        return;
    const int n = std::min(Length, source->Length);
    const bool both = Complex && source->Complex;
    if (source == this) {
        // Reversing in place keeps the meaning for the whole block.
        std::reverse(Re.begin(), Re.begin() + n);
        if (both)
            std::reverse(Im.begin(), Im.begin() + n);
        return;
    }
    // The source's first sample lands on this signal's last: with Length 5 and a 3-sample source,
    // Re[4], Re[3] and Re[2] receive s0, s1 and s2, and Re[0..1] stay.
    for (int j = 0; j < n; ++j)
        Re[Length - 1 - j] = source->Re[j];
    if (both)
        for (int j = 0; j < n; ++j)
            Im[Length - 1 - j] = source->Im[j];
}

void TTimeSignal::PackComplex(const TTimeSignal* source)
{
    // Interleaves a complex source into this real signal as re, im pairs, writing only as many
    // pairs as Length / 2 holds.
    if (!source || !source->Complex || Complex)
        return;
    const int n = std::min(source->Length, Length / 2);
    for (int i = 0; i < n; ++i) {
        Re[2 * i] = source->Re[i];
        Re[2 * i + 1] = source->Im[i];
    }
}

void TTimeSignal::PackSpectrum(const TSpectrum* source)
{
    if (!source || Complex)
        return;
    const int n = std::min(source->Length, Length / 2);
    for (int i = 0; i < n; ++i) {
        Re[2 * i] = source->Data[i];
        Re[2 * i + 1] = source->Phase[i];
    }
}

void TTimeSignal::UnpackComplex(const TTimeSignal* source)
{
    if (!source || source->Complex || !Complex)
        return;
    // When all pairs fit, n is source->Length / 2 and a trailing odd sample is dropped; otherwise
    // n is Length. A 10-sample source into Length 4 gives 4 pairs, and a 7-sample one gives 3. The
    // product is taken in 64 bits, so 2 * Length cannot overflow.
    const int n = source->Length <= 2 * static_cast<int64_t>(Length) ? source->Length / 2 : Length;
    for (int i = 0; i < n; ++i) {
        Re[i] = source->Re[2 * i];
        Im[i] = source->Re[2 * i + 1];
    }
}

void TTimeSignal::Clear()
{
    std::fill_n(Re.begin(), Length, 0.0);
    if (Complex)
        std::fill_n(Im.begin(), Length, 0.0);
}

void TTimeSignal::Scale(double f)
{
    if (f == 1)
        return;
    for (int i = 0; i < Length; ++i)
        Re[i] *= f;
    if (Complex)
        for (int i = 0; i < Length; ++i)
            Im[i] *= f;
}

void TTimeSignal::Mean()
{
    MeanRe = MeanIm = 0;
    if (Length == 0)
        return;
    double re = 0, im = 0;
    for (int i = 0; i < Length; ++i)
        re += Re[i];
    if (Complex)
        for (int i = 0; i < Length; ++i)
            im += Im[i];
    re /= Length;
    im /= Length;
    // An overflowing or undefined sum leaves both means 0.
    if (std::isfinite(re) && std::isfinite(im)) {
        MeanRe = re;
        MeanIm = im;
    }
}

void TTimeSignal::RemoveDC()
{
    // Subtracts whatever MeanRe and MeanIm hold, so Mean must run first.
    for (int i = 0; i < Length; ++i)
        Re[i] -= MeanRe;
    if (Complex)
        for (int i = 0; i < Length; ++i)
            Im[i] -= MeanIm;
}

void TTimeSignal::FindMinMax()
{
    MinMax(Re, Length, Max, Min);
}

namespace
{

// Replaces each sample by (x[k] - x[k-2]) * factor. The loop runs downwards, so x[k-2] is still an
// input value when it is read; the first two samples reach back through last and secondLast, which
// then take this block's last two inputs. With factor 5, block {1, 2, 4} and both carried values
// 0, the result is {5, 10, 15}, with last 4 and secondLast 2.
void DiffArray(SampleArray& x, int n, double factor, double& last, double& secondLast)
{
    if (n == 1) {
        // One sample: its partner two steps back is the previous block's
        // second-to-last, and the old last becomes the second-to-last.
        const double x0 = x[0];
        x[0] = (x0 - secondLast) * factor;
        secondLast = last;
        last = x0;
        return;
    }
    const double newLast = x[n - 1], newSecondLast = x[n - 2];
    for (int k = n - 1; k >= 2; --k)
        x[k] = (x[k] - x[k - 2]) * factor;
    x[1] = (x[1] - last) * factor;
    x[0] = (x[0] - secondLast) * factor;
    last = newLast;
    secondLast = newSecondLast;
}

void IntegrateArray(SampleArray& x, int n, double dt6, double start, double end)
{
    // x must hold a spare element at index n, which this sets to 0.
    x[n] = 0; // the spare element after the last sample
    if (n == 1) {
        x[0] = (start + 4 * x[0] + end) * dt6;
        return;
    }
    // prev keeps the previous input sample, because x[k - 1] has already been overwritten by the
    // running sum.
    double prev = x[0];
    // Each output is the running sum of (previous + 4 * current + next) * dt / 6; start stands for
    // the sample before x[0] and end for the one after the last.
    double y = (4 * x[0] + start + x[1]) * dt6;
    x[0] = y;
    for (int k = 1; k <= n - 2; ++k) {
        const double cur = x[k];
        y += (prev + 4 * cur + x[k + 1]) * dt6;
        prev = cur;
        x[k] = y;
    }
    x[n - 1] = y + (prev + 4 * x[n - 1] + end) * dt6;
}

} // namespace

void TTimeSignal::Differentiate(double& last, double& secondLast, double& lastIm,
                                double& secondLastIm)
{
    if (Length == 0)
        return;
    const double dt = SampleTime / Length;
    // A zero, NaN or infinite sample interval throws before either array changes.
    if (!(dt != 0) || !std::isfinite(dt))
        throw EFloatingPointErr("Floating point division by zero");
    const double factor = 0.5 / dt;
    DiffArray(Re, Length, factor, last, secondLast);
    if (Complex)
        DiffArray(Im, Length, factor, lastIm, secondLastIm);
}

void TTimeSignal::Integrate(double startValue, double startValueIm, double endValue,
                            double endValueIm)
{
    if (Length == 0)
        return;
    const double dt6 = SampleTime / Length * 0.16666666666666666;
    IntegrateArray(Re, Length, dt6, startValue, endValue);
    if (Complex)
        IntegrateArray(Im, Length, dt6, startValueIm, endValueIm);
}

// ---------------------------------------------------------------- TSpectrum

void TSpectrum::SetLength(int n)
{
    // An unchanged length keeps the lines; otherwise both arrays are replaced without clearing and
    // the old lines are lost.
    if (n == Length && !Data.empty())
        return;
    CheckLength(n);
    SampleArray data = NewArray(n);
    SampleArray phase = NewArray(n);
    Data.swap(data);
    Phase.swap(phase);
    if (Length > 0)
        SampleTime = SampleTime / Length * n;
    Length = n;
    SetSampleTime(SampleTime);
}

void TSpectrum::SetSampleTime(double t)
{
    SampleTime = t;
    StartFrequency = 0;
    // 512 lines over t = 2 give FrequencySpan 256, SampleRate 512 and LineSpacing 0.5, since
    // LineSpacing always works out to 1 / t.
    if (t > 0 && Length >= 1) {
        FrequencySpan = Length / t;
        SampleRate = 2.0 * Length / t;
        LineSpacing = FrequencySpan / Length;
    } else {
        FrequencySpan = SampleRate = LineSpacing = 0;
    }
}

void TSpectrum::Assign(const TSpectrum* source)
{
    if (!source || source == this)
        return;
    SetLength(source->Length);
    SetSampleTime(source->SampleTime);
    // These two are copied after SetSampleTime and overwrite the values it derived.
    StartFrequency = source->StartFrequency;
    FrequencySpan = source->FrequencySpan;
    Max = source->Max;
    Min = source->Min;
    AssignMarks(*source);
}

void TSpectrum::CopyData(const TSpectrum* source)
{
    if (!source || source == this)
        return;
    const int n = std::min(Length, source->Length);
    std::copy_n(source->Data.begin(), n, Data.begin());
    std::copy_n(source->Phase.begin(), n, Phase.begin());
}

void TSpectrum::ScaleData(double f)
{
    if (f == 1)
        return;
    for (int i = 0; i < Length; ++i)
        Data[i] *= f;
}

void TSpectrum::ScaleBoth(double f)
{
    if (f == 1)
        return;
    for (int i = 0; i < Length; ++i) {
        Data[i] *= f;
        Phase[i] *= f;
    }
}

void TSpectrum::SqrtData()
{
    for (int i = 0; i < Length; ++i)
        Data[i] = std::sqrt(Data[i]);
}

void TSpectrum::FindMinMax()
{
    MinMax(Data, Length, Max, Min);
}

void TSpectrum::SetPeakWidth(int w)
{
    PeakWidth = std::clamp(w, 2, 100);
}

namespace
{

// kind 1 takes Data as power (square root), kind 2 as RMS (times about sqrt 2), and any other kind
// as amplitude. Phase is in degrees. Afterwards Data holds the real part and Phase the imaginary
// part.
void PolarToComplex(TSpectrum& s, int kind)
{
    constexpr double degToRad = 0.017453292519943295;
    for (int i = 0; i < s.Length; ++i) {
        double a = s.Data[i];
        if (kind == 1)
            a = std::sqrt(a);
        else if (kind == 2)
            a *= 1.4142136;
        const double r = s.Phase[i] * degToRad;
        s.Data[i] = a * std::cos(r);
        s.Phase[i] = a * std::sin(r);
    }
}

} // namespace

void TSpectrum::AmplitudeToComplex()
{
    PolarToComplex(*this, 0);
}
void TSpectrum::PowerToComplex()
{
    PolarToComplex(*this, 1);
}
void TSpectrum::RMSToComplex()
{
    PolarToComplex(*this, 2);
}

double LinePhase(double re, double im, double correctionDeg)
{
    constexpr double radToDeg = 180.0 / std::numbers::pi;
    // theta is the counter-clockwise angle from the positive real axis, in degrees. A point on an
    // axis is set directly, and the origin gives 0.
    double theta = 0;
    if (re != 0 && im != 0) {
        const double q = im / re;
        // An overflowing or undefined quotient leaves the angle 0.
        if (std::isfinite(q)) {
            // Quadrant offsets without branches: the signs are random.
            const double offset = re < 0 ? 180.0 : (im < 0 ? 360.0 : 0.0);
            theta = std::atan(q) * radToDeg + offset;
        }
    } else if (re == 0) {
        theta = im > 0 ? 90 : (im < 0 ? 270 : 0);
    } else {
        theta = re > 0 ? 0 : 180;
    }
    // 450 - theta gives the angle clockwise from the positive imaginary axis, before the
    // correction is added. re = 1, im = 1 gives theta 45 and phi 405; re = -1, im = 1 gives theta
    // 135 and phi 315.
    double phi = 450 - theta + correctionDeg;
    if (!std::isfinite(phi))
        return 0;
    // q = |nearest(phi)| div 360 with halves to even; as 360 k is even,
    // nearest(phi) reaches 360 k exactly when |phi| + 0.5 does.
    const double magnitude = std::fabs(phi);
    // For phi 405, q = 1 leaves 45. For phi 719.7, q = 2 gives -0.3, which the next step lifts to
    // 359.7. Magnitudes of 1e15 and more take q from NearestEven instead.
    const int64_t q = magnitude < 1e15 ? static_cast<int64_t>((magnitude + 0.5) / 360.0)
                                       : (std::llabs(NearestEven(phi))) / 360;
    phi -= 360.0 * static_cast<double>(q);
    if (phi < 0)
        phi += 360;
    return phi;
}

void TSpectrum::ComplexToPolar(bool power, double degreesPerLine)
{
    if (!std::isfinite(degreesPerLine))
        degreesPerLine = 0;
    for (int i = 0; i < Length; ++i) {
        const double re = Data[i], im = Phase[i];
        // Line i gets a phase correction of i * degreesPerLine degrees; a non-finite step counts
        // as 0.
        Phase[i] = LinePhase(re, im, i * degreesPerLine);
        const double p = re * re + im * im;
        Data[i] = power ? p : std::sqrt(p);
    }
}

void TSpectrum::ComplexToAmplitude()
{
    // With the fields SetSampleTime derives, 360 * LineSpacing / SampleRate equals 360 / (2 *
    // Length), which is 0.3515625 degrees per line for 512 lines.
    ComplexToPolar(false, SampleRate != 0 ? 360.0 * LineSpacing / SampleRate : 0.0);
}

void TSpectrum::ComplexToPower()
{
    ComplexToPolar(true, SampleRate != 0 ? 360.0 * LineSpacing / SampleRate : 0.0);
}

void TSpectrum::ComplexToRMS()
{
    ComplexToAmplitude();
    // 0.70710678 is about 1 / sqrt 2, which undoes RMSToComplex's factor.
    ScaleData(0.70710678);
}

void TSpectrum::Integrate()
{
    if (Length == 0)
        return;
    const double d = (FrequencySpan - StartFrequency) / Length;
    for (int i = 0; i < Length; ++i) {
        const double f = i * d;
        if (f != 0)
            Data[i] /= 2 * std::numbers::pi * f;
    }
}

void TSpectrum::Differentiate()
{
    if (Length == 0)
        return;
    const double d = (FrequencySpan - StartFrequency) / Length;
    for (int i = 0; i < Length; ++i)
        Data[i] *= 2 * std::numbers::pi * i * d;
}

void TSpectrum::ToDecibel(bool relative, double span, double base)
{
    // k = 20 / ln(base) makes k * ln(x) equal to 20 log_base(x). A base whose logarithm is 0 or
    // not finite changes nothing.
    const double lnBase = std::log(base);
    if (!std::isfinite(lnBase) || lnBase == 0)
        return;
    const double k = 20.0 / lnBase;
    double floor, reference;
    // Relative: dB against Max, with the floor at -span. Absolute: dB against 1, with the floor
    // span below Max's dB. With base 10, Max 100 and span 60, the floor is 40 - 60 = -20, so 0.01
    // (-40) is raised to -20.
    if (relative) {
        floor = -span;
        reference = Max;
    } else {
        if (!(Max > 0))
            return;
        floor = k * std::log(Max) - span;
        reference = 1.0;
    }
    if (!std::isfinite(floor))
        return;
    // Every line or none: check them all before converting any.
    for (int i = 0; i < Length; ++i) {
        const double v = Data[i];
        if (v == 0)
            continue;
        const double q = v / reference;
        if (!(q > 0) || !std::isfinite(q) || !std::isfinite(std::log(q)))
            return;
    }
    // Zero lines become the floor.
    for (int i = 0; i < Length; ++i) {
        const double v = Data[i];
        const double db = v == 0 ? floor : k * std::log(v / reference);
        Data[i] = db < floor ? floor : db;
    }
}

// ------------------------------------------------------------------ helpers

void SplitComplex(int n, const double* source, double* re, double* im)
{
    for (int i = 0; i < n; ++i) {
        re[i] = source[2 * i];
        im[i] = source[2 * i + 1];
    }
}

void SquareArray(int n, double* a)
{
    for (int i = 0; i < n; ++i) {
        // Each value is rounded to single precision before it is squared in double, so 0.1 squares
        // to about 0.0100000003 rather than 0.01.
        const double v = a[i];
        // Beyond the single-precision range the rounded value is infinite.
        const float f = std::fabs(v) <= FLT_MAX
                            ? static_cast<float>(v)
                            : (std::isnan(v) ? std::numeric_limits<float>::quiet_NaN()
                                             : std::copysign(std::numeric_limits<float>::infinity(),
                                                             static_cast<float>(v > 0 ? 1 : -1)));
        const double d = f;
        a[i] = d * d;
    }
}

} // namespace qen
