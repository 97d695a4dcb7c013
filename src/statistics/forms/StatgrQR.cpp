/*
 * Builds the two Segmented Statistics reports. StatgrQRForm places paper copies of the RRI and
 * blood-pressure charts, recreating their visible group marks, then a silver caption bar and one
 * row per series: segment length, segment count, SDANN, SDNN index, t value and the compared
 * segments. StatgrQR2Form lays out a page head repeated on each page and a table of the lines
 * SegmentTableLines gives, continued over further pages. Both start from NewForm, and positions
 * are millimetres turned into form pixels.
 */
#include "statistics/forms/StatgrQR.h"

#include "base/NumText.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "window/ReportFrame.h"

namespace qen
{

using platform::Chart;
using platform::ReportBand;
using platform::ReportFont;
using platform::ReportForm;
using platform::ReportLabel;
using platform::ReportPaper;
using platform::ReportShape;
using platform::ReportShapeKind;

namespace
{

double Px(double mm)
{
    return MmToFormPixels(mm);
}

QRectF MmRect(double left, double top, double width, double height)
{
    return QRectF(Px(left), Px(top), Px(width), Px(height));
}

// Where the graphics report's parts stand (mm from the page's corner).
struct GraphicsLayout {
    // These are the tops and heights of the two charts, then the tops of the caption bar, its
    // captions, the rule, and each series' name and value row.
    double rriTop, rriHeight, bpTop, bpHeight;
    double barTop, captionTop, ruleTop, rriLabelTop, rriRowTop, bpLabelTop, bpRowTop;
    double footTop, stampTop;
};

const GraphicsLayout& GraphicsLayoutFor(ReportPaper paper)
{
    // The captions stand high enough in their bar for their descenders to
    // clear the rule under them.
    static const GraphicsLayout a4{47.3,  94.7,  141.7, 93.5,  241.1, 241.1, 246.4,
                                   249.3, 255.2, 261.1, 266.9, 273.8, 277.8};
    // Letter is shorter, so every part stands higher or is shorter than on A4.
    static const GraphicsLayout letter{43.8,  88.2,  131.7, 88.2,  223.4, 223.4, 228.7,
                                       231.6, 237.5, 243.4, 249.3, 256.4, 260.2};
    return paper == ReportPaper::A4 ? a4 : letter;
}

// A copy of a screen chart for paper, with its group marks.
platform::ReportChart ChartForPaper(const QRectF& box, const Chart& chart,
                                    const StatgrQRGroupMarks& marks)
{
    // Only marks that exist and are visible are recreated, each with the same text at the same
    // plot coordinates; hidden marks do not appear on paper.
    return ReportChartCopy(box, chart, [&marks](Chart& copy) {
        for (const QCPItemText* mark : marks)
            if (mark && mark->visible()) {
                QCPItemText* m = NewGroupMark(copy, mark->text());
                m->position->setCoords(mark->position->coords());
                m->setVisible(true);
            }
    });
}

// The head and the title line of both reports, which share the title on the
// page but each has a name of its own (preview, print job, the file it
// proposes).
ReportForm NewForm(const QString& name, const StatgrQRContent& content, ReportPaper paper)
{
    ReportForm form = NewReportForm(name, paper, {18.0, 15.0, 20.0, 21.5});
    AddReportHead(form, content.logo);
    // The file name's box runs from 75.8 to 191.6 mm.
    AddReportTitle(form, QStringLiteral("Segmented Statistics"), QPointF(Px(22.0), Px(35.3)),
                   Q(content.segmented.fileName), MmRect(75.8, 35.0, 115.8, 0));
    return form;
}

} // namespace

QCPItemText* NewGroupMark(Chart& chart, const QString& text)
{
    // The item is constructed with the chart as its parent plot, so the chart holds it. It starts
    // hidden, placed in plot coordinates and clipped to the axis rectangle; callers set its
    // position and show it.
    auto* mark = new QCPItemText(&chart);
    mark->setText(text);
    mark->position->setType(QCPItemPosition::ptPlotCoords);
    mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    mark->setClipToAxisRect(true);
    mark->setVisible(false);
    return mark;
}

ReportForm StatgrQRForm(const StatgrQRContent& content, ReportPaper paper)
{
    const SegmentedContent& c = content.segmented;
    const GraphicsLayout& at = GraphicsLayoutFor(paper);
    ReportForm form = NewForm(QStringLiteral("Segmented Statistics"), content, paper);
    if (content.rriChart)
        form.Add(ChartForPaper(MmRect(22.6, at.rriTop, 168.5, at.rriHeight), *content.rriChart,
                               content.rriGroups));
    if (content.bpChart)
        form.Add(ChartForPaper(MmRect(22.6, at.bpTop, 168.5, at.bpHeight), *content.bpChart,
                               content.bpGroups));

    // The bar's top equals captionTop on both papers, so the captions stand inside it.
    ReportShape bar{ReportShapeKind::Rectangle, MmRect(22.0, at.barTop, 169.6, 7.1), 0};
    bar.fill = QColor(0xC0, 0xC0, 0xC0); // silver
    form.Add(bar);
    form.Add(ReportShape{ReportShapeKind::HorizontalLine, MmRect(22.0, at.ruleTop, 169.6, 0), 3});
    const ReportFont caption = ReportFont::Points(QStringLiteral("Arial"), 10);
    // These are the left edges of the seven captions in mm; the value cells below use their own
    // positions.
    const double captionLefts[7] = {24.1, 51.7, 81.1, 104.7, 132.3, 155.8, 177.6};
    const char* const captions[7] = {"Seg. Length", "No. of Seg.", "SDANN",  "SDNN Index",
                                     "T Value",     "Group 1",     "Group 2"};
    for (int k = 0; k < 7; ++k)
        form.Add(ReportLabel{QString::fromLatin1(captions[k]),
                             MmRect(captionLefts[k], at.captionTop, 0, 0), caption});

    const ReportFont heading = ReportFont::Points(QStringLiteral("Arial"), 12, true);
    // Adds a series' bold name label and its seven cells; t is that series' t value from the test.
    auto row = [&](const QString& name, double labelTop, double rowTop, const SegmentedSeries& s,
                   double t) {
        form.Add(ReportLabel{name, MmRect(21.5, labelTop, 0, 0), heading});
        struct Cell {
            QString text;
            double left, width;
            Qt::Alignment align;
        };
        const bool done = c.test.done;
        // Counts and indices are right-aligned in fixed widths, while the t column has width 0 and
        // is left-aligned from 130.2 mm. Group numbers are stored 0-based and shown 1-based, so
        // segNo1 2 prints 3. Before a test is done, the t column reads "t-test was not performed"
        // and the group columns stay empty.
        const Cell cells[7] = {
            {QString::number(c.grid.length), 28.2, 14, Qt::AlignRight},
            {FixedText(double(c.grid.count), 0), 56.4, 12, Qt::AlignRight},
            {FixedText(s.indices.sdann, c.decimals), 74.4, 20, Qt::AlignRight},
            {FixedText(s.indices.sdnnIndex, c.decimals), 98.8, 22, Qt::AlignRight},
            {done ? FixedText(t, 6) : QStringLiteral("t-test was not performed"), 130.2, 0,
             Qt::AlignLeft},
            {done ? QString::number(c.test.segNo1 + 1) : QString(), 157.3, 12, Qt::AlignHCenter},
            {done ? QString::number(c.test.segNo2 + 1) : QString(), 178.7, 12, Qt::AlignHCenter},
        };
        for (const Cell& cell : cells) {
            ReportLabel l{cell.text, MmRect(cell.left, rowTop, cell.width, 0), caption};
            l.align = cell.align | Qt::AlignTop;
            form.Add(l);
        }
    };
    row(QStringLiteral("RRI"), at.rriLabelTop, at.rriRowTop, c.rri, c.test.tRRI);
    row(Q(c.bpName), at.bpLabelTop, at.bpRowTop, c.bp, c.test.tBP);

    // The stamp sits 4 mm under the foot line on A4 and 3.8 mm on Letter.
    AddReportFoot(form, MmRect(21.7, at.footTop, 169.6, 0), Qt::red, Px(191.9), Px(at.stampTop));
    return form;
}

ReportForm StatgrQR2Form(const StatgrQRContent& content, ReportPaper paper)
{
    const SegmentedContent& c = content.segmented;
    const bool a4 = paper == ReportPaper::A4;
    // Only the foot position differs by paper; the page head and the table start at the same
    // heights on both.
    const double footTop = a4 ? 273.8 : 255.9;
    // The loop below marks the last two elements NewForm added as page head, so they repeat on
    // every page with the captions; it needs the form to hold at least two elements.
    ReportForm form = NewForm(QStringLiteral("Segmented Statistics Table"), content, paper);
    // Every page carries the title and the column captions.
    for (size_t k = form.elements.size() - 2; k < form.elements.size(); ++k)
        form.elements[k].band = ReportBand::PageHead;
    ReportShape bar{ReportShapeKind::Rectangle, MmRect(22.0, 46.2, 169.6, 5.7), 0};
    bar.fill = QColor(0xC0, 0xC0, 0xC0);
    form.Add(bar, ReportBand::PageHead);
    const double lefts[7] = {26.7, 43.7, 66.7, 91.8, 119.3, 140.5, 168.8};
    const char* const captions[7] = {"No.",       "Time",          "Mean",         "Std. Dev.",
                                     "Std. Err.", "95 % Conf. I.", "99 % Conf. I."};
    for (int k = 0; k < 7; ++k)
        form.Add(ReportLabel{QString::fromLatin1(captions[k]), MmRect(lefts[k], 46.6, 0, 0),
                             ReportFont::Points(QStringLiteral("Arial"), 10)},
                 ReportBand::PageHead);
    form.Add(ReportShape{ReportShapeKind::HorizontalLine, MmRect(22.0, 51.9, 169.6, 0), 3},
             ReportBand::PageHead);

    // The segment rows continue on further pages: none is lost.
    platform::ReportTable table;
    // The table runs from 55.4 mm to 2 mm above the foot (216.4 mm on A4), and continued pages
    // start again at 55.4 mm, under the repeated head.
    table.box = MmRect(22.2, 55.4, 165.5, footTop - 2.0 - 55.4);
    table.continuedTop = Px(55.4);
    // The series' names stand at the left, the segment rows right-aligned
    // under their captions: two columns over the same width.
    table.columns = {{Px(22.2), Px(165.5), Qt::AlignLeft}, {Px(22.2), Px(165.5), Qt::AlignRight}};
    // A fixed-pitch font keeps the space-padded fields of each line in columns.
    table.font = ReportFont::Points(QStringLiteral("Courier New"), 9);
    table.font.fixedPitch = true;
    for (const std::string& line : SegmentTableLines(c)) {
        // A line equal to "RRI" or the blood-pressure name goes left as a series name; every other
        // line, blanks included, goes right.
        const bool name = line == "RRI" || line == c.bpName;
        table.rows.push_back(name ? QStringList{Q(line), QString()}
                                  : QStringList{QString(), Q(line)});
    }
    form.Add(table);

    // The stamp stands 4 mm below the foot line.
    AddReportFoot(form, MmRect(21.7, footTop, 169.6, 0), Qt::red, Px(191.9), Px(footTop + 4.0));
    return form;
}

} // namespace qen
