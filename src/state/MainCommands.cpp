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

// One main-window axis: automatic, or whole limits in order; false (nothing
// of it stored) for an inverted pair. The limits are whole numbers, the same
// in the axis as in the slots, so that the dialog shows back what it stored.
bool StoreAxis(bool automatic, double lo, double hi, const AxisScaleSlots& slots, double& scaleMin,
               double& scaleMax)
{
    if (automatic) {
        CommonSettings[slots.automatic] = 1;
        return true;
    }
    const int64_t min = RoundHalfEven(lo), max = RoundHalfEven(hi);
    if (min >= max)
        return false;
    CommonSettings[slots.automatic] = 0;
    scaleMin = double(min);
    scaleMax = double(max);
    CommonSettings[slots.minimum] = min;
    CommonSettings[slots.maximum] = max;
    return true;
}

} // namespace

YScaleResult ApplyYScale(const YScaleInput& in)
{
    if (!StoreAxis(in.rriAuto, in.rriMin, in.rriMax,
                   {common::RRIAxisAutomatic, common::RRIAxisMin, common::RRIAxisMax}, RRIScaleMin,
                   RRIScaleMax))
        return YScaleResult::RRIInverted;
    if (!StoreAxis(in.bpAuto, in.bpMin, in.bpMax,
                   {common::BPAxisAutomatic, common::BPAxisMin, common::BPAxisMax}, BPScaleMin,
                   BPScaleMax))
        return YScaleResult::BPInverted;
    return YScaleResult::Stored;
}

bool ValidSegmentLength(double value)
{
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
    for (const std::string& line : lines)
        text += line + "\r\n";
    const FileStatus st = WriteFileAtomic(fileName, text);
    if (!st.ok && error)
        *error = st.message;
    return st.ok;
}

} // namespace qen
