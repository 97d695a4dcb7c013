// ctest-labels: commands shape
// A window's choices declared once: a flag, a choice of values and a number
// bound to their slots, menu items, buttons, a combo box and a spin box. A
// click on one control writes the slot and checks the others; a load from
// the slot checks them all; nothing the binding sets runs a handler again.
#include <QAction>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "state/SettingsSlots.h"
#include "state/SlotNumber.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
#include "support/Fixtures.h"
#include "window/WindowChoices.h"

namespace qen
{
namespace
{

constexpr CommonSlot FlagSlot = common::SpectrumAreasShown;
constexpr CommonSlot TypeSlot = common::fftwindow::SpectrumType;
constexpr CommonSlot IndexSlot = common::FFTSmoothingIndex;

// A window with a flag (button and menu item), a choice of 1..3 (three
// auto-exclusive buttons, three menu items and a combo box) and a number
// (a spin box, written only on a change).
class WindowChoicesTest : public test::GlobalsTest
{
  protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        auto* layout = new QVBoxLayout(&window);
        auto button = [&](const char* text, bool exclusive) {
            auto* b = new QToolButton(&window);
            b->setText(QString::fromLatin1(text));
            b->setCheckable(true);
            b->setAutoExclusive(exclusive);
            layout->addWidget(b);
            return b;
        };
        auto item = [&] {
            auto* a = new QAction(&window);
            a->setCheckable(true);
            return a;
        };
        flagButton = button("A", false);
        flagItem = item();
        for (int k = 0; k < 3; ++k) {
            typeButtons[k] = button("T", true);
            typeItems[k] = item();
        }
        combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        layout->addWidget(combo);
        spin = new QSpinBox(&window);
        spin->setRange(1, 1000);
        layout->addWidget(spin);

        choices.Flag(flag, FlagSlot, WindowChoices::FlagRead::One)
            .Button(flagButton)
            .Action(flagItem)
            .OnChange([this] { ++changes; });
        WindowChoices::Choice& c =
            choices.Value(type, TypeSlot, WindowChoices::Clamped(1, 3)).Combo(combo, 1);
        for (int k = 0; k < 3; ++k)
            c.Button(typeButtons[k], k + 1).Action(typeItems[k], k + 1);
        c.OnChange([this] { ++changes; });
        choices.Value(index, IndexSlot, WindowChoices::Checked(IndexSlot))
            .Spin(spin)
            .WrittenOnChange()
            .OnChange([this] { ++changes; });
        window.resize(200, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Every control of the type shows value t and no other.
    void ExpectType(int t)
    {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(typeButtons[k]->isChecked(), k + 1 == t) << "button " << k + 1;
            EXPECT_EQ(typeItems[k]->isChecked(), k + 1 == t) << "item " << k + 1;
        }
        EXPECT_EQ(combo->currentIndex(), t - 1);
    }

    QWidget window;
    FamilyChoices choices;
    bool flag = false;
    int type = 1, index = 10, changes = 0;
    QToolButton* flagButton = nullptr;
    QAction* flagItem = nullptr;
    QToolButton* typeButtons[3] = {};
    QAction* typeItems[3] = {};
    QComboBox* combo = nullptr;
    QSpinBox* spin = nullptr;
};

TEST_F(WindowChoicesTest, AClickWritesTheSlotAndChecksTheOtherControls)
{
    choices.Load();
    choices.Store();
    test::ClickOnScreen(flagButton);
    EXPECT_TRUE(flag);
    EXPECT_EQ(CommonSettings[FlagSlot], 1);
    EXPECT_TRUE(flagItem->isChecked());
    EXPECT_EQ(changes, 1);

    // The menu item turns it off again, and the button follows.
    flagItem->trigger();
    EXPECT_FALSE(flag);
    EXPECT_EQ(CommonSettings[FlagSlot], 0);
    EXPECT_FALSE(flagButton->isChecked());
    EXPECT_EQ(changes, 2);

    test::ClickOnScreen(typeButtons[2]);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(CommonSettings[TypeSlot], 3);
    ExpectType(3);
    typeItems[1]->trigger();
    EXPECT_EQ(CommonSettings[TypeSlot], 2);
    ExpectType(2);
    // A click on the checked button keeps its value checked.
    test::ClickOnScreen(typeButtons[1]);
    ExpectType(2);
    EXPECT_EQ(changes, 5);
}

TEST_F(WindowChoicesTest, ALoadChecksEveryControlFromTheSlot)
{
    struct Case {
        int64_t flagSlot, typeSlot;
        bool flag;
        int type;
    };
    // The flag is on only at 1; the type is limited to 1..3 and written
    // back so.
    const Case cases[] = {{1, 2, true, 2}, {0, 3, false, 3}, {2, 9, false, 3}, {1, -4, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flagSlot << " " << c.typeSlot);
        CommonSettings[FlagSlot] = c.flagSlot;
        CommonSettings[TypeSlot] = c.typeSlot;
        choices.Load();
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(flagButton->isChecked(), c.flag);
        EXPECT_EQ(flagItem->isChecked(), c.flag);
        ExpectType(c.type);
        choices.Store();
        EXPECT_EQ(CommonSettings[FlagSlot], c.flag ? 1 : 0);
        EXPECT_EQ(CommonSettings[TypeSlot], c.type);
    }
    EXPECT_EQ(changes, 0); // setting the controls ran no handler
}

TEST_F(WindowChoicesTest, ANumberIsWrittenOnlyWhenTheUserChangesIt)
{
    // Out of its range the slot reads as its fallback and stays as it was.
    CommonSettings[IndexSlot] = 0;
    choices.Load();
    choices.Store();
    EXPECT_EQ(index, 10);
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(CommonSettings[IndexSlot], 0);
    EXPECT_EQ(changes, 0);

    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(index, 11);
    EXPECT_EQ(CommonSettings[IndexSlot], 11);
    EXPECT_EQ(changes, 1);

    // A value the window sets (a dialog's answer) reaches slot and spin box
    // without the handler.
    choices.Set(index, 42);
    EXPECT_EQ(spin->value(), 42);
    EXPECT_EQ(CommonSettings[IndexSlot], 42);
    EXPECT_EQ(changes, 1);
}

TEST_F(WindowChoicesTest, AProfileFlagLivesInTheCurrentProfileAndASessionFlagNowhere)
{
    // The grid of the Segmented window's profile page shares its number
    // with a common slot: the binding must write the profile's.
    constexpr ProfileSlot GridSlot = segmented::GridShown;
    constexpr CommonSlot SameNumber = common::SpectrumGrid;
    static_assert(SlotNumber::Of(GridSlot) == SlotNumber::Of(SameNumber));
    FamilyChoices more;
    bool grid = false, session = false;
    auto* gridItem = new QAction(&window);
    gridItem->setCheckable(true);
    auto* sessionItem = new QAction(&window);
    sessionItem->setCheckable(true);
    more.Flag(grid, GridSlot, WindowChoices::FlagRead::One).Action(gridItem);
    more.Flag(session).Action(sessionItem);

    CurrentDesktop = 2;
    DesktopSettings[2][GridSlot] = 1;
    CommonSettings[SameNumber] = 7;
    more.Load();
    EXPECT_TRUE(grid);
    EXPECT_TRUE(gridItem->isChecked());
    gridItem->trigger();
    EXPECT_FALSE(grid);
    EXPECT_EQ(DesktopSettings[2][GridSlot], 0);
    EXPECT_EQ(DesktopSettings[1][GridSlot], 0);
    EXPECT_EQ(CommonSettings[SameNumber], 7);

    sessionItem->trigger();
    EXPECT_TRUE(session);
    more.Load(); // nothing to read: the flag stays
    more.Store();
    EXPECT_TRUE(session);
    EXPECT_TRUE(sessionItem->isChecked());
    EXPECT_EQ(CommonSettings[SameNumber], 7);
}

} // namespace
} // namespace qen
