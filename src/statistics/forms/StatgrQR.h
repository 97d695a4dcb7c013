#pragma once
// The Segmented statistics window's two printouts, A4 and Letter alike: the
// graphics report (both charts as the window shows them, with the t-test's
// group marks, and per series the segment length and count, SDANN, SDNN
// index and the t-test) and the segment table report (every segment of RRI
// and of the blood-pressure series, continued on further pages).
#include <array>

#include "platform/ReportForm.h"
#include "statistics/SegResults.h"

class QCPItemText;
class QString;

namespace qen
{

namespace platform
{
class Chart;
}

// The t-test's marks "Group 1" and "Group 2" on a chart.
using StatgrQRGroupMarks = std::array<const QCPItemText*, 2>;

struct StatgrQRContent {
    SegmentedContent segmented;
    const platform::Chart* rriChart = nullptr; // the window's charts (graphics report)
    const platform::Chart* bpChart = nullptr;
    StatgrQRGroupMarks rriGroups{}, bpGroups{};
    const platform::Chart* logo = nullptr; // the main window's logo chart
};

// A group mark as the window and the graphics report draw it: text centred
// on a point in plot coordinates, clipped to the plot; hidden.
QCPItemText* NewGroupMark(platform::Chart& chart, const QString& text);

// StatgrQR: the graphics report, filled.
platform::ReportForm StatgrQRForm(const StatgrQRContent& content, platform::ReportPaper paper);
// StatgrQR2: the segment table report, filled.
platform::ReportForm StatgrQR2Form(const StatgrQRContent& content, platform::ReportPaper paper);

} // namespace qen
