// ctest-labels: convert convert-chart-text data-fixes faithful noqt
// The Chart converter reads an export the way its channels were written:
// exports of a real-shaped series with the values shown before each beat or
// from the beat on, at four sample rates and with RR in s, in ms or heart
// rates, give back every beat; runs of equal beats are counted by their
// length; what the file leaves in doubt is told once the file is written.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ChartBeats.h"
#include "import/ChartConvert.h"
#include "import/ConvertDoubles.h"
#include "state/DataFileConverters.h"
#include "support/ChartExports.h"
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

TEST(ChartBeatPlacement, RunsOfEqualBeatsAreCountedByTheirLength)
{
    // Neighbouring intervals 2 to 5 ms apart, four runs of two equal ones
    // that share their pressures too: only the runs' lengths tell their
    // beats. At 1000 Hz the runs' ends also tell the placement; at 100 Hz a
    // sample is longer than any difference and nothing does, but both
    // placements count two beats in each run. There the pressures' moment
    // may not be told either (the beats before and after change at steady
    // offsets too): a pressure may be written missing, never another beat's.
    const int rr[] = {800, 803, 801, 801, 804, 802, 806, 806, 803, 805, 801, 804,
                      804, 800, 802, 805, 801, 803, 807, 807, 804, 801, 803, 806};
    std::vector<SeriesBeat> series;
    for (size_t k = 0; k < std::size(rr); ++k) {
        const bool repeat = k > 0 && rr[k] == rr[k - 1];
        series.push_back(repeat ? series.back()
                                : SeriesBeat{rr[k], 118 + int(k % 5), 76 + int(k % 3)});
    }
    for (const ValuePlacement placement : {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat})
        for (const int rate : {1000, 100}) {
            SCOPED_TRACE(std::string(test::PlacementName(placement)) + ", " + std::to_string(rate) +
                         " Hz");
            const test::ChartExportFile file =
                test::WriteChartExport(series, {placement, rate, RRChannel::Seconds, 0.5});
            const ChartBeats got = test::ConvertChartBeats(file, RRChannel::Seconds);
            EXPECT_EQ(test::ConversionDifference(got, file), "");
            if (rate == 1000) {
                EXPECT_EQ(test::DifferenceFromSeries(got.pass.vor, series), "");
            }
            EXPECT_EQ(test::VorRows(got.pass.vor).size(), series.size());
            EXPECT_EQ(got.pass.notice, "");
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
    // At 10 Hz and one decimal, pressures that never change: 0.9 s shown for
    // 1.8 s from the file's start, then 0.7 s or 0.8 s for its own length,
    // 0.9 s shown for 8 s, and 0.5 s for the last 0.8 s. Shown from the beat
    // on, each value would show for the next one's interval: 0.7 s for 0.9 s,
    // which the file does not, so it shows its values before their beats,
    // and the 8 s hold 9 beats, the last 0.8 s a beat and the next, which
    // the file's end cuts. The 0.8 s fit either placement: then the file
    // does not tell it, the 8 s hold 9 or 10 beats and the last value's
    // second beat may lie inside the file, which the notice says once the
    // file is written; the beats the file's start and end cut are not told.
    struct Case {
        const char* middle;
        int samples;
        std::string notice;
        std::vector<int> intervals;
    };
    const std::vector<int> nine(9, 900);
    std::vector<int> shown{900, 900, 700};
    shown.insert(shown.end(), nine.begin(), nine.end());
    shown.insert(shown.end(), {500, 500});
    std::vector<int> unclear{900, 900, 800};
    unclear.insert(unclear.end(), nine.begin(), nine.end());
    unclear.push_back(500);
    const Case cases[] = {
        {"0.7", 7, "", shown},
        {"0.8", 8,
         "The RR column does not show clearly whether it gives each interval before its "
         "beat or from the beat on; where the two count a run of one value differently, "
         "the fewer beats were kept.\r\n"
         "Beats may be missing from the recording where the file does not show them for "
         "certain:\r\n"
         "- from 0:00:02 in the file (0:00:01 in the recording) for 8.0 s the RR interval "
         "stays 900 ms and no pressure changes: 9 beats kept, up to 1 may be missing;\r\n"
         "- from 0:00:10 in the file (0:00:09 in the recording) for 0.80 s the RR interval "
         "stays 500 ms and no pressure changes: 1 beat kept, up to 1 may be missing.\r\n"
         "In all up to 2 beats may be missing.",
         unclear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.middle);
        std::string text = "Interval=\t0.1 s\r\nChannelTitle=\tRRI\tSBP\tDBP\r\n";
        int sample = 0;
        for (const auto& [value, samples] : std::vector<std::pair<const char*, int>>{
                 {"0.9", 18}, {c.middle, c.samples}, {"0.9", 80}, {"0.5", 8}})
            for (int k = 0; k < samples; ++k, ++sample)
                text += FormatFixed(sample * 0.1, 1) + "\t" + value + "\t120\t80\r\n";
        DataFileName = dir.write("placement.txt", text);
        doubles::ConvertRig rig;
        rig.dialog.Continue(
            [](TImportSettings& s) { test::ChartExportColumns(s, RRChannel::Seconds); });
        ASSERT_FALSE(ConvertChartDataFile(rig.sv));
        if (c.notice.empty()) {
            EXPECT_TRUE(rig.messages.boxes.empty());
        } else {
            ASSERT_EQ(rig.messages.boxes.size(), 1u);
            EXPECT_EQ(rig.messages.boxes[0].kind, "info");
            EXPECT_EQ(rig.messages.boxes[0].text, c.notice);
        }
        std::string vor;
        int time = 0;
        for (const int rr : c.intervals) {
            time += rr;
            vor +=
                FormatFixed(time, 2) + " " + FormatFixed(rr, 2) + " 120.0000 93.3333 80.0000\r\n";
        }
        EXPECT_EQ(qen::test::ReadWholeFile(DataFileName), vor);
    }
}
