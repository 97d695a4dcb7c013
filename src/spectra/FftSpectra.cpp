#include "spectra/FftSpectra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/Bands.h"
#include "signal/Ndsp.h"
#include "signal/SignalErrors.h"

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
    LargeVector<double> powerDensity;
    LargeVector<double>& power = powerShown ? ch.Spectrum : powerDensity;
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
    LargeVector<double> smoothedPower;
    if (smoothed && !powerShown)
        smoothedPower = TriangularSmooth(power, r.SmoothIndex);
    const LargeVector<double>& areaValues =
        !smoothed ? power : (powerShown ? ch.Smoothed : smoothedPower);
    const LargeVector<double>& shownValues = smoothed ? ch.Smoothed : ch.Spectrum;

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

LargeVector<double> TriangularSmooth(std::span<const double> x, int K)
{
    const size_t n = x.size();
    LargeVector<double> out(n, NotComputable());
    if (K < 1 || 2 * static_cast<size_t>(K) >= n)
        return out;
    const auto k = static_cast<size_t>(K);
    // The kernel (K - |d|) is two boxes of width K one after the other.
    LargeVector<double> box(n - k + 1);
    Boxcar(x.data(), n - k + 1, k, box.data());
    const size_t count = n - 2 * k;
    Boxcar(box.data() + 1, count, k, out.data() + k);
    const double scale = 1.0 / (static_cast<double>(k) * static_cast<double>(k));
    for (size_t j = k; j < k + count; ++j)
        out[j] *= scale;
    return out;
}

std::span<const double> FftSpectra::PowerLines(int n, int order)
{
    // The mean of the samples as they came, then the block reversed without
    // it and windowed, as the component prepares its work signal.
    double* block = block_.Re.data();
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += block[i];
    sum /= n;
    const double mean = std::isfinite(sum) ? sum : 0;
    std::reverse(block, block + n);
    for (int i = 0; i < n; ++i)
        block[i] -= mean;
    window_.ApplyReversed(block, n, n);
    double* pairs = pairs_.Re.data();
    nspdRealFftNip(block, pairs, order, NSP_Forw);
    if (const int status = nspGetErrStatus(); status != NSP_StsOk)
        throw Exception("RealFFTNip: " + nspErrorStr(status));
    // Line k's amplitude |X_k| scaled by the window's gain over the lines,
    // squared as the kit squares. Line k goes where its pair began (at 2k,
    // read before): the pairs' buffer holds the lines, no new memory.
    const auto lines = static_cast<size_t>(n / 2);
    const double scale = window_.Gain() / static_cast<double>(lines);
    for (size_t k = 0; k < lines; ++k) {
        const double re = pairs[2 * k], im = pairs[2 * k + 1];
        double amplitude = std::sqrt(re * re + im * im);
        if (scale != 1)
            amplitude *= scale;
        pairs[k] = amplitude;
    }
    SquareArray(static_cast<int>(lines), pairs);
    return {pairs, lines};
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
    int order = 0;
    while ((1 << order) < n)
        ++order;
    if (order > NspMaxOrder)
        throw Exception("Invalid memory size: " + std::to_string(n));
    // The transform's tables first: they stay for the process, below the
    // buffers, which go when the window goes.
    nspdRealFftNip(nullptr, nullptr, order, NSP_Forw | NSP_Init);
    const TTimeWindow window = FftWindowOf(r.FFTWindowIndex);
    if (!window_.IsCurrent(window, n))
        window_.Compute(window, n, "AmpltAnalysis.SetTimeWindow");
    block_.SetLength(n);
    pairs_.SetLength(n); // the pairs of lines 0..n/2, one beyond the spare values

    r.Calibration = FftCalibrationOf(in.Edition, n / 2, r.FFTSampleTime);
    r.Calibration.PowerDensity =
        FftPowerDensity(n, r.FFTSampleTime, window_.Gain(), WindowPower(window_, n));
    r.Length = r.Calibration.Length;
    r.LineSpacing = r.Calibration.LineSpacing;
    r.Frequency.resize(static_cast<size_t>(r.Length));
    for (int i = 0; i < r.Length; ++i)
        r.Frequency[static_cast<size_t>(i)] = r.Calibration.Frequency(i);
    r.SmoothFirst = r.SmoothIndex;
    r.SmoothCount = std::max(r.Length - 2 * r.SmoothIndex, 0);
    r.Computable = true;

    // One channel after the other through the same buffers.
    for (int i = 0; i < n; ++i)
        block_.Re[static_cast<size_t>(i)] = r.Calibration.RRISample(in.RRI[static_cast<size_t>(i)]);
    r.RRI = ChannelOf(PowerLines(n, order), r, in, r.Calibration.RRIPowerFactor, in.MeanRRI, 0);
    for (int i = 0; i < n; ++i)
        block_.Re[static_cast<size_t>(i)] = FftCalibration::BPSample(in.BP[static_cast<size_t>(i)]);
    r.BP = ChannelOf(PowerLines(n, order), r, in, r.Calibration.BPPowerFactor, in.MeanBP,
                     in.BridgedBPSamples(size_t(r.FFTPoints)));
    return r;
}

FftResult ComputeFftSpectra(const FftParams& params)
{
    FftSpectra spectra;
    return spectra.Compute(params);
}

} // namespace qen
