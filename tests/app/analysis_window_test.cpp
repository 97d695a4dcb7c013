// ctest-labels: commands
#include <filesystem>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/RangeSelection.h"
#include "app/Variable.h"
#include "app/forms/AnalysisWindow.h"
#include "platform/TestDoubles.h"
#include "support/Fixtures.h"

using namespace qen;
using platform::MsgKind;

namespace
{

// An analysis window for the tests: its profile hook only counts calls, and it asks for the long
// segment messages only when its kind is Statistics. This is why a Statistics window shows the
// two-part segment text while a Trend window shows the short one.
class TestWindow : public TAnalysisWindow
{
  public:
    explicit TestWindow(AnalysisKind k) : TAnalysisWindow(k) {}
    // The number of times ApplyProfile ran. Each profile command adds one, so the two commands in
    // ProfileCommandsApplyTheProfile leave it at 2.
    int profileApplied = 0;

  protected:
    void ApplyProfile() override { ++profileApplied; }
    bool LongSegmentMessages() const override { return kind() == AnalysisKind::Statistics; }
};

// A main window that opens windows through the registry and records the rest.
struct FakeMain : MainWindowCommands {
    // Windows opened through the registry become sub-windows of this area, and Current reads the
    // first of them.
    QMdiArea area;
    // The command names in the order they ran, so a test can compare the whole sequence at once,
    // including commands that a window forwards to the main window.
    std::vector<std::string> calls;
    void Open(AnalysisKind k, const char* name)
    {
        // The name is recorded before the window is opened, so a command whose window is refused
        // still shows in the record.
        calls.push_back(name);
        OpenAnalysisWindow(&area, k);
    }
    void Statistics1Click() override { Open(AnalysisKind::Statistics, "Statistics"); }
    void EBars1Click() override { Open(AnalysisKind::Segmented, "EBars"); }
    void Trend1Click() override { Open(AnalysisKind::Trend, "Trend"); }
    void Histogram1Click() override { Open(AnalysisKind::Histogram, "Histogram"); }
    void sbScatClick() override { Open(AnalysisKind::Poincare, "Scat"); }
    void ARClick() override { Open(AnalysisKind::AR, "AR"); }
    void FFT1Click() override { Open(AnalysisKind::FFT, "FFT"); }
    // These commands only record their name and create no window. The area empties on going back
    // to the time-domain view only because the analysis window closes itself.
    void Timedomainplot1Click() override { calls.push_back("TimeDomain"); }
    void FileOpen() override { calls.push_back("FileOpen"); }
    void FileExit() override { calls.push_back("FileExit"); }
    void RepaintMainChart() override { calls.push_back("Repaint"); }
};

int OpenWindows(QMdiArea& area)
{
    // A closed window that is scheduled for deletion stays in subWindowList until the posted
    // DeferredDelete events run. Without this flush, a window that was handed over or closed would
    // still be counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(area.subWindowList().size());
}

class CommandsTest : public test::GlobalsTest
{
  protected:
    // Registers a TestWindow factory for each of the seven kinds and sets 2400 resampled samples
    // over a 1200 s record, which is 0.5 s apart, with 60 s segments. It then resets the zoom and
    // publishes the range, so the selection figures that the checks use come from these values.
    void SetUp() override
    {
        GlobalsTest::SetUp();
        for (AnalysisKind k :
             {AnalysisKind::Statistics, AnalysisKind::Segmented, AnalysisKind::Trend,
              AnalysisKind::Histogram, AnalysisKind::Poincare, AnalysisKind::AR, AnalysisKind::FFT})
            RegisterAnalysisWindow(k, [k] { return new TestWindow(k); });
        // Window buttons reach the fake main window through this pointer. TearDown clears it
        // before the fake, a member, is destroyed.
        MainCommands = &main;
        Resampled.ResCount = 2400;
        TimeRange.RecordDuration = 1200;
        SegmentLength = 60;
        UnzoomRange();
        PublishRange({});
    }
    void TearDown() override
    {
        MainCommands = nullptr;
        GlobalsTest::TearDown();
    }

    // The cast holds because every registered factory builds a TestWindow. It returns null when
    // the area has no sub-window.
    TestWindow* Current()
    {
        auto* sub = main.area.subWindowList().value(0);
        return sub ? static_cast<TestWindow*>(sub->widget()) : nullptr;
    }

    platform::TestPlatform tp;
    FakeMain main;
};

} // namespace

// With 60 s segments the range must hold 2 to 100 segments. 119 s is about 1.98 segments and is
// refused with an Information prompt, 120 s is exactly 2 and 6000 s is exactly 100, and both open.
// 6060 s is 101 and is refused with a Warning.
TEST_F(CommandsTest, SegmentedStatisticsNeedsTwoToHundredSegments)
{
    struct Case {
        double rangeEnd;
        bool opens;
        MsgKind kind;
        const char* text;
    };
    const Case cases[] = {
        {119, false, MsgKind::Information,
         "Time segment is too large for the selected record!\r\n\r\nTotal number of Time Segments "
         "in the record must be more than one!"},
        {120, true, MsgKind::Information, ""},
        {6000, true, MsgKind::Information, ""},
        {6060, false, MsgKind::Warning,
         "Time segment is too short for the selected record!\r\n\r\nTotal number of Time Segments "
         "in the record must be less than 100!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rangeEnd);
        TimeRange.RangeStart = 0;
        TimeRange.RangeEnd = c.rangeEnd;
        // The prompt log and the beep count are reset for each case, so every refusal must show
        // exactly one prompt and one beep of its own.
        tp.prompts.shown.clear();
        tp.prompts.beeps = 0;
        QWidget* w = OpenAnalysisWindow(&main.area, AnalysisKind::Segmented);
        EXPECT_EQ(w != nullptr, c.opens);
        if (!c.opens) {
            ASSERT_EQ(tp.prompts.shown.size(), 1u);
            EXPECT_EQ(tp.prompts.beeps, 1);
            EXPECT_EQ(tp.prompts.shown[0].request.kind, c.kind);
            EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(), c.text);
        }
        // Deleting the sub-windows starts each case with an empty area.
        for (auto* sub : main.area.subWindowList())
            delete sub;
    }
}

TEST_F(CommandsTest, SpectraNeedSixtyFiveSamples)
{
    // At 0.5 s per sample, 100..132 s covers samples 199..263, which is 65 of them. Ending at
    // 131.5 s drops one sample, giving 64.
    ApplySetZoom(100, 132); // samples 199..263: 65
    PublishRange({});
    ASSERT_EQ(TimeRange.SelCount, 65);
    EXPECT_NE(OpenAnalysisWindow(&main.area, AnalysisKind::FFT), nullptr);
    for (auto* sub : main.area.subWindowList())
        delete sub;

    ApplySetZoom(100, 131.5); // 64 samples
    PublishRange({});
    ASSERT_EQ(TimeRange.SelCount, 64);
    // Refused from the main window, both kinds give the long text with a second sentence. The AR
    // text names Spectrum Analysis and the FFT text names FFT Analysis.
    EXPECT_EQ(OpenAnalysisWindow(&main.area, AnalysisKind::AR), nullptr);
    EXPECT_EQ(OpenAnalysisWindow(&main.area, AnalysisKind::FFT), nullptr);
    ASSERT_EQ(tp.prompts.shown.size(), 2u);
    EXPECT_EQ(
        tp.prompts.shown[0].request.text,
        "Selected file is too short for Spectrum Analysis!\r\n\r\nRecord Duration must be more "
        "than 32 seconds!");
    EXPECT_EQ(
        tp.prompts.shown[1].request.text,
        "Selected file is too short for FFT Analysis!\r\n\r\nRecord Duration must be more than "
        "32 seconds!");
    EXPECT_EQ(tp.prompts.shown[1].request.kind, MsgKind::Warning);

    // From an analysis window the short texts; the window stays.
    main.Statistics1Click();
    OpenWindows(main.area);
    // A refusal raised from inside a window uses the short text, and the window that asked stays
    // open.
    Current()->SbARClick();
    EXPECT_EQ(tp.prompts.shown.back().request.text, "Selected file is too short for AR Analysis!");
    EXPECT_EQ(OpenWindows(main.area), 1);
}

TEST_F(CommandsTest, HandOverAndBackLeaveNoWindowOpen)
{
    main.Statistics1Click();
    ASSERT_EQ(OpenWindows(main.area), 1);
    EXPECT_EQ(Current()->kind(), AnalysisKind::Statistics);
    EXPECT_TRUE(main.area.subWindowList()[0]->isMaximized());

    // The Trend command goes through the main window's Trend1Click and is recorded. The Statistics
    // window then closes, so after the flush only Trend is left.
    Current()->SbTrendClick(); // the new window exists before the old one goes
    ASSERT_EQ(OpenWindows(main.area), 1);
    EXPECT_EQ(Current()->kind(), AnalysisKind::Trend);

    // The window's own button runs no command.
    Current()->windowButton(3)->click();
    EXPECT_EQ(OpenWindows(main.area), 1);

    // Button 0 runs the main window's Timedomainplot1Click and closes the window, so nothing is
    // left open.
    Current()->windowButton(0)->click(); // back to the time-domain view
    EXPECT_EQ(OpenWindows(main.area), 0);
    EXPECT_EQ(main.calls, (std::vector<std::string>{"Statistics", "Trend", "TimeDomain"}));
}

TEST_F(CommandsTest, OpenAndExitFollowTheProtocol)
{
    main.Histogram1Click();
    OpenWindows(main.area);
    // Open runs FileOpen and then the time-domain command, and the window closes.
    Current()->SbOpenClick();
    EXPECT_EQ(OpenWindows(main.area), 0);

    main.sbScatClick();
    OpenWindows(main.area);
    // Exit runs the time-domain command, FileExit, Repaint and the time-domain command again, in
    // that order, as the expected record shows.
    Current()->FileExitItemClick();
    EXPECT_EQ(OpenWindows(main.area), 0);
    EXPECT_EQ(main.calls,
              (std::vector<std::string>{"Histogram", "FileOpen", "TimeDomain", "Scat", "TimeDomain",
                                        "FileExit", "Repaint", "TimeDomain"}));
}

TEST_F(CommandsTest, SegmentMessagesOfTheWindows)
{
    // A 100 s range with 60 s segments holds about 1.67 segments, which is fewer than two.
    TimeRange.RangeEnd = 100; // 1 segment
    main.Trend1Click();
    OpenWindows(main.area);
    Current()->sbEBarsClick();
    EXPECT_EQ(tp.prompts.shown.back().request.text,
              "Time segment is too large for the selected record!");
    // Going back to the time-domain view closes the Trend window, so after the flush Current is
    // the Statistics window opened next.
    Current()->sbTDClick();
    OpenWindows(main.area);

    main.Statistics1Click();
    OpenWindows(main.area);
    Current()->sbEBarsClick();
    EXPECT_EQ(tp.prompts.shown.back().request.text,
              "Time segment is too large for the selected record!\r\n\r\nTotal number of Time "
              "Segments in the record must be more than one!");
    EXPECT_EQ(OpenWindows(main.area), 1);
}

TEST_F(CommandsTest, ProfileCommandsApplyTheProfile)
{
    main.Histogram1Click();
    OpenWindows(main.area);
    // Each profile command sets CurrentDesktop, to 2 and then to 3, and calls ApplyProfile once.
    Current()->Presentation2Click();
    EXPECT_EQ(CurrentDesktop, 2);
    Current()->Custom2Click();
    EXPECT_EQ(CurrentDesktop, 3);
    EXPECT_EQ(Current()->profileApplied, 2);
}

TEST_F(CommandsTest, HelpProgram)
{
    test::TempDir dir;
    ProgramDir = dir.str();
    // In an empty folder the help program is missing: one prompt and one sound are given, and
    // nothing is launched.
    RunHelpProgram();
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text,
              "\nQuilmeria QEN- Help file is NOT installed on this computer!");
    EXPECT_EQ(tp.sound.played.size(), 1u);
    EXPECT_TRUE(tp.launcher.calls.empty());

    const std::string help = dir.write("VORariv_Erez.exe", "#!/bin/sh\n");
    // Once an executable of that name exists in ProgramDir, it is launched once, with no
    // arguments, through a path that ends in its name.
    std::filesystem::permissions(help, std::filesystem::perms::owner_all);
    RunHelpProgram();
    ASSERT_EQ(tp.launcher.calls.size(), 1u);
    EXPECT_TRUE(tp.launcher.calls[0].arguments.isEmpty());
    EXPECT_TRUE(tp.launcher.calls[0].program.endsWith("/VORariv_Erez.exe"));

    // When the launcher reports failure, an Error prompt is shown.
    tp.launcher.succeed = false;
    RunHelpProgram();
    EXPECT_EQ(tp.prompts.shown.back().request.kind, MsgKind::Error);
}
