// ctest-labels: startup commands mainwindow-fixes view-fixes
// The main window as a user meets it: its start in either edition, every
// command reaching its handler, nothing that needs a recording before one is
// loaded, the profile commands, the toolbar, the start-up panels, and the
// settings files of a first start. Everything acts through widgets.
#include <filesystem>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/CompilerQuirks.h"
#include "mainwindow/FileOpening.h"
#include "mainwindow/MainDialogs.h"
#include "mainwindow/ProgramRegistry.h"
#include "mainwindow/StartupPanels.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/Registry.h"
#include "platform/TestDoubles.h"
#include "state/MainCommands.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
#include "support/Fixtures.h"
#include "support/MainWindowFixture.h"
#include "window/AnalysisWindow.h"
#include "window/Desktops.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

using MainFormStart = test::MainWindowTest;
using MainWindow = test::StartedMainWindowTest;

// QObject::receivers is protected; a member pointer taken through a
// subclass reaches it for any object.
struct ReceiverCount : QObject {
    // Returns how many connections the given signal of o has at this moment; 0 means nothing is
    // connected to it.
    static int Of(const QObject* o, const char* signal)
    {
        // &ReceiverCount::receivers names the protected QObject member through this subclass,
        // which the access rules allow, and ->* then applies that member pointer to o, whatever
        // o's own class is.
        return (o->*(&ReceiverCount::receivers))(signal);
    }
};

// A menu item counts as wired when anything is connected to its triggered or its toggled signal,
// so a checkable item connected only through toggled also passes.
bool ReachesAHandler(const QAction* a)
{
    return ReceiverCount::Of(a, SIGNAL(triggered(bool))) > 0 ||
           ReceiverCount::Of(a, SIGNAL(toggled(bool))) > 0;
}

bool ReachesAHandler(const QToolButton* b)
{
    // A default action is enough on its own, because clicking the button triggers that action.
    // Without one, any connection to clicked, toggled or pressed counts.
    return b->defaultAction() || ReceiverCount::Of(b, SIGNAL(clicked(bool))) > 0 ||
           ReceiverCount::Of(b, SIGNAL(toggled(bool))) > 0 ||
           ReceiverCount::Of(b, SIGNAL(pressed())) > 0;
}

// Shows the dialog as its modal run would and clicks its OK button; the
// dialog's result, Cancel (2) when OK left it open.
int PressOK(QDialog& d)
{
    // The dialog is shown and pending events are handled first, so the OK button has a place on
    // screen before it is clicked the way a user would.
    d.show();
    QApplication::processEvents();
    test::ClickOnScreen(d.findChild<QPushButton*>("ButtonOK"));
    // A dialog still visible after the click refused to close on OK, and 2 is returned for it.
    // Otherwise the result set by the OK handler is passed on.
    const int result = d.isVisible() ? 2 : d.result();
    // Hiding the dialog leaves it in the state a finished modal run leaves, before control goes
    // back to the code that opened it.
    d.hide();
    return result;
}

// Loads a copy of the shipped example under another name, as the command
// line does; returns the copy's full name.
std::string LoadExampleAs(TMainForm& form, const fs::path& programDir, const std::string& name)
{
    // The copy is placed under programDir, so a name with folders such as "data/my recording.VOR"
    // ends up in programDir/data.
    const fs::path copy = programDir / name;
    // create_directories makes every missing folder of the copy's path and does nothing for
    // folders that already exist.
    fs::create_directories(copy.parent_path());
    // copy_file throws when the target already exists, so a given name can be used once per
    // program folder in a test.
    fs::copy_file(programDir / "QENsamples" / "QEN-Quilmeria_example.VOR", copy);
    // The full path is handed over as a single command-line argument, blanks included.
    form.LoadCommandLine({QString::fromStdString(copy.string())});
    // Handling events here lets the redraws queued by the load run before the caller looks at the
    // window.
    QApplication::processEvents();
    return copy.string();
}

} // namespace

// Edition 'c' is started without a recording. The test checks the title, the hidden charts, both
// intro panels with their fixed texts and picture, the toolbar layout, and that no messages
// appear.
TEST_F(MainFormStart, StartsWithoutARecording)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
    EXPECT_EQ(form.windowTitle().toStdString(), EditionTitles[0]);
    // The time charts stay hidden until a recording is loaded.
    EXPECT_TRUE(form.timeView()->Chart1->isHidden());
    EXPECT_TRUE(form.timeView()->Chart4->isHidden());
    EXPECT_FALSE(form.intro()->isHidden());
    EXPECT_FALSE(form.introHint()->isHidden());
    EXPECT_EQ(
        form.introHint()->Label49->text(),
        "This is the correct QEN module if you use lists of R-to-R intervals and SBP/DBP values.");
    EXPECT_EQ(form.intro()->LabelLogo->text(), "quilmeria");
    EXPECT_FALSE(form.intro()->Picture->pixmap().isNull());
    // The eight window buttons sit side by side from x = 576, one WindowButtonWidth apart. Button
    // 3, for example, must start at 576 + 3 * WindowButtonWidth.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(form.windowButton(k)->x(), 576 + k * WindowButtonWidth) << k;
    EXPECT_EQ(form.windowButton(7)->width(), WindowButtonWidth);
    // The other toolbar buttons end before the window buttons.
    for (QToolButton* b : form.timeView()->SpeedBar->findChildren<QToolButton*>()) {
        bool windowButton = false;
        // b is compared with each of the eight window buttons, and those are skipped below.
        for (int k = 0; k < 8; ++k)
            windowButton = windowButton || b == form.windowButton(k);
        if (!windowButton && b->isVisible()) {
            // geometry().right() is the last pixel column the button covers, so a value of at most
            // 576 keeps it clear of window button 0.
            EXPECT_LE(b->geometry().right(), 576) << b->objectName().toStdString();
        }
    }
    // Nothing to analyse yet.
    EXPECT_FALSE(form.action("Statistics1")->isEnabled());
    // Like the Statistics item, window button 1 stays off until a recording is loaded.
    EXPECT_FALSE(form.windowButton(1)->isEnabled());
    EXPECT_TRUE(tp.prompts.shown.empty());
}

// Edition 'h' sets its own resampling step, title and hint text, and hides the patient item.
TEST_F(MainFormStart, QZEdition)
{
    TMainForm form;
    form.FormCreate('h', QString::fromStdString(dir.str()));
    // The QZ edition is expected to resample at a step of 0.1.
    EXPECT_DOUBLE_EQ(Resampled.SampleStep, 0.1);
    EXPECT_EQ(form.windowTitle().toStdString(), EditionTitles[1]);
    EXPECT_EQ(form.introHint()->Label49->text(),
              "This is the correct QZ-QEN module if you use lists "
              "of R-to-R intervals and SBP/DBP values.");
    EXPECT_FALSE(form.action("sbPatient")->isVisible()); // no patient record in the QZ edition
}

TEST_F(MainFormStart, DamagedPictureStillStarts)
{
    // Only the first ten bytes of the literal are written, and intro.jpg gets content that does
    // not load as a picture.
    dir.write("intro.jpg", std::string("\xFF\xD8\xFF\xE0 broken", 10));
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    // A picture that fails to load leaves the pixmap null, but the intro panel is still shown.
    EXPECT_TRUE(form.intro()->Picture->pixmap().isNull());
    EXPECT_FALSE(form.intro()->isHidden());
}

TEST_F(MainFormStart, ExitAsksAndClosesOnYes)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
    // The prompt double will answer the next question with No.
    tp.prompts.Answer(platform::MsgResult::No);
    form.action("FileExitItem")->trigger();
    EXPECT_TRUE(form.isVisible());
    // Exactly one question is asked, with its text and kind checked below.
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Do you wish to exit?");
    EXPECT_EQ(tp.prompts.shown[0].request.kind, platform::MsgKind::Information);

    // The second exit is answered Yes, and the form must close.
    tp.prompts.Answer(platform::MsgResult::Yes);
    // SaveSettingsMode is set to 1 before the form closes, as every test here does before a form
    // goes away, so the close writes nothing back.
    SaveSettingsMode = 1;
    form.action("FileExitItem")->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormStart, CommandLineLoadsTheExampleRecording)
{
    // The shipped example recordings are copied into the temporary program folder, so the load
    // reads them from there.
    fs::create_directories(dir.path() / "QENsamples");
    for (const auto& e : fs::directory_iterator(test::SourceProgramDir() / "QENsamples"))
        fs::copy_file(e.path(), dir.path() / "QENsamples" / e.path().filename());
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
    const std::string example = dir.str() + "/QENsamples/QEN-Quilmeria_example.VOR";
    form.LoadCommandLine(
        {QString::fromStdString(dir.str() + "/QENsamples/QEN-Quilmeria_example.VOR")});
    // After the load, the title is the edition title, " - " and the file name without its folders.
    EXPECT_EQ(form.windowTitle().toStdString(),
              std::string(EditionTitles[0]) + " - QEN-Quilmeria_example.VOR");
    EXPECT_EQ(DataFileName, example);
    EXPECT_FALSE(form.timeView()->Chart1->isHidden());
    EXPECT_TRUE(form.intro()->isHidden());
    EXPECT_GT(Resampled.ResCount, 1000);
    // The selected range spans the whole record just after a load, from 0 to RecordDuration.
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

// Options > System changes the file extensions, and the Format menu texts follow in upper case.
TEST_F(MainFormStart, SystemPageExtensionsReachTheFormatMenu)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
    // The dialog hook casts the dialog to TDesktopForm, reads the System page, changes two
    // extensions, writes them back and presses OK.
    tp.dialogs.Then([](QDialog& d) {
        auto& desktop = static_cast<TDesktopForm&>(d);
        SystemPageValues v = desktop.ReadSystemPage();
        v.finometerExt = "bsx";
        v.textExt = "dat";
        desktop.FillSystemPage(v);
        return PressOK(d);
    });
    form.action("System1")->trigger();
    // The lower-case "bsx" typed on the page is stored as "BSX".
    EXPECT_EQ(FinometerExt, "BSX");
    QString w2, w5;
    // The format items are found by object name among all of the form's actions, and their texts
    // are then compared.
    for (QAction* a : form.findChildren<QAction*>()) {
        if (a->objectName() == "w2")
            w2 = a->text();
        if (a->objectName() == "w5")
            w5 = a->text();
    }
    // fromUtf8 is needed because the expected text holds trademark signs.
    EXPECT_EQ(w2, QString::fromUtf8("Finometer™ Format - Beatscope™ files (*.BSX)"));
    EXPECT_EQ(w5, "Text Format (*.DAT)");
}

TEST_F(MainWindow, EveryActionAndButtonReachesAHandler)
{
    // A recording is loaded first, so the check covers the window in its loaded state.
    LoadExample();
    const std::vector<QAction*> actions = MenuActions();
    // Requiring more than 35 items makes sure the walk really reached the menus before each item
    // is tested.
    ASSERT_GT(actions.size(), 35u);
    for (QAction* a : actions)
        EXPECT_TRUE(ReachesAHandler(a)) << "menu item " << a->text().toStdString();
    int buttons = 0;
    // Both toolbars are walked: the main one and the event-marker one.
    for (QFrame* bar : {view().SpeedBar, view().SpeedBarMar})
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            ++buttons;
            EXPECT_TRUE(ReachesAHandler(b)) << "button " << b->objectName().toStdString();
        }
    EXPECT_GT(buttons, 25);
}

TEST_F(MainWindow, EventMarkerButtonsRunTheirCommands)
{
    LoadExample();
    ASSERT_TRUE(EventMarkers.EventMarkerFileExists);
    // Whatever the starting state, one click on sbShowMar must flip it.
    const bool shown = EventMarkers.EventMarkersShown;
    test::ClickOnScreen(view().sbShowMar);
    EXPECT_NE(EventMarkers.EventMarkersShown, shown);
    // The toolbar button and the ShowMarkers1 menu item must both show the new state.
    EXPECT_EQ(view().sbShowMar->isChecked(), EventMarkers.EventMarkersShown);
    EXPECT_EQ(view().ShowMarkers1->isChecked(), EventMarkers.EventMarkersShown);
    // A second click is needed only when the first one hid the markers, so that they are shown for
    // the list that follows.
    if (!EventMarkers.EventMarkersShown)
        test::ClickOnScreen(view().sbShowMar);
    ASSERT_TRUE(EventMarkers.EventMarkersShown);

    QString listed;
    // The hook copies the text of the marker list and accepts the dialog.
    tp.dialogs.Then([&](QDialog& d) {
        listed = static_cast<TMarkerDlgForm&>(d).Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    // SpeedButton1 opens the marker list dialog, and exactly one dialog of that class must appear.
    test::ClickOnScreen(view().SpeedButton1);
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(tp.dialogs.shownClasses[0], "qen::TMarkerDlgForm");
    EXPECT_FALSE(listed.isEmpty());
}

// The sibling program can only be started with a recording loaded; its name,
// blanks and all, is one argument.
TEST_F(MainWindow, SiblingProgramGetsTheRecordingAsOneArgument)
{
    const std::string recording = LoadExampleAs(*form, dir.path(), "data/my recording.VOR");
    ASSERT_EQ(DataFileName, recording);
    // The sibling program is looked for in SiblingDir, which ends in a slash. At first no TAL.EXE
    // is there, so the button answers with a message.
    SiblingDir = dir.str() + "/";
    test::ClickOnScreen(Button("sbExecTAL"));
    ASSERT_FALSE(tp.prompts.shown.empty());
    EXPECT_EQ(tp.prompts.shown.back().request.text,
              "Quilmeria TAL is NOT installed on this computer!");
    // Once a file named TAL.EXE exists in that folder, the next click starts it through the
    // launcher double.
    dir.write("TAL.EXE", "#!/bin/sh\n");
    test::ClickOnScreen(Button("sbExecTAL"));
    ASSERT_EQ(tp.launcher.calls.size(), 1u);
    // The recording's full name, blank included, must reach the launcher as exactly one argument.
    EXPECT_EQ(tp.launcher.calls[0].arguments, QStringList{QString::fromStdString(recording)});
}

// A recording without its event-marker file: the button says so and stays up.
TEST_F(MainWindow, ShowEventMarkersWithoutAFile)
{
    // Only the recording is copied into the folder, so no event-marker file lies next to it.
    LoadExampleAs(*form, dir.path(), "nomarkers/QEN-Quilmeria_example.VOR");
    ASSERT_FALSE(EventMarkers.EventMarkerFileExists);
    test::ClickOnScreen(view().sbShowMar);
    ASSERT_FALSE(tp.prompts.shown.empty());
    EXPECT_EQ(tp.prompts.shown.back().request.text, "No Event Markers in this file!");
    // The button must not stay checked when there are no markers to show.
    EXPECT_FALSE(form->timeView()->sbShowMar->isChecked());
}

TEST_F(MainWindow, RecordingCommandsStayOffUntilALoad)
{
    // These eight menu items and six toolbar buttons need a recording, so all must be off before a
    // load and on after one.
    const char* names[] = {"FileSaveAsItem", "Zoom1",         "SetZoom1", "Unzoom1",
                           "Activate1",      "TimeSegments1", "Grid1",    "ShowTimeSegments1"};
    const char* buttons[] = {"SbSaveAs", "SbZoom", "sbEdZoom", "SbUnzoom", "sbPaging", "sbTseg"};
    // Also after the redraws a resize brings.
    form->resize(900, 650);
    QApplication::processEvents();
    view().Redraw();
    for (const char* n : names) {
        ASSERT_NE(Action(n), nullptr) << n;
        EXPECT_FALSE(Action(n)->isEnabled()) << n;
    }
    for (const char* n : buttons) {
        ASSERT_NE(Button(n), nullptr) << n;
        EXPECT_FALSE(Button(n)->isEnabled()) << n;
    }
    // A disabled command does nothing when triggered.
    Action("SetZoom1")->trigger();
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_TRUE(tp.dialogs.shownClasses.empty());

    LoadExample();
    for (const char* n : names)
        EXPECT_TRUE(Action(n)->isEnabled()) << n;
    for (const char* n : buttons)
        EXPECT_TRUE(Button(n)->isEnabled()) << n;
}

// Only the Custom profile can be edited: a load leaves Preferences off
// under the other two.
TEST_F(MainWindow, PreferencesIsOnlyOnUnderTheCustomProfile)
{
    LoadExample();
    // Standard1 is visited again after Custom2, to see Preferences1 turn off once more.
    for (const char* profile : {"Standard1", "Presentation2", "Custom2", "Standard1"}) {
        SCOPED_TRACE(profile);
        Action(profile)->trigger();
        const bool custom = std::string(profile) == "Custom2";
        EXPECT_EQ(Action("Preferences1")->isEnabled(), custom);
        // Reloading the recording must not change whether Preferences1 is on under the profile in
        // use.
        LoadExample();
        EXPECT_EQ(Action("Preferences1")->isEnabled(), custom);
    }
}

// What a window looks like: its charts' panel, gradient and back wall, and
// the colour and fill of every series.
std::string LookOf(QWidget* w)
{
    // Builds one line per chart: "name:panel gradient start-end backwall" or "name:panel plain
    // backwall", then " colour/brushstyle" for each series.
    std::string look;
    for (platform::Chart* c : w->findChildren<platform::Chart*>()) {
        const platform::ChartGradient& g = c->Gradient();
        look += c->objectName().toStdString() + ":" + c->PanelColor().name().toStdString() +
                (g.visible ? " gradient " + g.start.name().toStdString() + "-" +
                                 g.end.name().toStdString()
                           : " plain") +
                " " + c->BackWallColor().name().toStdString();
        QEN_GCC12_STRING_COPY_BEGIN
        for (int i = 0; i < c->SeriesCount(); ++i)
            look += " " + c->Series(i).Color().name().toStdString() + "/" +
                    std::to_string(int(c->Series(i).Plottable()->brush().style()));
        QEN_GCC12_STRING_COPY_END
        look += "\n";
    }
    return look;
}

// Options > System > OK stores the system settings only: the profile in use
// stays, and the windows opened afterwards look as before.
TEST_F(MainWindow, SystemSettingsLeaveTheProfileInUse)
{
    LoadExample();
    // The Standard profile is chosen first, so the profile in use has a known value, desktop 1, to
    // compare against after the System dialog.
    Action("Standard1")->trigger();
    // Opens window k with the main window's button, takes its look and goes
    // back with the window's own button.
    auto lookOfWindow = [&](int k) {
        test::ClickOnScreen(form->windowButton(k));
        // Handling the deferred deletions right after the click removes any subwindow already
        // queued with deleteLater, so the count that follows sees only live windows.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto windows = form->mdiArea()->subWindowList();
        EXPECT_EQ(windows.size(), 1);
        if (windows.isEmpty())
            return std::string();
        // The cast relies on the only subwindow holding a TAnalysisWindow.
        auto* w = static_cast<TAnalysisWindow*>(windows[0]->widget());
        const std::string look = LookOf(w);
        // The analysis window's own button 0 leads back to the main window, and the deletions are
        // flushed again so the next call starts with no subwindow.
        test::ClickOnScreen(w->windowButton(0));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return look;
    };
    std::map<int, std::string> before;
    for (int k : {2, 4, 6, 7})
        before[k] = lookOfWindow(k);
    // The System dialog is simply confirmed with OK, and nothing on it is changed.
    tp.dialogs.Then([](QDialog& d) { return PressOK(d); });
    Action("System1")->trigger();
    EXPECT_EQ(CurrentDesktop, 1);
    EXPECT_TRUE(Action("Standard1")->isChecked());
    for (int k : {2, 4, 6, 7})
        EXPECT_EQ(lookOfWindow(k), before[k]) << k;
}

TEST_F(MainWindow, WithoutWholeSegmentsOnlyTheSegmentedButtonIsOff)
{
    // Whatever this build holds, the Segmented window counts as present.
    RegisterAnalysisWindow(AnalysisKind::Segmented, [] { return nullptr; });
    LoadExample();
    // Both the stored setting and the working SegmentLength are set, and Redraw then recomputes
    // SegmentsAvail from them.
    CommonSettings[common::SegmentLength] = 5000; // longer than the example
    SegmentLength = 5000;
    view().Redraw();
    ASSERT_FALSE(SegmentsAvail);
    EXPECT_FALSE(form->windowButton(2)->isEnabled());
    QAction* item = Action("StatGraph1");
    ASSERT_TRUE(item->isEnabled());
    // The menu item stays on, and triggering it shows exactly the TooFew message from
    // SegmentCountMessage.
    item->trigger(); // says why it cannot open
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(),
              SegmentCountMessage(SegmentCountCheck::TooFew));
    RegisterAnalysisWindow(AnalysisKind::Segmented, nullptr);
}

TEST_F(MainWindow, PreferencesPreviewShowsAtOnceAndCancelRestoresTheProfile)
{
    LoadExample();
    Action("Custom2")->trigger();
    ASSERT_EQ(CurrentDesktop, 3);
    const QColor stored = view().Series1->Color();
    const QColor red(255, 0, 0);
    ASSERT_NE(stored, red);
    int redrawsAtPreview = 0, redrawsBefore = 0;
    QColor previewed;
    // The file dialog double will hand back red as the next colour chosen.
    tp.files.colours.push_back(red);
    tp.dialogs.Then([&](QDialog& d) {
        d.show();
        redrawsBefore = view().RedrawCount();
        // Clicking Button1 picks a colour for the RRI series, and the view is read while the
        // dialog is still open.
        test::ClickOnScreen(d.findChild<QPushButton*>("Button1")); // "RRI"
        previewed = view().Series1->Color();
        redrawsAtPreview = view().RedrawCount();
        d.hide();
        return 2; // Cancel
    });
    view().Preferences1->trigger();
    EXPECT_EQ(previewed, red);
    // A higher RedrawCount shows the view was redrawn, not only that its colour was set.
    EXPECT_GT(redrawsAtPreview, redrawsBefore); // shown, not only set
    // Cancel must put back the colour stored in the profile.
    EXPECT_EQ(view().Series1->Color(), stored);
}

TEST_F(MainWindow, SpectralCheckNeedsAFullPageAndSamplesInsideTheRecord)
{
    LoadExample();
    // With 20-second pages, paging gives a page that spans fewer than 64 samples.
    CommonSettings[common::SegmentLength] = 20;
    SegmentLength = 20;
    test::ClickOnScreen(Button("sbPaging"));
    ASSERT_TRUE(PagingOn);
    ASSERT_LT(TimeRange.SelLast - TimeRange.SelFirst, 64);
    // The page is short although the samples run on to the record's end.
    EXPECT_GE(TimeRange.SelCount, 65);
    EXPECT_FALSE(SpectralSelectionOk());
}

TEST_F(MainWindow, StartupPanelsKeepClearOfTheToolbar)
{
    // At each of the three window sizes, the hint panel must start below the toolbar and the intro
    // panel below the hint.
    for (QSize size : {QSize(1024, 720), QSize(900, 560), QSize(800, 480)}) {
        SCOPED_TRACE(size.height());
        form->resize(size);
        QApplication::processEvents();
        view().LayOut();
        const int below =
            view().SpeedBar->mapTo(form.get(), QPoint(0, view().SpeedBar->height())).y();
        const int hintTop = form->introHint()->mapTo(form.get(), QPoint(0, 0)).y();
        EXPECT_GE(hintTop, below);
        EXPECT_GE(form->intro()->mapTo(form.get(), QPoint(0, 0)).y(),
                  hintTop + form->introHint()->height());
    }
}

TEST_F(MainWindow, ToolbarButtonsAreIconsWithTheirHints)
{
    LoadExample();
    // Only the toolbar's direct children are taken, and SpeedButton1 is added on its own.
    QList<QToolButton*> buttons =
        view().SpeedBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    buttons.push_back(view().SpeedButton1);
    std::set<QByteArray> looks;
    int checked = 0;
    for (QToolButton* b : buttons) {
        bool windowButton = false;
        for (int k = 0; k < 8; ++k)
            windowButton = windowButton || b == form->windowButton(k);
        if (windowButton)
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        ++checked;
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Each icon is drawn at 20 by 20 pixels. More than 20 pixels with nonzero alpha means an
        // image was really drawn.
        const QImage img = b->icon().pixmap(QSize(20, 20)).toImage();
        ASSERT_FALSE(img.isNull());
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                drawn += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 20); // an icon was drawn, not an empty square
        // The raw bytes of each image are the key, so two identical icons give only one entry in
        // the set.
        looks.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()),
                                qsizetype(img.sizeInBytes())));
    }
    EXPECT_GE(checked, 19);
    // The set is as large as the number of buttons checked only when every icon differs from all
    // the others.
    EXPECT_EQ(int(looks.size()), checked); // no two buttons look alike
}

namespace
{

using FreshStart = test::MainWindowTest;

// Returns the names of the .cfg files directly in folder, without looking into subfolders. The
// order is whatever the directory listing gives.
std::vector<std::string> SettingsFilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".cfg")
            names.push_back(e.path().filename().string());
    return names;
}

// Runs the test body with the current directory elsewhere.
struct InFolder {
    // The current directory is saved before the switch, and the destructor goes back to it, even
    // when an assertion leaves the test early.
    explicit InFolder(const fs::path& p) : old(fs::current_path()) { fs::current_path(p); }
    ~InFolder() { fs::current_path(old); }
    fs::path old;
};

} // namespace

TEST_F(FreshStart, SettingsFilesFromTheirTemplatesNeedNoMessage)
{
    // Every settings file is deleted, so the start has to make them again from their templates.
    for (const std::string& name : SettingsFilesIn(dir.path()))
        fs::remove(dir.path() / name);
    {
        TMainForm form;
        form.FormCreate('c', QString::fromStdString(dir.str()));
        EXPECT_TRUE(tp.prompts.shown.empty());
        EXPECT_TRUE(fs::exists(dir.path() / "QENcommon.cfg"));
        // This is set before the form goes out of scope, so the close writes nothing back.
        SaveSettingsMode = 1;
    }
    // A file that exists and cannot be used still says so.
    dir.write("QENcustom.cfg", "not a number\nnor this\n");
    TMainForm again;
    again.FormCreate('c', QString::fromStdString(dir.str()));
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_NE(tp.prompts.shown[0].request.text.indexOf("QENcustom.cfg"), -1);
    SaveSettingsMode = 1;
}

TEST_F(FreshStart, FirstRunTemplatesGoIntoTheProgramFolderInUse)
{
    test::TempDir elsewhere;
    // The current directory is a different empty folder, the stored ProgramDir is empty, and Ainst
    // is 1.
    InFolder cwd(elsewhere.path());
    const QString key = ProgramKeyPath();
    platform::RegistryWrite(key, QStringLiteral("ProgramDir"), QString());
    platform::RegistryWrite(key, QStringLiteral("Ainst"), QStringLiteral("1"));
    // The changed content shows below whether the template really replaced the file.
    dir.write("QENcommon.cfg", "changed\n");
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    // None of the settings files may land in the current directory.
    EXPECT_TRUE(SettingsFilesIn(elsewhere.path()).empty());
    // The template replaced the changed file.
    EXPECT_EQ(test::ReadWholeFile((dir.path() / "QENcommon.cfg").string()),
              test::ReadWholeFile((dir.path() / "QENcommon.qwd").string()));
    // Ainst is set back to "0" after the templates are put in place.
    EXPECT_EQ(platform::RegistryRead(key, QStringLiteral("Ainst")), QStringLiteral("0"));
    SaveSettingsMode = 1;
}

TEST_F(MainWindow, RecentFilesAreStoredWithTheirWholePath)
{
    // The relative name given next is resolved from the program folder.
    InFolder cwd(dir.path());
    form->LoadCommandLine({QStringLiteral("QENsamples/QEN-Quilmeria_example.VOR")});
    ASSERT_GT(Resampled.ResCount, 0);
    ASSERT_FALSE(form->opening()->RecentFiles().empty());
    const std::string stored = form->opening()->RecentFiles().front();
    // The recent-file list must hold the absolute path, and fs::equivalent confirms it is the same
    // file.
    EXPECT_TRUE(fs::path(stored).is_absolute()) << stored;
    EXPECT_TRUE(fs::equivalent(stored, dir.path() / "QENsamples" / "QEN-Quilmeria_example.VOR"));
}
