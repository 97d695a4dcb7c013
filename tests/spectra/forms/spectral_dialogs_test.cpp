// ctest-labels: spectral-fixes
// The dialogs of the spectrum windows used through their fields and
// buttons: Cancel after a refusal and Retry puts back what was in force, a
// refusal that is not retried keeps nothing refused, one rule for negative
// frequencies in both Axis Scale dialogs, and number fields that show their
// whole entries at every size the dialogs can take.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "platform/NumericEdit.h"
#include "spectra/forms/TARAnForm.h"
#include "spectra/forms/TAreaDlgForm.h"
#include "spectra/forms/TFFTAnForm.h"
#include "spectra/forms/TSmDlgForm.h"
#include "spectra/forms/TYScARForm.h"
#include "spectra/forms/TYScale3dForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/Typing.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

using platform::MsgResult;
using platform::TFnpNumericEdit;

// Window-button indices handed to OpenWithButton and ClickWindowButton; every test here opens the
// AR or FFT window through them.
constexpr int ARButton = 6, FFTButton = 7;

// A showing of a dialog that acts on it as a user does and ends with a click
// on OK or Cancel; the dialog's result.
int Showing(QDialog& d, const std::function<void(QDialog&)>& act, bool ok)
{
    d.show();
    QApplication::setActiveWindow(&d);
    act(d);
    QTest::mouseClick(d.findChild<QPushButton*>(ok ? "OKBtn" : "CancelBtn"), Qt::LeftButton);
    // A refused OK leaves the dialog shown, so a still-visible dialog counts as Rejected; only a
    // dialog that actually closed reports its own result.
    const int result = d.isVisible() ? QDialog::Rejected : d.result();
    // Hidden again so the same dialog can be shown by the next queued showing, as it is after a
    // Retry.
    d.hide();
    return result;
}

void ClickBox(QCheckBox* box)
{
    // Presses 4 pixels in from the left edge at half height rather than at the centre, so the
    // click lands at the box's left end whatever the width of its caption.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

bool SameBands(const TBandLimits& a, const TBandLimits& b)
{
    // Exact comparison on purpose: a refused or cancelled entry must leave every band flag and
    // limit untouched, not merely close.
    return a.BandEnabled == b.BandEnabled && a.BandMin == b.BandMin && a.BandMax == b.BandMax;
}

class SpectralDialogs : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Five bands with the first and last off; the three enabled ones give the FFT grid its
        // three band rows, and are set before LoadFixture so the recording is computed with them.
        BandLimits.BandEnabled = {false, true, true, true, false};
        BandLimits.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
        BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, 1.0};
        CommonSettings[common::NuLowLimit] = 4000;
        CommonSettings[common::ar::ResultsShown] = 1;
        LoadFixture();
    }
    // A showing of the Area Limits dialog.
    void AreaShowing(std::function<void(TAreaDlgForm&)> act, bool ok)
    {
        // The act is captured by value because the queued handler runs later, when the dialog
        // opens, after AreaShowing has returned.
        tp.dialogs.Then([act, ok](QDialog& dlg) {
            return Showing(
                dlg, [&](QDialog& d) { act(static_cast<TAreaDlgForm&>(d)); }, ok);
        });
    }
};

TEST_F(SpectralDialogs, AreaLimitsCancelAfterRefusalsAndRetriesPutsBackTheBandsInForce)
{
    auto* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    // Snapshot of the bands in force, compared exactly after the refusals and the Cancel.
    const TBandLimits before = BandLimits;
    // The LF row's range and power text as computed before the dialog, to show afterwards that no
    // refused band reached the grid.
    const QString lfRange = w->ARStringGrid->Cell(2, 1), lfPower = w->ARStringGrid->Cell(2, 3);
    // HF "to" 0.1 is refused; Retry; LF "from" 0.03 starts inside VLF and is
    // refused; Retry; Cancel.
    AreaShowing([](TAreaDlgForm& d) { test::TypeInto(d.fMaxEdit[3], QStringLiteral("0.1")); },
                true);
    AreaShowing([](TAreaDlgForm& d) { test::TypeInto(d.fMinEdit[2], QStringLiteral("0.03")); },
                true);
    // The third showing is the dialog reopened by the second Retry; it ends with Cancel.
    AreaShowing([](TAreaDlgForm&) {}, false);
    // Answers are queued in order for the two refusal boxes; each Retry reopens the dialog, which
    // takes the next queued showing.
    tp.prompts.Answer(MsgResult::Retry);
    tp.prompts.Answer(MsgResult::Retry);
    // Opens the Area Limits dialog; every queued showing and answer is used up within this one
    // click.
    Click(w->toolButton("SpeedButton9"));
    ASSERT_EQ(tp.prompts.shown.size(), 2u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid HF SCALE entry!   (max<min)");
    EXPECT_EQ(tp.prompts.shown[1].request.text, "Invalid LF SCALE entry!   (f_LF_min < f_VLF_max)");
    EXPECT_TRUE(SameBands(BandLimits, before));
    // Computed with the bands in force: nothing refused shows.
    EXPECT_EQ(w->ARStringGrid->Cell(2, 1), lfRange);
    EXPECT_EQ(w->ARStringGrid->Cell(2, 3), lfPower);
    // The HF row still shows the band in force, not the refused "to" of 0.1.
    EXPECT_EQ(w->ARStringGrid->Cell(3, 1), "0.150-0.400");
}

TEST_F(SpectralDialogs, NoBandEnabledIsRefusedAndNeverComputedWith)
{
    // Retry reopens the dialog, which the second showing cancels; a closed box ends the command
    // with no further showing.
    for (const MsgResult answer : {MsgResult::Retry, MsgResult::Closed}) {
        SCOPED_TRACE(answer == MsgResult::Retry ? "Retry, then Cancel" : "box closed");
        tp.prompts.shown.clear();
        auto* w = OpenWithButton<TFFTAnForm>(FFTButton);
        ASSERT_NE(w, nullptr);
        const TBandLimits before = BandLimits;
        AreaShowing(
            [](TAreaDlgForm& d) {
                // Unticks every ticked band so OK is pressed with no band enabled.
                for (QCheckBox* box : d.CheckInt)
                    if (box->isChecked())
                        ClickBox(box);
            },
            true);
        // Only Retry reopens the dialog, so only then is a second showing queued.
        if (answer == MsgResult::Retry)
            AreaShowing([](TAreaDlgForm&) {}, false);
        tp.prompts.Answer(answer);
        w->action("AreaLimits")->trigger();
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid 'ENABLED' entry!");
        EXPECT_TRUE(SameBands(BandLimits, before));
        // The row count still matches the bands set in SetUp, so the refused choice was never used
        // to recompute.
        EXPECT_EQ(w->FFTStringGrid->rowCount(), 5); // three bands, head and total
        Click(w->windowButton(0));
    }
}

TEST_F(SpectralDialogs, AxisScaleCancelAfterARefusedRowPutsBackTheAxes)
{
    namespace s = common::fftscale;
    auto* w = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(w, nullptr);
    const int64_t flag = CommonSettings[s::Frequency.automatic];
    const int64_t minimum = CommonSettings[s::Frequency.minimum];
    const int64_t maximum = CommonSettings[s::Frequency.maximum];
    const AxisLimits limits = w->axisLimits()[TYScale3dForm::FrequencyRow];
    // Precondition: the frequency axis starts automatic, so one click on CheckXAuto makes the
    // minimum and maximum fields count.
    ASSERT_EQ(flag, 1);
    // A manual frequency row from 0.05 down to 0.01 Hz: refused; Retry; Cancel.
    tp.dialogs.Then([](QDialog& dlg) {
        return Showing(
            dlg,
            [](QDialog& d) {
                auto& y = static_cast<TYScale3dForm&>(d);
                ClickBox(y.CheckXAuto);
                test::TypeInto(y.minEdit, QStringLiteral("0.05"));
                test::TypeInto(y.maxEdit, QStringLiteral("0.01"));
            },
            true);
    });
    // Runs for the dialog reopened by Retry and checks that the refused entry is shown again
    // before Cancel.
    tp.dialogs.Then([](QDialog& dlg) {
        auto& y = static_cast<TYScale3dForm&>(dlg);
        EXPECT_EQ(y.minEdit->text(), "0.05"); // Retry shows what was entered
        return Showing(
            dlg, [](QDialog&) {}, false);
    });
    tp.prompts.Answer(MsgResult::Retry);
    Click(w->sbYscale);
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid X SCALE entry!   (max<min)");
    EXPECT_EQ(CommonSettings[s::Frequency.automatic], flag);
    EXPECT_EQ(CommonSettings[s::Frequency.minimum], minimum);
    EXPECT_EQ(CommonSettings[s::Frequency.maximum], maximum);
    EXPECT_EQ(w->axisLimits()[TYScale3dForm::FrequencyRow].Minimum, limits.Minimum);
    EXPECT_EQ(w->axisLimits()[TYScale3dForm::FrequencyRow].Maximum, limits.Maximum);
    // The chart's bottom axis keeps its maximum of 1.0 rather than the refused 0.01.
    EXPECT_DOUBLE_EQ(w->ChartFFT->AxisMaximum(platform::ChartAxisId::Bottom), 1.0);
}

TEST_F(SpectralDialogs, BothAxisScaleDialogsRefuseANegativeFrequency)
{
    struct Case {
        const char* window;
        int button;
    };
    for (const Case c : {Case{"AR", ARButton}, Case{"FFT", FFTButton}}) {
        SCOPED_TRACE(c.window);
        tp.prompts.shown.clear();
        // Each pass opens the window with its own button, so the AR and FFT Axis Scale dialogs are
        // both reached.
        auto* w = static_cast<TAnalysisWindow*>(ClickWindowButton(c.button));
        ASSERT_NE(w, nullptr);
        // A copy of the whole settings record; after the refusal and Cancel it must compare equal
        // as a whole.
        const auto before = CommonSettings;
        bool stayedOpen = false;
        tp.dialogs.Then([&](QDialog& dlg) {
            return Showing(
                dlg,
                [&](QDialog& d) {
                    // Found by object name because the two windows open different dialog classes
                    // that share these child names.
                    auto* automatic = d.findChild<QCheckBox*>("CheckXAuto");
                    auto* minimum = d.findChild<TFnpNumericEdit*>("minEdit");
                    auto* maximum = d.findChild<TFnpNumericEdit*>("maxEdit");
                    ClickBox(automatic);
                    test::TypeInto(minimum, QStringLiteral("-0.1"));
                    test::TypeInto(maximum, QStringLiteral("0.5"));
                    // OK is pressed inside act so that stayedOpen records whether the refusal kept
                    // the dialog shown; Showing then ends it with Cancel.
                    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
                    stayedOpen = d.isVisible();
                },
                false);
        });
        Click(w->toolButton("sbYscale"));
        EXPECT_TRUE(stayedOpen);
        // Only the first message is checked, so at least one is required.
        ASSERT_GE(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid Frequency MINIMUM entry!");
        EXPECT_TRUE(CommonSettings == before);
        Click(w->windowButton(0));
    }
}

// The width a line edit gives its text.
int TextRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
    // Asks the style for the contents rectangle the edit would draw its text in, from an option
    // built as the edit builds it.
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    // For example, a contents rectangle 80 wide with no text margins leaves 76 pixels for the
    // text.
    return contents.width() - m.left() - m.right() - 2 * 2; // the edit's own margins
}

TEST_F(SpectralDialogs, NumberFieldsShowTheirWholeEntriesAtEverySizeOfTheirDialogs)
{
    // The Area Limits dialog filled as the command fills it.
    QDialog* area = AreaDlgForm(form.get());
    // Gives the VLF field a value, as the command does before showing the dialog, so a real entry
    // is measured and not an empty field.
    static_cast<TAreaDlgForm*>(area)->VLFEdit->SetValue(0.04);
    for (QDialog* d : std::initializer_list<QDialog*>{
             area, YScARForm(form.get()), YScale3dForm(form.get()), SmDlgForm(form.get())}) {
        SCOPED_TRACE(d->objectName().toStdString());
        d->show();
        // Each dialog is measured first at the size it opens with, then shrunk to its minimum
        // size.
        for (const bool smallest : {false, true}) {
            if (smallest)
                d->resize(d->minimumSize());
            // Lets the resize and the layout take effect before the fields are measured.
            QApplication::processEvents();
            for (TFnpNumericEdit* e : d->findChildren<TFnpNumericEdit*>()) {
                SCOPED_TRACE(e->objectName().toStdString());
                const QFontMetrics fm(e->font());
                EXPECT_LE(fm.horizontalAdvance(e->text()), TextRoom(e)) << e->text().toStdString();
                // As many digits as the field takes.
                EXPECT_LE(fm.horizontalAdvance(QString(e->maxLength(), QLatin1Char('0'))),
                          TextRoom(e));
            }
        }
        d->hide();
    }
}

} // namespace
} // namespace qen
