#pragma once
// Autoregressive spectra of the selection for the AR window: Burg fits of
// the RRI and the blood-pressure channel, their power spectral densities on
// a grid of 0.0002 Hz, band powers in absolute and normalised units, peak
// frequencies, ratios and coefficients of variation.
//
// The densities are scaled so that they integrate, from 0 to the Nyquist
// frequency, to the variance of the analysed samples in both editions.
// Everything is computed afresh on every call.
#include <span>
#include <vector>

#include "spectra/BandPowers.h"
#include "spectra/SpectralInput.h"

namespace qen
{

inline constexpr double ARGridStep = 0.0002; // Hz
inline constexpr int ARGridPerHz = 5000;     // grid points per Hz
inline constexpr int ARGridCapacity = 25000; // grid points up to 5.0 Hz
inline constexpr int ARMaxModelOrder = 100;  // the largest order the window offers

// A Burg fit: the coefficients d[0..m-1] (d_1..d_m of the model) and the
// residual mean-square power. Not computable (Computable false, xms n/a)
// when a denominator of the recursion is 0 or not finite.
struct BurgFit {
    std::vector<double> d;
    double xms = NotComputable();
    bool Computable = false;
};

// Fits an autoregressive model of order m (1 <= m < data.size()) to data by
// Burg's method.
BurgFit memcof(std::span<const double> data, int m);

// The model's density at the normalised frequency fdt (cycles per sample):
// xms / |1 - sum d_k e^(-2 pi i k fdt)|^2, with no factor of the sampling step.
double evlmem(double fdt, std::span<const double> d, double xms);

struct ArParams {
    SpectralInput Input;
    int ModelOrder = 10;
};

struct ArChannel : ChannelBands {
    // Density at grid point i + 1 (frequency Frequency[i]), i = 0..24999; the
    // points above the Nyquist frequency (GridPoints and on) hold 0. RRI in
    // s^2/Hz (ms^2/Hz in the QZ edition), blood pressure in mmHg^2/Hz. All
    // n/a when the channel is not computable.
    std::vector<double> Psd;
    // The channel had a fit: false for a constant channel, a fit whose
    // recursion met a zero denominator or a block without a reading; every
    // value below is then n/a.
    bool Computable = false;
    // Analysed samples bridged over missing readings (all of them: the
    // block holds no reading).
    int BridgedSamples = 0;
    double xms = NotComputable();
    std::vector<double> d; // the model's coefficients
    // One hundredth of the grid power at and above NuLowLimit; n/a when
    // there is none.
    double NuBase = NotComputable();
    // The charts show Psd[i] / NuDivisor: NuBase in normalised units, else 1.
    double NuDivisor = 1;
    // Extremes of the shown density over the computed grid (in normalised
    // units rounded to tens); the charts find their automatic range
    // themselves.
    double SpectrumMax = 0;
    double SpectrumMin = 0;

    double Shown(size_t i) const { return Psd[i] / NuDivisor; }
};

struct ArResult {
    // Samples analysed in both channels: the largest power of two not above
    // the selection's count, from its first sample on.
    int ARPoints = 0;
    // The order fitted: the requested one, but at least 1 and at most
    // ARPoints - 1.
    int ModelOrder = 0;
    bool OrderCapped = false; // the requested order was above ARPoints - 1
    // Computed grid points: 5000 (to 1.0 Hz), 25000 in the QZ edition (5.0 Hz).
    int GridPoints = 0;
    // Multiplies the RRI density (1e6 in the QZ edition, else 1).
    int ARPsdScale = 1;
    // Frequency of grid point i + 1: (i + 1) / 5000 Hz, i = 0..24999.
    std::vector<double> Frequency;
    ArChannel RRI;
    ArChannel BP;
};

ArResult ComputeArSpectrum(const ArParams& params);

} // namespace qen
