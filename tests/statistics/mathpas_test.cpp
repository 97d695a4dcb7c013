// ctest-labels: stats-engine speed noqt
#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "state/CurrentInput.h"
#include "state/StatisticsState.h"
#include "state/Variable.h"
#include "statistics/mathpas.h"
#include "support/GlobalsTest.h"

using namespace qen;

namespace
{

// Checks the statistics engine against reference values that the tests compute independently. The
// Engine fixture writes Beat rows into the global beat columns, publishes a time range over them,
// and runs the engine. It then copies the summary, median and per-segment results into records
// indexed by series number. The reference values come from long-double moments, a numerically
// integrated Student t quantile, and a beat-by-beat scan that reproduces the segment membership
// rule. Each engine test calls Load, then SelectAll or Select, then sets SegmentLength, then calls
// ComputeStatistics; other tests call SummaryOf, MedianOf, StudentT and the segment grid directly
// on plain vectors.
struct Beat {
    double t, rri, sbp, mbp, dbp;
};

// The engine's values by series number (1..5), as the tests below read them.
struct SummaryRecord {
    // Only indices 1 to SeriesCount are filled by SummaryRecordOf; the segment count is copied
    // into every series, though the result holds a single grid.
    Array1<double, SeriesCount> StatCount{}, StatMax{}, StatMin{}, StatMean{}, StatMSD{},
        StatMaxMin{}, StatRange{}, StatVariance{}, StatSD{}, StatSE{}, StatCI95{}, StatCI99{},
        StatCV{}, StatRMSSD{}, StatSDSD{}, StatSegCount{}, StatSDASD{}, StatSDANN{},
        StatSDNNIndex{}, StatMedian{};
};

// One entry per segment of the range and series number.
struct SegmentRecord {
    // Each vector has one entry per grid segment, so its size equals the grid count that
    // SummaryRecordOf stores as StatSegCount.
    Array1<std::vector<double>, SeriesCount> SegMean, SegSD, SegSE, SegCI95, SegCI99;
};

// The summary statistics of an engine result.
SummaryRecord SummaryRecordOf(const StatisticsResult& r)
{
    SummaryRecord st;
    for (SeriesId i : AllSeries) {
        // SeriesNumber turns the id into the record index, so the tests can address the series as
        // 1 to 5 (1 is RRI and 5 is pulse pressure in the tests below).
        const size_t s = size_t(SeriesNumber(i));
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
        // The segment indices and the median are held outside the per-series summary in the
        // result, so they are gathered here into the same record.
        st.StatSDANN[s] = r.segments.indices[i].sdann;
        st.StatSDNNIndex[s] = r.segments.indices[i].sdnnIndex;
        st.StatSDASD[s] = r.segments.indices[i].sdasd;
        st.StatMedian[s] = r.median[i];
        st.StatSegCount[s] = double(r.segments.grid.count);
    }
    return st;
}

// Every segment of an engine result.
SegmentRecord AllSegmentsOf(const StatisticsResult& r)
{
    SegmentRecord all;
    for (SeriesId id : AllSeries) {
        // Same series-number indexing as SummaryRecordOf, so segments.SegMean[k] and
        // stats.StatMean[k] refer to the same series.
        const size_t k = size_t(SeriesNumber(id));
        const SegmentSeries& in = r.segments.series[id];
        all.SegMean[k] = in.mean;
        all.SegSD[k] = in.sd;
        all.SegSE[k] = in.se;
        all.SegCI95[k] = in.ci95;
        all.SegCI99[k] = in.ci99;
    }
    return all;
}

// Loads beats into the global recording and publishes a range over it.
class Engine : public test::GlobalsTest
{
  protected:
    static void Load(const std::vector<Beat>& beats)
    {
        // A fatal assertion in a helper returns only from Load, so the calling test keeps running
        // after an empty list, but it is still marked failed.
        ASSERT_FALSE(beats.empty());
        // Beat i goes into slot i of each global column, narrowed to float; Load does not clear
        // slots past the new last beat.
        for (size_t i = 0; i < beats.size(); ++i) {
            const Beat& b = beats[i];
            BeatSeries.BeatTime[i] = float(b.t);
            BeatSeries.BeatRRI[i] = float(b.rri);
            BeatSeries.BeatSBP[i] = float(b.sbp);
            BeatSeries.BeatMBP[i] = float(b.mbp);
            BeatSeries.BeatDBP[i] = float(b.dbp);
            // Pulse pressure is derived from the narrowed SBP and DBP rather than taken from the
            // input.
            BeatSeries.BeatPP[i] = float(b.sbp) - float(b.dbp);
        }
        BeatSeries.BeatLast = int32_t(beats.size()) - 1;
        // The resampled grid reaches just past the last beat.
        Resampled.ResCount = int32_t(std::ceil(beats.back().t / Resampled.SampleStep));
        // The record duration is the grid's length, not the last beat time: with a 0.5 s step, a
        // last beat at 1.9 s gives ceil(3.8) = 4 samples and 2.0 s.
        TimeRange.RecordDuration = Resampled.ResCount * Resampled.SampleStep;
    }

    // The whole record.
    static void SelectAll()
    {
        TimeRange.RangeStart = 0;
        TimeRange.RangeEnd = TimeRange.RecordDuration;
        // The selected samples then run from index 0 to ResCount - 1, the whole grid.
        TimeRange.SelLastClipped = Resampled.ResCount - 1;
    }

    // A zoomed range from start to the sample at end (a multiple of SampleStep).
    static void Select(double start, double end)
    {
        TimeRange.RangeStart = start;
        TimeRange.RangeEnd = end;
        // end is divided by the step and rounded, so 30 s at a 0.5 s step gives 60 samples and a
        // last index of 59.
        TimeRange.SelLastClipped = int32_t(std::lround(end / Resampled.SampleStep)) - 1;
    }

    // series is the series number used by the records, and beat is an index into the global
    // columns.
    static double Value(int series, int beat) { return BeatSeries.Series(series)[size_t(beat)]; }

    // The engine over the published range, published as the windows publish
    // it; its values by series number.
    void ComputeStatistics()
    {
        // The tests set the range and SegmentLength before this call; the result, the globals that
        // PublishStatistics sets (such as SampleCountText and SegmentsAvail), and the two records
        // then all describe that state.
        result = RangeStatistics(CurrentAnalysisInput());
        PublishStatistics(result);
        stats = SummaryRecordOf(result);
        segments = AllSegmentsOf(result);
    }
    // Results of the most recent ComputeStatistics call; they are not refreshed by Load or Select
    // alone.
    StatisticsResult result;
    SummaryRecord stats;
    SegmentRecord segments;
};

// Beats with a steady rhythm of RR ms; pressures vary so that no series is constant.
std::vector<Beat> Rhythm(int count, double rr, uint32_t seed = 7)
{
    // A fixed seed makes every run produce the same beats, so expected values and failures
    // reproduce.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> jitter(-40, 40);
    std::vector<Beat> beats;
    double t = 0;
    for (int i = 0; i < count; ++i) {
        // Each beat's RR differs from rr by up to 40 ms either way.
        const double r = rr + jitter(gen);
        // The first beat sits at time 0, and each later beat lies its own RR after the one before,
        // so rri equals the interval that ends at that beat.
        if (i > 0)
            t += r / 1000.0;
        // SBP and DBP each jitter by up to 10 around 120 and 70, so pulse pressure stays between
        // 30 and 70.
        beats.push_back({t, r, 120 + jitter(gen) / 4, 90 + jitter(gen) / 4, 70 + jitter(gen) / 4});
    }
    return beats;
}

// Reference mean and sample SD, kept in long double so that the reference adds little rounding of
// its own to the comparisons.
struct Moments {
    long double mean = 0, sd = 0;
    size_t n = 0;
};

// Computed in two passes, first the mean and then squared deviations divided by n - 1; a single
// value gives SD 0. Every caller here passes at least one value, since an empty vector would make
// the mean 0/0.
Moments MomentsOf(const std::vector<double>& v)
{
    Moments m;
    m.n = v.size();
    for (double x : v)
        m.mean += x;
    m.mean /= (long double)v.size();
    long double ss = 0;
    for (double x : v)
        ss += (x - m.mean) * (x - m.mean);
    m.sd = v.size() > 1 ? std::sqrt(ss / (long double)(v.size() - 1)) : 0;
    return m;
}

// Two-sided critical value of Student's t with df degrees of freedom at the
// given one-sided quantile, by integrating the density from 0.
double StudentQuantile(int df, double quantile)
{
    const double nu = df;
    // c is the normalising constant of the t density, Gamma((nu+1)/2) / (Gamma(nu/2) sqrt(nu pi)),
    // taken through lgamma so that large degrees of freedom do not overflow.
    const double c =
        std::exp(std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2)) / std::sqrt(nu * M_PI);
    auto f = [&](double x) { return c * std::pow(1 + x * x / nu, -(nu + 1) / 2); };
    // By symmetry, half the area lies to the right of 0, so reaching quantile q needs area q - 0.5
    // measured from 0; for example, q = 0.975 needs 0.475.
    const double target = quantile - 0.5;
    const double h = 1e-3;
    double x = 0, area = 0;
    for (;;) {
        // Simpson's rule over one step of width h. The loop stops before the step that would
        // overshoot, leaving x below the answer by less than h.
        const double step = h / 6 * (f(x) + 4 * f(x + h / 2) + f(x + h));
        if (area + step >= target)
            break;
        area += step;
        x += h;
    }
    for (int i = 0; i < 3; ++i) { // Newton from inside the step
        // Newton step on the area: the remaining area is divided by the density at x. The Simpson
        // area over the move is added back, so the next round corrects the overshoot or shortfall.
        const double next = x + (target - area) / f(x);
        const double m = (x + next) / 2;
        area += (next - x) / 6 * (f(x) + 4 * f(m) + f(next));
        x = next;
    }
    return x;
}

} // namespace

// ---- Summary statistics ---------------------------------------------------

TEST_F(Engine, ThreeBeatsGiveTheTextbookValues)
{
    // SegmentLength is set after Load and SelectAll and before the run, as in every fixture test.
    Load({{0, 800, 120, 90, 70}, {0.9, 900, 130, 95, 75}, {1.9, 1000, 110, 85, 65}});
    SelectAll();
    SegmentLength = 60;
    ComputeStatistics();

    const SummaryRecord& s = stats;
    // Beat indices are inclusive: first 0 and last 2 cover all three beats.
    EXPECT_EQ(result.beats.first, 0);
    EXPECT_EQ(result.beats.last, 2);
    EXPECT_EQ(result.beats.count, 3);
    EXPECT_EQ(SampleCountText, "3");
    // For RRI 800, 900 and 1000, the mean is 900 and the sample SD is 100. The differences are 100
    // and 100, so RMSSD and MSD are 100 and SDSD is 0. CV is 100/900 = 11.11 %, max/min is 1.25,
    // and SE is 100/sqrt 3 = 57.735.
    EXPECT_DOUBLE_EQ(s.StatCount[1], 3);
    EXPECT_DOUBLE_EQ(s.StatMean[1], 900);
    EXPECT_DOUBLE_EQ(s.StatSD[1], 100);
    EXPECT_DOUBLE_EQ(s.StatVariance[1], 10000);
    EXPECT_DOUBLE_EQ(s.StatRMSSD[1], 100);
    EXPECT_NEAR(s.StatSDSD[1], 0, 1e-12);
    EXPECT_DOUBLE_EQ(s.StatMSD[1], 100);
    EXPECT_NEAR(s.StatCV[1], 11.1111, 5e-5);
    EXPECT_DOUBLE_EQ(s.StatMax[1], 1000);
    EXPECT_DOUBLE_EQ(s.StatMin[1], 800);
    EXPECT_DOUBLE_EQ(s.StatMaxMin[1], 1.25);
    EXPECT_DOUBLE_EQ(s.StatRange[1], 200);
    EXPECT_NEAR(s.StatSE[1], 57.735, 5e-4);
    // The intervals are SE times t at df 2: 57.735 × 4.303 = 248.43 and 57.735 × 9.925 = 573.02.
    EXPECT_NEAR(s.StatCI95[1], 248.43, 5e-3);
    EXPECT_NEAR(s.StatCI99[1], 573.02, 5e-3);
    EXPECT_DOUBLE_EQ(s.StatMedian[1], 900);
    // PP = SBP - DBP: 50, 55, 45.
    EXPECT_DOUBLE_EQ(s.StatMean[5], 50);
    EXPECT_DOUBLE_EQ(s.StatMedian[5], 50);
    EXPECT_DOUBLE_EQ(s.StatMax[5], 55);
    // Too short for two 60-s segments.
    EXPECT_FALSE(SegmentsAvail);
    EXPECT_DOUBLE_EQ(s.StatSegCount[1], 0);
}

TEST(Summary, AgreesWithADirectComputation)
{
    // 5000 normal values around 850 are stored as float, like the engine's inputs; the reference
    // widens the same floats to double, so both sides start from identical numbers.
    std::mt19937 gen(11);
    std::normal_distribution<double> d(850, 60);
    std::vector<float> v(5000);
    for (float& x : v)
        x = float(d(gen));
    const SeriesSummary s = SummaryOf(v);

    std::vector<double> vd(v.begin(), v.end()), diffs;
    for (size_t i = 1; i < vd.size(); ++i)
        diffs.push_back(vd[i] - vd[i - 1]);
    const Moments m = MomentsOf(vd), dm = MomentsOf(diffs);
    long double absSum = 0, sq = 0;
    for (double x : diffs) {
        absSum += std::fabs(x);
        sq += x * x;
    }
    EXPECT_NEAR(s.mean, double(m.mean), 1e-9);
    EXPECT_NEAR(s.sd, double(m.sd), 1e-9);
    EXPECT_NEAR(s.se, double(m.sd) / std::sqrt(5000.0), 1e-10);
    EXPECT_NEAR(s.ci95, s.se * 1.96, 1e-12); // df above 200
    // MSD is the mean absolute successive difference and RMSSD the root mean square of the
    // differences, both over the n - 1 differences; SDSD is the sample SD of those differences.
    EXPECT_NEAR(s.msd, double(absSum / diffs.size()), 1e-9);
    EXPECT_NEAR(s.rmssd, double(std::sqrt(sq / diffs.size())), 1e-9);
    EXPECT_NEAR(s.sdsd, double(dm.sd), 1e-9);
    // Extremes are exact picks from the data, so they are compared with EXPECT_EQ rather than with
    // a tolerance.
    EXPECT_EQ(s.max, double(*std::max_element(v.begin(), v.end())));
    EXPECT_EQ(s.min, double(*std::min_element(v.begin(), v.end())));
}

TEST(Summary, ExtremesStartFromTheFirstValue)
{
    // Negative pulse pressures (a DBP column above SBP) and a zero minimum.
    const std::vector<float> negative{-5, -3, -10};
    const SeriesSummary n = SummaryOf(negative);
    EXPECT_EQ(n.max, -3);
    EXPECT_EQ(n.min, -10);
    // -3 / -10 gives 0.3, and the range is -3 - (-10) = 7.
    EXPECT_DOUBLE_EQ(n.maxMin, 0.3);
    EXPECT_EQ(n.range, 7);

    const std::vector<float> withZero{4, 0, 2};
    const SeriesSummary z = SummaryOf(withZero);
    EXPECT_EQ(z.min, 0);
    // A zero minimum leaves max/min undefined; the test pins the value the engine writes in its
    // place.
    EXPECT_EQ(z.maxMin, 99999999.0);

    const std::vector<float> large{200000, 150000};
    // Both values far exceed any beat value used elsewhere, and the minimum must still come from
    // the data.
    const SeriesSummary l = SummaryOf(large);
    EXPECT_EQ(l.min, 150000);
}

TEST(Summary, TooFewValuesAreNotComputable)
{
    struct Case {
        const char* name;
        std::vector<float> values;
        // mean also stands for max, min, range and max/min; sd stands for every value that needs
        // two or more values.
        bool mean, sd, sdsd, cv;
    };
    // Two values give one difference, so SDSD, the SD of the differences, first appears at three
    // values. A zero mean leaves CV undefined while the SD stays computable.
    const Case cases[] = {
        {"no value", {}, false, false, false, false},
        {"one value", {812}, true, false, false, false},
        {"two values", {800, 900}, true, true, false, true},
        {"three values", {800, 900, 1000}, true, true, true, true},
        {"zero mean", {-2, 2}, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeriesSummary s = SummaryOf(c.values);
        EXPECT_EQ(s.count, double(c.values.size()));
        EXPECT_EQ(IsComputable(s.mean), c.mean);
        EXPECT_EQ(IsComputable(s.max), c.mean);
        EXPECT_EQ(IsComputable(s.min), c.mean);
        EXPECT_EQ(IsComputable(s.range), c.mean);
        EXPECT_EQ(IsComputable(s.maxMin), c.mean);
        for (double v : {s.variance, s.sd, s.se, s.ci95, s.ci99, s.msd, s.rmssd})
            EXPECT_EQ(IsComputable(v), c.sd);
        EXPECT_EQ(IsComputable(s.sdsd), c.sdsd);
        EXPECT_EQ(IsComputable(s.cv), c.cv);
        // Whatever cannot be computed is written as n/a, never as nan or inf.
        for (double v : {s.max, s.min, s.maxMin, s.range, s.mean, s.msd, s.variance, s.sd, s.se,
                         s.ci95, s.ci99, s.cv, s.rmssd, s.sdsd}) {
            // Width 10 with 3 decimals; an uncomputable value must print as n/a, right-aligned in
            // that width.
            const std::string text = FormatFixed(v, 10, 3);
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
            if (!IsComputable(v)) {
                EXPECT_EQ(text, "       n/a");
            }
        }
    }
}

TEST(Median, UpperMiddleOfTheSortedValues)
{
    // One scratch vector is reused across calls of every size, so a result that depended on its
    // earlier contents would show up here.
    std::vector<uint32_t> work;
    EXPECT_FALSE(IsComputable(MedianOf(std::vector<float>{}, work)));
    EXPECT_EQ(MedianOf(std::vector<float>{7}, work), 7);
    EXPECT_EQ(MedianOf(std::vector<float>{900, 800}, work), 900); // two beats: the larger
    // For an even count, sorted 1, 2, 3, 4 at index n/2 = 2 gives 3, the upper of the two middle
    // values.
    EXPECT_EQ(MedianOf(std::vector<float>{4, 1, 3, 2}, work), 3);
    EXPECT_EQ(MedianOf(std::vector<float>{5, 5, 1, 5, 9}, work), 5);

    std::mt19937 gen(3);
    std::uniform_int_distribution<int> d(500, 520); // many ties
    for (size_t n : {9u, 10u, 1001u, 4096u}) {
        SCOPED_TRACE(n);
        std::vector<float> v(n);
        for (float& x : v)
            x = float(d(gen));
        std::vector<float> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // The sorted copy at index n/2 is the reference for odd and even n alike.
        EXPECT_EQ(MedianOf(v, work), sorted[n / 2]);
    }
}

// ---- Student t ------------------------------------------------------------

TEST(StudentT, TableMatchesTheDistribution)
{
    // Tabulated rows cover df 1 to 40, then even df 42 to 80, then seven larger values, and a
    // final row for df above 200.
    const auto& table = StudentTTable();
    // Degrees of freedom in the tabulated order.
    std::vector<int> dfs;
    for (int d = 1; d <= 40; ++d)
        dfs.push_back(d);
    for (int d = 42; d <= 80; d += 2)
        dfs.push_back(d);
    for (int d : {90, 100, 120, 140, 160, 180, 200})
        dfs.push_back(d);
    // 40 + 20 + 7 = 67 rows, plus the final one.
    ASSERT_EQ(dfs.size() + 1, table.size());
    for (size_t i = 0; i < dfs.size(); ++i) {
        SCOPED_TRACE(dfs[i]);
        EXPECT_EQ(table[i].df, dfs[i]);
        // Three decimals, correctly rounded.
        EXPECT_NEAR(table[i].t95, StudentQuantile(dfs[i], 0.975), 0.0005 + 1e-6);
        EXPECT_NEAR(table[i].t99, StudentQuantile(dfs[i], 0.995), 0.0005 + 1e-6);
    }
    // The final row holds the normal quantiles at four decimals rather than three-decimal t
    // values, so it is checked exactly.
    EXPECT_EQ(table.back().t95, 1.96);
    EXPECT_EQ(table.back().t99, 2.5758);
}

TEST(StudentT, RowOfTheLargestTabulatedDfNotAbove)
{
    struct Case {
        int64_t df;
        double t95, t99;
    };
    // Each case gives a df, and StudentT takes the count n = df + 1. A df between rows takes the
    // row below it: 41 uses 40's values, 89 uses 80's, 139 uses 120's, and anything past 200 uses
    // the normal row.
    const Case cases[] = {
        {1, 12.706, 63.657}, {2, 4.303, 9.925},   {40, 2.021, 2.704},  {41, 2.021, 2.704},
        {43, 2.018, 2.698},  {79, 1.991, 2.640},  {80, 1.990, 2.639},  {89, 1.990, 2.639},
        {90, 1.987, 2.632},  {99, 1.987, 2.632},  {100, 1.984, 2.626}, {119, 1.984, 2.626},
        {139, 1.980, 2.617}, {200, 1.972, 2.601}, {201, 1.96, 2.5758}, {250, 1.96, 2.5758},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.df);
        const StudentTValues t = StudentT(c.df + 1);
        EXPECT_EQ(t.t95, c.t95);
        EXPECT_EQ(t.t99, c.t99);
    }
    // A count of 1 or less leaves no degree of freedom, so both values are uncomputable.
    for (int64_t n : {-1, 0, 1}) {
        EXPECT_FALSE(IsComputable(StudentT(n).t95));
        EXPECT_FALSE(IsComputable(StudentT(n).t99));
    }
}

// ---- Beats of the range ---------------------------------------------------

TEST_F(Engine, WholeRecordTakesEveryBeat)
{
    // 500 beats at about 0.8 s apart cover roughly 400 s.
    Load(Rhythm(500, 800));
    SelectAll();
    // FindRangeBeats writes the range's first beat, last beat and count into TimeRange without
    // running the statistics.
    FindRangeBeats();
    EXPECT_EQ(TimeRange.RangeFirstBeat, 0);
    EXPECT_EQ(TimeRange.RangeLastBeat, BeatSeries.BeatLast);
    EXPECT_EQ(TimeRange.RangeBeatCount, BeatSeries.BeatLast + 1);
}

TEST_F(Engine, RangeEndingOnABeatDividesByTheBeatsSummed)
{
    // A beat every 0.5 s, so the end sample of every zoomed range lies on a beat.
    std::vector<Beat> beats;
    // Times are i × 0.5 s; the modular terms give each series a varying, non-constant pattern.
    for (int i = 0; i < 200; ++i)
        beats.push_back({i * 0.5, 500.0 + (i * 37) % 101, 110.0 + (i * 13) % 29,
                         90.0 + (i * 7) % 17, 70.0 + (i * 5) % 11});
    Load(beats);
    struct Case {
        double start, end;
    };
    // For 10..30, the beats at 10.0 to 29.5 s are indices 20 to 59; 0..20.5 takes the 41 beats 0
    // to 40; 12.5..13 holds only beat 25.
    for (const Case c : {Case{10, 30}, Case{0, 20.5}, Case{12.5, 13}, Case{3, 70}}) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        Select(c.start, c.end);
        // The segment length only has to be valid here; the segments themselves are not checked in
        // this test.
        SegmentLength = 5;
        ComputeStatistics();
        // Beats from the start up to, not including, the one on the end.
        std::vector<int> taken;
        for (int i = 0; i <= BeatSeries.BeatLast; ++i)
            if (BeatSeries.BeatTime[size_t(i)] >= c.start && BeatSeries.BeatTime[size_t(i)] < c.end)
                taken.push_back(i);
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(result.beats.first, taken.front());
        EXPECT_EQ(result.beats.last, taken.back());
        EXPECT_EQ(result.beats.count, int32_t(taken.size()));
        EXPECT_EQ(SampleCountText, FormatFixed(double(taken.size()), 0));
        for (int k = 1; k <= SeriesCount; ++k) {
            SCOPED_TRACE(k);
            std::vector<double> v;
            for (int i : taken)
                v.push_back(Value(k, i));
            const Moments m = MomentsOf(v);
            EXPECT_DOUBLE_EQ(stats.StatCount[size_t(k)], double(taken.size()));
            EXPECT_NEAR(stats.StatMean[size_t(k)], double(m.mean), 1e-9);
            // SD and MSD exist only with two or more beats, which the one-beat case 12.5..13
            // lacks.
            if (v.size() >= 2) {
                EXPECT_NEAR(stats.StatSD[size_t(k)], double(m.sd), 1e-9);
            }
            // The difference to the beat before the range is not part of MSD.
            long double abs = 0;
            for (size_t i = 1; i < v.size(); ++i)
                abs += std::fabs(v[i] - v[i - 1]);
            if (v.size() >= 2) {
                EXPECT_NEAR(stats.StatMSD[size_t(k)], double(abs / (v.size() - 1)), 1e-9);
            }
            std::vector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            // The upper-middle median, as MedianOf gives it.
            EXPECT_EQ(stats.StatMedian[size_t(k)], sorted[sorted.size() / 2]);
        }
    }
}

TEST_F(Engine, RangeWithoutBeatsLeavesNoStaleIndices)
{
    // A 10-s pause between beat 2 and beat 3.
    Load({{0, 800, 120, 90, 70},
          {0.8, 800, 121, 91, 71},
          {1.6, 800, 122, 92, 72},
          {11.6, 10000, 123, 93, 73},
          {12.4, 800, 124, 94, 74}});
    // Finding beats 0 to 2 first leaves non-zero indices in TimeRange, so the empty ranges below
    // must overwrite them rather than keep them.
    Select(0, 2); // beats 0..2
    FindRangeBeats();
    ASSERT_EQ(TimeRange.RangeBeatCount, 3);

    // Neither 3..8 nor 2..11.5 contains a beat time, since the beats on either side lie at 1.6 and
    // 11.6 s.
    for (const auto& [start, end] : {std::pair{3.0, 8.0}, std::pair{2.0, 11.5}}) {
        SCOPED_TRACE(start);
        Select(start, end);
        SegmentLength = 2;
        ComputeStatistics();
        EXPECT_EQ(result.beats.count, 0);
        // An empty range reports first 0, last -1 and a count of 0, so a loop from first to last
        // does nothing.
        EXPECT_EQ(result.beats.first, 0);
        EXPECT_EQ(result.beats.last, -1);
        EXPECT_EQ(SampleCountText, "0");
        for (int k = 1; k <= SeriesCount; ++k) {
            EXPECT_EQ(stats.StatCount[size_t(k)], 0);
            EXPECT_FALSE(IsComputable(stats.StatMean[size_t(k)]));
            EXPECT_FALSE(IsComputable(stats.StatMax[size_t(k)]));
            EXPECT_FALSE(IsComputable(stats.StatMedian[size_t(k)]));
        }
    }

    // Beyond the last beat on the last page: nothing at or after the start.
    TimeRange.RangeStart = 20;
    // Set directly, bypassing Select, since only the beat search is checked here.
    TimeRange.RangeEnd = 40;
    FindRangeBeats();
    EXPECT_EQ(TimeRange.RangeBeatCount, 0);
    EXPECT_EQ(TimeRange.RangeLastBeat, -1);
}

TEST_F(Engine, MediansSurviveIndicesOfAnotherRecording)
{
    Load(Rhythm(10, 800));
    // The input is a local copy that is then edited, so the published globals are left as they
    // are.
    AnalysisInput in = CurrentAnalysisInput();
    in.rangeBeats.first = 5;
    in.rangeBeats.last = 100000; // left by a longer recording
    StatisticsWorkspace ws;
    std::vector<double> v;
    for (int i = 5; i <= 9; ++i)
        v.push_back(Value(1, i));
    std::sort(v.begin(), v.end());
    // Only beats 5 to 9 exist, so the median is the middle of their five sorted RRIs, v[2].
    EXPECT_EQ(MediansOf(in, ws)[SeriesId::RRI], v[2]);

    // first 0 and last -1 describe the empty range, which has no median.
    in.rangeBeats.first = 0;
    in.rangeBeats.last = -1;
    EXPECT_FALSE(IsComputable(MediansOf(in, ws)[SeriesId::RRI]));
}

// ---- Whole segments -------------------------------------------------------

TEST_F(Engine, CountSegmentsOfTheRange)
{
    Load(Rhythm(400, 800)); // about 320 s
    struct Case {
        const char* name;
        double start, end;
        int32_t L;
        int32_t count;
        bool avail;
    };
    // The grid starts at time 0, so 30..150 holds only the whole segment 60..120. The end is
    // rounded to a whole second, halves to even, so 179.5 becomes 180 and holds three segments. A
    // range under two lengths holds none.
    const Case cases[] = {
        {"0..179 at 60", 0, 179, 60, 2, true},
        {"grid from time 0: 30..150 holds one", 30, 150, 60, 1, false},
        {"120.5 rounds down to even", 0, 120.5, 60, 2, true},
        {"179.5 rounds up to even", 0, 179.5, 60, 3, true},
        {"shorter than two lengths", 0, 119, 60, 0, false},
        {"1-s segments", 10, 30, 1, 20, true},
        {"250 1-s segments", 0, 250, 1, 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.start, c.end);
        // Sentinel 99 in all three fields shows whether CountSegments recomputes the range beats.
        TimeRange.RangeFirstBeat = TimeRange.RangeLastBeat = TimeRange.RangeBeatCount = 99;
        EXPECT_EQ(CountSegments(c.L), c.count);
        EXPECT_NE(TimeRange.RangeBeatCount, 99); // it finds the range beats first
        SegmentLength = c.L;
        ComputeStatistics();
        // Availability needs more than one segment: neither the single segment of 30..150 nor the
        // empty 0..119 gives segmented results.
        EXPECT_EQ(SegmentsAvail, c.avail);
        EXPECT_DOUBLE_EQ(stats.StatSegCount[1], c.count);
        EXPECT_DOUBLE_EQ(stats.StatSegCount[2], c.count);
        for (int k = 1; k <= SeriesCount; ++k)
            EXPECT_EQ(segments.SegMean[size_t(k)].size(), size_t(c.count));
    }
}

// ---- Segment statistics ---------------------------------------------------

namespace
{

// The beats of segment a..b as the rule reads: scanning from the first beat
// of the recording, every beat later than a, up to and including the first
// beat at or after b.
std::vector<int> ScannedSegmentBeats(double a, double b)
{
    std::vector<int> beats;
    for (int i = 0; i <= BeatSeries.BeatLast; ++i) {
        const double t = BeatSeries.BeatTime[size_t(i)];
        // A beat exactly on b ends this segment and, failing t > a, is not taken by the next one;
        // with 1-s segments, a beat at 3.0 s belongs to 2..3 only. Because the scan follows beat
        // order, when times run backwards a beat inside the segment that comes after the stopping
        // beat is left out.
        if (t > a)
            beats.push_back(i);
        if (t >= b)
            break;
    }
    return beats;
}

struct SegmentReference {
    // Beat indices per segment in scan order; a list is empty both for a segment without beats and
    // for a segment skipped by every.
    std::vector<std::vector<int>> beats; // per segment
    SegmentGrid grid;
};

SegmentReference ScanAllSegments(double start, double end, int64_t L, int64_t every = 1)
{
    SegmentReference ref;
    // The grid comes from WholeSegments; the engine's own count is compared against it in the
    // tests.
    ref.grid = WholeSegments(start, end, L);
    ref.beats.resize(size_t(ref.grid.count));
    // With every above 1, only each every-th segment is scanned and the rest stay empty, so such a
    // reference suits ExpectSegment on the scanned segments but not ExpectIndices.
    for (int64_t j = 0; j < ref.grid.count; j += every)
        ref.beats[size_t(j)] = ScannedSegmentBeats(ref.grid.Start(j), ref.grid.End(j));
    // The last segment is always scanned, whether or not every lands on it.
    if (ref.grid.count > 0)
        ref.beats.back() = ScannedSegmentBeats(ref.grid.Start(ref.grid.count - 1),
                                               ref.grid.End(ref.grid.count - 1));
    return ref;
}

// Compares the per-segment values s of segment j with the scanned beats.
void ExpectSegment(int64_t j, const std::vector<int>& beats, const SegmentRecord& s)
{
    SCOPED_TRACE(testing::Message() << "segment " << j << " (" << beats.size() << " beats)");
    const size_t m = beats.size();
    for (int k = 1; k <= SeriesCount; ++k) {
        SCOPED_TRACE(k);
        const size_t jj = size_t(j);
        std::vector<double> v;
        for (int i : beats)
            v.push_back(BeatSeries.Series(k)[size_t(i)]);
        // With zero beats there is no mean; with one beat there is a mean but, falling through
        // below, no SD, SE or intervals; with two or more beats all five values are checked.
        if (m == 0) {
            EXPECT_FALSE(IsComputable(s.SegMean[size_t(k)][jj]));
        } else {
            const Moments mo = MomentsOf(v);
            EXPECT_NEAR(s.SegMean[size_t(k)][jj], double(mo.mean), 1e-9);
            if (m >= 2) {
                // StudentT takes the beat count, not the df, as elsewhere in these tests.
                const StudentTValues t = StudentT(int64_t(m));
                EXPECT_NEAR(s.SegSD[size_t(k)][jj], double(mo.sd), 1e-8);
                EXPECT_NEAR(s.SegSE[size_t(k)][jj], double(mo.sd / std::sqrt((long double)m)),
                            1e-8);
                EXPECT_NEAR(s.SegCI95[size_t(k)][jj],
                            double(mo.sd / std::sqrt((long double)m)) * t.t95, 1e-7);
                EXPECT_NEAR(s.SegCI99[size_t(k)][jj],
                            double(mo.sd / std::sqrt((long double)m)) * t.t99, 1e-7);
                // Skips the uncomputable checks below, which only the zero-beat and one-beat cases
                // reach.
                continue;
            }
        }
        for (const auto* values : {&s.SegSD, &s.SegSE, &s.SegCI95, &s.SegCI99})
            EXPECT_FALSE(IsComputable((*values)[size_t(k)][jj]));
    }
}

// SDANN over the segments with beats, SDNN index and SDASD over those with
// two or more, computed in long double from the scanned beats.
void ExpectIndices(const SegmentReference& ref, const SummaryRecord& st)
{
    for (int k = 1; k <= SeriesCount; ++k) {
        SCOPED_TRACE(k);
        // means collects every segment with a beat, while sds takes only those with two or more,
        // so a one-beat segment counts toward SDANN but not toward the SDNN index or SDASD.
        std::vector<double> means, sds;
        for (const auto& beats : ref.beats) {
            std::vector<double> v;
            for (int i : beats)
                v.push_back(BeatSeries.Series(k)[size_t(i)]);
            if (!v.empty())
                means.push_back(double(MomentsOf(v).mean));
            if (v.size() >= 2)
                sds.push_back(double(MomentsOf(v).sd));
        }
        if (means.size() >= 2) {
            // SDANN is the SD of the segment means and needs at least two means.
            EXPECT_NEAR(st.StatSDANN[size_t(k)], double(MomentsOf(means).sd), 1e-8);
        } else {
            EXPECT_FALSE(IsComputable(st.StatSDANN[size_t(k)]));
        }
        if (!sds.empty()) {
            // The SDNN index is the mean of the segment SDs; SDASD below is the SD of those SDs
            // and needs at least two.
            EXPECT_NEAR(st.StatSDNNIndex[size_t(k)], double(MomentsOf(sds).mean), 1e-8);
        } else {
            EXPECT_FALSE(IsComputable(st.StatSDNNIndex[size_t(k)]));
        }
        if (sds.size() >= 2) {
            EXPECT_NEAR(st.StatSDASD[size_t(k)], double(MomentsOf(sds).sd), 1e-8);
        } else {
            EXPECT_FALSE(IsComputable(st.StatSDASD[size_t(k)]));
        }
    }
}

// RR intervals in quarter seconds, so that many beats fall exactly on the
// boundaries of whole-second segments; an occasional long pause.
std::vector<Beat> QuarterSecondBeats(int count, uint32_t seed)
{
    std::mt19937 gen(seed);
    // RR is 500, 750, 1000 or 1250 ms. Times are sums of quarter seconds, which are exact in
    // double, so beats land exactly on whole-second boundaries.
    std::uniform_int_distribution<int> quarters(2, 5);
    std::uniform_int_distribution<int> pause(0, 60);
    std::uniform_real_distribution<double> bp(-8, 8);
    std::vector<Beat> beats;
    double t = 0;
    for (int i = 0; i < count; ++i) {
        double rr = quarters(gen) * 250.0;
        // About one beat in 61 gets a 4.5 s pause, which leaves some short segments holding only
        // the single beat after the pause.
        if (pause(gen) == 0)
            rr = 4500; // longer than a short segment
        if (i > 0)
            t += rr / 1000;
        beats.push_back({t, rr, 120 + bp(gen), 92 + bp(gen), 75 + bp(gen)});
    }
    return beats;
}

} // namespace

TEST_F(Engine, SegmentsHoldTheBeatsOfTheScanRule)
{
    struct Case {
        const char* name;
        uint32_t seed;
        int L;
        double start, extraEnd; // range from start to the record end plus extraEnd
        bool shuffle;           // beat times that run backwards here and there
    };
    const Case cases[] = {
        {"1-s segments, boundaries on beats", 1, 1, 0, 0, false},
        {"2-s segments from 3 s", 2, 2, 3, 0, false},
        {"3-s segments", 3, 3, 0.5, 0, false},
        {"5-s segments", 4, 5, 0, 0, false},
        {"range past the record end: empty segments", 5, 2, 0, 12, false},
        {"times running backwards", 6, 1, 0, 0, true},
        {"times running backwards, 4-s segments", 7, 4, 7, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Beat> beats = QuarterSecondBeats(600, c.seed);
        // Swapping the times of beats i and i+1, at every 17th beat from 5, makes time run
        // backwards once at each swap.
        if (c.shuffle)
            for (size_t i = 5; i + 1 < beats.size(); i += 17)
                std::swap(beats[i].t, beats[i + 1].t);
        Load(beats);
        TimeRange.RangeStart = c.start;
        // extraEnd stretches the range past the record, so the final segments lie after the last
        // beat and contain none.
        TimeRange.RangeEnd = TimeRange.RecordDuration + c.extraEnd;
        TimeRange.SelLastClipped = Resampled.ResCount - 1;
        SegmentLength = c.L;
        ComputeStatistics();

        // The reference is built over the same published range that the engine used.
        const SegmentReference ref = ScanAllSegments(TimeRange.RangeStart, TimeRange.RangeEnd, c.L);
        ASSERT_GE(ref.grid.count, 2);
        const int64_t held = ref.grid.count;
        ASSERT_EQ(segments.SegMean[1].size(), size_t(held));
        EXPECT_DOUBLE_EQ(stats.StatSegCount[1], double(ref.grid.count));
        for (int64_t j = 0; j < held; ++j)
            ExpectSegment(j, ref.beats[size_t(j)], segments);
        ExpectIndices(ref, stats);
        // beatCount holds each segment's beat count; the last entry is checked, and it is zero
        // when the range runs past the record.
        EXPECT_EQ(result.segments.beatCount.back(), int32_t(ref.beats.back().size()));
        if (c.extraEnd > 0) {
            EXPECT_TRUE(ref.beats.back().empty());
        }
    }
}

// Segments of one to a few beats (1-s and 2-s segments of quarter-second
// intervals): every segment's values are the very bits of the plain
// formula, sums in beat order, whichever way the engine takes through it.
TEST_F(Engine, ShortSegmentsGiveTheBitsOfThePlainFormula)
{
    Load(QuarterSecondBeats(2000, 8));
    SelectAll();
    // Compares exact bit patterns, so any change in summation order, or dividing instead of
    // multiplying by a reciprocal, fails the test.
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    // counts[m] tallies segments of m beats, with 5 meaning five or more, over both lengths and
    // all series; the end of the test requires that sizes 1 to 5 all occurred.
    int counts[6] = {};
    for (int length : {1, 2}) {
        SCOPED_TRACE(length);
        SegmentLength = length;
        const StatisticsResult r = RangeStatistics(CurrentAnalysisInput());
        const SegmentReference ref =
            ScanAllSegments(TimeRange.RangeStart, TimeRange.RangeEnd, length);
        ASSERT_EQ(r.segments.grid.count, ref.grid.count);
        for (SeriesId id : AllSeries) {
            const SegmentSeries& out = r.segments.series[id];
            const auto& x = BeatSeries.Series(SeriesNumber(id));
            for (size_t j = 0; j < ref.beats.size(); ++j) {
                const std::vector<int>& beats = ref.beats[j];
                const size_t m = beats.size();
                ++counts[std::min<size_t>(m, 5)];
                if (m == 0)
                    continue;
                // The sum runs in the scan's beat order, and the mean is formed as sum times 1/m,
                // the form the engine must reproduce bit for bit.
                double sum = 0;
                for (int i : beats)
                    sum += x[size_t(i)];
                const double mean = sum * (1.0 / double(m));
                ASSERT_EQ(bits(out.mean[j]), bits(mean)) << "segment " << j;
                if (m < 2)
                    continue;
                double squares = 0;
                for (int i : beats) {
                    // Deviations from the double mean are squared and summed, and the SD is then
                    // taken from that sum times 1/(m - 1).
                    const double dev = double(x[size_t(i)]) - mean;
                    squares += dev * dev;
                }
                const double sd = std::sqrt(squares * (1.0 / double(m - 1)));
                const double se = sd * (1.0 / std::sqrt(double(m)));
                const StudentTValues t = StudentT(int64_t(m));
                ASSERT_EQ(bits(out.sd[j]), bits(sd)) << "segment " << j;
                ASSERT_EQ(bits(out.se[j]), bits(se)) << "segment " << j;
                ASSERT_EQ(bits(out.ci95[j]), bits(se * t.t95)) << "segment " << j;
                ASSERT_EQ(bits(out.ci99[j]), bits(se * t.t99)) << "segment " << j;
            }
        }
    }
    for (int m = 1; m <= 5; ++m)
        EXPECT_GT(counts[m], 0) << "no segment of " << m << " beats";
}

TEST_F(Engine, SegmentsWithTooFewBeats)
{
    // 10-s segments over 0..40 s: a pause from 10 s to 25 s leaves segment 1
    // with the single beat at 25 s, which it shares with segment 2.
    std::vector<Beat> beats;
    for (int t = 0; t <= 10; ++t)
        beats.push_back({double(t), 1000, 120.0 + t, 90, 70.0 + t % 3});
    for (int t = 25; t <= 40; ++t)
        beats.push_back({double(t), t == 25 ? 15000.0 : 1000.0, 110.0 + t % 7, 90, 70});
    Load(beats);
    Select(0, 40);
    SegmentLength = 10;
    ComputeStatistics();

    const SegmentReference ref = ScanAllSegments(0, 40, 10);
    ASSERT_EQ(ref.grid.count, 4);
    // Segment 10..20 has no beat after 10 s and before 20 s, so the scan takes only the first beat
    // at or after 20 s, the one at 25 s.
    EXPECT_EQ(ref.beats[1], std::vector<int>{11}); // the beat at 25 s
    EXPECT_EQ(ref.beats[2].front(), 11);
    // Segment 0..10 takes beats 1 to 10, since the beat at 0 fails t > 0.
    for (int64_t j = 0; j < 4; ++j)
        ExpectSegment(j, ref.beats[size_t(j)], segments);
    EXPECT_DOUBLE_EQ(segments.SegMean[1][1], 15000);
    // One beat gives a mean of 15000 but no SD.
    EXPECT_FALSE(IsComputable(segments.SegSD[1][1]));
    ExpectIndices(ref, stats); // the 1-beat segment is left out of SDNN index and SDASD
    // Three segments still have two or more beats, and segmented results are available.
    EXPECT_TRUE(SegmentsAvail);

    // Only one segment with two beats left: no segmented results.
    Load({{0, 800, 120, 90, 70},
          {5, 5000, 121, 91, 71},
          {9, 4000, 122, 92, 72},
          {30, 21000, 123, 93, 73},
          {55, 25000, 124, 94, 74}});
    Select(0, 60);
    // The range is then widened to the whole record, replacing the end and the last sample that
    // Select set.
    TimeRange.RangeEnd = TimeRange.RecordDuration;
    TimeRange.SelLastClipped = Resampled.ResCount - 1;
    SegmentLength = 10;
    ComputeStatistics();
    const SegmentReference sparse = ScanAllSegments(TimeRange.RangeStart, TimeRange.RangeEnd, 10);
    ASSERT_GE(sparse.grid.count, 5);
    for (int64_t j = 0; j < sparse.grid.count; ++j)
        ExpectSegment(j, sparse.beats[size_t(j)], segments);
    ExpectIndices(sparse, stats);
    // With only one segment of two or more beats, SDASD is uncomputable and SegmentsAvail is
    // false.
    EXPECT_FALSE(SegmentsAvail);
    EXPECT_FALSE(IsComputable(stats.StatSDASD[1]));
}

TEST_F(Engine, FourHoursOfMinuteSegments)
{
    // 18500 beats at about 0.8 s span roughly 14800 s, past the 14400 s range.
    Load(Rhythm(18500, 800, 21)); // a little over 4 h
    Select(0, 14400);
    SegmentLength = 60;
    ComputeStatistics();
    const SegmentReference ref = ScanAllSegments(0, 14400, 60);
    // 14400 / 60 = 240 whole minutes.
    ASSERT_EQ(ref.grid.count, 240);
    EXPECT_TRUE(SegmentsAvail);
    EXPECT_DOUBLE_EQ(stats.StatSegCount[1], 240);
    for (int k = 1; k <= SeriesCount; ++k)
        ASSERT_EQ(segments.SegSD[size_t(k)].size(), 240u);
    for (int64_t j = 0; j < 240; ++j)
        ExpectSegment(j, ref.beats[size_t(j)], segments);
    ExpectIndices(ref, stats);
}

TEST_F(Engine, FullRecordOfOneSecondSegments)
{
    Load(Rhythm(MaxBeats, 800, 22));
    SelectAll();
    SegmentLength = 1;
    ComputeStatistics();
    // Every loaded beat lies within the whole-record range.
    EXPECT_EQ(result.beats.count, MaxBeats);

    // Scanning every segment from the first beat would take too long here;
    // check a spread of them, the first and the last.
    const SegmentReference ref = ScanAllSegments(0, TimeRange.RangeEnd, 1, 997);
    // The range holds more than 100000 one-second segments, so only every 997th is scanned and
    // checked, together with the last.
    ASSERT_GT(ref.grid.count, 100000);
    EXPECT_DOUBLE_EQ(stats.StatSegCount[1], double(ref.grid.count));
    for (int k = 1; k <= SeriesCount; ++k)
        ASSERT_EQ(segments.SegCI99[size_t(k)].size(), size_t(ref.grid.count));
    for (int64_t j = 0; j < ref.grid.count; j += 997)
        ExpectSegment(j, ref.beats[size_t(j)], segments);
    ExpectSegment(ref.grid.count - 1, ref.beats.back(), segments);
    EXPECT_TRUE(SegmentsAvail);
    // Segments of two or more beats are plentiful here, so all three indices must be computable.
    for (int k = 1; k <= SeriesCount; ++k) {
        EXPECT_TRUE(IsComputable(stats.StatSDANN[size_t(k)]));
        EXPECT_TRUE(IsComputable(stats.StatSDNNIndex[size_t(k)]));
        EXPECT_TRUE(IsComputable(stats.StatSDASD[size_t(k)]));
    }
}

TEST_F(Engine, OneAndTwoBeatRangesPrintNoNumbersTheyCannotHave)
{
    Load(Rhythm(50, 800));
    struct Case {
        const char* name;
        double start, end;
        int beats;
    };
    // Beats lie 0.76 to 0.84 s apart, so the first sample after a beat comes
    // before the next beat.
    auto sampleAfter = [](double t) { return std::floor(t / 0.5) * 0.5 + 0.5; };
    const double t5 = BeatSeries.BeatTime[5], t6 = BeatSeries.BeatTime[6];
    // A range from beat 5 to the sample after beat 5, or after beat 6, holds one or two beats.
    const Case cases[] = {
        {"one beat", t5, sampleAfter(t5), 1},
        {"two beats", t5, sampleAfter(t6), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.start, c.end);
        SegmentLength = 1;
        ComputeStatistics();
        ASSERT_EQ(result.beats.count, c.beats);
        const SummaryRecord& s = stats;
        for (int k = 1; k <= SeriesCount; ++k) {
            const size_t i = size_t(k);
            EXPECT_TRUE(IsComputable(s.StatMean[i]));
            EXPECT_EQ(IsComputable(s.StatSD[i]), c.beats >= 2);
            EXPECT_EQ(IsComputable(s.StatCI95[i]), c.beats >= 2);
            // One or two beats give at most one difference, so SDSD is never computable here.
            EXPECT_FALSE(IsComputable(s.StatSDSD[i]));
            // The upper-middle median is beat 5 alone, or the larger of beats 5 and 6.
            EXPECT_EQ(s.StatMedian[i], std::max(Value(k, 5), Value(k, 4 + c.beats)));
            for (const auto* a : {&s.StatMax, &s.StatMin, &s.StatMaxMin, &s.StatRange, &s.StatMean,
                                  &s.StatMSD, &s.StatVariance, &s.StatSD, &s.StatSE, &s.StatCI95,
                                  &s.StatCI99, &s.StatCV, &s.StatRMSSD, &s.StatSDSD, &s.StatSDANN,
                                  &s.StatSDNNIndex, &s.StatSDASD, &s.StatMedian}) {
                // Width 3 with no padding: the text is either n/a or only digits, minus signs and
                // a point, so no nan, inf or exponent can appear.
                const std::string text = FormatFixed((*a)[i], 3);
                EXPECT_TRUE(text == "n/a" ||
                            text.find_first_not_of("-0123456789.") == std::string::npos)
                    << text;
            }
        }
    }
}
