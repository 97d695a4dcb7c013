// ctest-labels: foundation
#include <filesystem>

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/TestDoubles.h"
#include "support/TestEnv.h"

using namespace qen::platform;

// TestPlatform swaps the global accessors for scripted doubles, and Answer queues the replies they
// give in order.
TEST(PlatformDoubles, PromptsRecordAndAnswerAsScripted)
{
    TestPlatform tp;
    // Only one reply is queued, and Beep is not a prompt, so the Confirm below takes it; every
    // later prompt is unscripted.
    tp.prompts.Answer(MsgResult::No);
    prompts().Beep();
    EXPECT_EQ(prompts().Confirm("Do you wish to exit?"), MsgResult::No);
    // Unscripted: the box's affirmative button.
    EXPECT_EQ(prompts().Warning("Selected file is too short for AR Analysis!"), MsgResult::Ok);
    // With Retry as the only button, the unscripted answer has to be Retry.
    EXPECT_EQ(prompts().Show({MsgKind::Error, "Error", "Invalid entry!", BtnRetry}),
              MsgResult::Retry);
    // Unscripted with a default button: that one, as Enter presses it.
    EXPECT_EQ(prompts().Show({MsgKind::Confirmation, {}, "Replace it?", BtnYes | BtnNo, BtnNo}),
              MsgResult::No);

    // All four Show-style calls are recorded with their full request, while the beep only bumps
    // its own counter.
    ASSERT_EQ(tp.prompts.shown.size(), 4u);
    EXPECT_EQ(tp.prompts.beeps, 1);
    EXPECT_EQ(tp.prompts.shown[0].request.kind, MsgKind::Confirmation);
    EXPECT_EQ(tp.prompts.shown[0].request.buttons, unsigned(BtnYes | BtnNo));
    EXPECT_EQ(tp.prompts.shown[1].request.text, "Selected file is too short for AR Analysis!");
    EXPECT_EQ(tp.prompts.shown[2].request.caption, "Error");
}

TEST(PlatformDoubles, DoublesAreRemovedWithTheirScope)
{
    // Keep the accessor's target from before the scope so we can check it is restored afterwards.
    Prompts* before = &prompts();
    {
        TestPlatform tp;
        EXPECT_EQ(&prompts(), &tp.prompts);
        EXPECT_EQ(&fileDialogs(), &tp.files);
        EXPECT_EQ(&launcher(), &tp.launcher);
    }
    // Destroying TestPlatform puts back the previous implementation.
    EXPECT_EQ(&prompts(), before);
}

TEST(PlatformDoubles, FileDialogsPickThenCancel)
{
    TestPlatform tp;
    // Replies are consumed in order across Open and Save: first a pick reporting filter 1, then a
    // cancel.
    tp.files.Pick("/data/rec.VOR", 1);
    tp.files.Cancel();

    FileDialogRequest req;
    req.title = "Open";
    req.initialDir = "/data";
    req.filters = {"VOR files (*.vor *.VOR)", "Nexfin CSV files (*.csv)"};
    req.filterIndex = 2;
    const auto first = fileDialogs().Open(req);
    EXPECT_TRUE(first.accepted);
    EXPECT_EQ(first.fileName, "/data/rec.VOR");
    // The returned filter index comes from the script, not from the request's 2.
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_FALSE(fileDialogs().Save(req).accepted);
    EXPECT_FALSE(fileDialogs().Open(req).accepted); // nothing left: cancelled

    // The third, unscripted call is recorded too, so asked counts every call, not only the
    // scripted ones.
    ASSERT_EQ(tp.files.asked.size(), 3u);
    EXPECT_EQ(tp.files.asked[0].first, ScriptedFileDialogs::Kind::Open);
    EXPECT_EQ(tp.files.asked[0].second.filterIndex, 2);
    EXPECT_EQ(tp.files.asked[1].first, ScriptedFileDialogs::Kind::Save);

    // Folder has nothing scripted here and yields an empty path.
    EXPECT_TRUE(fileDialogs().Folder("Results", "/").isEmpty());
    tp.files.colours.push_back(QColor(Qt::red));
    // The queued colour wins over the initial colour passed in.
    EXPECT_EQ(fileDialogs().Colour(Qt::black), QColor(Qt::red));
}

TEST(PlatformDoubles, DialogRunnerDrivesTheDialog)
{
    TestPlatform tp;
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    // The handler runs in place of the real modal loop, so it can edit the dialog's widgets; its
    // return value becomes Run's result.
    tp.dialogs.Then([edit](QDialog& d) {
        edit->setText("60");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(dialogRunner().Run(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), "60");
    // With no handler left, the dialog counts as rejected.
    EXPECT_EQ(dialogRunner().Run(dialog), QDialog::Rejected);
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 2u);
    // The class name of each dialog run is recorded, including the unhandled one.
    EXPECT_EQ(tp.dialogs.shownClasses[0], "QDialog");
}

TEST(PlatformDoubles, LauncherSoundAndStorage)
{
    TestPlatform tp;
    EXPECT_TRUE(launcher().Start("/opt/qen/TAL", {"/data/my rec.VOR"}));
    ASSERT_EQ(tp.launcher.calls.size(), 1u);
    // The path with a space stays one argument.
    EXPECT_EQ(tp.launcher.calls[0].arguments, QStringList{"/data/my rec.VOR"});
    sound().Play("alert.wav");
    EXPECT_EQ(tp.sound.played.size(), 1u);

    tp.storage.readOnlyRoots = {"/media/cdrom"};
    EXPECT_TRUE(storage().IsReadOnlyLocation("/media/cdrom/rec.csv"));
    // The match respects path components, so cdrom2 is not inside cdrom.
    EXPECT_FALSE(storage().IsReadOnlyLocation("/media/cdrom2/rec.csv"));
}

TEST(PlatformQt, StorageSeesReadOnlyFolder)
{
    qen::test::TempDir dir;
    const std::string file = dir.write("rec.csv", "x");
    QtStorage real;
    EXPECT_FALSE(real.IsReadOnlyLocation(QString::fromStdString(file)));
    // A folder nobody may write counts, for root as well.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    // Both a file in the folder and the folder itself count as read-only.
    EXPECT_TRUE(real.IsReadOnlyLocation(QString::fromStdString(file)));
    EXPECT_TRUE(real.IsReadOnlyLocation(QString::fromStdString(dir.str())));
    // Restore write access so the temporary folder can be removed.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

TEST(PlatformQt, BusyCursorNests)
{
    // Depth counts the BusyCursor objects alive now.
    EXPECT_EQ(BusyCursor::Depth(), 0);
    {
        BusyCursor a;
        BusyCursor b;
        EXPECT_EQ(BusyCursor::Depth(), 2);
    }
    // Each destructor undoes one level, and the count goes back to zero only when the last one is
    // gone.
    EXPECT_EQ(BusyCursor::Depth(), 0);
}
