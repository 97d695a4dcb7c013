#pragma once
// Geometry and drawing values of the time-domain view, computed without any
// widget so that they can be checked directly: the window layout, where the
// time-segment and event-marker lines stand, the logo curve, and the look
// that the current display profile gives the two charts.
#include <cstdint>
#include <vector>

#include "base/ChartLook.h"
#include "state/Variable.h"

namespace qen
{

struct LayoutRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct TimeViewLayoutInput {
    int windowWidth = 0, windowHeight = 0;
    int speedBarHeight = 0;
    int panel5Width = 95;
    bool chart1Visible = true;
    bool eventMarkersShown = false, eventMarkerFileExists = false;
    int introWidth = 0, introHeight = 0; // start-up panels
    int introHintWidth = 0, introHintHeight = 0;
};

struct TimeViewLayout {
    int mainFormWidth = 0, mainFormHeight = 0;
    int toolbarHeight = 0;
    bool markerBarShown = false;
    LayoutRect markerBar; // 0 x 0 when hidden
    LayoutRect chart1, chart4;
    LayoutRect intro, introHint;
    int leftAxisLabelsSize = 30, leftAxisTitleSize = 5;
};

// The window layout for a window of the given size.
TimeViewLayout LayOut(const TimeViewLayoutInput& in);

// Times of the time-segment lines: every k*L (k >= 1) with
// rangeStart < k*L <= rangeEnd; none unless shown, none while paging.
std::vector<double> SegmentLinePositions(double rangeStart, double rangeEnd, int64_t segmentLength,
                                         bool showSegments, bool pagingOn);

// Times of the event-marker lines, in list order; none unless the markers
// are shown and their file exists.
std::vector<double> EventMarkerLinePositions(const TEventMarkerList& markers);

// The logo curve: 591 points, flat except for one heart beat at x = 500..551.
struct LogoPoint {
    int x = 0, y = 0;
};
std::vector<LogoPoint> LogoCurve();
constexpr double LogoAxisMin = -15, LogoAxisMax = 40;
constexpr int LogoPenWidth = 2;

// What the display profile and the common settings make of the view.
struct TimeDomainStyle {
    ChartLook look; // both charts
    // Colours (32-bit colour values).
    uint32_t rri = 0, sbp = 0, mbp = 0, dbp = 0, pp = 0;
    uint32_t marker1 = 0, marker2 = 0;
    uint32_t segmentPen = 0, eventMarker = 0;
    int penWidth = 1; // 1 or 2
    // From the common settings.
    bool showSegments = false, showGrid = false;
    double rriScaleMin = 0, rriScaleMax = 0, bpScaleMin = 0, bpScaleMax = 0;
    bool rriAutomatic = true, bpAutomatic = true;
    int32_t segmentLength = 0;
};

TimeDomainStyle TimeDomainStyleFrom(const ProfileRecord& profile, const CommonRecord& common);

// Manual axis increment: a fifth of the span.
inline double ManualIncrement(double min, double max)
{
    return (max - min) / 5.0;
}

} // namespace qen
