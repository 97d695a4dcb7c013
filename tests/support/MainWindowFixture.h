#pragma once
// The main window started as the program starts it, on a program folder
// laid out as the build does with the shipped examples beside it: the
// fixture of the tests that use the main window's menus, buttons and
// dialogs as a user does.
#include <memory>
#include <vector>

#include <QAction>
#include <QToolButton>

#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "support/Fixtures.h"

namespace qen::test
{

class StartedMainWindowTest : public MainWindowTest
{
  protected:
    // Starts and shows the main window; nothing is written back at the close.
    void SetUp() override;
    void TearDown() override;

    // Loads the shipped example recording as the command line does.
    void LoadExample();
    TimeDomainView& view() { return *form->timeView(); }
    QToolButton* Button(const char* name);
    QAction* Action(const char* name);
    // Every command of the menu bar, those of submenus too.
    std::vector<QAction*> MenuActions();

    std::unique_ptr<TMainForm> form;
};

} // namespace qen::test
