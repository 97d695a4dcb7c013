#pragma once
// The time-domain view's output: the "Time Diagram" report on its A4 form
// and its Letter twin (chosen by ReportFormat), print, preview and printer
// set-up, and each main chart as a bitmap file or on the clipboard. The head
// and foot of the report are those every report shares (ReportFrame.h).
#include <cstdint>

#include <QRectF>
#include <QString>

#include "platform/ReportForm.h"
#include "window/ReportFrame.h"

class QWidget;

namespace qen::platform
{
class Chart;
}

namespace qen
{

class TimeDomainView;

// ---- Time Diagram

// Positions that differ between the A4 form and its Letter twin (form pixels).
struct TimedQRLayout {
    QRectF fileName; // QRLabel2, right-aligned
    QRectF chart1;   // QRChart1
    QRectF chart2;   // QRChart2
    double infoTop;  // QRLabel36 "File Info"; the boxes 20 below it
    double ruleTop;  // QRShape1
    double stampTop; // QRSysData1
};
const TimedQRLayout& TimedQRLayoutFor(platform::ReportPaper paper);

// Fills the Time Diagram report from the view: the A4 form when
// reportFormat is 0, the Letter twin otherwise.
platform::ReportForm TimedQRForm(TimeDomainView& view, int32_t reportFormat);

// The output commands of the time-domain view. The main window keeps one
// instance for its life (it holds the preview's busy flag).
class TimedQR
{
  public:
    explicit TimedQR(TimeDomainView& view, QWidget* dialogParent = nullptr);

    // Chart1 (RRI) or Chart4 (blood pressures) to a bitmap file of its
    // on-screen size, asked for with the "Save to Bitmap" dialog.
    void SaveAsBMP1Click();
    void SaveAsBMP2Click();
    // Chart1 or Chart4 to the clipboard as an image of its on-screen size.
    void CopytoClipboard1Click();
    void CopytoClipboard2Click();

    // The report of the current ReportFormat, filled anew.
    platform::ReportForm PrintForm1Click() const;
    // Prints it on the set-up printer; true when printed.
    bool SbPrintClick();
    // Shows it in the modal preview; does nothing while a preview of this
    // view is being prepared or shown. True when shown.
    bool sbPreviewClick();
    // The printer set-up dialog; both charts are redrawn afterwards.
    void FilePrintSetup();

    bool PreviewBusy() const { return previewBusy_; }

  private:
    void SaveChartAsBitmap(platform::Chart& chart);

    TimeDomainView& view_;
    QWidget* dialogParent_;
    bool previewBusy_ = false;
};

} // namespace qen
