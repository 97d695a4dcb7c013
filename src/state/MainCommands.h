#pragma once
// Computation behind the main window's small commands: the Y axis limits,
// the time segment, the event-marker list, the sibling program's command
// and the patient file.
#include <string>
#include <vector>

namespace qen
{

// What the Y Axis Scale dialog returns.
struct YScaleInput {
    bool rriAuto = true;
    double rriMin = 0, rriMax = 0;
    bool bpAuto = true;
    double bpMin = 0, bpMax = 0;
};

enum class YScaleResult { Stored, RRIInverted, BPInverted };

inline constexpr const char* YScaleInvertedMessage = "Invalid Y SCALE entry!   (max<min)";

// Stores the RRI and the blood-pressure axis (common slots 8, 3, 4 and 102,
// 100, 101 and the scale globals), the limits as whole numbers. An inverted
// pair, RRI's first, is refused and neither axis is stored.
YScaleResult ApplyYScale(const YScaleInput& in);

// The time segment length: 1..10000 s.
bool ValidSegmentLength(double value);
// SegmentLength and common slot 5.
void ApplySegmentLength(int length);

// Lines of the event-marker list ("  12.5\t - Start of tilt").
std::vector<std::string> EventMarkerListLines();
inline constexpr const char* EventMarkerListHeader = "Time (s)  -  Text";

// The sibling program: its path (SiblingDir followed directly by the
// executable's name) and whether it is installed.
std::string SiblingProgramPath();
std::string SiblingMissingMessage();

// Writes the twelve patient lines (CR LF), atomically. Returns false with
// a reason on failure.
bool WritePatientFile(const std::string& fileName, const std::vector<std::string>& lines,
                      std::string* error);

} // namespace qen
