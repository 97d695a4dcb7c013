// Number text is on the hot path of loading and writing recordings.
#include <benchmark/benchmark.h>

#include "base/NumText.h"
#include "state/Variable.h"

static void BM_ParseFloat(benchmark::State& state)
{
    const char* texts[] = {"812.5", "1,25", "119.0", "-3.75", "70"};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(qen::ParseFloat(texts[i++ % 5]));
}
BENCHMARK(BM_ParseFloat);

static void BM_FormatFixed(benchmark::State& state)
{
    double v = 812.123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qen::FormatFixed(v, 14, 3));
        v += 0.5;
    }
}
BENCHMARK(BM_FormatFixed);
