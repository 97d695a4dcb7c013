// ctest-labels: report-names report
// Every report of every window printed to files in one folder, as a user
// prints them after choosing a file in the printer set-up: each report takes
// a file of its own name and none replaces another. Printed again, each asks
// before it replaces its file, and Enter (the question's default) keeps it.
#include <filesystem>
#include <map>
#include <string>

#include <QAction>
#include <QDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "support/ControlWalker.h"
#include "support/PdfTools.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;

// A report as the user prints it: its window (the main window's button that
// opens it; 0 for the main window), the File menu item, the report's name.
struct Report {
    int window;
    const char* command;
    const char* name;
};

const Report Reports[] = {
    {0, "PrintForm1", "Time Diagram"},
    {1, "PrintForm1", "Statistics"},
    {2, "PrintForm1", "Segmented Statistics"},
    {2, "PrintSegmStatistics1", "Segmented Statistics Table"},
    {3, "PrintForm1", "Trend"},
    {3, "PrintTrendStatistics1", "Trend Statistics"},
    {4, "PrintForm1", "Histogram"},
    {5, "PrintForm1", "Poincare Analysis"},
    {6, "PrintForm1", "Autoregressive Analysis"},
    {7, "PrintForm1", "FFT Analysis"},
};

class ReportNames : public test::WindowTest
{
  protected:
    fs::path Folder() const { return dir.path() / "reports"; }
    std::string FileOf(const Report& r) const
    {
        return (Folder() / (std::string(r.name) + ".pdf")).string();
    }

    // Every file of the folder with its bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(Folder()))
            files[e.path().filename().string()] = test::ReadWholeFile(e.path().string());
        return files;
    }

    // File > Printer Setup of the main window: printing to the file named,
    // which does not exist yet.
    void ChooseFile(const std::string& file)
    {
        const QString question = ChooseFileInPrinterSetup(
            form->findChild<QAction*>(QStringLiteral("FilePrintSetupItem")), file);
        EXPECT_TRUE(question.isEmpty()) << question.toStdString();
    }

    // The report's print command in its window, the window opened first
    // when another one is shown.
    void Print(const Report& r)
    {
        auto* open = Current<TAnalysisWindow>();
        if (r.window == 0) {
            if (open)
                Click(open->windowButton(0));
            Click(form->findChild<QToolButton*>(QStringLiteral("SbPrint")));
        } else {
            if (!open || window_ != r.window)
                open = OpenWithButton<TAnalysisWindow>(r.window);
            ASSERT_NE(open, nullptr) << r.name;
            test::ChooseMenuItem(open->action(QString::fromLatin1(r.command)));
        }
        window_ = r.window;
        Settle();
    }

    int window_ = 0;
};

TEST_F(ReportNames, EveryReportPrintsToAFileOfItsOwnAndReplacesNoneUnasked)
{
    LoadFixture();
    fs::create_directories(Folder());
    // The user names the file after the first report to be printed.
    ChooseFile(FileOf(Reports[0]));

    for (const Report& r : Reports) {
        SCOPED_TRACE(r.name);
        const std::map<std::string, std::string> before = Files();
        Print(r);
        EXPECT_TRUE(tp.prompts.shown.empty())
            << tp.prompts.shown.front().request.text.toStdString();
        tp.prompts.shown.clear();
        // One file more, named after the report and holding it; the
        // earlier ones as they were.
        const std::map<std::string, std::string> after = Files();
        EXPECT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(test::ReadPdfInfo(QString::fromStdString(FileOf(r))).title.toStdString(),
                  std::string(r.name));
        for (const auto& [name, bytes] : before) {
            EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " replaced";
        }
    }
    EXPECT_EQ(Files().size(), std::size(Reports));

    // Again: each report asks before it replaces its file, with No as the
    // default, which keeps the file.
    const std::map<std::string, std::string> written = Files();
    for (const Report& r : Reports) {
        SCOPED_TRACE(r.name);
        Print(r);
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        const platform::ScriptedPrompts::Record& asked = tp.prompts.shown[0];
        EXPECT_EQ(asked.request.kind, platform::MsgKind::Confirmation);
        EXPECT_EQ(asked.request.text.toStdString(),
                  QDir::toNativeSeparators(QString::fromStdString(FileOf(r))).toStdString() +
                      " already exists.\r\nDo you want to replace it?");
        EXPECT_EQ(asked.request.buttons, platform::BtnYes | platform::BtnNo);
        EXPECT_EQ(asked.request.defaultButton, platform::BtnNo);
        EXPECT_EQ(asked.answer, platform::MsgResult::No);
        tp.prompts.shown.clear();
    }
    EXPECT_EQ(Files(), written);
}

} // namespace
} // namespace qen
