/*
 * Builds the shared parts of printed reports into a platform::ReportForm: the banner head, the
 * title line, the foot, section bars, ruled tables and off-screen copies of screen charts. Each
 * Add… function only appends items to the form it is given, so a report is composed by calling
 * them in turn on a form from NewReportForm, whose unit makes every later position a form pixel.
 * Chart copies are held by shared pointers captured in each item's draw function, so a copy lives
 * as long as the form item that draws it.
 */
#include "window/ReportFrame.h"

#include <algorithm>
#include <memory>

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include "platform/Chart.h"
#include "platform/FitName.h"
#include "settings/TimeDomainLayout.h"
#include "state/Variable.h"

namespace qen
{

using platform::Chart;
using platform::ReportBand;
using platform::ReportChart;
using platform::ReportDateTime;
using platform::ReportFont;
using platform::ReportForm;
using platform::ReportLabel;
using platform::ReportShape;
using platform::ReportShapeKind;

namespace
{

// Returned as a shared pointer so that ChartItem's draw function can own the copy.
std::shared_ptr<Chart> CopyOfChart(const Chart& source)
{
    // Never shown: a chart of no size only lays itself out when rendered.
    auto copy = std::make_shared<Chart>();
    copy->setAttribute(Qt::WA_DontShowOnScreen);
    copy->setGeometry(0, 0, 0, 0);
    copy->AssignSettings(source);
    platform::CloneSeriesToChart(*copy, source);
    // Paper cannot be clicked: the legend is printed without its check boxes.
    copy->SetLegendCheckBoxes(false);
    copy->Redraw(); // applies the axes to the copied series
    return copy;
}

ReportChart ChartItem(const QRectF& box, std::shared_ptr<Chart> chart)
{
    // The lambda takes over the pointer, so the chart copy is destroyed only when the
    // ReportChart's draw function is.
    return ReportChart{
        box, [chart = std::move(chart)](QPainter& p, const QRectF& r) { chart->Render(p, r); }};
}

// The built-in logo curve, for a report made without the main window.
void DrawLogoCurve(QPainter& p, const QRectF& r)
{
    // Maps the curve linearly into r: x runs from the first point's x (left edge) to the last
    // point's x (right edge); y runs from LogoAxisMin at r.bottom() up to LogoAxisMax at r.top(),
    // because y grows downwards. A point halfway between both x ends and both axis limits lands at
    // r's centre.
    const std::vector<LogoPoint> curve = LogoCurve();
    QPolygonF line;
    const double x0 = curve.front().x, x1 = curve.back().x;
    for (const LogoPoint& pt : curve)
        line << QPointF(r.left() + (pt.x - x0) / (x1 - x0) * r.width(),
                        r.bottom() -
                            (pt.y - LogoAxisMin) / (LogoAxisMax - LogoAxisMin) * r.height());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::red, LogoPenWidth));
    p.drawPolyline(line);
}

} // namespace

// Built once, on the first call, and shared by every report that asks for it.
const BannerLayout& Banner()
{
    // Program line above the logo curve, both left of the maker's word.
    static const BannerLayout layout{QRectF(88, 73, 442, 0), QRectF(88, 95, 442, 20),
                                     QRectF(541, 74, 165, 38)};
    return layout;
}

QString ReportProgramLine()
{
    // The pieces are joined as std::string and converted to a QString once.
    return QString::fromStdString(ProgramName + " - " + ProgramTitle + " / " + ProgramVersion);
}

ReportForm NewReportForm(const QString& caption, platform::ReportPaper paper,
                         const platform::ReportMargins& margins)
{
    ReportForm form;
    form.caption = caption;
    form.paper = paper;
    // Every position added to the form after this is in form pixels, as MmToFormPixels gives them.
    form.unit = platform::ReportUnit::FormPixel;
    form.margins = margins;
    return form;
}

void AddReportHead(ReportForm& form, const Chart* logoChart)
{
    // The banner's backdrop fills BannerRect with a horizontal gradient, darker at the left end
    // than at the right.
    const BannerLayout& at = Banner();
    // The backdrop is the head's own, dark so that the white texts stand out.
    form.Add(ReportChart{BannerRect,
                         [](QPainter& p, const QRectF& r) {
                             QLinearGradient g(r.topLeft(), r.topRight());
                             g.setColorAt(0, QColor(0, 0, 96));
                             g.setColorAt(1, QColor(30, 70, 170));
                             p.fillRect(r, g);
                         }},
             ReportBand::PageHead);

    // The copied logo chart loses its gradient, panel colour and back wall, so the banner backdrop
    // shows through behind the curve.
    if (logoChart) {
        std::shared_ptr<Chart> logo = CopyOfChart(*logoChart);
        logo->SetGradient({});
        logo->SetPanelColor(Qt::transparent);
        logo->SetBackWallTransparent(true);
        form.Add(ChartItem(at.logo, std::move(logo)), ReportBand::PageHead);
    } else {
        form.Add(ReportChart{at.logo, DrawLogoCurve}, ReportBand::PageHead);
    }

    // Both banner texts shrink to their boxes rather than overflow them into their neighbours.
    ReportLabel program{ReportProgramLine(), at.programLine,
                        ReportFont::Pixels(QStringLiteral("Arial"), 13, true).Colour(Qt::white)};
    program.shrinkToFit = true;
    form.Add(program, ReportBand::PageHead); // QRprogram
    ReportLabel maker{
        QStringLiteral("quilmeria"), at.maker,
        ReportFont::Pixels(QStringLiteral("Times New Roman"), 31, true).Colour(Qt::white)};
    maker.align = Qt::AlignHCenter | Qt::AlignVCenter;
    maker.shrinkToFit = true;
    form.Add(maker, ReportBand::PageHead); // QRLogo
}

void AddReportTitle(ReportForm& form, const QString& caption, QPointF captionAt,
                    const QString& fileName, const QRectF& fileBox)
{
    // The caption's box has no size, so the label is placed by its top-left corner at captionAt.
    const ReportFont captionFont =
        ReportFont::Pixels(QStringLiteral("News Gothic MT"), 19, true, true);
    form.Add(ReportLabel{caption, QRectF(captionAt, QSizeF(0, 0)), captionFont});
    // The name keeps a gap to the caption and never reaches it.
    constexpr double Gap = 16;
    // The caption is measured with the bold, underlined font it is drawn in. Example:
    // captionAt.x() 40 with a caption 200 px wide gives captionRight 256; a fileBox starting at
    // 300 keeps its own left, while one starting at 200 is cut to begin at 256.
    const double captionRight =
        captionAt.x() + platform::ReportTextWidth(caption, captionFont) + Gap;
    const double left = std::max(fileBox.left(), captionRight);
    const ReportFont font = ReportFont::Pixels(QStringLiteral("News Gothic MT"), 19);
    // FitName shortens the name to the width left between the new left edge and fileBox.right().
    ReportLabel file{platform::FitName(fileName, fileName, font, fileBox.right() - left),
                     QRectF(left, fileBox.top(), fileBox.right() - left, fileBox.height()), font};
    file.align = Qt::AlignRight | Qt::AlignTop;
    form.Add(file);
}

void AddReportFoot(ReportForm& form, const QRectF& rule, const QColor& ruleColour,
                   double stampRight, double stampTop, double stampPixels)
{
    // The rule is a horizontal line drawn with a pen 4 px wide, in ruleColour.
    ReportShape line{ReportShapeKind::HorizontalLine, rule, 4};
    line.penColour = ruleColour;
    form.Add(line, ReportBand::PageFoot); // QRShape1
    form.Add(ReportDateTime{QRectF(stampRight, stampTop, 0, 0),
                            ReportFont::Pixels(QStringLiteral("Arial"), stampPixels)},
             ReportBand::PageFoot); // QRSysData1
}

ReportChart ReportChartCopy(const QRectF& box, const Chart& source,
                            const std::function<void(Chart&)>& adjust)
{
    std::shared_ptr<Chart> copy = CopyOfChart(source);
    // The copy was already redrawn once; after adjust it is redrawn again so that the changes
    // reach its series and axes. With no adjust, the second redraw is skipped.
    if (adjust) {
        adjust(*copy);
        copy->Redraw();
    }
    return ChartItem(box, std::move(copy));
}

double AddReportSectionBar(ReportForm& form, const QRectF& bar, const QString& caption)
{
    // A filled rectangle with no pen width forms the bar behind the caption.
    ReportShape back{ReportShapeKind::Rectangle, bar, 0};
    back.fill = QColor(0xF0, 0xF0, 0xF0); // the menu colour
    form.Add(back);
    // The caption starts 6 px in from the bar's left edge. Its width is 0 and it is centred
    // vertically within the bar's height.
    ReportLabel text{caption, QRectF(bar.left() + 6, bar.top(), 0, bar.height()),
                     ReportFont::Pixels(QStringLiteral("News Gothic MT"), 16)};
    text.align = Qt::AlignLeft | Qt::AlignVCenter;
    form.Add(text);
    form.Add(ReportShape{ReportShapeKind::HorizontalLine,
                         QRectF(bar.left(), bar.bottom(), bar.width(), 3), 3});
    // The rule lies under the bar and is 3 px tall, so the next item can start here. Example: a
    // bar with top 200 and height 24 gives 227.
    return bar.bottom() + 3;
}

void AddReportGrid(ReportForm& form, const ReportGrid& g)
{
    const size_t rows = g.cells.size();
    // With no rows, nothing is added, not even the frame.
    if (rows == 0)
        return;
    const double rowHeight = g.box.height() / double(rows);
    form.Add(ReportShape{ReportShapeKind::Rectangle, g.box});

    // Only the widths before the last column are summed, so the last column runs to box.right()
    // whatever width it was given. Example: box left 100 with widths {50, 80, 999} gives lefts
    // {100, 150, 230}.
    std::vector<double> lefts{g.box.left()};
    for (size_t c = 0; c + 1 < g.columnWidths.size(); ++c)
        lefts.push_back(lefts.back() + g.columnWidths[c]);
    for (size_t c = 1; c < lefts.size(); ++c) {
        // Boundary c lies left of column c and is looked up as ruled[c - 1]. Boundaries beyond the
        // end of ruled get a rule.
        if (c - 1 < g.ruled.size() && !g.ruled[c - 1])
            continue;
        // Each rule is a 4-px band centred on its boundary, hence the -2.
        ReportShape rule{ReportShapeKind::VerticalLine,
                         QRectF(lefts[c] - 2, g.box.top(), 4, g.box.height())};
        rule.penStyle = g.columnRules;
        form.Add(rule);
    }
    for (size_t r = 1; r < rows; ++r) {
        ReportShape rule{
            ReportShapeKind::HorizontalLine,
            QRectF(g.box.left(), g.box.top() + double(r) * rowHeight - 2, g.box.width(), 4)};
        rule.penStyle = g.rowRules;
        form.Add(rule);
    }
    for (size_t r = 0; r < rows; ++r) {
        const double top = g.box.top() + double(r) * rowHeight;
        // A row is filled only up to the smaller of the column count and its own text count. Extra
        // texts are dropped, and a short row leaves its last cells empty.
        for (size_t c = 0; c < lefts.size() && c < size_t(g.cells[r].size()); ++c) {
            const double right = c + 1 < lefts.size() ? lefts[c + 1] : g.box.right();
            const Qt::Alignment h = c < g.align.size() ? g.align[c] : Qt::AlignLeft;
            ReportLabel cell{
                g.cells[r][int(c)],
                QRectF(lefts[c] + g.padding, top, right - lefts[c] - 2 * g.padding, rowHeight),
                g.font};
            cell.align = h | Qt::AlignVCenter;
            form.Add(cell);
        }
    }
}

} // namespace qen
