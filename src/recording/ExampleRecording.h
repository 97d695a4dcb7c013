#pragma once
// Synthetic beat-to-beat recordings for the shipped examples, the tests and
// the benchmarks: RR intervals with a respiratory (~0.25 Hz) and a slower
// (~0.1 Hz) oscillation and a slow trend, pressures coupled to RR, and now
// and then an ectopic-like short beat followed by a compensatory pause.
// The same seed gives the same recording on every machine.
#include <cstdint>
#include <string>
#include <vector>

namespace qen
{

struct ExampleRecordingParams {
    uint64_t seed = 1;
    double durationSeconds = 600;       // the recording ends after this time ...
    int64_t beatCount = 0;              // ... or after this many beats when > 0
    double meanRRI = 900;               // ms
    double respiratoryAmplitude = 40;   // ms, near 0.25 Hz
    double mayerAmplitude = 25;         // ms, near 0.1 Hz
    double trendAmplitude = 30;         // ms over the whole recording
    double noise = 8;                   // ms
    double ectopicRate = 0.004;         // share of beats
    double meanSBP = 120, meanDBP = 75; // mmHg
};

struct ExampleBeat {
    double time = 0;                  // ms; equals the previous time plus rri
    double rri = 0;                   // ms
    double sbp = 0, mbp = 0, dbp = 0; // mmHg
};

std::vector<ExampleBeat> GenerateExampleRecording(const ExampleRecordingParams& params);

// VOR text as the converters write it: time and RR interval with two decimals,
// pressures with four, blank-separated, CR LF.
std::string FormatVorText(const std::vector<ExampleBeat>& beats);

// The files of the example folder "QENsamples": name and content.
struct ExampleFile {
    std::string name;
    std::string content;
};
std::vector<ExampleFile> ExampleFiles();

} // namespace qen
