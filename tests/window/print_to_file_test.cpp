// ctest-labels: report statistics-window own-files
// A report printed to a file through the real print dialogs of a window: the
// printer set-up, whose confirmation of an existing file is the only
// question the print asks, and the print preview, whose failed print says
// that the print failed and why.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/FileIO.h"
#include "platform/ReportOutput.h"
#include "statistics/forms/TStatForm.h"
#include "support/PdfTools.h"
#include "support/WindowTestFixture.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// Waits (up to five seconds) for a modal dialog of type D, one that a
// dialog opens with its own exec, and hands it to act.
template <class D> void WhenShown(std::function<void(D&)> act, int tries = 500)
{
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
        act(*d);
        return;
    }
    if (tries > 0)
        QTimer::singleShot(10, [act, tries] { WhenShown<D>(act, tries - 1); });
}

// Clicks a button of a dialog where the user sees it.
void Press(QAbstractButton* b)
{
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Answers the print dialog's question whether to replace the file with Yes,
// keeping its text.
void ConfirmReplacing(QString& question)
{
    WhenShown<QMessageBox>([&question](QMessageBox& box) {
        question = box.text();
        Press(box.button(QMessageBox::Yes));
    });
}

class PrintToFile : public test::WindowTest
{
  protected:
    TStatForm* OpenStatistics()
    {
        LoadFixture();
        return OpenWithButton<TStatForm>(1);
    }
    std::vector<platform::ScriptedPrompts::Record> Shown() const { return tp.prompts.shown; }
};

} // namespace

TEST_F(PrintToFile, AFileConfirmedInThePrinterSetUpIsPrintedWithoutAskingAgain)
{
    TStatForm* w = OpenStatistics();
    ASSERT_NE(w, nullptr);
    const std::string chosen = dir.write("chosen.pdf", "an earlier report");
    QString question;
    tp.dialogs.Then([&](QDialog& d) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
        d.show();
        // The user picks printing to a file, names the file and confirms.
        auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = d.findChild<QDialogButtonBox*>();
        if (!printers || !name || !buttons) {
            ADD_FAILURE() << "the printer set-up has no printer list, file name or buttons";
            return int(QDialog::Rejected);
        }
        printers->setFocus();
        QTest::keyClick(printers, Qt::Key_End);
        EXPECT_TRUE(name->isEnabled());
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QString::fromStdString(chosen));
        ConfirmReplacing(question);
        Press(buttons->button(QDialogButtonBox::Ok));
        const int result = d.result();
        d.hide();
        return result;
    });
    w->action(QStringLiteral("FilePrintSetupItem"))->trigger();
    Settle();
    EXPECT_TRUE(question.contains(QStringLiteral("already exists"))) << question.toStdString();
    EXPECT_EQ(platform::ReportPrinter().outputFileName().toStdString(), chosen);

    // Print: the file confirmed there is replaced, nothing more is asked.
    Click(w->toolButton(QStringLiteral("sbprint")));
    EXPECT_TRUE(Shown().empty()) << Shown().front().request.text.toStdString();
    EXPECT_EQ(test::ReadWholeFile(chosen).substr(0, 5), "%PDF-");

    // The next report proposes a file of its own title, which the user has
    // not confirmed: replacing it is asked once.
    const std::string proposed = File("Statistics.pdf");
    dir.write("Statistics.pdf", "an earlier report");
    Click(w->toolButton(QStringLiteral("sbprint")));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].request.kind, platform::MsgKind::Confirmation);
    EXPECT_EQ(Shown()[0].request.text.toStdString(),
              proposed + " already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(test::ReadWholeFile(proposed).substr(0, 5), "%PDF-");
}

TEST_F(PrintToFile, AFailedPrintFromThePreviewSaysThePrintFailedAndWhy)
{
    TStatForm* w = OpenStatistics();
    ASSERT_NE(w, nullptr);
    // A file the print dialog lets the user choose that the save refuses:
    // write-protected (root may open it, and the dialog asks only whether
    // to replace it), or in a folder no new file may be made in.
    const bool root = ::geteuid() == 0;
    const std::string target = dir.write("locked/report.pdf", "an earlier report");
    if (root)
        fs::permissions(target,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    else
        fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const test::PrinterToFile printer(QString::fromStdString(target));
    QString question;
    tp.dialogs.Then([&](QDialog& d) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&d);
        EXPECT_NE(preview, nullptr);
        d.show();
        // The preview's Print button opens the print dialog, which shows the
        // file set up before: the user confirms it, and replacing it.
        QToolButton* print = nullptr;
        for (auto* bar : d.findChildren<QToolBar*>())
            for (auto* a : bar->actions())
                if (a->text() == QStringLiteral("Print"))
                    print = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        WhenShown<QPrintDialog>([&question](QPrintDialog& pd) {
            ConfirmReplacing(question);
            Press(pd.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
        Press(print);
        const int result = d.result();
        d.hide();
        return result;
    });
    Click(w->toolButton(QStringLiteral("sbPreview")));
    Settle();
    fs::permissions(dir.path() / "locked", fs::perms::owner_all);
    EXPECT_TRUE(question.contains(QStringLiteral("already exists"))) << question.toStdString();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].request.kind, platform::MsgKind::Error);
    const std::string text = Shown()[0].request.text.toStdString();
    EXPECT_EQ(text.rfind("The report could not be printed:\r\nThe file " + target +
                             " cannot be written:\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(root ? NotWritableText(target)
                             : FolderNotWritableText(target, (dir.path() / "locked").string())),
              std::string::npos)
        << text;
    EXPECT_EQ(test::ReadWholeFile(target), "an earlier report");
}
