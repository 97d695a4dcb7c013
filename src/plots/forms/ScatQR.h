#pragma once
// The Poincare report on its A4 form and its Letter twin: the shared head,
// the title lines, copies of the RRI and the blood-pressure plot, each with
// a table of its eleven indices beside it, and the foot. Values have
// DecimalsExtended decimals; "n/a" where they cannot be computed.
#include "platform/ReportForm.h"
#include "plots/ScatResults.h"

namespace qen
{

namespace platform
{
class Chart;
}

// Positions (form pixels from the page's top left corner) that differ
// between A4 and Letter.
struct ScatQRLayout {
    QRectF fileBox;           // the recording's name in the title line
    QRectF rriPlot, bpPlot;   // the plot copies
    double footTop, stampTop; // the red rule, the date of printing
};
const ScatQRLayout& ScatQRLayoutFor(platform::ReportPaper paper);

struct ScatQRContent {
    const ScatRows* rows = nullptr;
    ScatFileInfo info;
    int selectedBP = 1; // 1 SBP .. 4 PP: the series of the second table
    int decimals = 2;   // DecimalsExtended
    const platform::Chart* rriPlot = nullptr;
    const platform::Chart* bpPlot = nullptr;
    const platform::Chart* logo = nullptr; // the main window's logo chart
};

// TScatQRForm (A4) or TScatQRLForm (Letter), filled.
platform::ReportForm ScatQRForm(const ScatQRContent& content, platform::ReportPaper paper);

} // namespace qen
