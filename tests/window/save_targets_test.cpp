// ctest-labels: statistics-window opening reliability data-fixes faithful save-folder
// What a save does to the file and folder it writes into, through the real
// commands: the Statistics window's Save As (a results file), the main
// window's Save As (the recording), Save RRI as BMP File and a report printed
// to a file. A write-protected file is refused with a message and kept, a
// refusal names the file once, a name as long as a file name may be saves,
// and temporaries an ended save left in the folder go.
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QPrintPreviewWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "statistics/forms/TStatForm.h"
#include "support/PdfTools.h"
#include "support/WindowTestFixture.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

class SaveTargets : public test::WindowTest
{
  public:
    // The commands below run from lambdas.
    using WindowTest::form;
    using WindowTest::tp;

    // The commands, each saving into the file the dialog is given.
    struct Command {
        const char* name;
        std::function<void(SaveTargets&)> run;
    };
    static std::vector<Command> Commands()
    {
        return {
            {"Save As of the recording",
             [](SaveTargets& t) { t.form->action("FileSaveAsItem")->trigger(); }},
            {"Save RRI as BMP File",
             [](SaveTargets& t) { t.form->action("SaveAsBMP1")->trigger(); }},
            {"Save As of the Statistics window",
             [](SaveTargets& t) { t.InStatistics("sbSaveAs"); }},
        };
    }
    // The report printed to a file too, as the printer set-up may choose,
    // with Print and from the preview (whose Print asks for the file in a
    // dialog of its own, then prints).
    static std::vector<Command> CommandsWithPrint()
    {
        std::vector<Command> commands = Commands();
        commands.push_back({"Print of the Statistics window to a file", [](SaveTargets& t) {
                                const test::PrinterToFile printer(
                                    t.tp.files.picks.front().fileName);
                                t.tp.files.picks.clear();
                                t.InStatistics("sbprint");
                            }});
        commands.push_back(
            {"Print from the Statistics window's preview to a file", [](SaveTargets& t) {
                 const test::PrinterToFile printer(t.tp.files.picks.front().fileName);
                 t.tp.files.picks.clear();
                 t.tp.dialogs.Then([](QDialog& d) {
                     auto* preview = d.findChild<QPrintPreviewWidget*>();
                     EXPECT_NE(preview, nullptr);
                     if (preview)
                         preview->print();
                     return int(QDialog::Accepted);
                 });
                 t.InStatistics("sbPreview");
             }});
        return commands;
    }
    void Save(const Command& c, const std::string& file)
    {
        tp.files.Pick(QString::fromStdString(file));
        c.run(*this);
        Settle();
    }
    // Clicks a button of the Statistics window, opened from the time-domain
    // view and left for it again.
    void InStatistics(const char* button)
    {
        auto* w = OpenWithButton<TStatForm>(1);
        ASSERT_NE(w, nullptr);
        Click(w->toolButton(QString::fromLatin1(button)));
        Click(w->windowButton(0));
    }

    // The error boxes shown (printing over a file asks first).
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const auto& r : tp.prompts.shown)
            if (r.request.kind == platform::MsgKind::Error)
                out.push_back(r.request.text.toStdString());
        return out;
    }
    static unsigned Mode(const std::string& file)
    {
        struct stat st {
        };
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (IsWriterTemporary(e.path().filename().string()))
                out.push_back(e.path().filename().string());
        return out;
    }
};

} // namespace

TEST_F(SaveTargets, AWriteProtectedFileIsRefusedWithAMessageAndKept)
{
    LoadFixture();
    const std::vector<Command> commands = CommandsWithPrint();
    for (size_t k = 0; k < commands.size(); ++k) {
        const Command& c = commands[k];
        SCOPED_TRACE(c.name);
        tp.prompts.shown.clear();
        // A name of its own: a report printed again to the file it was
        // printed to goes to a file named after it.
        const std::string file =
            dir.write("protected" + std::to_string(k) + ".txt", "the old bytes\r\n");
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read |
                                  fs::perms::others_read); // 0444
        Save(c, file);
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(NotWritableText(file)), std::string::npos) << errors[0];
        EXPECT_EQ(test::ReadWholeFile(file), "the old bytes\r\n");
        EXPECT_EQ(Mode(file), 0444u);
        EXPECT_TRUE(Temporaries().empty());
        // Once the user allows it, the same command replaces it.
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        tp.prompts.shown.clear();
        Save(c, file);
        EXPECT_TRUE(Errors().empty());
        EXPECT_NE(test::ReadWholeFile(file), "the old bytes\r\n");
        EXPECT_EQ(Mode(file), 0644u);
        fs::remove(file);
    }
}

TEST_F(SaveTargets, ARefusalNamesTheFileOnce)
{
    LoadFixture();
    // Targets the writer refuses whoever saves, root too.
    struct Target {
        const char* name;
        std::function<std::string(const std::string&)> make;
    };
    const Target targets[] = {
        {"write-protected",
         [this](const std::string& name) {
             const std::string file = dir.write(name, "the old bytes\r\n");
             fs::permissions(file, fs::perms::owner_read); // 0400
             return file;
         }},
        {"fifo",
         [this](const std::string& name) {
             const std::string file = File(name);
             EXPECT_EQ(::mkfifo(file.c_str(), 0644), 0);
             return file;
         }},
    };
    const std::vector<Command> commands = CommandsWithPrint();
    for (size_t k = 0; k < commands.size(); ++k) {
        SCOPED_TRACE(commands[k].name);
        for (const Target& target : targets) {
            SCOPED_TRACE(target.name);
            tp.prompts.shown.clear();
            const std::string file =
                target.make(std::string(target.name) + std::to_string(k) + ".txt");
            Save(commands[k], file);
            const std::vector<std::string> errors = Errors();
            ASSERT_EQ(errors.size(), 1u);
            size_t named = 0;
            for (size_t at = errors[0].find(file); at != std::string::npos;
                 at = errors[0].find(file, at + file.size()))
                ++named;
            EXPECT_EQ(named, 1u) << errors[0];
            EXPECT_TRUE(Temporaries().empty());
        }
    }
}

TEST_F(SaveTargets, ANameAsLongAsAFileNameMaySaves)
{
    LoadFixture();
    for (const Command& c : Commands()) {
        SCOPED_TRACE(c.name);
        tp.prompts.shown.clear();
        // 255 bytes, the limit of a file name; twice, the second a replacement.
        std::string name(255, 'r');
        name.replace(251, 4, ".txt");
        const std::string file = File(name);
        for (int save = 0; save < 2; ++save) {
            Save(c, file);
            EXPECT_TRUE(tp.prompts.shown.empty());
            EXPECT_GT(fs::file_size(file), 100u);
        }
        EXPECT_TRUE(Temporaries().empty());
        fs::remove(file);
    }
}

TEST_F(SaveTargets, StaleTemporariesOfTheFolderGoAtASave)
{
    LoadFixture();
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Command& c : Commands()) {
        SCOPED_TRACE(c.name);
        // Left by saves of other files that were ended: one of them with
        // the mode of a target nobody may read.
        const std::string other = dir.write(".qen-save-k3j9x0a1b2c3d.tmp", "half a save");
        const std::string unreadable = dir.write(".qen-save-00abc12300000.tmp", "half a save");
        fs::permissions(unreadable, fs::perms::owner_write); // 0200
        // The user's own, of a name like the temporaries of other programs.
        const std::string mine = dir.write("notes.txt.~original", "the user's copy");
        for (const std::string& f : {other, unreadable, mine})
            fs::last_write_time(f, hourAgo);
        // One a save is writing right now.
        const std::string fresh = dir.write(".qen-save-7fresh0000000.tmp", "being written");
        Save(c, File("saved.txt"));
        EXPECT_TRUE(tp.prompts.shown.empty());
        EXPECT_FALSE(fs::exists(other));
        EXPECT_FALSE(fs::exists(unreadable));
        EXPECT_TRUE(fs::exists(fresh));
        EXPECT_EQ(test::ReadWholeFile(mine), "the user's copy");
        fs::remove(fresh);
    }
}
