// Opening the Histogram window on a generated 24-h recording, offscreen: the
// histograms of the whole record computed, the charts, tables and results
// grid filled and the window painted for the first time. Goal (median):
// under 50 ms.
#include "WindowBench.h"
#include "plots/forms/THistForm.h"

namespace
{

void BM_OpenHistogramWindow(benchmark::State& state)
{
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::Histogram, [](QWidget* area) {
        using namespace qen;
        CommonSettings[histogram::RRIClassWidth] = 200000; // 20 ms
        CommonSettings[histogram::BPClassWidth] = 20000;   // 2 mmHg
        CommonSettings[histogram::ShowGauss] = 1;
        CommonSettings[histogram::ShowStatistics] = 1;
        CommonSettings[histogram::ShowResults] = 1;
        CommonSettings[histogram::BarWidthPercent] = 100;
        DesktopSettings[1][histogram::ShowBars] = 1;
        RegisterHistogramWindow(area);
    });
}
BENCHMARK(BM_OpenHistogramWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return qen::bench::RunWindowBenchmarks(argc, argv);
}
