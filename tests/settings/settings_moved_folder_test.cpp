// ctest-labels: convert-fixes settings data-fixes
// A program folder that was used and then copied or moved elsewhere: its
// results and data folders inside it go along, those the user chose
// elsewhere stay where they are.
#include <filesystem>
#include <fstream>
#include <string>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/IniDocument.h"
#include "import/UserInput.h"
#include "mainwindow/TMainForm.h"
#include "platform/Services.h"
#include "platform/TestDoubles.h"
#include "settings/SettingsFiles.h"
#include "settings/SystemSettings.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "window/AnalysisWindow.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// The save dialog of a user who types a name and saves into the folder the
// dialog opens in.
class SaveWhereItOpens final : public platform::FileDialogs
{
  public:
    // Open, Folder and Colour return default results; the tests here only drive Save, so these are
    // never expected to be called.
    platform::FileDialogResult Open(const platform::FileDialogRequest&) override { return {}; }
    platform::FileDialogResult Save(const platform::FileDialogRequest& request) override
    {
        // Each Save call records the folder the dialog was asked to open in, in call order, so the
        // test can check that Save As starts in the program folder's QENsamples.
        opened.push_back(request.initialDir.toStdString());
        // The returned path joins that starting folder with a fixed file name, so the file is
        // written exactly where the dialog opened and the test knows what name to look for.
        return {true, QDir(request.initialDir).filePath(QStringLiteral("rest statistics.txt")), 1};
    }
    QString Folder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> Colour(const QColor&) override { return std::nullopt; }
    std::vector<std::string> opened;
};

// Builds 300 CRLF-ended lines of five blank-separated numbers. The first number grows by 850 per
// line (850, 1700, … 255000), and the third cycles through 118..124 by i % 7 (i = 1 gives 119).
// One line per beat, so the tests expect BeatLast + 1 to be 300.
std::string Recording()
{
    std::string vor;
    for (int i = 1; i <= 300; ++i)
        vor += std::to_string(i * 850) + " 850 " + std::to_string(118 + i % 7) + " 92 76\r\n";
    return vor;
}

// Starts the program on folder, opens the example recording through the Open
// dialog and leaves it as a user does; the settings are saved at the exit.
void UseOnce(const fs::path& folder)
{
    // Program state lives in globals such as BeatSeries and ProgramDir; resetting them first keeps
    // values from an earlier run out of this one.
    ResetGlobals();
    platform::TestPlatform tp;
    TMainForm form;
    // The second argument is the folder the program starts from; the folders in the settings are
    // resolved against it.
    form.FormCreate('c', QString::fromStdString(folder.string()));
    form.show();
    // Sets the file that the next Open dialog answers with, so FileOpen reads the recording
    // without a user.
    tp.files.Pick(QString::fromStdString((folder / "QENsamples" / "rest.VOR").string()), 1);
    form.FileOpen();
    ASSERT_EQ(BeatSeries.BeatLast + 1, 300);
    form.close();
    // An empty prompt list means the whole run, exit included, showed no message, settings
    // problems among them.
    ASSERT_TRUE(tp.prompts.shown.empty());
}

// Clears the registry before and after each test, so nothing an earlier test stored there is read
// by this one.
class MovedProgramFolder : public test::GlobalsTest
{
  protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        test::ClearRegistry();
    }
    void TearDown() override
    {
        test::ClearRegistry();
        GlobalsTest::TearDown();
    }
    // Every program folder of a test is laid out under this temporary folder.
    test::TempDir root;
};

} // namespace

TEST_F(MovedProgramFolder, ResultsAreSavedInTheFolderTheProgramStartsFrom)
{
    // Two passes. Copying leaves the old folder in place, so writing into it would go unnoticed
    // without the check further down. Moving removes it.
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "copied");
        // Each pass uses its own folder names, so the second pass does not meet the first pass's
        // files under root.
        const fs::path used = root.path() / (moved ? "QEN moved" : "QEN");
        const fs::path now = root.path() / (moved ? "elsewhere" : "Copy of QEN");
        fs::create_directories(used / "QENsamples");
        test::LayOutProgramFolder(used);
        // Binary mode keeps the \r\n line ends of Recording exactly as built.
        std::ofstream(used / "QENsamples" / "rest.VOR", std::ios::binary) << Recording();
        UseOnce(used);

        if (moved) {
            fs::create_directories(now);
            // rename moves the whole tree to now/QEN: the program folder keeps its name but gets a
            // new parent.
            fs::rename(used, now / "QEN");
        } else {
            // A recursive copy makes now itself the program folder, under another name, while used
            // stays where it was.
            fs::copy(used, now, fs::copy_options::recursive);
        }
        // The folder the next start runs from: now/QEN after a move, now after a copy.
        const fs::path folder = moved ? now / "QEN" : now;

        // The next start, from the copy or the new place.
        ResetGlobals();
        platform::TestPlatform tp;
        SaveWhereItOpens saveDialog;
        // saveDialog is handed to ScopedServices so that the Save As click below reaches it and
        // records its starting folder.
        platform::ScopedServices saving(nullptr, &saveDialog);
        TMainForm form;
        form.FormCreate('c', QString::fromStdString(folder.string()));
        form.show();
        // All three folders must follow the new place, although the settings were saved while the
        // program ran from used.
        EXPECT_EQ(ProgramDir, folder.string());
        EXPECT_EQ(ResultsDir, (folder / "QENsamples").string());
        EXPECT_EQ(DataDir, (folder / "QENsamples").string());

        // The recording is opened from a command-line argument, so no Open dialog is involved in
        // this pass.
        form.LoadCommandLine(
            {QString::fromStdString((folder / "QENsamples" / "rest.VOR").string())});
        ASSERT_EQ(BeatSeries.BeatLast + 1, 300);
        // windowButton(1) opens the statistics window; it must be the only MDI subwindow
        // afterwards.
        test::ClickAtPlace(form.windowButton(1)); // Statistics
        const auto windows = form.mdiArea()->subWindowList();
        ASSERT_EQ(windows.size(), 1);
        auto* w = qobject_cast<TAnalysisWindow*>(windows[0]->widget());
        ASSERT_NE(w, nullptr);
        // Save As must ask the dialog exactly once, starting in the results folder.
        test::ClickAtPlace(w->toolButton(QStringLiteral("sbSaveAs")));

        ASSERT_EQ(saveDialog.opened.size(), 1u);
        EXPECT_EQ(saveDialog.opened[0], (folder / "QENsamples").string());
        EXPECT_TRUE(fs::exists(folder / "QENsamples" / "rest statistics.txt"));
        // Only the copy pass still has used; there the file must not have gone into the old
        // results folder.
        if (!moved) {
            EXPECT_FALSE(fs::exists(used / "QENsamples" / "rest statistics.txt"));
        }
        EXPECT_TRUE(tp.prompts.shown.empty());
        // Mode 1 is the exit mode that writes the settings file back as it was read, changing only
        // its savesett. line (see the system settings tests).
        SaveSettingsMode = 1;
    }
}

TEST_F(MovedProgramFolder, FoldersInsideTheProgramFolderGoAlongOthersStay)
{
    // results is stored while ProgramDir is /p/QEN, and readBack is what a read gives once
    // ProgramDir is /q/QEN copy. A folder equal to or below the program folder is moved onto the
    // new one, and its trailing slash is dropped ("/p/QEN/QENsamples/2024/" becomes "/q/QEN
    // copy/QENsamples/2024"). Any other folder is kept as stored, even "/p/QEN2/…", whose text
    // only begins like the program folder's, and the parent "/p".
    struct Case {
        const char* name;
        std::string results;  // when the program ran from /p/QEN
        std::string readBack; // at the next start, from /q/QEN copy
    } cases[] = {
        {"the examples", "/p/QEN/QENsamples", "/q/QEN copy/QENsamples"},
        {"a folder below them", "/p/QEN/QENsamples/2024/", "/q/QEN copy/QENsamples/2024"},
        {"the program folder itself", "/p/QEN", "/q/QEN copy"},
        {"a folder of the user", "/home/user/results", "/home/user/results"},
        {"a folder beside it", "/p/QEN2/results", "/p/QEN2/results"},
        {"the folder above it", "/p", "/p"},
    };
    // Globals are reset before the store and again before the read, so only the text taken from
    // SystemIni() carries the value across.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        ProgramDir = "/p/QEN";
        ResultsDir = c.results;
        StoreShutdownSettings(); // as the exit stores it
        const std::string text = SystemIni().Text();

        ResetGlobals();
        // Changing ProgramDir before the read is the point of each case: stored folders are
        // resolved against the folder the program now starts from.
        ProgramDir = "/q/QEN copy";
        IniDocument ini;
        ini.Parse(text);
        // ReadSystemKeys takes the parsed document, so these cases need no files on disk.
        ReadSystemKeys(ini);
        EXPECT_EQ(ResultsDir, c.readBack);
    }
}

// The old program folder /old/QEN does not exist. A stored folder that does not exist but names
// something below the old program folder ("/old/QEN/QENsamples/2024/") lands in the same place
// under now. A folder that exists is kept, and so is one that does not exist and names nothing
// under the program folder.
TEST_F(MovedProgramFolder, AbsoluteFoldersOfAnOlderBuildFindTheirPlaceInTheProgramFolder)
{
    // An older build stored every folder absolute; its program folder was
    // /old/QEN and is now root/QEN copy.
    const fs::path now = root.path() / "QEN copy";
    fs::create_directories(now / "QENsamples" / "2024");
    fs::create_directories(root.path() / "mine");
    // now/results exists, yet "/old/results/2019" is still expected back unchanged.
    fs::create_directories(now / "results");
    struct Case {
        const char* name;
        std::string stored;
        fs::path readBack;
    } cases[] = {
        {"the examples", "/old/QEN/QENsamples", now / "QENsamples"},
        {"a folder below them", "/old/QEN/QENsamples/2024/", now / "QENsamples" / "2024"},
        {"a folder of the user that is there", (root.path() / "mine").string(),
         root.path() / "mine"},
        {"a folder that is gone and names none inside", "/old/results/2019", "/old/results/2019"},
        {"a folder of the user's away for a while", "/media/usb/results", "/media/usb/results"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        ProgramDir = now.string();
        IniDocument ini;
        // Both keys get the same stored value, so the data and results folders are checked against
        // one rule.
        ini.Parse("[System]\r\nData directory=" + c.stored + "\r\nResults directory=" + c.stored +
                  "\r\n");
        ReadSystemKeys(ini);
        EXPECT_EQ(ResultsDir, c.readBack.string());
        EXPECT_EQ(DataDir, c.readBack.string());
    }
}
