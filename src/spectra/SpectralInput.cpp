#include "spectra/SpectralInput.h"

#include <algorithm>

namespace qen
{

int AnalysedPoints(size_t count)
{
    if (count == 0)
        return 0;
    size_t p = 1;
    while (p <= count / 2)
        p *= 2;
    return static_cast<int>(p);
}

SpectralInput SelectionInput()
{
    SpectralInput in;
    const int bp = SelectedBP >= 1 && SelectedBP <= BPSeriesCount ? SelectedBP : 1;
    const int64_t held = std::clamp<int64_t>(Resampled.ResCount, 0, MaxResampled);
    const int64_t first = std::clamp<int64_t>(TimeRange.SelFirst, 0, held);
    const int64_t count = std::clamp<int64_t>(TimeRange.SelCount, 0, held - first);
    const auto from = static_cast<size_t>(first);
    const auto n = static_cast<size_t>(count);
    in.RRI = std::span<const float>(Resampled.ResRRI).subspan(from, n);
    in.BP = std::span<const float>(Resampled.Series(bp + 1)).subspan(from, n);
    in.SampleStep = Resampled.SampleStep;
    in.Edition = Edition;
    in.Bands = BandLimits;
    in.MeanRRI = SeriesStatistics.StatMean[1];
    in.MeanBP = SeriesStatistics.StatMean[static_cast<size_t>(bp + 1)];
    return in;
}

namespace
{

double MeanOf(std::span<const float> values)
{
    if (values.empty())
        return NotComputable();
    double sum = 0;
    for (const float v : values)
        sum += v;
    return sum / double(values.size());
}

} // namespace

SpectralInput SpectralInputOf(const AnalysisInput& a, int bp)
{
    const SeriesId bpSeries = BloodPressureSeries(bp >= 1 && bp <= BPSeriesCount ? bp : 1);
    SpectralInput in;
    in.RRI = a.SelectedSamples(SeriesId::RRI);
    in.BP = a.SelectedSamples(bpSeries);
    in.SampleStep = a.samples.step;
    in.MeanRRI = MeanOf(a.RangeValues(SeriesId::RRI));
    in.MeanBP = MeanOf(a.RangeValues(bpSeries));
    return in;
}

Array1<double, SeriesCount> RangeBeatMeans(const TBeatSeries& beats, int32_t first, int32_t last)
{
    Array1<double, SeriesCount> mean{};
    const int32_t lo = std::max(first, 0);
    const int32_t hi = std::min({last, beats.BeatLast, MaxBeats - 1});
    for (int k = 1; k <= SeriesCount; ++k) {
        if (hi < lo) {
            mean[static_cast<size_t>(k)] = NotComputable();
            continue;
        }
        const auto& series = beats.Series(k);
        double sum = 0;
        for (int32_t i = lo; i <= hi; ++i)
            sum += series[static_cast<size_t>(i)];
        mean[static_cast<size_t>(k)] = sum / (hi - lo + 1);
    }
    return mean;
}

} // namespace qen
