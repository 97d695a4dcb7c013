/*
 * Starts the real main window on the fixture's program folder, with the shipped samples copied
 * into QENsamples, and finds its buttons, actions and menu commands by object name. SetUp must run
 * before the helpers, which all go through form; TearDown sets SaveSettingsMode before it destroys
 * the window.
 */
#include "support/MainWindowFixture.h"

#include <filesystem>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "state/Variable.h"

namespace qen::test
{

namespace fs = std::filesystem;

namespace
{

// Separators are skipped, and an item with a submenu is descended into rather than listed, so only
// commands end up in out.
void CollectMenuActions(const QMenu* menu, std::vector<QAction*>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            CollectMenuActions(a->menu(), out);
        else
            out.push_back(a);
    }
}

} // namespace

void StartedMainWindowTest::SetUp()
{
    MainWindowTest::SetUp();
    // The copies do not overwrite, which relies on QENsamples being new in this test's folder.
    fs::create_directories(dir.path() / "QENsamples");
    for (const auto& e : fs::directory_iterator(SourceProgramDir() / "QENsamples"))
        fs::copy_file(e.path(), dir.path() / "QENsamples" / e.path().filename());
    form = std::make_unique<TMainForm>();
    form->FormCreate('c', QString::fromStdString(dir.str()));
    form->show();
    // Lets the shown window handle its pending events before the test acts on it.
    QApplication::processEvents();
}

void StartedMainWindowTest::TearDown()
{
    // This is set before the form is destroyed, since destroying it is the close.
    SaveSettingsMode = 1; // nothing written back at the close
    form.reset();
    MainWindowTest::TearDown();
}

void StartedMainWindowTest::LoadExample()
{
    form->LoadCommandLine(
        {QString::fromStdString(dir.str() + "/QENsamples/QEN-Quilmeria_example.VOR")});
    // An ASSERT failure returns from LoadExample only; the calling test goes on unless it checks
    // for the failure itself.
    ASSERT_GT(Resampled.ResCount, 0);
    QApplication::processEvents();
}

QToolButton* StartedMainWindowTest::Button(const char* name)
{
    // findChild searches every descendant and gives null when no QToolButton has that name.
    return form->findChild<QToolButton*>(QString::fromLatin1(name));
}

QAction* StartedMainWindowTest::Action(const char* name)
{
    return form->findChild<QAction*>(QString::fromLatin1(name));
}

std::vector<QAction*> StartedMainWindowTest::MenuActions()
{
    std::vector<QAction*> all;
    // Only menu bar items that have a menu are walked, and CollectMenuActions adds the commands of
    // their submenus as well.
    for (QAction* a : form->menuBar()->actions())
        if (a->menu())
            CollectMenuActions(a->menu(), all);
    return all;
}

} // namespace qen::test
