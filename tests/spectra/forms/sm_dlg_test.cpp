// ctest-labels: spectral-output ar fft-window
// The one-number dialog of the spectrum windows through its field and
// buttons: the value, caption and label each caller gives, the range check
// on leaving the field and on OK or Enter, and Cancel.
#include <functional>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "spectra/forms/TSmDlgForm.h"
#include "support/Fixtures.h"
#include "support/Typing.h"

namespace qen
{
namespace
{

constexpr auto Type = &qen::test::TypeInto;

class IndexDialog : public test::GlobalsTest
{
  protected:
    // Queues a showing that records what it shows, types text and ends
    // with finish.
    void Enter(const QString& text, std::function<void(TSmDlgForm&)> finish)
    {
        tp.dialogs.Then([this, text, finish](QDialog& dlg) {
            auto& d = static_cast<TSmDlgForm&>(dlg);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            seen = {d.windowTitle(), d.Label3->text(), d.IndexEdit->text()};
            Type(d.IndexEdit, text);
            finish(d);
            const int result = d.isVisible() ? QDialog::Rejected : d.result();
            d.hide();
            return result;
        });
    }

    platform::TestPlatform tp;
    std::array<QString, 3> seen; // caption, label, value shown
};

TEST_F(IndexDialog, EntriesOnOkEnterAndCancel)
{
    auto ok = [](TSmDlgForm& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); };
    auto enter = [](TSmDlgForm& d) { QTest::keyClick(d.IndexEdit, Qt::Key_Return); };
    auto cancel = [](TSmDlgForm& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); };
    // Leaving for the label's bevel is no field; leaving to the OK button
    // makes OK's own check only: one message.
    auto okAfterTab = [](TSmDlgForm& d) {
        QTest::keyClick(d.IndexEdit, Qt::Key_Tab);
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    };
    struct Case {
        const char* name;
        QString text;
        std::function<void(TSmDlgForm&)> finish;
        std::optional<int> result;
        int messages;
    };
    const Case cases[] = {
        {"OK", "24", ok, 24, 0},
        {"Enter", "100", enter, 100, 0},
        {"lowest", "1", ok, 1, 0},
        {"fraction dropped", "7.9", ok, 7, 0},
        {"zero refused", "0", ok, std::nullopt, 1},
        {"101 refused on Enter", "101", enter, std::nullopt, 1},
        {"empty refused", "", ok, std::nullopt, 1},
        {"not a number", "x", okAfterTab, std::nullopt, 1},
        {"Cancel never checks", "0", cancel, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tp.prompts.shown.clear();
        tp.prompts.beeps = 0;
        Enter(c.text, c.finish);
        EXPECT_EQ(AskIndex(nullptr, 16, QStringLiteral("Model Order"), QStringLiteral("Order")),
                  c.result);
        EXPECT_EQ(seen[2], "16");
        ASSERT_EQ(int(tp.prompts.shown.size()), c.messages);
        EXPECT_EQ(tp.prompts.beeps, c.messages);
        for (const auto& m : tp.prompts.shown) {
            EXPECT_EQ(m.request.kind, platform::MsgKind::Error);
            EXPECT_EQ(m.request.caption, "Error");
            EXPECT_EQ(m.request.text, "Invalid entry!");
            EXPECT_EQ(m.request.buttons, platform::BtnOk);
        }
    }
}

TEST_F(IndexDialog, EachCallerGetsItsOwnCaptionAndLabel)
{
    auto cancel = [](TSmDlgForm& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); };
    Enter("3", cancel);
    AskIndex(nullptr, 10, QStringLiteral("Smooth Index"), QStringLiteral("Index"));
    EXPECT_EQ(seen, (std::array<QString, 3>{"Smooth Index", "Index", "10"}));
    Enter("3", cancel);
    AskIndex(nullptr, 16, QStringLiteral("Model Order"), QStringLiteral("Order"));
    EXPECT_EQ(seen, (std::array<QString, 3>{"Model Order", "Order", "16"}));
}

TEST_F(IndexDialog, LeavingTheFieldOutOfRangeKeepsTheFocusThere)
{
    QWidget* focusAfter = nullptr;
    TSmDlgForm* dlg = SmDlgForm(nullptr);
    // A second field to leave to, as the windows' own controls would be.
    auto* other = new QLineEdit(dlg);
    Enter("0", [&](TSmDlgForm& d) {
        other->setFocus();
        focusAfter = QApplication::focusWidget();
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    });
    AskIndex(nullptr, 5, QStringLiteral("Model Order"), QStringLiteral("Order"));
    delete other;
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid entry!");
    EXPECT_EQ(focusAfter, static_cast<QWidget*>(dlg->IndexEdit));
}

} // namespace
} // namespace qen
