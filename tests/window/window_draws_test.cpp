// ctest-labels: speed windows first-use
#include <QApplication>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "support/ControlWalker.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

// What a window opened from its button shows at once: each chart on show
// drawn once, at its final size; a chart that is never shown (the
// Statistics window's report diagram) not at all.
void ExpectDrawnOnce(QWidget* window)
{
    ASSERT_NE(window, nullptr);
    const auto charts = window->findChildren<platform::Chart*>();
    ASSERT_FALSE(charts.empty());
    for (const platform::Chart* c : charts) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_EQ(c->FullRedrawCount(), c->isVisible() ? 1 : 0);
    }
}

class WindowDraws : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        LoadFixture();
        Settle();
    }
};

// The seven windows by their button on the toolbars.
const int Buttons[] = {1, 2, 3, 4, 5, 6, 7};

TEST_F(WindowDraws, EachChartOnceWhenOpenedFromTheTimeView)
{
    for (int k : Buttons) {
        SCOPED_TRACE(k);
        QWidget* w = ClickWindowButton(k);
        Settle();
        ExpectDrawnOnce(w);
    }
}

// Handing over from one window to the next: the new one draws as often as
// when it opens from the time view, whatever the old one left behind.
TEST_F(WindowDraws, EachChartOnceWhenOpenedFromAnotherWindow)
{
    ClickWindowButton(7);
    Settle();
    for (int k : Buttons) {
        SCOPED_TRACE(k);
        auto* open = qobject_cast<TAnalysisWindow*>(CurrentWindow());
        ASSERT_NE(open, nullptr);
        test::ClickOnScreen(open->windowButton(k));
        Settle();
        ASSERT_EQ(OpenWindows(), 1);
        ExpectDrawnOnce(CurrentWindow());
    }
}

// What follows a load at the next turns of the event loop, once the time
// view has been painted (the freed memory handed back), draws nothing; the
// FFT window opens after it and draws once.
TEST_F(WindowDraws, WhatFollowsALoadDrawsNothing)
{
    TimeDomainView& view = *form->timeView();
    LoadFixture();
    QApplication::processEvents(); // the view's paint
    const int loaded[2] = {view.Chart1->FullRedrawCount(), view.Chart4->FullRedrawCount()};
    for (int i = 0; i < 3; ++i)
        Settle();
    EXPECT_EQ(view.Chart1->FullRedrawCount(), loaded[0]);
    EXPECT_EQ(view.Chart4->FullRedrawCount(), loaded[1]);
    ExpectDrawnOnce(ClickWindowButton(7));
}

} // namespace
} // namespace qen
