// ctest-labels: convert-fixes opening platform
// The "Files of type" list of the real file dialogs names each type once,
// with its pattern once, while the dialog still filters by every pattern.
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "platform/FileDialogs.h"
#include "platform/Services.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

using namespace qen;

namespace
{

struct SeenDialog {
    std::vector<std::string> types;
    std::vector<std::string> files; // listed under the type shown
};

// Waits for the modal file dialog, notes what it lists and closes it.
void LookAndCancel(SeenDialog& seen)
{
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) {
        QTimer::singleShot(10, [&seen] { LookAndCancel(seen); });
        return;
    }
    if (auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < types->count(); ++i)
            seen.types.push_back(types->itemText(i).toStdString());
    if (auto* list = d->findChild<QListView*>(QStringLiteral("listView"))) {
        // The folder is read in the background.
        EXPECT_TRUE(QTest::qWaitFor(
            [list] { return list->model()->rowCount(list->rootIndex()) > 0; }, 2000));
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r)
            seen.files.push_back(list->model()->index(r, 0, root).data().toString().toStdString());
    }
    d->reject();
}

using FileTypes = test::MainWindowTest;

} // namespace

TEST_F(FileTypes, OpenDialogNamesEachTypeOnce)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    DataDir = dir.str();
    dir.write("rest.VOR", "1000 800 120 90 70\n");
    dir.write("rest.csv", "x\n");
    platform::QtFileDialogs real;
    platform::ScopedServices dialogs(nullptr, &real);

    SeenDialog seen;
    QTimer::singleShot(0, [&seen] { LookAndCancel(seen); });
    form.FileOpen();

    // As the Default Input Format menu names them (blanks simplified).
    EXPECT_EQ(seen.types, (std::vector<std::string>{
                              "Quilmeria\u2122 VOR Format (*.BR*)",
                              "BMEYE\u2122 Nexfin\u2122 files (*.CSV)",
                              "Finometer\u2122 Format - Beatscope\u2122 files (*.OUT)",
                              "MS-Excel\u2122 files(*.CSV)",
                              "PowerLab\u2122 Chart text files (*.TXT)",
                              "Text Format - (*.TXT)",
                          }));
    // The VOR type lists the recording by its every pattern.
    EXPECT_EQ(seen.files, (std::vector<std::string>{"rest.VOR"}));
    SaveSettingsMode = 1;
}

TEST(SaveDialog, TypesWithoutTheirPatternInTheNameShowItOnce)
{
    test::TempDir dir;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.initialDir = QString::fromStdString(dir.str());
    dir.write("earlier results.txt", "x\n");
    dir.write("rest.VOR", "1000 800 120 90 70\n");
    request.filters = {QStringLiteral("Spectrum Density files (*.txt)"),
                       QStringLiteral("Spectrum Area Table - NO Header (*.txt)")};
    SeenDialog seen;
    QTimer::singleShot(0, [&seen] { LookAndCancel(seen); });
    EXPECT_FALSE(platform::QtFileDialogs().Save(request).accepted);
    EXPECT_EQ(seen.types, (std::vector<std::string>{"Spectrum Density files (*.txt)",
                                                    "Spectrum Area Table - NO Header (*.txt)"}));
    EXPECT_EQ(seen.files, (std::vector<std::string>{"earlier results.txt"}));
}
