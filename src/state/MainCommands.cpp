/*
 * Applies the main window's commands to the global state: the two Y axis scales, the segment
 * length, the event-marker list, the companion program's path and message, and the patient file.
 * Axis limits are rounded to whole numbers before they are checked. They are then stored both in
 * the scale globals and in CommonSettings, so the dialog shows back what was kept.
 */
#include "state/MainCommands.h"
#include "state/SettingsSlots.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "state/Variable.h"

namespace qen
{

namespace
{

// One main-window axis as the dialog gives it: automatic, or whole limits,
// the same in the axis as in the slots, so that the dialog shows back what
// it stored.
struct AxisEntry {
    bool automatic;
    int64_t min, max;
    // Equal limits count as inverted. After half-even rounding, 2.4 and 2.6 become 2 and 3 and
    // pass, but 2.4 and 2.5 both become 2 and are refused.
    bool Inverted() const { return !automatic && min >= max; }
};

AxisEntry EntryOf(bool automatic, double lo, double hi)
{
    return {automatic, RoundHalfEven(lo), RoundHalfEven(hi)};
}

void StoreAxis(const AxisEntry& e, const AxisScaleSlots& slots, double& scaleMin, double& scaleMax)
{
    CommonSettings[slots.automatic] = e.automatic ? 1 : 0;
    // An automatic axis keeps its earlier limits in the globals and slots; only the flag changes.
    if (e.automatic)
        return;
    scaleMin = double(e.min);
    scaleMax = double(e.max);
    CommonSettings[slots.minimum] = e.min;
    CommonSettings[slots.maximum] = e.max;
}

} // namespace

YScaleResult ApplyYScale(const YScaleInput& in)
{
    // Both axes are checked before either is stored: a refused command
    // changes nothing, whatever the user does next.
    const AxisEntry rri = EntryOf(in.rriAuto, in.rriMin, in.rriMax);
    const AxisEntry bp = EntryOf(in.bpAuto, in.bpMin, in.bpMax);
    if (rri.Inverted())
        return YScaleResult::RRIInverted;
    if (bp.Inverted())
        return YScaleResult::BPInverted;
    StoreAxis(rri, {common::RRIAxisAutomatic, common::RRIAxisMin, common::RRIAxisMax}, RRIScaleMin,
              RRIScaleMax);
    StoreAxis(bp, {common::BPAxisAutomatic, common::BPAxisMin, common::BPAxisMax}, BPScaleMin,
              BPScaleMax);
    return YScaleResult::Stored;
}

bool ValidSegmentLength(double value)
{
    // Whole numbers from 1 to 10000 only: 12.5 differs from its int64 truncation 12, and NaN fails
    // the first comparison.
    return value >= 1 && value <= 10000 && value == double(int64_t(value));
}

void ApplySegmentLength(int length)
{
    SegmentLength = length;
    CommonSettings[common::SegmentLength] = length;
}

std::vector<std::string> EventMarkerListLines()
{
    std::vector<std::string> lines;
    // Each line is the marker time with one decimal, a tab and dash, and the marker text.
    for (int i = 1; i <= EventMarkers.EventMarkerCount; ++i)
        lines.push_back("  " + FormatFixed(EventMarkers.EventMarkerTime[size_t(i)], 1) + "\t - " +
                        EventMarkers.EventMarkerText[size_t(i)]);
    return lines;
}

std::string SiblingProgramPath()
{
    return SiblingDir + SiblingExeNames[Edition];
}

std::string SiblingMissingMessage()
{
    return std::string("Quilmeria ") + (Edition == 1 ? "QZ-" : "") +
           "TAL is NOT installed on this computer!";
}

bool WritePatientFile(const std::string& fileName, const std::vector<std::string>& lines,
                      std::string* error)
{
    std::string text;
    // Every line ends in CR LF, the last one too.
    for (const std::string& line : lines)
        text += line + "\r\n";
    const FileStatus st = WriteFileAtomic(fileName, text);
    // The error text is written only on failure, and only when a pointer is given.
    if (!st.ok && error)
        *error = st.message;
    return st.ok;
}

} // namespace qen
