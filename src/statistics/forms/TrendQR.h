#pragma once
// The Trend window's two printouts, each on an A4 form and its Letter twin:
// the graphics report (both charts as the window shows them and the
// coefficients of the whole record and of the analysed range) and the
// statistics report (the coefficients of every time segment, continued on
// further pages when they do not fit on one). RRI first, then the chosen
// blood-pressure series.
#include "platform/ReportForm.h"
#include "statistics/TrendResults.h"

namespace qen
{

namespace platform
{
class Chart;
}

struct TrendQRContent {
    const TrendResult* result = nullptr;
    TrendFileInfo info;
    int decimals = 2;                          // DecimalsExtended
    const platform::Chart* rriChart = nullptr; // the window's charts (graphics report)
    const platform::Chart* bpChart = nullptr;
    const platform::Chart* logo = nullptr; // the main window's logo chart
};

// TTrendQRForm (A4) or TTrendQRLForm (Letter), filled.
platform::ReportForm TrendQRForm(const TrendQRContent& content, platform::ReportPaper paper);
// TTrendQR2Form (A4) or TTrendQR2LForm (Letter), filled.
platform::ReportForm TrendQR2Form(const TrendQRContent& content, platform::ReportPaper paper);

} // namespace qen
