#include "spectra/FftSpectra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/Bands.h"

namespace qen
{

namespace
{

// out[m] = x[m] + ... + x[m + K - 1] for m = 0..count-1. The running sum
// starts afresh every K outputs, so its rounding stays that of the values
// near it.
void Boxcar(const double* x, size_t count, size_t K, double* out)
{
    long double sum = 0;
    for (size_t m = 0; m < count; ++m) {
        if (m % K == 0) {
            sum = 0;
            for (size_t a = 0; a < K; ++a)
                sum += x[m + a];
        } else {
            sum += static_cast<long double>(x[m + K - 1]) - x[m - 1];
        }
        out[m] = static_cast<double>(sum);
    }
}

// The density shown for spectrum type 1 amplitude, 2 RMS or 3 power from
// the power density of a line.
double ShownDensity(double power, int spectrumType)
{
    return spectrumType == 3 ? power : std::sqrt(spectrumType == 1 ? 2 * power : power);
}

// A channel from the kit's power lines of its block.
FftChannel ChannelOf(std::span<const double> lines, const FftResult& r, const SpectralInput& in,
                     double powerFactor, double mean, int bridged)
{
    FftChannel ch;
    const auto len = static_cast<size_t>(r.Length);
    ch.BridgedSamples = bridged;
    if (bridged >= r.FFTPoints) {
        // No reading in the block: every line n/a, nothing to integrate.
        static_cast<ChannelBands&>(ch) = UncomputableBands();
        ch.Spectrum.assign(len, NotComputable());
        ch.Smoothed.assign(len, NotComputable());
        ch.NuDivisor = NotComputable();
        ch.SpectrumMax = ch.SpectrumMin = NotComputable();
        return ch;
    }
    ch.Computable = true;
    const bool powerShown = r.FFTSpectrumType == 3;
    // The power density; shown, it is the spectrum itself.
    std::vector<double> powerDensity;
    std::vector<double>& power = powerShown ? ch.Spectrum : powerDensity;
    power.resize(len);
    for (size_t i = 0; i < len; ++i)
        power[i] = lines[i] * r.Calibration.PowerDensity;
    if (!powerShown) {
        ch.Spectrum.resize(len);
        for (size_t i = 0; i < len; ++i)
            ch.Spectrum[i] = ShownDensity(power[i], r.FFTSpectrumType);
    }
    ch.Smoothed = TriangularSmooth(ch.Spectrum, r.SmoothIndex);

    // Band values come from the power density whatever type is shown; the
    // shown density is normalised by its own base.
    const std::span<const double> freq(r.Frequency);
    ch.NuBase = NuBaseOf(freq, power, in.NuLowLimit, false, r.LineSpacing);
    const double shownBase =
        powerShown ? ch.NuBase : NuBaseOf(freq, ch.Spectrum, in.NuLowLimit, false, r.LineSpacing);
    ch.NuDivisor = in.NormalizedUnits ? shownBase : 1.0;
    const SpectrumExtremes e = ExtremesOf(ch.Spectrum);
    ch.SpectrumMax = e.Max;
    ch.SpectrumMin = e.Min;
    if (in.NormalizedUnits) {
        ch.SpectrumMax = NuRoundedExtreme(e.Max, shownBase);
        ch.SpectrumMin = NuRoundedExtreme(e.Min, shownBase);
    }

    const bool smoothed = r.AreaSource == 1;
    std::vector<double> smoothedPower;
    if (smoothed && !powerShown)
        smoothedPower = TriangularSmooth(power, r.SmoothIndex);
    const std::vector<double>& areaValues =
        !smoothed ? power : (powerShown ? ch.Smoothed : smoothedPower);
    const std::vector<double>& shownValues = smoothed ? ch.Smoothed : ch.Spectrum;

    BandSpectrum bs;
    bs.Step = r.LineSpacing;
    bs.PowerFactor = powerFactor;
    bs.NuBase = ch.NuBase;
    bs.NuDivisor = ch.NuDivisor;
    const auto count = static_cast<size_t>(smoothed ? r.SmoothCount : r.Length);
    const auto first = count > 0 && smoothed ? static_cast<size_t>(r.SmoothFirst) : 0;
    bs.Frequency = freq.subspan(first, count);
    bs.Values = std::span<const double>(areaValues).subspan(first, count);
    if (!powerShown)
        bs.Shown = std::span<const double>(shownValues).subspan(first, count);
    static_cast<ChannelBands&>(ch) = IntegrateBands(bs, in.Bands, mean);
    for (size_t b = 0; b < BandCount; ++b) {
        BandLines& lines = ch.Lines[b];
        if (lines.Count > 0)
            lines.First += static_cast<int>(first);
    }
    return ch;
}

// The sum of the squared coefficients of the window applied to n samples.
double WindowPower(const TWindowFunction& w, int n)
{
    if (w.Window() == TTimeWindow::wtRectangular || !w.HasCoefficients())
        return n; // no window applied
    if (!w.IsCurrent(w.Window(), n))
        return 0; // not the window applied: no density
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum +=
            w.Coefficients.Re[static_cast<size_t>(i)] * w.Coefficients.Re[static_cast<size_t>(i)];
    return sum;
}

FftChannel UncomputableChannel()
{
    FftChannel ch;
    static_cast<ChannelBands&>(ch) = UncomputableBands();
    ch.NuDivisor = NotComputable();
    ch.SpectrumMax = ch.SpectrumMin = NotComputable();
    return ch;
}

} // namespace

TTimeWindow FftWindowOf(int windowIndex)
{
    static constexpr std::array<TTimeWindow, FftWindowCount> list = {
        TTimeWindow::wtRectangular, TTimeWindow::wtHanning,        TTimeWindow::wtHamming,
        TTimeWindow::wtFlatTop,     TTimeWindow::wtBartlet,        TTimeWindow::wtBlackman,
        TTimeWindow::wtExponent,    TTimeWindow::wtBlackmanExact,  TTimeWindow::wtBlackmanHarris,
        TTimeWindow::wtChebyshev,   TTimeWindow::wtCosineTappered, TTimeWindow::wtKaiser,
    };
    return list[static_cast<size_t>(std::clamp(windowIndex, 0, FftWindowCount - 1))];
}

FftCalibration FftCalibrationOf(uint8_t edition, int lines, double blockTime)
{
    FftCalibration c;
    c.FFTUnitFactor = edition == 1 ? 1000 : 1;
    c.RRIPowerFactor = 1000000.0 / (c.FFTUnitFactor * c.FFTUnitFactor);
    c.BPPowerFactor = 1.0;
    if (lines > 0) {
        c.Length = lines;
        // The lines span from 0 as many hertz as the block has lines per second.
        c.FrequencySpan = blockTime > 0 ? lines / blockTime : 0;
        c.StartFrequency = 0;
        c.LineSpacing = c.FrequencySpan / lines;
    }
    return c;
}

double FftPowerDensity(int n, double blockTime, double windowGain, double windowPower)
{
    // A line's power is (gain |X| / (n / 2))^2; the one-sided density of the
    // block is 2 |X|^2 step / windowPower, in the samples' units (tenths of
    // the unit shown, hence / 100).
    const double density = n * blockTime / (2 * windowGain * windowGain * windowPower) / 100;
    return density > 0 && IsComputable(density) ? density : NotComputable();
}

std::vector<double> TriangularSmooth(std::span<const double> x, int K)
{
    const size_t n = x.size();
    std::vector<double> out(n, NotComputable());
    if (K < 1 || 2 * static_cast<size_t>(K) >= n)
        return out;
    const auto k = static_cast<size_t>(K);
    // The kernel (K - |d|) is two boxes of width K one after the other.
    std::vector<double> box(n - k + 1);
    Boxcar(x.data(), n - k + 1, k, box.data());
    const size_t count = n - 2 * k;
    Boxcar(box.data() + 1, count, k, out.data() + k);
    const double scale = 1.0 / (static_cast<double>(k) * static_cast<double>(k));
    for (size_t j = k; j < k + count; ++j)
        out[j] *= scale;
    return out;
}

FftSpectra::FftSpectra()
{
    fft_.SetMPoint(&point_);
    // The power spectrum's lines; the type shown is derived from its density.
    fft_.SetSpectrumType(TSpectrumType::stPower);
    fft_.SetDCDump(true);
    fft_.SetLinesOnly(true);
}

FftResult FftSpectra::Compute(const FftParams& p)
{
    const SpectralInput& in = p.Input;
    FftResult r;
    r.FFTSpectrumType = std::clamp(p.FFTSpectrumType, 1, 3);
    r.FFTWindowIndex = std::clamp(p.FFTWindowIndex, 0, FftWindowCount - 1);
    r.SmoothIndex = std::max(p.SmoothIndex, 1);
    r.AreaSource = p.AreaSource == 1 ? 1 : 0;
    r.Calibration = FftCalibrationOf(in.Edition);
    r.FFTUnitFactor = r.Calibration.FFTUnitFactor;
    r.FFTPoints = AnalysedPoints(in.SampleCount());
    const double step = in.SampleStep;
    r.FFTSampleTime = r.FFTPoints * step;
    if (r.FFTPoints < MinFftPoints || !(step > 0)) {
        r.RRI = UncomputableChannel();
        r.BP = UncomputableChannel();
        return r;
    }

    const int n = r.FFTPoints; // a power of two
    point_.SetLength(n);
    point_.SetSampleTime(r.FFTSampleTime);
    fft_.SetWindow(FftWindowOf(r.FFTWindowIndex));
    // The decibel settings change nothing of the linear lines read here.
    if (p.LogSpan >= 0 && p.LogSpan <= 3)
        fft_.SetLogSpan(static_cast<TLogSpan>(static_cast<int>(TLogSpan::ls60) + p.LogSpan));
    if (p.LogType == 1 || p.LogType == 2)
        fft_.SetLogType(p.LogType == 1 ? TLogType::ltAbsolute : TLogType::ltRelative);

    r.Calibration = FftCalibrationOf(in.Edition, n / 2, r.FFTSampleTime);
    r.Calibration.PowerDensity =
        FftPowerDensity(n, r.FFTSampleTime, fft_.WindowGain(), WindowPower(fft_.WindowFunction, n));
    r.Length = r.Calibration.Length;
    r.LineSpacing = r.Calibration.LineSpacing;
    r.Frequency.resize(static_cast<size_t>(r.Length));
    for (int i = 0; i < r.Length; ++i)
        r.Frequency[static_cast<size_t>(i)] = r.Calibration.Frequency(i);
    r.SmoothFirst = r.SmoothIndex;
    r.SmoothCount = std::max(r.Length - 2 * r.SmoothIndex, 0);
    r.Computable = true;

    // One channel after the other through the same point and component.
    double* samples = point_.TimeSignal->Re.data();
    auto lines = [&] {
        fft_.AnalyzeData();
        return std::span<const double>(fft_.Spectrum.Data.data(), static_cast<size_t>(r.Length));
    };
    for (int i = 0; i < n; ++i)
        samples[i] = r.Calibration.RRISample(in.RRI[static_cast<size_t>(i)]);
    r.RRI = ChannelOf(lines(), r, in, r.Calibration.RRIPowerFactor, in.MeanRRI, 0);
    for (int i = 0; i < n; ++i)
        samples[i] = FftCalibration::BPSample(in.BP[static_cast<size_t>(i)]);
    r.BP = ChannelOf(lines(), r, in, r.Calibration.BPPowerFactor, in.MeanBP,
                     in.BridgedBPSamples(size_t(r.FFTPoints)));
    return r;
}

FftResult ComputeFftSpectra(const FftParams& params)
{
    FftSpectra spectra;
    return spectra.Compute(params);
}

} // namespace qen
