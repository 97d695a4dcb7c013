// ctest-labels: foundation reliability own-files save-folder noqt
// The folder a save writes into is the one its name led to when the save
// was opened: a folder on the way that is renamed, or replaced by a link
// or another folder while the file is written, sends nothing elsewhere;
// the save is refused, naming the folder, and leaves nothing behind, in the
// moved folder either.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "support/TestEnv.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using Temporary = AtomicTextWriter::Temporary;
using test::FolderNames;

enum class Swap { Renamed, Link, Folder };

TEST(AtomicWriterFolder, AFolderMovedOrReplacedDuringTheSaveSendsNothingElsewhere)
{
    // What happens to top/box, or to top itself, between the checks of the
    // save's opening and its commit: renamed to a name ending in ".moved",
    // then a link to the same place below "private" (a folder the saver may
    // write and the one who swaps may not) or a new folder put in its place.
    struct Case {
        const char* what;
        const char* swapped; // below the test folder
        Swap swap;
    } cases[] = {
        {"renamed away", "top/box", Swap::Renamed},
        {"replaced by a link to another folder", "top/box", Swap::Link},
        {"replaced by another folder", "top/box", Swap::Folder},
        {"a folder above it replaced by a link", "top", Swap::Link},
    };
    for (const Temporary kind : {Temporary::Unnamed, Temporary::Named}) {
        SCOPED_TRACE(kind == Temporary::Named ? "named" : "unnamed where it may be");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            test::TempDir dir;
            const std::string target = dir.write("top/box/rec.VOR", "old\r\n");
            const std::string elsewhere = dir.write("private/box/rec.VOR", "private\r\n");
            const fs::path swapped = dir.path() / c.swapped;
            const fs::path moved = swapped.string() + ".moved";
            const fs::path movedBox = moved / fs::relative(dir.path() / "top/box", swapped);
            const fs::path linkTo =
                dir.path() / "private" / fs::relative(swapped, dir.path() / "top");

            AtomicTextWriter out;
            ASSERT_TRUE(out.Open(target, kind).ok);
            out.Append("new\r\n");
            fs::rename(swapped, moved);
            if (c.swap == Swap::Link)
                fs::create_directory_symlink(linkTo, swapped);
            if (c.swap == Swap::Folder)
                fs::create_directory(swapped);
            const FileStatus st = out.Commit();

            EXPECT_FALSE(st.ok);
            EXPECT_EQ(st.message, FolderChangedText(target, (dir.path() / "top/box").string()));
            EXPECT_EQ(test::ReadWholeFile(elsewhere), "private\r\n");
            EXPECT_EQ(FolderNames(dir.path() / "private/box"), std::vector<std::string>{"rec.VOR"});
            EXPECT_EQ(test::ReadWholeFile((movedBox / "rec.VOR").string()), "old\r\n");
            EXPECT_EQ(FolderNames(movedBox), std::vector<std::string>{"rec.VOR"});
            if (c.swap == Swap::Folder) {
                EXPECT_TRUE(FolderNames(swapped).empty());
            }
        }
    }
}

TEST(AtomicWriterFolder, SavesOfOneFileAtOnceAllGoThrough)
{
    // Two programs that share a folder save the same file at once (their
    // settings, at exit): one replaces it while the other judges it. That
    // save judges the new file and goes through; the file is one of theirs,
    // whole.
    test::TempDir dir;
    const std::string name = dir.write("shared.cfg", "0\r\n");
    std::vector<std::string> failures[2];
    const auto saves = [&](int who) {
        const std::string text(200, who == 0 ? 'a' : 'b');
        for (int k = 0; k < 300; ++k)
            if (const FileStatus st = WriteFileAtomic(name, text); !st.ok)
                failures[who].push_back(st.message);
    };
    std::thread other(saves, 1);
    saves(0);
    other.join();
    for (const auto& f : failures)
        EXPECT_TRUE(f.empty()) << f.size() << " saves refused, the first: " << f.front();
    std::string text;
    ASSERT_TRUE(ReadTextFile(name, text).ok);
    EXPECT_TRUE(text == std::string(200, 'a') || text == std::string(200, 'b'));
}

} // namespace
} // namespace qen
