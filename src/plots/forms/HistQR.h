#pragma once
// The Histogram report on its A4 form and its Letter twin: the shared head,
// the title line, copies of the window's two histogram charts and the table
// of the twelve measures of the five series, "n/a" where a value cannot be
// computed.
#include <vector>

#include <QColor>

#include "platform/ReportForm.h"
#include "plots/HistResults.h"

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
    // The window's charts, copied with their statistics marks as shown.
    const platform::Chart* rriChart = nullptr;
    const platform::Chart* bpChart = nullptr;
    const platform::Chart* logo = nullptr;
};

// THistQRForm (A4) or THistQRLForm (Letter), filled.
platform::ReportForm HistQRForm(const HistQRContent& content, platform::ReportPaper paper);

// The statistics marks of a chart as one group of its labelled marks: a
// line from the axis up to each mark's height and its label on the marks'
// background colour; a report's copy of the chart carries them too.
void SetHistMarks(platform::Chart& chart, int group, const std::vector<PlotMark>& marks,
                  const QColor& back);

} // namespace qen
