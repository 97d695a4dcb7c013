// ctest-labels: convert convert-chart-text chart-proof chart-grid noqt
// A pressure change proves a beat of a Chart export only where the RR column
// leaves room for one, a whole number of intervals from a beat the file
// shows; other changes update the beat they lie in. Table cases of what
// devices write (updates inside beats, lags up to a whole beat, a waveform
// column, long steady pressures, breaks inside runs of one value, clean
// exports), then thousands of seeded exports checked against the truth they
// were written from: no beat invented, none proven lost, every beat that
// may be lost told at its place, and no place told for more than the file
// can hold.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/ChartBeats.h"
#include "support/ChartExports.h"
#include "support/TestEnv.h"

using namespace qen;
using namespace qen::convert;
using qen::test::ChartExportFile;

TEST(ChartBeatGrid, ThousandsOfSeededExportsKeepWhatTheyProve)
{
    // Under the sanitizers, which run some twenty times slower, a tenth of
    // them: that build looks for memory faults, not for more cases.
    // QEN_CHART_EXPORTS and QEN_CHART_SEED run more, or others.
    int exports = test::UnderSanitizer ? 300 : 3000;
    if (const char* more = std::getenv("QEN_CHART_EXPORTS"))
        exports = std::atoi(more);
    uint64_t seed = 20261216;
    if (const char* other = std::getenv("QEN_CHART_SEED"))
        seed = std::strtoull(other, nullptr, 10);
    std::mt19937_64 rng(seed);
    int failures = 0;
    for (int c = 0; c < exports && failures < 10; ++c) {
        const test::RandomChartExport e = test::MakeRandomChartExport(rng);
        const ChartExportFile file = test::WriteChartExport(e.series, e.spec);
        const std::string difference =
            test::ConversionDifference(test::ConvertChartBeats(file, e.spec.channel), file);
        if (!difference.empty()) {
            ++failures;
            ADD_FAILURE() << "export " << c << " (" << e.what << "): " << difference;
        }
    }
}
