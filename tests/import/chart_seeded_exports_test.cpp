// ctest-labels: convert convert-chart-text chart-proof chart-grid chart-robust noqt
// Thousands of seeded Chart exports written as devices write them, each
// checked against the truth of its series: no beat invented, none proven
// lost, every beat that may be lost told at its place and no place told for
// more than the file can hold, every reading the file shows kept and none
// taken from a neighbour where the notice does not say so.
// QEN_CHART_EXPORTS and QEN_CHART_SEED run more, or others; QEN_CHART_FAMILIES
// names a file that gets one line per export (its index, its family, "ok"
// or the kind of its first difference, and the channels the notice cannot
// pair), and then every export runs.
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/ChartExports.h"
#include "support/TestEnv.h"

using namespace qen;

TEST(ChartSeededExports, KeepWhatTheyProveAndEveryReadingTheyShow)
{
    // Under the sanitizers, which run some twenty times slower, a tenth of
    // them: that build looks for memory faults, not for more cases.
    int exports = test::UnderSanitizer ? 300 : 3000;
    if (const char* more = std::getenv("QEN_CHART_EXPORTS"))
        exports = std::atoi(more);
    uint64_t seed = 20261216;
    if (const char* other = std::getenv("QEN_CHART_SEED"))
        seed = std::strtoull(other, nullptr, 10);
    std::ofstream families;
    if (const char* name = std::getenv("QEN_CHART_FAMILIES")) {
        families.open(name);
        ASSERT_TRUE(families) << name;
    }
    std::mt19937_64 rng(seed);
    int failures = 0;
    for (int c = 0; c < exports && (failures < 10 || families.is_open()); ++c) {
        const test::RandomChartExport e = test::MakeRandomChartExport(rng);
        const test::ChartExportFile file = test::WriteChartExport(e.series, e.spec);
        const convert::ChartBeats got = test::ConvertChartBeats(file, e.spec.channel);
        const std::string difference = test::ConversionDifference(got, file);
        if (families.is_open()) {
            const char* unclear[] = {"-", "SBP", "DBP", "SBP and DBP"};
            families << c << '\t' << e.family << '\t' << test::DifferenceKind(difference) << '\t'
                     << unclear[test::UnclearPairing(got.pass.notice)] << '\n';
        }
        if (!difference.empty() && ++failures <= 10)
            ADD_FAILURE() << "export " << c << " (" << e.what << "): " << difference;
    }
    if (failures > 10)
        ADD_FAILURE() << failures << " exports of " << exports << " differ";
}
