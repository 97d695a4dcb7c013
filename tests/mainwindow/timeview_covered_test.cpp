// ctest-labels: speed timeview commands
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

// The drawings of the time view's two charts so far.
int ViewDraws(TMainForm& form)
{
    return form.timeView()->Chart1->FullRedrawCount() + form.timeView()->Chart4->FullRedrawCount();
}

// Counts the resizes an analysis window gets once it is shown: a window laid
// out again after it was shown draws again.
class ResizeCounter : public QObject
{
  public:
    ResizeCounter() { qApp->installEventFilter(this); }
    ~ResizeCounter() override { qApp->removeEventFilter(this); }
    int resizesWhileShown = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* w = qobject_cast<TAnalysisWindow*>(watched);
            if (w && w->isVisible())
                ++resizesWhileShown;
        }
        return false;
    }
};

class CoveredTimeView : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        LoadFixture();
        Settle();
    }
};

// The seven windows by their button on the main window's toolbar.
const int Buttons[] = {1, 2, 3, 4, 5, 6, 7};

// An analysis window in front of the time view: the view draws nothing while
// it is covered, however the main window changes meanwhile, and once when it
// is shown again. The window is laid out at the size it keeps: nothing in
// the main window resizes it once it is shown.
TEST_F(CoveredTimeView, DrawsNothingWhileCoveredAndOnceWhenShownAgain)
{
    for (int k : Buttons) {
        SCOPED_TRACE(k);
        const int before = ViewDraws(*form);
        int resizes = 0;
        {
            ResizeCounter counter;
            test::ClickOnScreen(form->windowButton(k));
            Settle();
            resizes = counter.resizesWhileShown;
        }
        QWidget* w = CurrentWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(ViewDraws(*form), before) << "drawn behind the window";
        EXPECT_EQ(resizes, 0) << "the window was laid out again after it was shown";

        // A resize of the main window reaches the covered view too.
        form->resize(form->size() + QSize(40, 30));
        Settle();
        EXPECT_EQ(ViewDraws(*form), before) << "drawn behind the window after a resize";
        form->resize(formSize);
        Settle();

        auto* analysis = qobject_cast<TAnalysisWindow*>(w);
        ASSERT_NE(analysis, nullptr);
        QAction* close = analysis->action(QStringLiteral("Close1"));
        ASSERT_NE(close, nullptr);
        close->trigger();
        Settle();
        ASSERT_EQ(OpenWindows(), 0);
        EXPECT_EQ(ViewDraws(*form), before + 2) << "each chart once when shown again";
        EXPECT_FALSE(form->timeView()->Chart1->isHidden());
        EXPECT_FALSE(form->menuBar()->isHidden());
    }
}

// One window handing over to the next: the view stays undrawn until the
// last one goes back to it.
TEST_F(CoveredTimeView, StaysUndrawnFromWindowToWindow)
{
    const int before = ViewDraws(*form);
    test::ClickOnScreen(form->windowButton(1));
    Settle();
    ASSERT_NE(CurrentWindow(), nullptr);
    for (int k : {3, 4, 5, 6, 7}) {
        SCOPED_TRACE(k);
        auto* analysis = qobject_cast<TAnalysisWindow*>(CurrentWindow());
        ASSERT_NE(analysis, nullptr);
        test::ClickOnScreen(analysis->windowButton(k));
        Settle();
        ASSERT_EQ(OpenWindows(), 1);
        EXPECT_EQ(ViewDraws(*form), before);
    }
    auto* last = qobject_cast<TAnalysisWindow*>(CurrentWindow());
    ASSERT_NE(last, nullptr);
    last->action(QStringLiteral("Close1"))->trigger();
    Settle();
    EXPECT_EQ(ViewDraws(*form), before + 2);
}

} // namespace
} // namespace qen
