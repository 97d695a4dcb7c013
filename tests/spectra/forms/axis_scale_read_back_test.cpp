// ctest-labels: readable spectral-output
// Both "Axis Scale" dialogs show back each stored limit with the decimals it
// needs: a limit typed and confirmed reopens as the same value, and OK on the
// untouched dialog stores it unchanged without a message.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "spectra/forms/TYScARForm.h"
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

class AxisScaleReadBack : public test::GlobalsTest
{
  protected:
    // Runs a dialog; act works its controls and ends with a button.
    template <class D> bool Run(D& dialog, typename D::Limits& limits, std::function<void(D&)> act)
    {
        return test::RunAxisDialog(tp, dialog, limits, act);
    }

    // Types the maximum into a manual row and confirms; then reopens the
    // dialog on the limits the window reads from the settings, checks what
    // the maximum's edit shows and confirms it untouched.
    template <class D> void TypeThenReopen(size_t row, const char* typed, const char* shown)
    {
        SCOPED_TRACE(typed);
        D dialog;
        typename D::Limits limits{};
        for (AxisLimits& l : limits)
            l = {0, 1};
        const AxisScaleSlots rowSlots = dialog.Rows()[row].Slots;
        const double scale = dialog.Rows()[row].Scale;
        CommonSettings[rowSlots.automatic] = 0;
        tp.prompts.shown.clear();
        ASSERT_TRUE(Run<D>(dialog, limits, [&](D& d) {
            test::TypeInto(d.Rows()[row].Minimum, QStringLiteral("0"));
            test::TypeInto(d.Rows()[row].Maximum, QString::fromLatin1(typed));
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        }));
        const int64_t stored = CommonSettings[rowSlots.maximum];
        EXPECT_EQ(stored, int64_t(std::nearbyint(ParseFloat(typed) * scale)));

        limits[row] = {double(CommonSettings[rowSlots.minimum]) / scale, double(stored) / scale};
        const bool ok = Run<D>(dialog, limits, [&](D& d) {
            EXPECT_EQ(d.Rows()[row].Maximum->text().toStdString(), shown);
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(tp.prompts.shown.empty()) << "no message on an untouched OK";
        EXPECT_EQ(CommonSettings[rowSlots.maximum], stored);
    }

    // Opens the dialog on a manual row whose maximum is too long for the
    // field's usual ten characters: the field shows it whole, not scrolled.
    template <class D> void LongLimitShowsWhole(size_t row)
    {
        D dialog;
        typename D::Limits limits{};
        for (AxisLimits& l : limits)
            l = {0, 1};
        limits[row] = {0, 12345678};
        CommonSettings[dialog.Rows()[row].Slots.automatic] = 0;
        Run<D>(dialog, limits, [&](D& d) {
            platform::TFnpNumericEdit* e = d.Rows()[row].Maximum;
            EXPECT_EQ(e->text().toStdString(), "12345678.000");
            e->setFocus();
            e->end(false);
            // From the cursor after its last digit the whole text still lies
            // inside the field: its start is not scrolled out.
            const double text = QFontMetricsF(e->font()).horizontalAdvance(e->text());
            EXPECT_GE(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - text, 0.0);
            QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        });
    }

    platform::TestPlatform tp;
};

struct Case {
    const char* typed;
    const char* shown;
};
// Small limits need more decimals than the usual three, never more than the
// setting keeps; one that needs none keeps the usual three.
const Case Cases[] = {{"0.0004", "0.0004"},    {"0.0016", "0.0016"}, {"0.00002", "0.00002"},
                      {"0.000016", "0.00002"}, {"12.5", "12.500"},   {"0.25", "0.250"}};

TEST_F(AxisScaleReadBack, ARDialogShowsBackWhatItStored)
{
    for (const Case& c : Cases) {
        TypeThenReopen<TYScARForm>(TYScARForm::RRIRow, c.typed, c.shown);
        TypeThenReopen<TYScARForm>(TYScARForm::BPRow, c.typed, c.shown);
    }
}

TEST_F(AxisScaleReadBack, FFTDialogShowsBackWhatItStored)
{
    for (const Case& c : Cases)
        for (size_t row : {TYScale3dForm::RRIPowerRow, TYScale3dForm::BPAmplitudeRow})
            TypeThenReopen<TYScale3dForm>(row, c.typed, c.shown);
}

TEST_F(AxisScaleReadBack, FrequencyKeepsTwoDecimals)
{
    TypeThenReopen<TYScARForm>(TYScARForm::FrequencyRow, "0.4", "0.40");
    TypeThenReopen<TYScale3dForm>(TYScale3dForm::FrequencyRow, "0.45", "0.45");
}

TEST_F(AxisScaleReadBack, ALongLimitShowsWhole)
{
    LongLimitShowsWhole<TYScARForm>(TYScARForm::RRIRow);
    LongLimitShowsWhole<TYScale3dForm>(TYScale3dForm::RRIPowerRow);
}

} // namespace
} // namespace qen
