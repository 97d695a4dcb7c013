// ctest-labels: report
// Print, preview and printer set-up of report forms as the windows run them:
// the modal preview through the dialog runner, the busy flag, and failures
// that say what failed.
#include <filesystem>

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <gtest/gtest.h>

#include "ReportSample.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "support/PdfTools.h"
#include "support/TestEnv.h"

using namespace qen::platform;
using qen::test::PrinterToFile;
using qen::test::SampleReport;
namespace fs = std::filesystem;

TEST(ReportCommands, BusyFlagIsHeldOnceAndAlwaysCleared)
{
    bool busy = false;
    {
        // The first guard finds the flag clear, sets it, and converts to true.
        ReportBusyGuard first(busy);
        EXPECT_TRUE(first);
        EXPECT_TRUE(busy);
        {
            // A guard that finds the flag already set converts to false. When it is destroyed, it
            // must leave the flag alone.
            ReportBusyGuard second(busy);
            EXPECT_FALSE(second);
        }
        EXPECT_TRUE(busy) << "a refused guard leaves the flag to its holder";
    }
    // Leaving the first guard's scope clears the flag.
    EXPECT_FALSE(busy);

    try {
        ReportBusyGuard guard(busy);
        // The flag is also cleared during stack unwinding. Otherwise a throw while building would
        // block every later report.
        throw std::runtime_error("failed while building");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(busy);
}

TEST(ReportCommands, PreviewIsModalShowsEveryPageAndClearsTheFlag)
{
    // The test runs on both papers, because the shared printer's page size must follow the form's
    // paper.
    for (ReportPaper paper : {ReportPaper::A4, ReportPaper::Letter}) {
        SCOPED_TRACE(int(paper));
        // TestPlatform stands in for the dialog runner and the prompts. Each Then supplies the
        // reply for the next dialog shown, in the order queued.
        TestPlatform tp;
        bool busy = false;
        int pages = -1;
        bool busyWhileShown = false;
        QPageSize::PageSizeId shownPaper = QPageSize::Custom;
        // This handler runs while the preview is open. It records the busy flag, renders the pages
        // so they can be counted, reads the report printer's paper, and rejects the dialog to
        // close it.
        tp.dialogs.Then([&](QDialog& d) {
            busyWhileShown = busy;
            EXPECT_TRUE(d.isModal() || d.windowModality() != Qt::NonModal);
            EXPECT_EQ(d.windowTitle(), "Sample Report");
            auto* view = d.findChild<QPrintPreviewWidget*>();
            EXPECT_TRUE(view);
            if (view) {
                // updatePreview renders the pages now, so pageCount counts them before the handler
                // returns.
                view->updatePreview();
                pages = view->pageCount();
            }
            shownPaper = ReportPrinter().pageLayout().pageSize().id();
            return int(QDialog::Rejected);
        });
        int builds = 0;
        EXPECT_TRUE(PreviewReportCommand(busy, [&] {
            ++builds;
            return SampleReport(paper);
        }));
        // The builder must run exactly once per preview.
        EXPECT_EQ(builds, 1);
        ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
        EXPECT_EQ(tp.dialogs.shownClasses[0], "QPrintPreviewDialog");
        EXPECT_TRUE(busyWhileShown);
        EXPECT_FALSE(busy);
        // The sample form needs three pages on either paper.
        EXPECT_EQ(pages, 3);
        EXPECT_EQ(shownPaper, paper == ReportPaper::A4 ? QPageSize::A4 : QPageSize::Letter);
        EXPECT_TRUE(tp.prompts.shown.empty());
        // A cursor depth back at 0 shows that every busy cursor pushed during the preview was
        // popped.
        EXPECT_EQ(BusyCursor::Depth(), 0);
    }
}

TEST(ReportCommands, PreviewWhileBusyDoesNothing)
{
    TestPlatform tp;
    // Here the flag is already held by another command. The preview returns false without building
    // the report or showing anything, and leaves the holder's flag set.
    bool busy = true;
    int builds = 0;
    EXPECT_FALSE(PreviewReportCommand(busy, [&] {
        ++builds;
        return SampleReport(ReportPaper::A4);
    }));
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(tp.dialogs.shownClasses.empty());
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST(ReportCommands, FailuresSayWhatFailedAndClearTheFlag)
{
    struct Case {
        const char* name;
        ReportBuilder build;
        const char* expected;
    };
    // Failures at three stages. The builder throws; the chart's draw callback throws while the
    // preview paints; and a table box 4 units tall cannot hold a row 16 units high. Each message
    // is a stage phrase, CRLF, then the cause.
    const Case cases[] = {
        {"building", []() -> ReportForm { throw std::runtime_error("no statistics computed"); },
         "The report could not be made:\r\nno statistics computed"},
        {"drawing",
         [] {
             return SampleReport(ReportPaper::A4, [](QPainter&, const QRectF&) {
                 throw std::runtime_error("the chart has no series");
             });
         },
         "The report could not be shown:\r\nthe chart has no series"},
        {"layout",
         [] {
             ReportForm form;
             ReportTable table;
             table.box = QRectF(82, 500, 600, 4);
             table.columns = {{82, 600, Qt::AlignLeft}};
             table.rowHeight = 16;
             table.rows = {{"a"}};
             form.Add(table);
             return form;
         },
         "The report could not be shown:\r\nA table of the report has no room for a single row."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlatform tp;
        // Rendering the preview inside the handler is what runs the drawing and the table layout,
        // so those failures happen while the dialog is open.
        tp.dialogs.Then([](QDialog& d) {
            if (auto* view = d.findChild<QPrintPreviewWidget*>())
                view->updatePreview();
            return int(QDialog::Rejected);
        });
        bool busy = false;
        EXPECT_FALSE(PreviewReportCommand(busy, c.build));
        EXPECT_FALSE(busy);
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.kind, MsgKind::Error);
        EXPECT_EQ(tp.prompts.shown[0].request.text, c.expected);
        EXPECT_EQ(BusyCursor::Depth(), 0);
    }
}

TEST(ReportCommands, PrintGoesToTheSetUpPrinter)
{
    qen::test::TempDir dir;
    const QString target = QString::fromStdString(dir.str() + "/printed.pdf");
    // PrinterToFile points the report printer at a PDF file for this scope, so the printed result
    // can be checked on disk.
    PrinterToFile printer(target);
    TestPlatform tp;
    EXPECT_TRUE(PrintReportCommand([] { return SampleReport(ReportPaper::Letter); }));
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_TRUE(tp.dialogs.shownClasses.empty()) << "printing asks nothing";
    ASSERT_TRUE(fs::exists(target.toStdString()));
    // "%PDF-" is the fixed start of every PDF file.
    EXPECT_EQ(qen::test::ReadWholeFile(target.toStdString()).substr(0, 5), "%PDF-");
}

TEST(ReportCommands, PrintFailuresGiveAMessageAndNoFile)
{
    qen::test::TempDir dir;
    struct Case {
        const char* name;
        QString file;
        const char* expectedStart;
    };
    const Case cases[] = {
        {"no printer", QString(), "The report could not be printed:\r\nNo printer is available."},
        {"unwritable file", QString::fromStdString(dir.str() + "/missing/printed.pdf"),
         "The report could not be printed:\r\nThe file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterToFile printer(c.file);
        TestPlatform tp;
        EXPECT_FALSE(PrintReportCommand([] { return SampleReport(ReportPaper::A4); }));
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.kind, MsgKind::Error);
        EXPECT_TRUE(tp.prompts.shown[0].request.text.startsWith(c.expectedStart))
            << tp.prompts.shown[0].request.text.toStdString();
    }
    // A failed print must not create the missing folder.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(ReportCommands, PrinterSetupRunsTheDialogOnTheReportPrinter)
{
    TestPlatform tp;
    QPrinter* seen = nullptr;
    tp.dialogs.Then([&](QDialog& d) {
        if (auto* pd = qobject_cast<QPrintDialog*>(&d))
            seen = pd->printer();
        return int(QDialog::Accepted);
    });
    // Two replies are queued: accept for the first setup, reject for the second. PrinterSetup
    // returns whether its dialog was accepted.
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_TRUE(PrinterSetup());
    EXPECT_FALSE(PrinterSetup());
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 2u);
    EXPECT_EQ(tp.dialogs.shownClasses[0], "QPrintDialog");
    // The dialog works on the very object ReportPrinter returns, so the settings chosen there
    // carry into later prints.
    EXPECT_EQ(seen, &ReportPrinter());
}

TEST(ReportCommands, ChartsAreDrawnInsideTheirBoxesOnly)
{
    // A 96 dpi image of the page: one image pixel per form pixel.
    ReportForm form;
    // The chart paints far beyond its 300 x 150 box at 100,200. Only that box may come out red, so
    // the renderer has to clip each chart to its box.
    form.Add(ReportChart{QRectF(100, 200, 300, 150), [](QPainter& p, const QRectF&) {
                             p.fillRect(QRectF(-1000, -1000, 5000, 5000), Qt::red);
                         }});
    const ReportRenderer renderer(form);
    // At scale 1, form units map one to one onto image pixels, so the box corners are image
    // coordinates.
    ASSERT_EQ(renderer.Layout().scale, 1.0);
    QImage page(794, 1123, QImage::Format_RGB32);
    // 3780 dots per metre is 96 dpi, since 96 / 0.0254 ≈ 3779.5. At that resolution A4 is 793.7 x
    // 1122.5 pixels, so the image is 794 x 1123.
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        renderer.PaintPage(painter, 0);
    }
    const struct {
        int x, y;
        bool red;
    } probes[] = {{102, 202, true},  {398, 348, true},  {250, 275, true}, {97, 275, false},
                  {403, 275, false}, {250, 197, false}, {250, 353, false}};
    for (const auto& probe : probes) {
        SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
        EXPECT_EQ(page.pixelColor(probe.x, probe.y) == QColor(Qt::red), probe.red);
    }
}
