#include "statistics/mathpas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace qen
{

namespace
{

constexpr double NoMinimumRatio = 99999999.0; // Max./Min. shown when the minimum is 0

// Two-sided critical values of Student's t, as printed in the standard tables.
constexpr std::array<StudentTRow, 68> TTable{{
    {1, 12.706, 63.657}, {2, 4.303, 9.925},   {3, 3.182, 5.841},   {4, 2.776, 4.604},
    {5, 2.571, 4.032},   {6, 2.447, 3.707},   {7, 2.365, 3.499},   {8, 2.306, 3.355},
    {9, 2.262, 3.250},   {10, 2.228, 3.169},  {11, 2.201, 3.106},  {12, 2.179, 3.055},
    {13, 2.160, 3.012},  {14, 2.145, 2.977},  {15, 2.131, 2.947},  {16, 2.120, 2.921},
    {17, 2.110, 2.898},  {18, 2.101, 2.878},  {19, 2.093, 2.861},  {20, 2.086, 2.845},
    {21, 2.080, 2.831},  {22, 2.074, 2.819},  {23, 2.069, 2.807},  {24, 2.064, 2.797},
    {25, 2.060, 2.787},  {26, 2.056, 2.779},  {27, 2.052, 2.771},  {28, 2.048, 2.763},
    {29, 2.045, 2.756},  {30, 2.042, 2.750},  {31, 2.040, 2.744},  {32, 2.037, 2.738},
    {33, 2.035, 2.733},  {34, 2.032, 2.728},  {35, 2.030, 2.724},  {36, 2.028, 2.719},
    {37, 2.026, 2.715},  {38, 2.024, 2.712},  {39, 2.023, 2.708},  {40, 2.021, 2.704},
    {42, 2.018, 2.698},  {44, 2.015, 2.692},  {46, 2.013, 2.687},  {48, 2.011, 2.682},
    {50, 2.009, 2.678},  {52, 2.007, 2.674},  {54, 2.005, 2.670},  {56, 2.003, 2.667},
    {58, 2.002, 2.663},  {60, 2.000, 2.660},  {62, 1.999, 2.657},  {64, 1.998, 2.655},
    {66, 1.997, 2.652},  {68, 1.995, 2.650},  {70, 1.994, 2.648},  {72, 1.993, 2.646},
    {74, 1.993, 2.644},  {76, 1.992, 2.642},  {78, 1.991, 2.640},  {80, 1.990, 2.639},
    {90, 1.987, 2.632},  {100, 1.984, 2.626}, {120, 1.980, 2.617}, {140, 1.977, 2.611},
    {160, 1.975, 2.607}, {180, 1.973, 2.603}, {200, 1.972, 2.601}, {0, 1.96, 2.5758},
}};

using SegmentBeats = StatisticsWorkspace::SegmentBeats;
using PerCount = StatisticsWorkspace::PerCount;

template <typename F>
void ForEachBeat(const SegmentBeats& seg, double start, std::span<const float> time, F&& f)
{
    if (!seg.filtered) {
        for (int32_t i = seg.first; i <= seg.last; ++i)
            f(i);
    } else {
        for (int32_t i = seg.first; i <= seg.last; ++i)
            if (double(time[size_t(i)]) > start)
                f(i);
    }
}

// Walks the beats once for all segments, in segment order. For segment a..b
// the beats are those later than a, up to the first beat at or after b. With
// p the first beat whose running maximum of the times exceeds a (no earlier
// beat is later than a) and s the first beat at or after b, the segment's
// beats all lie in p..s; both only move forward as a and b grow.
class SegmentWalker
{
  public:
    explicit SegmentWalker(std::span<const float> time)
        : time_(time), lastBeat_(int32_t(time.size()) - 1)
    {
    }

    SegmentBeats Next(double a, double b)
    {
        while (p_ <= lastBeat_ && !(std::max(maxBeforeP_, At(p_)) > a)) {
            maxBeforeP_ = std::max(maxBeforeP_, At(p_));
            ++p_;
        }
        while (s_ <= lastBeat_ && !(std::max(maxBeforeS_, At(s_)) >= b)) {
            maxBeforeS_ = std::max(maxBeforeS_, At(s_));
            ++s_;
        }
        SegmentBeats seg;
        if (p_ > lastBeat_)
            return seg; // no beat after a
        seg.first = p_;
        seg.last = std::min(s_, lastBeat_); // the scan ends at the last beat
        int32_t count = 0;
        for (int32_t i = seg.first; i <= seg.last; ++i)
            if (At(i) > a)
                ++count;
        seg.count = count;
        seg.filtered = count != seg.last - seg.first + 1;
        return seg;
    }

  private:
    double At(int32_t i) const { return time_[size_t(i)]; }

    std::span<const float> time_;
    int32_t lastBeat_;
    int32_t p_ = 0, s_ = 0;
    double maxBeforeP_ = -std::numeric_limits<double>::infinity();
    double maxBeforeS_ = -std::numeric_limits<double>::infinity();
};

// Sortable integer key of a float: ascending keys for ascending values.
uint32_t OrderKey(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

float FromOrderKey(uint32_t key)
{
    const uint32_t bits = (key & 0x80000000u) ? (key & 0x7fffffffu) : ~key;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Statistics of a series' readings; the successive differences only between
// neighbouring beats that both have one. Plain sums: this path serves only
// series that miss readings.
SeriesSummary SummaryOfReadings(const SeriesReadings& r)
{
    SeriesSummary s;
    const std::span<const float> values = r.values;
    size_t count = 0;
    float mx = 0, mn = 0;
    double sum = 0;
    r.ForEach([&](float v) {
        mx = count == 0 ? v : std::max(mx, v);
        mn = count == 0 ? v : std::min(mn, v);
        sum += v;
        ++count;
    });
    s.count = double(count);
    if (count == 0)
        return s;
    s.max = mx;
    s.min = mn;
    s.maxMin = mn == 0.0f ? NoMinimumRatio : double(mx) / double(mn);
    s.range = double(mx) - double(mn);
    s.mean = sum / double(count);
    if (count < 2)
        return s;

    double squares = 0, diffSum = 0, absDiffs = 0, diffSquares = 0;
    size_t pairs = 0;
    r.ForEachRun([&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const double v = values[i];
            squares += (v - s.mean) * (v - s.mean);
            if (i > from) {
                const double d = v - double(values[i - 1]);
                diffSum += d;
                absDiffs += std::fabs(d);
                diffSquares += d * d;
                ++pairs;
            }
        }
    });
    s.variance = squares / double(count - 1);
    s.sd = std::sqrt(s.variance);
    s.se = s.sd / std::sqrt(double(count));
    const StudentTValues t = StudentT(int64_t(count));
    s.ci95 = s.se * t.t95;
    s.ci99 = s.se * t.t99;
    if (s.mean != 0.0)
        s.cv = 100.0 * s.sd / s.mean;
    if (pairs == 0)
        return s;
    s.msd = absDiffs / double(pairs);
    s.rmssd = std::sqrt(diffSquares / double(pairs));
    if (pairs >= 2) {
        const double diffMean = diffSum / double(pairs);
        double diffDevSquares = 0;
        r.ForEachRun([&](size_t from, size_t to) {
            for (size_t i = from + 1; i < to; ++i) {
                const double d = double(values[i]) - double(values[i - 1]) - diffMean;
                diffDevSquares += d * d;
            }
        });
        s.sdsd = std::sqrt(diffDevSquares / double(pairs - 1));
    }
    return s;
}

} // namespace

// ---- Student t -------------------------------------------------------------

const std::array<StudentTRow, 68>& StudentTTable()
{
    return TTable;
}

StudentTValues StudentT(int64_t n)
{
    if (n < 2)
        return {};
    const int64_t df = n - 1;
    if (df > 200)
        return {TTable.back().t95, TTable.back().t99};
    // The last finite row whose df is not above ours.
    const auto finiteEnd = TTable.end() - 1;
    const auto it = std::upper_bound(TTable.begin(), finiteEnd, df,
                                     [](int64_t d, const StudentTRow& r) { return d < r.df; });
    const StudentTRow& row = *(it - 1);
    return {row.t95, row.t99};
}

// ---- Beats of the range ----------------------------------------------------

// ---- Summary statistics ----------------------------------------------------

SeriesSummary SummaryOf(std::span<const float> values)
{
    SeriesSummary s;
    const size_t n = values.size();
    s.count = double(n);
    if (n == 0)
        return s;

    // Extremes compare the single-precision values, starting from the first.
    // Sums run in two interleaved lanes, which also halves their rounding.
    float mx = values[0], mn = values[0];
    double sum[2] = {0, 0};
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const float a = values[i], b = values[i + 1];
        mx = std::max(mx, std::max(a, b));
        mn = std::min(mn, std::min(a, b));
        sum[0] += a;
        sum[1] += b;
    }
    if (i < n) {
        mx = std::max(mx, values[i]);
        mn = std::min(mn, values[i]);
        sum[0] += values[i];
    }
    s.max = mx;
    s.min = mn;
    s.maxMin = mn == 0.0f ? NoMinimumRatio : double(mx) / double(mn);
    s.range = double(mx) - double(mn);
    s.mean = (sum[0] + sum[1]) / double(n);
    if (n < 2)
        return s;

    // Successive differences d telescope, so their mean is known before the pass.
    const double pairs = double(n - 1);
    const double diffMean = (double(values[n - 1]) - double(values[0])) / pairs;
    const double mean = s.mean;
    double sq[2] = {0, 0}, ad[2] = {0, 0}, dd[2] = {0, 0}, dv[2] = {0, 0};
    auto add = [&](int lane, size_t k) {
        const double v = values[k];
        const double d = v - double(values[k - 1]);
        sq[lane] += (v - mean) * (v - mean);
        ad[lane] += std::fabs(d);
        dd[lane] += d * d;
        dv[lane] += (d - diffMean) * (d - diffMean);
    };
    sq[0] = (double(values[0]) - mean) * (double(values[0]) - mean);
    i = 1;
    for (; i + 1 < n; i += 2) {
        add(0, i);
        add(1, i + 1);
    }
    if (i < n)
        add(0, i);
    const double squares = sq[0] + sq[1], absDiffs = ad[0] + ad[1];
    const double diffSquares = dd[0] + dd[1], diffDevSquares = dv[0] + dv[1];
    s.msd = absDiffs / pairs;
    s.variance = squares / pairs;
    s.sd = std::sqrt(s.variance);
    s.se = s.sd / std::sqrt(double(n));
    const StudentTValues t = StudentT(int64_t(n));
    s.ci95 = s.se * t.t95;
    s.ci99 = s.se * t.t99;
    if (s.mean != 0.0)
        s.cv = 100.0 * s.sd / s.mean;
    s.rmssd = std::sqrt(diffSquares / pairs);
    if (n >= 3)
        s.sdsd = std::sqrt(diffDevSquares / double(n - 2));
    return s;
}

SeriesSummary RangeSummaryOf(const AnalysisInput& in, SeriesId k)
{
    const SeriesReadings r = in.RangeSeriesReadings(k);
    return r.missing.empty() ? SummaryOf(r.values) : SummaryOfReadings(r);
}

double MedianOf(std::span<const float> values, std::vector<uint32_t>& work)
{
    const size_t n = values.size();
    if (n == 0)
        return NotComputable();
    // Radix selection on the sortable keys: the high 16 bits of the wanted
    // key from a histogram of all keys, then the low 16 bits from a histogram
    // of the few keys that share them. Two passes instead of a sort.
    // work holds the keys, then a histogram of 65536 counts.
    work.resize(n + 65536);
    const std::span<uint32_t> histogram(work.data() + n, 65536);
    std::fill(histogram.begin(), histogram.end(), 0u);
    for (size_t i = 0; i < n; ++i) {
        work[i] = OrderKey(values[i]);
        ++histogram[work[i] >> 16];
    }
    size_t rank = n / 2; // zero-based position in ascending order
    uint32_t high = 0;
    while (rank >= histogram[high]) {
        rank -= histogram[high];
        ++high;
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        work[kept] = work[i];
        kept += (work[i] >> 16) == high; // no branch to mispredict
    }
    std::fill(histogram.begin(), histogram.end(), 0u);
    for (size_t i = 0; i < kept; ++i)
        ++histogram[work[i] & 0xffffu];
    uint32_t low = 0;
    while (rank >= histogram[low]) {
        rank -= histogram[low];
        ++low;
    }
    return FromOrderKey(high << 16 | low);
}

// ---- Segment statistics ----------------------------------------------------

void SegmentStatisticsOf(const AnalysisInput& in, SegmentStatisticsResult& r,
                         StatisticsWorkspace& ws)
{
    const BeatSpans& beats = in.beats;
    const SegmentGrid grid =
        WholeSegments(in.range.rangeStart, in.range.rangeEnd, in.segmentLength);
    r.grid = grid;
    const size_t N = size_t(std::max<int64_t>(grid.count, 0));
    // resize keeps the storage of an earlier computation: no fresh pages to fault in.
    r.beatCount.resize(N);
    for (SegmentSeries& out : r.series)
        for (std::vector<double>* v : {&out.mean, &out.sd, &out.se, &out.ci95, &out.ci99})
            v->resize(N);
    r.usableSegments = 0;

    // The beats of every segment, found in one walk.
    std::vector<SegmentBeats>& segs = ws.segments;
    segs.resize(N);
    SegmentWalker walker(beats.time);
    int32_t mostBeats = 0;
    int32_t spanFirst = 0, spanLast = -1; // the beats all segments touch
    for (size_t j = 0; j < N; ++j) {
        // Kept in registers and stored field by field: a copy of the whole
        // record goes through the stack and stalls on reading it back.
        const SegmentBeats seg = walker.Next(grid.Start(int64_t(j)), grid.End(int64_t(j)));
        segs[j].first = seg.first;
        segs[j].last = seg.last;
        segs[j].count = seg.count;
        segs[j].filtered = seg.filtered;
        r.beatCount[j] = seg.count;
        mostBeats = std::max(mostBeats, seg.count);
        if (seg.count >= 2)
            ++r.usableSegments;
        if (seg.count > 0) {
            if (spanLast < 0)
                spanFirst = seg.first;
            spanLast = std::max(spanLast, seg.last);
        }
    }

    // Factors that depend only on a segment's beat count m, by m.
    std::vector<PerCount>& factors = ws.factors;
    factors.assign(size_t(mostBeats) + 1, PerCount{});
    for (int32_t m = 1; m <= mostBeats; ++m) {
        PerCount& f = factors[size_t(m)];
        f.perBeat = 1.0 / double(m);
        if (m >= 2) {
            f.perDf = 1.0 / double(m - 1);
            f.perRootBeats = 1.0 / std::sqrt(double(m));
            f.t = StudentT(m);
        }
    }

    for (SeriesId k : AllSeries) {
        const std::span<const float> v = beats.values[k];
        SegmentSeries& out = r.series[k];
        // Where the series misses readings, each segment's own count of them.
        std::vector<int32_t>& readings = ws.segmentReadings[k];
        readings.clear();
        if (spanLast >= spanFirst &&
            in.HasMissingReadings(k, size_t(spanFirst), size_t(spanLast - spanFirst) + 1))
            readings.assign(r.beatCount.begin(), r.beatCount.end());
        // Plain pointers: stores through them cannot move the vectors, so
        // the loop keeps them in registers.
        double* const meanOut = out.mean.data();
        double* const sdOut = out.sd.data();
        double* const seOut = out.se.data();
        double* const ci95Out = out.ci95.data();
        double* const ci99Out = out.ci99.data();
        const SegmentBeats* const segments = segs.data();
        const PerCount* const byCount = factors.data();
        const float* const x = v.data();
        const bool missesReadings = !readings.empty();
        // The first pass of the indices goes along: sums of the means of the
        // segments that have one and of the SDs of those that have one, in
        // two lanes (even and odd segments) so that the additions overlap.
        double meanSum[2] = {0, 0}, sdSum[2] = {0, 0};
        int64_t withMean = 0, withSD = 0;
        auto put = [&](size_t j, double mean, double sd, double se, const PerCount& f,
                       int32_t values) {
            meanOut[j] = mean;
            sdOut[j] = sd;
            seOut[j] = se;
            ci95Out[j] = se * f.t.t95;
            ci99Out[j] = se * f.t.t99;
            // Selections rather than branches: one and two beats alternate at random.
            const bool hasMean = values >= 1, hasSD = values >= 2;
            meanSum[j & 1] += hasMean ? mean : 0.0;
            sdSum[j & 1] += hasSD ? sd : 0.0;
            withMean += hasMean;
            withSD += hasSD;
        };
        for (size_t j = 0; j < N; ++j) {
            const SegmentBeats seg = segments[j];
            const std::span<const int32_t> missing =
                !missesReadings || seg.count == 0
                    ? std::span<const int32_t>()
                    : in.MissingBeats(k, size_t(seg.first), size_t(seg.last - seg.first) + 1);
            if (!missing.empty()) {
                // This segment over its readings of the series only.
                auto isReading = [&](int32_t i) {
                    return !std::binary_search(missing.begin(), missing.end(), i);
                };
                const double start = grid.Start(int64_t(j));
                int32_t m = 0;
                double sum = 0;
                ForEachBeat(seg, start, beats.time, [&](int32_t i) {
                    if (isReading(i)) {
                        sum += x[size_t(i)];
                        ++m;
                    }
                });
                const PerCount& f = byCount[size_t(m)];
                const double mean = m >= 1 ? sum * f.perBeat : NotComputable();
                double sd = NotComputable(), se = NotComputable();
                if (m >= 2) {
                    double squares = 0;
                    ForEachBeat(seg, start, beats.time, [&](int32_t i) {
                        if (isReading(i)) {
                            const double dev = double(x[size_t(i)]) - mean;
                            squares += dev * dev;
                        }
                    });
                    sd = std::sqrt(squares * f.perDf);
                    se = sd * f.perRootBeats;
                }
                put(j, mean, sd, se, f, m);
                readings[j] = m;
                continue;
            }
            const PerCount& f = byCount[size_t(seg.count)];
            if (!seg.filtered && seg.count >= 1 && seg.count <= 3) {
                // Short segments (one to three beats, at random with 1-s
                // segments) without a branch on the count, with the sums of
                // the loops below in their order: a single beat is taken
                // twice, which leaves its mean exact and its SD unused.
                const size_t first = size_t(seg.first);
                const bool three = seg.count == 3;
                const double x0 = x[first], x1 = x[first + (seg.count >= 2 ? 1 : 0)];
                const double x2 = x[first + (three ? 2 : 0)];
                const double two = x0 + x1;
                const double mean = three ? (two + x2) * f.perBeat : two * 0.5;
                const double d0 = x0 - mean, d1 = x1 - mean, d2 = x2 - mean;
                const double squares = d0 * d0 + d1 * d1;
                const double root = std::sqrt((three ? squares + d2 * d2 : squares) * f.perDf);
                const double sd = seg.count >= 2 ? root : NotComputable();
                put(j, mean, sd, sd * f.perRootBeats, f, seg.count);
                continue;
            }
            double mean = NotComputable(), sd = NotComputable(), se = NotComputable();
            if (seg.count >= 1) {
                double sum = 0;
                ForEachBeat(seg, grid.Start(int64_t(j)), beats.time,
                            [&](int32_t i) { sum += x[size_t(i)]; });
                mean = sum * f.perBeat;
            }
            if (seg.count >= 2) {
                double squares = 0;
                ForEachBeat(seg, grid.Start(int64_t(j)), beats.time, [&](int32_t i) {
                    const double dev = double(x[size_t(i)]) - mean;
                    squares += dev * dev;
                });
                sd = std::sqrt(squares * f.perDf);
                se = sd * f.perRootBeats;
            }
            put(j, mean, sd, se, f, seg.count);
        }

        // The second pass of the indices while this series' values are at
        // hand: SDANN over the segments that have a mean; SDNN index and
        // SDASD over those with an SD (at least two beats).
        SegmentIndices& idx = r.indices[k];
        idx = SegmentIndices{};
        const int32_t* values = missesReadings ? readings.data() : r.beatCount.data();
        const double meanOfMeans =
            withMean > 0 ? (meanSum[0] + meanSum[1]) / double(withMean) : 0.0;
        const double meanOfSDs = withSD > 0 ? (sdSum[0] + sdSum[1]) / double(withSD) : 0.0;
        double meanSquares0 = 0, meanSquares1 = 0, sdSquares0 = 0, sdSquares1 = 0;
        auto square = [&](size_t j, double& meanSquares, double& sdSquares) {
            const double dm = values[j] >= 1 ? meanOut[j] - meanOfMeans : 0.0;
            const double ds = values[j] >= 2 ? sdOut[j] - meanOfSDs : 0.0;
            meanSquares += dm * dm;
            sdSquares += ds * ds;
        };
        size_t j = 0;
        for (; j + 1 < N; j += 2) {
            square(j, meanSquares0, sdSquares0);
            square(j + 1, meanSquares1, sdSquares1);
        }
        if (j < N)
            square(j, meanSquares0, sdSquares0);
        if (withMean >= 2)
            idx.sdann = std::sqrt((meanSquares0 + meanSquares1) / double(withMean - 1));
        if (withSD >= 1)
            idx.sdnnIndex = meanOfSDs;
        if (withSD >= 2)
            idx.sdasd = std::sqrt((sdSquares0 + sdSquares1) / double(withSD - 1));
    }
    r.available = r.usableSegments >= 2;
}

SegmentStatisticsResult SegmentStatisticsOf(const AnalysisInput& in)
{
    SegmentStatisticsResult r;
    StatisticsWorkspace ws;
    SegmentStatisticsOf(in, r, ws);
    return r;
}

// ---- The whole computation -------------------------------------------------

PerSeries<double> MediansOf(const AnalysisInput& in, StatisticsWorkspace& ws)
{
    PerSeries<double> medians;
    medians.values.fill(NotComputable());
    // RangeValues leaves out indices of an earlier range that do not fit
    // this recording.
    for (SeriesId k : AllSeries)
        medians[k] = MedianOf(in.RangeReadings(k, ws.readings), ws.medianWork);
    return medians;
}

void RangeStatistics(const AnalysisInput& in, StatisticsResult& r, StatisticsWorkspace& ws)
{
    r.beats = in.rangeBeats;
    for (SeriesId k : AllSeries)
        r.summary[k] = RangeSummaryOf(in, k);
    SegmentStatisticsOf(in, r.segments, ws);
    r.median = MediansOf(in, ws);
}

StatisticsResult RangeStatistics(const AnalysisInput& in)
{
    StatisticsResult r;
    StatisticsWorkspace ws;
    RangeStatistics(in, r, ws);
    return r;
}

} // namespace qen
