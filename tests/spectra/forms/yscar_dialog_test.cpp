// ctest-labels: spectral-output
// The AR window's "Axis Scale" dialog used through its boxes, edits and
// buttons: how it is filled, what OK stores in the settings and the
// window's limits, the Retry box on a minimum not below its maximum, and
// Cancel.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "spectra/forms/TYScARForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/AxisDialogFixture.h"
#include "support/Fixtures.h"
#include "support/Typing.h"

namespace qen
{
namespace
{

namespace s = common::arscale;
using Limits = TYScARForm::Limits;

// Fixture for the axis-scale dialog: each test starts from a fresh settings record and a fresh
// limits table, then drives the dialog through Run.
class YScARDialog : public test::AxisDialogTest<TYScARForm>
{
  protected:
    void SetUp() override
    {
        AxisDialogTest::SetUp();
        // All five rows start automatic. The later tests expect the minimum and maximum slots of
        // an untouched row to read 7 and 9.
        AutomaticSlots({s::Frequency, s::RRI, s::RRINU, s::BP, s::BPNU});
        // One {minimum, maximum} pair per row, in the same order as the slots above: Frequency,
        // RRI, RRINU, BP, BPNU.
        limits = {{{0, 2}, {0, 0.5}, {0, 100}, {0, 3}, {0, 90}}};
    }
};

TEST_F(YScARDialog, IsFilledFromTheLimitsAndFlagsAndEnablesOnlyManualRows)
{
    // Clearing these two flags makes the Frequency and RRINU rows manual. The other three stay
    // automatic.
    CommonSettings[s::RRINU.automatic] = 0;
    CommonSettings[s::Frequency.automatic] = 0;
    limits[TYScARForm::FrequencyRow] = {0.04, 0.5};
    limits[TYScARForm::RRIRow] = {0.001, 0.25};
    Run([](TYScARForm& d) {
        EXPECT_EQ(d.windowTitle(), "Axis Scale");
        // Frequency-row edits show two decimals and RRI-row edits show three. So the limit 0.5
        // reads "0.50", and 0.25 reads "0.250".
        EXPECT_EQ(d.minEdit->text(), "0.04");
        EXPECT_EQ(d.maxEdit->text(), "0.50");
        EXPECT_EQ(d.AminEdit->text(), "0.001");
        EXPECT_EQ(d.AmaxEdit->text(), "0.250");
        EXPECT_EQ(d.NUAmaxEdit->text(), "100");
        // CheckXAuto belongs to the Frequency row, CheckAYAuto to RRI and CheckAYAutoNU to RRINU.
        // A box is checked exactly when its row's flag is 1.
        EXPECT_FALSE(d.CheckXAuto->isChecked());
        EXPECT_TRUE(d.CheckAYAuto->isChecked());
        EXPECT_FALSE(d.CheckAYAutoNU->isChecked());
        EXPECT_TRUE(d.minEdit->isEnabled());
        EXPECT_FALSE(d.AminEdit->isEnabled());
        EXPECT_TRUE(d.NUAminEdit->isEnabled());
        // The BP row is automatic, so its edits stay disabled until its box is unchecked below.
        EXPECT_FALSE(d.AmaxEditB->isEnabled());
        // Unchecking a box enables its row at once.
        QTest::mouseClick(d.CheckAYAutoB, Qt::LeftButton);
        EXPECT_TRUE(d.AminEditB->isEnabled());
        EXPECT_TRUE(d.AmaxEditB->isEnabled());
        // Cancel closes the dialog so Run can return.
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    });
}

TEST_F(YScARDialog, OkStoresManualRowsScaledAndLeavesAutomaticOnesAlone)
{
    const bool ok = Run([](TYScARForm& d) {
        // Every row starts automatic, so one click unchecks a box and makes its row manual.
        QTest::mouseClick(d.CheckXAuto, Qt::LeftButton);
        Type(d.minEdit, "0.04");
        Type(d.maxEdit, "0.5");
        QTest::mouseClick(d.CheckAYAuto, Qt::LeftButton);
        Type(d.AminEdit, "0.001");
        Type(d.AmaxEdit, "0.25");
        // The B boxes and edits belong to the BP and BPNU rows. This one makes BPNU manual.
        QTest::mouseClick(d.CheckAYAutoNUB, Qt::LeftButton);
        Type(d.NUAminEditB, "10");
        Type(d.NUAmaxEditB, "80");
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(tp.prompts.shown.empty());
    // The settings hold the manual values scaled to integers. Frequency is multiplied by 100 (0.04
    // becomes 4), and RRI and BPNU by 100000 (0.001 becomes 100, and 80 becomes 8000000).
    EXPECT_EQ(CommonSettings[s::Frequency.automatic], 0);
    EXPECT_EQ(CommonSettings[s::Frequency.minimum], 4);
    EXPECT_EQ(CommonSettings[s::Frequency.maximum], 50);
    EXPECT_EQ(CommonSettings[s::RRI.automatic], 0);
    EXPECT_EQ(CommonSettings[s::RRI.minimum], 100);
    EXPECT_EQ(CommonSettings[s::RRI.maximum], 25000);
    EXPECT_EQ(CommonSettings[s::BPNU.minimum], 1000000);
    EXPECT_EQ(CommonSettings[s::BPNU.maximum], 8000000);
    // The limits table takes the typed values unscaled.
    EXPECT_DOUBLE_EQ(limits[TYScARForm::FrequencyRow].Minimum, 0.04);
    EXPECT_DOUBLE_EQ(limits[TYScARForm::RRIRow].Maximum, 0.25);
    // Automatic rows: flag only; limits and their rowSlots as they were.
    for (const AxisScaleSlots& r : {s::RRINU, s::BP}) {
        EXPECT_EQ(CommonSettings[r.automatic], 1);
        EXPECT_EQ(CommonSettings[r.minimum], 7);
        EXPECT_EQ(CommonSettings[r.maximum], 9);
    }
    EXPECT_DOUBLE_EQ(limits[TYScARForm::RRINURow].Maximum, 100);
    EXPECT_DOUBLE_EQ(limits[TYScARForm::BPRow].Maximum, 3);
}

TEST_F(YScARDialog, MinimumNotBelowMaximumIsReportedWithRetry)
{
    // Each case has a script that types a bad pair into one row, the text of the error box it
    // should raise, and the slots and row that must come through unchanged.
    struct Case {
        const char* name;
        std::function<void(TYScARForm&)> enter;
        const char* message;
        AxisScaleSlots rowSlots;
        TYScARForm::Row row;
    };
    const Case cases[] = {
        {"equal density limits",
         [](TYScARForm& d) {
             QTest::mouseClick(d.CheckAYAuto, Qt::LeftButton);
             Type(d.AminEdit, "0.2");
             Type(d.AmaxEdit, "0.2");
         },
         InvalidARScaleText, s::RRI, TYScARForm::RRIRow},
        {"frequency minimum above maximum",
         [](TYScARForm& d) {
             QTest::mouseClick(d.CheckXAuto, Qt::LeftButton);
             Type(d.minEdit, "0.4");
             Type(d.maxEdit, "0.1");
         },
         InvalidXScaleText, s::Frequency, TYScARForm::FrequencyRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is called again so each case starts from all-automatic rows and the initial
        // limits.
        SetUp();
        tp.prompts.shown.clear();
        // Retry: the dialog comes again, showing what was entered; then
        // the box is closed without Retry.
        tp.prompts.Answer(platform::MsgResult::Retry);
        tp.prompts.Answer(platform::MsgResult::Closed);
        // The first showing runs this script instead of Run's. A dialog that is still visible
        // after OK counts as Rejected.
        tp.dialogs.Then([&c](QDialog& dlg) {
            auto& d = static_cast<TYScARForm&>(dlg);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            c.enter(d);
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
            const int result = d.isVisible() ? QDialog::Rejected : d.result();
            d.hide();
            return result;
        });
        QString shownAgain;
        bool retried = false;
        // The second showing, after Retry. Clicking OK again with the same bad values raises the
        // second error box.
        const bool ok = Run([&](TYScARForm& d) {
            retried = true;
            EXPECT_FALSE(d.Rows()[c.row].Automatic->isChecked());
            shownAgain = d.Rows()[c.row].Minimum->text();
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(retried);
        // The entered minimum survives the retry, formatted per row: two decimals for Frequency,
        // three for RRI.
        EXPECT_EQ(shownAgain, c.row == TYScARForm::FrequencyRow ? "0.40" : "0.200");
        ASSERT_EQ(tp.prompts.shown.size(), 2u);
        for (const auto& shown : tp.prompts.shown) {
            EXPECT_EQ(shown.request.kind, platform::MsgKind::Error);
            EXPECT_EQ(shown.request.caption, "Error");
            EXPECT_EQ(shown.request.text, c.message);
            EXPECT_EQ(shown.request.buttons, platform::BtnRetry);
        }
        // Each error box beeps, so two boxes give at least two beeps.
        EXPECT_GE(tp.prompts.beeps, 2);
        // Closed without Retry: the row keeps its old state, so the axis
        // never gets an empty range.
        EXPECT_EQ(CommonSettings[c.rowSlots.automatic], 1);
        EXPECT_EQ(CommonSettings[c.rowSlots.minimum], 7);
        EXPECT_EQ(CommonSettings[c.rowSlots.maximum], 9);
        EXPECT_DOUBLE_EQ(limits[c.row].Minimum, 0);
        // The beep count is cleared here so that the next case counts only its own beeps.
        tp.prompts.beeps = 0;
    }
}

TEST_F(YScARDialog, CancelChangesNothing)
{
    const CommonRecord before = CommonSettings;
    const Limits old = limits;
    const bool ok = Run([](TYScARForm& d) {
        QTest::mouseClick(d.CheckAYAuto, Qt::LeftButton);
        // This minimum is above the maximum, yet Cancel raises no error box.
        Type(d.AminEdit, "5");
        Type(d.AmaxEdit, "1");
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_TRUE(CommonSettings == before);
    // Only the maxima are compared, one per row.
    for (size_t i = 0; i < limits.size(); ++i)
        EXPECT_DOUBLE_EQ(limits[i].Maximum, old[i].Maximum);
}

TEST(YScARDialogForm, IsKeptForTheRun)
{
    QWidget owner;
    // The form is created once per owner; a second call with the same owner returns the same
    // object.
    TYScARForm* d = YScARForm(&owner);
    EXPECT_EQ(YScARForm(&owner), d);
}

} // namespace
} // namespace qen
