// ctest-labels: mainwindow-fixes platform
// The real open dialog, driven through its own widgets: the file type the
// user picks is the one reported, whatever blanks its caption holds.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/FileDialogs.h"
#include "support/TestEnv.h"

using namespace qen::platform;

namespace
{

// Waits for the modal file dialog, picks the type and the file like a user
// (keys on the type list and in the name field) and confirms.
void DriveOpenDialog(int typeRow, const QString& file)
{
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) {
        QTimer::singleShot(10, [=] { DriveOpenDialog(typeRow, file); });
        return;
    }
    auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!types || !name) {
        d->reject();
        return;
    }
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 0; i < typeRow; ++i)
        QTest::keyClick(types, Qt::Key_Down);
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, file);
    QTest::keyClick(name, Qt::Key_Return);
}

} // namespace

TEST(OpenDialog, ReportsThePickedTypeEvenWithBlanksInItsCaption)
{
    qen::test::TempDir dir;
    const std::string vor = dir.write("rec.VOR", "1000 800 120 90 70\n");
    dir.write("rec.CSV", "x\n");
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.initialDir = QString::fromStdString(dir.str());
    // Captions as the program writes them: the dialog simplifies the double blank.
    request.filters = {
        QString::fromUtf8("Quilmeria™  VOR Format (*.BR*) (*.BR* *.VOR *.br* *.vor)"),
        QString::fromUtf8("BMEYE™ Nexfin™ files (*.CSV) (*.CSV)"),
        QString::fromUtf8("MS-Excel™ files(*.CSV) (*.CSV)")};
    struct Case {
        int startIndex; // the type the dialog opens with (1-based)
        int pickedRow;  // the type the user picks (0-based)
        const char* file;
    };
    for (const Case& c : {Case{2, 0, "rec.VOR"}, Case{1, 2, "rec.CSV"}, Case{3, 1, "rec.CSV"}}) {
        SCOPED_TRACE(c.pickedRow);
        request.filterIndex = c.startIndex;
        QTimer::singleShot(0, [&] { DriveOpenDialog(c.pickedRow, QString::fromLatin1(c.file)); });
        const FileDialogResult r = QtFileDialogs().Open(request);
        ASSERT_TRUE(r.accepted);
        EXPECT_TRUE(r.fileName.endsWith(QString::fromLatin1(c.file)));
        EXPECT_EQ(r.filterIndex, c.pickedRow + 1);
    }
    (void)vor;
}
