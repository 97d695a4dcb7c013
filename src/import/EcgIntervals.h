#pragma once
// The step every converter takes from the value in a file's ECG column to
// the RR interval of a beat: the gain, the 3000 limit, the heart rate and
// the differences of running times. The rows of a file go through one
// EcgIntervals in file order; what differs between the converters is an
// EcgRules.
#include <cstdint>

namespace qen::convert
{

// TImportSettings::EcgFormat: what the ECG column holds.
inline constexpr int16_t EcgRRIntervals = 0; // RR intervals in ms
inline constexpr int16_t EcgHeartRate = 1;   // beats per minute; the gain is not applied
inline constexpr int16_t EcgRunningTime = 2; // time of each beat in ms

// The values and intervals above this are limited to it (the Chart
// converter has no such limit).
inline constexpr double EcgLimitMs = 3000;

struct EcgRules {
    int16_t format = EcgRRIntervals;
    double gain = 1;
    // RR intervals and heart rates above EcgLimitMs are taken as that, and so
    // are steps of the running time.
    bool limited = true;
    // Running times after the first are taken as they are, a negative one
    // too (Finometer); otherwise every negative value is taken as 1.
    bool laterRunningTimesKeepSign = false;
    // A negative value beyond a double after the gain is taken as 1 like any
    // other negative value (Chart); otherwise it gives no beat.
    bool hugeNegativeIsOne = false;
};

struct EcgInterval {
    enum class Kind {
        Beat,    // ms is the RR interval of the row's beat
        Start,   // the first running time: no beat, the next interval counts from it
        Skipped, // no beat: not finite after the gain, a heart rate of 0, or
                 // beyond a whole number of 32 bits
    };
    Kind kind = Kind::Skipped;
    double ms = 0;
    bool madeUp = false; // a negative value taken as 1, not an interval of the file
};

class EcgIntervals
{
  public:
    explicit EcgIntervals(const EcgRules& rules) : rules_(rules) {}
    // The interval of the next row with a number in its ECG column.
    EcgInterval Next(double value);

  private:
    EcgInterval RunningTimeStep(double x);
    EcgRules rules_;
    double prev_ = 0; // the last running time taken
    bool havePrev_ = false;
};

} // namespace qen::convert
