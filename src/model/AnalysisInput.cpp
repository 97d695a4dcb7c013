/*
 * Turns the global beat and resampled arrays and the published range into an AnalysisInput of
 * spans, and answers range and missing-reading queries on it. MakeAnalysisInput runs BeatSpansOf,
 * which clips the beat arrays to capacity and scans the pressure series once for missing readings,
 * then SampleSpansOf, then BeatsInRange over the clipped times. The range accessors clamp indices,
 * so a range outside the recording yields an empty span rather than an out-of-bounds view. Every
 * missing-reading query goes through MissingBeats, which binary-searches the sorted per-series
 * lists.
 */
#include "model/AnalysisInput.h"

#include <algorithm>

#include "model/Readings.h"

namespace qen
{

namespace
{

// Beats first..last of the range that lie in the recording.
std::span<const float> RangePart(std::span<const float> all, const RangeBeats& b)
{
    // With 100 values and beats 95..120, first stays 95 and last becomes 99, giving 5 values;
    // beats 150..160 clamp first to 100, and last 99 < first gives an empty span.
    const int64_t first = std::clamp<int64_t>(b.first, 0, int64_t(all.size()));
    const int64_t last = std::min<int64_t>(b.last, int64_t(all.size()) - 1);
    // The empty result is still a view at offset first, which is valid even when first equals the
    // size.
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
    // Unlike RangePart, an empty selection returns a default span with no position in the array.
    return last < first ? std::span<const float>()
                        : all.subspan(size_t(first), size_t(last - first + 1));
}

BeatReadings FindBeatReadings(std::span<const float> sbp, std::span<const float> mbp,
                              std::span<const float> dbp, std::span<const float> pp)
{
    BeatReadings r;
    // Beats past the shortest series are never checked; BeatSpansOf passes four spans of one
    // length.
    const size_t n = std::min({sbp.size(), mbp.size(), dbp.size(), pp.size()});
    // Indices are visited in ascending order, so each list is sorted, as the lower_bound calls in
    // MissingBeats require.
    auto collect = [n](std::vector<int32_t>& missing, auto isReading) {
        for (size_t i = 0; i < n; ++i)
            if (!isReading(i))
                missing.push_back(int32_t(i));
    };
    // RRI is never collected, so its list stays empty.
    collect(r.missing[SeriesId::SBP], [&](size_t i) { return IsPressureReading(sbp[i]); });
    collect(r.missing[SeriesId::MBP], [&](size_t i) { return IsPressureReading(mbp[i]); });
    collect(r.missing[SeriesId::DBP], [&](size_t i) { return IsPressureReading(dbp[i]); });
    // PP is SBP - DBP of the beat.
    collect(r.missing[SeriesId::PP], [&](size_t i) {
        // A beat counts as missing from PP when PP, SBP or DBP lacks a reading, e.g. a valid PP
        // with a missing SBP.
        return IsPressureReading(pp[i]) && IsPressureReading(sbp[i]) && IsPressureReading(dbp[i]);
    });
    return r;
}

std::span<const int32_t> AnalysisInput::MissingBeats(SeriesId s, size_t first, size_t count) const
{
    // A null readings pointer means no series misses any beat.
    if (!beats.readings || count == 0)
        return {};
    const std::vector<int32_t>& missing = beats.readings->missing[s];
    const auto from = std::lower_bound(missing.begin(), missing.end(), int64_t(first));
    // This covers the half-open beats [first, first + count): with missing beats {3, 10, 42},
    // first 5 and count 10 give {10}.
    const auto to = std::lower_bound(from, missing.end(), int64_t(first + count));
    return {from, to};
}

bool AnalysisInput::IsReading(SeriesId s, size_t i) const
{
    return MissingBeats(s, i, 1).empty();
}

size_t AnalysisInput::ReadingCount(SeriesId s, size_t first, size_t count) const
{
    // E.g. ten beats with one missing gives 9.
    return count - MissingBeats(s, first, count).size();
}

bool AnalysisInput::HasMissingReadings(SeriesId s, size_t first, size_t count) const
{
    return !MissingBeats(s, first, count).empty();
}

SeriesReadings AnalysisInput::ReadingsOver(SeriesId s, size_t first, size_t count) const
{
    SeriesReadings r;
    // subspan needs first + count to lie within the beat span; callers must keep to that.
    r.values = beats.values[s].subspan(first, count);
    r.first = first;
    r.missing = MissingBeats(s, first, count);
    return r;
}

SeriesReadings AnalysisInput::RangeSeriesReadings(SeriesId s) const
{
    const std::span<const float> all = RangeValues(s);
    if (all.empty())
        return {};
    // The pointer difference recovers the range's first beat, e.g. 20 when rangeBeats.first is 20.
    return ReadingsOver(s, size_t(all.data() - beats.values[s].data()), all.size());
}

std::span<const float> AnalysisInput::RangeReadings(SeriesId s, std::vector<float>& scratch) const
{
    const SeriesReadings r = RangeSeriesReadings(s);
    // With nothing missing, scratch is left untouched; otherwise the returned span points into
    // scratch and lasts only as long as scratch is unchanged.
    if (r.missing.empty())
        return r.values;
    scratch.clear();
    r.ForEach([&](float v) { scratch.push_back(v); });
    return scratch;
}

RangeBeats BeatsInRange(std::span<const float> beatTime, const RangeInput& range)
{
    RangeBeats r;
    const int32_t lastBeat = int32_t(beatTime.size()) - 1;
    int32_t first = -1;
    for (int32_t i = 0; i <= lastBeat; ++i)
        if (double(beatTime[size_t(i)]) >= range.rangeStart) {
            first = i;
            break;
        }
    // Either no beat reaches the range start or the recording has no beats; the result is the
    // empty default.
    if (first < 0)
        return r;

    int32_t last = lastBeat;
    // When the range reaches the record end, the last beat of the recording is included.
    if (range.rangeEnd < range.recordDuration) {
        // The end limit is the time of the last selected resampled sample; a
        // beat lying exactly on it is not summed.
        const double endLimit = (double(range.selLastClipped) + 1.0) * range.sampleStep;
        // With selLastClipped 119 and step 0.5 the limit is 60 s, so a beat at 59.9 s is the last
        // one taken and one at 60.0 s is not; if no beat reaches the limit, last stays lastBeat.
        for (int32_t i = 0; i <= lastBeat; ++i)
            if (double(beatTime[size_t(i)]) >= endLimit) {
                last = i - 1;
                break;
            }
    }
    // This is the case where the first beat at or past the limit comes no later than the first
    // beat of the range.
    if (last < first)
        return r;
    r.first = first;
    r.last = last;
    r.count = last - first + 1;
    return r;
}

BeatSpans BeatSpansOf(const TBeatSeries& beats)
{
    // BeatLast -1 gives n = 0; values above MaxBeats are cut to the array capacity.
    const size_t n = size_t(std::clamp<int64_t>(int64_t(beats.BeatLast) + 1, 0, MaxBeats));
    BeatSpans spans;
    spans.time = std::span<const float>(beats.BeatTime.data(), n);
    for (SeriesId s : AllSeries)
        spans.values[s] = std::span<const float>(beats.Series(SeriesNumber(s)).data(), n);
    BeatReadings readings =
        FindBeatReadings(spans.values[SeriesId::SBP], spans.values[SeriesId::MBP],
                         spans.values[SeriesId::DBP], spans.values[SeriesId::PP]);
    const bool missing = std::any_of(readings.missing.begin(), readings.missing.end(),
                                     [](const std::vector<int32_t>& v) { return !v.empty(); });
    // The list is shared only when some series misses a reading, so copies of the input share one
    // list and the common case allocates nothing.
    if (missing)
        spans.readings = std::make_shared<const BeatReadings>(std::move(readings));
    return spans;
}

SampleSpans SampleSpansOf(const TResampledSeries& samples)
{
    // A negative ResCount gives no samples.
    const size_t n = size_t(std::clamp<int64_t>(samples.ResCount, 0, MaxResampled));
    SampleSpans spans;
    for (SeriesId s : AllSeries)
        spans.values[s] = std::span<const float>(samples.Series(SeriesNumber(s)).data(), n);
    spans.step = samples.SampleStep;
    return spans;
}

// zoomed and paging are not copied and keep their default false.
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
    // This has to follow the assignment to in.beats, because it reads the clipped time span.
    in.rangeBeats = BeatsInRange(in.beats.time, range);
    in.segmentLength = segmentLength;
    return in;
}

} // namespace qen
