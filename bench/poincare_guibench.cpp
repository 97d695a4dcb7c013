// Opening the Poincare window on a generated 24-h recording, offscreen: the
// indices of all five series computed, both plots filled (about 102,500
// points each) and the window painted for the first time. Goal (median):
// under 50 ms.
#include "WindowBench.h"
#include "plots/forms/TScatForm.h"

namespace
{

void BM_OpenPoincareWindow(benchmark::State& state)
{
    qen::bench::OpenWindowLoop(state, qen::AnalysisKind::Poincare, [](QWidget*) {
        using namespace qen;
        for (const CommonSlot& s : {poincare::ShowPoints, poincare::ShowSlope, poincare::ShowSD,
                                    poincare::ShowEllipse, poincare::AutoScale})
            CommonSettings[s] = 1;
        CommonSettings[poincare::PointSize] = 4;
        RegisterPoincareWindow();
    });
}
BENCHMARK(BM_OpenPoincareWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return qen::bench::RunWindowBenchmarks(argc, argv);
}
