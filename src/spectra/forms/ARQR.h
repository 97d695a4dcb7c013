#pragma once
// The AR window's report on its A4 form and its Letter twin: the shared head,
// the title line, copies of both spectrum charts with the order line, the
// ratio line of each channel and the band tables (one line per enabled band
// and a total line). "n/a" where a value cannot be computed.
#include <array>
#include <string>
#include <vector>

#include "platform/ReportForm.h"
#include "spectra/ArResults.h"

namespace qen
{

namespace platform
{
class Chart;
}

struct ARQRContent {
    const ArResult* result = nullptr;
    ArFileInfo info;
    const platform::Chart* rriChart = nullptr; // ChartAR
    const platform::Chart* bpChart = nullptr;  // Chart2
    const platform::Chart* logo = nullptr;     // the main window's logo chart
};

// The ratio labels of a channel: "LF/HF= ", "LF/(LF+HF)= ", "HF/(LF+HF)= ",
// "CCV LF= ", "CCV HF= " with their values.
std::array<std::string, 5> ARRatioTexts(const ArChannel& ch);
// The band lines of a channel's table: the enabled bands while the total is
// not 0, then the total line.
std::vector<std::string> ARBandLines(const ArChannel& ch, const TBandLimits& bands);

// TARAnQRForm (A4) or TARAnQRLForm (Letter), filled.
platform::ReportForm ARQRForm(const ARQRContent& content, platform::ReportPaper paper);

} // namespace qen
