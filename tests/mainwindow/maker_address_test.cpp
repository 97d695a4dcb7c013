// ctest-labels: readable startup
// The maker's address stands in the start panel and the About box as plain
// text: nothing behind it ships with the program, so it is no link.
#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

#include "support/MainWindowFixture.h"
#include "window/About.h"

namespace qen
{
namespace
{

using MakerAddress = test::StartedMainWindowTest;

void ExpectPlainAddress(const QLabel* l)
{
    ASSERT_NE(l, nullptr);
    SCOPED_TRACE(l->objectName().toStdString());
    EXPECT_EQ(l->text(), QString::fromLatin1(MakerWebSite));
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_FALSE(l->openExternalLinks());
}

TEST_F(MakerAddress, IsTextNotALink)
{
    ExpectPlainAddress(form->findChild<QLabel*>(QStringLiteral("mxLinkLabel1")));

    bool shown = false;
    tp.dialogs.Then([&](QDialog& d) {
        shown = true;
        ExpectPlainAddress(d.findChild<QLabel*>(QStringLiteral("LinkLabel")));
        return int(QDialog::Accepted);
    });
    Action("About2")->trigger();
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace qen
