/*
 * Builds one fixed report form that the report tests lay out and compare against known
 * coordinates. SampleFigures holds the pixel positions that SampleReport uses for the frame,
 * title, chart and table, so a test can read the same numbers back from the laid-out pages.
 * SampleReport fills the PageHead band, the body and the PageFoot band of a ReportForm, and the
 * caller picks the paper. The chart area draws with the caller's callback, or with SampleChart
 * when none is given.
 */
#pragma once
// A sample report form with every kind of element: the common head (logo
// strip with white labels over it), title and file name, a chart area drawn
// by a callback, framed boxes with rules, a table long enough for three
// pages, the bottom rule and the date and time of printing. Used by the
// report tests and by scripts/report-preview.
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "platform/ReportForm.h"

namespace qen::test
{

// Layout figures the tests check against (form pixels).
struct SampleFigures {
    // The frame is 641 px wide (723 - 82). The head strip, the table and the foot rule all use
    // this width, so their edges line up with the frame.
    static constexpr double frameLeft = 82, frameTop = 70, frameRight = 723, frameBottom = 1040;
    static constexpr double titleLeft = 84, titleTop = 131;
    static constexpr double chartLeft = 82, chartTop = 176, chartWidth = 640, chartHeight = 300;
    // The table starts at y 560 on the first page. On each later page it starts at
    // tableContinuedTop, the chart's top, and it stops at y 1000 on every page.
    static constexpr double tableTop = 560, tableBottom = 1000, tableContinuedTop = 176;
    static constexpr double rowHeight = 16, headRule = 1;
    // 100 rows at 16 px overflow the 440 px left on the first page and the 824 px left on a later
    // page, so the table spreads over three pages.
    static constexpr int rowCount = 100;
};

inline QString SampleRowName(int i)
{
    // Pads to three digits, so 7 gives "row007" and 100 gives "row100". The names then sort in
    // table order.
    return QStringLiteral("row%1").arg(i, 3, 10, QLatin1Char('0'));
}

// The sample's chart: axes box and a damped sine.
inline void SampleChart(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    // The axes box is inset 40 px on the left and 10 px on the top and right. The 30 px at the
    // bottom leave room for the "Time (s)" caption drawn 4 px under it.
    p.drawRect(r.adjusted(40, 10, -10, -30));
    QPainterPath curve;
    const QRectF plot = r.adjusted(40, 10, -10, -30);
    for (int i = 0; i <= 200; ++i) {
        const double x = plot.left() + plot.width() * i / 200.0;
        // The swing is 40% of the plot height around its centre. It is damped by exp(-i/300), so
        // at i = 200 it falls to about half, near 0.51.
        const double y =
            plot.center().y() - plot.height() * 0.4 * std::sin(i / 12.0) * std::exp(-i / 300.0);
        // The first point starts the path and each later one extends it.
        i == 0 ? curve.moveTo(x, y) : curve.lineTo(x, y);
    }
    p.setPen(QPen(Qt::red, 1.5));
    p.drawPath(curve);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(plot.left(), plot.bottom() + 4, plot.width(), 20),
               Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Time (s)"));
}

// An empty chart function falls back to SampleChart, so callers can leave it out.
inline platform::ReportForm SampleReport(platform::ReportPaper paper,
                                         platform::ReportDrawFunction chart = {})
{
    using namespace platform;
    using F = SampleFigures;
    ReportForm form;
    form.caption = QStringLiteral("Sample Report");
    form.paper = paper;
    form.margins = {15.0, 20.0, 21.5, 18.0};

    // Head on every page: a logo strip with white texts over it.
    form.Add(ReportChart{QRectF(F::frameLeft, F::frameTop, 641, 48),
                         [](QPainter& p, const QRectF& r) {
                             p.fillRect(r, QColor(30, 60, 140));
                             QPainterPath wave;
                             for (int i = 0; i <= 64; ++i) {
                                 const double x = r.left() + r.width() * i / 64.0;
                                 const double y = r.center().y() + 12 * std::sin(i / 4.0);
                                 i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
                             }
                             p.setPen(QPen(QColor(120, 170, 255), 2));
                             p.drawPath(wave);
                         }},
             ReportBand::PageHead);
    form.Add(ReportLabel{QStringLiteral("QEN - Analysis / 1.0.0"), QRectF(109, 89, 0, 0),
                         ReportFont::Pixels("Arial", 13, true).Colour(Qt::white)},
             ReportBand::PageHead);
    {
        ReportLabel logo{QStringLiteral("quilmeria"), QRectF(541, 74, 165, 38),
                         ReportFont::Pixels("Times New Roman", 31, true).Colour(Qt::white)};
        // The logo text is centred within its 165 px box rather than placed from the box's left
        // edge.
        logo.align = Qt::AlignHCenter | Qt::AlignTop;
        form.Add(logo, ReportBand::PageHead);
    }
    form.Add(ReportLabel{QStringLiteral("Sample Report"), QRectF(F::titleLeft, F::titleTop, 0, 0),
                         ReportFont::Pixels("News Gothic MT", 19, true, true)},
             ReportBand::PageHead);
    {
        ReportLabel file{QStringLiteral("recording.VOR"), QRectF(236, 132, 488, 28),
                         ReportFont::Pixels("News Gothic MT", 19)};
        // Right alignment in the box from x 236 to 724 puts the end of the file name at the
        // frame's right edge, whatever its length.
        file.align = Qt::AlignRight | Qt::AlignTop;
        form.Add(file, ReportBand::PageHead);
    }

    // First page: the chart and two framed boxes.
    form.Add(ReportChart{QRectF(F::chartLeft, F::chartTop, F::chartWidth, F::chartHeight),
                         chart ? chart : platform::ReportDrawFunction(SampleChart)});
    // Two boxes, each 314 px wide, side by side: 82..396 and 408..722. Each has a rule under its
    // head and a dotted divider 100 px in from its left.
    for (double left : {82.0, 408.0}) {
        form.Add(ReportShape{ReportShapeKind::Rectangle, QRectF(left, 484, 314, 66)});
        form.Add(ReportShape{ReportShapeKind::HorizontalLine, QRectF(left, 500, 314, 4)});
        ReportShape dotted{ReportShapeKind::VerticalLine, QRectF(left + 100, 504, 6, 46)};
        dotted.penStyle = Qt::DotLine;
        form.Add(dotted);
    }
    form.Add(ReportLabel{QStringLiteral("Duration"), QRectF(90, 506, 0, 0),
                         ReportFont::Pixels("Arial", 13)});
    {
        // The value is right-aligned in the 120 px box that ends at x 310, so its last digit sits
        // just left of the unit "s" at x 314.
        ReportLabel value{QStringLiteral("1234.500"), QRectF(190, 506, 120, 0),
                          ReportFont::Pixels("Arial", 13)};
        value.align = Qt::AlignRight | Qt::AlignTop;
        form.Add(value);
    }
    form.Add(
        ReportLabel{QStringLiteral("s"), QRectF(314, 506, 0, 0), ReportFont::Pixels("Arial", 13)});
    form.Add(ReportLabel{QStringLiteral("Page"), QRectF(416, 506, 0, 0),
                         ReportFont::Pixels("Arial", 13)});
    form.Add(ReportLabel{QStringLiteral("3 / 12"), QRectF(516, 506, 0, 0),
                         ReportFont::Pixels("Arial", 13)});

    // A table that runs on over three pages.
    ReportTable table;
    // The box height is 440 px, from tableTop to tableBottom.
    table.box = QRectF(F::frameLeft, F::tableTop, 641, F::tableBottom - F::tableTop);
    table.continuedTop = F::tableContinuedTop;
    table.columns = {{90, 40, Qt::AlignLeft},
                     {140, 100, Qt::AlignRight},
                     {250, 110, Qt::AlignRight},
                     {370, 110, Qt::AlignRight}};
    table.head = {QStringLiteral("No."), QStringLiteral("Time"), QStringLiteral("Mean"),
                  QStringLiteral("Std.Dev.")};
    table.headFont = ReportFont::Points("Arial", 10);
    table.font = ReportFont::Points("Courier New", 9);
    // Fixed pitch makes the digits of the right-aligned number columns line up.
    table.font.fixedPitch = true;
    table.rowHeight = F::rowHeight;
    table.headBackground = QColor(192, 192, 192);
    table.headRuleWidth = F::headRule;
    // Row i holds i minutes as seconds. For example, i = 3 gives "row003", "180.000", "803.25" and
    // "41.20".
    for (int i = 1; i <= F::rowCount; ++i)
        table.rows.push_back({SampleRowName(i), QStringLiteral("%1.000").arg(i * 60),
                              QStringLiteral("%1.25").arg(800 + i), QStringLiteral("41.20")});
    form.Add(table);

    // Foot on every page, and a frame that marks the extent of the content.
    {
        // A red rule 4 px thick spans the frame's width at y 1012, above the print date and time.
        ReportShape rule{ReportShapeKind::HorizontalLine, QRectF(82, 1012, 641, 0), 4, Qt::red};
        form.Add(rule, ReportBand::PageFoot);
        ReportDateTime stamp{QRectF(723, 1022, 0, 0), ReportFont::Pixels("Arial", 9)};
        form.Add(stamp, ReportBand::PageFoot);
        // A light grey rectangle bounds the whole content area. It sits in the foot band so that
        // every page shows it.
        ReportShape frame{ReportShapeKind::Rectangle,
                          QRectF(F::frameLeft, F::frameTop, F::frameRight - F::frameLeft,
                                 F::frameBottom - F::frameTop),
                          1, QColor(200, 200, 200)};
        form.Add(frame, ReportBand::PageFoot);
    }
    return form;
}

} // namespace qen::test
