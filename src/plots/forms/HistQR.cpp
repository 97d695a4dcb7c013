/*
 * Builds the Histogram report form: head, title, a range line fitted to the page, copies of the
 * window's RRI and blood-pressure charts, the table of twelve measures by five series, and the red
 * foot. Positions are form pixels laid out for A4; Letter uses shorter chart boxes and shifts the
 * table and foot by one Place offset, which AddTable adds to every coordinate it draws.
 * SetHistMarks is a separate helper that puts statistics marks on a live chart before it is
 * copied.
 */
#include "plots/forms/HistQR.h"

#include "base/NumText.h"
#include "platform/Chart.h"
#include "platform/FitName.h"
#include "platform/QtText.h"
#include "window/ReportFrame.h"

namespace qen
{

using platform::ReportFont;
using platform::ReportForm;
using platform::ReportLabel;
using platform::ReportPaper;
using platform::ReportShape;
using platform::ReportShapeKind;

namespace
{

// Positions of the table and the foot; Letter lifts them 68 pixels and moves
// them 4 to the left.
struct Place {
    double dx = 0, dy = 0;
};

constexpr double RowTops[HistMeasureCount] = {720, 746, 771, 796, 822, 848,
                                              874, 898, 924, 950, 976, 1002};
// Right edges of the five value columns, each just left of the dotted rule after it (318, 418,
// 518, 618) or of the frame's right edge at 82 + 641 = 723.
constexpr double ValueRights[SeriesCount] = {313, 413, 513, 613, 713};
constexpr double HeadLefts[SeriesCount] = {246, 334, 434, 534, 642};
constexpr const char* Heads[SeriesCount] = {"RRI (ms)", "SBP (mmHg)", "MBP (mmHg)", "DBP (mmHg)",
                                            "PP (mmHg)"};

void AddTable(ReportForm& form, const HistQRContent& c, Place at)
{
    const ReportFont font = ReportFont::Points(QStringLiteral("Arial"), 10);
    auto shape = [&](ReportShapeKind kind, double left, double top, double w, double h,
                     Qt::PenStyle style = Qt::SolidLine) {
        ReportShape s{kind, QRectF(left + at.dx, top + at.dy, w, h), 1};
        s.penStyle = style;
        form.Add(s);
    };
    // The frame spans y 686 to 1023; the solid rule at x 218 separates the captions from the
    // values, the one at y 706 the headings from the rows.
    shape(ReportShapeKind::Rectangle, 82, 686, 641, 337);
    shape(ReportShapeKind::VerticalLine, 218, 686, 11, 337);
    for (double x : {318, 418, 518, 618})
        shape(ReportShapeKind::VerticalLine, x, 686, 11, 337, Qt::DotLine);
    shape(ReportShapeKind::HorizontalLine, 82, 706, 641, 13);
    for (double y : {732, 758, 783, 809, 835, 861, 887, 913, 939, 965, 991})
        shape(ReportShapeKind::HorizontalLine, 82, y, 641, 13, Qt::DotLine);

    for (int k = 0; k < SeriesCount; ++k)
        form.Add(ReportLabel{QString::fromLatin1(Heads[k]),
                             QRectF(HeadLefts[k] + at.dx, 690 + at.dy, 0, 0), font});
    for (int row = 0; row < HistMeasureCount; ++row) {
        const double top = RowTops[row] + at.dy;
        form.Add(ReportLabel{QString::fromLatin1(HistMeasureCaptions[size_t(row)]),
                             QRectF(94 + at.dx, top, 0, 0), font});
        // The first six measures are formatted in 10 characters and the others in 14, before the
        // padding is trimmed.
        const int width = row < 6 ? 10 : 14;
        for (int k = 0; k < SeriesCount; ++k) {
            // Column k shows the series numbered k + 1, so Heads must follow that numbering.
            const double v = HistMeasure(c.result->series[SeriesOfNumber(k + 1)], row);
            // Right-aligned at the column's edge: the field's blanks would
            // only shift it.
            ReportLabel value{Q(FormatFixed(v, width, c.decimals)).trimmed(),
                              QRectF(ValueRights[k] + at.dx, top, 0, 0), font};
            value.align = Qt::AlignRight | Qt::AlignTop;
            form.Add(value);
        }
    }
}

} // namespace

void SetHistMarks(platform::Chart& chart, int group, const std::vector<PlotMark>& marks,
                  const QColor& back)
{
    std::vector<platform::ChartMark> made;
    made.reserve(marks.size());
    for (const PlotMark& m : marks) {
        // Each mark's colour is read as a QRgb value and its label as Latin-1 text.
        made.push_back({m.x, m.y, QString::fromLatin1(m.label), QColor::fromRgb(QRgb(m.colour))});
    }
    chart.SetMarks(group, std::move(made), back);
}

ReportForm HistQRForm(const HistQRContent& c, ReportPaper paper)
{
    const bool a4 = paper == ReportPaper::A4;
    ReportForm form = NewReportForm(QStringLiteral("Histogram"), paper, {20.0, 15.0, 21.5, 18.0});
    AddReportHead(form, c.logo);
    AddReportTitle(form, QStringLiteral("Histogram"), QPointF(83, 133), Q(c.info.fileName),
                   a4 ? QRectF(198, 133, 527, 27) : QRectF(190, 133, 535, 27));
    const ReportFont rangeFont = ReportFont::Points(QStringLiteral("Arial"), 11);
    // The range text is fitted into 725 - 83 = 642 pixels, from its left edge to the right end of
    // the title's file box.
    form.Add(ReportLabel{platform::FitName(QStringLiteral("Histogram ") + Q(HistRangeText(c.info)),
                                           Q(c.info.fileName), rangeFont, 725 - 83),
                         QRectF(83, 160, 0, 0), rangeFont});

    // A4 stacks two 244-pixel boxes from 187 to 676, above the table frame at 686; Letter uses
    // 214-pixel boxes from 183 to 610, above the frame moved to 686 - 68 = 618.
    const QRectF rriBox = a4 ? QRectF(82, 187, 640, 244) : QRectF(83, 183, 634, 214);
    const QRectF bpBox = a4 ? QRectF(82, 432, 640, 244) : QRectF(83, 396, 634, 214);
    // The title line above says what the chart's own title would say again.
    if (c.rriChart)
        form.Add(ReportChartCopy(rriBox, *c.rriChart,
                                 [](platform::Chart& chart) { chart.SetTitleVisible(false); }));
    if (c.bpChart)
        form.Add(ReportChartCopy(bpBox, *c.bpChart));

    // Example: on Letter the first row's top of 720 becomes 652, and the foot's rule at 1035
    // becomes 967.
    const Place at = a4 ? Place{} : Place{-4, -68};
    // Without a result the form still has its head, charts and foot, but no table.
    if (c.result)
        AddTable(form, c, at);
    AddReportFoot(form, QRectF(82 + at.dx, 1035 + at.dy, 641, 13), Qt::red, 723 + at.dx,
                  1050 + at.dy);
    return form;
}

} // namespace qen
