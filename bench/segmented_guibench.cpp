// Opening the Segmented statistics window on a generated 24-h recording,
// offscreen: the statistics of the whole record (the window takes 2..100
// segments, so they are 900 s long: 96 of them), both charts filled (the
// source curves hold the whole resampled record) and painted for the first
// time. Goal (median): under 50 ms.
#include "WindowBench.h"
#include "statistics/forms/TSegStatForm.h"

namespace
{

void BM_OpenSegmentedWindow(benchmark::State& state)
{
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::Segmented, [](QWidget* area) {
        qen::SegmentLength = 900;
        qen::CommonSettings[qen::common::SegmentLength] = 900;
        for (const qen::CommonSlot* s :
             {&qen::segmented::ShowMeanSD, &qen::segmented::ShowMeanPlusSD,
              &qen::segmented::ShowMean, &qen::segmented::ShowSD, &qen::segmented::ShowSource,
              &qen::segmented::ShowSegmentMarks})
            qen::CommonSettings[*s] = 1;
        qen::RegisterSegmentedWindow(area);
    });
}
BENCHMARK(BM_OpenSegmentedWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return qen::bench::RunWindowBenchmarks(argc, argv);
}
