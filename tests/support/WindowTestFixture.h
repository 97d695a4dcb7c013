#pragma once
// What the analysis-window tests share: a started main window on a private
// program folder with the test platform scripting its boxes and dialogs, a
// recording loaded as the command line loads it, the window opened with the
// main window's button, its buttons clicked, its results file saved through
// Save As and read back.
#include <filesystem>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "platform/TestDoubles.h"
#include "support/TestEnv.h"

namespace qen
{
class TAnalysisWindow;
}

namespace qen::test
{

// The recording most window tests load: tests/data/statistics/stat_fixture.VOR.
std::filesystem::path StatFixtureFile();

class WindowTest : public ::testing::Test
{
  protected:
    // An empty registry, the globals reset, a program folder laid out as the
    // build does, the main window started on it and shown at formSize, the
    // results folder in the test's folder.
    void SetUp() override;
    void TearDown() override;

    // The main window started afresh in an edition ('c' standard, 'h' QZ) at
    // size: the registry and the globals emptied, the results folder in the
    // test's folder.
    void Restart(char flavour, QSize size);

    // Copies source into the test's folder (unless it lies there) and loads
    // it as the command line does, with the given segment length.
    void Load(const std::filesystem::path& source, int segmentLength = 30);
    // Writes text (as it stands) to a file of that name and loads it.
    void LoadText(const std::string& name, const std::string& text, int segmentLength = 30);
    void LoadFixture(int segmentLength = 30) { Load(StatFixtureFile(), segmentLength); }

    // The one open analysis window (deleted windows gone first), else null.
    QWidget* CurrentWindow();
    template <class W> W* Current() { return qobject_cast<W*>(CurrentWindow()); }
    int OpenWindows();
    // Clicks the main window's window button k (from an open window, after
    // going back to the time-domain view) and returns the window it opened.
    template <class W> W* OpenWithButton(int k) { return qobject_cast<W*>(ClickWindowButton(k)); }
    QWidget* ClickWindowButton(int k);

    // What the event loop does after a command: posted layouts, resizes,
    // repaints and deferred deletes.
    static void Settle();

    // A click on an enabled button where the user sees it (a failure when it
    // is missing, off, or covered by another control).
    static void Click(QAbstractButton* b);
    // Save As through the window's button into the test's folder; the file's text.
    std::string SaveResults(TAnalysisWindow* w, const std::string& name);
    // The report printed with the window's Print button on paper format
    // (0 A4, 1 Letter) into the test's folder: one page of that paper's
    // height (a failure otherwise), copied into QEN_REPORT_EXAMPLE_DIR when
    // that is set. The PDF's path.
    QString PrintReport(TAnalysisWindow* w, int format, const std::string& name);

    // Printer Setup through its menu item: the user picks printing to a file,
    // names it and confirms. What Qt's dialog asked about replacing it (or
    // nothing).
    QString ChooseFileInPrinterSetup(QAction* setupItem, const std::string& file);

    std::string File(const std::string& name) const { return (dir.path() / name).string(); }

    QSize formSize{1100, 760};
    platform::TestPlatform tp;
    TempDir dir;
    std::unique_ptr<TMainForm> form;
};

// The same on the smallest screen the windows are laid out for, where
// labels, panels and tables have the least room.
class SmallScreenWindowTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        formSize = {1024, 720};
        WindowTest::SetUp();
    }
};

} // namespace qen::test
