#include "platform/ReportOutput.h"

#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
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

// Where a report printed to a file goes. A file the user chose and confirmed
// in a print dialog is the one the next report is written to, whichever
// window prints, without asking again. A file the program named (proposed,
// or written to) is followed by a file of the next report's own name in the
// same folder, so that a report never takes over the name of the one before;
// replacing that one is asked first. A name the program did not set is the
// user's and is kept.
struct ReportFiles {
    QString chosen; // confirmed in a print dialog, no report written to it yet
    QString ours;   // proposed or written by the program
};

ReportFiles& Files()
{
    static ReportFiles files;
    return files;
}

bool PrintsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

// Puts a file of the report's name on the printer when its file is one the
// program named. True when it did: the file is then the program's proposal,
// not the user's choice.
bool ProposeReportFile(const ReportForm& form, QPrinter& printer)
{
    const QString current = printer.outputFileName();
    if (!PrintsToFile(printer) || current.isEmpty() || current == Files().chosen ||
        current != Files().ours)
        return false;
    QString name = form.caption.isEmpty() ? QStringLiteral("report") : form.caption;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    Files().ours = QFileInfo(current).dir().filePath(name + QStringLiteral(".pdf"));
    printer.setOutputFileName(Files().ours);
    return true;
}

void RememberReportFile(const QPrinter& printer)
{
    if (!PrintsToFile(printer))
        return;
    Files().ours = printer.outputFileName();
    Files().chosen.clear();
}

// The reports' print dialog on ReportPrinter(), through dialogRunner(): the
// printer or a PDF file, nothing more. The paper and orientation are the
// form's, and the reports honour no copies, colour mode, page range or duplex,
// so neither the printer's properties (paper, orientation, margins) nor the
// options part is offered. True when confirmed; a file confirmed here is
// written by the next report.
bool RunReportPrintDialog(QWidget* parent, const QString& title)
{
    QPrinter& printer = ReportPrinter();
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    // Without PrintShowPageSize the properties button is hidden.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    // Qt's options button ("Options >>", copies, colour, pages, duplex) has
    // no name; it is the button box's one button of the reset role.
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::ResetRole)
                b->hide();
    if (dialogRunner().Run(dialog) != QDialog::Accepted)
        return false;
    Files().chosen = PrintsToFile(printer) ? printer.outputFileName() : QString();
    return true;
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
    if (!st.ok) // the writer's message names the file
        Fail(QStringLiteral("The file cannot be written:\r\n%1")
                 .arg(QString::fromStdString(st.message)));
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
// The preview's Print action, or null.
QAction* HidePaperChoices(QPrintPreviewDialog& dialog)
{
    QAction* print = nullptr;
    for (QAction* a : dialog.findChildren<QAction*>()) {
        const QString t = a->text();
        if (t == QLatin1String("Portrait") || t == QLatin1String("Landscape") ||
            t == QLatin1String("Page setup"))
            a->setVisible(false);
        else if (t == QLatin1String("Print"))
            print = a;
    }
    return print;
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
    QAction* print = HidePaperChoices(dialog);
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
        // The form's paper, whatever the printer was set to.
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
    if (print) {
        // Qt's Print runs a print dialog of its own, which offers the paper
        // and the options the report ignores: the reports' one instead.
        print->disconnect(&dialog);
        QObject::connect(print, &QAction::triggered, &dialog, [&dialog, &failure] {
            if (!RunReportPrintDialog(&dialog, QStringLiteral("Print")))
                return;
            if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
                view->print();
            if (failure.isEmpty())
                dialog.accept();
        });
    }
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
    return RunReportPrintDialog(parent, QStringLiteral("Printer Setup"));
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

// Whether the user lets a report replace an existing file. Keeping it is the
// default, as in the file dialogs' own question.
bool MayReplace(const QString& file)
{
    MessageRequest question{MsgKind::Confirmation,
                            {},
                            QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                                .arg(QDir::toNativeSeparators(file)),
                            BtnYes | BtnNo};
    question.defaultButton = BtnNo;
    return prompts().Show(question) == MsgResult::Yes;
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
    if (ProposeReportFile(*form, printer) && QFileInfo::exists(printer.outputFileName()) &&
        !MayReplace(printer.outputFileName()))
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
