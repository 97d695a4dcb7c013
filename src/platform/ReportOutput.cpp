#include "platform/ReportOutput.h"

#include <optional>

#include <QAction>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

#include "base/FileIO.h"
#include "platform/Services.h"

namespace qen::platform
{

namespace
{

constexpr int kReportDpi = 96;

QPageSize PageSizeOf(ReportPaper paper)
{
    return QPageSize(paper == ReportPaper::A4 ? QPageSize::A4 : QPageSize::Letter);
}

void SetPaper(QPagedPaintDevice& device, ReportPaper paper)
{
    device.setPageSize(PageSizeOf(paper));
    device.setPageOrientation(QPageLayout::Portrait);
    // The form keeps its own margins; a printer that needs wider ones still
    // paints from the paper's corner (full page).
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

[[noreturn]] void Fail(const QString& text)
{
    throw ReportError(text.toStdString());
}

QString What(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// A print that failed, as opposed to a report that could not be drawn.
class PrintError : public ReportError
{
  public:
    using ReportError::ReportError;
};

// The file the last report was printed to. A report printed to a file after
// it proposes a file of its own title beside it, so that it never takes
// over the name of the one before; a name chosen in the printer set-up since
// is kept.
QString& LastReportFile()
{
    static QString file;
    return file;
}

// The file the program proposed last. Only that one may be replaced without
// the user having said so: a file the user chose in a print dialog was
// confirmed there.
QString& ProposedReportFile()
{
    static QString file;
    return file;
}

void ProposeReportFile(const ReportForm& form, QPrinter& printer)
{
    const QString current = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || current.isEmpty() ||
        current != LastReportFile())
        return;
    QString name = form.caption.isEmpty() ? QStringLiteral("report") : form.caption;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    ProposedReportFile() = QFileInfo(current).dir().filePath(name + QStringLiteral(".pdf"));
    printer.setOutputFileName(ProposedReportFile());
}

void RememberReportFile(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        LastReportFile() = printer.outputFileName();
}

} // namespace

QPrinter& ReportPrinter()
{
    // Lives to the end of the run, like the program's printer settings.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void PrepareReportDevice(const ReportForm& form, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setResolution(kReportDpi);
    SetPaper(printer, form.paper);
    printer.setDocName(form.caption);
}

void PaintReport(const ReportRenderer& renderer, QPagedPaintDevice& device, QPainter& painter)
{
    for (int page = 0; page < renderer.PageCount(); ++page) {
        if (page > 0 && !device.newPage())
            Fail(QStringLiteral("A new page could not be started."));
        renderer.PaintPage(painter, page);
    }
}

void WriteReportPdf(const ReportForm& form, const QString& fileName,
                    const ReportRenderOptions& options)
{
    const ReportRenderer renderer(form, options);
    // Drawn in memory, then written as every file of the program is: a
    // failure on the way leaves the old file as it was.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kReportDpi);
        writer.setTitle(form.caption);
        writer.setCreator(QStringLiteral("QEN Analysis"));
        SetPaper(writer, form.paper);
        QPainter painter;
        if (!painter.begin(&writer))
            Fail(QStringLiteral("The file %1 cannot be written.").arg(fileName));
        try {
            PaintReport(renderer, writer, painter);
        } catch (...) {
            painter.end();
            throw;
        }
        painter.end();
    }
    const FileStatus st =
        WriteFileAtomic(fileName.toStdString(), std::string_view(bytes.constData(), bytes.size()));
    if (!st.ok)
        Fail(QStringLiteral("The file %1 cannot be written:\r\n%2")
                 .arg(fileName, QString::fromStdString(st.message)));
}

void PrintReport(const ReportForm& form, QPrinter& printer, const ReportRenderOptions& options)
{
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // Printing to a file: never leave half a file behind.
        if (printer.outputFileName().isEmpty())
            Fail(QStringLiteral("No printer is available. Choose a printer or a file in the "
                                "printer set-up."));
        WriteReportPdf(form, printer.outputFileName(), options);
        return;
    }
    const ReportRenderer renderer(form, options);
    PrepareReportDevice(form, printer);
    if (!printer.isValid())
        Fail(QStringLiteral("The printer %1 is not available.").arg(printer.printerName()));
    QPainter painter;
    if (!painter.begin(&printer))
        Fail(QStringLiteral("The printer %1 could not be started.").arg(printer.printerName()));
    try {
        PaintReport(renderer, printer, painter);
    } catch (...) {
        printer.abort();
        painter.end();
        throw;
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        Fail(QStringLiteral("The printer %1 reported an error.").arg(printer.printerName()));
}

namespace
{

void FitPreviewToScreen(QPrintPreviewDialog& dialog, const QPrinter& printer)
{
    // Nearly the screen's height, and wide enough to show the page at its
    // size (or the screen's width); the page fills the width of the view.
    const QScreen* screen =
        dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const double dpi = screen->logicalDotsPerInchX();
    const double pageWidth = printer.pageLayout().fullRect(QPageLayout::Inch).width() * dpi;
    constexpr int Room = 120; // tool bar edges, frame, scroll bar
    const int width = std::min(int(free.width() * 0.95), int(pageWidth) + Room);
    dialog.resize(std::max(width, dialog.minimumSizeHint().width()), int(free.height() * 0.92));
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
        view->fitToWidth();
}

// The paper is the form's: the preview offers no other orientation and no
// page set-up, which the next page drawn would undo. Qt's preview gives
// these actions no names; the program loads no translation of Qt, so their
// English texts find them (printer_setup_test fails should that change).
void HidePaperChoices(QPrintPreviewDialog& dialog)
{
    for (QAction* a : dialog.findChildren<QAction*>()) {
        const QString t = a->text();
        if (t == QLatin1String("Portrait") || t == QLatin1String("Landscape") ||
            t == QLatin1String("Page setup"))
            a->setVisible(false);
    }
}

} // namespace

void PreviewReport(const ReportForm& form, QWidget* parent)
{
    const ReportRenderer renderer(form);
    QPrinter& printer = ReportPrinter();
    ProposeReportFile(form, printer);
    PrepareReportDevice(form, printer);

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(form.caption);
    dialog.setWindowModality(Qt::ApplicationModal);
    FitPreviewToScreen(dialog, printer);
    HidePaperChoices(dialog);
    QString failure;
    bool printing = false; // the failure is the print's, not the pages' on screen
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        if (!failure.isEmpty())
            return;
        if (target->outputFormat() == QPrinter::PdfFormat && target->paintEngine() &&
            target->paintEngine()->type() == QPaintEngine::Pdf) {
            // The preview's Print into a file (the pages on screen have an
            // engine of their own): written as every file of the program
            // is, never by the printer straight over the file.
            try {
                WriteReportPdf(form, target->outputFileName());
            } catch (const std::exception& e) {
                failure = What(e);
                printing = true;
                QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
            }
            return;
        }
        // The preview's own print button may have changed the paper.
        PrepareReportDevice(form, *target);
        QPainter painter;
        if (!painter.begin(target)) {
            failure =
                QStringLiteral("The printer %1 could not be started.").arg(target->printerName());
        } else {
            try {
                PaintReport(renderer, *target, painter);
            } catch (const std::exception& e) {
                failure = What(e);
            } catch (...) {
                failure = QStringLiteral("A page could not be drawn.");
            }
            if (!failure.isEmpty())
                target->abort();
            painter.end();
        }
        if (!failure.isEmpty()) {
            // The pages on screen are drawn by the preview's own engine.
            printing =
                target->paintEngine() && target->paintEngine()->type() != QPaintEngine::Picture;
            QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    const bool printed = dialogRunner().Run(dialog) == QDialog::Accepted;
    if (!failure.isEmpty() && printing)
        throw PrintError(failure.toStdString());
    if (!failure.isEmpty())
        Fail(failure);
    if (printed)
        RememberReportFile(printer);
}

bool PrinterSetup(QWidget* parent)
{
    QPrintDialog dialog(&ReportPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // Printer or file only: the paper is the report form's (A4 or Letter,
    // portrait), so its size and orientation are not offered.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    return dialogRunner().Run(dialog) == QDialog::Accepted;
}

namespace
{

// Builds the form; a failure is shown and gives nothing.
std::optional<ReportForm> Build(const ReportBuilder& build)
{
    try {
        BusyCursor cursor;
        return build();
    } catch (const std::exception& e) {
        prompts().Error(QStringLiteral("The report could not be made:\r\n") + What(e));
    } catch (...) {
        prompts().Error(QStringLiteral("The report could not be made."));
    }
    return std::nullopt;
}

void ShowPrintFailure(const std::exception& e)
{
    prompts().Error(QStringLiteral("The report could not be printed:\r\n") + What(e));
}

} // namespace

bool PrintReportCommand(const ReportBuilder& build)
{
    const std::optional<ReportForm> form = Build(build);
    if (!form)
        return false;
    QPrinter& printer = ReportPrinter();
    ProposeReportFile(*form, printer);
    if (printer.outputFormat() == QPrinter::PdfFormat &&
        printer.outputFileName() == ProposedReportFile() &&
        QFileInfo::exists(printer.outputFileName()) &&
        prompts().Confirm(QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                              .arg(QDir::toNativeSeparators(printer.outputFileName()))) !=
            MsgResult::Yes)
        return false;
    try {
        BusyCursor cursor;
        PrintReport(*form, printer);
        RememberReportFile(printer);
        return true;
    } catch (const std::exception& e) {
        ShowPrintFailure(e);
    }
    return false;
}

bool PreviewReportCommand(bool& busy, const ReportBuilder& build, QWidget* parent)
{
    ReportBusyGuard guard(busy);
    if (!guard)
        return false;
    const std::optional<ReportForm> form = Build(build);
    if (!form)
        return false;
    try {
        PreviewReport(*form, parent);
        return true;
    } catch (const PrintError& e) {
        ShowPrintFailure(e);
    } catch (const std::exception& e) {
        prompts().Error(QStringLiteral("The report could not be shown:\r\n") + What(e));
    }
    return false;
}

} // namespace qen::platform
