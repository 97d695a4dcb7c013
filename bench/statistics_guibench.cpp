// Opening the Statistics window on a generated 24-h recording, offscreen: the
// statistics of the whole record computed, the grids filled and the window
// painted for the first time. Goal (median): under 50 ms.
#include "WindowBench.h"
#include "statistics/forms/TStatForm.h"

namespace
{

void BM_OpenStatisticsWindow(benchmark::State& state)
{
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::Statistics, [](QWidget* area) {
        qen::DesktopSettings[1][qen::statistics::Panel] = 0xE1FFFF;
        qen::DesktopSettings[1][qen::statistics::SubtitlesBack] = 0xC0C0C0;
        qen::RegisterStatisticsWindow(area);
    });
}
BENCHMARK(BM_OpenStatisticsWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return qen::bench::RunWindowBenchmarks(argc, argv);
}
