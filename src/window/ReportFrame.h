#pragma once
// The frame every printed report shares: the head (the banner with the logo
// copied from the main window's logo chart, the program line and the maker's
// word, laid out so that nothing overlaps), the title line (the report's
// caption at the left, the recording's name at the right) and the foot (a
// rule and the date and time of printing); and screen charts copied into a
// report. Positions are form pixels at 96 per inch from the page's corner.
#include <functional>
#include <vector>

#include <QRectF>
#include <QString>

#include "platform/ReportForm.h"

namespace qen::platform
{
class Chart;
}

namespace qen
{

// The banner strip across the top of every page.
inline constexpr QRectF BannerRect{80, 70, 641, 48};
// Where its three parts stand inside it.
struct BannerLayout {
    QRectF programLine; // the program line shrinks to this width when longer
    QRectF logo;        // the logo curve, below the program line
    QRectF maker;       // "quilmeria", centred
};
const BannerLayout& Banner();

// ProgramName + " - " + ProgramTitle + " / " + ProgramVersion.
QString ReportProgramLine();

// A new report form on the paper with the given margins (mm: top, bottom,
// left, right).
platform::ReportForm NewReportForm(const QString& caption, platform::ReportPaper paper,
                                   const platform::ReportMargins& margins);

// The banner: backdrop, logo (a copy of logoChart's curve; the built-in
// logo curve when there is no chart), program line and maker's word.
void AddReportHead(platform::ReportForm& form, const platform::Chart* logoChart);

// The title line: caption (bold, underlined) at its left top, the recording's
// name right-aligned in fileBox, shortened where it would reach the caption;
// both News Gothic MT 19 px.
void AddReportTitle(platform::ReportForm& form, const QString& caption, QPointF captionAt,
                    const QString& fileName, const QRectF& fileBox);

// The foot: a rule 4 px wide (red in the analysis reports) and the date and
// time of printing right-aligned at stampRight.
void AddReportFoot(platform::ReportForm& form, const QRectF& rule, const QColor& ruleColour,
                   double stampRight, double stampTop, double stampPixels = 9);

// A copy of a screen chart as it stands now, drawn as vectors in box (the
// legend without check boxes, a title naming the recording fitted to the
// box); adjust, when given, changes the copy's look for the paper. The copy
// lives as long as the form that holds it.
platform::ReportChart ReportChartCopy(const QRectF& box, const platform::Chart& source,
                                      const std::function<void(platform::Chart&)>& adjust = {});

// A section's caption bar: the caption (News Gothic MT 16 px) on a bar in the
// menu colour and a 3-px rule under it. Returns the rule's bottom.
double AddReportSectionBar(platform::ReportForm& form, const QRectF& bar, const QString& caption);

// A framed table: a rectangle, rules between the columns and the rows, and a
// text in each cell, vertically centred in its row.
struct ReportGrid {
    QRectF box;
    std::vector<double> columnWidths; // from the left; the last one takes the rest
    std::vector<QStringList> cells;   // one list of texts per row
    std::vector<Qt::Alignment> align; // per column; left when missing
    platform::ReportFont font = platform::ReportFont::Pixels(QStringLiteral("Arial"), 13);
    double padding = 6; // text from the cell's side, form pixels
    Qt::PenStyle columnRules = Qt::SolidLine;
    // Which column boundaries get a rule (boundary i lies left of column
    // i + 1); all when empty.
    std::vector<bool> ruled;
    Qt::PenStyle rowRules = Qt::SolidLine;
};
void AddReportGrid(platform::ReportForm& form, const ReportGrid& grid);

// Millimetres to form pixels.
constexpr double MmToFormPixels(double mm)
{
    return mm * 96.0 / 25.4;
}

} // namespace qen
