/*
 * Builds a read-only view of the loaded recording for the analyses: spans over the beat and
 * resampled series, a copy of the time range, and the beats that fall inside it.
 * CurrentAnalysisInput reads the global BeatSeries, Resampled and TimeRange. MakeAnalysisInput
 * then turns their fixed arrays into spans cut to the loaded counts. The range accessors clip
 * again to the span sizes, so an out-of-date range yields a shorter or empty span rather than a
 * read past the data. RangeReadings leaves out beats whose value is not a reading, and copies into
 * the caller's scratch vector only when one is missing.
 */
#include "app/AnalysisInput.h"

#include <algorithm>

#include "app/Readings.h"
#include "app/mathpas.h"

namespace qen
{

namespace
{

// Beats first..last of the range that lie in the recording.
std::span<const float> RangePart(std::span<const float> all, const RangeBeats& b)
{
    // First is clamped to 0..size, so subspan always gets a valid offset, and last is cut to the
    // final index. With a series of 10 beats and a range of 12..15, first becomes 10 and last
    // becomes 9, which gives an empty span.
    const int64_t first = std::clamp<int64_t>(b.first, 0, int64_t(all.size()));
    const int64_t last = std::min<int64_t>(b.last, int64_t(all.size()) - 1);
    // The empty case is still a subspan of the series at offset first. A span of length last -
    // first + 1 would be negative here.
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

// Works like RangePart, but on the resampled samples, using selFirst and the clipped
// selLastClipped. An empty selection returns a default span.
std::span<const float> AnalysisInput::SelectedSamples(SeriesId s) const
{
    const std::span<const float> all = samples.values[s];
    const int64_t first = std::clamp<int64_t>(range.selFirst, 0, int64_t(all.size()));
    const int64_t last = std::min<int64_t>(range.selLastClipped, int64_t(all.size()) - 1);
    return last < first ? std::span<const float>()
                        : all.subspan(size_t(first), size_t(last - first + 1));
}

// i must be below the size of the beat spans, because nothing here checks it. RRI always counts as
// a reading. PP counts only when its own value and both the SBP and DBP of that beat are readings.
bool AnalysisInput::IsReading(SeriesId s, size_t i) const
{
    switch (s) {
    case SeriesId::RRI:
        return true;
    case SeriesId::PP: // SBP - DBP of the beat
        return IsPressureReading(beats.values[SeriesId::PP][i]) &&
               IsPressureReading(beats.values[SeriesId::SBP][i]) &&
               IsPressureReading(beats.values[SeriesId::DBP][i]);
    default:
        return IsPressureReading(beats.values[s][i]);
    }
}

// Precondition: first + count must not exceed the series size. RRI and an empty count never miss
// anything.
bool AnalysisInput::HasMissingReadings(SeriesId s, size_t first, size_t count) const
{
    if (s == SeriesId::RRI || count == 0)
        return false;
    // Blocks without an early exit inside, so the compares run unhindered.
    constexpr size_t Block = 256;
    // For example, first 100 and count 600 give the blocks 100..355, 356..611 and 612..699. The
    // scan returns after the first block that holds a miss.
    const size_t end = first + count;
    for (size_t from = first; from < end; from += Block) {
        const size_t to = std::min(end, from + Block);
        bool missing = false;
        if (s == SeriesId::PP) {
            for (size_t i = from; i < to; ++i)
                missing |= !IsReading(s, i);
        } else {
            const float* v = beats.values[s].data();
            for (size_t i = from; i < to; ++i)
                missing |= !IsPressureReading(v[i]);
        }
        if (missing)
            return true;
    }
    return false;
}

std::span<const float> AnalysisInput::RangeReadings(SeriesId s, std::vector<float>& scratch) const
{
    const std::span<const float> all = RangeValues(s);
    if (all.empty())
        return all;
    // The offset of the range within the whole series. It is taken from the pointers, because
    // RangeValues returns a subspan of beats.values[s].
    const size_t first = size_t(all.data() - beats.values[s].data());
    // With nothing missing, the result points into the series itself. Otherwise it points into
    // scratch and holds only until the caller changes scratch.
    if (!HasMissingReadings(s, first, all.size()))
        return all;
    scratch.clear();
    for (size_t i = 0; i < all.size(); ++i)
        if (IsReading(s, first + i))
            scratch.push_back(all[i]);
    return scratch;
}

// BeatLast + 1 beats, clamped to 0..MaxBeats, so a BeatLast of -1 gives empty spans. The spans
// refer to the arrays of beats and copy nothing.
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
    // ResCount is clamped to 0..MaxResampled before the spans are cut.
    const size_t n = size_t(std::clamp<int64_t>(samples.ResCount, 0, MaxResampled));
    SampleSpans spans;
    for (SeriesId s : AllSeries)
        spans.values[s] = std::span<const float>(samples.Series(SeriesNumber(s)).data(), n);
    spans.step = samples.SampleStep;
    return spans;
}

// Copies the range field by field. zoomed and paging keep their defaults here, and
// CurrentAnalysisInput fills them in.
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
    // Must follow the assignment of in.beats, because the beats in range are found from the
    // clipped beat times.
    in.rangeBeats = BeatsInRange(in.beats.time, range);
    in.segmentLength = segmentLength;
    return in;
}

AnalysisInput CurrentAnalysisInput()
{
    // The sample step comes from Resampled, not from the range.
    RangeInput range = RangeInputOf(TimeRange, Resampled.SampleStep);
    range.zoomed = Zoomed;
    range.paging = PagingOn;
    return MakeAnalysisInput(BeatSeries, Resampled, range, SegmentLength);
}

} // namespace qen
