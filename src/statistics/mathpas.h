#pragma once
// Statistics engine shared by the analysis windows: the beats of the analysed
// range, whole time segments, summary statistics of the five beat series,
// per-segment statistics with SDANN, SDNN index and SDASD, and the medians.
//
// The computation takes an AnalysisInput and returns result structs;
// state/StatisticsState.h publishes what the rest of the program reads.
//
// A value that needs more data than it has (mean of no beats, SD of one,
// SDSD of two, CV of a zero mean, a segment with fewer than two beats) is
// NotComputable(); the number formatters print it as "n/a".
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/AnalysisInput.h"
#include "model/DataTypes.h"
#include "model/Segments.h"

namespace qen
{

// ---- Student t -------------------------------------------------------------

struct StudentTValues {
    double t95 = NotComputable(); // two-sided 95 % (quantile 0.975)
    double t99 = NotComputable(); // two-sided 99 % (quantile 0.995)
};

struct StudentTRow {
    int32_t df; // 0 stands for infinity
    double t95, t99;
};

// The 68 tabulated rows: df 1..40, even df 42..80, 90, 100, 120, ..., 200, infinity.
const std::array<StudentTRow, 68>& StudentTTable();

// Critical values for a sample of n values (df = n - 1), taken from the row of
// the largest tabulated df not above it; not computable for n < 2.
StudentTValues StudentT(int64_t n);

// ---- Summary statistics ----------------------------------------------------

struct SeriesSummary {
    double count = 0;
    double max = NotComputable(), min = NotComputable();
    double maxMin = NotComputable(); // max / min; 99999999 when min is 0
    double range = NotComputable();  // max - min
    double mean = NotComputable();
    double msd = NotComputable(); // mean absolute successive difference
    double variance = NotComputable(), sd = NotComputable(), se = NotComputable();
    double ci95 = NotComputable(), ci99 = NotComputable(); // half-widths
    double cv = NotComputable();                           // %
    double rmssd = NotComputable(), sdsd = NotComputable();
};

// Statistics of consecutive beat values (the values of one series over a range).
SeriesSummary SummaryOf(std::span<const float> values);

// The same over the beats of the input's range that have a reading of s:
// count, extremes and moments of those readings; successive differences
// only between neighbouring beats that both have one. Equal to SummaryOf
// the range values when none is missing.
SeriesSummary RangeSummaryOf(const AnalysisInput& in, SeriesId s);

// The value at zero-based position n/2 of the ascending order (the upper
// middle one for an even count); not computable for no values. work is
// scratch space, reused between calls.
double MedianOf(std::span<const float> values, std::vector<uint32_t>& work);

// ---- Storage ---------------------------------------------------------------

// What the engine keeps between computations so that a repeated computation
// allocates nothing; one per caller that computes again and again.
struct StatisticsWorkspace {
    // The beats [first, last] of one segment; when the beat times do not
    // run forward, only those later than the segment start belong to it
    // (filtered).
    struct SegmentBeats {
        int32_t first = 0;
        int32_t last = -1;
        int32_t count = 0;
        bool filtered = false;
    };
    // Factors that depend only on a segment's beat count m.
    struct PerCount {
        double perBeat = 0;      // 1 / m
        double perDf = 0;        // 1 / (m - 1)
        double perRootBeats = 0; // 1 / sqrt(m)
        StudentTValues t;
    };
    std::vector<SegmentBeats> segments;
    std::vector<PerCount> factors; // by beat count
    std::vector<uint32_t> medianWork;
    std::vector<float> readings; // a series without its missing readings
    // Per series with missing readings: the readings of each segment.
    PerSeries<std::vector<int32_t>> segmentReadings;
};

// ---- Segment statistics ----------------------------------------------------

// Per-segment values of one series, one entry per segment of the range.
struct SegmentSeries {
    std::vector<double> mean, sd, se, ci95, ci99;
};

struct SegmentIndices {
    double sdann = NotComputable();     // SD of the segment means
    double sdnnIndex = NotComputable(); // mean of the segment SDs
    double sdasd = NotComputable();     // SD of the segment SDs
};

struct SegmentStatisticsResult {
    SegmentGrid grid;               // k0 and the number of whole segments
    std::vector<int32_t> beatCount; // beats of each segment
    PerSeries<SegmentSeries> series;
    PerSeries<SegmentIndices> indices;
    int64_t usableSegments = 0; // segments with at least two beats
    // At least two whole segments with two or more beats each.
    bool available = false;
};

// Statistics of every whole segment of the range's grid (segments of the
// input's segment length). Segment j (from a to b s) holds every beat later
// than a up to and including the first beat at or after b (or the last
// beat), so a beat on or just after a boundary belongs to both neighbours.
// A series' values of a segment are its readings there (missing ones left
// out); beatCount counts the beats. The beats are walked once for all
// segments. r keeps its storage.
void SegmentStatisticsOf(const AnalysisInput& in, SegmentStatisticsResult& r,
                         StatisticsWorkspace& ws);
SegmentStatisticsResult SegmentStatisticsOf(const AnalysisInput& in);

// ---- The whole computation -------------------------------------------------

struct StatisticsResult {
    RangeBeats beats;
    PerSeries<SeriesSummary> summary;
    PerSeries<double> median{};
    SegmentStatisticsResult segments;
};

// The medians of the five series over the readings of the input's range beats.
PerSeries<double> MediansOf(const AnalysisInput& in, StatisticsWorkspace& ws);

// Everything the Statistics and Segmented statistics windows show, over the
// input's range beats and the segments of its range.
StatisticsResult RangeStatistics(const AnalysisInput& in);
// The same into r, reusing the storage it and the workspace hold.
void RangeStatistics(const AnalysisInput& in, StatisticsResult& r, StatisticsWorkspace& ws);

} // namespace qen
