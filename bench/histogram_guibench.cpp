// Opening the Histogram window on a generated 24-h recording, offscreen: the
// histograms of the whole record computed, the charts, tables and results
// grid filled and the window painted for the first time. Goal (median):
// under 50 ms. The computation alone (the medians and ComputeHistogram, as
// the window runs them) is measured beside it, for its share of the opening.
#include "WindowBench.h"
#include "plots/forms/THistForm.h"

namespace
{

void RegisterWindow(QWidget* area)
{
    using namespace qen;
    CommonSettings[histogram::RRIClassWidth] = 200000; // 20 ms
    CommonSettings[histogram::BPClassWidth] = 20000;   // 2 mmHg
    CommonSettings[histogram::ShowGauss] = 1;
    CommonSettings[histogram::ShowStatistics] = 1;
    CommonSettings[histogram::ShowResults] = 1;
    CommonSettings[histogram::BarWidthPercent] = 100;
    DesktopSettings[1][histogram::ShowBars] = 1;
    RegisterHistogramWindow(area);
}

void BM_OpenHistogramWindow(benchmark::State& state)
{
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::Histogram, RegisterWindow);
}
BENCHMARK(BM_OpenHistogramWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_HistogramComputeShare(benchmark::State& state)
{
    using namespace qen;
    bench::WindowArea(RegisterWindow);
    const WindowInputs in = CurrentWindowInputs();
    for (auto _ : state) {
        const HistResult r = ComputeHistogram(HistAnalysed(in), HistParamsOf(in, 20, 2));
        benchmark::DoNotOptimize(r.series[SeriesId::RRI].barCount);
    }
}
BENCHMARK(BM_HistogramComputeShare)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return qen::bench::RunWindowBenchmarks(argc, argv);
}
