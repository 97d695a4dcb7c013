// ctest-labels: screens report
// The paper of a report is its form's, A4 or Letter, portrait: a window's
// Printer Setup and its print preview offer no paper size or orientation,
// and a print takes the form's paper whatever the printer was set to.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "platform/ReportOutput.h"
#include "support/PdfTools.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

// Every text a visible control of the dialog shows: captions, labels, the
// items of its lists, its actions.
QStringList VisibleTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog))
            continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            texts << b->text();
        else if (const auto* l = qobject_cast<const QLabel*>(w))
            texts << l->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(w))
            texts << g->title();
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    }
    for (const QAction* a : dialog.findChildren<QAction*>())
        if (a->isVisible())
            texts << a->text();
    texts.replaceInStrings(QStringLiteral("&"), QString());
    return texts;
}

// What would offer a paper size or an orientation.
const QRegularExpression
    PaperWords(QStringLiteral("propert|page setup|paper|page size|portrait|landscape|orientation|"
                              "\\bA4\\b|letter|envelope"),
               QRegularExpression::CaseInsensitiveOption);

class PrinterSetup : public test::WindowTest
{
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
        offered = VisibleTexts(d);
        d.hide();
        return int(QDialog::Accepted);
    });
    w->action(QStringLiteral("FilePrintSetupItem"))->trigger();
    ASSERT_FALSE(offered.isEmpty()) << "the dialog was shown";
    EXPECT_TRUE(offered.filter(PaperWords).isEmpty()) << offered.join(" | ").toStdString();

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
        offered = VisibleTexts(d);
        return int(QDialog::Rejected);
    });
    Click(w->toolButton(QStringLiteral("sbPreview")));
    ASSERT_FALSE(offered.isEmpty()) << "the preview was shown";
    EXPECT_TRUE(offered.filter(PaperWords).isEmpty()) << offered.join(" | ").toStdString();
}

} // namespace
} // namespace qen
