#pragma once
// The Statistics report on its A4 form and its Letter twin: the shared head,
// the title line, the "File Info" box beside the RR-interval time diagram,
// the "All Data" and "Segmented Data" tables and the foot. Every statistic
// has the extended decimals, as in the results file; "n/a" where it cannot
// be computed.
#include "platform/ReportForm.h"
#include "statistics/StatResults.h"

namespace qen
{

namespace platform
{
class Chart;
}

// Positions (mm from the page's top left corner) that differ between A4 and
// Letter; the head and the title line stand alike on both.
struct StatQRLayout {
    double fileInfoTop;
    double chartTop, chartHeight;
    double allDataTop;
    double segmentedTop;
    double footTop;
};
const StatQRLayout& StatQRLayoutFor(platform::ReportPaper paper);

struct StatQRContent {
    const StatisticsRows* rows = nullptr;
    StatisticsFileInfo info;
    int decimals = 2;                             // the extended ones
    const platform::Chart* timeDiagram = nullptr; // the window's Chart1
    const platform::Chart* logo = nullptr;        // the main window's logo chart
};

// TStatQRForm (A4) or TStatQRLForm (Letter), filled.
platform::ReportForm StatQRForm(const StatQRContent& content, platform::ReportPaper paper);

} // namespace qen
