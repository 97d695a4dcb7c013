/*
 * Lays out the Trend window's two printed reports at fixed form-pixel positions that depend on the
 * paper size. TrendQRForm puts copies of the two charts above a table with the whole-record fit,
 * and for a zoomed range the range fit, of RRI and of the selected blood-pressure series.
 * TrendQR2Form fills one table, which may run onto further pages, with every segment's fit for the
 * same two series. Both use the head, foot and table style below and read only the TrendQRContent
 * the window fills.
 */
#include "statistics/forms/TrendQR.h"

#include "base/NumText.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "state/Variable.h"
#include "window/ReportFrame.h"

namespace qen
{

using platform::ReportFont;
using platform::ReportForm;
using platform::ReportPaper;
using platform::ReportTable;
using platform::ReportTableColumn;

namespace
{

constexpr double TableLeft = 84;  // form pixels
constexpr double CharWidth = 7.2; // Courier New 9 pt at 96 per inch
constexpr double FootA4 = 1040;   // the rule above the page foot
constexpr double FootLetter = 975;

// Falls back to the first blood-pressure series when the stored choice lies outside 1 to
// BPSeriesCount, so the BPNames and BloodPressureSeries lookups get an index in that range.
int BloodPressure(const TrendFileInfo& info)
{
    return info.selectedBP >= 1 && info.selectedBP <= BPSeriesCount ? info.selectedBP : 1;
}

// Columns of the coefficient tables: the series' name at the left, then
// right-aligned columns ending where the characters of a results-file row
// of these widths end.
std::vector<ReportTableColumn> Columns(std::initializer_list<int> widths)
{
    // The name column and the first numeric column both start at TableLeft; names stand on rows of
    // their own, so they never share a row with numbers.
    std::vector<ReportTableColumn> columns{{TableLeft, 40, Qt::AlignLeft}};
    double end = TableLeft;
    // Example widths {10, 10, 16}: numeric columns at 84–156, 156–228 and 228–343.2.
    for (int w : widths) {
        columns.push_back({end, w * CharWidth, Qt::AlignRight});
        end += w * CharWidth;
    }
    return columns;
}

// Head in 10 pt Arial on silver; cells in fixed-pitch 9 pt Courier New, so numbers line up by
// character as the column widths assume.
ReportTable Table(const QRectF& box, std::vector<ReportTableColumn> columns, QStringList head)
{
    ReportTable t;
    t.box = box;
    t.columns = std::move(columns);
    t.head = std::move(head);
    t.headFont = ReportFont::Points(QStringLiteral("Arial"), 10);
    t.font = ReportFont::Points(QStringLiteral("Courier New"), 9);
    t.font.fixedPitch = true;
    t.headBackground = QColor(192, 192, 192); // silver
    t.headRuleWidth = 3;
    return t;
}

QStringList CoefficientCells(const LineFit& f, int decimals)
{
    QStringList cells;
    for (const std::string& s : TrendCoefficientTexts(f, decimals))
        cells << Q(s);
    return cells;
}

void Head(ReportForm& form, const TrendQRContent& c, QPointF caption, const QRectF& fileBox)
{
    AddReportHead(form, c.logo);
    AddReportTitle(form, QStringLiteral("Trend"), caption, Q(c.info.fileName), fileBox);
}

void Foot(ReportForm& form, ReportPaper paper)
{
    // A4 and Letter differ in the foot only by its height.
    const double y = paper == ReportPaper::A4 ? FootA4 : FootLetter;
    AddReportFoot(form, QRectF(81, y, 641, 0), Qt::red, 722, y + 6);
}

} // namespace

ReportForm TrendQRForm(const TrendQRContent& c, ReportPaper paper)
{
    ReportForm form = NewReportForm(QStringLiteral("Trend"), paper, {20.0, 15.0, 21.5, 18.0});
    Head(form, c, QPointF(83, 132), QRectF(192, 132, 532, 0));
    const bool a4 = paper == ReportPaper::A4;
    // Letter is shorter: the lower part stands higher.
    const QRectF rri = a4 ? QRectF(82, 179, 640, 345) : QRectF(82, 167, 640, 320);
    const QRectF bp = a4 ? QRectF(82, 523, 640, 342) : QRectF(82, 486, 640, 320);
    if (c.rriChart)
        form.Add(ReportChartCopy(rri, *c.rriChart));
    if (c.bpChart)
        form.Add(ReportChartCopy(bp, *c.bpChart));

    // The table fills from below the lower chart to 8 px above the foot: on A4, 1040 − 8 − 879 =
    // 153 px.
    const double top = a4 ? 879 : 818;
    ReportTable t = Table(QRectF(81, top, 641, (a4 ? FootA4 : FootLetter) - 8 - top),
                          Columns({10, 10, 16, 16, 16, 16}),
                          {"", "from", "to", "Coef. A", "Coef. B", "R\u00B2", "SEE"});
    const TrendResult& r = *c.result;
    const TrendFileInfo& i = c.info;
    const int bp2 = BloodPressure(i);
    const auto block = [&](SeriesId s, const QString& name) {
        t.rows.push_back({name});
        t.rows.push_back(
            QStringList{"", Q(FormatFixed(0.0, 3)), Q(FormatFixed(i.recordDuration, 3))}
            << CoefficientCells(r.whole[s], c.decimals));
        // Only a zoomed range adds its from–to row and fit.
        if (i.zoomed)
            t.rows.push_back(
                QStringList{"", Q(FormatFixed(i.rangeStart, 3)), Q(FormatFixed(i.rangeEnd, 3))}
                << CoefficientCells(r.range[s], c.decimals));
    };
    block(SeriesId::RRI, QStringLiteral("RRI"));
    // A blank row separates the RRI block from the blood-pressure block.
    t.rows.push_back({" "});
    block(BloodPressureSeries(bp2), QString::fromLatin1(BPNames[size_t(bp2)]));
    form.Add(t);
    Foot(form, paper);
    return form;
}

ReportForm TrendQR2Form(const TrendQRContent& c, ReportPaper paper)
{
    // Titled "Trend" on the page like the graphics report, but named apart
    // from it (preview, print job, the file it proposes).
    ReportForm form =
        NewReportForm(QStringLiteral("Trend Statistics"), paper, {20.0, 15.0, 21.5, 18.0});
    Head(form, c, QPointF(84, 131), QRectF(230, 132, 494, 0));
    const bool a4 = paper == ReportPaper::A4;
    const double top = 175;
    const double bottom = (a4 ? FootA4 : FootLetter) - 8;
    // Segment number, from, to, then the coefficients.
    ReportTable t = Table(QRectF(83, top, 641, bottom - top), Columns({3, 10, 10, 16, 16, 16, 16}),
                          {"", "", "from", "to", "Coef. A", "Coef. B", "R\u00B2", "SEE"});
    // Further pages start below the banner.
    t.continuedTop = 132;
    const TrendResult& r = *c.result;
    const int bp = BloodPressure(c.info);
    const int64_t L = c.info.segmentLength;
    const auto block = [&](SeriesId s, const QString& name) {
        t.rows.push_back({name});
        // One row per computed segment, numbered from 1, with bounds that are whole multiples of
        // the segment length: k0 2 and L 60 give "3", "120", "180" for the first row.
        for (size_t i = 0; i < r.segment.size(); ++i) {
            const int64_t k = r.segments.k0 + int64_t(i);
            t.rows.push_back(QStringList{"", QString::number(k + 1), QString::number(k * L),
                                         QString::number((k + 1) * L)}
                             << CoefficientCells(r.segment[i][s], c.decimals));
        }
    };
    block(SeriesId::RRI, QStringLiteral("RRI"));
    t.rows.push_back({" "});
    block(BloodPressureSeries(bp), QString::fromLatin1(BPNames[size_t(bp)]));
    form.Add(t);
    Foot(form, paper);
    return form;
}

} // namespace qen
