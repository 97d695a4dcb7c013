// Opening the Trend window on a generated 24-h recording, offscreen: the
// whole-record, range and segment trends computed, both charts and the
// panels filled and the window painted for the first time. Goal (median):
// under 50 ms.
#include "WindowBench.h"
#include "statistics/forms/TTrendForm.h"

namespace
{

void BM_OpenTrendWindow(benchmark::State& state)
{
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::Trend, [](QWidget*) {
        // Everything shown: source, whole, segments and their marks.
        for (const qen::CommonSlot& s :
             {qen::trend::shown::Whole, qen::trend::shown::Segmented, qen::trend::shown::Source,
              qen::trend::shown::Marks, qen::trend::shown::Grid})
            qen::CommonSettings[s] = 1;
        qen::RegisterTrendWindow();
    });
}
BENCHMARK(BM_OpenTrendWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return qen::bench::RunWindowBenchmarks(argc, argv);
}
