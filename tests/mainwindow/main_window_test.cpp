// ctest-labels: mainwindow-fixes commands view-fixes
// The main window as a user meets it: every command reaches its handler,
// nothing needs a recording before one is loaded, the read-outs show whole
// values and the dialogs keep their rules. Everything acts through widgets.
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/timeview_recording.h"
#include "base/NumText.h"
#include "mainwindow/FileOpening.h"
#include "mainwindow/MainDialogs.h"
#include "mainwindow/ProgramRegistry.h"
#include "mainwindow/RangeCommands.h"
#include "mainwindow/StartupPanels.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/Registry.h"
#include "platform/TestDoubles.h"
#include "settings/SettingsFiles.h"
#include "state/MainCommands.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
#include "support/Fixtures.h"
#include "window/AnalysisWindow.h"
#include "window/Desktops.h"

using namespace qen;
namespace fs = std::filesystem;
using platform::ChartAxisId;

namespace
{

// QObject::receivers is protected; a member pointer taken through a
// subclass reaches it for any object.
struct ReceiverCount : QObject {
    // Returns how many connections the named signal of o has; 0 when none.
    static int Of(const QObject* o, const char* signal)
    {
        // The member pointer is taken through the subclass, where the protected receivers is
        // reachable, and is then applied to any QObject.
        return (o->*(&ReceiverCount::receivers))(signal);
    }
};

bool ReachesAHandler(const QAction* a)
{
    // Either signal counts, so an item wired only through toggled still passes.
    return ReceiverCount::Of(a, SIGNAL(triggered(bool))) > 0 ||
           ReceiverCount::Of(a, SIGNAL(toggled(bool))) > 0;
}

bool ReachesAHandler(const QToolButton* b)
{
    // A button with a default action passes right away, because its click triggers the action.
    // Otherwise a connection to clicked, toggled or pressed is needed.
    return b->defaultAction() || ReceiverCount::Of(b, SIGNAL(clicked(bool))) > 0 ||
           ReceiverCount::Of(b, SIGNAL(toggled(bool))) > 0 ||
           ReceiverCount::Of(b, SIGNAL(pressed())) > 0;
}

// On the box itself: a check box stretched by its layout takes clicks only
// on its box and caption.
void ClickBox(QAbstractButton* box)
{
    // The click lands 6 pixels from the left edge at half the height, which is on the box itself.
    // QTest's default point, the centre, could fall on the empty part of a stretched box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Walks a menu depth first, going into submenus and skipping separators. Only the leaf items are
// collected, not the items that open submenus.
void CollectMenuActions(const QMenu* menu, std::vector<QAction*>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            CollectMenuActions(a->menu(), out);
        else
            out.push_back(a);
    }
}

// Each test starts from edition 'c', shown, with the example recordings copied into its program
// folder and nothing loaded yet.
struct MainWindow : test::MainWindowTest {
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        fs::create_directories(dir.path() / "QENsamples");
        // Every file of the source QENsamples folder is copied, so LoadExample and relative loads
        // find them in the temporary folder.
        for (const auto& e : fs::directory_iterator(test::SourceProgramDir() / "QENsamples"))
            fs::copy_file(e.path(), dir.path() / "QENsamples" / e.path().filename());
        form = std::make_unique<TMainForm>();
        // FormCreate runs before show, so the first painting already sees the edition and the
        // program folder.
        form->FormCreate('c', QString::fromStdString(dir.str()));
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        SaveSettingsMode = 1; // nothing written back at the close
        // The form is destroyed here, before the base class's TearDown runs.
        form.reset();
        MainWindowTest::TearDown();
    }

    void LoadExample()
    {
        // The example is loaded by its absolute path, as a command-line argument.
        form->LoadCommandLine(
            {QString::fromStdString(dir.str() + "/QENsamples/QEN-Quilmeria_example.VOR")});
        // An ASSERT in a void helper only returns from the helper. The failure is recorded, but
        // the calling test goes on.
        ASSERT_GT(Resampled.ResCount, 0);
        QApplication::processEvents();
    }
    TimeDomainView& view() { return *form->timeView(); }
    QToolButton* Button(const char* name)
    {
        // findChild searches the whole object tree by name and returns nullptr when no child
        // matches. The callers ASSERT on that before use.
        return form->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    QAction* Action(const char* name)
    {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    std::vector<QAction*> MenuActions()
    {
        std::vector<QAction*> all;
        // Only menu bar entries that open a menu are walked; top-level actions without a menu are
        // left out.
        for (QAction* a : form->menuBar()->actions())
            if (a->menu())
                CollectMenuActions(a->menu(), all);
        return all;
    }
};

} // namespace

TEST_F(MainWindow, EveryActionAndButtonReachesAHandler)
{
    LoadExample();
    // More than 35 collected items make sure the walk really reached the menus before each one is
    // checked.
    const std::vector<QAction*> actions = MenuActions();
    ASSERT_GT(actions.size(), 35u);
    for (QAction* a : actions)
        EXPECT_TRUE(ReachesAHandler(a)) << "menu item " << a->text().toStdString();
    int buttons = 0;
    // Both toolbars are covered, and more than 25 buttons in all are required.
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
    const bool shown = EventMarkers.EventMarkersShown;
    // QTest clicks at the centre of the widget.
    QTest::mouseClick(view().sbShowMar, Qt::LeftButton);
    EXPECT_NE(EventMarkers.EventMarkersShown, shown);
    EXPECT_EQ(view().sbShowMar->isChecked(), EventMarkers.EventMarkersShown);
    EXPECT_EQ(view().ShowMarkers1->isChecked(), EventMarkers.EventMarkersShown);
    // A second click is needed only if the first hid the markers, so they are shown for the list
    // that follows.
    if (!EventMarkers.EventMarkersShown)
        QTest::mouseClick(view().sbShowMar, Qt::LeftButton);
    ASSERT_TRUE(EventMarkers.EventMarkersShown);

    QString listed;
    tp.dialogs.Then([&](QDialog& d) {
        listed = static_cast<TMarkerDlgForm&>(d).Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(view().SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(tp.dialogs.shownClasses[0], "qen::TMarkerDlgForm");
    EXPECT_FALSE(listed.isEmpty());
}

TEST_F(MainWindow, RecordingCommandsStayOffUntilALoad)
{
    const char* names[] = {"FileSaveAsItem", "Zoom1",         "SetZoom1", "Unzoom1",
                           "Activate1",      "TimeSegments1", "Grid1",    "ShowTimeSegments1"};
    // The toolbar buttons that, like the menu items above, need a recording.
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
    for (const char* profile : {"Standard1", "Presentation2", "Custom2", "Standard1"}) {
        SCOPED_TRACE(profile);
        Action(profile)->trigger();
        // Only Custom2 should leave Preferences1 on, both right after the switch and after a
        // reload.
        const bool custom = std::string(profile) == "Custom2";
        EXPECT_EQ(Action("Preferences1")->isEnabled(), custom);
        LoadExample();
        EXPECT_EQ(Action("Preferences1")->isEnabled(), custom);
    }
}

// What a window looks like: its charts' panel, gradient and back wall, and
// the colour and fill of every series.
std::string LookOf(QWidget* w)
{
    // One line per chart: name, panel colour, gradient or "plain", back-wall colour, then colour
    // and integer brush style of each series.
    std::string look;
    for (platform::Chart* c : w->findChildren<platform::Chart*>()) {
        const platform::ChartGradient& g = c->Gradient();
        look += c->objectName().toStdString() + ":" + c->PanelColor().name().toStdString() +
                (g.visible ? " gradient " + g.start.name().toStdString() + "-" +
                                 g.end.name().toStdString()
                           : " plain") +
                " " + c->BackWallColor().name().toStdString();
        for (int i = 0; i < c->SeriesCount(); ++i)
            look += " " + c->Series(i).Color().name().toStdString() + "/" +
                    std::to_string(int(c->Series(i).Plottable()->brush().style()));
        look += "\n";
    }
    return look;
}

// Options > System > OK stores the system settings only: the profile in use
// stays, and the windows opened afterwards look as before.
TEST_F(MainWindow, SystemSettingsLeaveTheProfileInUse)
{
    LoadExample();
    Action("Standard1")->trigger();
    // Opens window k with the main window's button, takes its look and goes
    // back with the window's own button.
    auto lookOfWindow = [&](int k) {
        test::ClickOnScreen(form->windowButton(k));
        // Deferred deletions are flushed so a subwindow already queued for deletion is not
        // counted.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto windows = form->mdiArea()->subWindowList();
        EXPECT_EQ(windows.size(), 1);
        if (windows.isEmpty())
            return std::string();
        auto* w = static_cast<TAnalysisWindow*>(windows[0]->widget());
        const std::string look = LookOf(w);
        // The analysis window's own button 0 returns to the main window, and the flush after it
        // leaves no subwindow behind.
        test::ClickOnScreen(w->windowButton(0));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return look;
    };
    std::map<int, std::string> before;
    for (int k : {2, 4, 6, 7})
        before[k] = lookOfWindow(k);
    tp.dialogs.Then([](QDialog& d) {
        // click() emits the button's signals directly, without the dialog being on screen, and the
        // hook returns the result that the OK handler set.
        d.findChild<QPushButton*>("ButtonOK")->click();
        return d.result();
    });
    Action("System1")->trigger();
    // Desktop 1 is the Standard profile chosen above, and System > OK must keep it.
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
    CommonSettings[common::SegmentLength] = 5000; // longer than the example
    // Both the stored setting and the working value are set, and Redraw recomputes SegmentsAvail
    // from them.
    SegmentLength = 5000;
    view().Redraw();
    ASSERT_FALSE(SegmentsAvail);
    EXPECT_FALSE(form->windowButton(2)->isEnabled());
    QAction* item = Action("StatGraph1");
    ASSERT_TRUE(item->isEnabled());
    // The item stays on and must show exactly the TooFew message.
    item->trigger(); // says why it cannot open
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(),
              SegmentCountMessage(SegmentCountCheck::TooFew));
    RegisterAnalysisWindow(AnalysisKind::Segmented, nullptr);
}

TEST_F(MainWindow, TimeSegmentsShowsOneMessagePerInvalidEntry)
{
    LoadExample();
    // The segment length before the dialog, which a rejected entry must leave as it is.
    const int before = SegmentLength;
    tp.dialogs.Then([&](QDialog& dlg) {
        auto& d = static_cast<TtSegDlgForm&>(dlg);
        d.show();
        // The dialog is made active and the test waits for it, so the key events that follow reach
        // its edit.
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        d.tsegEdit->setFocus();
        d.tsegEdit->selectAll();
        // Typing over the selection leaves "0" as the whole entry.
        QTest::keyClicks(d.tsegEdit, "0");
        // Return with "0" in the edit brings the "Invalid entry!" message, and the dialog must
        // stay open.
        QTest::keyClick(d.tsegEdit, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        // Cancel then closes the dialog. Exactly one message is expected, so Cancel must not check
        // the entry a second time.
        QTest::mouseClick(d.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
        // A dialog still open after Cancel counts as rejected.
        const int result = d.isVisible() ? QDialog::Rejected : d.result();
        d.hide();
        return result;
    });
    QTest::mouseClick(Button("sbTseg"), Qt::LeftButton);
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid entry!");
    EXPECT_EQ(SegmentLength, before);
}

TEST_F(MainWindow, SetZoomCancelNeverChecksAndClickingAnEditUnchecksAutoScale)
{
    LoadExample();
    // The selection end before the dialog, which Cancel must leave as it is.
    const double end = TimeRange.SelEnd;
    tp.dialogs.Then([&](QDialog& dlg) {
        auto& d = static_cast<TEdZoomDlgForm&>(dlg);
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        // The auto-scale box is ticked through a click on the box itself.
        ClickBox(d.CheckBox1);
        EXPECT_TRUE(d.CheckBox1->isChecked());
        // Clicking into an edit, without typing, must untick the box.
        QTest::mouseClick(d.MinEditS, Qt::LeftButton); // a click alone unchecks
        EXPECT_FALSE(d.CheckBox1->isChecked());
        // The box is ticked again, so the click into MaxEditS can be seen to untick it too.
        ClickBox(d.CheckBox1);
        QTest::mouseClick(d.MaxEditS, Qt::LeftButton);
        EXPECT_FALSE(d.CheckBox1->isChecked());
        d.MaxEditS->selectAll();
        // The "0" is out of the edit's range, yet Cancel must close without any message.
        QTest::keyClicks(d.MaxEditS, "0"); // below the edit's range
        QTest::mouseClick(d.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
        const int result = d.isVisible() ? QDialog::Rejected : d.result();
        d.hide();
        return result;
    });
    QTest::mouseClick(Button("sbEdZoom"), Qt::LeftButton);
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_DOUBLE_EQ(TimeRange.SelEnd, end);
}

TEST_F(MainWindow, YScaleRetryKeepsTheEntriesAndThePressureAxisHasTenSteps)
{
    LoadExample();
    // Both axes start as automatic, so the pressure box is ticked when the dialog opens and each
    // run unticks it.
    CommonSettings[common::RRIAxisAutomatic] = 1;
    CommonSettings[common::BPAxisAutomatic] = 1;
    // Focus, select all, then typing: the typed text replaces the whole entry.
    auto type = [](QLineEdit* e, const char* text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    // Each call queues one more dialog answer. The first answer serves the first opening of the
    // dialog, and the second serves its reopening after Retry.
    auto run = [&](const char* min, const char* max, std::function<void(TYscDlgForm&)> check) {
        // Capturing by value keeps min, max and check alive after run returns, when the queued
        // hook is finally called.
        tp.dialogs.Then([=](QDialog& dlg) {
            auto& d = static_cast<TYscDlgForm&>(dlg);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            if (check)
                check(d);
            // The pressure auto box is unticked before typing, so the typed limits are used.
            if (d.CheckBPYauto->isChecked())
                ClickBox(d.CheckBPYauto);
            type(d.BPminEdit, min);
            type(d.BPmaxEdit, max);
            QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
            const int result = d.isVisible() ? QDialog::Rejected : d.result();
            d.hide();
            return result;
        });
    };
    // An inverted pair: Retry shows what was typed; then a good pair.
    run("150", "90", nullptr);
    // The reopened dialog must still show 150 and 90 with the auto box off, before the good pair
    // 40 and 190 is typed.
    run("40", "190", [](TYscDlgForm& d) {
        EXPECT_EQ(d.BPminEdit->text(), "150");
        EXPECT_EQ(d.BPmaxEdit->text(), "90");
        EXPECT_FALSE(d.CheckBPYauto->isChecked());
    });
    // Retry is the answer to the inverted-range message, and it reopens the dialog.
    tp.prompts.Answer(platform::MsgResult::Retry);
    QTest::mouseClick(Button("sbYScale"), Qt::LeftButton);
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(), YScaleInvertedMessage);
    EXPECT_EQ(CommonSettings[common::BPAxisMin], 40);
    EXPECT_EQ(CommonSettings[common::BPAxisMax], 190);
    EXPECT_EQ(CommonSettings[common::BPAxisAutomatic], 0);
    EXPECT_DOUBLE_EQ(view().Chart4->AxisMinimum(ChartAxisId::Left), 40);
    EXPECT_DOUBLE_EQ(view().Chart4->AxisMaximum(ChartAxisId::Left), 190);
    // The range 190 - 40 = 150 is split into ten steps of 15.
    EXPECT_DOUBLE_EQ(view().Chart4->AxisIncrement(ChartAxisId::Left), 15);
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
    tp.files.colours.push_back(red);
    tp.dialogs.Then([&](QDialog& d) {
        d.show();
        redrawsBefore = view().RedrawCount();
        QTest::mouseClick(d.findChild<QPushButton*>("Button1"), Qt::LeftButton); // "RRI"
        previewed = view().Series1->Color();
        redrawsAtPreview = view().RedrawCount();
        d.hide();
        return 2; // Cancel
    });
    view().Preferences1->trigger();
    EXPECT_EQ(previewed, red);
    EXPECT_GT(redrawsAtPreview, redrawsBefore); // shown, not only set
    EXPECT_EQ(view().Series1->Color(), stored);
}

TEST_F(MainWindow, SpectralCheckNeedsAFullPageAndSamplesInsideTheRecord)
{
    LoadExample();
    CommonSettings[common::SegmentLength] = 20;
    SegmentLength = 20;
    QTest::mouseClick(Button("sbPaging"), Qt::LeftButton);
    ASSERT_TRUE(PagingOn);
    ASSERT_LT(TimeRange.SelLast - TimeRange.SelFirst, 64);
    // The page is short although the samples run on to the record's end.
    EXPECT_GE(TimeRange.SelCount, 65);
    EXPECT_FALSE(SpectralSelectionOk());
}

namespace
{

// The leftmost column of a label's drawn text; -1 without text. A text
// clipped on the left reaches column 0.
int FirstInkColumn(QLabel* label)
{
    // On white: a label that leaves its background to the panel grabs transparent.
    QImage img(label->size(), QImage::Format_RGB32);
    // The image is filled white first, so a label that leaves its background to the panel grabs
    // transparent and comes out white.
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.drawPixmap(0, 0, label->grab());
    }
    // The most frequent colour is taken as the background.
    std::map<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb back = 0;
    int most = -1;
    // The map is visited in order of colour value, and only a strictly larger count replaces the
    // choice, so on a tie the lower colour value wins.
    for (auto [c, n] : counts)
        if (n > most) {
            most = n;
            back = c;
        }
    // Columns are scanned left to right and each one top to bottom. The first pixel whose grey
    // level differs by more than 60 from the background's counts as ink. Black text on white, for
    // example, differs by 255.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (std::abs(qGray(img.pixel(x, y)) - qGray(back)) > 60)
                return x;
    return -1;
}

} // namespace

TEST_F(MainWindow, ReadOutsShowTheirWholeValue)
{
    LoadExample();
    // Values of one to ten characters, among them a negative one, are tried in every read-out.
    const QStringList values = {"0",        "7.500",     "28.500",     "834.500",
                                "2834.500", "82830.000", "123456.500", "-123456.50"};
    const QStringList labels = {"LTmin", "LTmax", "tempT",  "TempY",     "Marker1Time",
                                "DTime", "dY",    "tempSP", "TsegLabel", "PageLabel"};
    for (const QString& name : labels) {
        QLabel* l = view().Label(name);
        ASSERT_NE(l, nullptr) << name.toStdString();
        for (const QString& v : values) {
            SCOPED_TRACE(name.toStdString() + " = " + v.toStdString());
            l->setText(v);
            QApplication::processEvents();
            // The text must fit in the label's contents, measured with the font the read-out uses.
            EXPECT_LE(QFontMetricsF(ReadoutFont(*l)).horizontalAdvance(v),
                      l->contentsRect().width());
            // Ink starting at column 1 or later means the text is not cut off on the left.
            EXPECT_GE(FirstInkColumn(l), 1);
        }
    }
}

TEST_F(MainWindow, TimeRangeReadOutOfLongRecordings)
{
    // Times of one to five integer digits through the view's own redraw.
    LoadExample();
    // Durations with one to five integer digits, and the redraw itself writes the read-outs.
    for (double seconds : {7.5, 28.5, 834.5, 2834.5, 82830.0}) {
        SCOPED_TRACE(seconds);
        // The step is set before the synthetic recording is filled for the given duration.
        Resampled.SampleStep = 0.5;
        test::FillSyntheticRecording(seconds);
        // The series are reloaded and Unzoom brings the range back to the whole record, so LTmax
        // shows the full duration.
        view().LoadResampledSeries();
        form->rangeCommands()->Unzoom1->trigger();
        QApplication::processEvents();
        QLabel* tmax = view().Label("LTmax");
        // The end time is shown with three decimals, in the form "834.500".
        EXPECT_EQ(tmax->text().toStdString(), FormatFixed(seconds, 3));
        EXPECT_GE(FirstInkColumn(tmax), 1);
        // The last page while paging.
        CommonSettings[common::SegmentLength] = 20;
        SegmentLength = 20;
        // Paging is tried only for records longer than 40 seconds, that is two or more 20-second
        // pages.
        if (seconds > 40) {
            QTest::mouseClick(Button("sbPaging"), Qt::LeftButton);
            // Lastbt moves to the last page, and LTmin must then show that page's start with three
            // decimals.
            QTest::mouseClick(view().Lastbt, Qt::LeftButton);
            QApplication::processEvents();
            QLabel* tmin = view().Label("LTmin");
            EXPECT_EQ(tmin->text().toStdString(), FormatFixed(TimeRange.SelStart, 3));
            EXPECT_GE(FirstInkColumn(tmin), 1);
            // Paging is switched off again, so the next duration starts from the whole record.
            QTest::mouseClick(Button("sbPaging"), Qt::LeftButton);
        }
    }
}

TEST_F(MainWindow, StartupPanelsKeepClearOfTheToolbar)
{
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
        const QImage img = b->icon().pixmap(QSize(20, 20)).toImage();
        ASSERT_FALSE(img.isNull());
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                drawn += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 20); // an icon was drawn, not an empty square
        looks.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()),
                                qsizetype(img.sizeInBytes())));
    }
    EXPECT_GE(checked, 19);
    EXPECT_EQ(int(looks.size()), checked); // no two buttons look alike
}

namespace
{

using FreshStart = test::MainWindowTest;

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
    explicit InFolder(const fs::path& p) : old(fs::current_path()) { fs::current_path(p); }
    ~InFolder() { fs::current_path(old); }
    fs::path old;
};

} // namespace

TEST_F(FreshStart, SettingsFilesFromTheirTemplatesNeedNoMessage)
{
    for (const std::string& name : SettingsFilesIn(dir.path()))
        fs::remove(dir.path() / name);
    {
        TMainForm form;
        form.FormCreate('c', QString::fromStdString(dir.str()));
        EXPECT_TRUE(tp.prompts.shown.empty());
        EXPECT_TRUE(fs::exists(dir.path() / "QENcommon.cfg"));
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
    InFolder cwd(elsewhere.path());
    const QString key = ProgramKeyPath();
    platform::RegistryWrite(key, QStringLiteral("ProgramDir"), QString());
    platform::RegistryWrite(key, QStringLiteral("Ainst"), QStringLiteral("1"));
    dir.write("QENcommon.cfg", "changed\n");
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    EXPECT_TRUE(SettingsFilesIn(elsewhere.path()).empty());
    // The template replaced the changed file.
    EXPECT_EQ(test::ReadWholeFile((dir.path() / "QENcommon.cfg").string()),
              test::ReadWholeFile((dir.path() / "QENcommon.qwd").string()));
    EXPECT_EQ(platform::RegistryRead(key, QStringLiteral("Ainst")), QStringLiteral("0"));
    SaveSettingsMode = 1;
}

TEST_F(MainWindow, RecentFilesAreStoredWithTheirWholePath)
{
    InFolder cwd(dir.path());
    form->LoadCommandLine({QStringLiteral("QENsamples/QEN-Quilmeria_example.VOR")});
    ASSERT_GT(Resampled.ResCount, 0);
    ASSERT_FALSE(form->opening()->RecentFiles().empty());
    const std::string stored = form->opening()->RecentFiles().front();
    EXPECT_TRUE(fs::path(stored).is_absolute()) << stored;
    EXPECT_TRUE(fs::equivalent(stored, dir.path() / "QENsamples" / "QEN-Quilmeria_example.VOR"));
}

TEST(FileInfo, CountsLinesWhateverTheirEnds)
{
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* lines;
    };
    // CR, CRLF and LF all end a line, and a final line needs no ending. A blank line between two
    // CRLFs still counts, so "a\r\n\r\nb" gives 3. An empty file gives 0.
    for (const Case& c : {Case{"a\rb\rc\r", "3"}, Case{"a\r\nb\r\n", "2"}, Case{"a\nb", "2"},
                          Case{"a\rb", "2"}, Case{"a\r\n\r\nb", "3"}, Case{"", "0"}}) {
        SCOPED_TRACE(c.text);
        // The same file name is written over for each case.
        const std::string file = dir.write("f.VOR", c.text);
        std::string count, date, time;
        // GetFileInfo must succeed even for an empty file, and it gives the count as text.
        ASSERT_TRUE(GetFileInfo(file, count, date, time));
        EXPECT_EQ(count, c.lines);
    }
}

namespace
{

// Share of the pixels of column x inside the plot (two pixels in from its
// top and bottom) that are not the plot's back colour.
double InkedShare(platform::Chart& chart, int x)
{
    // The chart is drawn into an image and column x is read inside its plot.
    const QImage img = chart.grab().toImage();
    const QRect plot = chart.PlotRect();
    const QRgb back = chart.BackWallColor().rgb();
    int inked = 0, all = 0;
    // Rows run from two pixels below the plot's top to two pixels above its bottom, both included,
    // and all counts them. Masking with 0xffffff compares colour only, not alpha.
    for (int y = plot.top() + 2; y <= plot.bottom() - 2; ++y, ++all)
        if ((img.pixel(x, y) & 0xffffff) != (back & 0xffffff))
            ++inked;
    // A plot too low to hold any rows gives a share of 0.
    return all ? double(inked) / all : 0;
}

// The pixel columns at which an axis part is hit, at the plot's middle height.
std::pair<int, int> AxisPartColumns(platform::Chart& chart, QCPAxis::SelectablePart part)
{
    const int y = chart.PlotRect().center().y();
    // These sentinels leave first above last when the part is never hit, and the callers ASSERT
    // against that.
    int first = 100000, last = -100000;
    // Each column from 400 pixels left of the chart up to the plot's left edge is asked which axis
    // part it hits at the middle height.
    for (int x = -400; x <= chart.PlotRect().left(); ++x)
        if (chart.yAxis->getPartAt(QPointF(x, y)) == part) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    return {first, last};
}

} // namespace

TEST_F(MainWindow, SegmentMarkerAndCursorLinesTakeTheLinePenStyle)
{
    LoadExample();
    EXPECT_EQ(LinePenStyle, PenStyle::Solid); // nothing assigns it
    // Segment lines and event markers are switched on if they are off, so both line groups are
    // drawn.
    if (!view().ShowSegments())
        QTest::mouseClick(view().sbShowSeg, Qt::LeftButton);
    if (!EventMarkers.EventMarkersShown)
        QTest::mouseClick(view().sbShowMar, Qt::LeftButton);
    ASSERT_TRUE(view().ShowSegments());
    ASSERT_TRUE(EventMarkers.EventMarkersShown);
    platform::Chart& chart = *view().Chart1;

    struct Case {
        PenStyle style;
        double minShare, maxShare;
    };
    // The share of ink in a line's column tells the styles apart: nearly all for solid, 30 to 70
    // percent for dots and 50 to 85 percent for dashes.
    for (const Case& c : {Case{PenStyle::Solid, 0.95, 1.0}, Case{PenStyle::Dot, 0.3, 0.7},
                          Case{PenStyle::Dash, 0.5, 0.85}}) {
        SCOPED_TRACE(int(c.style));
        LinePenStyle = c.style;
        view().Redraw();
        QApplication::processEvents();
        // Finds the first line of a group that lies more than 3 pixels inside both plot edges,
        // away from the frame; -1 when there is none.
        auto columnOf = [&](int group) {
            // The first line that stands alone inside the plot.
            for (double t : chart.VerticalLines(group)) {
                // The line's time is turned into a pixel column on the bottom axis and rounded to
                // the nearest column.
                const int x = int(std::lround(chart.ValueToPixel(ChartAxisId::Bottom, t)));
                if (x > chart.PlotRect().left() + 3 && x < chart.PlotRect().right() - 3)
                    return x;
            }
            return -1;
        };
        for (int group : {TimeDomainView::SegmentLines, TimeDomainView::EventMarkerLines}) {
            SCOPED_TRACE(group);
            const int x = columnOf(group);
            ASSERT_GE(x, 0);
            const double share = InkedShare(chart, x);
            EXPECT_GE(share, c.minShare);
            EXPECT_LE(share, c.maxShare);
        }
        // The cursor line follows the mouse.
        const QPoint at(chart.PlotRect().left() + chart.PlotRect().width() / 3 + 1,
                        chart.PlotRect().center().y());
        // A button-less move with both local and global positions, sent straight to the chart.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), chart.mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        QApplication::processEvents();
        // The cursor line must sit exactly at the mouse's column before its ink is measured.
        ASSERT_EQ(chart.OverlayLineX(RangeCommands::CursorLine), at.x());
        const double share = InkedShare(chart, at.x());
        EXPECT_GE(share, c.minShare);
        EXPECT_LE(share, c.maxShare);
    }
    // The style is set back to Solid for the tests that follow.
    LinePenStyle = PenStyle::Solid;
}

TEST_F(MainWindow, AxisTitlesStayInsideWhateverTheTickLabels)
{
    // Interval values whose tick labels have one to six digits, and some
    // with decimals; the plots of the two charts stay one above the other.
    LoadExample();
    // A 600-second synthetic recording with a 0.5-second step, whose intervals are overwritten
    // below.
    Resampled.SampleStep = 0.5;
    test::FillSyntheticRecording(600);
    // The spans give tick labels of one to six digits, and the narrow last span, 1000 to 1000.4,
    // gives labels with decimals.
    const double spans[][2] = {{2, 8},         {20, 80},         {200, 800},    {2000, 8000},
                               {20000, 80000}, {200000, 800000}, {1000, 1000.4}};
    for (const auto& span : spans) {
        SCOPED_TRACE(span[1]);
        for (int i = 0; i < Resampled.ResCount; ++i)
            Resampled.ResRRI[size_t(i)] =
                float(span[0] + (span[1] - span[0]) * (0.5 + 0.5 * std::sin(i * 0.01)));
        view().LoadResampledSeries();
        // Unzoom applies the whole record, so the axis is fitted to the new intervals.
        form->rangeCommands()->Unzoom1->trigger();
        QApplication::processEvents();
        platform::Chart& chart = *view().Chart1;
        const auto title = AxisPartColumns(chart, QCPAxis::spAxisLabel);
        const auto labels = AxisPartColumns(chart, QCPAxis::spTickLabels);
        ASSERT_LE(title.first, title.second) << "no axis title found";
        ASSERT_LE(labels.first, labels.second) << "no tick labels found";
        // A title starting at column 0 or later lies inside the chart.
        EXPECT_GE(title.first, 0);
        // The title must end left of the first tick-label column, so the two never overlap.
        EXPECT_LT(title.second, labels.first);
        // Both plots start at the same column, and the pressure chart must also keep its title
        // inside.
        EXPECT_EQ(view().Chart4->PlotRect().left(), chart.PlotRect().left());
        // The pressure chart, lined up, keeps its title inside too.
        EXPECT_GE(AxisPartColumns(*view().Chart4, QCPAxis::spAxisLabel).first, 0);
    }
}
