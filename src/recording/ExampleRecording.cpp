/*
 * Generates synthetic beat-to-beat recordings that depend only on a seed, and formats them as VOR
 * text. GenerateExampleRecording takes every random quantity from one splitmix64 stream in a fixed
 * order. It sums slow waves, a trend and noise into each RR interval, derives the pressures from
 * the same waves, and keeps time as an integer count so beat times add up exactly. FormatVorText
 * writes the beats line by line. ExampleFiles bundles two generated recordings with fixed
 * annotation and record texts.
 */
#include "recording/ExampleRecording.h"

#include <cmath>

#include "base/NumText.h"
#include "recording/VorFile.h"

namespace qen
{

namespace
{

constexpr double Pi = 3.14159265358979323846;

// splitmix64: small, fast and the same everywhere (the standard
// distributions are not).
class Random
{
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    // Each call advances the state by a fixed increment and mixes it, so a seed fixes the whole
    // sequence.
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits of Next and scales them into [0, 1); the result can be 0 but never 1.
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Gauss()
    {
        // 1 - Uniform() lies in (0, 1], so the logarithm never sees 0.
        const double u1 = 1.0 - Uniform();
        const double u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * Pi * u2);
    }

  private:
    uint64_t state_;
};

} // namespace

std::vector<ExampleBeat> GenerateExampleRecording(const ExampleRecordingParams& p)
{
    Random rnd(p.seed);
    // These five draws come first and in this order. Moving, adding or removing any draw changes
    // every later beat of a recording with the same seed.
    const double respHz = 0.24 + 0.02 * rnd.Uniform();
    const double mayerHz = 0.09 + 0.02 * rnd.Uniform();
    const double respPhase = 2 * Pi * rnd.Uniform();
    const double mayerPhase = 2 * Pi * rnd.Uniform();
    const double trendPhase = 2 * Pi * rnd.Uniform();
    // With a beat count, the expected length in seconds; example: 600 beats at 900 ms give 540 s.
    // The trend completes one sine period over this span.
    const double span =
        p.beatCount > 0 ? double(p.beatCount) * p.meanRRI / 1000.0 : p.durationSeconds;

    std::vector<ExampleBeat> beats;
    if (p.beatCount > 0)
        beats.reserve(static_cast<size_t>(p.beatCount));
    int64_t timeCs = 0; // running time in 1/100 ms, so that times add up exactly
    double sbpNoise = 0, dbpNoise = 0;
    bool compensate = false;
    double ectopicShortfall = 0;
    for (;;) {
        // A positive beatCount ends the recording by count and ignores durationSeconds.
        if (p.beatCount > 0 && static_cast<int64_t>(beats.size()) >= p.beatCount)
            break;
        const double t = double(timeCs) / 100000.0; // s
        // The check uses the time before the beat, so the last beat may end after durationSeconds.
        if (p.beatCount <= 0 && t >= p.durationSeconds)
            break;
        // The span is raised to at least 1 s before dividing, so a zero or tiny span cannot blow
        // up the trend.
        const double trend =
            p.trendAmplitude * std::sin(2 * Pi * t / std::max(span, 1.0) + trendPhase);
        const double resp = p.respiratoryAmplitude * std::sin(2 * Pi * respHz * t + respPhase);
        const double mayer = p.mayerAmplitude * std::sin(2 * Pi * mayerHz * t + mayerPhase);
        const double base = p.meanRRI + trend + resp + mayer;
        double rri = base + p.noise * rnd.Gauss();
        bool ectopic = false;
        // The beat after an ectopic one gets no noise and adds back the shortfall. Its Gauss draw
        // above is still taken, and it can never itself be ectopic.
        if (compensate) {
            rri = base + ectopicShortfall;
            compensate = false;
        } else if (rnd.Uniform() < p.ectopicRate) {
            ectopic = true;
            // The early beat is 62–70 % of the base interval; the missing part is saved for the
            // next beat.
            const double shortened = base * (0.62 + 0.08 * rnd.Uniform());
            ectopicShortfall = base - shortened;
            rri = shortened;
            compensate = true;
        }
        // Rounded to 1/100 ms before being added, so time is an exact sum; example: 900.123 ms
        // becomes 90012 and is stored as 900.12.
        const int64_t rriCs = std::llround(rri * 100.0);
        timeCs += rriCs;

        // Pressures follow the RR interval (baroreflex-like) with their own
        // slow wave and a little noise; an early beat ejects less.
        sbpNoise = 0.8 * sbpNoise + 1.2 * rnd.Gauss();
        // Each noise term keeps 0.8 of its previous value and adds a new Gaussian draw, so it
        // drifts slowly instead of jumping from beat to beat.
        dbpNoise = 0.8 * dbpNoise + 0.8 * rnd.Gauss();
        // The pressure coupling uses the noise-free base interval, not the drawn one.
        const double dev = base - p.meanRRI;
        double sbp = p.meanSBP + 0.06 * dev +
                     4.0 * std::sin(2 * Pi * mayerHz * t + mayerPhase + 1.0) + sbpNoise;
        double dbp = p.meanDBP + 0.035 * dev +
                     2.5 * std::sin(2 * Pi * mayerHz * t + mayerPhase + 1.2) + dbpNoise;
        if (ectopic) {
            sbp -= 18.0;
            dbp -= 4.0;
        }
        ExampleBeat b;
        b.rri = double(rriCs) / 100.0;
        // The time at the end of this beat, so the first beat's time equals its RR interval.
        b.time = double(timeCs) / 100.0;
        // Rounded to four decimals, the precision FormatVorText writes, so the text reads back to
        // these values. The mean is DBP plus a third of the pulse pressure: 120/75 gives 90.
        b.sbp = std::round(sbp * 10000.0) / 10000.0;
        b.dbp = std::round(dbp * 10000.0) / 10000.0;
        b.mbp = std::round((b.dbp + (b.sbp - b.dbp) / 3.0) * 10000.0) / 10000.0;
        beats.push_back(b);
    }
    return beats;
}

std::string FormatVorText(const std::vector<ExampleBeat>& beats)
{
    std::string out;
    // Reserves space from a per-line length estimate; longer lines only grow the string.
    out.reserve(beats.size() * 44);
    for (const ExampleBeat& b : beats) {
        AppendFixed(out, b.time, 2);
        out.push_back(' ');
        AppendFixed(out, b.rri, 2);
        out.push_back(' ');
        AppendFixed(out, b.sbp, 4);
        out.push_back(' ');
        AppendFixed(out, b.mbp, 4);
        out.push_back(' ');
        AppendFixed(out, b.dbp, 4);
        out.append("\r\n");
    }
    return out;
}

// Yields four files: the standard recording, its annotation and record texts, and a second
// recording with another seed and a mean RR interval of 860 ms.
std::vector<ExampleFile> ExampleFiles()
{
    std::vector<ExampleFile> files;

    ExampleRecordingParams standard;
    standard.seed = 20240611;
    standard.durationSeconds = 600;
    files.push_back(
        {"QEN-Quilmeria_example.VOR", FormatVorText(GenerateExampleRecording(standard))});
    files.push_back({"QEN-Quilmeria_example.ema", "30000\tBaseline\r\n"
                                                  "180000\tDeep breathing 6/min\r\n"
                                                  "300000\tRecovery\r\n"
                                                  "420000\tStart of tilt\r\n"
                                                  "560000\tEnd of tilt\r\n"});
    files.push_back({"QEN-Quilmeria_example.rec",
                     "Example Patient\r\n"
                     "QEN-0001\r\n"
                     "01.01.1970\r\n"
                     "72 kg\r\n"
                     "178 cm\r\n"
                     "male\r\n"
                     "Dr. Example\r\n"
                     "Assistant\r\n"
                     "Synthetic recording made by make-example-recordings:\r\n"
                     "RR intervals with respiratory and 0.1 Hz waves,\r\n"
                     "pressures coupled to RR, a few ectopic-like beats.\r\n"
                     "Not a measurement of a person.\r\n"});

    ExampleRecordingParams qz;
    qz.seed = 20240612;
    qz.durationSeconds = 600;
    qz.meanRRI = 860;
    files.push_back({"QZ QEN-Quilmeria_example.VOR", FormatVorText(GenerateExampleRecording(qz))});
    return files;
}

} // namespace qen
