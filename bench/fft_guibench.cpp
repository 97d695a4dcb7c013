// Opening the FFT window on a generated 24-h recording, offscreen unless
// QT_QPA_PLATFORM says otherwise: both spectra of the whole selection
// computed (131072 samples), the charts, tables and ratio panels filled and
// the window painted for the first time. Goal (median): under 50 ms. Then
// the same on a day of broadband spectra, whose band areas fill the charts
// to a good height: what their painting costs shows there.
#include "WindowBench.h"
#include "spectra/forms/TFFTAnForm.h"

namespace
{

void RegisterWithChoices(QWidget* area)
{
    namespace w = qen::common::fftwindow;
    qen::CommonSettings[w::SpectrumType] = 3;
    qen::CommonSettings[w::WindowIndex] = 1;
    qen::CommonSettings[w::ShowBars] = 1;
    qen::CommonSettings[w::ShowLine] = 1;
    qen::CommonSettings[w::Smoothing] = 1;
    qen::CommonSettings[qen::common::FFTSmoothingIndex] = 10;
    qen::CommonSettings[qen::common::SpectrumAreasShown] = 1;
    qen::CommonSettings[w::ShowResults] = 1;
    qen::CommonSettings[qen::common::NuLowLimit] = 4000;
    qen::CommonSettings[qen::common::fftscale::Frequency.automatic] = 1;
    for (size_t b = 0; b < 5; ++b)
        qen::BandLimits.BandEnabled[b] = true;
    qen::BandLimits.BandMin = {0, 0.003, 0.04, 0.15, 0.4};
    qen::BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, 1.0};
    qen::RegisterFFTWindow(area);
}

void BM_OpenFFTWindow(benchmark::State& state)
{
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::FFT, RegisterWithChoices);
}
BENCHMARK(BM_OpenFFTWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OpenFFTWindowBroadband(benchmark::State& state)
{
    qen::bench::WindowArea(RegisterWithChoices);
    qen::bench::LoadDayRecording(qen::bench::DayParams(true));
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::FFT, RegisterWithChoices);
}
BENCHMARK(BM_OpenFFTWindowBroadband)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return qen::bench::RunWindowBenchmarks(argc, argv);
}
