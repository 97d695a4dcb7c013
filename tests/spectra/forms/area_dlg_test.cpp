// ctest-labels: ar fft-window
// The "Area Limits" dialog through its fields and buttons: what it shows,
// the checks on OK in their order with Retry, storing band by band, and the
// invalid-entry messages on leaving a field.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "spectra/forms/TAreaDlgForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "support/Typing.h"

namespace qen
{
namespace
{

using platform::MsgKind;
using platform::MsgResult;

constexpr auto Type = &qen::test::TypeInto;

// Entries of one showing: band limits as text (empty: left as shown), the
// Enabled boxes, the n.u. limit.
struct Entries {
    std::array<QString, BandCount> min, max;
    std::array<int, BandCount> enabled{-1, -1, -1, -1, -1}; // -1: as shown
    QString nu;
};

class AreaDialog : public test::GlobalsTest
{
  protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        limits.BandEnabled = {false, true, true, true, false};
        limits.BandMin = {0.0, 0.0033, 0.04, 0.15, 0.4};
        limits.BandMax = {0.0033, 0.04, 0.15, 0.4, 1.0};
        nu = 0.04;
        CommonSettings[common::NuLowLimit] = 4000;
    }

    // Queues a showing that checks what the dialog shows, types the entries
    // and ends with finish (OK by default).
    void Show(Entries e, std::function<void(TAreaDlgForm&)> finish = {},
              std::function<void(TAreaDlgForm&)> look = {})
    {
        tp.dialogs.Then([this, e, finish, look](QDialog& dlg) {
            auto& d = static_cast<TAreaDlgForm&>(dlg);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            shown.push_back(Snapshot(d));
            if (look)
                look(d);
            for (int k = 0; k < BandCount; ++k) {
                if (e.enabled[k] >= 0 && d.CheckInt[k]->isChecked() != bool(e.enabled[k]))
                    QTest::mouseClick(d.CheckInt[k], Qt::LeftButton, {},
                                      QPoint(4, d.CheckInt[k]->height() / 2));
                if (!e.min[k].isEmpty())
                    Type(d.fMinEdit[k], e.min[k]);
                if (!e.max[k].isEmpty())
                    Type(d.fMaxEdit[k], e.max[k]);
            }
            if (!e.nu.isEmpty())
                Type(d.VLFEdit, e.nu);
            if (finish)
                finish(d);
            else
                QTest::mouseClick(d.OKBtn, Qt::LeftButton);
            const int result = d.isVisible() ? QDialog::Rejected : d.result();
            d.hide();
            return result;
        });
    }

    struct Shown {
        std::array<bool, BandCount> enabled, editable;
        std::array<QString, BandCount> min, max;
        QString nu;
    };
    static Shown Snapshot(const TAreaDlgForm& d)
    {
        Shown s;
        for (int k = 0; k < BandCount; ++k) {
            s.enabled[k] = d.CheckInt[k]->isChecked();
            s.editable[k] = d.fMinEdit[k]->isEnabled() && d.fMaxEdit[k]->isEnabled();
            s.min[k] = d.fMinEdit[k]->text();
            s.max[k] = d.fMaxEdit[k]->text();
        }
        s.nu = d.VLFEdit->text();
        return s;
    }

    std::vector<QString> Messages() const
    {
        std::vector<QString> texts;
        for (const auto& m : tp.prompts.shown) {
            EXPECT_EQ(m.request.kind, MsgKind::Error);
            EXPECT_EQ(m.request.caption, "Error");
            texts.push_back(m.request.text);
        }
        return texts;
    }

    void Run() { RunAreaLimits(nullptr, limits, nu); }

    platform::TestPlatform tp;
    TBandLimits limits;
    double nu = 0;
    std::vector<Shown> shown;
};

TEST_F(AreaDialog, ShowsTheLimitsInForceAndStoresThemOnOK)
{
    Entries e;
    e.enabled = {1, -1, -1, -1, -1};
    e.min[0] = "0.001";
    e.max[2] = "0.16";
    e.min[3] = "0.16";
    e.nu = "0.05";
    Show(e);
    Run();
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    EXPECT_EQ(s.min[1], "0.0033");
    EXPECT_EQ(s.max[4], "1.0000");
    EXPECT_EQ(s.nu, "0.0400");
    EXPECT_EQ(s.enabled, (std::array<bool, BandCount>{false, true, true, true, false}));
    EXPECT_EQ(s.editable, s.enabled); // a disabled band's edits are greyed
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_EQ(limits.BandEnabled, (std::array<bool, BandCount>{true, true, true, true, false}));
    EXPECT_DOUBLE_EQ(limits.BandMin[0], 0.001);
    EXPECT_DOUBLE_EQ(limits.BandMax[2], 0.16);
    EXPECT_DOUBLE_EQ(limits.BandMin[3], 0.16); // may start where the previous band ends
    EXPECT_DOUBLE_EQ(nu, 0.05);
    EXPECT_EQ(CommonSettings[common::NuLowLimit], 5000);
}

TEST_F(AreaDialog, InvertedOrEmptyBandIsRefusedWithRetryAndTheStoredStateShown)
{
    struct Case {
        const char* name;
        int band;
        QString min, max;
        QString message;
    };
    const Case cases[] = {
        {"inverted LF", 2, "0.15", "0.04", "Invalid LF SCALE entry!   (max<min)"},
        {"empty HF", 3, "0.3", "0.3", "Invalid HF SCALE entry!   (max<min)"},
        {"HF before LF ends", 3, "0.14", "0.4", "Invalid HF SCALE entry!   (f_HF_min < f_LF_max)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        tp.prompts.shown.clear();
        tp.prompts.beeps = 0;
        shown.clear();
        Entries e;
        e.min[c.band] = c.min;
        e.max[c.band] = c.max;
        e.max[4] = "2.0"; // VHF is disabled: neither read nor stored
        e.min[1] = "0.004";
        Show(e);
        // Retry shows the dialog again; Cancel there ends the command.
        Show({}, [](TAreaDlgForm& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); });
        tp.prompts.Answer(MsgResult::Retry);
        Run();
        EXPECT_EQ(Messages(), std::vector<QString>{c.message});
        EXPECT_EQ(tp.prompts.shown[0].request.buttons, platform::BtnRetry);
        EXPECT_EQ(tp.prompts.beeps, 1);
        ASSERT_EQ(shown.size(), 2u);
        // Shown again: the failing band and those before it hold the new
        // values, the bands after it the old ones.
        EXPECT_EQ(shown[1].min[c.band].toStdString(), FormatFixed(c.min.toDouble(), 4));
        EXPECT_EQ(shown[1].min[1], "0.0040");
        EXPECT_EQ(shown[1].max[4], "1.0000");
        if (c.band == 2) { // HF comes after the failing LF: not yet read
            EXPECT_EQ(shown[1].min[3], "0.1500");
        }
        // Cancel there puts back what was in force before the command.
        EXPECT_DOUBLE_EQ(limits.BandMin[c.band], c.band == 2 ? 0.04 : 0.15);
        EXPECT_DOUBLE_EQ(limits.BandMax[c.band], c.band == 2 ? 0.15 : 0.4);
        EXPECT_DOUBLE_EQ(limits.BandMin[1], 0.0033);
        EXPECT_DOUBLE_EQ(limits.BandMax[4], 1.0);
    }
}

TEST_F(AreaDialog, ClosingTheBoxWithoutRetryGoesOnWithTheNextChecksAndKeepsNothingRefused)
{
    Entries e;
    e.enabled = {0, 0, 0, 0, 0};
    Show(e);
    tp.prompts.Answer(MsgResult::Retry);
    // After Retry all five boxes are shown unchecked; enable ULF and VLF
    // with VLF starting below ULF's end and LF inverted.
    Entries again;
    again.enabled = {1, 1, 1, 0, 0};
    again.min[0] = "0.01";
    again.max[0] = "0.02";
    again.min[1] = "0.015";
    again.min[2] = "0.2";
    Show(again);
    tp.prompts.Answer(MsgResult::Closed);
    tp.prompts.Answer(MsgResult::Closed);
    Run();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].enabled, (std::array<bool, BandCount>{}));
    EXPECT_EQ(shown[1].editable, (std::array<bool, BandCount>{}));
    EXPECT_EQ(Messages(),
              (std::vector<QString>{"Invalid 'ENABLED' entry!",
                                    "Invalid VLF SCALE entry!   (f_VLF_min < f_ULF_max)",
                                    "Invalid LF SCALE entry!   (max<min)"}));
    // What was refused is not kept: the bands are those before the command.
    EXPECT_DOUBLE_EQ(limits.BandMin[1], 0.0033);
    EXPECT_DOUBLE_EQ(limits.BandMin[2], 0.04);
    EXPECT_DOUBLE_EQ(limits.BandMax[0], 0.0033);
    EXPECT_EQ(limits.BandEnabled, (std::array<bool, BandCount>{false, true, true, true, false}));
}

TEST_F(AreaDialog, LaterBandIsCheckedAgainstTheStoredEndOfADisabledOne)
{
    Entries e;
    e.min[1] = "0.002"; // ULF (disabled) ends at 0.0033
    Show(e);
    tp.prompts.Answer(MsgResult::Closed);
    Run();
    EXPECT_EQ(Messages(),
              std::vector<QString>{"Invalid VLF SCALE entry!   (f_VLF_min < f_ULF_max)"});
}

TEST_F(AreaDialog, CancelChangesNothing)
{
    const TBandLimits before = limits;
    Entries e;
    e.enabled = {1, 0, 0, 0, 1};
    e.min[4] = "0.9";
    e.nu = "0.5";
    Show(e, [](TAreaDlgForm& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); });
    Run();
    EXPECT_EQ(limits.BandEnabled, before.BandEnabled);
    EXPECT_EQ(limits.BandMin, before.BandMin);
    EXPECT_EQ(limits.BandMax, before.BandMax);
    EXPECT_DOUBLE_EQ(nu, 0.04);
    EXPECT_EQ(CommonSettings[common::NuLowLimit], 4000);
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(AreaDialog, LeavingAFieldOutOfRangeNamesItAndKeepsTheFocus)
{
    struct Case {
        const char* name;
        std::function<QLineEdit*(TAreaDlgForm&)> edit;
        QString text, message;
    };
    const Case cases[] = {
        {"LF upper above 5", [](TAreaDlgForm& d) { return d.fMaxEdit[2]; }, "5.5",
         "Invalid LF MAXIMUM entry!"},
        {"ULF lower below 0", [](TAreaDlgForm& d) { return d.fMinEdit[0]; }, "-0.1",
         "Invalid ULF MINIMUM entry!"},
        {"n.u. limit above 1", [](TAreaDlgForm& d) { return d.VLFEdit; }, "1.5",
         "Invalid Frequency entry!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tp.prompts.shown.clear();
        tp.prompts.beeps = 0;
        QWidget* focusAfter = nullptr;
        Show({}, [&](TAreaDlgForm& d) {
            d.CheckInt[0]->setChecked(true);
            QLineEdit* e = c.edit(d);
            Type(e, c.text);
            QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
            focusAfter = QApplication::focusWidget();
            // OK checks again: the dialog stays open.
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        });
        Run();
        EXPECT_EQ(Messages(), (std::vector<QString>{c.message, c.message}));
        EXPECT_EQ(tp.prompts.beeps, 2);
        EXPECT_EQ(focusAfter, static_cast<QWidget*>(c.edit(*AreaDlgForm(nullptr))));
    }
}

TEST_F(AreaDialog, NormalisedUnitLimitIsStoredInHundredThousandths)
{
    Entries e;
    e.nu = "0.04";
    nu = 0.1;
    Show(e);
    Run();
    EXPECT_DOUBLE_EQ(nu, 0.04);
    EXPECT_EQ(CommonSettings[common::NuLowLimit], 4000);
}

} // namespace
} // namespace qen
