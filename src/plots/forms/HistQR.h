#pragma once
// The Histogram report on its A4 form and its Letter twin: the shared head,
// the title line, copies of the window's two histogram charts and the table
// of the twelve measures of the five series, "n/a" where a value cannot be
// computed.
#include <vector>

#include <QColor>

#include "platform/ReportForm.h"
#include "plots/HistResults.h"

class QCPAbstractItem;

namespace qen
{

namespace platform
{
class Chart;
}

struct HistQRContent {
    const HistResult* result = nullptr;
    HistFileInfo info;
    int decimals = 2; // DecimalsExtended
    const platform::Chart* rriChart = nullptr;
    const platform::Chart* bpChart = nullptr;
    const platform::Chart* logo = nullptr;
    // The statistics marks shown on each chart, drawn on its copy.
    std::vector<PlotMark> rriMarks, bpMarks;
    QColor markBack = QColor(0xFF, 0xFF, 0xE1);
};

// THistQRForm (A4) or THistQRLForm (Letter), filled.
platform::ReportForm HistQRForm(const HistQRContent& content, platform::ReportPaper paper);

// The statistics marks on a chart: a thin line from the axis up to each
// mark's height and its label on the marks' background colour. Drawn as
// items, so that a report's copy of a chart carries them too; the items made
// are added to `made` when given.
void DrawHistMarks(platform::Chart& chart, const std::vector<PlotMark>& marks, const QColor& back,
                   std::vector<QCPAbstractItem*>* made);

} // namespace qen
