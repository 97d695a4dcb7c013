#pragma once
// Inputs of the spectral tests: generated recordings resampled as a load
// does it, and the band limits the shipped settings start from.
#include <array>
#include <cstdint>
#include <vector>

#include "recording/ExampleRecording.h"
#include "recording/IHRdelf.h"
#include "recording/VorFile.h"
#include "spectra/SpectralInput.h"

namespace qen::test
{

// The five resampled series (0 RRI .. 4 PP) of a generated recording, as
// the single-precision arrays hold them.
struct ResampledRecording {
    std::array<std::vector<float>, 5> series;
    double step = 0.5;
    size_t count() const { return series[0].size(); }
};

inline ResampledRecording GeneratedRecording(uint64_t seed, double seconds, double step,
                                             double trendAmplitude = 30)
{
    ExampleRecordingParams p;
    p.seed = seed;
    p.durationSeconds = seconds;
    p.trendAmplitude = trendAmplitude;
    VorTable table;
    ParseVorText(FormatVorText(GenerateExampleRecording(p)), table);
    ResampledSet set;
    ResampleAllSeries(table, step, set);
    ResampledRecording r;
    r.step = step;
    for (size_t k = 0; k < 5; ++k)
        r.series[k].assign(set.value[k].begin(), set.value[k].end());
    return r;
}

// ULF, VLF, LF, HF and VHF, the last one up to `top` Hz.
inline TBandLimits StandardBands(double top = 1.0)
{
    TBandLimits b;
    b.BandEnabled = {true, true, true, true, true};
    b.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
    b.BandMax = {0.003, 0.04, 0.15, 0.4, top};
    return b;
}

// An input over the samples of rri and bp (bp: the series of that index).
inline SpectralInput InputOf(const std::vector<float>& rri, const std::vector<float>& bp,
                             double step, uint8_t edition)
{
    SpectralInput in;
    in.RRI = rri;
    in.BP = bp;
    in.SampleStep = step;
    in.Edition = edition;
    in.Bands = StandardBands(0.5 / step);
    in.NuLowLimit = 0.04;
    double sr = 0, sb = 0;
    for (size_t i = 0; i < rri.size(); ++i) {
        sr += rri[i];
        sb += bp[i];
    }
    in.MeanRRI = rri.empty() ? 0 : sr / static_cast<double>(rri.size());
    in.MeanBP = bp.empty() ? 0 : sb / static_cast<double>(bp.size());
    return in;
}

} // namespace qen::test
