#pragma once
// The inputs both spectral computations share, and how the spectral windows
// gather them from an analysis input.
#include <cstdint>
#include <span>
#include <vector>

#include "model/AnalysisInput.h"
#include "model/DataTypes.h"

namespace qen
{

struct SpectralInput {
    // The selection's resampled samples from its first one on: RRI in ms
    // and the chosen blood-pressure series in mmHg, sample for sample (the
    // shorter of the two sets how many there are).
    std::span<const float> RRI;
    std::span<const float> BP;
    double SampleStep = 0.5; // s
    uint8_t Edition = 0;     // 1: QZ edition
    TBandLimits Bands;
    double NuLowLimit = 0; // Hz, the lower limit of the base of normalised units
    bool NormalizedUnits = false;
    // Means of the range for the coefficients of variation: RRI in ms and
    // the chosen blood-pressure series in mmHg.
    double MeanRRI = NotComputable();
    double MeanBP = NotComputable();
    // 1 where the blood-pressure sample of that index was bridged over
    // missing readings (taken from the line between the readings around a
    // gap, or from the nearest one before the first and after the last);
    // empty when the series misses no reading. RRI misses none.
    std::vector<uint8_t> BPBridged;

    size_t SampleCount() const { return RRI.size() < BP.size() ? RRI.size() : BP.size(); }
    // How many of the first n blood-pressure samples were bridged.
    int BridgedBPSamples(size_t n) const;
};

// Samples both spectra analyse of a selection of count samples, from its
// first one on: the largest power of two not above count (0 for none).
int AnalysedPoints(size_t count);

// The input of an analysis input: the selected samples of RRI and of
// blood-pressure series bp (1 SBP .. 4 PP; others read as 1), the sample step
// and the means of the range's readings. Edition, bands and the window's own
// choices are left at their defaults for the window to set.
SpectralInput SpectralInputOf(const AnalysisInput& in, int bp);

// Which of the selected samples of series s were bridged over missing
// readings (1) as the resampling bridges them: a sample between two beats of
// which one misses its reading. Empty when s misses no reading.
std::vector<uint8_t> BridgedSamples(const AnalysisInput& in, SeriesId s);

} // namespace qen
