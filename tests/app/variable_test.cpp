// ctest-labels: foundation
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/Variable.h"
#include "base/FileIO.h"
#include "support/TestEnv.h"

using namespace qen;

TEST(Variable, EditionFromBuildFlavour)
{
    // 'h' selects edition 1 with a 0.1 step and the QZ-QEN name, and 'c' selects edition 0 with a
    // 0.5 step. Edition then indexes the system and common file name tables. The globals are left
    // at edition 0 afterwards.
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
    // Every edition title must fit in 80 characters, and the first one must end in "Analysis".
    for (const char* title : EditionTitles)
        EXPECT_LE(std::string(title).size(), 80u);
    const std::string standard = EditionTitles[0];
    EXPECT_EQ(standard.substr(standard.size() - 8), "Analysis");

    EXPECT_STREQ(BandNames[2], " LF");
    EXPECT_STREQ(BandNames[3], " HF");
    EXPECT_STREQ(WindowNames[4], "Bartlet");
    EXPECT_STREQ(WindowNames[10], "Cosine Tappered");
    EXPECT_STREQ(StatLabels[10], "Coef. of Variance:");
    EXPECT_STREQ(SeriesTitles[5], "PP (mmHg)");
    EXPECT_STREQ(BPNames[4], "PP");
    // SpectrumUnit's second argument picks the form: 3 gives the squared unit per Hz, and 1 gives
    // the unit per square root of Hz.
    EXPECT_STREQ(SpectrumUnit(SignalUnit::Milliseconds, 3), "ms*ms/Hz");
    EXPECT_STREQ(SpectrumUnit(SignalUnit::MmHg, 1), "mmHg/sqrt(Hz)");
}

TEST(Variable, SeriesAccessByNumber)
{
    // Series numbers start at 1. For beats, 1 is RRI and 5 is PP; for the resampled series, 4 is
    // DBP. ResetGlobals puts the values back to zero.
    BeatSeries.BeatRRI[0] = 800;
    BeatSeries.BeatPP[0] = 45;
    EXPECT_FLOAT_EQ(BeatSeries.Series(1)[0], 800);
    EXPECT_FLOAT_EQ(BeatSeries.Series(5)[0], 45);
    Resampled.ResDBP[3] = 70;
    EXPECT_FLOAT_EQ(Resampled.Series(4)[3], 70);
    ResetGlobals();
    EXPECT_FLOAT_EQ(BeatSeries.BeatRRI[0], 0);
}

TEST(Variable, FileReadable)
{
    test::TempDir dir;
    const std::string file = dir.write("rec.VOR", "0 800 120 90 70\n");
    EXPECT_TRUE(FileReadable(file));
    EXPECT_FALSE(FileReadable(""));
    EXPECT_FALSE(FileReadable(dir.str() + "/missing.VOR"));
    EXPECT_FALSE(FileReadable(dir.str())); // a folder is not a readable file
    // The process running as root can still read a file with no permission bits, so that check
    // runs only for other users.
    if (::geteuid() != 0) {
        std::filesystem::permissions(file, std::filesystem::perms::none);
        EXPECT_FALSE(FileReadable(file));
    }
}

TEST(Variable, ProgramFileJoinsWithOneSeparator)
{
    // ProgramFile adds a separator only when ProgramDir lacks a trailing one. ProgramDir is
    // cleared afterwards so later tests do not inherit it.
    ProgramDir = "/opt/qen";
    EXPECT_EQ(ProgramFile("QENsystem.cfg"), "/opt/qen/QENsystem.cfg");
    ProgramDir = "/opt/qen/";
    EXPECT_EQ(ProgramFile("QENsystem.cfg"), "/opt/qen/QENsystem.cfg");
    ProgramDir.clear();
}
