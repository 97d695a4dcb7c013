// Opening the Statistics window on a generated 24-h recording (about 102,500
// beats, 174,000 resampled samples, 60-s segments), offscreen: the statistics
// of the whole record computed, the grids filled and the window painted for
// the first time. Goal (median): under 50 ms.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include "app/ExampleRecording.h"
#include "app/LoadPipeline.h"
#include "app/RangeSelection.h"
#include "app/SettingsSlots.h"
#include "app/Variable.h"
#include "app/forms/AnalysisWindow.h"
#include "statistics/forms/TStatForm.h"

namespace
{

namespace fs = std::filesystem;

std::unique_ptr<QMdiArea> area;

void LoadRecording()
{
    const fs::path dir =
        fs::temp_directory_path() / ("qen-stat-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    qen::ExampleRecordingParams p;
    p.seed = 24;
    p.durationSeconds = 87000;
    p.meanRRI = 849;
    const std::string vor = (dir / "day.VOR").string();
    qen::WriteFileAtomic(vor, qen::FormatVorText(qen::GenerateExampleRecording(p)));
    qen::LoadRequest req;
    req.vorFileName = vor;
    req.workDir = dir.string();
    qen::LoadResult r = qen::LoadRecording(req);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        std::exit(1);
    }
    qen::CommitRecording(r.recording);
    std::error_code ec;
    fs::remove_all(dir, ec);

    qen::SegmentLength = 60;
    qen::CommonSettings[qen::common::SegmentLength] = 60;
    qen::CurrentDesktop = 1;
    qen::DesktopSettings[1][qen::statistics::Panel] = 0xE1FFFF;
    qen::DesktopSettings[1][qen::statistics::SubtitlesBack] = 0xC0C0C0;
    qen::UnzoomRange();
    qen::PublishRange({});
}

void BM_OpenStatisticsWindow(benchmark::State& state)
{
    if (!area) {
        LoadRecording();
        area = std::make_unique<QMdiArea>();
        area->resize(1280, 900);
        area->show();
        qen::RegisterStatisticsWindow(area.get());
    }
    for (auto _ : state) {
        QWidget* w = qen::OpenAnalysisWindow(area.get(), qen::AnalysisKind::Statistics);
        const QPixmap painted = area->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        delete qobject_cast<QMdiSubWindow*>(w->parentWidget());
        state.ResumeTiming();
    }
    state.counters["beats"] = qen::BeatSeries.BeatLast + 1;
    state.counters["samples"] = qen::Resampled.ResCount;
}
BENCHMARK(BM_OpenStatisticsWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    area.reset(); // before the application goes
    return 0;
}
