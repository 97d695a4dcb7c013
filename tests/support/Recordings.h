#pragma once
// Generated recordings in the VOR format (time and RR in ms, SBP, MBP, DBP):
// RR intervals near 800 ms with a slow wave and a little noise, optionally
// one long pause, a day-and-night swing or a steady rise over the whole
// recording, with pressures or without them (all 0, as an RR-only Holter
// export has them).
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace qen::test
{

struct GeneratedRecording {
    double seconds = 1200;
    double pauseMs = 0; // one RR interval this long after a third of the time; 0: none
    double swingMs = 0; // RR intervals this much longer at the middle than at the ends
    double riseMs = 0;  // RR intervals this much longer at the end than at the start
    bool pressures = true;
    uint32_t seed = 7;
};

inline std::string RecordingText(const GeneratedRecording& g)
{
    std::ostringstream out;
    out.precision(10);
    uint32_t state = g.seed;
    auto noise = [&state] { // -1 .. 1, the same on every system
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    };
    double t = 0;
    bool paused = g.pauseMs <= 0;
    while (t < g.seconds * 1000.0) {
        const double phase = t / (g.seconds * 1000.0);
        double rr = 800 + 60 * std::sin(t / 1000.0 / 40.0) + 25 * noise() +
                    g.swingMs * 0.5 * (1 - std::cos(2 * 3.14159265358979 * phase)) +
                    g.riseMs * phase;
        if (!paused && t > g.seconds * 1000.0 / 3) {
            rr = g.pauseMs;
            paused = true;
        }
        t += rr;
        const double sbp = 120 + 8 * std::sin(t / 1000.0 / 30.0) + 3 * noise();
        const double dbp = 75 + 4 * std::sin(t / 1000.0 / 30.0) + 2 * noise();
        const double mbp = (sbp + 2 * dbp) / 3;
        out << t << ' ' << rr << ' ';
        if (g.pressures)
            out << sbp << ' ' << mbp << ' ' << dbp << "\r\n";
        else
            out << "0 0 0\r\n";
    }
    return out.str();
}

} // namespace qen::test
