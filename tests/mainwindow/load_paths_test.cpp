// ctest-labels: robustness opening
// Every way a recording is opened checks it alike, and a load never writes
// into the program folder.
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

#include "base/NumText.h"
#include "mainwindow/ExForm.h"
#include "mainwindow/FileOpening.h"
#include "mainwindow/ProgramRegistry.h"
#include "mainwindow/TMainForm.h"
#include "platform/Registry.h"
#include "platform/TestDoubles.h"
#include "recording/IHRdelf.h"
#include "recording/OpenCheck.h"
#include "recording/WorkFolder.h"
#include "state/Variable.h"
#include "support/TestEnv.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using platform::MsgKind;

// Builds n recording lines of five fields: running time, interval rr, a value cycling from 120 to
// 126, then the fixed 90 and 75. With rr 1000 the times run 1000, 2000 and so on, and the third
// field returns to 120 at the eighth line because i % 7 wraps.
std::string VorText(int n, const char* end = "\r\n", double rr = 1000)
{
    std::string s;
    double t = 0;
    for (int i = 0; i < n; ++i) {
        t += rr;
        s += FormatFixed(t, 2) + " " + FormatFixed(rr, 2) + " " + FormatFixed(120 + i % 7, 4) +
             " 90 75" + end;
    }
    return s;
}

// Encodes ASCII text as UTF-16 little-endian with its byte-order mark, so "ab" becomes FF FE 61 00
// 62 00.
std::string Utf16(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

// Each test gets an empty prog folder as ProgramDir and the temporary folder as the results
// folder, so any write into the program folder would show up.
struct LoadPaths : testing::Test {
    test::TempDir dir;
    std::unique_ptr<platform::TestPlatform> platform;
    std::unique_ptr<TMainForm> form;
    FileOpening* op = nullptr;

    void SetUp() override
    {
        ResetGlobals();
        ApplyBuildFlavour('c');
        ClearConverters();
        DestroyExForm();
        SaveRecentFileList({});
        fs::create_directories(dir.path() / "prog");
        ProgramDir = (dir.path() / "prog").string();
        ResultsDir = dir.str();
        DefaultFormat = 1;
        platform = std::make_unique<platform::TestPlatform>();
        form = std::make_unique<TMainForm>();
        // The opener works on the form and its time view; a test that needs a fresh opener builds
        // its own on the same form.
        op = new FileOpening(form.get(), form->timeView());
    }
    void TearDown() override
    {
        form.reset();
        DestroyExForm();
        platform.reset();
        SaveRecentFileList({});
        ResetGlobals();
    }
    size_t NoticesShown() const { return platform->dialogs.shownClasses.size(); }
    // Collects the texts of Error prompts only; notices shown as dialogs are counted by
    // NoticesShown instead.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const auto& r : platform->prompts.shown)
            if (r.request.kind == MsgKind::Error)
                out.push_back(r.request.text.toStdString());
        return out;
    }
};

TEST_F(LoadPaths, TheTenLineCheckHoldsForCommandLineAndRecentFiles)
{
    const std::string good = dir.write("good.VOR", VorText(10));
    const std::string nine = dir.write("nine.VOR", VorText(9));
    ASSERT_TRUE(op->LoadFromCommandLine({QString::fromStdString(good)}));
    ASSERT_EQ(DataFileName, good);

    // From the command line: the example-file notice, nothing loaded.
    EXPECT_FALSE(op->LoadFromCommandLine({QString::fromStdString(nine)}));
    // Nine lines fail the ten-line check, so the TExForm notice appears and the earlier recording
    // stays loaded.
    ASSERT_EQ(NoticesShown(), 1u);
    EXPECT_EQ(platform->dialogs.shownClasses[0], QStringLiteral("qen::TExForm"));
    EXPECT_EQ(ExFormInstance().Label1->text().toStdString(),
              "Selected file is not a Quilmeria VOR format compatible file.");
    EXPECT_EQ(DataFileName, good);

    // From the recent files: the same; the file stays in the list.
    std::vector<std::string> recent = {nine, good};
    // A new FileOpening reads this saved list, and its first menu action is the nine-line file.
    // The refusal leaves that file in the list and raises no error prompt.
    SaveRecentFileList({QString::fromStdString(nine), QString::fromStdString(good)});
    FileOpening again(form.get(), form->timeView());
    ASSERT_EQ(again.RecentFiles(), recent);
    again.RecentFilesMenu()->actions()[0]->trigger();
    EXPECT_EQ(NoticesShown(), 2u);
    EXPECT_EQ(DataFileName, good);
    EXPECT_EQ(again.RecentFiles(), recent);
    EXPECT_TRUE(Errors().empty());

    // A recording written by another program passes the same way it loads.
    for (const std::string& bytes : {VorText(10, "\r"), Utf16(VorText(10))}) {
        // CR-only line ends and UTF-16 text both pass the check and load, and ten lines give
        // BeatLast 9.
        const std::string other = dir.write("other.VOR", bytes);
        EXPECT_TRUE(VorCheckPasses(other));
        EXPECT_TRUE(op->LoadFromCommandLine({QString::fromStdString(other)}));
        EXPECT_EQ(DataFileName, other);
        EXPECT_EQ(BeatSeries.BeatLast, 9);
    }
    EXPECT_EQ(NoticesShown(), 2u);
}

TEST_F(LoadPaths, ARefusedRecordingSaysWhyAndKeepsThePreviousOne)
{
    const std::string good = dir.write("good.VOR", VorText(40));
    ASSERT_TRUE(op->HistoryListClick(QString::fromStdString(good)));
    // Intervals of 0.85 are refused with an error saying they are not in milliseconds, and the
    // forty-line recording stays loaded.
    const std::string seconds = dir.write("seconds.VOR", VorText(40, "\r\n", 0.85));
    EXPECT_FALSE(op->HistoryListClick(QString::fromStdString(seconds)));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("seems not to be in milliseconds"), std::string::npos)
        << Errors()[0];
    EXPECT_EQ(DataFileName, good);
    EXPECT_EQ(BeatSeries.BeatLast, 39);
}

TEST_F(LoadPaths, AProgramFolderThatCannotBeWrittenStillLoads)
{
    // A folder below a plain file cannot be written, not even by root.
    const std::string blocker = dir.write("file", "x");
    const std::string rec = dir.write("rec.VOR", VorText(60));
    // The first ProgramDir lies under a plain file and the second is the empty prog folder; both
    // must give the same resampled count and no errors.
    for (const std::string& programDir : {blocker + "/prog", (dir.path() / "prog").string()}) {
        SCOPED_TRACE(programDir);
        ProgramDir = programDir;
        ASSERT_TRUE(op->HistoryListClick(QString::fromStdString(rec))) << Errors().front();
        EXPECT_EQ(Resampled.ResCount, 116);
        EXPECT_TRUE(Errors().empty());
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "prog")) << "nothing is written to the program folder";
    // The working folder of the program keeps nothing after the load.
    ASSERT_FALSE(ProcessWorkFolder().empty());
    EXPECT_TRUE(fs::is_empty(ProcessWorkFolder()));
}

} // namespace
} // namespace qen
