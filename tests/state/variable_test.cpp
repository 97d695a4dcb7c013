// ctest-labels: foundation shape noqt
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "model/Bands.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/GlobalsTest.h"

using namespace qen;

// The flavour letter alone sets the edition, the resampling step, the program name and which entry
// of the per-edition file-name tables applies; running 'h' then 'c' shows that a later call
// overwrites each of these rather than keeping the first setting.
TEST(Variable, EditionFromBuildFlavour)
{
    ApplyBuildFlavour('h');
    EXPECT_EQ(Edition, 1);
    EXPECT_DOUBLE_EQ(Resampled.SampleStep, 0.1);
    EXPECT_EQ(ProgramName, "QZ-QEN");
    EXPECT_STREQ(SystemFileNames[Edition], "qzQENsys.cfg");

    ApplyBuildFlavour('c');
    EXPECT_EQ(Edition, 0);
    EXPECT_DOUBLE_EQ(Resampled.SampleStep, 0.5);
    EXPECT_EQ(ProgramName, "QEN");
    EXPECT_STREQ(CommonFileNames[Edition], "QENcommon.cfg");
}

TEST(Variable, VocabularyAsPrinted)
{
    // Every edition title must fit in 80 characters, and the first must end in "Analysis";
    // substr(size - 8) needs that title to be at least 8 characters long.
    for (const char* title : EditionTitles)
        EXPECT_LE(std::string(title).size(), 80u);
    const std::string standard = EditionTitles[0];
    EXPECT_EQ(standard.substr(standard.size() - 8), "Analysis");

    // The band, window, statistic, series and blood-pressure names are compared character for
    // character, leading space included, so any change to a printed label shows up here.
    EXPECT_STREQ(Bands[LFBand].name, " LF");
    EXPECT_STREQ(Bands[HFBand].name, " HF");
    EXPECT_STREQ(WindowNames[4], "Bartlet");
    EXPECT_STREQ(WindowNames[10], "Cosine Tappered");
    EXPECT_STREQ(StatLabels[10], "Coef. of Variance:");
    EXPECT_STREQ(SeriesTitles[5], "PP (mmHg)");
    EXPECT_STREQ(BPNames[4], "PP");
    // SpectrumUnit joins the series unit with a spectrum kind: kind 3 on milliseconds gives a
    // squared unit per Hz, while kind 1 on mmHg gives an amplitude per square root of Hz.
    EXPECT_STREQ(SpectrumUnit(SignalUnit::Milliseconds, 3), "ms*ms/Hz");
    EXPECT_STREQ(SpectrumUnit(SignalUnit::MmHg, 1), "mmHg/sqrt(Hz)");
}

using Globals = test::GlobalsTest;

TEST_F(Globals, SeriesAccessByNumber)
{
    // Series(n) numbers the series from 1, so 1 reaches BeatRRI and 5 reaches BeatPP, and
    // Resampled.Series(4) reaches ResDBP; a value written through the named array reads back
    // through the number.
    BeatSeries.BeatRRI[0] = 800;
    BeatSeries.BeatPP[0] = 45;
    EXPECT_FLOAT_EQ(BeatSeries.Series(1)[0], 800);
    EXPECT_FLOAT_EQ(BeatSeries.Series(5)[0], 45);
    Resampled.ResDBP[3] = 70;
    EXPECT_FLOAT_EQ(Resampled.Series(4)[3], 70);
}

// Every global that a test (or a later run) could see changed goes back to
// its start-of-program value.
TEST_F(Globals, ResetGlobalsResetsEverything)
{
    // At least one member of each global group is changed here and checked below after
    // ResetGlobals, so a new global that can outlive a test needs a line in both halves.
    ApplyBuildFlavour('h');
    BeatSeries.BeatLast = 5;
    BeatSeries.BeatRRI[3] = 800;
    Resampled.ResCount = 9;
    Resampled.ResSBP[2] = 120;
    TimeRange.RangeEnd = 30;
    TimeRange.SelCount = 4;
    TwoSegmentTest.TestDone = true;
    BandLimits.BandMax[2] = 0.15;
    EventMarkers.EventMarkerCount = 2;
    EventMarkers.EventMarkerText[1] = "tilt";
    SegmentLength = 60;
    SegmentsAvail = PagingOn = Zoomed = true;
    PlaceMarker(MeasureMarker1, 3);
    PlaceMarker(MeasureMarker2, 4);
    RRIScaleMax = BPDataMin = 7;
    CsvSettings.ColRRI = 3;
    FinometerExt = "OUT";
    CommonSettings[common::SegmentLength] = 30;
    DesktopSettings[3][timeview::RRIColour] = 0xFF;
    CurrentDesktop = 3;
    PreferencesPage = 5;
    SelectedBP = 2;
    DecimalsBasic = DecimalsExtended = 3;
    SaveSettingsMode = ReportFormat = 1;
    DefaultFormat = 4;
    SystemCfgLines = {"[settings]"};
    // Parse and SetPath fill the system settings object, so LineCount and Path can be seen to fall
    // back to 0 and to empty after the reset.
    SystemIni().Parse("[System]\r\nscreen=2\r\n");
    SystemIni().SetPath("/p/QENsystem.cfg");
    SystemIniName = "/p/QENsystem.cfg";
    ProgramVersion = "Ver. 9";
    ProductVersion = "9.9";
    ProgramDir = DataDir = ResultsDir = SiblingDir = "/p";
    DataFileName = DisplayFileName = PatientFileName = "rec";
    PatientRecord[2] = "name";
    SampleCountText = FileDateText = FileTimeText = "x";

    ResetGlobals();

    // The reset goes back to flavour 'c', and with it to edition 0, the 0.5 step and the "QEN"
    // name, the values the first test shows 'c' gives.
    EXPECT_EQ(BuildFlavour, 'c');
    EXPECT_EQ(Edition, 0);
    EXPECT_DOUBLE_EQ(Resampled.SampleStep, 0.5);
    EXPECT_EQ(ProgramName, "QEN");
    EXPECT_EQ(BeatSeries.BeatLast, 0);
    EXPECT_EQ(BeatSeries.BeatRRI[3], 0);
    EXPECT_EQ(Resampled.ResCount, 0);
    EXPECT_EQ(Resampled.ResSBP[2], 0);
    EXPECT_EQ(TimeRange.RangeEnd, 0);
    EXPECT_EQ(TimeRange.SelCount, 0);
    EXPECT_FALSE(TwoSegmentTest.TestDone);
    EXPECT_EQ(BandLimits.BandMax[2], 0);
    EXPECT_EQ(EventMarkers.EventMarkerCount, 0);
    EXPECT_EQ(EventMarkers.EventMarkerText[1], "");
    EXPECT_EQ(SegmentLength, 0);
    EXPECT_FALSE(SegmentsAvail || PagingOn || Zoomed);
    // Both measure markers return to index -1 and time 0, the unplaced state that the PlaceMarker
    // calls above left.
    for (const TMeasureMarker* m : {&MeasureMarker1, &MeasureMarker2}) {
        EXPECT_EQ(m->Index, -1);
        EXPECT_EQ(m->Time, 0);
    }
    EXPECT_EQ(RRIScaleMax, 0);
    EXPECT_EQ(BPDataMin, 0);
    EXPECT_EQ(CsvSettings.ColRRI, 0);
    EXPECT_EQ(FinometerExt, "");
    EXPECT_EQ(CommonSettings, CommonRecord{});
    EXPECT_EQ(DesktopSettings[3], ProfileRecord{});
    EXPECT_EQ(CurrentDesktop, 0);
    EXPECT_EQ(PreferencesPage, 0);
    EXPECT_EQ(SelectedBP, 0);
    EXPECT_EQ(DecimalsBasic + DecimalsExtended + SaveSettingsMode + ReportFormat, 0);
    EXPECT_EQ(DefaultFormat, 0);
    EXPECT_TRUE(SystemCfgLines.empty());
    EXPECT_EQ(SystemIni().LineCount(), 0);
    EXPECT_EQ(SystemIni().Path(), "");
    EXPECT_EQ(SystemIniName, "");
    EXPECT_EQ(ProgramVersion + ProductVersion, "");
    EXPECT_EQ(ProgramDir + DataDir + ResultsDir + SiblingDir, "");
    EXPECT_EQ(DataFileName + DisplayFileName + PatientFileName, "");
    EXPECT_EQ(PatientRecord[2], "");
    EXPECT_EQ(SampleCountText + FileDateText + FileTimeText, "");
}

TEST(Variable, FileReadable)
{
    // FileReadable is true only for an existing file that can be opened for reading; an empty
    // name, a missing file and a folder all give false.
    test::TempDir dir;
    const std::string file = dir.write("rec.VOR", "0 800 120 90 70\n");
    EXPECT_TRUE(FileReadable(file));
    EXPECT_FALSE(FileReadable(""));
    EXPECT_FALSE(FileReadable(dir.str() + "/missing.VOR"));
    EXPECT_FALSE(FileReadable(dir.str())); // a folder is not a readable file
    // A process running as root can read a file whatever its permission bits, so the no-permission
    // case is checked only for other users.
    if (::geteuid() != 0) {
        std::filesystem::permissions(file, std::filesystem::perms::none);
        EXPECT_FALSE(FileReadable(file));
    }
}

TEST(Variable, ProgramFileJoinsWithOneSeparator)
{
    // ProgramFile adds a separator only when ProgramDir lacks a trailing one, so both spellings
    // give the same path; the directory is cleared afterwards because it is a global that later
    // tests read.
    ProgramDir = "/opt/qen";
    EXPECT_EQ(ProgramFile("QENsystem.cfg"), "/opt/qen/QENsystem.cfg");
    ProgramDir = "/opt/qen/";
    EXPECT_EQ(ProgramFile("QENsystem.cfg"), "/opt/qen/QENsystem.cfg");
    ProgramDir.clear();
}
