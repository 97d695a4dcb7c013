// ctest-labels: screens report print-offers
// The paper of a report is its form's, A4 or Letter, portrait: a window's
// Printer Setup, its print preview and the preview's print dialog offer no
// paper size or orientation, nor copies, colour or pages, which a report does
// not follow; a print takes the form's paper whatever the printer was set to.
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/ReportOutput.h"
#include "state/Variable.h"
#include "support/PdfTools.h"
#include "support/PrintDialogs.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

class PrinterSetup : public test::WindowTest
{
};

// A print dialog run modally on its own, outside the dialog runner (as Qt's
// preview runs its own): what it offers is read, it is cancelled and the
// test fails, instead of waiting for a user.
class PrintDialogOutsideRunner
{
  public:
    explicit PrintDialogOutsideRunner(QStringList& offered)
    {
        timer_.callOnTimeout([&offered] {
            if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                offered = test::PrintDialogOffers(*d);
                ADD_FAILURE() << "a print dialog was run outside the dialog runner";
                d->reject();
            }
        });
        timer_.start(10);
    }

  private:
    QTimer timer_;
};

TEST_F(PrinterSetup, OffersNoPaperAndPrintsOnTheFormsPaper)
{
    LoadFixture();
    auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(4));
    ASSERT_NE(w, nullptr);

    QStringList offered;
    tp.dialogs.Then([&](QDialog& d) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
        d.show();
        offered = test::PrintDialogOffers(d);
        d.hide();
        return int(QDialog::Accepted);
    });
    w->action(QStringLiteral("FilePrintSetupItem"))->trigger();
    ASSERT_FALSE(offered.isEmpty()) << "the dialog was shown";
    EXPECT_TRUE(offered.filter(test::IgnoredChoices).isEmpty())
        << offered.join(" | ").toStdString();

    // A paper and orientation set on the printer elsewhere change nothing.
    QPrinter& printer = platform::ReportPrinter();
    printer.setPageSize(QPageSize(QPageSize::EnvelopePrc10));
    printer.setPageOrientation(QPageLayout::Landscape);
    struct Paper {
        int format;
        double width, height; // points
    };
    for (const Paper& p : {Paper{0, 595, 842}, Paper{1, 612, 792}}) {
        SCOPED_TRACE(p.format);
        const QString pdf =
            PrintReport(w, p.format, "paper-" + std::to_string(p.format) + ".pdf"); // one page
        const test::PdfInfo info = test::ReadPdfInfo(pdf);
        EXPECT_NEAR(info.width, p.width, 1.0);
        EXPECT_NEAR(info.height, p.height, 1.0);
    }

    tp.dialogs.Then([&](QDialog& d) {
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&d), nullptr);
        offered = test::VisibleTexts(d);
        return int(QDialog::Rejected);
    });
    Click(w->toolButton(QStringLiteral("sbPreview")));
    ASSERT_FALSE(offered.isEmpty()) << "the preview was shown";
    EXPECT_TRUE(offered.filter(test::IgnoredChoices).isEmpty())
        << offered.join(" | ").toStdString();
}

TEST_F(PrinterSetup, ThePreviewsPrintDialogOffersNoPaperAndPrintsOnTheFormsPaper)
{
    LoadFixture();
    auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(4));
    ASSERT_NE(w, nullptr);
    ReportFormat = 1; // Letter
    const QString pdf = QString::fromStdString(File("from-preview.pdf"));
    QStringList offered;
    QString question;
    tp.dialogs.Then([&](QDialog& preview) {
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&preview), nullptr);
        preview.show();
        const PrintDialogOutsideRunner outside(offered);
        test::Press(test::PreviewPrintButton(preview));
        const int result = preview.result();
        preview.hide();
        return result;
    });
    tp.dialogs.Then([&](QDialog& d) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
        d.show();
        offered = test::PrintDialogOffers(d);
        const int result = test::ChooseFileToPrint(d, pdf, question);
        d.hide();
        return result;
    });
    Click(w->toolButton(QStringLiteral("sbPreview")));
    Settle();
    ASSERT_FALSE(offered.isEmpty()) << "the preview's print dialog was shown";
    EXPECT_TRUE(offered.filter(test::IgnoredChoices).isEmpty())
        << offered.join(" | ").toStdString();
    EXPECT_TRUE(question.isEmpty()) << "a new file: " << question.toStdString();

    const test::PdfInfo info = test::ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.width, 612, 1.0);
    EXPECT_NEAR(info.height, 792, 1.0);
}

} // namespace
} // namespace qen
