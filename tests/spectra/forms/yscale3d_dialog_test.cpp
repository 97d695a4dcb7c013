// ctest-labels: spectral-output
// The FFT window's "Axis Scale" dialog used through its boxes, edits and
// buttons: the thirteen rows and their slots, the messages of each kind of
// row, the frequency edits' range checks on leaving and on OK, and the
// frequency row processed last.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "spectra/forms/TYScale3dForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/AxisDialogFixture.h"
#include "support/Fixtures.h"
#include "support/Typing.h"

namespace qen
{
namespace
{

namespace s = common::fftscale;
using D = TYScale3dForm;

// Entry i holds the slots of row i: RRI amplitude, RMS and power, then the same three normalised,
// then the same six for BP, then frequency last. The tests index both rows and slots by the same
// number.
const AxisScaleSlots AllSlots[D::RowCount] = {
    s::RRIAmplitude, s::RRIRMS,      s::RRIPower, s::RRIAmplitudeNU, s::RRIRMSNU,
    s::RRIPowerNU,   s::BPAmplitude, s::BPRMS,    s::BPPower,        s::BPAmplitudeNU,
    s::BPRMSNU,      s::BPPowerNU,   s::Frequency};

class YScale3dDialog : public test::AxisDialogTest<D>
{
  protected:
    void SetUp() override
    {
        AxisDialogTest::SetUp();
        // Each row starts automatic, and each row's limits start at 0 to 1, so a test sees only
        // the changes its own clicks make.
        for (const AxisScaleSlots& r : AllSlots)
            AutomaticSlots({r});
        for (AxisLimits& l : limits)
            l = {0, 1};
    }
};

TEST_F(YScale3dDialog, EveryRowStoresItsOwnSlots)
{
    // Every row manual with its own limits: each lands in its three slots.
    const bool ok = Run([](D& d) {
        for (size_t i = 0; i < d.Rows().size(); ++i) {
            const AxisScaleRow& row = d.Rows()[i];
            // The click turns the row's automatic check off, since every row starts automatic. Row
            // i then gets a minimum of i+1 and a maximum of i+2.
            QTest::mouseClick(row.Automatic, Qt::LeftButton);
            Type(row.Minimum, QString::number(i + 1));
            Type(row.Maximum, QString::number(i + 2));
        }
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(tp.prompts.shown.empty());
    for (int i = 0; i < D::RowCount; ++i) {
        SCOPED_TRACE(i);
        // The frequency slots store values ×100 and the spectral slots ×100000. For example, row 3
        // stores a minimum of 4 as 400000, and frequency row 12 stores 13 as 1300.
        const double scale = i == D::FrequencyRow ? 100 : 100000;
        EXPECT_EQ(CommonSettings[AllSlots[i].automatic], 0);
        EXPECT_EQ(CommonSettings[AllSlots[i].minimum], int64_t((i + 1) * scale));
        EXPECT_EQ(CommonSettings[AllSlots[i].maximum], int64_t((i + 2) * scale));
        // The limits array receives the plain value, unscaled.
        EXPECT_DOUBLE_EQ(limits[i].Maximum, i + 2);
    }
    EXPECT_EQ(dialog.Rows()[D::RRIRMSRow].Automatic, dialog.CheckRYauto);
    EXPECT_EQ(dialog.Rows()[D::BPPowerNURow].Minimum, dialog.NUPminEditB);
    // SpectralRow maps channel (0 for RRI, 1 for BP), type (1 amplitude, 2 RMS, 3 power) and the
    // normalised flag to its row.
    EXPECT_EQ(D::SpectralRow(0, 2, false), D::RRIRMSRow);
    EXPECT_EQ(D::SpectralRow(1, 1, true), D::BPAmplitudeNURow);
    EXPECT_EQ(D::SpectralRow(1, 3, false), D::BPPowerRow);
}

TEST_F(YScale3dDialog, EachKindOfRowHasItsMessage)
{
    struct Case {
        D::Row row;
        const char* message;
    };
    // Each case sets a minimum of 3 above a maximum of 2 in a row of a different kind, and expects
    // that kind's own message.
    const Case cases[] = {{D::RRIAmplitudeNURow, InvalidAmplitudeScaleText},
                          {D::BPRMSRow, InvalidRMSScaleText},
                          {D::RRIPowerRow, InvalidPowerScaleText},
                          {D::FrequencyRow, InvalidXScaleText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        tp.prompts.shown.clear();
        tp.prompts.Answer(platform::MsgResult::Closed);
        const bool ok = Run([&c](D& d) {
            const AxisScaleRow& row = d.Rows()[c.row];
            QTest::mouseClick(row.Automatic, Qt::LeftButton);
            Type(row.Minimum, "3");
            Type(row.Maximum, "2");
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(ok);
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.text, c.message);
        // The message offers Retry only. Once it is closed, the row's stored slots remain as SetUp
        // left them.
        EXPECT_EQ(tp.prompts.shown[0].request.buttons, platform::BtnRetry);
        EXPECT_EQ(CommonSettings[AllSlots[c.row].automatic], 1); // kept as it was
        EXPECT_EQ(CommonSettings[AllSlots[c.row].maximum], 9);
    }
}

TEST_F(YScale3dDialog, FrequencyEditsAreCheckedOnLeavingAndOnOk)
{
    // Leaving the minimum for the maximum with 20000 Hz: one message; OK
    // then reports the maximum's 10001 Hz and keeps the dialog open;
    // Cancel ends it without storing.
    const bool ok = Run([](D& d) {
        // Unchecking automatic enables the frequency edits. Tabbing away from a minimum of 20000
        // Hz raises the first message.
        QTest::mouseClick(d.CheckXAuto, Qt::LeftButton);
        Type(d.minEdit, "20000");
        QTest::keyClick(d.minEdit, Qt::Key_Tab);
        Type(d.minEdit, "1");
        Type(d.maxEdit, "10001");
        // OK with a maximum of 10001 Hz raises the second message, and the dialog stays open.
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        Type(d.maxEdit, "5");
        // A spectral edit out of its bounds is not reported.
        QTest::mouseClick(d.CheckAYAuto, Qt::LeftButton);
        Type(d.AmaxEdit, "-5");
        QTest::keyClick(d.AmaxEdit, Qt::Key_Tab);
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    });
    // Cancel ends the run as false. Exactly two messages appeared, both errors with only an OK
    // button, and the frequency row stays automatic.
    EXPECT_FALSE(ok);
    ASSERT_EQ(tp.prompts.shown.size(), 2u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, InvalidFrequencyMinimumText);
    EXPECT_EQ(tp.prompts.shown[1].request.text, InvalidFrequencyMaximumText);
    EXPECT_EQ(tp.prompts.shown[0].request.kind, platform::MsgKind::Error);
    EXPECT_EQ(tp.prompts.shown[0].request.buttons, platform::BtnOk);
    EXPECT_EQ(CommonSettings[s::Frequency.automatic], 1);
}

TEST_F(YScale3dDialog, AutomaticFrequencyComesAfterEverySpectralRow)
{
    const bool ok = Run([](D& d) {
        // The frequency edits show two decimals and stay disabled while their row is automatic.
        EXPECT_EQ(d.minEdit->Decimals, 2);
        EXPECT_FALSE(d.minEdit->isEnabled());
        QTest::mouseClick(d.CheckPYAutoNUB, Qt::LeftButton);
        Type(d.NUPminEditB, "5");
        Type(d.NUPmaxEditB, "60");
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    // The BP normalised power maximum of 60 is stored ×100000 as 6000000. The automatic frequency
    // row keeps its flag and its minimum of 7.
    EXPECT_EQ(CommonSettings[s::BPPowerNU.automatic], 0);
    EXPECT_EQ(CommonSettings[s::BPPowerNU.maximum], 6000000);
    EXPECT_EQ(CommonSettings[s::Frequency.automatic], 1);
    EXPECT_EQ(CommonSettings[s::Frequency.minimum], 7);
}

} // namespace
} // namespace qen
