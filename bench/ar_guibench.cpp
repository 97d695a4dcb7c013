// Opening the Autoregressive Spectrum window on a generated 24-h recording,
// offscreen: both Burg spectra of the whole record (131,072 samples, order
// 16) computed, the charts and tables filled and the window painted for the
// first time. Goal (median): under 50 ms.
#include "WindowBench.h"
#include "spectra/forms/TARAnForm.h"

namespace
{

void BM_OpenARWindow(benchmark::State& state)
{
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::AR, [](QWidget* area) {
        qen::BandLimits.BandEnabled = {true, true, true, true, true};
        qen::BandLimits.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
        qen::BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, 1.0};
        qen::CommonSettings[qen::common::ARModelOrder] = 16;
        qen::CommonSettings[qen::common::SpectrumAreasShown] = 1;
        qen::CommonSettings[qen::common::ar::ResultsShown] = 1;
        qen::RegisterARWindow(area);
    });
}
BENCHMARK(BM_OpenARWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return qen::bench::RunWindowBenchmarks(argc, argv);
}
