// ctest-labels: report statistics-window own-files print-offers
// A report printed to a file through the real print dialogs of a window: the
// printer set-up, whose confirmation of an existing file is the only
// question about it, the file confirmed there being the next one written
// from any window, and the print preview, whose failed print says that the
// print failed and why.
#include <filesystem>
#include <string>
#include <vector>

#include <QDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QToolButton>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/FileIO.h"
#include "mainwindow/TMainForm.h"
#include "statistics/forms/TStatForm.h"
#include "support/PdfTools.h"
#include "support/PrintDialogs.h"
#include "support/WindowTestFixture.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// The title a PDF was written with: the report's name.
std::string PdfTitle(const std::string& pdf)
{
    return test::ReadPdfInfo(QString::fromStdString(pdf)).title.toStdString();
}

class PrintToFile : public test::WindowTest
{
  protected:
    TStatForm* OpenStatistics() { return OpenWithButton<TStatForm>(1); }
    std::vector<platform::ScriptedPrompts::Record> Shown() const { return tp.prompts.shown; }

    QString ChooseInPrinterSetup(TAnalysisWindow* w, const std::string& file)
    {
        return ChooseFileInPrinterSetup(w->action(QStringLiteral("FilePrintSetupItem")), file);
    }
};

} // namespace

TEST_F(PrintToFile, AFileConfirmedInThePrinterSetUpIsTheNextOneWrittenFromAnyWindowAskedOnce)
{
    LoadFixture();
    struct Case {
        const char* next; // the window that prints after the choice
        const char* caption;
    };
    for (const Case& c : {Case{"statistics", "Statistics"}, Case{"time-view", "Time Diagram"}}) {
        SCOPED_TRACE(c.next);
        TStatForm* w = OpenStatistics();
        ASSERT_NE(w, nullptr);
        const std::string folder = File(c.next) + "/";
        fs::create_directories(folder);

        // A report into a file chosen in the printer set-up, the next one into
        // a file of its own name beside it.
        EXPECT_TRUE(ChooseInPrinterSetup(w, folder + "first.pdf").isEmpty());
        Click(w->toolButton(QStringLiteral("sbprint")));
        Click(w->toolButton(QStringLiteral("sbprint")));
        EXPECT_TRUE(Shown().empty()) << Shown().front().request.text.toStdString();
        const std::string chosen = folder + "Statistics.pdf";
        ASSERT_EQ(PdfTitle(chosen), "Statistics");

        // The user chooses that file in the printer set-up and says Yes to
        // replacing it there: the next print writes it, from whichever
        // window, and asks nothing.
        const QString question = ChooseInPrinterSetup(w, chosen);
        EXPECT_TRUE(question.contains(QStringLiteral("already exists"))) << question.toStdString();
        QAbstractButton* print = w->toolButton(QStringLiteral("sbprint"));
        if (std::string(c.next) == "time-view") {
            Click(w->windowButton(0));
            EXPECT_EQ(CurrentWindow(), nullptr);
            print = form->findChild<QToolButton*>(QStringLiteral("SbPrint"));
        }
        Click(print);
        EXPECT_TRUE(Shown().empty()) << Shown().front().request.text.toStdString();
        EXPECT_EQ(PdfTitle(chosen), c.caption);
        const std::string proposed = folder + c.caption + ".pdf";
        if (proposed != chosen) {
            EXPECT_FALSE(fs::exists(proposed)) << "written to a file of the report's name";
        }

        // The print after it proposes the report's own name again; replacing
        // that file is asked once, and the user says Yes.
        dir.write(std::string(c.next) + "/" + c.caption + ".pdf", "an earlier report");
        tp.prompts.shown.clear();
        tp.prompts.Answer(platform::MsgResult::Yes);
        Click(print);
        EXPECT_EQ(Shown().size(), 1u);
        for (const auto& shown : Shown()) {
            EXPECT_EQ(shown.request.kind, platform::MsgKind::Confirmation);
            EXPECT_EQ(shown.request.text.toStdString(),
                      proposed + " already exists.\r\nDo you want to replace it?");
        }
        EXPECT_EQ(PdfTitle(proposed), c.caption);
        tp.prompts.shown.clear();
    }
}

TEST_F(PrintToFile, AFailedPrintFromThePreviewSaysThePrintFailedAndWhy)
{
    LoadFixture();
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
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&d), nullptr);
        d.show();
        test::Press(test::PreviewPrintButton(d));
        const int result = d.result();
        d.hide();
        return result;
    });
    // The preview's Print button opens the print dialog, which shows the
    // file set up before: the user confirms it, and replacing it.
    tp.dialogs.Then([&](QDialog& d) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
        d.show();
        const int result = test::ChooseFileToPrint(d, QString::fromStdString(target), question);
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
    EXPECT_EQ(text.rfind("The report could not be printed:\r\nThe file cannot be written:\r\n", 0),
              0u)
        << text;
    EXPECT_EQ(QString::fromStdString(text).count(QString::fromStdString(target)), 1) << text;
    EXPECT_NE(text.find(root ? NotWritableText(target)
                             : FolderNotWritableText(target, (dir.path() / "locked").string())),
              std::string::npos)
        << text;
    EXPECT_EQ(test::ReadWholeFile(target), "an earlier report");
}
