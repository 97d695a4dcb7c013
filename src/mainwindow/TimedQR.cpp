/*
 * Builds the "Time Diagram" report from a time-domain view and runs that view's output commands.
 * TimedQRForm turns reportFormat into a paper and takes the positions for that paper from
 * TimedQRLayoutFor. It then adds the shared head and title, copies of two view charts, the "File
 * Info" caption with its two framed boxes, the page label and the shared foot. The boxes read the
 * global display texts and TimeRange. TimedQR keeps the view, the dialog parent and the preview
 * busy flag; print and preview are handed a lambda that builds a new form through PrintForm1Click.
 */
#include "mainwindow/TimedQR.h"

#include <memory>
#include <string>

#include <QPainter>

#include "base/NumText.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/FitName.h"
#include "platform/QtText.h"
#include "platform/ReportOutput.h"
#include "platform/Services.h"
#include "state/Variable.h"
#include "window/AnalysisWindow.h"

namespace qen
{

using platform::Chart;
using platform::ReportBand;
using platform::ReportChart;
using platform::ReportDateTime;
using platform::ReportFont;
using platform::ReportForm;
using platform::ReportLabel;
using platform::ReportPaper;
using platform::ReportShape;
using platform::ReportShapeKind;

namespace
{

// "%10.3f"
QString Fixed10(double v)
{
    // Every value has three decimals in a field ten wide, so the right-aligned values in the right
    // box line up on their decimal point.
    return Q(FormatFixed(v, 10, 3));
}

ReportLabel Label(const QString& text, double left, double top, const ReportFont& font,
                  double width = 0, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    // The rectangle has zero height, and zero width unless one is passed, so left and top fix only
    // where the text is anchored.
    ReportLabel l{text, QRectF(left, top, width, 0), font};
    l.align = align;
    return l;
}

// Right-aligned label whose right edge stands at x.
ReportLabel RightLabel(const QString& text, double right, double top, const ReportFont& font)
{
    // Passing right as the left edge with zero width collapses the rectangle onto x, so right
    // alignment makes the text end there.
    return Label(text, right, top, font, 0, Qt::AlignRight | Qt::AlignTop);
}

// The two framed boxes under "File Info": four rows each.
constexpr double InfoBoxHeight = 102, InfoRow = 25.5, InfoBoxWidth = 314;
// The left box spans 82..396 and the right box 408..722, leaving a 12-pixel gap; 722 is also about
// where the foot's rule ends (723).
constexpr double LeftBox = 82, RightBox = 408;

void AddInfoBoxes(ReportForm& form, double top)
{
    const ReportFont font = ReportFont::Pixels(QStringLiteral("Arial"), 13);
    // Text sits 5 pixels below the top of its row, e.g. row(2) = top + 5 + 51 = top + 56.
    const auto row = [&](int i) { return top + 5 + i * InfoRow; };

    for (double left : {LeftBox, RightBox}) {
        form.Add(ReportShape{ReportShapeKind::Rectangle,
                             QRectF(left, top, InfoBoxWidth, InfoBoxHeight)});
        // Four rows of 25.5 fill the 102-high box, so dotted rules at 25.5, 51 and 76.5 split it;
        // each rule's 4-high rectangle starts 2 above the boundary, centring it on the boundary.
        for (int i = 1; i < 4; ++i) {
            ReportShape rule{ReportShapeKind::HorizontalLine,
                             QRectF(left, top + i * InfoRow - 2, InfoBoxWidth, 4)};
            rule.penStyle = Qt::DotLine;
            form.Add(rule);
        }
    }
    // Captions left of a rule, values right of it (the file name spans its row).
    form.Add(ReportShape{ReportShapeKind::VerticalLine,
                         QRectF(LeftBox + 77, top + InfoRow, 6, InfoBoxHeight - InfoRow)});
    // The right box's divider runs the full height because all four of its rows have a caption.
    form.Add(
        ReportShape{ReportShapeKind::VerticalLine, QRectF(RightBox + 77, top, 6, InfoBoxHeight)});

    // Left box: the data file.
    const double l = LeftBox + 8, lv = LeftBox + 88, lr = LeftBox + InfoBoxWidth - 8;
    // The name gets the whole first row, lr - l = 298 pixels between the box's 8-pixel paddings,
    // and that width is what FitName is given.
    form.Add(Label(platform::FitName(Q(DisplayFileName), Q(DisplayFileName), font, lr - l), l,
                   row(0),
                   font)); // QRFileName
    form.Add(Label(QStringLiteral("Size"), l, row(1), font));
    // The count ends 44 before the padding and "smpl." starts 8 pixels after it at lr - 36.
    form.Add(RightLabel(Q(SampleCountText), lr - 44, row(1), font)); // QRFileSize
    form.Add(Label(QStringLiteral("smpl."), lr - 36, row(1), font));
    form.Add(Label(QStringLiteral("Created -"), l, row(2), font));
    form.Add(Label(QStringLiteral("Date"), lv, row(2), font));
    form.Add(RightLabel(Q(FileDateText), lr, row(2), font)); // QRFileDate
    form.Add(Label(QStringLiteral("Time"), lv, row(3), font));
    form.Add(RightLabel(Q(FileTimeText), lr, row(3), font)); // QRFileTime

    // Right box: duration, page and the selection.
    const double r = RightBox + 8, rv = RightBox + 88, rr = RightBox + InfoBoxWidth - 24;
    // Values end at rr = 698 and their unit "s" starts 8 pixels later at 706.
    const double unit = RightBox + InfoBoxWidth - 16;
    form.Add(Label(QStringLiteral("Duration"), r, row(0), font));
    form.Add(RightLabel(Fixed10(TimeRange.RecordDuration), rr, row(0), font)); // QRDuration
    form.Add(Label(QStringLiteral("s"), unit, row(0), font));
    // The Page row gets no value here; TimedQRForm adds it at the same right edge and top as
    // row(1).
    form.Add(Label(QStringLiteral("Page"), r, row(1), font));
    form.Add(Label(QStringLiteral("Zoom"), r, row(2), font));
    form.Add(Label(QStringLiteral("from"), rv, row(2), font));
    form.Add(RightLabel(Fixed10(TimeRange.RangeStart), rr, row(2), font)); // QRtmin
    form.Add(Label(QStringLiteral("s"), unit, row(2), font));
    form.Add(Label(QStringLiteral("to"), rv, row(3), font));
    // The end shown is RangeEndClipped, the end limited to the record, not RangeEnd.
    form.Add(RightLabel(Fixed10(TimeRange.RangeEndClipped), rr, row(3), font)); // QRtmax
    form.Add(Label(QStringLiteral("s"), unit, row(3), font));
}

} // namespace

// ---- Time Diagram

const TimedQRLayout& TimedQRLayoutFor(ReportPaper paper)
{
    // The last three numbers are infoTop, ruleTop and stampTop; on A4 the boxes run from 924 to
    // 1026, above the rule at 1035.
    static const TimedQRLayout a4{QRectF(236, 132, 488, 28),
                                  QRectF(82, 176, 640, 348),
                                  QRectF(82, 522, 640, 344),
                                  904,
                                  1035,
                                  1050};
    // Letter is 67 pixels shorter: lower charts and the boxes lifted so that
    // everything lies inside the printable height.
    static const TimedQRLayout letter{QRectF(236, 132, 488, 28),
                                      QRectF(82, 176, 640, 318),
                                      QRectF(82, 492, 640, 314),
                                      820,
                                      951,
                                      966};
    // Any paper other than A4 gets the Letter layout; both layouts are static, so the returned
    // reference stays valid.
    return paper == ReportPaper::A4 ? a4 : letter;
}

ReportForm TimedQRForm(TimeDomainView& view, int32_t reportFormat)
{
    ReportForm form =
        NewReportForm(QStringLiteral("Time Diagram"), platform::PaperForReportFormat(reportFormat),
                      {15.0, 20.0, 21.5, 18.0});
    // The layout follows form.paper rather than reportFormat, so positions match the paper the
    // form was actually given.
    const TimedQRLayout& at = TimedQRLayoutFor(form.paper);

    AddReportHead(form, view.Chart3);
    // QRLabel1 and QRLabel2
    AddReportTitle(form, QStringLiteral("Time Diagram"), QPointF(84, 131), Q(DisplayFileName),
                   at.fileName);

    // The form's chart2 slot takes view.Chart4 and its chart1 slot takes view.Chart1; the slot
    // numbers are the form's own, not the view's.
    form.Add(ReportChartCopy(at.chart2, *view.Chart4)); // QRChart2
    form.Add(ReportChartCopy(at.chart1, *view.Chart1)); // QRChart1

    form.Add(Label(QStringLiteral("File Info"), 370, at.infoTop,
                   ReportFont::Pixels(QStringLiteral("Arial"), 16))); // QRLabel36
    // The boxes start 20 below the caption; the page label added next uses the Page row's top,
    // infoTop + 20 + 5 + 25.5 (row(1) of the boxes), and the value column's right edge, 698,
    // showing e.g. "3 / 7".
    AddInfoBoxes(form, at.infoTop + 20);
    // QRPage: the RRI chart's page of its pages, plain numbers.
    form.Add(RightLabel(
        Q(std::to_string(view.Chart1->Page()) + " / " + std::to_string(view.Chart1->PageCount())),
        RightBox + InfoBoxWidth - 24, at.infoTop + 20 + 5 + InfoRow,
        ReportFont::Pixels(QStringLiteral("Arial"), 13)));

    // The rule runs from 82 over 641 pixels to 723, the right edge also passed for the foot.
    AddReportFoot(form, QRectF(82, at.ruleTop, 641, 0), Qt::black, 723, at.stampTop);
    return form;
}

// Only a reference to the view is kept, so the view must outlive this object.
TimedQR::TimedQR(TimeDomainView& view, QWidget* dialogParent)
    : view_(view), dialogParent_(dialogParent)
{
}

void TimedQR::SaveChartAsBitmap(Chart& chart)
{
    // The view is redrawn only when SaveChartBitmap reports true.
    if (SaveChartBitmap(chart))
        view_.Redraw();
}

void TimedQR::SaveAsBMP1Click()
{
    SaveChartAsBitmap(*view_.Chart1);
}
void TimedQR::SaveAsBMP2Click()
{
    SaveChartAsBitmap(*view_.Chart4);
}
void TimedQR::CopytoClipboard1Click()
{
    view_.Chart1->CopyToClipboard();
}
void TimedQR::CopytoClipboard2Click()
{
    view_.Chart4->CopyToClipboard();
}

// Each call builds a new form from the view's current state and the global ReportFormat.
ReportForm TimedQR::PrintForm1Click() const
{
    return TimedQRForm(view_, ReportFormat);
}

bool TimedQR::SbPrintClick()
{
    // A lambda rather than a ready form is passed, so the form is built from the view as it is
    // when the command runs.
    return platform::PrintReportCommand([this] { return PrintForm1Click(); });
}

bool TimedQR::sbPreviewClick()
{
    // The busy flag is a member of this long-lived object, so a second click can see that a
    // preview is already in progress.
    return platform::PreviewReportCommand(
        previewBusy_, [this] { return PrintForm1Click(); }, dialogParent_);
}

void TimedQR::FilePrintSetup()
{
    platform::PrinterSetup(dialogParent_);
    // Both charts are redrawn after the dialog closes, whatever the user chose.
    view_.Redraw();
}

} // namespace qen
