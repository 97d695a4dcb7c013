/*
 * Computes the beat statistics of the selected time range: summary figures and medians for each
 * series, and per-segment means, SDs and confidence intervals, from which SDANN, SDNN index and
 * SDASD are taken. The pure functions take spans over the beat series and a RangeInput copied from
 * the globals. RangeStatistics runs BeatsInRange, then SummaryOf over the beats found,
 * SegmentStatisticsOf over the whole segments and MediansOf. ComputeStatistics, FindRangeBeats,
 * CountSegments and ComputeMedians read BeatSeries, TimeRange and Resampled and write back into
 * TimeRange, SeriesStatistics and SegmentStatistics. ComputeMedians uses the beat indices that an
 * earlier FindRangeBeats or ComputeStatistics stored.
 */
#include "app/mathpas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/NumText.h"

namespace qen {

namespace {

constexpr double NoMinimumRatio = 99999999.0; // Max./Min. shown when the minimum is 0

// Two-sided critical values of Student's t, as printed in the standard tables.
constexpr std::array<StudentTRow, 68> TTable{{
    {1, 12.706, 63.657}, {2, 4.303, 9.925},  {3, 3.182, 5.841},  {4, 2.776, 4.604},
    {5, 2.571, 4.032},   {6, 2.447, 3.707},  {7, 2.365, 3.499},  {8, 2.306, 3.355},
    {9, 2.262, 3.250},   {10, 2.228, 3.169}, {11, 2.201, 3.106}, {12, 2.179, 3.055},
    {13, 2.160, 3.012},  {14, 2.145, 2.977}, {15, 2.131, 2.947}, {16, 2.120, 2.921},
    {17, 2.110, 2.898},  {18, 2.101, 2.878}, {19, 2.093, 2.861}, {20, 2.086, 2.845},
    {21, 2.080, 2.831},  {22, 2.074, 2.819}, {23, 2.069, 2.807}, {24, 2.064, 2.797},
    {25, 2.060, 2.787},  {26, 2.056, 2.779}, {27, 2.052, 2.771}, {28, 2.048, 2.763},
    {29, 2.045, 2.756},  {30, 2.042, 2.750}, {31, 2.040, 2.744}, {32, 2.037, 2.738},
    {33, 2.035, 2.733},  {34, 2.032, 2.728}, {35, 2.030, 2.724}, {36, 2.028, 2.719},
    {37, 2.026, 2.715},  {38, 2.024, 2.712}, {39, 2.023, 2.708}, {40, 2.021, 2.704},
    {42, 2.018, 2.698},  {44, 2.015, 2.692}, {46, 2.013, 2.687}, {48, 2.011, 2.682},
    {50, 2.009, 2.678},  {52, 2.007, 2.674}, {54, 2.005, 2.670}, {56, 2.003, 2.667},
    {58, 2.002, 2.663},  {60, 2.000, 2.660}, {62, 1.999, 2.657}, {64, 1.998, 2.655},
    {66, 1.997, 2.652},  {68, 1.995, 2.650}, {70, 1.994, 2.648}, {72, 1.993, 2.646},
    {74, 1.993, 2.644},  {76, 1.992, 2.642}, {78, 1.991, 2.640}, {80, 1.990, 2.639},
    {90, 1.987, 2.632},  {100, 1.984, 2.626}, {120, 1.980, 2.617}, {140, 1.977, 2.611},
    {160, 1.975, 2.607}, {180, 1.973, 2.603}, {200, 1.972, 2.601}, {0, 1.96, 2.5758},
}};

// Beats [first, last] of one segment; when the beat times do not run forward,
// only those later than the segment start belong to it (filtered).
struct SegmentBeats {
    int32_t first = 0;
    // With first 0, a last of -1 makes every first..last loop run zero times, so a segment left at
    // its defaults visits no beat.
    int32_t last = -1;
    int32_t count = 0;
    // Set when some beat in first..last is not later than start, so each beat must then be tested
    // before it is used.
    bool filtered = false;
    double start = 0;
};

// Calls f with each beat index of the segment. The unfiltered branch skips the time test because
// every beat in first..last is known to be later than start, so both branches visit exactly count
// beats.
template <typename F>
void ForEachBeat(const SegmentBeats& seg, std::span<const float> time, F&& f)
{
    if (!seg.filtered) {
        for (int32_t i = seg.first; i <= seg.last; ++i)
            f(i);
    } else {
        for (int32_t i = seg.first; i <= seg.last; ++i)
            if (double(time[size_t(i)]) > seg.start)
                f(i);
    }
}

// Walks the beats once for all segments. For segment j (a..b) the beats are
// those later than a, up to the first beat at or after b. With p the first
// beat whose running maximum of the times exceeds a (no earlier beat is later
// than a) and s the first beat at or after b, the segment's beats all lie in
// p..s; both only move forward as a and b grow.
std::vector<SegmentBeats> FindSegmentBeats(std::span<const float> time, const SegmentGrid& grid)
{
    // A negative segment count from the grid gives no segments at all.
    std::vector<SegmentBeats> segs(size_t(std::max<int64_t>(grid.count, 0)));
    const int32_t lastBeat = int32_t(time.size()) - 1;
    constexpr double lowest = -std::numeric_limits<double>::infinity();
    int32_t p = 0, s = 0;
    // The running maxima start at minus infinity, so for the first beat its own time alone decides
    // each test.
    double maxBeforeP = lowest, maxBeforeS = lowest;
    for (size_t j = 0; j < segs.size(); ++j) {
        const double a = grid.Start(int64_t(j));
        const double b = grid.End(int64_t(j));
        // p and s keep their positions from the previous segment and only move forward. Example
        // with times 1, 2, 3, 4, 5 and a segment 2..4: p stops at index 2 (3 > 2) and s at index 3
        // (4 >= 4), so the segment is beats 2..3 with count 2. The beat lying on b is included.
        while (p <= lastBeat && !(std::max(maxBeforeP, double(time[size_t(p)])) > a)) {
            maxBeforeP = std::max(maxBeforeP, double(time[size_t(p)]));
            ++p;
        }
        while (s <= lastBeat && !(std::max(maxBeforeS, double(time[size_t(s)])) >= b)) {
            maxBeforeS = std::max(maxBeforeS, double(time[size_t(s)]));
            ++s;
        }
        SegmentBeats& seg = segs[j];
        seg.start = a;
        // No beat's running maximum exceeds a, so the segment keeps count 0 and the empty
        // first..last of its defaults.
        if (p > lastBeat)
            continue; // no beat after a: empty
        seg.first = p;
        // An s past the end means no beat reaches b, so the segment runs on to the last beat.
        seg.last = std::min(s, lastBeat); // the scan ends at the last beat
        int32_t count = 0;
        for (int32_t i = seg.first; i <= seg.last; ++i)
            if (double(time[size_t(i)]) > a)
                ++count;
        seg.count = count;
        // Example with times 1, 5, 2, 6 and a segment 3..6: p = 1 and s = 3, so the beats 5, 2 and
        // 6 are spanned. Only 5 and 6 are later than 3, so count is 2 against a span of 3 and
        // filtered is set.
        seg.filtered = count != seg.last - seg.first + 1;
    }
    return segs;
}

} // namespace

// ---- Inputs ----------------------------------------------------------------

BeatSpans BeatSpansOf(const TBeatSeries& beats)
{
    // Takes BeatLast + 1 beats, clamped to 0..MaxBeats, so a BeatLast of -1 gives empty spans.
    const size_t n = size_t(std::clamp<int64_t>(int64_t(beats.BeatLast) + 1, 0, MaxBeats));
    BeatSpans spans;
    spans.time = std::span<const float>(beats.BeatTime.data(), n);
    // Series are numbered from 1, so values[0] holds series 1.
    for (int k = 1; k <= SeriesCount; ++k)
        spans.values[size_t(k - 1)] = std::span<const float>(beats.Series(k).data(), n);
    return spans;
}

RangeInput RangeInputOf(const TTimeRange& range, double sampleStep)
{
    RangeInput in;
    in.rangeStart = range.RangeStart;
    in.rangeEnd = range.RangeEnd;
    in.recordDuration = range.RecordDuration;
    in.selLastClipped = range.SelLastClipped;
    in.sampleStep = sampleStep;
    return in;
}

// ---- Student t -------------------------------------------------------------

const std::array<StudentTRow, 68>& StudentTTable() { return TTable; }

// n is the number of values and the degrees of freedom are n - 1. Fewer than two values give a
// default StudentTValues.
StudentTValues StudentT(int64_t n)
{
    if (n < 2)
        return {};
    const int64_t df = n - 1;
    // Every df above 200 takes the last row, whose df of 0 keeps it out of the search below.
    if (df > 200)
        return {TTable.back().t95, TTable.back().t99};
    // The last finite row whose df is not above ours.
    const auto finiteEnd = TTable.end() - 1;
    // upper_bound finds the first row whose df is above ours. df is at least 1, equal to the first
    // row's, so it is never begin() and it - 1 is valid. Example: df 41 lies between rows 40 and
    // 42, so row 40 (2.021, 2.704) is used.
    const auto it = std::upper_bound(TTable.begin(), finiteEnd, df,
                                     [](int64_t d, const StudentTRow& r) { return d < r.df; });
    const StudentTRow& row = *(it - 1);
    return {row.t95, row.t99};
}

// ---- Beats of the range ----------------------------------------------------

RangeBeats BeatsInRange(std::span<const float> beatTime, const RangeInput& range)
{
    // first is the first beat at or after rangeStart. last is the beat before the first one at or
    // after the end limit, or the last beat when the range reaches the end of the record.
    RangeBeats r;
    const int32_t lastBeat = int32_t(beatTime.size()) - 1;
    int32_t first = -1;
    for (int32_t i = 0; i <= lastBeat; ++i)
        if (double(beatTime[size_t(i)]) >= range.rangeStart) {
            first = i;
            break;
        }
    // No beat at or after the start gives an empty result.
    if (first < 0)
        return r;

    int32_t last = lastBeat;
    if (range.rangeEnd < range.recordDuration) {
        // The end limit is the time of the last selected resampled sample; a
        // beat lying exactly on it is not summed.
        const double endLimit = (double(range.selLastClipped) + 1.0) * range.sampleStep;
        // Example: selLastClipped 999 and sampleStep 0.004 give an end limit of 4.0, so a beat at
        // 4.0 ends the range and is not counted. The scan starts at beat 0, not at first.
        for (int32_t i = 0; i <= lastBeat; ++i)
            if (double(beatTime[size_t(i)]) >= endLimit) {
                last = i - 1;
                break;
            }
    }
    // All beats before the end limit lie before the start.
    if (last < first)
        return r;
    r.first = first;
    r.last = last;
    r.count = last - first + 1;
    return r;
}

// ---- Summary statistics ----------------------------------------------------

SeriesSummary SummaryOf(std::span<const float> values)
{
    // count is set even for no values, and the other figures then keep their defaults.
    SeriesSummary s;
    const size_t n = values.size();
    s.count = double(n);
    if (n == 0)
        return s;

    // Extremes compare the single-precision values, starting from the first.
    float mx = values[0], mn = values[0];
    double sum = 0;
    for (const float v : values) {
        if (v > mx)
            mx = v;
        if (v < mn)
            mn = v;
        sum += v;
    }
    s.max = mx;
    s.min = mn;
    // A minimum of zero gives NoMinimumRatio instead of a division by zero.
    s.maxMin = mn == 0.0f ? NoMinimumRatio : double(mx) / double(mn);
    s.range = double(mx) - double(mn);
    s.mean = sum / double(n);
    if (n < 2)
        return s;

    // Successive differences telescope, so their mean is known before the pass.
    const double pairs = double(n - 1);
    // Example: values 800, 810, 790 give differences 10 and -20, and their mean is (790 - 800) / 2
    // = -5.
    const double diffMean = (double(values[n - 1]) - double(values[0])) / pairs;
    double squares = 0, absDiffs = 0, diffSquares = 0, diffDevSquares = 0;
    double prev = values[0];
    // The loop starts at the second value, so the first value's deviation is added here.
    squares = (prev - s.mean) * (prev - s.mean);
    for (size_t i = 1; i < n; ++i) {
        const double v = values[i];
        const double dev = v - s.mean;
        squares += dev * dev;
        const double d = v - prev;
        absDiffs += std::fabs(d);
        diffSquares += d * d;
        diffDevSquares += (d - diffMean) * (d - diffMean);
        prev = v;
    }
    s.msd = absDiffs / pairs;
    // Example, for 800, 810, 790: mean 800, squares 200, variance 100, SD 10, SE 5.774, MSD 15 and
    // RMSSD sqrt(250) = 15.81. StudentT(3) uses df 2, so CI95 = 5.774 * 4.303 = 24.84.
    s.variance = squares / pairs;
    s.sd = std::sqrt(s.variance);
    s.se = s.sd / std::sqrt(double(n));
    const StudentTValues t = StudentT(int64_t(n));
    s.ci95 = s.se * t.t95;
    s.ci99 = s.se * t.t99;
    // When the mean is zero, cv is not set.
    if (s.mean != 0.0)
        s.cv = 100.0 * s.sd / s.mean;
    s.rmssd = std::sqrt(diffSquares / pairs);
    // SDSD is the SD of the n - 1 differences, divided by n - 2, so it needs three values.
    // Example: 225 + 225 = 450 gives sqrt(450) = 21.21.
    if (n >= 3)
        s.sdsd = std::sqrt(diffDevSquares / double(n - 2));
    return s;
}

// For an even count the upper of the two middle values is returned, not their mean: with four
// values it is element 2 of the sorted order. work is scratch that the caller reuses, so it
// allocates only once.
double MedianOf(std::span<const float> values, std::vector<float>& work)
{
    if (values.empty())
        return NotComputable();
    work.assign(values.begin(), values.end());
    const auto mid = work.begin() + std::ptrdiff_t(work.size() / 2);
    std::nth_element(work.begin(), mid, work.end());
    return *mid;
}

// ---- Segment statistics ----------------------------------------------------

SegmentStatisticsResult SegmentStatisticsOf(const BeatSpans& beats, const SegmentGrid& grid)
{
    SegmentStatisticsResult r;
    r.grid = grid;
    const std::vector<SegmentBeats> segs = FindSegmentBeats(beats.time, grid);
    const size_t N = segs.size();

    r.beatCount.resize(N);
    std::vector<StudentTValues> t(N);
    for (size_t j = 0; j < N; ++j) {
        r.beatCount[j] = segs[j].count;
        // Segments with fewer than two beats get the default t values, which are never used.
        t[j] = StudentT(segs[j].count);
        if (segs[j].count >= 2)
            ++r.usableSegments;
    }
    // Needs at least two segments that each have two or more beats.
    r.available = r.usableSegments >= 2;

    for (size_t k = 0; k < size_t(SeriesCount); ++k) {
        const std::span<const float> v = beats.values[k];
        SegmentSeries& out = r.series[k];
        // Every entry starts as NotComputable, so segments skipped below keep that value.
        out.mean.assign(N, NotComputable());
        out.sd.assign(N, NotComputable());
        out.se.assign(N, NotComputable());
        out.ci95.assign(N, NotComputable());
        out.ci99.assign(N, NotComputable());

        for (size_t j = 0; j < N; ++j) {
            const SegmentBeats& seg = segs[j];
            if (seg.count == 0)
                continue;
            double sum = 0;
            ForEachBeat(seg, beats.time, [&](int32_t i) { sum += v[size_t(i)]; });
            const double mean = sum / double(seg.count);
            out.mean[j] = mean;
            // A single beat gives a mean but no SD, SE or interval.
            if (seg.count < 2)
                continue;
            double squares = 0;
            ForEachBeat(seg, beats.time, [&](int32_t i) {
                const double dev = double(v[size_t(i)]) - mean;
                squares += dev * dev;
            });
            // Example: segment values 800 and 820 give mean 810, squares 200 and SD sqrt(200 / 1)
            // = 14.14.
            const double sd = std::sqrt(squares / double(seg.count - 1));
            out.sd[j] = sd;
            out.se[j] = sd / std::sqrt(double(seg.count));
            out.ci95[j] = out.se[j] * t[j].t95;
            out.ci99[j] = out.se[j] * t[j].t99;
        }

        // SDANN over the segments that have a mean; SDNN index and SDASD over
        // those with an SD (at least two beats).
        SegmentIndices& idx = r.indices[k];
        double meanSum = 0, sdSum = 0;
        int64_t withMean = 0, withSD = 0;
        for (size_t j = 0; j < N; ++j) {
            if (segs[j].count >= 1) {
                meanSum += out.mean[j];
                ++withMean;
            }
            if (segs[j].count >= 2) {
                sdSum += out.sd[j];
                ++withSD;
            }
        }
        // SDANN is the SD of the segment means around their average, divided by the count minus
        // one. Example: means 800 and 820 give sqrt(200) = 14.14.
        if (withMean >= 2) {
            const double m = meanSum / double(withMean);
            double squares = 0;
            for (size_t j = 0; j < N; ++j)
                if (segs[j].count >= 1)
                    squares += (out.mean[j] - m) * (out.mean[j] - m);
            idx.sdann = std::sqrt(squares / double(withMean - 1));
        }
        // The SDNN index is the mean of the segment SDs, and SDASD is their SD around that mean.
        if (withSD >= 1)
            idx.sdnnIndex = sdSum / double(withSD);
        if (withSD >= 2) {
            double squares = 0;
            for (size_t j = 0; j < N; ++j)
                if (segs[j].count >= 2)
                    squares += (out.sd[j] - idx.sdnnIndex) * (out.sd[j] - idx.sdnnIndex);
            idx.sdasd = std::sqrt(squares / double(withSD - 1));
        }
    }
    return r;
}

// ---- The whole computation -------------------------------------------------

std::array<double, SeriesCount> MediansOf(const BeatSpans& beats, const RangeBeats& range)
{
    std::array<double, SeriesCount> medians;
    medians.fill(NotComputable());
    // Indices left by an earlier range may not fit this recording.
    const int64_t first = std::max<int64_t>(range.first, 0);
    const int64_t last = std::min<int64_t>(range.last, int64_t(beats.time.size()) - 1);
    if (last < first)
        return medians;
    std::vector<float> work;
    work.reserve(size_t(last - first + 1));
    for (size_t k = 0; k < size_t(SeriesCount); ++k)
        medians[k] = MedianOf(beats.values[k].subspan(size_t(first), size_t(last - first + 1)), work);
    return medians;
}

StatisticsResult RangeStatistics(const BeatSpans& beats, const RangeInput& range,
                                 int32_t segmentLength)
{
    StatisticsResult r;
    r.beats = BeatsInRange(beats.time, range);
    for (size_t k = 0; k < size_t(SeriesCount); ++k)
        r.summary[k] = SummaryOf(beats.values[k].subspan(size_t(r.beats.first), size_t(r.beats.count)));
    // The segments come from the range's start and end, not from the beats found. FindSegmentBeats
    // then finds each segment's beats again from the times.
    r.segments = SegmentStatisticsOf(
        beats, WholeSegments(range.rangeStart, range.rangeEnd, segmentLength));
    r.median = MediansOf(beats, r.beats);
    return r;
}

// ---- Steps over the globals ------------------------------------------------

namespace {

void StoreRangeBeats(const RangeBeats& b)
{
    TimeRange.RangeFirstBeat = b.first;
    TimeRange.RangeLastBeat = b.last;
    TimeRange.RangeBeatCount = b.count;
}

void StoreMedians(const std::array<double, SeriesCount>& medians)
{
    // StatMedian is indexed from 1, while medians is indexed from 0.
    for (int k = 1; k <= SeriesCount; ++k)
        SeriesStatistics.StatMedian[size_t(k)] = medians[size_t(k - 1)];
}

} // namespace

// Stores only the range's beat indices and leaves every statistic untouched.
void FindRangeBeats()
{
    StoreRangeBeats(BeatsInRange(BeatSpansOf(BeatSeries).time,
                                 RangeInputOf(TimeRange, Resampled.SampleStep)));
}

// Refreshes the stored range beats as a side effect, then counts the whole segments of the given
// length in the range, capped at the int32 maximum.
int32_t CountSegments(int32_t length)
{
    FindRangeBeats();
    const SegmentGrid g = WholeSegments(TimeRange.RangeStart, TimeRange.RangeEnd, length);
    return int32_t(std::min<int64_t>(g.count, std::numeric_limits<int32_t>::max()));
}

void ComputeStatistics()
{
    // The segment length comes from the global SegmentLength.
    StatisticsResult r = RangeStatistics(BeatSpansOf(BeatSeries),
                                         RangeInputOf(TimeRange, Resampled.SampleStep), SegmentLength);
    StoreRangeBeats(r.beats);
    SampleCountText = FormatFixed(double(r.beats.count), 0);

    TSeriesStatistics& st = SeriesStatistics;
    SegmentStatisticsResult& seg = r.segments;
    for (int k = 1; k <= SeriesCount; ++k) {
        // s indexes the globals from 1, and i indexes the results from 0.
        const size_t s = size_t(k), i = size_t(k - 1);
        const SeriesSummary& m = r.summary[i];
        st.StatCount[s] = m.count;
        st.StatMax[s] = m.max;
        st.StatMin[s] = m.min;
        st.StatMaxMin[s] = m.maxMin;
        st.StatRange[s] = m.range;
        st.StatMean[s] = m.mean;
        st.StatMSD[s] = m.msd;
        st.StatVariance[s] = m.variance;
        st.StatSD[s] = m.sd;
        st.StatSE[s] = m.se;
        st.StatCI95[s] = m.ci95;
        st.StatCI99[s] = m.ci99;
        st.StatCV[s] = m.cv;
        st.StatRMSSD[s] = m.rmssd;
        st.StatSDSD[s] = m.sdsd;
        st.StatSDANN[s] = seg.indices[i].sdann;
        st.StatSDNNIndex[s] = seg.indices[i].sdnnIndex;
        st.StatSDASD[s] = seg.indices[i].sdasd;

        // The segment vectors are moved out of r, a local that is discarded afterwards.
        SegmentStatistics.SegMean[s] = std::move(seg.series[i].mean);
        SegmentStatistics.SegSD[s] = std::move(seg.series[i].sd);
        SegmentStatistics.SegSE[s] = std::move(seg.series[i].se);
        SegmentStatistics.SegCI95[s] = std::move(seg.series[i].ci95);
        SegmentStatistics.SegCI99[s] = std::move(seg.series[i].ci99);
    }
    // Elements 1 and 2 (RRI and the blood-pressure side) carry the count.
    st.StatSegCount[1] = st.StatSegCount[2] = double(seg.grid.count);
    SegmentsAvail = seg.available;
    // With no segments, both last-segment beat counts keep their earlier values.
    if (!seg.beatCount.empty()) {
        TimeRange.SegmentBeatCount = seg.beatCount.back();
        SegmentStatistics.LastSegBeatCount = seg.beatCount.back();
    }
    StoreMedians(r.median);
}

// Uses the RangeFirstBeat and RangeLastBeat stored by FindRangeBeats or ComputeStatistics, which
// MediansOf clamps to the current beats.
void ComputeMedians()
{
    RangeBeats b;
    b.first = TimeRange.RangeFirstBeat;
    b.last = TimeRange.RangeLastBeat;
    StoreMedians(MediansOf(BeatSpansOf(BeatSeries), b));
}

} // namespace qen
