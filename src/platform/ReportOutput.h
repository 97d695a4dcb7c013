#pragma once
// Sending a report form to paper, to a PDF file or to the print preview, the
// printer set-up, and the print and preview commands as the windows run them.
#include <functional>

#include "platform/ReportForm.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace qen::platform
{

// The printer every report goes to; the printer set-up changes it.
QPrinter& ReportPrinter();

// Sets the device to the form's paper (portrait, no device margins) at 96 dots
// per inch. Call before painting begins.
void PrepareReportDevice(const ReportForm& form, QPrinter& printer);

// Paints every page of the form on a begun painter, starting new pages on the
// device as needed.
void PaintReport(const ReportRenderer& renderer, QPagedPaintDevice& device, QPainter& painter);

// Writes the form as a PDF file. The file is written beside the target under
// a temporary name and renamed over it when complete; on failure the target
// is left as it was and ReportError says what failed.
void WriteReportPdf(const ReportForm& form, const QString& fileName,
                    const ReportRenderOptions& options = {});

// Prints the form on the printer. Throws ReportError when the printer cannot
// be used; a failure while drawing cancels the print job.
void PrintReport(const ReportForm& form, QPrinter& printer,
                 const ReportRenderOptions& options = {});

// Shows the form in the modal print preview (through dialogRunner()), opened
// at a readable size with the page fitting its width, on the form's paper
// (no orientation or page set-up offered). Its print button runs the print
// dialog of PrinterSetup() (titled "Print") and prints on ReportPrinter().
// Throws ReportError when a page could not be drawn or the print failed.
void PreviewReport(const ReportForm& form, QWidget* parent = nullptr);

// The printer set-up dialog for ReportPrinter() (through dialogRunner()):
// the printer or a PDF file only. Not the paper, which is the form's, nor
// copies, colour mode, page range or duplex, which a report does not follow.
// True when confirmed; a file confirmed here is the one the next report is
// printed to, from whichever window, without asking again.
bool PrinterSetup(QWidget* parent = nullptr);

// Holds a report's busy flag while it lives, and clears it again however the
// command ends. A flag already set is left alone and the guard is false.
class ReportBusyGuard
{
  public:
    explicit ReportBusyGuard(bool& flag) : flag_(flag), acquired_(!flag) { flag_ = true; }
    ~ReportBusyGuard()
    {
        if (acquired_)
            flag_ = false;
    }
    ReportBusyGuard(const ReportBusyGuard&) = delete;
    ReportBusyGuard& operator=(const ReportBusyGuard&) = delete;
    explicit operator bool() const { return acquired_; }

  private:
    bool& flag_;
    bool acquired_;
};

using ReportBuilder = std::function<ReportForm()>;

// The print command of a window: builds the form and prints it on
// ReportPrinter(). A failure is shown as an error message saying what failed.
// True when the report was printed. Printed to a file, a report after another
// proposes its own name (its caption) as the file name, in the same folder,
// here and in the preview's print dialog; an existing file of that name is
// replaced only when the user says so, keeping it being the question's
// default. A file the user chose in a print dialog was confirmed there: the
// next report is written to it without asking again.
bool PrintReportCommand(const ReportBuilder& build);

// The preview command of a window: does nothing while `busy` is set;
// otherwise sets it, shows the busy cursor while the form is built, previews
// it and clears the flag. A failure is shown as an error message saying what
// failed: the report, or the print from the preview. True when the preview
// was shown.
bool PreviewReportCommand(bool& busy, const ReportBuilder& build, QWidget* parent = nullptr);

} // namespace qen::platform
