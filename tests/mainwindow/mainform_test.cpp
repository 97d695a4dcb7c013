// ctest-labels: startup commands
#include <filesystem>

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/StartupPanels.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Registry.h"
#include "platform/TestDoubles.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

using MainFormStart = test::MainWindowTest;

} // namespace

// Checks the state right after FormCreate with no file loaded: the title for 'c', both charts
// hidden, the intro panel and its hint visible with their texts, and the intro picture loaded from
// dir.
TEST_F(MainFormStart, StartsWithoutARecording)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
    EXPECT_EQ(form.windowTitle().toStdString(), EditionTitles[0]);
    EXPECT_TRUE(form.timeView()->Chart1->isHidden());
    EXPECT_TRUE(form.timeView()->Chart4->isHidden());
    EXPECT_FALSE(form.intro()->isHidden());
    EXPECT_FALSE(form.introHint()->isHidden());
    EXPECT_EQ(
        form.introHint()->Label49->text(),
        "This is the correct QEN module if you use lists of R-to-R intervals and SBP/DBP values.");
    EXPECT_EQ(form.intro()->LabelLogo->text(), "quilmeria");
    EXPECT_FALSE(form.intro()->Picture->pixmap().isNull());
    // The eight window buttons sit side by side from x=576, so for k=3 the expected x is 576 + 3 *
    // WindowButtonWidth, and the last button keeps the full WindowButtonWidth.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(form.windowButton(k)->x(), 576 + k * WindowButtonWidth) << k;
    EXPECT_EQ(form.windowButton(7)->width(), WindowButtonWidth);
    // The other toolbar buttons end before the window buttons.
    for (QToolButton* b : form.timeView()->SpeedBar->findChildren<QToolButton*>()) {
        // A button counts as a window button only if it is the same pointer as one of the eight
        // returned by windowButton; hidden buttons are skipped.
        bool windowButton = false;
        for (int k = 0; k < 8; ++k)
            windowButton = windowButton || b == form.windowButton(k);
        if (!windowButton && b->isVisible()) {
            EXPECT_LE(b->geometry().right(), 576) << b->objectName().toStdString();
        }
    }
    // Nothing to analyse yet.
    EXPECT_FALSE(form.action("Statistics1")->isEnabled());
    EXPECT_FALSE(form.windowButton(1)->isEnabled());
    // A plain start must not raise any prompt.
    EXPECT_TRUE(tp.prompts.shown.empty());
}

// Passing 'h' instead of 'c' selects the second entry of EditionTitles, a 0.1 resampling step and
// the QZ wording of the hint.
TEST_F(MainFormStart, QZEdition)
{
    TMainForm form;
    form.FormCreate('h', QString::fromStdString(dir.str()));
    EXPECT_DOUBLE_EQ(Resampled.SampleStep, 0.1);
    EXPECT_EQ(form.windowTitle().toStdString(), EditionTitles[1]);
    EXPECT_EQ(form.introHint()->Label49->text(),
              "This is the correct QZ-QEN module if you use lists "
              "of R-to-R intervals and SBP/DBP values.");
    EXPECT_FALSE(form.action("sbPatient")->isVisible()); // no patient record in the QZ edition
}

TEST_F(MainFormStart, DamagedPictureStillStarts)
{
    // The file holds only ten bytes, so the picture cannot be decoded; the form must still start
    // and keep the intro panel visible with a null pixmap.
    dir.write("intro.jpg", std::string("\xFF\xD8\xFF\xE0 broken", 10));
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    EXPECT_TRUE(form.intro()->Picture->pixmap().isNull());
    EXPECT_FALSE(form.intro()->isHidden());
}

TEST_F(MainFormStart, ExitAsksAndClosesOnYes)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
    // tp.prompts answers the next message box with the queued result, so this exit gets No and the
    // form stays visible after exactly one Information prompt.
    tp.prompts.Answer(platform::MsgResult::No);
    form.FileExit();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Do you wish to exit?");
    EXPECT_EQ(tp.prompts.shown[0].request.kind, platform::MsgKind::Information);

    // The second exit is answered Yes, which hides the form.
    tp.prompts.Answer(platform::MsgResult::Yes);
    SaveSettingsMode = 1;
    form.FileExit();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormStart, SiblingProgramGetsTheRecordingAsOneArgument)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    SiblingDir = dir.str() + "/";
    DataFileName = "/data/my recording.VOR";
    // The first click finds no TAL.EXE in SiblingDir and shows the not-installed message.
    form.sbExecTALClick();
    EXPECT_EQ(tp.prompts.shown.back().request.text,
              "Quilmeria TAL is NOT installed on this computer!");
    dir.write("TAL.EXE", "#!/bin/sh\n");
    // Once the file exists the launcher is called once, and the path with a space is passed whole
    // as a single argument rather than split.
    form.sbExecTALClick();
    ASSERT_EQ(tp.launcher.calls.size(), 1u);
    EXPECT_EQ(tp.launcher.calls[0].arguments, QStringList{"/data/my recording.VOR"});
}

TEST_F(MainFormStart, ShowEventMarkersWithoutAFile)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    // With no file loaded, asking for markers gives a message and leaves the marker button
    // unchecked.
    form.sbShowMarClick();
    EXPECT_EQ(tp.prompts.shown.back().request.text, "No Event Markers in this file!");
    EXPECT_FALSE(form.timeView()->sbShowMar->isChecked());
}

TEST_F(MainFormStart, CommandLineLoadsTheExampleRecording)
{
    // The sample recordings are copied from the source tree into dir so the form finds them under
    // its own directory.
    fs::create_directories(dir.path() / "QENsamples");
    for (const auto& e : fs::directory_iterator(test::SourceProgramDir() / "QENsamples"))
        fs::copy_file(e.path(), dir.path() / "QENsamples" / e.path().filename());
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
    const std::string example = dir.str() + "/QENsamples/QEN-Quilmeria_example.VOR";
    form.LoadCommandLine(
        {QString::fromStdString(dir.str() + "/QENsamples/QEN-Quilmeria_example.VOR")});
    // After loading, the title gains the file name, the chart replaces the intro, the whole
    // recording is in range and the analysis actions become enabled.
    EXPECT_EQ(form.windowTitle().toStdString(),
              std::string(EditionTitles[0]) + " - QEN-Quilmeria_example.VOR");
    EXPECT_EQ(DataFileName, example);
    EXPECT_FALSE(form.timeView()->Chart1->isHidden());
    EXPECT_TRUE(form.intro()->isHidden());
    EXPECT_GT(Resampled.ResCount, 1000);
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 0);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, TimeRange.RecordDuration);
    EXPECT_TRUE(form.action("SaveAsBMP1")->isEnabled());
    EXPECT_TRUE(form.action("Yscale1")->isEnabled());
    // The Statistics and Trend windows are part of this build.
    EXPECT_TRUE(form.action("Statistics1")->isEnabled());
    EXPECT_TRUE(form.windowButton(1)->isEnabled());
    EXPECT_TRUE(form.action("Trend1")->isEnabled());

    // A file that does not exist: a clear message, the recording stays.
    form.LoadCommandLine(
        {QString::fromStdString(dir.str() + "/missing"), QStringLiteral("file.VOR")});
    EXPECT_EQ(DataFileName, example);
    EXPECT_FALSE(tp.prompts.shown.empty());
}

TEST_F(MainFormStart, SystemPageExtensionsReachTheFormatMenu)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    // tp.dialogs runs this callback instead of the modal loop: it sets lower-case extensions on
    // the System page, clicks OK and returns the dialog result as the exec value.
    tp.dialogs.Then([](QDialog& d) {
        auto& desktop = static_cast<TDesktopForm&>(d);
        SystemPageValues v = desktop.ReadSystemPage();
        v.finometerExt = "bsx";
        v.textExt = "dat";
        desktop.FillSystemPage(v);
        d.findChild<QPushButton*>("ButtonOK")->click();
        return d.result();
    });
    form.System1Click();
    // The extension is stored upper-case, so "bsx" becomes "BSX", and the menu entries w2 and w5
    // then show *.BSX and *.DAT.
    EXPECT_EQ(FinometerExt, "BSX");
    QString w2, w5;
    for (QAction* a : form.findChildren<QAction*>()) {
        if (a->objectName() == "w2")
            w2 = a->text();
        if (a->objectName() == "w5")
            w5 = a->text();
    }
    EXPECT_EQ(w2, QString::fromUtf8("Finometer™ Format - Beatscope™ files (*.BSX)"));
    EXPECT_EQ(w5, "Text Format (*.DAT)");
}
