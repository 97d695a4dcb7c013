/*
 * Turns window sizes, display-profile slots and common settings into plain numbers for the
 * time-domain view, so they can be checked without any widget. LayOut stacks the optional marker
 * bar and the two charts below the toolbar and centres the start-up panels. SegmentLinePositions
 * and EventMarkerLinePositions give the times of vertical lines. LogoCurve builds a fixed point
 * list, and TimeDomainStyleFrom reads colours, pen width and axis settings. The functions share no
 * state and can be called in any order.
 */
#include "settings/TimeDomainLayout.h"

#include <algorithm>
#include <cmath>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "state/SettingsSlots.h"

namespace qen
{

TimeViewLayout LayOut(const TimeViewLayoutInput& in)
{
    TimeViewLayout out;
    const int W = in.windowWidth, H = in.windowHeight;
    out.mainFormWidth = W - 1;
    out.mainFormHeight = H - 1;

    out.toolbarHeight = in.speedBarHeight + 1;

    // The charts' width is known before the marker bar is sized, so the bar
    // always matches the chart it sits above.
    const int chartWidth = W - 10 - in.panel5Width - 10;

    // The bar needs the setting, an existing marker file and a visible chart 1; otherwise
    // markerBar keeps its 0 x 0 default, so its height adds nothing to h or to chart1.top below.
    out.markerBarShown = in.eventMarkersShown && in.eventMarkerFileExists && in.chart1Visible;
    if (out.markerBarShown)
        out.markerBar = {1, in.speedBarHeight + 2, chartWidth, 24};

    // C++ integer division truncates toward zero, as the layout wants.
    const int h = (H - 84) / 2 - out.markerBar.height / 2 - 2;

    out.chart1.width = chartWidth;
    // For H = 684 with the bar shown, h = 300 - 12 - 2 = 286, so chart 1 is round(271.7) = 272
    // high and chart 4 is round(300.3) = 300.
    out.chart1.height = int(RoundHalfEven(0.95 * h));
    out.chart1.top = out.toolbarHeight + out.markerBar.height;
    out.chart1.left = 1;

    out.chart4.width = out.chart1.width;
    out.chart4.height = int(RoundHalfEven(1.05 * h));
    // Chart 4 starts on chart 1's last row, so the two charts share one pixel line.
    out.chart4.top = out.chart1.top + out.chart1.height - 1;
    out.chart4.left = out.chart1.left;

    // Both panels are centred horizontally; the hint sits 20 pixels above the intro panel.
    out.intro = {W / 2 - in.introWidth / 2, H / 2 - in.introHeight / 2, in.introWidth,
                 in.introHeight};
    out.introHint = {W / 2 - in.introHintWidth / 2, out.intro.top - in.introHintHeight - 20,
                     in.introHintWidth, in.introHintHeight};
    return out;
}

std::vector<double> SegmentLinePositions(double rangeStart, double rangeEnd, int64_t segmentLength,
                                         bool showSegments, bool pagingOn)
{
    std::vector<double> lines;
    if (!showSegments || pagingOn || segmentLength <= 0 || !(rangeEnd > rangeStart))
        return lines;
    const double L = double(segmentLength);
    // k starts at the segment holding rangeStart but never below 1, so no line stands at time 0;
    // for L = 300 and the range 300..1000, lines stand at 600 and 900, because 300 is not after
    // the start.
    int64_t k = std::max<int64_t>(1, int64_t(std::floor(rangeStart / L)));
    for (; double(k) * L <= rangeEnd; ++k)
        if (double(k) * L > rangeStart)
            lines.push_back(double(k) * L);
    return lines;
}

std::vector<double> EventMarkerLinePositions(const TEventMarkerList& markers)
{
    std::vector<double> lines;
    if (!markers.EventMarkersShown || !markers.EventMarkerFileExists)
        return lines;
    // Index 0 is skipped; the loop stops at EventMarkerCount or at the vector's end, whichever
    // comes first.
    for (int i = 1; i <= markers.EventMarkerCount && i < int(markers.EventMarkerTime.size()); ++i)
        lines.push_back(markers.EventMarkerTime[i]);
    return lines;
}

std::vector<LogoPoint> LogoCurve()
{
    static constexpr int beat[52] = {1,  2,   3, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0, -1, -3, 0, 5, 15,
                                     35, -10, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7,  8,  8, 9, 9,
                                     9,  8,   8, 7, 6, 5, 3, 1, 0, 1, 2, 3, 3, 2,  1,  0};
    std::vector<LogoPoint> points;
    points.reserve(591);
    // beat has 52 entries, one for each x from 500 to 551.
    for (int x = 1; x <= 591; ++x)
        points.push_back({x, (x >= 500 && x <= 551) ? beat[x - 500] : 0});
    return points;
}

TimeDomainStyle TimeDomainStyleFrom(const ProfileRecord& p, const CommonRecord& c)
{
    TimeDomainStyle s;
    s.look = ReadChartLook(p, timeview::Look);
    auto colour = [&](const ProfileSlot& slot) { return ColorSetting(p[slot]); };
    s.rri = colour(timeview::RRIColour);
    s.sbp = colour(timeview::SBPColour);
    s.mbp = colour(timeview::MBPColour);
    s.dbp = colour(timeview::DBPColour);
    s.pp = colour(timeview::PPColour);
    s.segmentPen = colour(timeview::SegmentColour);
    s.eventMarker = colour(timeview::EventMarkerColour);
    s.marker1 = colour(timeview::Marker1Colour);
    s.marker2 = colour(timeview::Marker2Colour);
    // Only a WiderPen value of exactly 1 widens the pen; TimeGridShown likewise must be exactly 1,
    // while SegmentLinesShown accepts any nonzero value.
    s.penWidth = p[timeview::WiderPen] == 1 ? 2 : 1;

    s.showSegments = c[common::SegmentLinesShown] != 0;
    s.showGrid = c[common::TimeGridShown] == 1;
    s.rriScaleMin = double(c[common::RRIAxisMin]);
    s.rriScaleMax = double(c[common::RRIAxisMax]);
    s.bpScaleMin = double(c[common::BPAxisMin]);
    s.bpScaleMax = double(c[common::BPAxisMax]);
    s.rriAutomatic = c[common::RRIAxisAutomatic] != 0;
    s.bpAutomatic = c[common::BPAxisAutomatic] != 0;
    s.segmentLength = int32_t(c[common::SegmentLength]);
    return s;
}

} // namespace qen
