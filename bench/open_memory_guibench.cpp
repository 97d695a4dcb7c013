// Memory of repeated loads in one process: the generated 24-h recording is
// opened again and again through the main window's Open command and the real
// open dialog, as a user who reopens a file all day would. Goal: after the
// first ten loads, resident memory grows by less than 5 MB over the 200
// loads. With --dialog-only the dialog is opened and cancelled as often,
// without a load: what grows then is the dialog's (Qt's) own.
//
// Then fresh processes load a 10-min, a 24-h and a 7-day recording in turn,
// as the command line loads them, and report the time to the painted view,
// the peak memory of the process during the load and its resident memory
// once the program is idle after it (goals: the 10-min recording at most
// 60 MB resident as the first load, the 24-h one 85 MB; the 7-day load
// within 1.5x the 24-h one, its peak at most 100 MB). The load average
// stands beside the figures.
//
//   open_memory_guibench [LOADS] [--dialog-only] [--window=WxH]
// LOADS 200 by default; exit status 1 on failure. The main window has the
// size the program gives itself unless --window says otherwise.
//
// Offscreen unless QT_QPA_PLATFORM says otherwise; where the user sits, on
// X11 at 1280x1024 (the dialog of a desktop):
//   xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb
//   build/bench/open_memory_guibench
// Settings, registry and working files go to a private folder, never the
// user's own.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QSize>
#include <QTimer>

#include "BenchProcess.h"
#include "ProgramFolderBench.h"
#include "WindowBench.h"
#include "base/FileIO.h"
#include "mainwindow/TMainForm.h"
#include "platform/TestDoubles.h"
#include "recording/ExampleRecording.h"
#include "state/Variable.h"

namespace
{

namespace fs = std::filesystem;
using qen::bench::LayOutProgramFolder;
using qen::bench::LoadAverage;
using qen::bench::Median;
using qen::bench::PrivateHome;
using qen::bench::StatusKb;

double ResidentMB()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void WriteRecording(const std::string& name, double seconds)
{
    qen::ExampleRecordingParams p;
    p.seed = 24;
    p.durationSeconds = seconds;
    p.meanRRI = 849;
    if (!qen::WriteFileAtomic(name, qen::FormatVorText(qen::GenerateExampleRecording(p))).ok) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        std::exit(2);
    }
}

// --window=WxH: the main window's size; empty, the size the program gives
// itself, as when it starts.
QSize windowSize;
std::string windowOption;

void Size(QWidget& form)
{
    if (!windowSize.isEmpty())
        form.resize(windowSize);
}

double NowMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child: the main window started, recording loaded as the command line
// loads it and painted; then, once the program is idle, its resident memory.
// Prints "ms peak_kb before_kb resident_kb".
int LoadPeakRun(const fs::path& home, const std::string& vor)
{
    qen::platform::ScriptedPrompts prompts; // the notice of a long recording
    qen::platform::ScopedServices services(&prompts);
    qen::TMainForm form;
    form.FormCreate('c', QString::fromStdString((home / "program").string()));
    Size(form);
    form.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const long before = StatusKb("VmHWM:");
    const double start = NowMs();
    form.LoadCommandLine({QString::fromStdString(vor)});
    const long loaded = StatusKb("VmHWM:");
    QApplication::processEvents(); // the paint
    const double ms = NowMs() - start;
    if (qen::Resampled.ResCount <= 0)
        return 1;
    // What follows a load at the next turns of the event loop (the freed
    // memory handed back) is done by the time a user looks.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    std::printf("%.3f %ld %ld %ld\n", ms, loaded, before, StatusKb("VmRSS:"));
    return 0;
}

struct PeakRun {
    double ms = 0, peakMb = 0, beforeMb = 0, residentMb = 0;
};

PeakRun SpawnLoadPeak(const std::string& vor)
{
    PeakRun out;
    std::string text;
    long peak = 0, before = 0, resident = 0;
    std::vector<std::string> args = {"--load-peak", vor};
    if (!windowOption.empty())
        args.push_back(windowOption);
    if (!qen::bench::RunSelf(args, text) ||
        std::sscanf(text.c_str(), "%lf %ld %ld %ld", &out.ms, &peak, &before, &resident) != 4) {
        std::fprintf(stderr, "the load of %s failed\n", vor.c_str());
        std::exit(1);
    }
    out.peakMb = double(peak) / 1024;
    out.beforeMb = double(before) / 1024;
    out.residentMb = double(resident) / 1024;
    return out;
}

// A 10-min, the 24-h and a 7-day recording loaded in fresh processes in turn.
void LoadPeaks(const fs::path& home)
{
    const std::string day = (home / "recordings" / "day.VOR").string();
    const std::string week = (home / "recordings" / "week.VOR").string();
    const std::string tenMinutes = (home / "recordings" / "ten-minutes.VOR").string();
    WriteRecording(week, 7 * 86400.0);
    WriteRecording(tenMinutes, 600);
    constexpr int Runs = 5;
    std::vector<double> dayMs, weekMs, dayPeak, weekPeak, weekBefore, ratio, loadAvg;
    std::vector<double> dayResident, weekResident, shortResident, shortLoadAvg;
    for (int i = 0; i < Runs; ++i) {
        const bool dayFirst = i % 2 == 0;
        const PeakRun a = SpawnLoadPeak(dayFirst ? day : week);
        const PeakRun b = SpawnLoadPeak(dayFirst ? week : day);
        const PeakRun& d = dayFirst ? a : b;
        const PeakRun& w = dayFirst ? b : a;
        dayMs.push_back(d.ms);
        weekMs.push_back(w.ms);
        dayPeak.push_back(d.peakMb);
        weekPeak.push_back(w.peakMb);
        weekBefore.push_back(w.beforeMb);
        dayResident.push_back(d.residentMb);
        weekResident.push_back(w.residentMb);
        ratio.push_back(w.ms / d.ms);
        loadAvg.push_back(LoadAverage());
        shortResident.push_back(SpawnLoadPeak(tenMinutes).residentMb);
        shortLoadAvg.push_back(LoadAverage());
    }
    std::printf("\nA fresh process loads and paints a recording (medians of %d, in turn):\n", Runs);
    std::printf(
        "  10-min resident %6.1f MB after the load (goal <= 60 MB: %s)   load average %.2f\n",
        Median(shortResident), Median(shortResident) <= 60 ? "met" : "not", Median(shortLoadAvg));
    std::printf(
        "  24-h   %7.1f ms  peak %6.1f MB, resident %6.1f MB after the load (goal <= 85 MB: "
        "%s)   load average %.2f\n",
        Median(dayMs), Median(dayPeak), Median(dayResident),
        Median(dayResident) <= 85 ? "met" : "not", Median(loadAvg));
    std::printf("  7-day  %7.1f ms  peak %6.1f MB (%.1f MB before the load; goal <= 100 MB), "
                "resident %6.1f MB after the load   load average %.2f\n",
                Median(weekMs), Median(weekPeak), Median(weekBefore), Median(weekResident),
                Median(loadAvg));
    std::printf("  7-day / 24-h %.2f (goal <= 1.5)   load average %.2f\n", Median(ratio),
                Median(loadAvg));
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "--window=%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
            continue;
        windowSize = QSize(w, h);
        windowOption = argv[i];
        for (int k = i; k + 1 < argc; ++k)
            argv[k] = argv[k + 1];
        --argc;
        break;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0) {
        const fs::path own = PrivateHome("qen-open-memory");
        int rc = 0;
        {
            QApplication app(argc, argv);
            QApplication::setOrganizationName(QStringLiteral("Quilmeria"));
            QApplication::setApplicationName(QStringLiteral("QEN Analysis"));
            qen::BuildFlavour = 'c';
            // The program folder of the parent, beside its recordings.
            rc = LoadPeakRun(fs::path(argv[2]).parent_path().parent_path(), argv[2]);
        }
        std::error_code ec;
        fs::remove_all(own, ec);
        return rc;
    }
    bool dialogOnly = false;
    int loads = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dialog-only") == 0)
            dialogOnly = true;
        else
            loads = std::max(11, std::atoi(argv[i]));
    }
    const fs::path home = PrivateHome("qen-open-memory");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quilmeria"));
    QApplication::setApplicationName(QStringLiteral("QEN Analysis"));
    qen::BuildFlavour = 'c';
    qen::bench::PrintPlatform();

    LayOutProgramFolder(home / "program");
    fs::create_directories(home / "recordings");
    const std::string vor = (home / "recordings" / "day.VOR").string();
    WriteRecording(vor, 87000);

    int status = 0;
    {
        // Message boxes would wait for a user; the open dialog is the real one.
        qen::platform::ScriptedPrompts prompts;
        qen::platform::ScopedServices services(&prompts);
        qen::TMainForm form;
        form.FormCreate('c', QString::fromStdString((home / "program").string()));
        Size(form);
        form.show();
        std::printf("Main window %dx%d%s\n", form.width(), form.height(),
                    windowSize.isEmpty() ? " (the program's own size)" : "");
        QApplication::processEvents();
        QAction* open = form.findChild<QAction*>(QStringLiteral("Open1"));
        if (!open) {
            std::fprintf(stderr, "no Open command\n");
            return 2;
        }

        // Picks the recording in the open dialog as soon as it is up, or
        // cancels it.
        QTimer picker;
        picker.setInterval(5);
        QObject::connect(&picker, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                picker.stop();
                d->selectFile(QString::fromStdString(vor));
                if (dialogOnly)
                    static_cast<QDialog*>(d)->reject(); // public there
                else
                    static_cast<QDialog*>(d)->accept();
            }
        });

        std::vector<double> rss;
        for (int i = 0; i < loads && status == 0; ++i) {
            qen::DataFileName.clear();
            picker.start();
            open->trigger();
            picker.stop();
            // The paint, and what follows a load at the next turns.
            for (int turn = 0; turn < 3; ++turn)
                QApplication::processEvents();
            if ((!dialogOnly && qen::DataFileName != vor) || !prompts.shown.empty()) {
                std::fprintf(stderr, "load %d failed%s%s\n", i + 1,
                             prompts.shown.empty() ? "" : ": ",
                             prompts.shown.empty()
                                 ? ""
                                 : prompts.shown.back().request.text.toStdString().c_str());
                status = 1;
            }
            rss.push_back(ResidentMB());
            if (i == 0 || (i + 1) % 10 == 0)
                std::printf("%s %3d: resident %.1f MB   load average %.2f\n",
                            dialogOnly ? "dialog" : "load", i + 1, rss.back(), LoadAverage());
        }
        if (status == 0) {
            const double growth = rss.back() - rss[9];
            std::printf("growth from %s 10 to %d: %.2f MB (%.1f KB each); goal < 5 MB   load "
                        "average %.2f\n",
                        dialogOnly ? "dialog" : "load", loads, growth,
                        growth * 1024.0 / double(loads - 10), LoadAverage());
            if (growth >= 5.0)
                status = 1;
        }
    }
    if (status == 0 && !dialogOnly)
        LoadPeaks(home);
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}
