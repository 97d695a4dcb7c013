/*
 * Lays out the Statistics report for A4 or Letter paper: the shared head, the title with the file
 * name, a "File Info" grid beside a copy of the time diagram, the "All Data" table under a row of
 * series titles, the "Segmented Data" table and the foot. Sizes are given in millimetres and
 * turned into form pixels by Px. The vertical positions that differ by paper come from
 * StatQRLayoutFor. Every value is formatted from the shared StatisticsRows with the extended
 * decimals; content.rows must point to those rows, because StatQRForm reads them directly.
 */
#include "statistics/forms/StatQR.h"

#include "base/NumText.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "state/Variable.h"
#include "window/ReportFrame.h"

namespace qen
{

using platform::ReportForm;
using platform::ReportPaper;

namespace
{

// The tables span 21.2 to 190.8 mm from the page's left edge.
constexpr double Left = 21.2;   // mm: the tables' left edge, under the head
constexpr double Width = 169.6; // mm
constexpr double BarHeight = 5.5;

double Px(double mm)
{
    return MmToFormPixels(mm);
}

QRectF MmRect(double left, double top, double width, double height)
{
    return QRectF(Px(left), Px(top), Px(width), Px(height));
}

QString Fixed(double v, int width, int decimals)
{
    return Q(FormatFixed(v, width, decimals));
}

// Captions of the "All Data" table, in row order.
constexpr const char* AllDataCaptions[StatRowCount] = {
    "Maximum",
    "Minumum",
    "Max./Min.",
    "Range",
    "Mean of NN",
    "Mean of dNN (MSD)",
    "Median",
    "95 % Conf. Interval",
    "99 % Conf. Interval",
    "Coef. of Variance",
    "Variance",
    "Std. Dev. (SDNN)",
    "Std. Error (SENN)",
    "SDSD",
    "RMSSD",
};
constexpr const char* SegmentCaptions[SegmentRowCount] = {"SDANN", "SDNN Index", "SDASD"};

// A 36 mm caption column comes first, and the series share the remaining width evenly: with five
// series, (169.6 - 36) / 5 = 26.72 mm each.
std::vector<double> TableColumns()
{
    const double caption = 36.0;
    const double value = (Width - caption) / SeriesCount;
    std::vector<double> widths{Px(caption)};
    for (int k = 0; k < SeriesCount; ++k)
        widths.push_back(Px(value));
    return widths;
}

std::vector<Qt::Alignment> TableAlignment()
{
    std::vector<Qt::Alignment> align{Qt::AlignLeft};
    for (int k = 0; k < SeriesCount; ++k)
        align.emplace_back(Qt::AlignRight);
    return align;
}

// Bar, rule and the table below them.
void AddTable(ReportForm& form, const QString& caption, double top, double height,
              std::vector<QStringList> cells, bool head)
{
    // The bar helper returns the rule's bottom in form pixels, so the grid starts just under the
    // rule rather than at a fixed millimetre offset.
    const double ruleBottom =
        AddReportSectionBar(form, MmRect(Left, top, Width, BarHeight), caption);
    ReportGrid grid;
    grid.box = QRectF(Px(Left), ruleBottom, Px(Width), Px(height));
    grid.columnWidths = TableColumns();
    grid.align = TableAlignment();
    grid.cells = std::move(cells);
    AddReportGrid(form, grid);
    if (head) {
        // The head row's series titles stand centred over their columns.
        const double rowHeight = Px(height) / double(grid.cells.size());
        // x starts right of the caption column and moves one value column per series; SeriesTitles
        // is read from index 1 so that title k matches column k.
        double x = grid.box.left() + grid.columnWidths[0];
        for (int k = 1; k <= SeriesCount; ++k) {
            platform::ReportLabel title{
                QString::fromLatin1(SeriesTitles[size_t(k)]),
                QRectF(x, grid.box.top(), grid.columnWidths[size_t(k)], rowHeight), grid.font};
            title.align = Qt::AlignCenter;
            form.Add(title);
            x += grid.columnWidths[size_t(k)];
        }
    }
}

void AddFileInfo(ReportForm& form, const StatQRContent& c, const StatQRLayout& at)
{
    const double ruleBottom =
        AddReportSectionBar(form, MmRect(Left, at.fileInfoTop, 74.9, BarHeight), "File Info");
    const StatisticsFileInfo& i = c.info;
    ReportGrid grid;
    // The grid reaches down to the chart's bottom, so the box ends level with the time diagram;
    // its four columns add up to the 74.9 mm width.
    grid.box =
        QRectF(Px(Left), ruleBottom, Px(74.9), Px(at.chartTop + at.chartHeight) - ruleBottom);
    grid.columnWidths = {Px(21), Px(11), Px(29), Px(13.9)};
    grid.align = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
    grid.ruled = {false, true, false};
    grid.padding = 4;
    const QString s = QStringLiteral("s");
    grid.cells = {
        {"Size", "", Q(i.sampleCount), "smpl."},
        {"Created -", "Date", Q(i.fileDate), ""},
        {"", "Time", Q(i.fileTime), ""},
        {"Segment Length", "", QString::number(i.segmentLength), s},
        {"No. of Segments", "", Fixed(c.rows->segmentCount, 10, 0), ""},
        {"Duration", "", Fixed(i.rangeEndClipped - i.rangeStart, 10, 3), s},
        {"Time Range:", "from", Fixed(i.rangeStart, 10, 3), s},
        {"", "to", Fixed(i.rangeEndClipped, 10, 3), s},
    };
    AddReportGrid(form, grid);
}

} // namespace

const StatQRLayout& StatQRLayoutFor(ReportPaper paper)
{
    static const StatQRLayout a4{45.0, 44.5, 65.9, 116.9, 234.9, 273.8};
    // Letter is shorter: everything below the title line stands higher.
    static const StatQRLayout letter{43.4, 43.4, 62.2, 110.1, 228.1, 255.9};
    // Any paper other than A4 takes the Letter positions.
    return paper == ReportPaper::A4 ? a4 : letter;
}

ReportForm StatQRForm(const StatQRContent& c, ReportPaper paper)
{
    // The right margin leaves room for the time diagram, which reaches
    // 191.8 mm from the left edge.
    ReportForm form = NewReportForm(QStringLiteral("Statistics"), paper, {18.0, 15.0, 20.0, 18.0});
    const StatQRLayout& at = StatQRLayoutFor(paper);
    const int e = c.decimals;

    AddReportHead(form, c.logo);
    // The file name's box ends at 190.8 mm, the tables' right edge.
    AddReportTitle(form, QStringLiteral("Statistics"), QPointF(Px(22.0), Px(34.9)),
                   Q(c.info.fileName), MmRect(Left + Width - 133.0, 34.9, 133.0, 0));

    AddFileInfo(form, c, at);
    // The diagram is optional; the lambda sets an empty gradient on the chart that ReportChartCopy
    // hands it.
    if (c.timeDiagram)
        form.Add(ReportChartCopy(MmRect(98.4, at.chartTop, 93.4, at.chartHeight), *c.timeDiagram,
                                 [](platform::Chart& chart) { chart.SetGradient({}); }));

    // The first row is left empty because AddTable lays the series titles over it.
    std::vector<QStringList> all{
        {QString(), QString(), QString(), QString(), QString(), QString()}};
    for (int r = 0; r < StatRowCount; ++r) {
        QStringList row{QString::fromLatin1(AllDataCaptions[r])};
        for (double v : c.rows->all[size_t(r)])
            row << Fixed(v, 10, e);
        all.push_back(row);
    }
    AddTable(form, QStringLiteral("All Data"), at.allDataTop, 108.7, std::move(all), true);

    std::vector<QStringList> segmented;
    for (int r = 0; r < SegmentRowCount; ++r) {
        QStringList row{QString::fromLatin1(SegmentCaptions[r])};
        for (double v : c.rows->segmented[size_t(r)])
            row << Fixed(c.rows->segmentsAvail ? v : NotComputable(), 10, e);
        segmented.push_back(row);
    }
    AddTable(form, QStringLiteral("Segmented Data"), at.segmentedTop, 19.8, std::move(segmented),
             false);

    AddReportFoot(form, MmRect(Left, at.footTop, Width, 0), Qt::red, Px(Left + Width),
                  Px(at.footTop + 1.5));
    return form;
}

} // namespace qen
