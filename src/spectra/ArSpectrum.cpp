#include "spectra/ArSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qen
{

namespace
{

constexpr double TwoPi = 6.28318530717959;

// Sums of a b and a^2 + b^2 over n values, in four lanes.
void BurgSums(const double* a, const double* b, size_t n, double& num, double& den)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0, q0 = 0, q1 = 0, q2 = 0, q3 = 0;
    size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        s0 += a[j] * b[j];
        s1 += a[j + 1] * b[j + 1];
        s2 += a[j + 2] * b[j + 2];
        s3 += a[j + 3] * b[j + 3];
        q0 += a[j] * a[j] + b[j] * b[j];
        q1 += a[j + 1] * a[j + 1] + b[j + 1] * b[j + 1];
        q2 += a[j + 2] * a[j + 2] + b[j + 2] * b[j + 2];
        q3 += a[j + 3] * a[j + 3] + b[j + 3] * b[j + 3];
    }
    for (; j < n; ++j) {
        s0 += a[j] * b[j];
        q0 += a[j] * a[j] + b[j] * b[j];
    }
    num = (s0 + s1) + (s2 + s3);
    den = (q0 + q1) + (q2 + q3);
}

// Two doubles, the width of the vector registers every x86-64 has.
using Pair = double __attribute__((vector_size(16)));

Pair LoadPair(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void StorePair(double* p, Pair v)
{
    std::memcpy(p, &v, sizeof v);
}

// One step of the recursion on the prediction errors, j = 0..len-1, in this
// order within each j: wk1[j] -= a wk2[j]; wk2[j] = wk2[j + 1] - a wk1[j + 1]
// (wk1[j + 1] not yet updated). Returns the sums of wk1 wk2 and
// wk1^2 + wk2^2 over the updated values, which the next order needs. The
// pass is bound by memory, so it works on pairs of values.
void UpdateErrors(double* wk1, double* wk2, size_t len, double a, double& num, double& den)
{
    const Pair av = {a, a};
    Pair s0 = {0, 0}, s1 = {0, 0}, q0 = {0, 0}, q1 = {0, 0};
    size_t j = 0;
    for (; j + 4 <= len; j += 4) {
        const Pair x0 = LoadPair(wk1 + j) - av * LoadPair(wk2 + j);
        const Pair y0 = LoadPair(wk2 + j + 1) - av * LoadPair(wk1 + j + 1);
        const Pair x1 = LoadPair(wk1 + j + 2) - av * LoadPair(wk2 + j + 2);
        const Pair y1 = LoadPair(wk2 + j + 3) - av * LoadPair(wk1 + j + 3);
        StorePair(wk1 + j, x0);
        StorePair(wk2 + j, y0);
        StorePair(wk1 + j + 2, x1);
        StorePair(wk2 + j + 2, y1);
        s0 += x0 * y0;
        s1 += x1 * y1;
        q0 += x0 * x0 + y0 * y0;
        q1 += x1 * x1 + y1 * y1;
    }
    double s = 0, q = 0;
    for (; j < len; ++j) {
        const double x = wk1[j] - a * wk2[j];
        const double y = wk2[j + 1] - a * wk1[j + 1];
        wk1[j] = x;
        wk2[j] = y;
        s += x * y;
        q += x * x + y * y;
    }
    const Pair st = s0 + s1, qt = q0 + q1;
    num = (st[0] + st[1]) + s;
    den = (qt[0] + qt[1]) + q;
}

// Densities of the model at grid points 1..count, fdt = i * 0.5 / count, into
// out[0..count-1]. The points are independent, so a block of them advances
// one coefficient at a time, each point seeing the same operations in the
// same order as evlmem.
void EvaluateGrid(const BurgFit& fit, int count, std::vector<double>& out)
{
    constexpr size_t Block = 256;
    const auto n = static_cast<size_t>(count);
    for (size_t start = 0; start < n; start += Block) {
        // Whole blocks (the points past the grid are dropped), so that the
        // loops below have a fixed length the compiler can vectorise.
        double c[Block], s[Block], wr[Block], wi[Block], re[Block], im[Block];
        for (size_t i = 0; i < Block; ++i) {
            const double theta = TwoPi * (static_cast<double>(start + i + 1) * 0.5 / count);
            c[i] = std::cos(theta);
            s[i] = std::sin(theta);
            wr[i] = 1.0;
            wi[i] = 0.0;
            re[i] = 1.0;
            im[i] = 0.0;
        }
        for (const double dk : fit.d) {
            for (size_t i = 0; i < Block; ++i) {
                const double r = wr[i] * c[i] - wi[i] * s[i];
                const double q = wi[i] * c[i] + wr[i] * s[i];
                wr[i] = r;
                wi[i] = q;
                re[i] -= dk * r;
                im[i] -= dk * q;
            }
        }
        const size_t m = std::min(Block, n - start);
        for (size_t i = 0; i < m; ++i)
            out[start + i] = fit.xms / (re[i] * re[i] + im[i] * im[i]);
    }
}

ArChannel ComputeChannel(std::span<const float> samples, double sampleScale, double psdScale,
                         double powerFactor, const ArResult& shape, const SpectralInput& in,
                         double mean, int bridged)
{
    ArChannel ch;
    const auto n = static_cast<size_t>(shape.ARPoints);
    ch.BridgedSamples = bridged;
    std::vector<double> data(n);
    double sum = 0;
    for (size_t k = 0; k < n; ++k) {
        data[k] = samples[k] / sampleScale;
        sum += data[k];
    }
    const double dataMean = n > 0 ? sum / static_cast<double>(n) : 0;
    for (double& v : data)
        v -= dataMean;

    BurgFit fit;
    // A block without a reading has no spectrum to show.
    const bool readings = bridged < shape.ARPoints;
    if (readings && shape.ModelOrder >= 1 && shape.ModelOrder < shape.ARPoints)
        fit = memcof(data, shape.ModelOrder);
    ch.Psd.assign(ARGridCapacity, 0.0);
    bool computable = fit.Computable && fit.xms > 0 && in.SampleStep > 0;
    if (computable) {
        EvaluateGrid(fit, shape.GridPoints, ch.Psd);
        // 2 x SampleStep turns the density per cycle-per-sample, integrated
        // over both signs of frequency, into a one-sided density per Hz.
        const double scale = psdScale * 2 * in.SampleStep;
        for (int i = 0; i < shape.GridPoints; ++i) {
            double& v = ch.Psd[static_cast<size_t>(i)];
            v *= scale;
            if (!IsComputable(v))
                computable = false;
        }
    }
    if (!computable) {
        std::fill(ch.Psd.begin(), ch.Psd.end(), NotComputable());
        static_cast<ChannelBands&>(ch) = UncomputableBands();
        ch.NuDivisor = NotComputable();
        ch.SpectrumMax = ch.SpectrumMin = NotComputable();
        ch.d = std::move(fit.d);
        return ch;
    }
    ch.Computable = true;
    ch.xms = fit.xms;
    ch.d = std::move(fit.d);

    const auto grid = static_cast<size_t>(shape.GridPoints);
    const std::span<const double> freq(shape.Frequency);
    const std::span<const double> psd(ch.Psd);
    ch.NuBase = NuBaseOf(freq.first(grid), psd.first(grid), in.NuLowLimit, true, ARGridStep);
    ch.NuDivisor = in.NormalizedUnits ? ch.NuBase : 1.0;
    const SpectrumExtremes e = ExtremesOf(psd.first(grid));
    ch.SpectrumMax = e.Max;
    ch.SpectrumMin = e.Min;
    if (in.NormalizedUnits) {
        ch.SpectrumMax = NuRoundedExtreme(e.Max, ch.NuBase);
        ch.SpectrumMin = NuRoundedExtreme(e.Min, ch.NuBase);
    }

    BandSpectrum bs;
    bs.Frequency = freq;
    bs.Values = psd;
    bs.Step = ARGridStep;
    bs.PowerFactor = powerFactor;
    bs.NuBase = ch.NuBase;
    bs.NuDivisor = ch.NuDivisor;
    static_cast<ChannelBands&>(ch) = IntegrateBands(bs, in.Bands, mean);
    return ch;
}

} // namespace

BurgFit memcof(std::span<const double> data, int m)
{
    BurgFit fit;
    const size_t n = data.size();
    if (m < 1 || n < 2 || static_cast<size_t>(m) >= n)
        return fit;
    const auto order = static_cast<size_t>(m);
    double xms = 0;
    for (const double v : data)
        xms += v * v;
    xms /= static_cast<double>(n);

    // Forward and backward prediction errors: wk1[j] = x[j], wk2[j] = x[j + 1].
    std::vector<double> wk1(data.begin(), data.end() - 1);
    std::vector<double> wk2(data.begin() + 1, data.end());
    std::vector<double> d(order + 1, 0.0), wkm(order + 1, 0.0); // 1-based
    double num = 0, den = 0;
    BurgSums(wk1.data(), wk2.data(), n - 1, num, den);
    for (size_t k = 1; k <= order; ++k) {
        if (!(den != 0) || !IsComputable(den) || !IsComputable(num))
            return fit;
        d[k] = 2.0 * num / den;
        xms *= 1.0 - d[k] * d[k];
        for (size_t i = 1; i < k; ++i)
            d[i] = wkm[i] - d[k] * wkm[k - i];
        if (k == order)
            break;
        for (size_t i = 1; i <= k; ++i)
            wkm[i] = d[i];
        // Update the errors for order k + 1 and take the sums it needs in the
        // same pass.
        UpdateErrors(wk1.data(), wk2.data(), n - k - 1, wkm[k], num, den);
    }
    fit.d.assign(d.begin() + 1, d.end());
    fit.xms = xms;
    fit.Computable = IsComputable(xms);
    return fit;
}

double evlmem(double fdt, std::span<const double> d, double xms)
{
    const double theta = TwoPi * fdt;
    const double c = std::cos(theta), s = std::sin(theta);
    double wr = 1.0, wi = 0.0, re = 1.0, im = 0.0;
    for (const double dk : d) {
        const double r = wr * c - wi * s;
        const double q = wi * c + wr * s;
        wr = r;
        wi = q;
        re -= dk * wr;
        im -= dk * wi;
    }
    return xms / (re * re + im * im);
}

ArResult ComputeArSpectrum(const ArParams& p)
{
    const SpectralInput& in = p.Input;
    ArResult r;
    r.ARPoints = AnalysedPoints(in.SampleCount());
    r.ModelOrder = std::max(p.ModelOrder, 1);
    if (r.ModelOrder > r.ARPoints - 1 && r.ARPoints >= 2) {
        r.ModelOrder = r.ARPoints - 1;
        r.OrderCapped = true;
    }
    // Up to the Nyquist frequency: 1.0 Hz at 0.5 s, 5.0 Hz at 0.1 s. (A step
    // that is no time leaves both channels not computable.)
    const double nyquist = in.SampleStep > 0 ? std::nearbyint(0.5 / in.SampleStep) : 1.0;
    r.GridPoints = static_cast<int>(std::clamp(nyquist, 1.0, 5.0)) * ARGridPerHz;
    r.ARPsdScale = in.Edition == 1 ? 1000000 : 1;
    r.Frequency.resize(ARGridCapacity);
    for (int i = 0; i < ARGridCapacity; ++i)
        r.Frequency[static_cast<size_t>(i)] = static_cast<double>(i + 1) / ARGridPerHz;

    // RRI is fitted in seconds; its band powers are reported in ms^2.
    r.RRI = ComputeChannel(in.RRI, 1000.0, r.ARPsdScale, 1000000.0 / r.ARPsdScale, r, in,
                           in.MeanRRI, 0);
    r.BP = ComputeChannel(in.BP, 1.0, 1.0, 1.0, r, in, in.MeanBP,
                          in.BridgedBPSamples(size_t(r.ARPoints)));
    return r;
}

} // namespace qen
