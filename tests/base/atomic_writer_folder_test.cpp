// ctest-labels: foundation reliability own-files save-folder noqt
// The folder a save writes into is the one its name led to when the save
// was opened: a folder on the way that is renamed, or replaced by a link
// or another folder while the file is written, sends nothing elsewhere;
// the save is refused, naming the folder, and leaves nothing behind, in the
// moved folder either.
#include <filesystem>
#include <string>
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

} // namespace
} // namespace qen
