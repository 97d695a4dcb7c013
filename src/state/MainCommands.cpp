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

YScaleResult ApplyYScale(const YScaleInput& in)
{
    if (in.rriAuto) {
        CommonSettings[common::RRIAxisAutomatic] = 1;
    } else {
        if (in.rriMin >= in.rriMax)
            return YScaleResult::RRIInverted;
        CommonSettings[common::RRIAxisAutomatic] = 0;
        RRIScaleMin = in.rriMin;
        RRIScaleMax = in.rriMax;
        CommonSettings[common::RRIAxisMin] = RoundHalfEven(in.rriMin);
        CommonSettings[common::RRIAxisMax] = RoundHalfEven(in.rriMax);
    }
    if (in.bpAuto) {
        CommonSettings[common::BPAxisAutomatic] = 1;
    } else {
        if (in.bpMin >= in.bpMax)
            return YScaleResult::BPInverted;
        CommonSettings[common::BPAxisAutomatic] = 0;
        BPScaleMin = in.bpMin;
        BPScaleMax = in.bpMax;
        CommonSettings[common::BPAxisMin] = RoundHalfEven(in.bpMin);
        CommonSettings[common::BPAxisMax] = RoundHalfEven(in.bpMax);
    }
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
