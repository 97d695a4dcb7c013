#pragma once
// What the window benchmarks share: a generated 24-h recording (about 102,500
// beats, 174,000 resampled samples, 60-s segments) loaded through the real
// pipeline, an MDI area (offscreen unless QT_QPA_PLATFORM says otherwise),
// the measured opening of one window (compute, fill, first paint), and the
// line that says where the figures were taken.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "recording/ExampleRecording.h"
#include "recording/LoadPipeline.h"
#include "state/RangeSelection.h"
#include "state/RecordingState.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "window/AnalysisWindow.h"

namespace qen::bench
{

// Where the figures were taken: the Qt platform, its screen, what a fresh
// page of memory costs and the load.
inline void PrintPlatform()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    std::printf("Qt platform %s, screen %dx%d, a fresh page of memory %.1f us, load average %.2f\n",
                qPrintable(QGuiApplication::platformName()), size.width(), size.height(),
                FreshPageMicros(), LoadAverage());
    std::fflush(stdout);
}

// The generated day the window benchmarks open: its rhythms, or with
// broadband white noise around the mean interval alone, whose spectra fill
// every band to a good height, as a recording's do.
inline ExampleRecordingParams DayParams(bool broadband = false)
{
    ExampleRecordingParams p;
    p.seed = 24;
    p.durationSeconds = 87000;
    p.meanRRI = 849;
    if (broadband) {
        p.noise = 40;
        p.respiratoryAmplitude = p.mayerAmplitude = p.trendAmplitude = 0;
    }
    return p;
}

inline void LoadDayRecording(const ExampleRecordingParams& p = DayParams())
{
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("qen-window-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string vor = (dir / "day.VOR").string();
    WriteFileAtomic(vor, FormatVorText(GenerateExampleRecording(p)));
    LoadRequest req;
    req.vorFileName = vor;
    LoadResult r = LoadRecording(req);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        std::exit(1);
    }
    CommitRecording(r.recording);
    std::error_code ec;
    fs::remove_all(dir, ec);

    SegmentLength = 60;
    CommonSettings[common::SegmentLength] = 60;
    CurrentDesktop = 1;
    UnzoomRange();
    PublishRange({});
}

inline std::unique_ptr<QMdiArea>& AreaHolder()
{
    static std::unique_ptr<QMdiArea> area;
    return area;
}

// The area the windows open in; made on first use with the recording loaded
// and `registerWindow` called on it.
inline QMdiArea& WindowArea(const std::function<void(QWidget*)>& registerWindow)
{
    std::unique_ptr<QMdiArea>& area = AreaHolder();
    if (!area) {
        LoadDayRecording();
        area = std::make_unique<QMdiArea>();
        area->resize(1280, 900);
        area->show();
        registerWindow(area.get());
    }
    return *area;
}

// Opens the window of `kind` once per iteration, painted offscreen; closing
// it is not measured.
inline void OpenWindowLoop(benchmark::State& state, AnalysisKind kind,
                           const std::function<void(QWidget*)>& registerWindow)
{
    QMdiArea& area = WindowArea(registerWindow);
    for (auto _ : state) {
        QWidget* w = OpenAnalysisWindow(&area, kind);
        if (!w) {
            state.SkipWithError("the window did not open");
            break;
        }
        const QPixmap painted = area.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        delete qobject_cast<QMdiSubWindow*>(w->parentWidget());
        state.ResumeTiming();
    }
    state.counters["beats"] = BeatSeries.BeatLast + 1;
    state.counters["samples"] = Resampled.ResCount;
}

// main() of a window benchmark: offscreen, with a QApplication.
inline int RunWindowBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    PrintPlatform();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AreaHolder().reset(); // before the application goes
    return 0;
}

} // namespace qen::bench
