#include "app/AnalysisInput.h"

#include <algorithm>

#include "app/mathpas.h"

namespace qen
{

namespace
{

// Beats first..last of the range that lie in the recording.
std::span<const float> RangePart(std::span<const float> all, const RangeBeats& b)
{
    const int64_t first = std::clamp<int64_t>(b.first, 0, int64_t(all.size()));
    const int64_t last = std::min<int64_t>(b.last, int64_t(all.size()) - 1);
    return last < first ? all.subspan(size_t(first), 0)
                        : all.subspan(size_t(first), size_t(last - first + 1));
}

} // namespace

std::span<const float> AnalysisInput::RangeValues(SeriesId s) const
{
    return RangePart(beats.values[s], rangeBeats);
}

std::span<const float> AnalysisInput::RangeTimes() const
{
    return RangePart(beats.time, rangeBeats);
}

std::span<const float> AnalysisInput::SelectedSamples(SeriesId s) const
{
    const std::span<const float> all = samples.values[s];
    const int64_t first = std::clamp<int64_t>(range.selFirst, 0, int64_t(all.size()));
    const int64_t last = std::min<int64_t>(range.selLastClipped, int64_t(all.size()) - 1);
    return last < first ? std::span<const float>()
                        : all.subspan(size_t(first), size_t(last - first + 1));
}

BeatSpans BeatSpansOf(const TBeatSeries& beats)
{
    const size_t n = size_t(std::clamp<int64_t>(int64_t(beats.BeatLast) + 1, 0, MaxBeats));
    BeatSpans spans;
    spans.time = std::span<const float>(beats.BeatTime.data(), n);
    for (SeriesId s : AllSeries)
        spans.values[s] = std::span<const float>(beats.Series(SeriesNumber(s)).data(), n);
    return spans;
}

SampleSpans SampleSpansOf(const TResampledSeries& samples)
{
    const size_t n = size_t(std::clamp<int64_t>(samples.ResCount, 0, MaxResampled));
    SampleSpans spans;
    for (SeriesId s : AllSeries)
        spans.values[s] = std::span<const float>(samples.Series(SeriesNumber(s)).data(), n);
    spans.step = samples.SampleStep;
    return spans;
}

RangeInput RangeInputOf(const TTimeRange& range, double sampleStep)
{
    RangeInput in;
    in.rangeStart = range.RangeStart;
    in.rangeEnd = range.RangeEnd;
    in.rangeEndClipped = range.RangeEndClipped;
    in.recordDuration = range.RecordDuration;
    in.selFirst = range.SelFirst;
    in.selLast = range.SelLast;
    in.selLastClipped = range.SelLastClipped;
    in.selCount = range.SelCount;
    in.sampleStep = sampleStep;
    return in;
}

AnalysisInput MakeAnalysisInput(const TBeatSeries& beats, const TResampledSeries& samples,
                                const RangeInput& range, int32_t segmentLength)
{
    AnalysisInput in;
    in.beats = BeatSpansOf(beats);
    in.samples = SampleSpansOf(samples);
    in.range = range;
    in.rangeBeats = BeatsInRange(in.beats.time, range);
    in.segmentLength = segmentLength;
    return in;
}

AnalysisInput CurrentAnalysisInput()
{
    RangeInput range = RangeInputOf(TimeRange, Resampled.SampleStep);
    range.zoomed = Zoomed;
    range.paging = PagingOn;
    return MakeAnalysisInput(BeatSeries, Resampled, range, SegmentLength);
}

} // namespace qen
