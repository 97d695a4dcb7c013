// ctest-labels: commands statistics-window shape
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/Chart.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "settings/ProfileSlots.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
#include "support/Fixtures.h"
#include "support/PdfTools.h"
#include "support/TestEnv.h"
#include "window/AnalysisWindow.h"
#include "window/ReportFrame.h"

using namespace qen;
using platform::MsgKind;

namespace
{

// Sets only the kind and a fixed caption, so every other field of the spec keeps its default.
AnalysisWindowSpec SpecOf(AnalysisKind k)
{
    AnalysisWindowSpec s;
    s.kind = k;
    s.caption = QStringLiteral("Test");
    return s;
}

// Compute and Show do nothing, so the tests see only what the base class does around opening,
// switching and closing windows. The window counts ApplyProfile calls and asks for the long
// segment messages only when its kind is Statistics.
class TestWindow : public TAnalysisWindow
{
  public:
    explicit TestWindow(AnalysisKind k) : TAnalysisWindow(SpecOf(k)) {}
    // Goes up by one on each ApplyProfile call. ProfileCommandsApplyTheProfile expects 1 after
    // opening and one more for each profile command.
    int profileApplied = 0;

  protected:
    void Compute(const WindowInputs&) override {}
    void Show() override {}
    void ApplyProfile() override { ++profileApplied; }
    // This is why SegmentMessagesOfTheWindows sees the two-paragraph text from Statistics and the
    // one-line text from Trend.
    bool LongSegmentMessages() const override { return kind() == AnalysisKind::Statistics; }
};

// A main window that opens windows through the registry and records the rest.
struct FakeMain : MainWindowCommands {
    // OpenAnalysisWindow fills this area, and Current reads its first subwindow.
    QMdiArea area;
    // Holds the name of each command in the order it was called, for comparison with the expected
    // lists.
    std::vector<std::string> calls;
    void OpenAnalysis(AnalysisKind k) override
    {
        // Indexed by int(k), so the order must follow the enumerators as listed in
        // CommandsTest::SetUp. The expected lists rely on it, for example Poincare recorded as
        // "Scat" and Segmented as "EBars".
        static const char* const names[] = {"Statistics", "EBars", "Trend", "Histogram",
                                            "Scat",       "AR",    "FFT"};
        calls.push_back(names[int(k)]);
        // Goes through the registry, so the factory registered in SetUp builds the window and the
        // base class's checks on the range still apply.
        OpenAnalysisWindow(&area, k);
    }
    void Timedomainplot1Click() override { calls.push_back("TimeDomain"); }
    void FileOpen() override { calls.push_back("FileOpen"); }
    void FileExit() override { calls.push_back("FileExit"); }
    void RepaintMainChart() override { calls.push_back("Repaint"); }
};

// A closed window leaves the list only when its deferred deletion runs. Flushing DeferredDelete
// events first makes the count reflect the last command, and the call is also used just for that
// flush.
int OpenWindows(QMdiArea& area)
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(area.subWindowList().size());
}

class CommandsTest : public test::GlobalsTest
{
  protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        // Every kind gets a factory that makes a TestWindow of that kind, so any window button can
        // open a window in these tests.
        for (AnalysisKind k :
             {AnalysisKind::Statistics, AnalysisKind::Segmented, AnalysisKind::Trend,
              AnalysisKind::Histogram, AnalysisKind::Poincare, AnalysisKind::AR, AnalysisKind::FFT})
            RegisterAnalysisWindow(k, [k] { return new TestWindow(k); });
        // The windows' commands now land in main.calls. TearDown clears the pointer before the
        // fixture and its FakeMain go.
        MainCommands = &main;
        // Shown, so that a window's buttons are clicked where a user sees them.
        main.area.resize(1000, 700);
        main.area.show();
        // 2400 resampled points over a 1200 s record gives two samples a second.
        // SpectraNeedSixtyFiveSamples relies on this rate to turn a zoom in seconds into a sample
        // count.
        Resampled.ResCount = 2400;
        TimeRange.RecordDuration = 1200;
        // With 60 s segments the range ends tested below give 119 s → fewer than two segments, 120
        // s → two, 6000 s → exactly 100, and 6060 s → 101.
        SegmentLength = 60;
        // Resets the zoom to the whole record, and the publish makes that range current before any
        // test opens a window.
        UnzoomRange();
        PublishRange({});
    }
    void TearDown() override
    {
        // Cleared before the base TearDown, so no global keeps pointing at this fixture's
        // FakeMain.
        MainCommands = nullptr;
        GlobalsTest::TearDown();
    }

    // Returns null when the area is empty. The static_cast holds only because every factory
    // registered in SetUp builds a TestWindow.
    TestWindow* Current()
    {
        auto* sub = main.area.subWindowList().value(0);
        return sub ? static_cast<TestWindow*>(sub->widget()) : nullptr;
    }

    platform::TestPlatform tp;
    FakeMain main;
};

} // namespace

TEST_F(CommandsTest, SegmentedStatisticsNeedsTwoToHundredSegments)
{
    struct Case {
        double rangeEnd;
        bool opens;
        MsgKind kind;
        const char* text;
    };
    // Boundaries on both sides of 2 and 100 segments. A refusal shows exactly one prompt with one
    // beep: Information when there are too few segments, Warning when there are too many.
    const Case cases[] = {
        {119, false, MsgKind::Information,
         "Time segment is too large for the selected record!\r\n\r\nTotal number of Time Segments "
         "in the record must be more than one!"},
        {120, true, MsgKind::Information, ""},
        {6000, true, MsgKind::Information, ""},
        {6060, false, MsgKind::Warning,
         "Time segment is too short for the selected record!\r\n\r\nTotal number of Time Segments "
         "in the record must not be more than 100!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rangeEnd);
        TimeRange.RangeStart = 0;
        TimeRange.RangeEnd = c.rangeEnd;
        // Cleared each round, so the size and beep checks count only this case's message.
        tp.prompts.shown.clear();
        tp.prompts.beeps = 0;
        // Opened directly rather than through FakeMain, so nothing is added to main.calls.
        QWidget* w = OpenAnalysisWindow(&main.area, AnalysisKind::Segmented);
        EXPECT_EQ(w != nullptr, c.opens);
        if (!c.opens) {
            ASSERT_EQ(tp.prompts.shown.size(), 1u);
            EXPECT_EQ(tp.prompts.beeps, 1);
            EXPECT_EQ(tp.prompts.shown[0].request.kind, c.kind);
            EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(), c.text);
        }
        // Deleting each subwindow leaves the area empty for the next case.
        for (auto* sub : main.area.subWindowList())
            delete sub;
    }
}

TEST_F(CommandsTest, SpectraNeedSixtyFiveSamples)
{
    ApplySetZoom(100, 132); // samples 199..263: 65
    PublishRange({});
    // 65 samples is the smallest selection the spectral windows accept. The next zoom is half a
    // second shorter and one sample less.
    ASSERT_EQ(TimeRange.SelCount, 65);
    EXPECT_NE(OpenAnalysisWindow(&main.area, AnalysisKind::FFT), nullptr);
    for (auto* sub : main.area.subWindowList())
        delete sub;

    ApplySetZoom(100, 131.5); // 64 samples
    PublishRange({});
    ASSERT_EQ(TimeRange.SelCount, 64);
    // Both spectral kinds refuse the 64-sample selection, each with a long message naming its
    // analysis, and neither opens a window.
    EXPECT_EQ(OpenAnalysisWindow(&main.area, AnalysisKind::AR), nullptr);
    EXPECT_EQ(OpenAnalysisWindow(&main.area, AnalysisKind::FFT), nullptr);
    // At two samples a second, 64 samples is 32 s, which is exactly the duration the messages say
    // must be exceeded.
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
    main.OpenAnalysis(AnalysisKind::Statistics);
    OpenWindows(main.area);
    test::ClickOnScreen(Current()->windowButton(6)); // AR
    EXPECT_EQ(tp.prompts.shown.back().request.text, "Selected file is too short for AR Analysis!");
    EXPECT_EQ(OpenWindows(main.area), 1);
}

TEST_F(CommandsTest, HandOverAndBackLeaveNoWindowOpen)
{
    main.OpenAnalysis(AnalysisKind::Statistics);
    ASSERT_EQ(OpenWindows(main.area), 1);
    EXPECT_EQ(Current()->kind(), AnalysisKind::Statistics);
    // The base class shows a newly opened window maximized in the area.
    EXPECT_TRUE(main.area.subWindowList()[0]->isMaximized());

    // Trend: the new window exists before the old one goes.
    test::ClickOnScreen(Current()->windowButton(3));
    // After the old window's deferred deletion only the new Trend window remains.
    ASSERT_EQ(OpenWindows(main.area), 1);
    EXPECT_EQ(Current()->kind(), AnalysisKind::Trend);

    // The window's own button runs no command: a click at its place goes
    // through it to the strip behind.
    QWidget* own = Current()->windowButton(3);
    // The click is sent to the top-level window at the button's position rather than to the
    // button, so it reaches whatever widget receives mouse events at that spot.
    QTest::mouseClick(own->window()->windowHandle(), Qt::LeftButton, {},
                      own->mapTo(own->window(), own->rect().center()));
    EXPECT_EQ(OpenWindows(main.area), 1);

    test::ClickOnScreen(Current()->windowButton(0)); // back to the time-domain view
    EXPECT_EQ(OpenWindows(main.area), 0);
    // Switching windows went through OpenAnalysis, and returning ran Timedomainplot1Click, so
    // every change of window reached the main window's commands.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"Statistics", "Trend", "TimeDomain"}));
}

TEST_F(CommandsTest, OpenAndExitFollowTheProtocol)
{
    main.OpenAnalysis(AnalysisKind::Histogram);
    OpenWindows(main.area);
    // The expected list below shows the order: FileOpen first, then the return to the time-domain
    // view, which closes the window.
    Current()->SbOpenClick();
    EXPECT_EQ(OpenWindows(main.area), 0);

    main.OpenAnalysis(AnalysisKind::Poincare);
    OpenWindows(main.area);
    // Exiting calls FileExit, then a repaint of the main chart, then the return to the time-domain
    // view.
    Current()->FileExitItemClick();
    EXPECT_EQ(OpenWindows(main.area), 0);
    EXPECT_EQ(main.calls,
              (std::vector<std::string>{"Histogram", "FileOpen", "TimeDomain", "Scat", "TimeDomain",
                                        "FileExit", "Repaint", "TimeDomain"}));
}

TEST_F(CommandsTest, SegmentMessagesOfTheWindows)
{
    TimeRange.RangeEnd = 100; // 1 segment
    main.OpenAnalysis(AnalysisKind::Trend);
    OpenWindows(main.area);
    // From Trend the refusal uses the short text, because only a Statistics TestWindow asks for
    // long segment messages.
    test::ClickOnScreen(Current()->windowButton(2)); // Segmented
    EXPECT_EQ(tp.prompts.shown.back().request.text,
              "Time segment is too large for the selected record!");
    // Closes the Trend window before Statistics opens, so Current sees only the new window.
    Current()->sbTDClick();
    OpenWindows(main.area);

    main.OpenAnalysis(AnalysisKind::Statistics);
    OpenWindows(main.area);
    test::ClickOnScreen(Current()->windowButton(2));
    EXPECT_EQ(tp.prompts.shown.back().request.text,
              "Time segment is too large for the selected record!\r\n\r\nTotal number of Time "
              "Segments in the record must be more than one!");
    // The refusal leaves the Statistics window open.
    EXPECT_EQ(OpenWindows(main.area), 1);
}

TEST_F(CommandsTest, ProfileCommandsApplyTheProfile)
{
    main.OpenAnalysis(AnalysisKind::Histogram);
    OpenWindows(main.area);
    EXPECT_EQ(Current()->profileApplied, 1); // when it opened
    // Presentation2 selects profile 2 and Custom2 selects profile 3. Each applies the profile once
    // more, taking the count from 1 to 3.
    Current()->Presentation2Click();
    EXPECT_EQ(CurrentDesktop, 2);
    Current()->Custom2Click();
    EXPECT_EQ(CurrentDesktop, 3);
    EXPECT_EQ(Current()->profileApplied, 3);
}

TEST_F(CommandsTest, HelpProgram)
{
    test::TempDir dir;
    // An empty directory as ProgramDir means the help program is not found.
    ProgramDir = dir.str();
    RunHelpProgram(Edition);
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text,
              "\nQuilmeria QEN- Help file is NOT installed on this computer!");
    // The missing-program case also plays one sound and launches nothing.
    EXPECT_EQ(tp.sound.played.size(), 1u);
    EXPECT_TRUE(tp.launcher.calls.empty());

    const std::string help = dir.write("VORariv_Erez.exe", "#!/bin/sh\n");
    // With owner permissions set, the next call finds the file and hands it to the launcher double
    // with no arguments.
    std::filesystem::permissions(help, std::filesystem::perms::owner_all);
    RunHelpProgram(Edition);
    ASSERT_EQ(tp.launcher.calls.size(), 1u);
    EXPECT_TRUE(tp.launcher.calls[0].arguments.isEmpty());
    EXPECT_TRUE(tp.launcher.calls[0].program.endsWith("/VORariv_Erez.exe"));

    // When the launcher reports failure, the window shows an Error prompt.
    tp.launcher.succeed = false;
    RunHelpProgram(Edition);
    EXPECT_EQ(tp.prompts.shown.back().request.kind, MsgKind::Error);
}

// ---- What the family gives a window with charts -----------------------------

namespace
{

using platform::Chart;
using platform::ChartSeries;
using platform::SeriesKind;

// A window as the chart windows declare themselves: two charts, the SP..PP
// buttons, a measurement mode, two kinds of results file and a report.
class ChartWindow : public TAnalysisWindow
{
  public:
    // The extra button is passed to LockWhileMeasuring so the measurement test can check that it
    // is locked together with the family's own commands. The second report brings its own menu
    // items and tool buttons for the preview test.
    ChartWindow() : TAnalysisWindow(Spec())
    {
        rri = new Chart(client());
        bp = new Chart(client());
        rri->setGeometry(0, 0, 400, 200);
        bp->setGeometry(0, 200, 400, 200);
        // The series are kept by pointer because Show fills them and the measurement test reads
        // their pixel positions.
        rriPoints = &rri->AddSeries(SeriesKind::Point, QStringLiteral("Series1"));
        bpPoints = &bp->AddSeries(SeriesKind::Point, QStringLiteral("Series11"));
        extra = AddToolButton(QStringLiteral("sbShowSeg"), QStringLiteral("S"),
                              QStringLiteral("Show"), 200);
        LockWhileMeasuring(extra);
        // The RRI series is the one searched whenever the mouse moves over either chart, as
        // MeasurementModeLocksTheCommandsAndFindsTheNearestPoint expects.
        SetMeasurementSeries(rriPoints, bpPoints);
        // The name list gives the print and preview menu items and tool buttons. SpeedButton4 is
        // the preview button of this report and SpeedButton3 its print button.
        second = &AddReport(
            [this](platform::ReportPaper paper) {
                platform::ReportForm f = NewReportForm(QStringLiteral("Second"), paper, {});
                AddReportHead(f, nullptr);
                return f;
            },
            {QStringLiteral("PrintTrendStatistics1"), QStringLiteral("Print Trend Statistics"),
             QStringLiteral("PrintPreviewTrendStatistics1"),
             QStringLiteral("Print Preview Trend Statistics"), QStringLiteral("SpeedButton3"),
             QStringLiteral("Print Trend Statistics"), QStringLiteral("SpeedButton4"),
             QStringLiteral("Print Preview Trend Statistics"), 300, 325});
    }
    // Turns on each shared feature the FamilyTest cases check: two results filters, the chart
    // commands, the trend chart look, the blood-pressure buttons and the measurement mode.
    static AnalysisWindowSpec Spec()
    {
        AnalysisWindowSpec s;
        s.kind = AnalysisKind::Trend;
        s.caption = QStringLiteral("Trend");
        s.preferencesPage = 7;
        s.resultsFilters = {QStringLiteral("Kind one (*.txt)"), QStringLiteral("Kind two (*.txt)")};
        s.chartCommands = true;
        s.chartLook = &trend::Look;
        s.bpButtons = true;
        s.measurement = true;
        return s;
    }

    Chart* rri = nullptr;
    Chart* bp = nullptr;
    ChartSeries* rriPoints = nullptr;
    ChartSeries* bpPoints = nullptr;
    QToolButton* extra = nullptr;
    WindowReport* second = nullptr;
    // Each override bumps or sets one of these, so tests can see how often and with what the base
    // class called it. lastNearest starts at -1, the value for no point.
    int computed = 0, shown = 0, bpChanged = 0, lastNearest = -1;
    std::vector<bool> measuring;

  protected:
    // Keeps the recording's file name, so a test can see that the inputs came from
    // DisplayFileName.
    void Compute(const WindowInputs& in) override
    {
        ++computed;
        fileName = in.recording.fileName;
    }
    // Three points at x 10, 20 and 30 inside axis limits 0..40 and 0..6 all fall within the plot.
    // Their pixel positions are distinct, so the mouse can be moved onto each one.
    void Show() override
    {
        ++shown;
        rriPoints->SetData(std::vector<double>{10, 20, 30}, std::vector<double>{1, 2, 3});
        bpPoints->SetData(std::vector<double>{10, 20, 30}, std::vector<double>{5, 5, 5});
        for (Chart* c : {rri, bp}) {
            c->SetAxisLimits(platform::ChartAxisId::Bottom, 0, 40);
            c->SetAxisLimits(platform::ChartAxisId::Left, 0, 6);
            c->Redraw();
            c->replot();
        }
    }
    // The text names the kind passed by the save dialog. For example, picking filter 2 writes
    // exactly "kind 2\r\n".
    std::string ResultsText(int kind) override { return "kind " + std::to_string(kind) + "\r\n"; }
    platform::Chart* RRIChart() const override { return rri; }
    platform::Chart* BPChart() const override { return bp; }
    void SelectedBPChanged() override { ++bpChanged; }
    void MeasuringChanged(bool on) override { measuring.push_back(on); }
    void NearestPointChanged(int index) override { lastNearest = index; }

  public:
    std::string fileName;
};

class FamilyTest : public test::GlobalsTest
{
  protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        // Registered with no factory, these kinds cannot be opened, and their window buttons are
        // expected disabled.
        for (AnalysisKind k :
             {AnalysisKind::Statistics, AnalysisKind::Segmented, AnalysisKind::Histogram,
              AnalysisKind::Poincare, AnalysisKind::AR, AnalysisKind::FFT})
            RegisterAnalysisWindow(k, nullptr);
        RegisterAnalysisWindow(AnalysisKind::Trend, [] { return new ChartWindow; });
        // The results and bitmap dialogs start in this temporary directory, and the bitmap test
        // counts its entries.
        ResultsDir = dir.str();
        DisplayFileName = "family.VOR";
        ProgramName = "QEN";
        ProgramTitle = "QEN Analysis";
        ProgramVersion = "Ver. 1.0";
    }
    void TearDown() override
    {
        // Unregistered, so later tests do not build a ChartWindow for Trend.
        RegisterAnalysisWindow(AnalysisKind::Trend, nullptr);
        GlobalsTest::TearDown();
    }
    // The area is sized and shown after opening so the charts get real geometry for the pixel and
    // click checks. The result is null when opening is refused.
    ChartWindow* Open()
    {
        auto* w = static_cast<ChartWindow*>(OpenAnalysisWindow(&area, AnalysisKind::Trend));
        area.resize(1000, 700);
        area.show();
        return w;
    }

    platform::TestPlatform tp;
    test::TempDir dir;
    QMdiArea area;
};

} // namespace

TEST_F(FamilyTest, PipelineRunsOnceAtOpeningFromTheInputs)
{
    ChartWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->computed, 1);
    EXPECT_EQ(w->shown, 1);
    EXPECT_EQ(w->fileName, "family.VOR");
    EXPECT_EQ(w->windowTitle(), "Trend");
    // The window's own button is down; windows not in the build cannot be opened.
    EXPECT_TRUE(w->windowButton(3)->isChecked());
    EXPECT_TRUE(w->windowButton(0)->isEnabled());
    EXPECT_FALSE(w->windowButton(1)->isEnabled());
    // Recompute runs Compute and Show again, as a pair.
    w->Recompute();
    EXPECT_EQ(w->computed, 2);
    EXPECT_EQ(w->shown, 2);
}

TEST_F(FamilyTest, ChartsTakeTheLookOfTheWindowsProfilePage)
{
    CurrentDesktop = 2;
    DesktopSettings[2][trend::Look.panel] = 0x0000FF;    // red, as the profiles store colours
    DesktopSettings[2][trend::Look.plotBack] = 0x00FF00; // green
    DesktopSettings[2][trend::Look.cursor] = 0xFF0000;   // blue
    ChartWindow* w = Open();
    for (Chart* c : {w->rri, w->bp}) {
        // The stored 0x0000FF reads as red 255, so the lowest byte of a profile colour holds red
        // and the highest holds blue.
        EXPECT_EQ(c->PanelColor(), QColor(255, 0, 0));
        EXPECT_EQ(c->BackWallColor(), QColor(0, 255, 0));
    }
    // Profile 3's panel colour is written after leaving it and before Custom2, so the charts take
    // the colour stored when the profile is applied.
    w->action("Standard1")->trigger();
    DesktopSettings[3][trend::Look.panel] = 0xFFFFFF;
    w->action("Custom2")->trigger();
    EXPECT_EQ(w->rri->PanelColor(), QColor(255, 255, 255));
}

TEST_F(FamilyTest, ResultsFileOfTheChosenKindIsWrittenWhole)
{
    ChartWindow* w = Open();
    const std::string out = dir.str() + "/r.txt";
    // The dialog double answers with this path and filter 2, and the window writes ResultsText(2)
    // as the whole file.
    tp.files.Pick(QString::fromStdString(out), 2);
    test::ClickOnScreen(w->toolButton("sbSaveAs"));
    EXPECT_EQ(test::ReadWholeFile(out), "kind 2\r\n");
    ASSERT_EQ(tp.files.asked.size(), 1u);
    // One dialog offers both filters from the spec.
    EXPECT_EQ(tp.files.asked[0].second.filters.size(), 2);
    EXPECT_EQ(w->action("FileSaveAsItem")->shortcut(), QKeySequence("Ctrl+S"));
}

// Saving repaints both charts, as the printer set-up and a bitmap do: the
// cursor lines on them go. The window's results text draws nothing.
TEST_F(FamilyTest, SaveAsRepaintsBothCharts)
{
    ChartWindow* w = Open();
    // Each chart gets an overlay line at index 0. After saving, neither chart has one.
    for (Chart* c : {w->rri, w->bp})
        c->SetOverlayLine(0, 100, Qt::red);
    tp.files.Pick(QString::fromStdString(dir.str() + "/r.txt"), 1);
    test::ClickOnScreen(w->toolButton("sbSaveAs"));
    for (Chart* c : {w->rri, w->bp})
        EXPECT_FALSE(c->OverlayLineX(0).has_value());
}

TEST_F(FamilyTest, ChartsAsBitmapsOnTheClipboardAndInTheirEditors)
{
    ChartWindow* w = Open();
    const std::string bmp = dir.str() + "/rri.bmp";
    // The bitmap has the RRI chart's pixel size, and its dialog starts in ResultsDir.
    tp.files.Pick(QString::fromStdString(bmp));
    w->action("SaveAsBMP1")->trigger();
    QImage saved(QString::fromStdString(bmp));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), w->rri->size());
    EXPECT_EQ(tp.files.asked.back().second.title, "Save to Bitmap");
    EXPECT_EQ(tp.files.asked.back().second.initialDir.toStdString(), ResultsDir);

    // A cancelled dialog writes no BP bitmap, so the directory still holds only rri.bmp.
    tp.files.Cancel();
    w->action("SaveBPasBMP1")->trigger();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);

    w->action("CopyBPtoClipboard1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), w->bp->size());

    // The editor dialog is answered Rejected, and only its class is checked.
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    w->action("BPChartEditor1")->trigger();
    EXPECT_EQ(tp.dialogs.shownClasses.back(), "qen::platform::ChartEditor");
    EXPECT_EQ(w->action("SaveAsBMP1")->text(), "Save RRI as BMP File");
}

TEST_F(FamilyTest, BloodPressureButtonsFollowAndSetTheSetting)
{
    struct Case {
        int64_t slot;
        int shown;
    };
    // A hand-edited value outside 1..4 reads as SBP.
    for (const Case c : {Case{0, 1}, Case{3, 3}, Case{7, 1}, Case{-2, 1}}) {
        SCOPED_TRACE(c.slot);
        CommonSettings[common::SelectedBP] = c.slot;
        ChartWindow* w = Open();
        // Opening reads the slot into SelectedBP. The values 0, 7 and -2 here all become 1, and
        // only that button is down.
        EXPECT_EQ(SelectedBP, c.shown);
        for (int bp = 1; bp <= 4; ++bp)
            EXPECT_EQ(w->bpButton(bp)->isChecked(), bp == c.shown) << bp;
        // Release and the flush of deferred deletions remove the window before the next case opens
        // another.
        w->Release();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ChartWindow* w = Open();
    // One click sets both the global and the CommonSettings slot to 2, calls SelectedBPChanged
    // once, and leaves only the clicked button down.
    QTest::mouseClick(w->bpButton(2), Qt::LeftButton);
    EXPECT_EQ(SelectedBP, 2);
    EXPECT_EQ(CommonSettings[common::SelectedBP], 2);
    EXPECT_EQ(w->bpChanged, 1);
    EXPECT_TRUE(w->bpButton(2)->isChecked());
    EXPECT_FALSE(w->bpButton(3)->isChecked());
    EXPECT_EQ(w->bpButton(4)->toolTip(), "Pulse Pressure");
}

TEST_F(FamilyTest, MeasurementModeLocksTheCommandsAndFindsTheNearestPoint)
{
    ChartWindow* w = Open();
    QApplication::processEvents();
    QTest::mouseClick(w->measurementButton(), Qt::LeftButton);
    ASSERT_TRUE(w->Measuring());
    EXPECT_EQ(w->measuring, std::vector<bool>{true});
    // Measuring disables the exit, save, print and preview buttons, the extra button, the window
    // and BP buttons and every menu. Open and the measurement button stay usable, so the mode can
    // be left.
    for (const char* name : {"SbExit", "sbSaveAs", "sbprint", "sbPreview"})
        EXPECT_FALSE(w->toolButton(name)->isEnabled()) << name;
    EXPECT_TRUE(w->toolButton("SbOpen")->isEnabled());
    EXPECT_TRUE(w->measurementButton()->isEnabled());
    EXPECT_FALSE(w->extra->isEnabled());
    EXPECT_FALSE(w->windowButton(0)->isEnabled());
    EXPECT_FALSE(w->bpButton(1)->isEnabled());
    for (QAction* menu : w->menuBar()->actions())
        EXPECT_FALSE(menu->isEnabled());

    // The mouse over either chart finds the RRI chart's nearest point.
    const std::vector<QPointF> at = w->rri->PointPixels(*w->rriPoints);
    QTest::mouseMove(w->rri, at[1].toPoint() + QPoint(3, 4));
    EXPECT_EQ(w->NearestPoint(), 1);
    EXPECT_EQ(w->lastNearest, 1);
    // A position taken from the RRI chart is used over the BP chart, and the index found is still
    // that of the RRI point.
    QTest::mouseMove(w->bp, at[2].toPoint());
    EXPECT_EQ(w->NearestPoint(), 2);

    QTest::mouseClick(w->measurementButton(), Qt::LeftButton);
    EXPECT_FALSE(w->Measuring());
    // Leaving the mode resets the nearest point to -1 and re-enables the commands, except the
    // window button of a kind without a factory.
    EXPECT_EQ(w->NearestPoint(), -1);
    EXPECT_TRUE(w->toolButton("SbExit")->isEnabled());
    EXPECT_TRUE(w->extra->isEnabled());
    EXPECT_TRUE(w->windowButton(0)->isEnabled());
    EXPECT_FALSE(w->windowButton(1)->isEnabled()); // still not in the build
    for (QAction* menu : w->menuBar()->actions())
        EXPECT_TRUE(menu->isEnabled());
}

TEST_F(FamilyTest, TwoReportsPreviewEachUnderItsOwnGuard)
{
    ChartWindow* w = Open();
    const QList<QAction*> file = w->fileMenu()->actions();
    // The second report's print and preview items must follow FilePrintItem directly in the File
    // menu.
    const int preview = int(file.indexOf(w->action("FilePrintItem")));
    ASSERT_GE(preview, 0);
    EXPECT_EQ(file.value(preview + 1), w->action("PrintTrendStatistics1"));
    EXPECT_EQ(file.value(preview + 2), w->action("PrintPreviewTrendStatistics1"));
    int previews = 0;
    // While the graphics report is previewed, the statistics report can be,
    // but the graphics report not a second time.
    tp.dialogs.Then([&](QDialog&) {
        ++previews;
        QTest::mouseClick(w->toolButton("sbPreview"), Qt::LeftButton);
        EXPECT_TRUE(w->report().PreviewBusy());
        w->action("PrintPreviewTrendStatistics1")->trigger();
        return int(QDialog::Rejected);
    });
    tp.dialogs.Then([&](QDialog&) {
        ++previews;
        EXPECT_TRUE(w->second->PreviewBusy());
        // The statistics report is busy in its own preview, so this click adds no third dialog.
        QTest::mouseClick(w->toolButton("SpeedButton4"), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(w->toolButton("sbPreview"), Qt::LeftButton);
    EXPECT_EQ(previews, 2);
    // Both busy flags clear once their previews close.
    EXPECT_FALSE(w->report().PreviewBusy());
    EXPECT_FALSE(w->second->PreviewBusy());
    // The measurement mode locks the further report's buttons too.
    w->SetMeasuring(true);
    EXPECT_FALSE(w->toolButton("SpeedButton3")->isEnabled());
    w->SetMeasuring(false);
    EXPECT_TRUE(w->toolButton("SpeedButton3")->isEnabled());
}

TEST(FindNearestPoint, FirstOfTheNearestWithinTenThousandPixels)
{
    using platform::FindNearestPoint;
    const std::vector<QPointF> pts{{10, 10}, {20, 10}, {10.4, 10}, {30, 40}};
    EXPECT_EQ(FindNearestPoint(pts, QPoint(10, 10)), 0); // a tie keeps the lower index
    // (19,12) is about 2.2 px from (20,10), while (10.4,10) is about 8.8 px away and (10,10) about
    // 9.2 px.
    EXPECT_EQ(FindNearestPoint(pts, QPoint(19, 12)), 1);
    // (29,45) is about 5.1 px from (30,40) and much farther from the others.
    EXPECT_EQ(FindNearestPoint(pts, QPoint(29, 45)), 3);
    EXPECT_EQ(FindNearestPoint({}, QPoint(0, 0)), -1);
    // A point 20000 px away is outside the limit, so the result is -1, the same as for an empty
    // list.
    const std::vector<QPointF> far{{20000, 0}};
    EXPECT_EQ(FindNearestPoint(far, QPoint(0, 0)), -1);
}

TEST_F(FamilyTest, ReportHasTheSharedHeadOnThePaperOfTheReportFormat)
{
    ChartWindow* w = Open();
    // Format 0 gives a page 842 pt high and format 3 one 792 pt high. The check allows one point
    // of rounding.
    for (auto [format, height] : {std::pair{0, 842.0}, std::pair{3, 792.0}}) {
        SCOPED_TRACE(format);
        ReportFormat = format;
        const QString pdf = QString::fromStdString(dir.str() + "/family.pdf");
        const platform::ReportForm form = w->report().Form();
        platform::WriteReportPdf(form, pdf);
        const test::PdfInfo info = test::ReadPdfInfo(pdf);
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.height, height, 1.0);
        // Needs pdftotext on the path; "-" sends the extracted text to standard output.
        const QString text = test::RunTool("pdftotext", {pdf, "-"});
        EXPECT_TRUE(text.contains("quilmeria"));
        EXPECT_TRUE(text.contains(ReportProgramLine()));
    }
}

// ---- The choices the family holds ---------------------------------------------

namespace
{

// A window that declares a choice kept in CommonSettings and one kept in the
// display profile, each with a menu item, and notes what its steps see.
class ChoicesWindow : public TAnalysisWindow
{
  public:
    // Each choice is bound to a checkable item in the window's own menu. The grid flag lives in
    // CommonSettings and the bars flag in the display profile in use.
    ChoicesWindow() : TAnalysisWindow(Spec())
    {
        QMenu* menu = AddOwnMenu(QStringLiteral("&Show"), QStringLiteral("Show1"));
        gridItem = menu->addAction(QStringLiteral("&Grid"));
        gridItem->setCheckable(true);
        barsItem = menu->addAction(QStringLiteral("&Bars"));
        barsItem->setCheckable(true);
        using C = WindowChoices;
        // With FlagRead::One a slot counts as on only when it holds 1, so a stored 2 reads as off.
        choices().Flag(grid, histogram::ShowGrid, C::FlagRead::One).Action(gridItem);
        choices().Flag(bars, histogram::ShowBars, C::FlagRead::One).Action(barsItem);
    }
    static AnalysisWindowSpec Spec()
    {
        AnalysisWindowSpec s;
        s.kind = AnalysisKind::Histogram;
        s.caption = QStringLiteral("Histogram");
        return s;
    }

    bool grid = false, bars = false;
    QAction* gridItem = nullptr;
    QAction* barsItem = nullptr;
    // Per step: the two values, then their slots in the records.
    std::vector<std::string> seen;

  protected:
    void Compute(const WindowInputs&) override { Note("Compute"); }
    void Show() override { Note("Show"); }
    void ProfileApplied() override { Note("ProfileApplied"); }

  private:
    // Records the step name, both flags and both raw slot values at the moment of the call, so a
    // test can tell whether loading and storing came before or after each step.
    void Note(const char* step)
    {
        seen.push_back(
            std::string(step) + (grid ? " grid" : " -") + (bars ? " bars" : " -") + " " +
            std::to_string(CommonSettings[histogram::ShowGrid]) + " " +
            std::to_string(DesktopSettings[ValidDesktop(CurrentDesktop)][histogram::ShowBars]));
    }
};

// Swaps FamilyTest's Histogram registration for a ChoicesWindow factory and removes it on
// teardown.
class ChoicesTest : public FamilyTest
{
  protected:
    void SetUp() override
    {
        FamilyTest::SetUp();
        RegisterAnalysisWindow(AnalysisKind::Histogram, [] { return new ChoicesWindow; });
    }
    void TearDown() override
    {
        RegisterAnalysisWindow(AnalysisKind::Histogram, nullptr);
        FamilyTest::TearDown();
    }
    ChoicesWindow* OpenChoices()
    {
        return static_cast<ChoicesWindow*>(OpenAnalysisWindow(&area, AnalysisKind::Histogram));
    }
};

} // namespace

TEST_F(ChoicesTest, LoadedBeforeComputeAndStoredAfterShow)
{
    CurrentDesktop = 1;
    CommonSettings[histogram::ShowGrid] = 1;
    DesktopSettings[1][histogram::ShowBars] = 2; // hand-edited: only 1 is on
    ChoicesWindow* w = OpenChoices();
    ASSERT_NE(w, nullptr);
    // The window computed with the slots' values; they were written back
    // (as they read) only after it had shown them.
    EXPECT_EQ(w->seen, (std::vector<std::string>{"Compute grid - 1 2", "Show grid - 1 2"}));
    // The 2 in profile 1 read as off and is written back as 0.
    EXPECT_EQ(DesktopSettings[1][histogram::ShowBars], 0);
    EXPECT_TRUE(w->gridItem->isChecked());
    EXPECT_FALSE(w->barsItem->isChecked());

    // A change through the menu writes its slot at once.
    w->gridItem->trigger();
    EXPECT_FALSE(w->grid);
    // The grid slot goes from 1 to 0 as soon as the item is triggered.
    EXPECT_EQ(CommonSettings[histogram::ShowGrid], 0);
}

TEST_F(ChoicesTest, AProfileCommandReloadsTheChoicesKeptInTheProfile)
{
    CurrentDesktop = 1;
    CommonSettings[histogram::ShowGrid] = 1;
    DesktopSettings[1][histogram::ShowBars] = 1;
    DesktopSettings[2][histogram::ShowBars] = 0;
    DesktopSettings[3][histogram::ShowBars] = 1;
    ChoicesWindow* w = OpenChoices();
    ASSERT_TRUE(w->barsItem->isChecked());

    // Presentation2 reloads bars from profile 2, where it is 0. Grid lives in CommonSettings, so
    // it keeps its value.
    w->action("Presentation2")->trigger();
    EXPECT_FALSE(w->bars);
    EXPECT_FALSE(w->barsItem->isChecked());
    EXPECT_TRUE(w->gridItem->isChecked());
    EXPECT_EQ(w->seen.back(), "ProfileApplied grid - 1 0"); // the redraw sees the new profile's

    // A change goes to the profile in use, and stays there.
    w->barsItem->trigger();
    // Triggering the item writes 1 into profile 2, the profile in use.
    EXPECT_EQ(DesktopSettings[2][histogram::ShowBars], 1);
    w->action("Custom2")->trigger();
    // Profile 3's slot is changed behind the window. Moving on to Standard1 does not write the
    // window's value back over it, and profile 1's stored 1 turns the bars on.
    DesktopSettings[3][histogram::ShowBars] = 0;
    w->action("Standard1")->trigger();
    EXPECT_TRUE(w->barsItem->isChecked());
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(DesktopSettings[p][histogram::ShowBars], p == 3 ? 0 : 1) << p;
}
