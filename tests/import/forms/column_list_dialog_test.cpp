// ctest-labels: convert convert-chart-text
// The column dialogs of the PowerLab Chart and text converters, driven
// through their widgets.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "import/ChartConvert.h"
#include "import/TextConvert.h"
#include "import/forms/TCHTFileDlgForm.h"
#include "import/forms/TOUTFileDlgForm.h"
#include "import/forms/TTXTFileDlgForm.h"
#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "state/Variable.h"

using namespace qen;
using namespace qen::convert;

namespace
{

// Builds the setup the Chart converter hands the dialog. Columns here are zero-based drop-down
// indices: ColRRI 1 shows as "Column 2" in the first test, and picking SBP index 4 comes back as
// ColSBP 4.
ColumnDialogSetup ChartSetup()
{
    ColumnDialogSetup st;
    st.caption = "PowerLab\u2122 Chart file - run.txt";
    st.columns.Offset = 6;
    st.columns.ColRRI = 1;
    st.columns.ColSBP = 2;
    st.columns.ColDBP = 3;
    st.columns.Gain = 1000;
    st.gainMin = ChartGainMin;
    st.gainMax = ChartGainMax;
    st.gainDecimals = GainDecimals(1000);
    st.offsetMax = ChartOffsetMax;
    // The dialog joins these lines with newlines and appends "... etc. ..." (checked in the first
    // test's handler).
    st.previewLines = {"Interval=\t0.001s", "0\t0.8\t120\t80"};
    return st;
}

// The text converter's setup. ColRRI 0 selects the first item. EcgFormat 2 selects the third radio
// button, "Running Time (ms)". A gain of 1 shows as "1.00".
ColumnDialogSetup TextSetup()
{
    ColumnDialogSetup st;
    st.caption = "Text Data File - /data/rec.dat";
    st.columns.Offset = 1;
    st.columns.ColRRI = 0;
    st.columns.ColSBP = 1;
    // TextMbpCalculated makes the MBP drop-down show its extra last item, "CALCULATED".
    st.columns.ColMBP = TextMbpCalculated;
    st.columns.ColDBP = 2;
    st.columns.Gain = 1;
    st.columns.EcgFormat = 2;
    st.offsetMax = TextOffsetMax;
    st.previewLines = {"head", "812 120 80"};
    return st;
}

// Shows the dialog as the user sees it, so that clicks and keys move the focus.
void ShowActive(QDialog& d)
{
    d.show();
    d.activateWindow();
    // ASSERT_TRUE in a void helper only returns from this helper on failure, so the calling
    // handler goes on running after a failed wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
}

// Types text into an edit the way a user does: click into it, select all, type.
void TypeInto(QLineEdit* edit, const QString& text)
{
    // The click gives the edit the focus. Later moving the focus elsewhere is what runs the
    // dialog's leave-the-box check.
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks the button and reads the result of the dialog the button sits in. Callers compare it with
// QDialog::Accepted to see whether Continue closed the dialog or left it open after a message.
int Press(QPushButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
    return static_cast<QDialog*>(b->window())->result();
}

} // namespace

// The handler queued with tp.dialogs.Then acts for the user while Run has the dialog up. Its
// return value is taken as the dialog's result, and the widgets' state then becomes Run's choice.
TEST(ChartDialog, LooksAndFillsAsTheConverterSays)
{
    platform::TestPlatform tp;
    TCHTFileDlgForm form;
    EXPECT_EQ(form.windowTitle(), "Chart Files");
    EXPECT_EQ(form.size(), QSize(600, 371));
    EXPECT_EQ(form.Memo1->height(), 289);
    EXPECT_TRUE(form.Memo1->isReadOnly());
    // Item i reads "Column i+1", so 16 items run from "Column 1" to "Column 16".
    EXPECT_EQ(form.DropDownECGtxt->count(), 16);
    EXPECT_EQ(form.DropDownDBPtxt->itemText(15), "Column 16");
    EXPECT_EQ(form.RadioGroup1Buttons->button(0)->text(), "RRI  (ms)");
    EXPECT_EQ(form.RadioGroup1Buttons->button(1)->text(), "HR  (bpm)");
    EXPECT_EQ(form.OKBtn->text(), "Continue");
    EXPECT_EQ(form.CancelBtn->text(), "Back");

    tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<TCHTFileDlgForm&>(d);
        EXPECT_EQ(f.windowTitle(), "PowerLab\u2122 Chart file - run.txt");
        EXPECT_EQ(f.Memo1->toPlainText(), "Interval=\t0.001s\n0\t0.8\t120\t80\n... etc. ...");
        EXPECT_EQ(f.HeaderEdit->text(), "6");
        // The gain keeps its decimals: a fractional gain is never rounded away.
        EXPECT_EQ(f.GainEdit->text(), "1000");
        EXPECT_EQ(f.DropDownECGtxt->currentText(), "Column 2");
        EXPECT_EQ(f.Label12->text(), "RRI's are recorded in :");
        EXPECT_FALSE(f.GainEdit->isHidden());

        // Button 1 is heart rate. It hides the gain box and its label and rewords Label12.
        // Clicking button 0 again brings the gain back.
        f.RadioGroup1Buttons->button(1)->click();
        EXPECT_EQ(f.Label12->text(), "HR is recorded in :");
        EXPECT_TRUE(f.GainEdit->isHidden());
        EXPECT_TRUE(f.Label2->isHidden());
        f.RadioGroup1Buttons->button(0)->click();
        EXPECT_FALSE(f.GainEdit->isHidden());

        f.DropDownSBPtxt->setCurrentIndex(4);
        f.HeaderEdit->setText("7");
        // A comma is taken as the decimal separator: "0,5" comes back as a gain of 0.5.
        f.GainEdit->setText("0,5");
        return Press(f.OKBtn);
    });
    auto st = ChartSetup();
    const auto choice = form.Run(st);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->Offset, 7);
    EXPECT_DOUBLE_EQ(choice->Gain, 0.5);
    EXPECT_EQ(choice->ColSBP, 4);
    EXPECT_EQ(choice->ColRRI, 1);
    // 0 because the RRI button was selected again before Continue.
    EXPECT_EQ(choice->EcgFormat, 0);

    // A fractional gain is shown as it is.
    st.columns.Gain = 0.125;
    // The setup carries the decimal count in its own field, so the count is set again to match the
    // new gain.
    st.gainDecimals = GainDecimals(0.125);
    tp.dialogs.Then([](QDialog& d) {
        EXPECT_EQ(static_cast<TCHTFileDlgForm&>(d).GainEdit->text(), "0.125");
        // Returning Rejected stands for Back, and Run then yields an empty choice.
        return QDialog::Rejected;
    });
    EXPECT_FALSE(form.Run(st));
}

TEST(TextDialog, LooksAndFillsAsTheConverterSays)
{
    platform::TestPlatform tp;
    TTXTFileDlgForm form;
    EXPECT_EQ(form.windowTitle(), "TXT Files");
    EXPECT_EQ(form.size(), QSize(602, 372));
    EXPECT_EQ(form.Memo1->height(), 269);
    EXPECT_EQ(form.DropDownECGtxt->count(), 32);
    // The MBP drop-down has one item more than the ECG one. Item 32 is "CALCULATED".
    EXPECT_EQ(form.DropDownMBPtxt->count(), 33);
    EXPECT_EQ(form.DropDownMBPtxt->itemText(32), "CALCULATED");
    EXPECT_EQ(form.RadioGroup1Buttons->button(2)->text(), "Running Time (ms)");

    tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<TTXTFileDlgForm&>(d);
        EXPECT_EQ(f.Memo1->toPlainText(), "head\n812 120 80\n... etc. ...");
        EXPECT_EQ(f.GainEdit->text(), "1.00");
        EXPECT_EQ(f.DropDownMBPtxt->currentText(), "CALCULATED");
        // EcgFormat 2 from TextSetup shows as the third radio button.
        EXPECT_EQ(f.RadioGroup1ItemIndex(), 2);
        f.RadioGroup1Buttons->button(1)->click();
        EXPECT_EQ(f.Label12->text(), "HR's are recorded in :");
        EXPECT_TRUE(f.GainEdit->isHidden());
        // Heart rates use no gain: an empty gain box does not stop Continue.
        f.GainEdit->setText("");
        // Index 3 comes back as ColMBP 3. EcgFormat reads 1 because the heart-rate button stays
        // selected.
        f.DropDownMBPtxt->setCurrentIndex(3);
        return Press(f.OKBtn);
    });
    const auto choice = form.Run(TextSetup());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->ColMBP, 3);
    EXPECT_EQ(choice->EcgFormat, 1);

    // Columns kept from a wider list land on the nearest item.
    auto st = TextSetup();
    // 200 is past the last of the 32 ECG items, so the drop-down lands on index 31.
    st.columns.ColRRI = 200;
    tp.dialogs.Then([](QDialog& d) {
        EXPECT_EQ(static_cast<TTXTFileDlgForm&>(d).DropDownECGtxt->currentIndex(), 31);
        return QDialog::Rejected;
    });
    EXPECT_FALSE(form.Run(st));
}

TEST(ColumnListDialogs, OneMessagePerInvalidEntry)
{
    platform::TestPlatform tp;
    TTXTFileDlgForm form;
    tp.dialogs.Then([&](QDialog& d) {
        auto& f = static_cast<TTXTFileDlgForm&>(d);
        ShowActive(f);
        // Leaving the offset box for another field reports it once.
        TypeInto(f.HeaderEdit, "1001");
        QTest::mouseClick(f.GainEdit, Qt::LeftButton);
        // Each rejected entry gives exactly one prompt and one beep.
        EXPECT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.beeps, 1);
        EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(),
                  "Invalid OFFSET entry!\r\n(OFFSET must be in the range of 0 to 1000");
        EXPECT_EQ(tp.prompts.shown[0].request.buttons, unsigned(platform::BtnOk));
        EXPECT_TRUE(f.HeaderEdit->hasFocus());   // back where the entry is wrong
        EXPECT_EQ(f.HeaderEdit->text(), "1001"); // never corrected

        // Continue, by click or Enter: one message, the dialog stays.
        EXPECT_NE(Press(f.OKBtn), QDialog::Accepted);
        EXPECT_EQ(tp.prompts.shown.size(), 2u);
        QTest::keyClick(f.HeaderEdit, Qt::Key_Return);
        EXPECT_EQ(tp.prompts.shown.size(), 3u);
        EXPECT_TRUE(f.isVisible());

        // The gain, only when it is used.
        TypeInto(f.HeaderEdit, "1");
        TypeInto(f.GainEdit, "0.001");
        EXPECT_NE(Press(f.OKBtn), QDialog::Accepted);
        EXPECT_EQ(tp.prompts.shown.size(), 4u);
        EXPECT_EQ(tp.prompts.shown[3].request.text.toStdString(),
                  "Invalid GAIN entry!\r\n(GAIN must be in the range of 0 to 100000");

        // Back never checks.
        TypeInto(f.GainEdit, "abc");
        // Back with "abc" in the gain box adds no fifth message.
        const int result = Press(f.CancelBtn);
        EXPECT_EQ(tp.prompts.shown.size(), 4u);
        // The handler showed the form itself through ShowActive, so it hides it again before
        // handing back the result.
        f.hide();
        return result;
    });
    EXPECT_FALSE(form.Run(TextSetup()));
}

TEST(ColumnListDialogs, ChartOffsetAndGainLimits)
{
    platform::TestPlatform tp;
    TCHTFileDlgForm form;
    tp.dialogs.Then([&](QDialog& d) {
        auto& f = static_cast<TCHTFileDlgForm&>(d);
        ShowActive(f);
        // The Chart dialog rejects "0.05" when the Tab key leaves the box, and puts the focus back
        // into it.
        TypeInto(f.GainEdit, "0.05");
        QTest::keyClick(f.GainEdit, Qt::Key_Tab);
        EXPECT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown.at(0).request.text.toStdString(),
                  "Invalid GAIN entry!\r\n(GAIN must be in the range of 0 to 100000");
        EXPECT_TRUE(f.GainEdit->hasFocus());
        // Heart rates: the hidden gain is not checked.
        f.RadioGroup1Buttons->button(1)->click();
        // With heart rate selected, Continue is accepted despite the rejected gain text, and
        // EcgFormat comes back as 1.
        const int result = Press(f.OKBtn);
        f.hide();
        return result;
    });
    const auto choice = form.Run(ChartSetup());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->EcgFormat, 1);
}

TEST(ColumnListDialogs, TheSecondFinometerDialogIsOnlyCreated)
{
    // The form is only constructed: its title is set, and nothing shows it.
    TOUTFileDlgForm form;
    EXPECT_EQ(form.windowTitle(), "Finometer Files");
    EXPECT_FALSE(form.isVisible());
}
