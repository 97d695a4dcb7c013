// ctest-labels: commands range mainwindow-fixes view-fixes screens
#include <filesystem>
#include <functional>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/MainDialogs.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/TestDoubles.h"
#include "state/MainCommands.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "support/MainWindowFixture.h"
#include "support/ModalAnswer.h"
#include "support/Typing.h"

using namespace qen;
using platform::ChartAxisId;
using platform::MsgResult;

namespace
{

// Clicks the child named OKBtn and returns the dialog's result, which stays 0 when validation
// refuses the entry and the dialog stays open.
int PressOk(QDialog& d)
{
    d.findChild<QPushButton*>("OKBtn")->click();
    return d.result();
}

// On the box itself: a check box stretched by its layout takes clicks only
// on its box and caption.
void ClickBox(QAbstractButton* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Starts each dialog test from known limits, RRI 500 to 1200 and pressure 40 to 180, with both
// automatic axes off.
class MainDialogsTest : public test::GlobalsTest
{
  protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        RRIScaleMin = 500;
        RRIScaleMax = 1200;
        BPScaleMin = 40;
        BPScaleMax = 180;
        CommonSettings[common::RRIAxisAutomatic] = 0;
        CommonSettings[common::BPAxisAutomatic] = 0;
    }
    // The platform double hands each shown dialog to the next handler queued with dialogs.Then and
    // records the prompts, beeps and queued answers.
    platform::TestPlatform tp;
};

// The dialogs as the main window's buttons run them.
using MainWindow = test::StartedMainWindowTest;

} // namespace

TEST_F(MainDialogsTest, YScaleRefusesInvertedLimitsAndRetries)
{
    // Two showings are queued: the first types a maximum of 400, below the minimum of 500, and
    // presses OK; the second records what the dialog shows on retry and then cancels.
    TYscDlgForm d;
    std::vector<QString> shownMax;
    tp.dialogs.Then([&](QDialog& dlg) {
        shownMax.push_back(d.maxEdit->text());
        d.maxEdit->setText("400"); // below the minimum
        return PressOk(dlg);
    });
    tp.dialogs.Then([&](QDialog&) {
        shownMax.push_back(d.maxEdit->text()); // what the user typed
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(RunYScaleDialog(d));
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid Y SCALE entry!   (max<min)");
    EXPECT_EQ(tp.prompts.shown[0].request.buttons, unsigned(platform::BtnRetry));
    EXPECT_EQ(tp.prompts.beeps, 1);
    // The retry shows the typed 400, not the stored 1200, and the Cancel after it leaves both
    // limits as they were.
    EXPECT_EQ(shownMax, (std::vector<QString>{"1200", "400"}));
    EXPECT_DOUBLE_EQ(RRIScaleMax, 1200); // Cancel after the refusal: unchanged
    EXPECT_DOUBLE_EQ(RRIScaleMin, 500);
}

TEST_F(MainDialogsTest, YScaleStoresNeitherAxisUntilBothAreInOrder)
{
    // The RRI auto box is checked but the pressure pair is inverted, so nothing may be stored, not
    // even the RRI choice.
    TYscDlgForm d;
    tp.dialogs.Then([&](QDialog& dlg) {
        d.CheckYAuto->setChecked(true);
        d.BPminEdit->setText("150");
        d.BPmaxEdit->setText("100");
        return PressOk(dlg);
    });
    tp.dialogs.Then([&](QDialog&) { return int(QDialog::Rejected); });
    // Cancel after the pressure axis was refused: the RRI axis as before.
    EXPECT_FALSE(RunYScaleDialog(d));
    EXPECT_EQ(CommonSettings[common::RRIAxisAutomatic], 0);
    EXPECT_DOUBLE_EQ(RRIScaleMax, 1200);

    tp.dialogs.Then([&](QDialog& dlg) {
        d.CheckYAuto->setChecked(true);
        d.BPminEdit->setText("150");
        d.BPmaxEdit->setText("100");
        return PressOk(dlg);
    });
    bool autoShownAfterRetry = false;
    // After the refusal, the retry still shows the RRI auto box checked with its maximum edit
    // disabled; a valid pressure pair then lets both axes be stored.
    tp.dialogs.Then([&](QDialog& dlg) {
        autoShownAfterRetry = d.CheckYAuto->isChecked() && !d.maxEdit->isEnabled();
        d.BPminEdit->setText("50");
        d.BPmaxEdit->setText("160");
        return PressOk(dlg);
    });
    EXPECT_TRUE(RunYScaleDialog(d));
    EXPECT_TRUE(autoShownAfterRetry);
    EXPECT_EQ(CommonSettings[common::RRIAxisAutomatic], 1);
    EXPECT_EQ(CommonSettings[common::BPAxisAutomatic], 0);
    EXPECT_EQ(CommonSettings[common::BPAxisMin], 50);
    EXPECT_EQ(CommonSettings[common::BPAxisMax], 160);
    EXPECT_DOUBLE_EQ(BPScaleMax, 160);
}

TEST_F(MainDialogsTest, NumericEditsReportOutOfRangeEntries)
{
    TYscDlgForm d;
    // A maximum of 20000 lies outside the edit's own range, so OK is refused with an Ok-only
    // message naming the maximum, and 900 then passes.
    tp.dialogs.Then([&](QDialog& dlg) {
        d.maxEdit->setText("20000");
        d.minEdit->setText("5");
        const int r = PressOk(dlg); // refused: the dialog stays open
        EXPECT_EQ(r, 0);
        d.maxEdit->setText("900");
        return PressOk(dlg);
    });
    EXPECT_TRUE(RunYScaleDialog(d));
    EXPECT_DOUBLE_EQ(RRIScaleMax, 900);
    ASSERT_GE(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid MAXIMUM entry!");
    EXPECT_EQ(tp.prompts.shown[0].request.buttons, unsigned(platform::BtnOk));

    // InRange accepts values from MinValue to MaxValue inclusive, a comma-written number included,
    // and refuses values outside that range, text that is not a number and an empty edit.
    platform::TFnpNumericEdit e;
    e.MinValue = 0;
    e.MaxValue = 10;
    for (const char* t : {"5", "5,5", "10"}) {
        e.setText(t);
        EXPECT_TRUE(e.InRange()) << t;
    }
    for (const char* t : {"-1", "10.5", "abc", ""}) {
        e.setText(t);
        EXPECT_FALSE(e.InRange()) << t;
    }
    e.MaxValue = 0; // bounds equal: no check
    e.setText("abc");
    EXPECT_TRUE(e.InRange());
}

TEST_F(MainDialogsTest, SetZoomRefusesBadSpansAndShowsAgain)
{
    // The record lasts 600, so the queued entries meet each refusal in turn: an empty span, then
    // an end past the record, then an accepted span of 100 to 200.
    TimeRange.RecordDuration = 600;
    TimeRange.SelEnd = 600;
    TEdZoomDlgForm d;
    auto enter = [&](const char* from, const char* to) {
        // from and to are copied because the handler runs later, after enter has returned; d and
        // tp outlive it and are taken by reference.
        tp.dialogs.Then([&, from, to](QDialog& dlg) {
            d.MinEditS->setText(from);
            d.MaxEditS->setText(to);
            return PressOk(dlg);
        });
    };
    enter("100", "100");
    enter("100", "700");
    enter("100", "200");
    const auto span = RunSetZoomDialog(d);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(*span, std::make_pair(100.0, 200.0));
    ASSERT_EQ(tp.prompts.shown.size(), 2u);
    // Equal ends count as Tmax < Tmin, so the first entry draws that message rather than the range
    // one.
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid ZOOM entry!   (Tmax < Tmin)");
    EXPECT_EQ(tp.prompts.shown[1].request.text, "Invalid ZOOM entry!   (entry<Tmin or entry>Tmax)");

    // Auto Scale takes the whole record.
    tp.dialogs.Then([&](QDialog& dlg) {
        // Checking Auto Scale fills the maximum with the record duration of 600, and the span
        // becomes the whole record from 0.
        d.CheckBox1->click();
        EXPECT_EQ(d.MaxEditS->text(), "600");
        return PressOk(dlg);
    });
    EXPECT_EQ(RunSetZoomDialog(d), std::make_pair(0.0, 600.0));
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(RunSetZoomDialog(d).has_value());
}

TEST_F(MainDialogsTest, TimeSegment)
{
    // The edit shows the current length, 60, and OK on 300 stores it in both the global and the
    // common settings slot.
    SegmentLength = 60;
    TtSegDlgForm d;
    tp.dialogs.Then([&](QDialog& dlg) {
        EXPECT_EQ(d.tsegEdit->text(), "60");
        d.tsegEdit->setText("300");
        return PressOk(dlg);
    });
    EXPECT_TRUE(RunTimeSegmentDialog(d));
    EXPECT_EQ(SegmentLength, 300);
    EXPECT_EQ(CommonSettings[common::SegmentLength], 300);
    // ValidSegmentLength refuses zero, anything over 10000 and a fraction.
    EXPECT_FALSE(ValidSegmentLength(0));
    EXPECT_FALSE(ValidSegmentLength(10001));
    EXPECT_FALSE(ValidSegmentLength(2.5));
}

TEST_F(MainDialogsTest, EventMarkerList)
{
    // With no markers the list text is empty, but the header label is still set.
    TMarkerDlgForm d;
    QString text;
    tp.dialogs.Then([&](QDialog&) {
        text = d.Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    ShowEventMarkerList(d);
    EXPECT_EQ(d.Label1->text(), "Time (s)  -  Text");
    EXPECT_TRUE(text.isEmpty());

    // Markers are numbered from 1. Each line is two spaces, the time rounded to one decimal
    // (300.04 gives 300.0), a tab, a dash and the text, with no newline after the last line.
    EventMarkers.EventMarkerCount = 2;
    EventMarkers.EventMarkerTime[1] = 12.5;
    EventMarkers.EventMarkerText[1] = "Start of tilt";
    EventMarkers.EventMarkerTime[2] = 300.04;
    EventMarkers.EventMarkerText[2] = "End";
    tp.dialogs.Then([&](QDialog&) {
        text = d.Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    ShowEventMarkerList(d);
    EXPECT_EQ(text, "  12.5\t - Start of tilt\n  300.0\t - End");
}

TEST_F(MainDialogsTest, PatientRecordWritesTwelveLines)
{
    test::TempDir dir;
    PatientFileName = dir.str() + "/rec.rec";
    PatientRecord[1] = "Doe, Jane";
    TPatientDlgForm d;
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(RunPatientDialog(d, {}));
    EXPECT_FALSE(std::filesystem::exists(PatientFileName)); // cancelled: untouched

    // Edits are numbered from 0 while PatientRecord is numbered from 1, so Edits[1] lands in
    // PatientRecord[2].
    tp.dialogs.Then([&](QDialog& dlg) {
        EXPECT_EQ(d.Edits[0]->text(), "Doe, Jane");
        d.Edits[1]->setText("ID-42");
        d.Edits[11]->setText("last line");
        return PressOk(dlg);
    });
    const std::string redirected = dir.str() + "/results/rec.rec";
    std::filesystem::create_directories(dir.path() / "results");
    // The callback returns the path to write, the file goes there and PatientFileName follows it.
    // All twelve lines end in CRLF, the empty ones included.
    EXPECT_TRUE(RunPatientDialog(d, [&](const std::string&) { return redirected; }));
    EXPECT_EQ(PatientFileName, redirected);
    EXPECT_EQ(test::ReadWholeFile(redirected),
              "Doe, Jane\r\nID-42\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nlast line\r\n");
    EXPECT_EQ(PatientRecord[2], "ID-42");

    // A folder that cannot be written: a message, nothing half-written.
    PatientFileName = dir.str() + "/missing/rec.rec";
    // PressOk itself serves as the handler, and the missing folder makes the save fail with an
    // Error prompt.
    tp.dialogs.Then(PressOk);
    EXPECT_FALSE(RunPatientDialog(d, {}));
    EXPECT_EQ(tp.prompts.shown.back().request.kind, platform::MsgKind::Error);
}

TEST_F(MainDialogsTest, SiblingProgram)
{
    SiblingDir = "/opt/tal/";
    // The path is SiblingDir followed by the executable name; the 'h' flavour switches both the
    // name and the message to their QZ forms.
    EXPECT_EQ(SiblingProgramPath(), "/opt/tal/TAL.EXE");
    EXPECT_EQ(SiblingMissingMessage(), "Quilmeria TAL is NOT installed on this computer!");
    ApplyBuildFlavour('h');
    EXPECT_EQ(SiblingProgramPath(), "/opt/tal/QZTAL.EXE");
    EXPECT_EQ(SiblingMissingMessage(), "Quilmeria QZ-TAL is NOT installed on this computer!");
}

// Runs the dialog from the main window's button. Typing 0 and Return is refused with the dialog
// still open, and Cancel must then not raise the message a second time.
TEST_F(MainWindow, TimeSegmentsShowsOneMessagePerInvalidEntry)
{
    LoadExample();
    const int before = SegmentLength;
    tp.dialogs.Then([&](QDialog& dlg) {
        // The handler shows the dialog and makes it active so that the key and mouse events reach
        // its edits.
        auto& d = static_cast<TtSegDlgForm&>(dlg);
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        d.tsegEdit->setFocus();
        d.tsegEdit->selectAll();
        QTest::keyClicks(d.tsegEdit, "0");
        QTest::keyClick(d.tsegEdit, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
        // A dialog that is still visible was not closed by a button, so it counts as rejected;
        // otherwise its own result is passed back, and it is hidden before returning.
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
    const double end = TimeRange.SelEnd;
    tp.dialogs.Then([&](QDialog& dlg) {
        auto& d = static_cast<TEdZoomDlgForm&>(dlg);
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        // Clicking into either edit unchecks Auto Scale, and a value below the edit's range
        // followed by Cancel raises no prompt and leaves the selection end as it was.
        ClickBox(d.CheckBox1);
        EXPECT_TRUE(d.CheckBox1->isChecked());
        QTest::mouseClick(d.MinEditS, Qt::LeftButton); // a click alone unchecks
        EXPECT_FALSE(d.CheckBox1->isChecked());
        ClickBox(d.CheckBox1);
        QTest::mouseClick(d.MaxEditS, Qt::LeftButton);
        EXPECT_FALSE(d.CheckBox1->isChecked());
        d.MaxEditS->selectAll();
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
    CommonSettings[common::RRIAxisAutomatic] = 1;
    CommonSettings[common::BPAxisAutomatic] = 1;
    // type replaces an edit's whole text by focusing it, selecting all and typing.
    auto type = [](QLineEdit* e, const char* text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    // run queues one showing: it optionally checks the dialog first, turns pressure auto off when
    // it is on, types the pair and presses OK.
    auto run = [&](const char* min, const char* max, std::function<void(TYscDlgForm&)> check) {
        tp.dialogs.Then([=](QDialog& dlg) {
            auto& d = static_cast<TYscDlgForm&>(dlg);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            if (check)
                check(d);
            // The pressure auto box is cleared first, so that the typed pair is the one used.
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
    // The retry showing checks that the refused 150 and 90 are still shown with pressure auto off,
    // then enters 40 and 190.
    run("40", "190", [](TYscDlgForm& d) {
        EXPECT_EQ(d.BPminEdit->text(), "150");
        EXPECT_EQ(d.BPmaxEdit->text(), "90");
        EXPECT_FALSE(d.CheckBPYauto->isChecked());
    });
    // Retry is queued as the answer to the inverted-pair prompt, so the dialog is shown again.
    tp.prompts.Answer(platform::MsgResult::Retry);
    QTest::mouseClick(Button("sbYScale"), Qt::LeftButton);
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(), YScaleInvertedMessage);
    EXPECT_EQ(CommonSettings[common::BPAxisMin], 40);
    EXPECT_EQ(CommonSettings[common::BPAxisMax], 190);
    EXPECT_EQ(CommonSettings[common::BPAxisAutomatic], 0);
    EXPECT_DOUBLE_EQ(view().Chart4->AxisMinimum(ChartAxisId::Left), 40);
    EXPECT_DOUBLE_EQ(view().Chart4->AxisMaximum(ChartAxisId::Left), 190);
    // Ten steps across 40 to 190 give an increment of (190 - 40) / 10 = 15.
    EXPECT_DOUBLE_EQ(view().Chart4->AxisIncrement(ChartAxisId::Left), 15);
}

// The dialog shows whole numbers and takes only those: a decimal is refused
// with the field's message before anything is stored, and OK on what the
// dialog shows back changes nothing.
TEST_F(MainWindow, YScaleTakesWholeNumbersAndAnUntouchedOkChangesNothing)
{
    LoadExample();
    CommonSettings[common::RRIAxisAutomatic] = 1;
    CommonSettings[common::BPAxisAutomatic] = 1;
    auto type = [](QLineEdit* e, const char* text) {
        test::TypeInto(e, QString::fromLatin1(text));
    };
    // Runs the dialog from its button; act works it and ends with a button.
    auto run = [&](std::function<void(TYscDlgForm&)> act) {
        test::AnswerNextDialog<TYscDlgForm>(tp, std::move(act));
        QTest::mouseClick(Button("sbYScale"), Qt::LeftButton);
    };
    auto ok = [](TYscDlgForm& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    };

    // Each row names an edit by its object name, the text typed into it and the message that OK
    // must then show.
    struct Refused {
        const char* field;
        const char* typed;
        const char* message;
    };
    const Refused refused[] = {{"maxEdit", "1250.7", "Invalid MAXIMUM entry!"},
                               {"minEdit", "0.4", "Invalid MINIMUM entry!"},
                               {"BPmaxEdit", "160,5", "Invalid MAXIMUM entry!"},
                               {"BPminEdit", "49.99", "Invalid MINIMUM entry!"}};
    run([&](TYscDlgForm& d) {
        // Both auto boxes start checked from the settings, so one click each turns them off before
        // the limits are typed.
        ClickBox(d.CheckYAuto);
        ClickBox(d.CheckBPYauto);
        type(d.minEdit, "500");
        type(d.maxEdit, "1250");
        type(d.BPminEdit, "50");
        type(d.BPmaxEdit, "160");
        // Only one field holds a bad entry at a time. Prompts are cleared before OK so that
        // exactly its message is counted, and the good text is typed back afterwards.
        for (const Refused& r : refused) {
            SCOPED_TRACE(r.typed);
            auto* e = d.findChild<QLineEdit*>(QString::fromLatin1(r.field));
            const QString good = e->text();
            type(e, r.typed);
            tp.prompts.shown.clear();
            ok(d);
            ASSERT_EQ(tp.prompts.shown.size(), 1u);
            EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(), r.message);
            EXPECT_TRUE(d.isVisible()) << "refused: the dialog stays";
            EXPECT_EQ(CommonSettings[common::RRIAxisAutomatic], 1) << "nothing stored yet";
            type(e, good.toLatin1().constData());
        }
        tp.prompts.shown.clear();
        ok(d);
    });
    EXPECT_TRUE(tp.prompts.shown.empty());
    // Keeps the values stored by the good OK, so the untouched run can be shown to leave them
    // alone.
    const int64_t stored[4] = {
        CommonSettings[common::RRIAxisMin], CommonSettings[common::RRIAxisMax],
        CommonSettings[common::BPAxisMin], CommonSettings[common::BPAxisMax]};
    EXPECT_EQ(stored[0], 500);
    EXPECT_EQ(stored[1], 1250);
    EXPECT_EQ(stored[2], 50);
    EXPECT_EQ(stored[3], 160);
    // Chart1's left axis takes the RRI limits that were just stored.
    const double rriMin = view().Chart1->AxisMinimum(ChartAxisId::Left);
    const double rriMax = view().Chart1->AxisMaximum(ChartAxisId::Left);
    EXPECT_DOUBLE_EQ(rriMin, 500);
    EXPECT_DOUBLE_EQ(rriMax, 1250);

    // Untouched: it shows what it stored, and OK keeps it.
    QStringList shown;
    // A second run reads the four edits without touching them and presses OK; the same values must
    // come back and nothing may change.
    run([&](TYscDlgForm& d) {
        for (QLineEdit* e : {d.minEdit, d.maxEdit, d.BPminEdit, d.BPmaxEdit})
            shown << e->text();
        ok(d);
    });
    EXPECT_EQ(shown, (QStringList{"500", "1250", "50", "160"}));
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_EQ(CommonSettings[common::RRIAxisMin], stored[0]);
    EXPECT_EQ(CommonSettings[common::RRIAxisMax], stored[1]);
    EXPECT_EQ(CommonSettings[common::BPAxisMin], stored[2]);
    EXPECT_EQ(CommonSettings[common::BPAxisMax], stored[3]);
    EXPECT_DOUBLE_EQ(view().Chart1->AxisMinimum(ChartAxisId::Left), rriMin);
    EXPECT_DOUBLE_EQ(view().Chart1->AxisMaximum(ChartAxisId::Left), rriMax);
    EXPECT_DOUBLE_EQ(view().Chart4->AxisMinimum(ChartAxisId::Left), 50);
    EXPECT_DOUBLE_EQ(view().Chart4->AxisMaximum(ChartAxisId::Left), 160);
}
