// ctest-labels: settings noqt
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/IniDocument.h"
#include "support/TestEnv.h"

using namespace qen;

namespace
{

// Sample mixes the cases the tests need: CR LF ends, a blank line and a comment line between
// sections, spaces around the "=" and after a value, and two sections whose extension keys differ
// only in spelling.
const std::string Sample = "[settings]\r\n"
                           "savesett.=1\r\n"
                           "\r\n"
                           "; folders\r\n"
                           "[System]\r\n"
                           "Data directory=/home/u/data\r\n"
                           "Results directory = /home/u/results \r\n"
                           "default format=3\r\n"
                           "[Text Format]\r\n"
                           "file exstension=txt\r\n"
                           "[Finometer Format]\r\n"
                           "file extension=OUT\r\n"
                           "MBP=1\r\n";

} // namespace

TEST(IniDocument, LooksUpSectionsAndKeysWhateverTheirCase)
{
    IniDocument ini;
    ini.Parse(Sample);
    // Section and key names are matched without regard to case, so "system" and "DATA DIRECTORY"
    // find "[System]" and "Data directory".
    EXPECT_EQ(ini.ReadString("system", "DATA DIRECTORY", "?"), "/home/u/data");
    // The stored key "Results directory " is still found by "Results directory", and the value is
    // read without its surrounding spaces.
    EXPECT_EQ(ini.ReadString("System", "Results directory", "?"), "/home/u/results");
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "Savesett.", -1), 1);
    EXPECT_TRUE(ini.ReadBool("finometer format", "mbp", false));
    // The two extension keys are different keys in different sections.
    EXPECT_EQ(ini.ReadString("Text Format", "file exstension", "?"), "txt");
    EXPECT_FALSE(ini.ValueExists("Text Format", "file extension"));
    EXPECT_EQ(ini.ReadString("Finometer Format", "file extension", "?"), "OUT");
    EXPECT_FALSE(ini.ValueExists("Finometer Format", "file exstension"));
    // A key of another section is not found; a comment is no key.
    EXPECT_FALSE(ini.ValueExists("settings", "default format"));
    EXPECT_FALSE(ini.ValueExists("settings", "; folders"));
    EXPECT_EQ(ini.ReadInteger("System", "missing", 42), 42);
}

TEST(IniDocument, ReadsNumbersAndBooleans)
{
    IniDocument ini;
    // Each value tests one parse rule: a sign, trailing junk, an empty value, and numbers and
    // words for booleans.
    ini.Parse("[s]\nint=-17\nbad=12x\nempty=\non=1\noff=0\ntwo=2\nword=true\nno=false\njunk=yes\n");
    EXPECT_EQ(ini.ReadInteger("s", "int", 0), -17);
    // "12x" is not a whole integer, so the default 5 comes back, just as the empty value gives 6.
    EXPECT_EQ(ini.ReadInteger("s", "bad", 5), 5);
    EXPECT_EQ(ini.ReadInteger("s", "empty", 6), 6);
    EXPECT_TRUE(ini.ReadBool("s", "on", false));
    EXPECT_FALSE(ini.ReadBool("s", "off", true));
    // Any nonzero number counts as true, not only 1.
    EXPECT_TRUE(ini.ReadBool("s", "two", false));
    EXPECT_TRUE(ini.ReadBool("s", "word", false));
    EXPECT_FALSE(ini.ReadBool("s", "no", true));
    // "yes" is neither a number nor true or false, so both calls return their default; that is why
    // the results differ.
    EXPECT_TRUE(ini.ReadBool("s", "junk", true));
    EXPECT_FALSE(ini.ReadBool("s", "junk", false));
}

TEST(IniDocument, UnchangedDocumentWritesTheSameBytes)
{
    // The four texts cover CR LF ends, LF ends with no end on the last line, bytes before the
    // first section, and line ends mixed within one file.
    for (const std::string& text :
         {Sample, std::string("[a]\nk=v\n\n[b]\nx=1"), std::string("\xEF\xBB\xBF[a]\r\nk=v\r\n"),
          std::string("[a]\r\nk=v\nm=w\r\n")}) {
        IniDocument ini;
        ini.Parse(text);
        EXPECT_EQ(ini.Text(), text);
        // Parse alone never marks the document as changed.
        EXPECT_FALSE(ini.Modified());
    }
}

TEST(IniDocument, WritesKeepOrderSpellingAndLineEnds)
{
    IniDocument ini;
    ini.Parse(Sample);
    // The line keeps its own spelling "Results directory " and its key-side space; only the text
    // after "=" is replaced, so the old trailing space goes too.
    ini.WriteString("SYSTEM", "results DIRECTORY", "/tmp/r");
    ini.WriteBool("Finometer Format", "MBP", false);
    ini.WriteInteger("system", "default format", 5);
    // The new key lands after "default format", the last key of [System], and before [Text
    // Format].
    ini.WriteString("System", "screen", "2");      // new key: after the section's last key
    ini.WriteBool("Markers", "show", true);        // new section: at the end
    // Rewriting an equal value leaves the line untouched, and Modified is true here only because
    // of the writes above.
    ini.WriteString("settings", "savesett.", "1"); // same value: no change
    EXPECT_TRUE(ini.Modified());

    const std::string expected = "[settings]\r\n"
                                 "savesett.=1\r\n"
                                 "\r\n"
                                 "; folders\r\n"
                                 "[System]\r\n"
                                 "Data directory=/home/u/data\r\n"
                                 "Results directory =/tmp/r\r\n"
                                 "default format=5\r\n"
                                 "screen=2\r\n"
                                 "[Text Format]\r\n"
                                 "file exstension=txt\r\n"
                                 "[Finometer Format]\r\n"
                                 "file extension=OUT\r\n"
                                 "MBP=0\r\n"
                                 "[Markers]\r\n"
                                 "show=1\r\n";
    EXPECT_EQ(ini.Text(), expected);
}

TEST(IniDocument, NewLinesFollowTheFileStyle)
{
    IniDocument lf;
    lf.Parse("[a]\nk=v"); // LF file whose last line has no end
    lf.WriteString("a", "n", "1");
    lf.WriteString("b", "m", "2");
    // The added lines take the file's LF, and "k=v" gains an LF so that "n=1" starts a line of its
    // own.
    EXPECT_EQ(lf.Text(), "[a]\nk=v\nn=1\n[b]\nm=2\n");

    IniDocument fresh; // a new document writes CR LF
    fresh.WriteInteger("settings", "savesett.", 0);
    // With no text parsed, writing a key first adds its section header.
    EXPECT_EQ(fresh.Text(), "[settings]\r\nsavesett.=0\r\n");

    // New sections go before trailing blank lines (a padded template copy).
    IniDocument padded;
    padded.Parse("[a]\r\nk=v\r\n\r\n\r\n\r\n");
    padded.WriteString("b", "x", "1");
    // The three blank lines stay at the end, after the new section.
    EXPECT_EQ(padded.Text(), "[a]\r\nk=v\r\n[b]\r\nx=1\r\n\r\n\r\n\r\n");

    // A value cannot break its line.
    IniDocument ini;
    ini.WriteString("a", "k", "one\r\ntwo");
    // CR and LF each become a space, so "one\r\ntwo" reads back as "one  two" with two spaces.
    EXPECT_EQ(ini.ReadString("a", "k", ""), "one  two");
    // Two lines result: the new section header and the one key line.
    EXPECT_EQ(ini.LineCount(), 2);
}

TEST(IniDocument, SavesOnlyWhenAskedAndInOneStep)
{
    test::TempDir dir;
    const std::string path = dir.write("sys.cfg", Sample);
    {
        IniDocument ini;
        ASSERT_TRUE(ini.Load(path));
        ini.WriteString("System", "Data directory", "/elsewhere");
        // Destroyed without Save(): the file stays as it was.
    }
    EXPECT_EQ(test::ReadWholeFile(path), Sample);

    IniDocument ini;
    ASSERT_TRUE(ini.Load(path));
    ini.WriteString("System", "Data directory", "/elsewhere");
    std::string error;
    ASSERT_TRUE(ini.Save(&error)) << error;
    // A successful Save clears the changed flag.
    EXPECT_FALSE(ini.Modified());
    IniDocument again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(again.ReadString("System", "Data directory", ""), "/elsewhere");
    // The saved bytes are exactly the in-memory text.
    EXPECT_EQ(again.Text(), ini.Text());
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);

    IniDocument missing;
    EXPECT_FALSE(missing.Load(dir.str() + "/none.cfg"));
    // A failed Load still records the path and leaves the document empty, so a later Save would
    // create that file.
    EXPECT_EQ(missing.Path(), dir.str() + "/none.cfg");
    EXPECT_EQ(missing.LineCount(), 0);
}

TEST(IniDocument, FailedSaveLeavesNoTrace)
{
    namespace fs = std::filesystem;
    test::TempDir dir;
    IniDocument ini;
    ini.Parse(Sample);
    ini.WriteString("System", "Data directory", "/elsewhere");

    // A folder that does not exist.
    ini.SetPath(dir.str() + "/no/such/folder/sys.cfg");
    std::string error;
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_FALSE(error.empty());
    // A failed Save keeps the changed flag, so the edits can still be saved elsewhere.
    EXPECT_TRUE(ini.Modified());

    // The name is taken by a folder with content: the rename fails, the
    // folder is untouched and the temporary file is gone.
    dir.write("taken/inner.txt", "keep");
    ini.SetPath(dir.str() + "/taken");
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_EQ(test::ReadWholeFile(dir.str() + "/taken/inner.txt"), "keep");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    // The one entry is the "taken" folder itself.
    EXPECT_EQ(entries, 1);
}

TEST(IniDocument, SplitLinesKeepsEachLineEnd)
{
    std::vector<std::string> lines, ends;
    // After "b" the "\n" ends that line and the following "\r\n" ends an empty line; the last line
    // "c" has no end and gets "".
    SplitLines("a\r\nb\n\r\nc", lines, &ends);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"\r\n", "\n", "\r\n", ""}));
    // Empty input yields no lines at all, not one empty line.
    SplitLines("", lines, &ends);
    EXPECT_TRUE(lines.empty());
    // A final line end does not open an empty line after it.
    SplitLines("x\n", lines, &ends);
    EXPECT_EQ(lines, (std::vector<std::string>{"x"}));
}
