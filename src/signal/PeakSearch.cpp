// Peak marks of the FFT component: single-frequency evaluation of the work
// block, peak location with seven interpolation methods, mark maintenance,
// removal of a marked sinusoid, and the distortion measures run after
// every analysis.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "signal/SignalAnalysis.h"

namespace qen
{

namespace
{

constexpr double Pi = std::numbers::pi;

// The nearest integer (halves to even) of x, limited to lo..hi; NaN gives lo.
int NearestIn(double x, int lo, int hi)
{
    if (!(x >= lo))
        return lo;
    if (!(x <= hi))
        return hi;
    return static_cast<int>(std::nearbyint(x));
}

// a / b, or fallback when the quotient is not a number.
double Quotient(double a, double b, double fallback)
{
    const double q = a / b;
    return std::isfinite(q) ? q : fallback;
}

// Peak width in lines for a window's side-lobe attenuation: the Kaiser and
// Dolph-Chebyshev main lobes widen with it.
int PeakWidthFor(double attenuation)
{
    static const std::pair<double, int> steps[] = {
        {55, 8},   {90, 9},   {100, 10}, {115, 12}, {130, 14}, {145, 16},
        {160, 17}, {175, 18}, {190, 19}, {205, 21}, {230, 23},
    };
    int width = 6;
    for (const auto& [above, w] : steps)
        if (attenuation > above)
            width = w;
    return width;
}

// Quinn's correction term of his second estimator.
double QuinnTau(double x)
{
    const double r = std::sqrt(2.0 / 3.0);
    return 0.25 * std::log(3 * x * x + 6 * x + 1) -
           std::sqrt(6.0) / 24 * std::log((x + 1 - r) / (x + 1 + r));
}

} // namespace

int TFFTAnalysis::LineIndex(double freq) const
{
    const TSpectrum& s = Spectrum;
    if (s.Length <= 0 || !(s.LineSpacing > 0))
        return 0;
    return NearestIn(freq / s.LineSpacing, 0, s.Length - 1);
}

double TFFTAnalysis::RelativeFrequency(double freq) const
{
    // The lines of real data span half the sampling rate, those of complex
    // data all of it.
    const bool complex = WorkSignal.Complex;
    const double rate = complex ? Spectrum.FrequencySpan : 2 * Spectrum.FrequencySpan;
    return std::clamp(Quotient(freq, rate, 0.0), 0.0, complex ? 1.0 : 0.5);
}

void TFFTAnalysis::Complex(DCplx& result, double freq)
{
    const bool complex = WorkSignal.Complex;
    if (!(complex ? ComplexGoertzReady : RealGoertzReady))
        throw ENotInitialized("Goertz not initalized!");
    const double r = RelativeFrequency(freq);
    if (!complex) {
        nspdGoertzInit(r, &RealGoertz);
        result = nspdbGoertz(&RealGoertz, WorkSignal.Re.data(), WorkSignal.Length);
        return;
    }
    // The block lies reversed in the work signal, which mirrors complex
    // frequencies: evaluate at -r and conjugate, as the transform does.
    nspzGoertzInit(-r, &ComplexGoertz);
    const DCplx x =
        nspzbGoertz(&ComplexGoertz, ComplexWorkSignal.Re.data(), ComplexWorkSignal.Length / 2);
    result = {x.re, -x.im};
}

double TFFTAnalysis::Decibels(double value) const
{
    double reference = AveragedSpectrum.Max;
    // A power spectrum shows the decibels of its amplitudes.
    if (spectrumType_ == TSpectrumType::stPower) {
        value = std::sqrt(value);
        reference = std::sqrt(reference);
    }
    // Without a positive reference, or for a negative value, the spectrum
    // keeps its linear values too.
    if (!(reference > 0) || !std::isfinite(reference))
        return value;
    const double span = logSpanDB_;
    double floor = -span;
    if (logType_ == TLogType::ltRelative) {
        floor = 20 * std::log10(reference) - span;
        reference = 1;
    }
    if (value == 0)
        return floor;
    if (!(value > 0))
        return value;
    const double db = 20 * std::log10(value / reference);
    return db < floor ? floor : db;
}

double TFFTAnalysis::Amplt(double freq)
{
    const TSpectrum& s = Spectrum;
    if (averaging_ != TAveraging::avNone || interpolation_ == TInterpolation::itNone) {
        if (s.Length <= 0)
            return 0;
        return s.Data[LineIndex(std::min(freq, s.FrequencySpan))];
    }
    DCplx x;
    Complex(x, freq);
    const int L = WorkSignal.Length;
    if (L <= 0)
        return 0;
    // Scaled as the lines are: window gain, padding and scale factor over
    // the line count of the transform.
    const double lines = WorkSignal.Complex ? L : L / 2.0;
    const double c = WindowGain() * zeroPadding_ * scaleFactor_ / lines;
    double a = std::hypot(c * x.re, c * x.im);
    if (freq > 0) {
        const double w = 2 * Pi * freq;
        switch (integration_) {
        case TIntegration::inNone:
            break;
        case TIntegration::inOnce:
            a /= w;
            break;
        case TIntegration::inTwice:
            a /= w * w;
            break;
        case TIntegration::diffOnce:
            a *= w;
            break;
        case TIntegration::diffTwice:
            a *= w * w;
            break;
        }
    }
    double v = 0;
    switch (spectrumType_) {
    case TSpectrumType::stAmplt:
        v = a;
        break;
    case TSpectrumType::stRMS:
        v = a * 0.70710678;
        break;
    case TSpectrumType::stPower:
        v = a * a;
        break;
    default:
        v = 0;
        break;
    }
    return logarithmic_ ? Decibels(v) : v;
}

double TFFTAnalysis::Phase(double freq)
{
    if (averaging_ == TAveraging::avNone && interpolation_ != TInterpolation::itNone) {
        DCplx x;
        Complex(x, freq);
        // The block lies reversed in the work signal: its last sample is
        // sample 0, so the phase at r turns by 360 r (L - 1) degrees. At a
        // line (r L whole) that is the line's own correction, 360 r.
        const double r = RelativeFrequency(freq);
        const double turns = r * WorkSignal.Length;
        return LinePhase(x.re, x.im, 360 * (r - (turns - std::floor(turns))));
    }
    if (Spectrum.Length <= 0)
        return 0;
    return Spectrum.Phase[LineIndex(freq)];
}

double TFFTAnalysis::LocalMaximum(double freq) const
{
    const TSpectrum& s = Spectrum;
    const int n = s.Length;
    if (n < 3)
        return 0;
    const double* d = s.Data.data();
    int k = NearestIn(freq / s.LineSpacing, 1, n - 1);
    while (k >= 2 && d[k - 1] > d[k])
        --k;
    while (k < n - 1 && d[k + 1] > d[k])
        ++k;
    return std::min(k, n - 2) * s.LineSpacing;
}

double TFFTAnalysis::PeakApproximate(double freq)
{
    const TSpectrum& s = Spectrum;
    const double ls = s.LineSpacing;
    if (s.Length <= 0 || !(ls > 0))
        return freq;

    if (interpolation_ == TInterpolation::itNumeric) {
        // Hill climbing on the evaluated amplitude, halving the step.
        const double eps = s.FrequencySpan / (s.Length * 1e8);
        double step = 0.125 * s.FrequencySpan / s.Length;
        double f = freq;
        double a = Amplt(f);
        while (step > eps) {
            while (Amplt(f + step) > a) {
                f += step;
                a = Amplt(f);
            }
            while (Amplt(f - step) > a) {
                f -= step;
                a = Amplt(f);
            }
            step /= 2;
        }
        return f;
    }

    const double f0 = LocalMaximum(freq);
    if (s.Length < 3)
        return f0;
    const int k = LineIndex(f0);
    const double a = s.Data[LineIndex(f0 - ls)];
    const double b = s.Data[k];
    const double c = s.Data[LineIndex(f0 + ls)];
    double delta = 0;
    switch (interpolation_) {
    case TInterpolation::itNone:
    case TInterpolation::itNumeric:
        return k * ls;
    case TInterpolation::itQuadratic:
        delta = Quotient(0.5 * (c - a), 2 * b - a - c, 0.0);
        break;
    case TInterpolation::itBarycentric:
        delta = Quotient(c - a, a + b + c, 0.0);
        break;
    case TInterpolation::itQuinnFirst:
    case TInterpolation::itQuinnSecond: {
        DCplx xm, x0, xp;
        Complex(xm, f0 - ls);
        Complex(x0, f0);
        Complex(xp, f0 + ls);
        const double m0 = x0.re * x0.re + x0.im * x0.im;
        const double ap = Quotient(xp.re * x0.re + xp.im * x0.im, m0, 0.0);
        const double am = Quotient(xm.re * x0.re + xm.im * x0.im, m0, 0.0);
        const double dp = Quotient(-ap, 1 - ap, 0.0);
        const double dm = Quotient(am, 1 - am, 0.0);
        if (interpolation_ == TInterpolation::itQuinnFirst) {
            delta = dp > 0 && dm > 0 ? dp : dm;
        } else {
            delta = (dp + dm) / 2 + QuinnTau(dp * dp) - QuinnTau(dm * dm);
            if (!std::isfinite(delta))
                delta = 0;
        }
        break;
    }
    case TInterpolation::itJain: {
        // Jain's method from the larger neighbour of the peak line.
        const double lower = s.Data[k - 1], upper = s.Data[k + 1];
        double alpha, base;
        if (lower <= upper) {
            alpha = Quotient(upper, b, std::numeric_limits<double>::quiet_NaN());
            base = k;
        } else {
            alpha = Quotient(b, lower, std::numeric_limits<double>::quiet_NaN());
            base = k - 1;
        }
        const double d = alpha / (1 + alpha);
        if (!std::isfinite(d))
            return k * ls;
        return (base + d) * ls;
    }
    }
    return f0 + delta * ls;
}

void TFFTAnalysis::FindPeak(double& freq)
{
    const TSpectrum& s = Spectrum;
    if (traceInterval_ <= 0 || s.Length <= 0 || !(s.LineSpacing > 0))
        return;
    const double ls = s.LineSpacing;
    const double w = traceInterval_ / 200 * s.FrequencySpan;
    const int lo = NearestIn((freq - w) / ls, 0, s.Length - 1);
    const int hi = NearestIn((freq + w) / ls, 0, s.Length - 1);
    if (hi < lo) {
        freq = lo * ls;
        return;
    }
    const auto first = s.Data.begin() + lo;
    freq =
        static_cast<double>(std::max_element(first, s.Data.begin() + hi + 1) - s.Data.begin()) * ls;
}

void TFFTAnalysis::RefreshMarks()
{
    for (int l = 0; l < 3; ++l) {
        TMarkList& list = Spectrum.List(l);
        for (int i = 0; i < list.Count(); ++i) {
            TMarkRecord m = list[i];
            m.Amplitude = Amplt(m.Frequency);
            m.Phase = Phase(m.Frequency);
            list.Replace(i, m);
        }
    }
}

void TFFTAnalysis::Trace()
{
    for (int l = 0; l < 3; ++l) {
        TMarkList& list = Spectrum.List(l);
        for (int i = 0; i < list.Count(); ++i) {
            TMarkRecord m = list[i];
            double f = m.Frequency;
            FindPeak(f);
            f = PeakApproximate(f);
            m.Frequency = f;
            m.Amplitude = Amplt(f);
            m.Phase = Phase(f);
            list.Replace(i, m);
        }
    }
}

void TFFTAnalysis::FindLargestPeaks()
{
    TMarkList& list = Spectrum.MarkList();
    list.Clear();
    if (largestPeaks_ < 1)
        return;
    const TSpectrum& s = Spectrum;
    const double* d = s.Data.data();
    // Every local maximum (the last line of a plateau) is a candidate.
    std::vector<int> lines;
    for (int j = 1; j <= s.Length - 2; ++j)
        if (d[j - 1] <= d[j] && d[j] > d[j + 1])
            lines.push_back(j);
    // The largest candidates, smallest first; among equal values the
    // higher line counts as the larger, as a stable ascending sort keeps them.
    auto smaller = [d](int a, int b) { return d[a] < d[b] || (d[a] == d[b] && a < b); };
    const size_t keep = std::min(lines.size(), static_cast<size_t>(largestPeaks_));
    const auto cut = lines.end() - static_cast<std::ptrdiff_t>(keep);
    std::nth_element(lines.begin(), cut, lines.end(), smaller);
    std::sort(cut, lines.end(), smaller);
    list.SetSortKind(1);
    for (auto it = cut; it != lines.end(); ++it) {
        TMarkRecord m;
        m.Frequency = *it * s.LineSpacing;
        m.Amplitude = d[*it];
        list.Add(m);
    }
    for (int i = 0; i < list.Count(); ++i) {
        TMarkRecord m = list[i];
        m.Frequency = PeakApproximate(m.Frequency);
        m.Amplitude = Amplt(m.Frequency);
        m.Phase = Phase(m.Frequency);
        list.Replace(i, m);
    }
}

void TFFTAnalysis::SetPeakWidthForWindow()
{
    const TTimeWindow w = Window();
    Spectrum.SetPeakWidth(w == TTimeWindow::wtKaiser || w == TTimeWindow::wtChebyshev
                              ? PeakWidthFor(SidelobeAtt())
                              : 6);
}

void TFFTAnalysis::AnalyzePeaks()
{
    switch (peakTrace_) {
    case TPeakTrace::ptNone:
        RefreshMarks();
        break;
    case TPeakTrace::ptCurrent:
        Trace();
        break;
    case TPeakTrace::ptLargest:
        FindLargestPeaks();
        break;
    }
    SetPeakWidthForWindow();
    if (thd_)
        Spectrum.THD(thdHarmonics_);
    if (thdNoise_)
        Spectrum.THDNoise();
    if (snr_)
        Spectrum.SNR();
    if (sinad_)
        Spectrum.SINAD();
    if (sfdr_)
        Spectrum.SFDR();
    if (nf_)
        Spectrum.NoiseFloor();
}

void TFFTAnalysis::FilterPeak(int index)
{
    if (index < 0 || index >= Spectrum.MarkList().Count())
        throw Exception("Mark index out of range!");
    const bool savedLog = logarithmic_;
    const TIntegration savedIntegration = integration_;
    const TSpectrumType savedType = spectrumType_;
    try {
        SetLogarithmic(false);
        integration_ = TIntegration::inNone;
        spectrumType_ = TSpectrumType::stAmplt;
        const double f = Spectrum.MarkList()[index].Frequency;
        const double a = Amplt(f);
        const double phi = Phase(f);
        TTimeSignal* ts = TimeSignal();
        if (ts && ts->SampleRate > 0) {
            const double fs = ts->SampleRate;
            for (int i = 0; i < ts->Length; ++i) {
                const double angle = (2 * i * f / fs + phi / 180) * Pi;
                ts->Re[i] -= a * std::sin(angle);
                // A complex sinusoid whose real part is the sine above.
                if (ts->Complex)
                    ts->Im[i] += a * std::cos(angle);
            }
        }
    } catch (...) {
        // The settings come back even when the evaluation fails.
        integration_ = savedIntegration;
        spectrumType_ = savedType;
        try {
            SetLogarithmic(savedLog);
        } catch (...) {
            logarithmic_ = savedLog;
        }
        throw;
    }
    integration_ = savedIntegration;
    spectrumType_ = savedType;
    SetLogarithmic(savedLog);
}

void TFFTAnalysis::FilterPeaks()
{
    for (int i = 0; i < Spectrum.MarkList().Count(); ++i)
        FilterPeak(i);
    AnalyzeData();
}

} // namespace qen
