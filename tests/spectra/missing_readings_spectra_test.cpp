// ctest-labels: spectral-fixes noqt
// Spectra of a blood-pressure series that misses readings: which resampled
// samples were bridged over a gap, a block without any reading (no spectrum,
// n/a everywhere) and one bridged in part (a spectrum, and the count of its
// bridged samples), and the means of CCV taken over the readings alone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SpectraTestData.h"
#include "recording/ExampleRecording.h"
#include "recording/IHRdelf.h"
#include "recording/VorFile.h"
#include "spectra/ArSpectrum.h"
#include "spectra/FftSpectra.h"

using namespace qen;
using namespace qen::test;

namespace
{

// A generated recording whose SBP (and with it PP) misses its readings on
// the beats of the given stretches, loaded and resampled as a load does it.
struct Loaded {
    std::unique_ptr<TBeatSeries> beats = std::make_unique<TBeatSeries>();
    std::unique_ptr<TResampledSeries> samples = std::make_unique<TResampledSeries>();
    AnalysisInput input;
};

Loaded LoadWithGaps(const std::vector<std::pair<size_t, size_t>>& gaps, double step = 0.5)
{
    ExampleRecordingParams p;
    p.seed = 5;
    p.durationSeconds = 600;
    std::vector<ExampleBeat> beats = GenerateExampleRecording(p);
    for (const auto& [from, to] : gaps)
        for (size_t i = from; i <= to && i < beats.size(); ++i)
            beats[i].sbp = 0;
    VorTable table;
    ParseVorText(FormatVorText(beats), table);
    Loaded l;
    BeatReadInfo info;
    EXPECT_TRUE(ReadVORFile(table, *l.beats, info).ok);
    ResampledSet set;
    EXPECT_TRUE(ResampleAllSeries(table, step, set).ok);
    for (int k = 0; k < 5; ++k)
        std::copy(set.value[k].begin(), set.value[k].end(), l.samples->Series(k + 1).begin());
    l.samples->ResCount = int32_t(set.time.size());
    l.samples->SampleStep = step;
    RangeInput range;
    range.selFirst = 0;
    range.selLast = range.selLastClipped = l.samples->ResCount - 1;
    range.selCount = l.samples->ResCount;
    range.rangeEnd = range.rangeEndClipped = range.recordDuration = set.duration;
    range.sampleStep = step;
    l.input = MakeAnalysisInput(*l.beats, *l.samples, range, 60);
    return l;
}

// Runs of 1 in flags: [first, last] sample indexes.
std::vector<std::pair<size_t, size_t>> Runs(const std::vector<uint8_t>& flags)
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i])
            continue;
        if (!runs.empty() && runs.back().second + 1 == i)
            runs.back().second = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

double SecondDifference(std::span<const float> v, size_t i)
{
    return double(v[i - 1]) - 2 * double(v[i]) + double(v[i + 1]);
}

} // namespace

TEST(MissingReadingsSpectra, BridgedSamplesAreThoseTheResamplingDrewOnALine)
{
    for (const double step : {0.5, 0.1}) {
        SCOPED_TRACE(step);
        const Loaded l = LoadWithGaps({{100, 104}, {300, 300}}, step);
        const std::span<const float> sbp = l.input.SelectedSamples(SeriesId::SBP);
        const std::vector<uint8_t> flags = BridgedSamples(l.input, SeriesId::SBP);
        ASSERT_EQ(flags.size(), sbp.size());
        // One stretch per gap: the samples between the readings around it.
        const auto runs = Runs(flags);
        ASSERT_EQ(runs.size(), 2u);
        for (const auto& [first, last] : runs) {
            SCOPED_TRACE(testing::Message() << first << ".." << last);
            ASSERT_GE(last, first + 2);
            // Inside a stretch the samples lie on one line ...
            for (size_t i = first + 1; i < last; ++i)
                EXPECT_NEAR(SecondDifference(sbp, i), 0, 2e-4) << i;
            // ... which the sample either side of it leaves: the spline.
            EXPECT_GT(std::fabs(SecondDifference(sbp, first)), 1e-3);
            EXPECT_GT(std::fabs(SecondDifference(sbp, last)), 1e-3);
        }
        // Six beats of about 0.9 s are bridged across the first gap.
        const double seconds = double(runs[0].second - runs[0].first + 1) * step;
        EXPECT_NEAR(seconds, 6 * 0.9, 1.0);
        // PP misses readings where SBP does; MBP and RRI miss none.
        EXPECT_EQ(BridgedSamples(l.input, SeriesId::PP), flags);
        EXPECT_TRUE(BridgedSamples(l.input, SeriesId::MBP).empty());
        EXPECT_TRUE(BridgedSamples(l.input, SeriesId::RRI).empty());
    }
}

TEST(MissingReadingsSpectra, ABlockWithoutAReadingHasNoSpectrumAndOneBridgedInPartSaysHowMuch)
{
    const ResampledRecording rec = GeneratedRecording(3, 600, 0.5);
    SpectralInput in = InputOf(rec.series[0], rec.series[1], 0.5, 0);
    const size_t n = 1024;
    struct Case {
        const char* name;
        size_t bridged; // of the first n samples, from the start
        bool computable;
    };
    for (const Case c : {Case{"no reading", n, false}, Case{"part bridged", 100, true},
                         Case{"all readings", 0, true}}) {
        SCOPED_TRACE(c.name);
        in.BPBridged.assign(rec.count(), 0);
        std::fill(in.BPBridged.begin(), in.BPBridged.begin() + long(c.bridged), 1);
        ArParams ap;
        ap.Input = in;
        ap.ModelOrder = 16;
        const ArResult ar = ComputeArSpectrum(ap);
        FftParams fp;
        fp.Input = in;
        const FftResult fft = ComputeFftSpectra(fp);
        ASSERT_EQ(ar.ARPoints, int(n));
        ASSERT_EQ(fft.FFTPoints, int(n));
        EXPECT_EQ(ar.BP.BridgedSamples, int(c.bridged));
        EXPECT_EQ(fft.BP.BridgedSamples, int(c.bridged));
        EXPECT_EQ(ar.BP.Computable, c.computable);
        EXPECT_EQ(fft.BP.Computable, c.computable);
        // RRI is never bridged.
        EXPECT_TRUE(ar.RRI.Computable);
        EXPECT_TRUE(fft.RRI.Computable);
        EXPECT_EQ(fft.RRI.BridgedSamples, 0);
        for (const ChannelBands* ch : {static_cast<const ChannelBands*>(&ar.BP),
                                       static_cast<const ChannelBands*>(&fft.BP)}) {
            EXPECT_EQ(IsComputable(ch->BandPowerAbs[2]), c.computable);
            EXPECT_EQ(IsComputable(ch->BandPowerAbsTotal), c.computable);
            EXPECT_EQ(IsComputable(ch->BandPeakFreq[3]), c.computable);
            EXPECT_EQ(IsComputable(ch->Ratios.LFHF), c.computable);
            EXPECT_EQ(IsComputable(ch->Ratios.CCVLF), c.computable);
        }
        // Every line of a spectrum that is not there is n/a, none garbage.
        EXPECT_EQ(fft.BP.Spectrum.size(), size_t(fft.Length));
        EXPECT_EQ(IsComputable(fft.BP.Spectrum[40]), c.computable);
        EXPECT_EQ(IsComputable(ar.BP.Psd[500]), c.computable);
    }
}

TEST(MissingReadingsSpectra, MeansOfCCVAreTakenOverTheReadings)
{
    // Every twelfth beat misses its SBP: a mean with them as 0 would be 8 %
    // low and CCV 8 % high.
    std::vector<std::pair<size_t, size_t>> gaps;
    for (size_t i = 5; i < 700; i += 12)
        gaps.push_back({i, i});
    const Loaded l = LoadWithGaps(gaps);
    double sum = 0;
    int count = 0;
    const std::span<const float> sbp = l.input.RangeValues(SeriesId::SBP);
    for (const float v : sbp)
        if (v > 0) {
            sum += v;
            ++count;
        }
    ASSERT_LT(count, int(sbp.size()));
    const SpectralInput in = SpectralInputOf(l.input, 1);
    EXPECT_DOUBLE_EQ(in.MeanBP, sum / count);
    EXPECT_GT(in.BridgedBPSamples(in.BP.size()), 0);
}
