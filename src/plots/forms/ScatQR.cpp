#include "plots/forms/ScatQR.h"

#include <algorithm>

#include "base/NumText.h"
#include "platform/Chart.h"
#include "platform/FitName.h"
#include "platform/QtText.h"
#include "state/Variable.h"
#include "window/ReportFrame.h"

namespace qen
{

using platform::ReportFont;
using platform::ReportForm;
using platform::ReportLabel;
using platform::ReportPaper;

namespace
{

constexpr const char* Captions[ScatRowCount] = {
    "SD1 abs.", "SD2 abs.", "SD1 norm.",    "SD2 norm.", "SD1/SD2", "CSI",
    "CVI",      "Centroid", "Ellipse Area", "R\u00B2",   "SEE",
};

// The unit of each row, in the series' own unit u.
QString UnitOf(ScatRow r, const QString& u)
{
    switch (r) {
    case ScatRow::SD1:
    case ScatRow::SD2:
    case ScatRow::Centroid:
        return u;
    case ScatRow::SD1Nu:
    case ScatRow::SD2Nu:
        return QStringLiteral("n.u");
    case ScatRow::EllipseArea:
        return u + QStringLiteral("\u00B2");
    default:
        return {};
    }
}

// A table of the eleven indices of series k beside its plot: framed, a
// dotted rule after the captions and between the rows.
void AddIndexTable(ReportForm& form, double top, const ScatQRContent& c, size_t k,
                   const QString& unit)
{
    ReportGrid grid;
    grid.box = QRectF(506, top, 222, 265);
    grid.align = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
    grid.ruled = {true, false};
    grid.columnRules = Qt::DotLine;
    grid.rowRules = Qt::DotLine;
    grid.font = ReportFont::Points(QStringLiteral("Arial"), 10);
    grid.padding = 6;
    // The captions and the units (of both tables, which line up) take the
    // room their widest text needs in the font the page gets (a substitute
    // for Arial may run wider), never touching the frame; the values take
    // the rest.
    auto room = [&grid](const QString& text) {
        return platform::ReportTextWidth(text, grid.font) + 2 * grid.padding + 2;
    };
    double captions = 0, units = 0;
    for (int r = 0; r < ScatRowCount; ++r) {
        // The first seven rows in 10 characters, the rest in 14.
        const int width = r < 7 ? 10 : 14;
        grid.cells.push_back({QString::fromUtf8(Captions[r]),
                              Q(FormatFixed((*c.rows)[size_t(r)][k], width, c.decimals)),
                              UnitOf(ScatRow(r), unit)});
        captions = std::max(captions, room(grid.cells.back()[0]));
        for (const QString& u : {QStringLiteral("ms"), QStringLiteral("mmHg")})
            units = std::max(units, room(UnitOf(ScatRow(r), u)));
    }
    grid.columnWidths = {captions, grid.box.width() - captions - units, units};
    AddReportGrid(form, grid);
}

} // namespace

const ScatQRLayout& ScatQRLayoutFor(ReportPaper paper)
{
    static const ScatQRLayout a4{QRectF(274, 133, 451, 27), QRectF(83, 195, 420, 420),
                                 QRectF(83, 614, 420, 420), 1041.5, 1050};
    // Letter is shorter: smaller plots, the foot higher.
    static const ScatQRLayout letter{QRectF(256, 133, 469, 27), QRectF(83, 191, 390, 390),
                                     QRectF(83, 580, 390, 390), 975.5, 984};
    return paper == ReportPaper::A4 ? a4 : letter;
}

ReportForm ScatQRForm(const ScatQRContent& c, ReportPaper paper)
{
    ReportForm form =
        NewReportForm(QStringLiteral("Poincare Analysis"), paper, {15.0, 10.0, 20.0, 15.0});
    const ScatQRLayout& at = ScatQRLayoutFor(paper);

    AddReportHead(form, c.logo);
    AddReportTitle(form, QStringLiteral("Poincare Analysis"), QPointF(83, 133), Q(c.info.fileName),
                   at.fileBox);
    const ReportFont rangeFont = ReportFont::Points(QStringLiteral("Arial"), 13);
    form.Add(ReportLabel{
        platform::FitName(QStringLiteral("Poincare Plot ") + Q(PoincareRangeText(c.info)),
                          Q(c.info.fileName), rangeFont, 725 - 112),
        QRectF(112, 168, 0, 0), rangeFont});

    if (c.rriPlot)
        form.Add(ReportChartCopy(at.rriPlot, *c.rriPlot));
    if (c.bpPlot)
        form.Add(ReportChartCopy(at.bpPlot, *c.bpPlot));
    // The RRI table, and the table of the blood-pressure series shown; its
    // name stands on the copied plot.
    AddIndexTable(form, 248, c, 0, QStringLiteral("ms"));
    const size_t bp = size_t(std::clamp(c.selectedBP, 1, BPSeriesCount));
    AddIndexTable(form, 672, c, bp, QStringLiteral("mmHg"));

    AddReportFoot(form, QRectF(82, at.footTop, 641, 0), Qt::red, 723, at.stampTop, 9.3);
    return form;
}

} // namespace qen
