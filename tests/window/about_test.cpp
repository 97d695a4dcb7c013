// ctest-labels: startup
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "platform/TestDoubles.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "window/About.h"

using namespace qen;

using AboutBox = test::GlobalsTest;

TEST_F(AboutBox, ShowsIdentityAndMemory)
{
    ProgramVersion = "Ver. 1.0.0";
    ProgramDir = test::SourceProgramDir().string();
    QApplication::setApplicationName("QEN Analysis");

    platform::TestPlatform tp;
    QString title, name, version, mem, load;
    bool picture = false;
    // The handler runs while the box is shown and copies its title, labels and picture state out,
    // then returns Accepted, so ShowAboutBox returns without waiting for a user.
    tp.dialogs.Then([&](QDialog& d) {
        auto& box = static_cast<TAboutBox&>(d);
        title = box.windowTitle();
        name = box.LabelPrgName->text();
        version = box.LabelVer->text();
        mem = box.PhysMem->text();
        load = box.FreeRes->text();
        picture = !box.Picture->pixmap().isNull();
        return int(QDialog::Accepted);
    });
    ShowAboutBox();
    // The title puts "About" before the application name set above, while the program-name label
    // reads "QEN" and not that name.
    EXPECT_EQ(title, "About QEN Analysis");
    EXPECT_EQ(name, "QEN");
    EXPECT_EQ(version, "Ver. 1.0.0");
    EXPECT_TRUE(mem.endsWith(" kB"));
    EXPECT_TRUE(load.endsWith(" %"));
    EXPECT_TRUE(picture);
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(tp.dialogs.shownClasses[0], "qen::TAboutBox");

    // A damaged picture leaves the box without it.
    test::TempDir dir;
    // The file has the picture's name but contents that cannot load as an image, and it sits in
    // the directory ProgramDir points to next.
    dir.write("intro.jpg", "\xFF\xD8\xFF garbage");
    ProgramDir = dir.str();
    tp.dialogs.Then([&](QDialog& d) {
        picture = !static_cast<TAboutBox&>(d).Picture->pixmap().isNull();
        return int(QDialog::Accepted);
    });
    ShowAboutBox();
    EXPECT_FALSE(picture);
}
