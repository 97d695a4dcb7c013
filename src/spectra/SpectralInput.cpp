#include "spectra/SpectralInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/AnalysisInput.h"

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

int SpectralInput::BridgedBPSamples(size_t n) const
{
    const size_t k = std::min(n, BPBridged.size());
    return static_cast<int>(
        std::count(BPBridged.begin(), BPBridged.begin() + std::ptrdiff_t(k), 1));
}

SpectralInput SpectralInputOf(const AnalysisInput& a, int bp)
{
    const SeriesId bpSeries = BloodPressureSeries(bp >= 1 && bp <= BPSeriesCount ? bp : 1);
    SpectralInput in;
    in.RRI = a.SelectedSamples(SeriesId::RRI);
    in.BP = a.SelectedSamples(bpSeries);
    in.SampleStep = a.samples.step;
    std::vector<float> scratch;
    in.MeanRRI = MeanOf(a.RangeReadings(SeriesId::RRI, scratch));
    in.MeanBP = MeanOf(a.RangeReadings(bpSeries, scratch)); // missing readings left out
    in.BPBridged = BridgedSamples(a, bpSeries);
    return in;
}

std::vector<uint8_t> BridgedSamples(const AnalysisInput& a, SeriesId s)
{
    const std::span<const float> times = a.beats.time;
    const size_t beats = std::min(times.size(), a.beats.values[s].size());
    const std::span<const float> selected = a.SelectedSamples(s);
    const double step = a.samples.step;
    if (selected.empty() || beats < 2 || !(step > 0) || !a.HasMissingReadings(s, 0, beats))
        return {};
    // The grid runs on from the first knot (the beat after the first) in
    // whole steps of the record's time; sample 0 is its first point.
    const double first = std::ceil(double(times[1]) / step - 1e-9);
    const int64_t selFirst =
        a.samples.values[s].empty() ? 0 : int64_t(selected.data() - a.samples.values[s].data());
    std::vector<uint8_t> bridged(selected.size(), 0);
    size_t b = 1; // the beat at or before the sample: knots are the beats after the first
    for (size_t i = 0; i < selected.size(); ++i) {
        const double t = (first + double(selFirst) + double(i)) * step;
        while (b + 1 < beats - 1 && !(t < double(times[b + 1])))
            ++b;
        bridged[i] = !a.IsReading(s, b) || !a.IsReading(s, b + 1) ? 1 : 0;
    }
    return bridged;
}

} // namespace qen
