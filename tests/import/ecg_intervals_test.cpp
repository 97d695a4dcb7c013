// ctest-labels: convert shape noqt
// The step from the values of an ECG column to RR intervals, in the three
// formats and with the rules of each converter, over the values at the
// edges: gain, the 3000 limit, heart rates of 0 and near 0, negative values,
// values beyond a double and running times that go back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/EcgIntervals.h"

using namespace qen;
using namespace qen::convert;

namespace
{

// One outcome as text: the interval ("812", "1 made up"), "start" or "skip".
std::string Outcome(const EcgInterval& r)
{
    switch (r.kind) {
    case EcgInterval::Kind::Start:
        return "start";
    case EcgInterval::Kind::Skipped:
        return "skip";
    case EcgInterval::Kind::Beat:
        break;
    }
    return FormatGeneral(r.ms) + (r.madeUp ? " made up" : "");
}

EcgRules Csv(int16_t format, double gain = 1)
{
    return {.format = format, .gain = gain};
}

EcgRules Finometer(int16_t format, double gain = 1)
{
    return {.format = format, .gain = gain, .laterRunningTimesKeepSign = true};
}

EcgRules Chart(int16_t format, double gain = 1)
{
    // Chart turns the 3000 limit off; the Csv cases show the limit applies when limited keeps its
    // default.
    return {.format = format, .gain = gain, .limited = false, .hugeNegativeIsOne = true};
}

} // namespace

// One EcgIntervals per case takes the values in order, so running-time state carries from value to
// value. In the Csv negative case, each negative value becomes 1: -5 becomes 1 and starts,
// 801−1=800, -7 becomes 1 giving 1−801=−800, then 1−1=0. Finometer keeps the later sign:
// −7−801=−808, then 1−(−7)=8. In the broken-step case, the skipped value still becomes the new
// reference.
TEST(EcgIntervals, ValuesThroughEachFormatAndRule)
{
    struct Case {
        const char* name;
        EcgRules rules;
        std::vector<double> values;
        std::vector<std::string> outcomes;
    } cases[] = {
        {"RR intervals times the gain", Csv(EcgRRIntervals, 2), {406, 395.5}, {"812", "791"}},
        {"RR intervals limited to 3000",
         Csv(EcgRRIntervals),
         {3000, 3000.5, 1e9},
         {"3000", "3000", "3000"}},
        {"no limit", Chart(EcgRRIntervals, 1000), {3.5}, {"3500"}},
        {"no limit, beyond 32 bits",
         Chart(EcgRRIntervals),
         {2147483647, 2147483648},
         {"2147483647", "skip"}},
        {"a negative value is a made-up 1", Csv(EcgRRIntervals, 1000), {-0.5}, {"1 made up"}},
        {"beyond a double after the gain",
         Csv(EcgRRIntervals, 100000),
         {1e305, -1e305},
         {"skip", "skip"}},
        {"beyond a double, negative, as any negative",
         Chart(EcgRRIntervals, 100000),
         {1e305, -1e305},
         {"skip", "1 made up"}},
        {"heart rates without the gain", Csv(EcgHeartRate, 1000), {75, 15}, {"800", "4000"}},
        {"heart rates limited before they become intervals", Csv(EcgHeartRate), {5000}, {"20"}},
        {"heart rates without the limit", Chart(EcgHeartRate), {5000}, {"12"}},
        {"heart rate 0, or so near 0 that its interval is beyond 32 bits",
         Csv(EcgHeartRate),
         {0, 1e-320, 1e-5, 75},
         {"skip", "skip", "skip", "800"}},
        {"heart rate 0 without the limit",
         Chart(EcgHeartRate),
         {0, 1e-9, 75},
         {"skip", "skip", "800"}},
        {"a negative heart rate is a made-up 1", Finometer(EcgHeartRate), {-5}, {"60000 made up"}},
        {"running times: differences truncated, times the gain",
         Csv(EcgRunningTime, 2),
         {500, 906, 1301.45},
         {"start", "812", "790"}},
        {"running times: a step back is written, a long step limited",
         Csv(EcgRunningTime),
         {1000, 1812, 1762, 9000},
         {"start", "812", "-50", "3000"}},
        {"running times: a step back beyond 32 bits, the next counts from it",
         Csv(EcgRunningTime),
         {5e12, 1000, 1800},
         {"start", "skip", "800"}},
        {"running times: a value beyond a double changes nothing",
         Csv(EcgRunningTime, 1000),
         {1, 1e306, 2},
         {"start", "skip", "1000"}},
        {"running times: every negative one is 1",
         Csv(EcgRunningTime),
         {-5, 801, -7, 1},
         {"start", "800", "-800", "0"}},
        {"running times: later ones keep their sign",
         Finometer(EcgRunningTime),
         {-5, 801, -7, 1},
         {"start", "800", "-808", "8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case, so no running time leaks from one case into the next.
        EcgIntervals intervals(c.rules);
        std::vector<std::string> outcomes;
        for (const double v : c.values)
            outcomes.push_back(Outcome(intervals.Next(v)));
        EXPECT_EQ(outcomes, c.outcomes);
    }
}
