// ctest-labels: missing-readings noqt
// Missing pressure readings (a pressure of 0 or below) and recordings cut at
// the capacity of the resampled series: every analysis sees only the
// readings, and only the beats of the loaded span.
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "plots/HistCompute.h"
#include "plots/ScatCompute.h"
#include "plots/ScatPoints.h"
#include "recording/ExampleRecording.h"
#include "recording/IHRdelf.h"
#include "recording/LoadPipeline.h"
#include "recording/VorFile.h"
#include "spectra/SpectralInput.h"
#include "state/CurrentInput.h"
#include "state/RecordingState.h"
#include "state/Variable.h"
#include "statistics/TrendCompute.h"
#include "statistics/mathpas.h"
#include "support/AnalysisInputs.h"
#include "support/GlobalsTest.h"

using namespace qen;

namespace
{

using Real = long double;

// A recording of 150 beats, one a second, with smooth pressures, and gaps:
// at the start, in the middle (one beat and several) and at the end, each
// series its own.
constexpr int BeatCount = 150;
// Gaps in SBP: a run of three at the start, a single beat at 40, a run of five from 60 to 64, and
// a run of three at the end.
const std::set<int> SBPGaps = {0, 1, 2, 40, 60, 61, 62, 63, 64, 147, 148, 149};
// Gaps in MBP: a single beat at 30 and a run of eleven from 100 to 110; MBP has no gap at either
// end.
const std::set<int> MBPGaps = {30, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
// Gaps in DBP: a pair at 5 and 6, a run from 50 to 52, a single beat at 80, and the last beat. PP
// misses these beats too, since it needs both SBP and DBP.
const std::set<int> DBPGaps = {5, 6, 50, 51, 52, 80, 149};

// Values as the file holds them: three decimals.
double Milli(double v)
{
    // Rounds to three decimals, so the reference value equals what the parser reads back; e.g.
    // 1014.46512 becomes 1014.465.
    return std::nearbyint(v * 1000) / 1000;
}
double RR(int i)
{
    // Stays within 1000 ± 40, so every interval is positive and the beats come about one time unit
    // apart.
    return Milli(1000 + 40 * std::sin(i * 0.37));
}
double SBP(int i)
{
    // A beat listed in the gap set is written as 0, which the loader treats as a missing reading.
    // Every other beat gets a positive, smoothly varying value.
    return SBPGaps.count(i) ? 0.0 : Milli(120 + 12 * std::sin(i * 0.21) + 3 * std::cos(i * 1.3));
}
double MBP(int i)
{
    return MBPGaps.count(i) ? 0.0 : Milli(92 + 6 * std::sin(i * 0.17));
}
double DBP(int i)
{
    return DBPGaps.count(i) ? 0.0 : Milli(75 + 5 * std::cos(i * 0.29) + 2 * std::sin(i * 0.9));
}

// Each line holds the running time, RR, SBP, MBP and DBP, with CRLF line ends. The time includes
// the beat's own interval, so beat 0 lies at RR(0), not at 0.
std::string GappedText()
{
    std::string out;
    double t = 0;
    for (int i = 0; i < BeatCount; ++i) {
        t += RR(i);
        out += FormatFixed(t, 3) + " " + FormatFixed(RR(i), 3) + " " + FormatFixed(SBP(i), 3) +
               " " + FormatFixed(MBP(i), 3) + " " + FormatFixed(DBP(i), 3) + "\r\n";
    }
    return out;
}

// The beats of the gapped recording as the loader reads them.
std::unique_ptr<TBeatSeries> GappedBeats()
{
    VorTable table;
    // A parse failure is not checked here; the EXPECT below still records a failed read without
    // stopping the test.
    ParseVorText(GappedText(), table);
    auto beats = std::make_unique<TBeatSeries>();
    BeatReadInfo info;
    EXPECT_TRUE(ReadVORFile(table, *beats, info).ok);
    return beats;
}

// Reference: the beat values of a series and whether each is a reading.
struct RefSeries {
    std::vector<Real> value;
    std::vector<bool> reading;
};
// Holds the beats first..last inclusive. RRI is always a reading. PP counts as a reading only when
// both SBP and DBP are positive, whatever its stored value. Every other series is a reading when
// its own value is positive. Values are kept even where they are not readings, so callers can pair
// neighbours by position.
RefSeries Reference(const TBeatSeries& b, SeriesId s, int first, int last)
{
    RefSeries r;
    for (int i = first; i <= last; ++i) {
        const size_t k = size_t(i);
        const Real sbp = b.BeatSBP[k], dbp = b.BeatDBP[k];
        bool reading = true;
        switch (s) {
        case SeriesId::RRI:
            break;
        case SeriesId::PP:
            reading = sbp > 0 && dbp > 0;
            break;
        default:
            reading = b.Series(SeriesNumber(s))[k] > 0;
        }
        r.value.push_back(b.Series(SeriesNumber(s))[k]);
        r.reading.push_back(reading);
    }
    return r;
}

std::vector<Real> ReadingsOf(const RefSeries& r)
{
    std::vector<Real> v;
    for (size_t i = 0; i < r.value.size(); ++i)
        if (r.reading[i])
            v.push_back(r.value[i]);
    return v;
}

// An empty vector divides 0 by 0. Callers either assert at least two values or compare against an
// engine result for the same set.
Real MeanOf(const std::vector<Real>& v)
{
    Real sum = 0;
    for (Real x : v)
        sum += x;
    return sum / Real(v.size());
}

// This is the sample SD, with an n − 1 divisor, as the statistics engine is expected to use.
Real SDOf(const std::vector<Real>& v)
{
    const Real m = MeanOf(v);
    Real q = 0;
    for (Real x : v)
        q += (x - m) * (x - m);
    return std::sqrt(q / Real(v.size() - 1));
}

void ExpectClose(double got, Real want, const char* what)
{
    // The tolerance is 1e-9, scaled by |want| once that exceeds 1; for want = 850 the allowed gap
    // is 8.5e-7.
    EXPECT_NEAR(got, double(want), 1e-9 * std::max<double>(1.0, std::fabs(double(want)))) << what;
}

class MissingReadingsTest : public test::GlobalsTest
{
};

// ---- Resampling ---------------------------------------------------------------

TEST_F(MissingReadingsTest, ResamplingBridgesEveryGapFromItsNeighbours)
{
    VorTable table;
    ParseVorText(GappedText(), table);
    ResampledSet set;
    const double step = 0.1;
    // A step of 0.1 over roughly 150 time units gives well over 1000 grid samples, which the next
    // assertion relies on.
    ASSERT_TRUE(ResampleAllSeries(table, step, set).ok);
    ASSERT_GT(set.time.size(), size_t(1000));

    // Knot j is beat j + 1 at the sum of the RR intervals after beat 0; the
    // first written sample is the first grid point at or after knot 0.
    std::vector<double> knotX;
    double x = 0;
    // Beat 0 has no knot. Knot j sits at the sum of RR(1)..RR(j+1), converted by dividing by 1000.
    for (int i = 1; i < BeatCount; ++i)
        knotX.push_back(x += RR(i) / 1000);
    // The 1e-9 stops a knot that falls exactly on a grid point from moving up one step. For
    // example, RR(1) ≈ 1014.465 gives knot 0 at 1.014465, ceil(10.14465) = 11, and an offset of
    // 1.1.
    const double offset = std::ceil(knotX[0] / step - 1e-9) * step;

    struct Channel {
        const char* name;
        int index; // in ResampledSet
        double (*value)(int);
    };
    // The index is the slot in ResampledSet::value. PP sits in slot 4 and is checked separately
    // below.
    const Channel channels[] = {{"SBP", 1, SBP}, {"MBP", 2, MBP}, {"DBP", 3, DBP}};
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.name);
        const std::vector<double>& v = set.value[c.index];
        // The readings around each grid point: the last at or before it and
        // the first at or after it.
        for (size_t i = 0; i < v.size(); ++i) {
            // The resampled time starts at 0 for the first written sample, so the offset puts it
            // back on the knot axis.
            const double tau = set.time[i] + offset;
            int before = -1, after = -1;
            for (int j = 0; j < BeatCount - 1; ++j) {
                // Knot j carries beat j + 1. Beats without a reading are skipped, so before and
                // after can only land on readings.
                if (c.value(j + 1) <= 0)
                    continue;
                if (knotX[size_t(j)] <= tau + 1e-9)
                    before = j;
                if (knotX[size_t(j)] >= tau - 1e-9 && after < 0)
                    after = j;
            }
            // No sample may be 0 or below. A gap must never pull the interpolated curve down to
            // the missing value.
            ASSERT_GT(v[i], 0.0) << "sample " << i;
            // Outside the span of readings, the sample must hold the value of the nearest reading.
            if (before < 0 || after < 0) { // before the first or after the last reading
                const int nearest = before < 0 ? after : before;
                ASSERT_NEAR(v[i], c.value(nearest + 1), 1e-9) << "sample " << i;
                continue;
            }
            bool gap = false; // a missing reading between the two
            for (int j = before + 1; j < after; ++j)
                gap = gap || c.value(j + 1) <= 0;
            // Between two adjacent readings the interpolation is not checked here; only bridged
            // gaps are.
            if (!gap)
                continue;
            // A bridged gap must stay within its two neighbouring readings. For example, readings
            // of 118 and 124 around the run 60–64 bound every sample in between to [118, 124].
            const double lo = std::min(c.value(before + 1), c.value(after + 1));
            const double hi = std::max(c.value(before + 1), c.value(after + 1));
            ASSERT_GE(v[i], lo - 1e-9) << "sample " << i;
            ASSERT_LE(v[i], hi + 1e-9) << "sample " << i;
        }
    }
    // PP misses where SBP or DBP does, and never drops below 0.
    for (size_t i = 0; i < set.value[4].size(); ++i)
        ASSERT_GT(set.value[4][i], 0.0) << "PP sample " << i;
}

TEST_F(MissingReadingsTest, LoadedPressuresNeverReachZero)
{
    test::TempDir dir;
    LoadRequest req;
    // The file is written to a temporary folder, and the full pipeline loads it at a step of 0.5.
    req.vorFileName = dir.write("gaps.VOR", GappedText());
    req.sampleStep = 0.5;
    LoadResult r = LoadRecording(req);
    ASSERT_TRUE(r.ok) << r.error;
    const TResampledSeries& res = *r.recording.resampled;
    // About 150 time units at a step of 0.5 gives roughly 300 samples, well above 200.
    ASSERT_GT(res.ResCount, 200);
    // Every sample of series numbers 2 to 5 must be positive after loading.
    for (int k = 2; k <= 5; ++k)
        for (int i = 0; i < res.ResCount; ++i)
            ASSERT_GT(res.Series(k)[size_t(i)], 0.0f) << "series " << k << " sample " << i;
}

// ---- Beat-based computations -----------------------------------------------

TEST_F(MissingReadingsTest, StatisticsCoverTheReadingsOnly)
{
    const auto beats = GappedBeats();
    // Every line of the file becomes a beat, gaps included. A zero pressure does not drop its
    // beat.
    ASSERT_EQ(beats->BeatLast, BeatCount - 1);
    // Beats 3..139 of a range 3 s .. 140 s in segments of 20 s.
    const AnalysisInput in = test::InputOver(*beats, 3, 139, 3.0, 140.0, 20);
    const StatisticsResult r = RangeStatistics(in);
    for (SeriesId s : AllSeries) {
        SCOPED_TRACE(int(s));
        const RefSeries ref = Reference(*beats, s, 3, 139);
        const std::vector<Real> v = ReadingsOf(ref);
        const SeriesSummary& got = r.summary[s];
        // The count covers readings only. For SBP over beats 3..139, that is 137 beats minus the
        // gaps at 40 and 60–64, giving 131.
        EXPECT_EQ(got.count, double(v.size()));
        ExpectClose(got.mean, MeanOf(v), "mean");
        ExpectClose(got.sd, SDOf(v), "sd");
        ExpectClose(got.max, *std::max_element(v.begin(), v.end()), "max");
        ExpectClose(got.min, *std::min_element(v.begin(), v.end()), "min");
        // Successive differences between neighbouring beats that both have a reading.
        std::vector<Real> d;
        // A difference is taken only where both neighbours are readings. A gap therefore removes
        // the two differences that touch it, instead of bridging across it.
        for (size_t i = 1; i < ref.value.size(); ++i)
            if (ref.reading[i] && ref.reading[i - 1])
                d.push_back(ref.value[i] - ref.value[i - 1]);
        Real abs = 0, sq = 0;
        for (Real x : d) {
            abs += std::fabs(x);
            sq += x * x;
        }
        ExpectClose(got.msd, abs / Real(d.size()), "msd");
        ExpectClose(got.rmssd, std::sqrt(sq / Real(d.size())), "rmssd");
        ExpectClose(got.sdsd, SDOf(d), "sdsd");
        std::vector<Real> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // For an even count this takes the upper of the two middle values; e.g. four readings give
        // index 2.
        ExpectClose(r.median[s], sorted[sorted.size() / 2], "median");

        // Segments: beats later than the segment start up to the first at or
        // after its end, each series over its readings there.
        const SegmentStatisticsResult& seg = r.segments;
        ASSERT_GE(seg.grid.count, 2);
        std::vector<Real> means, sds;
        for (int64_t j = 0; j < seg.grid.count; ++j) {
            const double a = seg.grid.Start(j), b = seg.grid.End(j);
            std::vector<Real> in;
            for (int i = 0; i <= beats->BeatLast; ++i) {
                // A beat exactly at the segment start belongs to the previous segment.
                if (!(beats->BeatTime[size_t(i)] > a))
                    continue;
                const RefSeries one = Reference(*beats, s, i, i);
                if (one.reading[0])
                    in.push_back(one.value[0]);
                // The first beat at or after the end is included, and then the scan stops.
                if (beats->BeatTime[size_t(i)] >= b)
                    break;
            }
            // At least two readings are needed, or SDOf would divide by zero.
            ASSERT_GE(in.size(), size_t(2));
            ExpectClose(seg.series[s].mean[size_t(j)], MeanOf(in), "segment mean");
            ExpectClose(seg.series[s].sd[size_t(j)], SDOf(in), "segment sd");
            means.push_back(MeanOf(in));
            sds.push_back(SDOf(in));
        }
        // SDANN is the SD of the segment means; SDNN index is the mean of the segment SDs; SDASD
        // is the SD of the segment SDs.
        ExpectClose(seg.indices[s].sdann, SDOf(means), "SDANN");
        ExpectClose(seg.indices[s].sdnnIndex, MeanOf(sds), "SDNN index");
        ExpectClose(seg.indices[s].sdasd, SDOf(sds), "SDASD");
    }
    // The spectral windows' means of the range leave the same readings out.
    AnalysisInput range = test::WholeRecording(*beats);
    // The fields are first beat, last beat and beat count: 139 − 3 + 1 = 137.
    range.rangeBeats = {3, 139, 137};
    // Each blood pressure series gets its own spectral input. The RRI mean is the same for all of
    // them, while the BP mean leaves out that series' missing beats.
    for (int bp = 1; bp <= BPSeriesCount; ++bp) {
        const SpectralInput spectral = SpectralInputOf(range, bp);
        ExpectClose(spectral.MeanRRI, MeanOf(ReadingsOf(Reference(*beats, SeriesId::RRI, 3, 139))),
                    "spectral RRI mean");
        ExpectClose(spectral.MeanBP,
                    MeanOf(ReadingsOf(Reference(*beats, BloodPressureSeries(bp), 3, 139))),
                    "spectral BP mean");
    }
}

TEST_F(MissingReadingsTest, HistogramClassesCountTheReadingsOnly)
{
    const auto beats = GappedBeats();
    const AnalysisInput in = test::WholeRecording(*beats, 1000);
    HistParams p;
    // Narrow classes are used, so many bins fall inside the axis range and a miscounted gap beat
    // would shift a visible count.
    p.rriClassWidth = 20;
    p.bpClassWidth = 2;
    p.rriAxisMin = 900, p.rriAxisMax = 1100;
    p.bpAxisMin = 40, p.bpAxisMax = 160;
    const HistResult r = ComputeHistogram(in, p);
    for (SeriesId s : AllSeries) {
        SCOPED_TRACE(int(s));
        const std::vector<Real> v = ReadingsOf(Reference(*beats, s, 0, beats->BeatLast));
        const HistSeries& h = r.series[s];
        EXPECT_EQ(h.n, int32_t(v.size()));
        ExpectClose(h.mean, MeanOf(v), "mean");
        ExpectClose(h.sd, SDOf(v), "sd");
        ASSERT_EQ(h.binCount.size(), size_t(h.barCount));
        for (int32_t j = 0; j < h.barCount; ++j) {
            // Class j spans [centre j − w/2, centre j+1 − w/2), half-open so that no reading lands
            // in two classes. With centres 910 and 930 and w = 20, this gives [900, 920).
            const Real lo = h.binCenter[size_t(j)] - h.classWidth / 2;
            const Real hi = h.binCenter[size_t(j) + 1] - h.classWidth / 2;
            int64_t want = 0;
            for (Real x : v)
                want += x >= lo && x < hi;
            EXPECT_EQ(h.binCount[size_t(j)], want) << "class " << j;
        }
    }
}

TEST_F(MissingReadingsTest, PoincarePairsNeedBothMembers)
{
    const auto beats = GappedBeats();
    const AnalysisInput in = test::InputOver(*beats, 2, 145);
    const ScatResult r = ComputePoincare(in, ScatParams{});
    for (SeriesId s : AllSeries) {
        SCOPED_TRACE(int(s));
        const RefSeries ref = Reference(*beats, s, 2, 145);
        std::vector<Real> a, diff, sum;
        for (size_t i = 0; i + 1 < ref.value.size(); ++i)
            if (ref.reading[i] && ref.reading[i + 1]) {
                a.push_back(ref.value[i]);
                // Rotating each pair by 45° gives the axes whose SDs are SD1 (across the identity
                // line) and SD2 (along it).
                diff.push_back((ref.value[i + 1] - ref.value[i]) / std::sqrt(Real(2)));
                sum.push_back((ref.value[i + 1] + ref.value[i]) / std::sqrt(Real(2)));
            }
        const ScatSeries& got = r.series[s];
        EXPECT_EQ(got.pairs, int32_t(a.size()));
        // The centroid is the mean of the first member of each pair, not of every reading.
        ExpectClose(got.centroid, MeanOf(a), "centroid");
        ExpectClose(got.sd1, SDOf(diff), "SD1");
        ExpectClose(got.sd2, SDOf(sum), "SD2");
        EXPECT_EQ(got.regression.count, int64_t(a.size()));
    }
}

TEST_F(MissingReadingsTest, TrendFitsTheReadingsOnly)
{
    const auto beats = GappedBeats();
    const AnalysisInput in = test::InputOver(*beats, 10, 120, 10.0, 120.0, 30);
    const TrendResult r = ComputeTrend(in);
    // This is an ordinary least-squares line through the readings only, with the beat time as x.
    // Missing beats leave their times out as well.
    auto check = [&](const LineFit& got, SeriesId s, int first, int last) {
        const RefSeries ref = Reference(*beats, s, first, last);
        std::vector<Real> t, y;
        for (size_t i = 0; i < ref.value.size(); ++i)
            if (ref.reading[i]) {
                t.push_back(beats->BeatTime[size_t(first) + i]);
                y.push_back(ref.value[i]);
            }
        const Real mt = MeanOf(t), my = MeanOf(y);
        Real sxy = 0, sxx = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            sxy += (t[i] - mt) * (y[i] - my);
            sxx += (t[i] - mt) * (t[i] - mt);
        }
        EXPECT_EQ(got.count, int64_t(t.size()));
        // slope = Sxy/Sxx and intercept = mean y − slope × mean t, computed in long double.
        ExpectClose(got.slope, sxy / sxx, "slope");
        ExpectClose(got.intercept, my - sxy / sxx * mt, "intercept");
    };
    for (SeriesId s : AllSeries) {
        SCOPED_TRACE(int(s));
        check(r.whole[s], s, 0, beats->BeatLast);
        check(r.range[s], s, 10, 120);
        ASSERT_GE(r.segments.count, 2);
        for (int64_t j = 0; j < r.segments.count; ++j) {
            // The segment beats come from the engine's SegmentBeats, so this check tests the fit,
            // not where the segment boundaries fall.
            const BeatSpan b = SegmentBeats(in.beats.time, r.segments.Start(j), r.segments.End(j));
            check(r.segment[size_t(j)][s], s, b.first, b.first + b.count - 1);
        }
    }
}

TEST_F(MissingReadingsTest, PoincarePointsAreThePairsCounted)
{
    // PP of a beat without DBP is SBP - 0, above 0, and still missing.
    const auto beats = GappedBeats();
    // DBP is missing at beat 5, so the stored PP equals SBP − 0, which is positive. Only the
    // SBP-and-DBP rule in Reference keeps this beat out of the pairs.
    ASSERT_GT(beats->BeatPP[5], 0.0f);
    const AnalysisInput in = test::InputOver(*beats, 2, 145);
    const ScatResult r = ComputePoincare(in, ScatParams{});
    for (SeriesId s : AllSeries) {
        SCOPED_TRACE(int(s));
        const RefSeries ref = Reference(*beats, s, 2, 145);
        std::vector<double> x, y;
        for (size_t i = 0; i + 1 < ref.value.size(); ++i)
            if (ref.reading[i] && ref.reading[i + 1]) {
                x.push_back(double(ref.value[i]));
                y.push_back(double(ref.value[i + 1]));
            }
        const ScatPoints points = PoincarePoints(in, s);
        // The comparison is exact: the points must be the stored values of the counted pairs, in
        // beat order.
        EXPECT_EQ(points.x, x);
        EXPECT_EQ(points.y, y);
        EXPECT_EQ(int32_t(points.x.size()), r.series[s].pairs);
    }
}

// ---- The lists of missing readings -----------------------------------------

// A recording of n beats whose pressures miss readings at random: zeros,
// negative values and NaN, single beats and runs, at the ends too.
std::unique_ptr<TBeatSeries> RandomGaps(int n, unsigned seed)
{
    auto b = std::make_unique<TBeatSeries>();
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0, 1);
    // Each call draws again. About 3% of values become 0, 1% become −5, 0.5% become NaN, and the
    // rest keep v.
    auto gap = [&](float v) {
        const double r = u(gen);
        return r < 0.03 ? 0.0f : r < 0.04 ? -5.0f : r < 0.045 ? std::nanf("") : v;
    };
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        // Times are evenly spaced at 0.8 and RR is constant, so only the pressures vary.
        b->BeatTime[k] = float(i) * 0.8f;
        b->BeatRRI[k] = 800;
        b->BeatSBP[k] = gap(float(120 + 10 * u(gen)));
        b->BeatMBP[k] = gap(float(90 + 5 * u(gen)));
        b->BeatDBP[k] = gap(float(70 + 5 * u(gen)));
        // PP is derived from values that may already be gaps, so it can be negative or NaN, or
        // positive while DBP is missing.
        b->BeatPP[k] = b->BeatSBP[k] - b->BeatDBP[k];
    }
    // The first six SBP values and the last six DBP values are forced to 0, so runs of gaps touch
    // both ends whatever the draws give.
    for (int i = 0; i < 6; ++i) { // runs at both ends
        b->BeatSBP[size_t(i)] = 0;
        b->BeatDBP[size_t(n - 1 - i)] = 0;
    }
    b->BeatLast = n - 1;
    return b;
}

// NaN > 0 is false, so NaN counts as missing. PP needs its own value and both SBP and DBP to be
// positive. For example, SBP 125 with DBP −5 gives PP 130, which is still missing.
bool ReadingByRule(const TBeatSeries& b, SeriesId s, size_t i)
{
    switch (s) {
    case SeriesId::RRI:
        return true;
    case SeriesId::PP:
        return b.BeatPP[i] > 0 && b.BeatSBP[i] > 0 && b.BeatDBP[i] > 0;
    default:
        return b.Series(SeriesNumber(s))[i] > 0;
    }
}

TEST_F(MissingReadingsTest, ReadingListsAgreeWithABeatByBeatCheck)
{
    const int n = 3000;
    const auto beats = RandomGaps(n, 7);
    const AnalysisInput in = test::WholeRecording(*beats);
    // This recording has gaps, so the input must carry lists of missing readings.
    ASSERT_TRUE(in.beats.readings);
    struct Range {
        size_t first, count;
    };
    // The cases cover the whole record, empty spans, single beats at both ends, and the two end
    // runs of six.
    const Range ranges[] = {{0, size_t(n)}, {0, 1},     {0, 0},         {size_t(n) - 1, 1},
                            {3, 17},        {100, 900}, {2990, 10},     {1234, 1},
                            {5, 2},         {500, 0},   {0, size_t(6)}, {size_t(n) - 6, 6}};
    for (SeriesId s : AllSeries)
        for (const Range& r : ranges) {
            SCOPED_TRACE(testing::Message()
                         << "series " << int(s) << " beats " << r.first << "+" << r.count);
            std::vector<int32_t> missing;
            std::vector<float> readings;
            for (size_t i = r.first; i < r.first + r.count; ++i) {
                const bool reading = ReadingByRule(*beats, s, i);
                EXPECT_EQ(in.IsReading(s, i), reading) << "beat " << i;
                if (reading)
                    readings.push_back(beats->Series(SeriesNumber(s))[i]);
                else
                    missing.push_back(int32_t(i));
            }
            // The list must hold exactly the missing beat indices within the span, in ascending
            // order.
            const std::span<const int32_t> got = in.MissingBeats(s, r.first, r.count);
            EXPECT_EQ(std::vector<int32_t>(got.begin(), got.end()), missing);
            EXPECT_EQ(in.ReadingCount(s, r.first, r.count), readings.size());
            EXPECT_EQ(in.HasMissingReadings(s, r.first, r.count), !missing.empty());
            const SeriesReadings runs = in.ReadingsOver(s, r.first, r.count);
            std::vector<float> visited;
            // ForEach must visit the readings in beat order and skip every missing beat.
            runs.ForEach([&](float v) { visited.push_back(v); });
            EXPECT_EQ(visited, readings);
            EXPECT_EQ(runs.Count(), readings.size());
        }
    // A recording that misses none keeps no list.
    auto full = std::make_unique<TBeatSeries>(*beats);
    // All four pressure series, PP included, are set to 50, so no beat of any series is missing.
    for (int i = 0; i < n; ++i)
        for (float* v : {&full->BeatSBP[size_t(i)], &full->BeatMBP[size_t(i)],
                         &full->BeatDBP[size_t(i)], &full->BeatPP[size_t(i)]})
            *v = 50;
    const AnalysisInput whole = test::WholeRecording(*full);
    // With no gaps, no list is kept at all, and the queries still answer from the plain rule.
    EXPECT_FALSE(whole.beats.readings);
    EXPECT_FALSE(whole.HasMissingReadings(SeriesId::PP, 0, size_t(n)));
    // Without a list, every beat counts as a reading: 20 of 20.
    EXPECT_EQ(whole.ReadingCount(SeriesId::SBP, 10, 20), 20u);
}

// Whether two results print alike: equal values, or both not computable.
bool Same(double a, double b)
{
    // Any NaN matches any NaN; otherwise the bits must match, so 0.0 and −0.0 differ, as do 0.1 +
    // 0.2 and 0.3.
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

TEST_F(MissingReadingsTest, SegmentsWithoutGapsAreComputedAsBeforeTheGaps)
{
    // One recording twice: with readings missing in a few segments, and with
    // all of them. Every segment without a gap, and every series without one,
    // comes out the same to the last bit.
    const int n = 2000;
    auto clean = std::make_unique<TBeatSeries>();
    // A fixed seed gives the same recording on every run.
    std::mt19937 gen(11);
    std::normal_distribution<double> z(0, 1);
    double t = 0;
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        const double rr = 850 + 60 * z(gen);
        t += rr / 1000;
        clean->BeatTime[k] = float(t);
        clean->BeatRRI[k] = float(rr);
        clean->BeatSBP[k] = float(125 + 8 * z(gen));
        clean->BeatMBP[k] = float(92 + 5 * z(gen));
        clean->BeatDBP[k] = float(72 + 5 * z(gen));
        clean->BeatPP[k] = clean->BeatSBP[k] - clean->BeatDBP[k];
    }
    clean->BeatLast = n - 1;
    auto gapped = std::make_unique<TBeatSeries>(*clean);
    // The gaps sit at both ends and in three places inside the recording; only DBP is set to 0.
    const std::set<int> gaps = {0, 1, 400, 401, 402, 1200, 1999};
    for (int i : gaps)
        gapped->BeatDBP[size_t(i)] = 0; // DBP and PP miss them
    // This ends the range at the last beat, so every beat falls inside it.
    const double end = double(clean->BeatTime[size_t(n) - 1]);

    // Segment lengths of 1, 7 and 60 give segments with few beats and with many.
    for (int32_t L : {1, 7, 60}) {
        SCOPED_TRACE(L);
        const AnalysisInput a = test::InputOver(*clean, 0, std::nullopt, 0, end, L);
        const AnalysisInput b = test::InputOver(*gapped, 0, std::nullopt, 0, end, L);
        const StatisticsResult sa = RangeStatistics(a), sb = RangeStatistics(b);
        const TrendResult ta = ComputeTrend(a), tb = ComputeTrend(b);
        ASSERT_EQ(sa.segments.grid.count, sb.segments.grid.count);
        ASSERT_EQ(ta.segment.size(), size_t(sa.segments.grid.count));
        ASSERT_EQ(tb.segment.size(), size_t(sa.segments.grid.count));
        int64_t untouched = 0;
        for (int64_t j = 0; j < sa.segments.grid.count; ++j) {
            // The beats of segment j, as the engine takes them.
            const BeatSpan span =
                SegmentBeats(a.beats.time, sa.segments.grid.Start(j), sa.segments.grid.End(j));
            bool gap = false;
            for (int i = span.first; i < span.first + span.count; ++i)
                gap |= gaps.count(i) > 0;
            untouched += !gap;
            const size_t jj = size_t(j);
            for (SeriesId s : AllSeries) {
                // Only DBP and PP miss readings, so in a gapped segment the other series must
                // still match bit for bit.
                if (gap && (s == SeriesId::DBP || s == SeriesId::PP))
                    continue;
                SCOPED_TRACE(testing::Message() << "segment " << j << " series " << int(s));
                const SegmentSeries &x = sa.segments.series[s], &y = sb.segments.series[s];
                EXPECT_TRUE(Same(x.mean[jj], y.mean[jj]));
                EXPECT_TRUE(Same(x.sd[jj], y.sd[jj]));
                EXPECT_TRUE(Same(x.se[jj], y.se[jj]));
                EXPECT_TRUE(Same(x.ci95[jj], y.ci95[jj]));
                EXPECT_TRUE(Same(x.ci99[jj], y.ci99[jj]));
                const LineFit &f = ta.segment[jj][s], &g = tb.segment[jj][s];
                EXPECT_EQ(f.count, g.count);
                EXPECT_TRUE(Same(f.slope, g.slope));
                EXPECT_TRUE(Same(f.intercept, g.intercept));
                EXPECT_TRUE(Same(f.r2, g.r2));
                EXPECT_TRUE(Same(f.see, g.see));
            }
        }
        // Most segments must be free of gaps, or the comparison would test little.
        EXPECT_GT(untouched, sa.segments.grid.count / 2);
        // The recording-wide results must be unchanged for every series that has no gaps.
        for (SeriesId s : {SeriesId::RRI, SeriesId::SBP, SeriesId::MBP}) {
            SCOPED_TRACE(int(s));
            EXPECT_TRUE(Same(sa.summary[s].sdsd, sb.summary[s].sdsd));
            EXPECT_TRUE(Same(sa.segments.indices[s].sdann, sb.segments.indices[s].sdann));
            EXPECT_TRUE(Same(sa.segments.indices[s].sdasd, sb.segments.indices[s].sdasd));
            EXPECT_TRUE(Same(ta.whole[s].slope, tb.whole[s].slope));
        }
    }
}

TEST_F(MissingReadingsTest, RepeatedComputationsReuseTheirStorage)
{
    // One result and workspace through ranges and segment lengths of growing
    // and shrinking counts: each time what a fresh computation gives.
    const auto beats = RandomGaps(4000, 3);
    const double end = double(beats->BeatTime[3999]);
    struct Case {
        int32_t first, last;
        double start, stop;
        int32_t L;
    };
    // Spans and segment lengths alternate between large and small, so the reused vectors must both
    // grow and shrink. The whole record appears three times, with different lengths.
    const Case cases[] = {{0, 3999, 0, end, 1}, {0, 3999, 0, end, 60},   {100, 2000, 80, 1600, 2},
                          {0, 3999, 0, end, 1}, {500, 900, 400, 720, 5}, {0, 3999, 0, end, 3000},
                          {0, 3999, 0, end, 13}};
    StatisticsResult r;
    StatisticsWorkspace ws;
    TrendResult tr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop << " s in " << c.L << " s");
        const AnalysisInput in = test::InputOver(*beats, c.first, c.last, c.start, c.stop, c.L);
        // This fills r in place, reusing ws as its workspace; the fresh computation on the next
        // line is the reference.
        RangeStatistics(in, r, ws);
        const StatisticsResult fresh = RangeStatistics(in);
        ASSERT_EQ(r.segments.grid.count, fresh.segments.grid.count);
        EXPECT_EQ(r.segments.beatCount, fresh.segments.beatCount);
        EXPECT_EQ(r.segments.usableSegments, fresh.segments.usableSegments);
        EXPECT_EQ(r.segments.available, fresh.segments.available);
        for (SeriesId s : AllSeries) {
            SCOPED_TRACE(int(s));
            const SegmentSeries &x = r.segments.series[s], &y = fresh.segments.series[s];
            ASSERT_EQ(x.mean.size(), size_t(fresh.segments.grid.count));
            for (size_t j = 0; j < x.mean.size(); ++j) {
                EXPECT_TRUE(Same(x.mean[j], y.mean[j])) << j;
                EXPECT_TRUE(Same(x.ci99[j], y.ci99[j])) << j;
            }
            EXPECT_TRUE(Same(r.segments.indices[s].sdann, fresh.segments.indices[s].sdann));
            EXPECT_TRUE(Same(r.segments.indices[s].sdnnIndex, fresh.segments.indices[s].sdnnIndex));
            EXPECT_TRUE(Same(r.segments.indices[s].sdasd, fresh.segments.indices[s].sdasd));
            EXPECT_TRUE(Same(r.median[s], fresh.median[s]));
        }

        // This also refills tr in place, so segments left over from a longer case would show up as
        // a size mismatch.
        ComputeTrend(in, tr);
        const TrendResult trFresh = ComputeTrend(in);
        ASSERT_EQ(tr.segment.size(), trFresh.segment.size());
        EXPECT_EQ(tr.lastSegmentBeatCount, trFresh.lastSegmentBeatCount);
        for (size_t j = 0; j < tr.segment.size(); ++j)
            for (SeriesId s : AllSeries) {
                EXPECT_EQ(tr.segment[j][s].count, trFresh.segment[j][s].count);
                EXPECT_TRUE(Same(tr.segment[j][s].slope, trFresh.segment[j][s].slope));
                EXPECT_TRUE(Same(tr.segment[j][s].see, trFresh.segment[j][s].see));
            }
        for (SeriesId s : AllSeries)
            EXPECT_TRUE(Same(tr.range[s].intercept, trFresh.range[s].intercept));
    }
}

// ---- Recordings without any pressure ---------------------------------------

TEST_F(MissingReadingsTest, ARecordingWithoutPressuresOpensAndShowsNA)
{
    std::string text;
    // There are 200 beats at times 850, 1700, …, each with RR 850 and every pressure 0.
    for (int i = 1; i <= 200; ++i)
        text += std::to_string(i * 850) + " 850 0 0 0\r\n";
    test::TempDir dir;
    LoadRequest req;
    req.vorFileName = dir.write("nobp.VOR", text);
    LoadResult r = LoadRecording(req);
    ASSERT_TRUE(r.ok) << r.error;
    // CommitRecording stores the loaded recording in the shared state that CurrentAnalysisInput
    // reads.
    CommitRecording(r.recording);
    for (int i = 0; i < Resampled.ResCount; ++i)
        ASSERT_EQ(Resampled.ResSBP[size_t(i)], 0.0f);

    const AnalysisInput in = CurrentAnalysisInput();
    const StatisticsResult st = RangeStatistics(in);
    // RRI keeps every beat: 200 readings with a mean of 850.
    EXPECT_EQ(st.summary[SeriesId::RRI].count, 200.0);
    EXPECT_NEAR(st.summary[SeriesId::RRI].mean, 850.0, 1e-9);
    for (SeriesId k : {SeriesId::SBP, SeriesId::MBP, SeriesId::DBP, SeriesId::PP}) {
        SCOPED_TRACE(int(k));
        EXPECT_EQ(st.summary[k].count, 0.0);
        // No readings leaves a result that FormatFixed prints as n/a.
        EXPECT_EQ(FormatFixed(st.summary[k].mean, 2), "n/a");
        EXPECT_EQ(FormatFixed(st.summary[k].sd, 2), "n/a");
        EXPECT_EQ(FormatFixed(st.median[k], 2), "n/a");
    }
    const HistResult h = ComputeHistogram(in, HistParams{});
    const ScatResult p = ComputePoincare(in, ScatParams{});
    const TrendResult t = ComputeTrend(in);
    for (SeriesId s : {SeriesId::SBP, SeriesId::MBP, SeriesId::DBP, SeriesId::PP}) {
        EXPECT_EQ(h.series[s].n, 0);
        EXPECT_EQ(FormatFixed(h.series[s].mean, 2), "n/a");
        EXPECT_EQ(p.series[s].pairs, 0);
        EXPECT_EQ(FormatFixed(p.series[s].sd1, 2), "n/a");
        EXPECT_EQ(FormatFixed(t.whole[s].slope, 2), "n/a");
    }
    EXPECT_EQ(h.series[SeriesId::RRI].n, 200);
}

// ---- Recordings cut at the capacity ---------------------------------------

TEST_F(MissingReadingsTest, ACutRecordingIsCutInItsBeatsToo)
{
    test::TempDir dir;
    ExampleRecordingParams gen;
    gen.seed = 5;
    gen.beatCount = 120000; // about 100,000 s, beyond the 87,500 s loaded
    LoadRequest req;
    req.vorFileName = dir.write("long.VOR", FormatVorText(GenerateExampleRecording(gen)));
    LoadResult r = LoadRecording(req);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.recording.resampledTruncated);
    const TBeatSeries& b = *r.recording.beats;
    // This is the span the resampled series can hold at a step of 0.5; no beat may lie after it.
    const double span = MaxResampled * 0.5;
    EXPECT_LE(double(b.BeatTime[size_t(b.BeatLast)]), span);
    EXPECT_LT(b.BeatLast, 120000 - 1);
    const std::string loaded = std::to_string(b.BeatLast + 1);
    // The notice must give the number of beats loaded out of the number in the file, and must not
    // use the other wording.
    EXPECT_NE(r.notice.find(loaded + " of the 120000 beats in the file"), std::string::npos)
        << r.notice;
    EXPECT_EQ(r.notice.find("only the first " + loaded + " beats"), std::string::npos) << r.notice;

    // Committing the cut recording makes the analysis inputs use the shortened beat list.
    CommitRecording(r.recording);
    const AnalysisInput in = CurrentAnalysisInput();
    // Every analysis takes this input: its last beat lies inside the loaded span.
    EXPECT_EQ(in.rangeBeats.last, BeatSeries.BeatLast);
    EXPECT_LE(double(in.beats.time.back()), TimeRange.RecordDuration);
    // Every RRI beat is a reading, so the count is BeatLast + 1.
    EXPECT_EQ(RangeStatistics(in).summary[SeriesId::RRI].count, double(BeatSeries.BeatLast + 1));
    EXPECT_EQ(ComputeHistogram(in, HistParams{}).series[SeriesId::RRI].n, BeatSeries.BeatLast + 1);
    // n beats give n − 1 pairs of neighbours, hence BeatLast.
    EXPECT_EQ(ComputePoincare(in, ScatParams{}).series[SeriesId::RRI].pairs, BeatSeries.BeatLast);
    EXPECT_EQ(ComputeTrend(in).whole[SeriesId::RRI].count, int64_t(BeatSeries.BeatLast) + 1);
}

} // namespace
