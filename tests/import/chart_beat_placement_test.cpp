// ctest-labels: convert convert-chart-text data-fixes faithful noqt
// The Chart converter reads an export the way its channels were written:
// exports of a real-shaped series with the values shown before each beat or
// from the beat on, at four sample rates and with RR in s, in ms or heart
// rates, give back every beat; a file that shows neither placement is
// converted one beat per change and says so.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/ChartConvert.h"
#include "import/ChartExports.h"
#include "import/ConvertDoubles.h"
#include "state/DataFileConverters.h"
#include "support/TestEnv.h"

using namespace qen;
using namespace qen::convert;
using qen::test::ChartExportSpec;
using qen::test::RRChannel;
using qen::test::SeriesBeat;
using qen::test::ValuePlacement;

TEST(ChartBeatPlacement, ExportsOfARealShapedSeriesGiveEveryBeat)
{
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    for (const ValuePlacement placement : {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat})
        for (const int rate : {1000, 500, 200, 100})
            for (const RRChannel channel :
                 {RRChannel::Seconds, RRChannel::Milliseconds, RRChannel::HeartRate})
                for (const double cut : {0.4, 0.6}) {
                    SCOPED_TRACE(std::string(test::PlacementName(placement)) + ", " +
                                 std::to_string(rate) + " Hz, " + test::ChannelName(channel) +
                                 ", last beat cut at " + FormatGeneral(cut));
                    const ConversionPass pass = test::ConvertChartExport(
                        test::ChartExport(series, {placement, rate, channel, cut}), channel);
                    EXPECT_EQ(test::DifferenceFromSeries(pass.vor, series), "");
                    EXPECT_EQ(pass.notice, "");
                }
}

TEST(ChartBeatPlacement, AQuietRhythmShowsItsPlacementOnlyToFineSamples)
{
    // Neighbouring intervals 2 to 5 ms apart, four runs of two equal ones:
    // at 1000 Hz the runs' ends tell the placement, at 100 Hz a sample is
    // longer than any difference and nothing does.
    const int rr[] = {800, 803, 801, 801, 804, 802, 806, 806, 803, 805, 801, 804,
                      804, 800, 802, 805, 801, 803, 807, 807, 804, 801, 803, 806};
    std::vector<SeriesBeat> series;
    for (size_t k = 0; k < std::size(rr); ++k)
        series.push_back({rr[k], 118 + int(k % 5), 76 + int(k % 3)});
    for (const ValuePlacement placement : {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat}) {
        SCOPED_TRACE(test::PlacementName(placement));
        const ConversionPass fine = test::ConvertChartExport(
            test::ChartExport(series, {placement, 1000, RRChannel::Seconds, 0.5}),
            RRChannel::Seconds);
        EXPECT_EQ(test::DifferenceFromSeries(fine.vor, series), "");
        EXPECT_EQ(fine.notice, "");

        // One beat per change of the text, as far as that goes: the first
        // beat of each run of equal intervals.
        const ConversionPass coarse = test::ConvertChartExport(
            test::ChartExport(series, {placement, 100, RRChannel::Seconds, 0.5}),
            RRChannel::Seconds);
        std::vector<SeriesBeat> changes;
        for (size_t k = 0; k < series.size(); ++k)
            if (k == 0 || series[k].rrMs != series[k - 1].rrMs)
                changes.push_back(series[k]);
        EXPECT_EQ(test::DifferenceFromSeries(coarse.vor, changes), "");
        EXPECT_EQ(coarse.notice, UnclearPlacementNotice(4));
    }
}

namespace
{

class ChartPlacementNotice : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetGlobals();
        ResultsDir = dir.str();
    }
    void TearDown() override { ResetGlobals(); }
    test::TempDir dir;
};

} // namespace

TEST_F(ChartPlacementNotice, IsToldOnceTheFileIsWritten)
{
    // Two beats of 0.9 s shown for 1.8 s, then 0.7 s and 0.8 s, at 10 Hz:
    // too few runs to tell the placement.
    std::string text = "Interval=\t0.1 s\r\nChannelTitle=\tRRI\tSBP\tDBP\r\n";
    int sample = 0;
    for (const auto& [value, samples] :
         std::vector<std::pair<const char*, int>>{{"0.9", 18}, {"0.7", 7}, {"0.8", 8}})
        for (int k = 0; k < samples; ++k, ++sample)
            text += FormatFixed(sample * 0.1, 1) + "\t" + value + "\t120\t80\r\n";
    DataFileName = dir.write("unclear.txt", text);
    doubles::ConvertRig rig;
    rig.dialog.Continue(
        [](TImportSettings& s) { test::ChartExportColumns(s, RRChannel::Seconds); });
    ASSERT_FALSE(ConvertChartDataFile(rig.sv));
    ASSERT_EQ(rig.messages.boxes.size(), 1u);
    EXPECT_EQ(rig.messages.boxes[0].kind, "info");
    EXPECT_EQ(rig.messages.boxes[0].text, UnclearPlacementNotice(1));
    EXPECT_EQ(rig.messages.boxes[0].text,
              "The RR column of this file does not show clearly whether it gives each interval "
              "before its beat or from its beat on, so each run of one value ended by another "
              "value was taken as one beat. 1 run is long enough to hold more than one beat: "
              "beats with the same interval as the one before them may be missing there.");
    EXPECT_EQ(qen::test::ReadWholeFile(DataFileName),
              "900.00 900.00 120.0000 93.3333 80.0000\r\n"
              "1600.00 700.00 120.0000 93.3333 80.0000\r\n"
              "2400.00 800.00 120.0000 93.3333 80.0000\r\n");
}
