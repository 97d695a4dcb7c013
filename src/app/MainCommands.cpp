/*
 * Carries out the main window's settings commands on the shared globals: y-scale limits and their
 * auto flags, the segment length, the text lines of the event-marker list, the sibling program's
 * path and its missing message, and the patient file. The patient file goes to a temporary file
 * beside the target and is then renamed over it.
 */
#include "app/MainCommands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/NumText.h"
#include "app/Variable.h"

namespace qen {

// Checks and stores RRI before BP, so an inverted BP range returns BPInverted after the RRI values
// were already stored. An auto axis only sets its flag to 1 and keeps the earlier manual limits.
// Example: rriMin 600, rriMax 600 gives RRIInverted with nothing stored.
YScaleResult ApplyYScale(const YScaleInput& in)
{
    if (in.rriAuto) {
        CommonSettings[8] = 1;
    } else {
        if (in.rriMin >= in.rriMax)
            return YScaleResult::RRIInverted;
        CommonSettings[8] = 0;
        RRIScaleMin = in.rriMin;
        RRIScaleMax = in.rriMax;
        // The settings slots get RoundHalfEven of the limits, while the scale variables keep the
        // exact values.
        CommonSettings[3] = RoundHalfEven(in.rriMin);
        CommonSettings[4] = RoundHalfEven(in.rriMax);
    }
    if (in.bpAuto) {
        CommonSettings[102] = 1;
    } else {
        if (in.bpMin >= in.bpMax)
            return YScaleResult::BPInverted;
        CommonSettings[102] = 0;
        BPScaleMin = in.bpMin;
        BPScaleMax = in.bpMax;
        CommonSettings[100] = RoundHalfEven(in.bpMin);
        CommonSettings[101] = RoundHalfEven(in.bpMax);
    }
    return YScaleResult::Stored;
}

bool ValidSegmentLength(double value)
{
    // The range test runs first, so the cast only sees values from 1 to 10000; 12.5 fails because
    // int64_t(12.5) is 12, and NaN fails every comparison.
    return value >= 1 && value <= 10000 && value == double(int64_t(value));
}

void ApplySegmentLength(int length)
{
    SegmentLength = length;
    CommonSettings[5] = length;
}

std::vector<std::string> EventMarkerListLines()
{
    std::vector<std::string> lines;
    // Marker arrays are used from index 1 to EventMarkerCount; zero markers give an empty list.
    for (int i = 1; i <= EventMarkers.EventMarkerCount; ++i)
        lines.push_back("  " + FormatFixed(EventMarkers.EventMarkerTime[size_t(i)], 1) + "\t - " +
                        EventMarkers.EventMarkerText[size_t(i)]);
    return lines;
}

std::string SiblingProgramPath() { return SiblingDir + SiblingExeNames[Edition]; }

std::string SiblingMissingMessage()
{
    return std::string("Quilmeria ") + (Edition == 1 ? "QZ-" : "") + "TAL is NOT installed on this computer!";
}

bool WritePatientFile(const std::string& fileName, const std::vector<std::string>& lines,
                      std::string* error)
{
    namespace fs = std::filesystem;
    const fs::path target(fileName);
    const fs::path temp = target.parent_path() / (target.filename().string() + ".tmp~");
    {
        // Lines end in CRLF whatever the platform; a failed write or rename removes the temporary
        // file, leaves any old target as it was, and fills error only when it is given.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\r\n";
        // Flushing before the test makes buffered write errors show in the stream state.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            if (error)
                *error = "Cannot write " + fileName;
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        if (error)
            *error = "Cannot write " + fileName;
        return false;
    }
    return true;
}

} // namespace qen
