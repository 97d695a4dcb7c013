#pragma once
// What every analysis computation reads of a recording, in one shape: the
// beat series and the resampled series of the whole recording, the analysed
// range with the beats it holds, and the segment length. The adapter
// CurrentAnalysisInput() (state/CurrentInput.h) makes it from the loaded
// recording and the range the main window published; the computations (statistics engine,
// histogram, Poincare, trend, spectra) take it and nothing of the globals.
//
// The spans look into the arrays they were made from: an input made from
// the globals is valid until the next load.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/DataTypes.h"

namespace qen
{

// The five series, in the order every table shows them.
enum class SeriesId : uint8_t { RRI, SBP, MBP, DBP, PP };

inline constexpr std::array<SeriesId, SeriesCount> AllSeries = {
    SeriesId::RRI, SeriesId::SBP, SeriesId::MBP, SeriesId::DBP, SeriesId::PP};

// The number of a series in the 1-based tables of the global data
// (StatMean[k], BeatSeries.Series(k), SeriesTitles[k]): 1 RRI .. 5 PP.
constexpr int SeriesNumber(SeriesId s)
{
    return int(s) + 1;
}
// The series of a 1-based number.
constexpr SeriesId SeriesOfNumber(int k)
{
    return SeriesId(k - 1);
}
// Blood-pressure series bp (1 SBP .. 4 PP, as SelectedBP and BPNames count
// them).
constexpr SeriesId BloodPressureSeries(int bp)
{
    return SeriesId(bp);
}
// BPNames[BloodPressureNumber(s)] names a blood-pressure series.
constexpr int BloodPressureNumber(SeriesId s)
{
    return int(s);
}

// One value per series, indexed by SeriesId.
template <typename T> struct PerSeries {
    std::array<T, SeriesCount> values{};

    T& operator[](SeriesId s) { return values[size_t(s)]; }
    const T& operator[](SeriesId s) const { return values[size_t(s)]; }
    auto begin() { return values.begin(); }
    auto end() { return values.end(); }
    auto begin() const { return values.begin(); }
    auto end() const { return values.end(); }
    friend bool operator==(const PerSeries&, const PerSeries&) = default;
};

// The beats of a recording that miss a reading of each series
// (model/Readings.h), found once when the spans are made, so that the
// computations neither check nor copy beat by beat. Missing readings are
// rare, so a list of them is small and cheap to make.
struct BeatReadings {
    // Per series, the beats without a reading in ascending order; empty for
    // RRI and for every series that misses none.
    PerSeries<std::vector<int32_t>> missing;
};

// The missing readings of a recording from its four pressure series (of one
// length).
BeatReadings FindBeatReadings(std::span<const float> sbp, std::span<const float> mbp,
                              std::span<const float> dbp, std::span<const float> pp);

// The beat series of a recording over beats 0..BeatLast.
struct BeatSpans {
    std::span<const float> time; // s
    PerSeries<std::span<const float>> values;
    // Null where no series misses a reading.
    std::shared_ptr<const BeatReadings> readings;
};

// Values of one series over some beats, and which of them miss a reading.
struct SeriesReadings {
    std::span<const float> values;
    size_t first = 0;                 // the beat of values[0]
    std::span<const int32_t> missing; // beats without a reading, ascending
    size_t Count() const { return values.size() - missing.size(); }
    // Calls f(from, to) for every run values[from..to-1] of readings between
    // the missing ones, in beat order (empty runs left out).
    template <typename F> void ForEachRun(F&& f) const
    {
        size_t from = 0;
        for (const int32_t beat : missing) {
            const size_t m = size_t(beat) - first;
            if (m > from)
                f(from, m);
            from = m + 1;
        }
        if (from < values.size())
            f(from, values.size());
    }
    // Calls f(value) for each reading, in beat order.
    template <typename F> void ForEach(F&& f) const
    {
        ForEachRun([&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                f(values[i]);
        });
    }
};

// The resampled series: sample i lies at (i + 1) * step s.
struct SampleSpans {
    PerSeries<std::span<const float>> values;
    double step = 0.5; // s
};

// The published range.
struct RangeInput {
    double rangeStart = 0;      // s
    double rangeEnd = 0;        // s
    double rangeEndClipped = 0; // s, the end limited to the record
    double recordDuration = 0;  // s
    int32_t selFirst = 0;       // resampled samples of the selection
    int32_t selLast = 0;
    int32_t selLastClipped = 0; // the last one inside the record
    int32_t selCount = 0;       // samples of the selection inside the record
    double sampleStep = 0.5;    // s
    bool zoomed = false, paging = false;
};

// The beats summed over the range: first..last, count = last - first + 1.
// An empty range has first 0, last -1 and count 0, so a loop from first to
// last takes nothing.
struct RangeBeats {
    int32_t first = 0;
    int32_t last = -1;
    int32_t count = 0;
};

// Beats from the first one at or after the range start up to the last one
// before the end limit: the last resampled sample of the selection, or the
// record's last beat (included) when the range reaches the record end.
RangeBeats BeatsInRange(std::span<const float> beatTime, const RangeInput& range);

struct AnalysisInput {
    BeatSpans beats;           // the whole recording
    SampleSpans samples;       // the whole record
    RangeInput range;          // what is analysed
    RangeBeats rangeBeats;     // the beats of the range
    int32_t segmentLength = 0; // s

    // One series over the beats of the range, and their times (beats
    // outside the recording left out).
    std::span<const float> RangeValues(SeriesId s) const;
    std::span<const float> RangeTimes() const;
    // One resampled series over the selection inside the record
    // (samples selFirst..selLastClipped).
    std::span<const float> SelectedSamples(SeriesId s) const;

    // Missing readings (model/Readings.h): the computations leave them out of
    // their series. Whether beat i (an index of beats) has a reading of s.
    bool IsReading(SeriesId s, size_t i) const;
    // Whether beats first..first + count - 1 miss a reading of s.
    bool HasMissingReadings(SeriesId s, size_t first, size_t count) const;
    // How many of beats first..first + count - 1 have a reading of s.
    size_t ReadingCount(SeriesId s, size_t first, size_t count) const;
    // The beats among first..first + count - 1 that miss a reading of s.
    std::span<const int32_t> MissingBeats(SeriesId s, size_t first, size_t count) const;
    // Series s over beats first..first + count - 1 with its missing readings.
    SeriesReadings ReadingsOver(SeriesId s, size_t first, size_t count) const;
    // The same over the beats of the range.
    SeriesReadings RangeSeriesReadings(SeriesId s) const;
    // The readings of s over the beats of the range: RangeValues(s) itself
    // when none is missing, else a copy without the missing ones in scratch.
    std::span<const float> RangeReadings(SeriesId s, std::vector<float>& scratch) const;
};

// Views of a recording, clipped to the arrays' capacity, with its readings.
BeatSpans BeatSpansOf(const TBeatSeries& beats);
SampleSpans SampleSpansOf(const TResampledSeries& samples);
RangeInput RangeInputOf(const TTimeRange& range, double sampleStep);

// The input over the given recording and range; the beats of the range are
// found as FindRangeBeats finds them.
AnalysisInput MakeAnalysisInput(const TBeatSeries& beats, const TResampledSeries& samples,
                                const RangeInput& range, int32_t segmentLength);

} // namespace qen
