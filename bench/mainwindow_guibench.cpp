// The analysis windows as the user meets them: the real main window with the
// generated 24-h recording loaded (102,548 beats, 172,800 resampled samples,
// 900-s time segments so that the Segmented window takes the whole record),
// its time view behind every window. Each window is opened as a user opens it
// from the time view: the Analyse menu dropped down, then the item's key;
// its File menu's Close (Ctrl+Q) goes back. Times run inside the event loop,
// from the item's key to the end of the last paint (deferred deletes,
// layouts and posted repaints included).
//
// Goals (medians): the FFT window open within 60 ms when opened again, the
// other windows within 45 ms, each of its charts drawn once (chart_draws),
// the time view back within 30 ms. The repetitions hide what a user meets
// first: after them, each window is opened in fresh processes of its own, as
// the first window of a session (goal: within 100 ms), and once more there.
// Then fresh processes open the seven windows in turn, in the menu's order,
// in the reverse order and in the menu's order and back, and report their
// resident memory after the load, at once and once the program has been
// idle long enough to give freed memory back (goal: at most 85 MB), with
// each window open and after it closed, their peak (goal: at most 110 MB in
// any order), and once idle after the last window closed (goal: within 5 MB
// of the level before the first opened). The machine's load average
// stands beside every figure (load_avg), and what a page of fresh memory
// costs then (page_us): a window opened after the memory of the one before
// went back to the system pays it for every page it writes.
//
// Offscreen unless QT_QPA_PLATFORM says otherwise; where the user sits, on
// X11 at 1280x1024:
//   xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb build/bench/mainwindow_guibench
//   [--first-runs=N] [--window=WxH] [benchmark options]
// N: 5 by default; the main window has the size the program gives itself
// unless --window says otherwise.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "WindowBench.h"
#include "base/FileIO.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "recording/ExampleRecording.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "window/AnalysisWindow.h"

namespace
{

namespace fs = std::filesystem;
using qen::bench::FreshPageMicros;
using qen::bench::LoadAverage;
using qen::bench::Median;
using qen::bench::MinorFaults;
using qen::bench::RunSelf;
using qen::bench::StatusKb;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes when the last paint ended and whether anything but the idle check
// was delivered.
class TimedApplication : public QApplication
{
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool idleTick = type == QEvent::Timer && receiver == idleTimer;
        const bool done = QApplication::notify(receiver, event);
        if (!idleTick)
            ++delivered;
        if (type == QEvent::UpdateRequest || type == QEvent::Paint)
            lastPaintEnd = NowMs();
        return done;
    }
    QObject* idleTimer = nullptr;
    long delivered = 0;
    double lastPaintEnd = 0;
};

TimedApplication* App()
{
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

// Runs command inside the event loop and returns the ms from its start to the
// end of the last paint it caused: the loop ends once two idle checks in a
// row found nothing else delivered.
double TimeUntilPainted(const std::function<void()>& command)
{
    TimedApplication* app = App();
    QEventLoop loop;
    QTimer idle;
    idle.setInterval(0);
    app->idleTimer = &idle;
    double start = 0, commandEnd = 0;
    long seen = -1;
    int quiet = 0;
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        if (app->delivered == seen) {
            if (++quiet == 2)
                loop.quit();
            return;
        }
        quiet = 0;
        seen = app->delivered;
    });
    QTimer::singleShot(0, &loop, [&] {
        app->lastPaintEnd = 0;
        start = NowMs();
        command();
        commandEnd = NowMs();
        idle.start();
    });
    loop.exec();
    app->idleTimer = nullptr;
    return std::max(app->lastPaintEnd, commandEnd) - start;
}

struct Window {
    qen::AnalysisKind kind;
    const char* item; // the main window's Analyse menu item
    char key;         // its key in the menu
    const char* name;
    double firstGoal, againGoal; // ms
};
constexpr Window Windows[] = {
    {qen::AnalysisKind::Statistics, "Statistics1", 's', "Statistics", 100, 45},
    {qen::AnalysisKind::Segmented, "StatGraph1", 'g', "Segmented", 100, 45},
    {qen::AnalysisKind::Trend, "Trend1", 't', "Trend", 100, 45},
    {qen::AnalysisKind::Histogram, "Histogram1", 'h', "Histogram", 100, 45},
    {qen::AnalysisKind::Poincare, "Scatterogram1", 'p', "Poincare", 100, 45},
    {qen::AnalysisKind::AR, "AR1", 'r', "AR", 100, 45},
    {qen::AnalysisKind::FFT, "FFT1", 'f', "FFT", 100, 60},
};

QSize windowSize;         // --window=WxH; empty: the size the program gives itself
std::string windowOption; // the same, handed to the fresh processes

// A program folder, a home and the recording in a temporary folder; the main
// window started there and the recording loaded as the command line loads it.
class Program
{
  public:
    explicit Program(const std::string& vor)
    {
        root_ = fs::temp_directory_path() / ("qen-mainwindow-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "program");
        for (const auto& e : fs::directory_iterator(QEN_SOURCE_PROGRAMDIR))
            if (e.is_regular_file())
                fs::copy_file(e.path(), root_ / "program" / e.path().filename(),
                              fs::copy_options::overwrite_existing);

        form_ = std::make_unique<qen::TMainForm>();
        form_->FormCreate('c', QString::fromStdString((root_ / "program").string()));
        if (!windowSize.isEmpty()) {
            form_->setWindowState(Qt::WindowNoState);
            form_->resize(windowSize);
        }
        form_->show();
        qen::CommonSettings[qen::common::SegmentLength] = 900;
        qen::SegmentLength = 900;
        form_->LoadCommandLine({QString::fromStdString(vor)});
        if (qen::Resampled.ResCount <= 0) {
            std::fprintf(stderr, "the recording did not load\n");
            std::exit(1);
        }
        TimeUntilPainted([] {});
    }
    ~Program()
    {
        form_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    qen::TMainForm& Form() { return *form_; }

    // The one analysis window in the MDI area, else null.
    QWidget* Current() const
    {
        const auto subs = form_->mdiArea()->subWindowList();
        return subs.size() == 1 ? subs[0]->widget() : nullptr;
    }
    // The Analyse menu dropped down, then the item's key: the time from the
    // key. -1 when the menu did not show or the key did not reach its item.
    double Open(const Window& w)
    {
        QMenuBar* bar = form_->menuBar();
        auto* menu = bar->findChild<QMenu*>(QStringLiteral("Analyse1"));
        if (!menu)
            return -1;
        TimeUntilPainted([bar, menu] { bar->setActiveAction(menu->menuAction()); });
        if (!menu->isVisible())
            return -1;
        QAction* item = form_->action(QString::fromLatin1(w.item));
        bool triggered = false;
        const QMetaObject::Connection c =
            QObject::connect(item, &QAction::triggered, [&triggered] { triggered = true; });
        const double ms = TimeUntilPainted([menu, key = w.key] { QTest::keyClick(menu, key); });
        QObject::disconnect(c);
        return triggered ? ms : -1;
    }
    double Close()
    {
        auto* win = qobject_cast<qen::TAnalysisWindow*>(Current());
        QAction* close = win ? win->action(QStringLiteral("Close1")) : nullptr;
        if (!close)
            return -1;
        return TimeUntilPainted([close] { close->trigger(); });
    }

  private:
    fs::path root_;
    std::unique_ptr<qen::TMainForm> form_;
};

// The 24-h recording, written once per run.
const std::string& DayRecording()
{
    static const std::string vor = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("qen-mainwindow-recording-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        qen::ExampleRecordingParams p;
        p.seed = 42;
        p.meanRRI = 842;
        p.durationSeconds = 86400;
        const std::string name = (dir / "day.VOR").string();
        qen::WriteFileAtomic(name, qen::FormatVorText(qen::GenerateExampleRecording(p)));
        return name;
    }();
    return vor;
}

std::string recordingName; // set by main: given, or DayRecording()

// Settings, the recording and the window size of a fresh process.
std::vector<std::string> ChildArgs(const std::string& mode)
{
    std::vector<std::string> args = {mode, recordingName};
    if (!windowOption.empty())
        args.push_back(windowOption);
    return args;
}

std::unique_ptr<Program>& TheProgram()
{
    static std::unique_ptr<Program> program;
    if (!program)
        program = std::make_unique<Program>(recordingName);
    return program;
}

// The drawings of a window's charts on show, per chart; 0 without one.
double DrawsPerChart(const QWidget* window)
{
    int charts = 0, draws = 0;
    if (window)
        for (const auto* c : window->findChildren<qen::platform::Chart*>())
            if (c->isVisible()) {
                ++charts;
                draws += c->FullRedrawCount();
            }
    return charts > 0 ? double(draws) / charts : 0;
}

// Opening (the measured time) and closing (the "back_ms" counter) of one
// window, with the drawings of the time view's charts and of the window's
// own charts (per chart) counted.
void BM_OpenFromTimeView(benchmark::State& state)
{
    Program& program = *TheProgram();
    const Window& w = Windows[state.range(0)];
    qen::TimeDomainView& view = *program.Form().timeView();
    double back = 0, chartDraws = 0;
    int64_t viewDrawsOpen = 0, viewDrawsBack = 0;
    auto draws = [&] { return view.Chart1->FullRedrawCount() + view.Chart4->FullRedrawCount(); };
    double faults = 0;
    for (auto _ : state) {
        const int before = draws();
        const long faultsBefore = MinorFaults();
        const double open = program.Open(w);
        faults += double(MinorFaults() - faultsBefore);
        const int opened = draws();
        if (open < 0 || !program.Current()) {
            state.SkipWithError("the window did not open from its menu key");
            break;
        }
        chartDraws += DrawsPerChart(program.Current());
        const double closed = program.Close();
        if (closed < 0 || program.Current()) {
            state.SkipWithError("the window did not close");
            break;
        }
        state.SetIterationTime(open / 1000);
        back += closed;
        viewDrawsOpen += opened - before;
        viewDrawsBack += draws() - opened;
    }
    state.SetLabel(w.name);
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["back_ms"] = back / n;
    state.counters["view_draws_open"] = double(viewDrawsOpen) / n;
    state.counters["view_draws_back"] = double(viewDrawsBack) / n;
    state.counters["chart_draws"] = chartDraws / n;
    state.counters["page_faults"] = faults / n;
    state.counters["load_avg"] = LoadAverage();
    state.counters["page_us"] = FreshPageMicros();
}
BENCHMARK(BM_OpenFromTimeView)
    ->DenseRange(0, 6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    // The quickest repetition too: on a shared machine it varies least.
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ReportAggregatesOnly(true);

// Memory in use by the program's allocations, MB (the rest of the resident
// set is the libraries' and what the allocator keeps for reuse).
double InUseMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The orders of the memory runs, each in a fresh process.
enum class Order { Menu, Reverse, MenuAndBack };
struct OrderInfo {
    Order order;
    const char* flag;
    const char* caption;
};
constexpr OrderInfo Orders[] = {
    {Order::Menu, "menu", "in the menu's order"},
    {Order::Reverse, "reverse", "in the reverse order"},
    {Order::MenuAndBack, "menu-and-back", "in the menu's order and back"},
};

// Resident memory once the program has been idle long enough to give what
// was freed back to the system, MB.
double ResidentOnceIdle()
{
    QTest::qWait(qen::TMainForm::FreeMemoryIdleMs + 1000);
    return StatusKb("VmRSS:") / 1024.0;
}

// The child: the program loaded, each window opened in turn and closed, in
// the order given; prints the resident and peak memory after the load, with
// each window open and after it closed, and once idle after the last.
int MemoryRun(Order how)
{
    Program& program = *TheProgram();
    const double loaded = StatusKb("VmRSS:") / 1024.0;
    std::printf("  %-11s resident %6.1f MB at once  peak %6.1f MB  allocated %6.1f MB\n", "loaded",
                loaded, StatusKb("VmHWM:") / 1024.0, InUseMb());
    const double before = ResidentOnceIdle();
    std::printf("  %-11s resident %6.1f MB once idle (goal <= 85: %s)\n", "loaded", before,
                before <= 85 ? "met" : "not");
    // Menu and back: each window after every other.
    std::vector<const Window*> order;
    if (how != Order::Reverse)
        for (const Window& w : Windows)
            order.push_back(&w);
    if (how != Order::Menu)
        for (auto it = std::rbegin(Windows); it != std::rend(Windows); ++it)
            order.push_back(&*it);
    for (const Window* pw : order) {
        const Window& w = *pw;
        if (program.Open(w) < 0 || !program.Current()) {
            std::fprintf(stderr, "%s did not open\n", w.name);
            return 1;
        }
        const double open = StatusKb("VmRSS:") / 1024.0, openInUse = InUseMb();
        program.Close();
        std::printf("  %-11s open %6.1f MB (allocated %6.1f)  closed %6.1f MB (allocated %6.1f)  "
                    "peak %6.1f MB\n",
                    w.name, open, openInUse, StatusKb("VmRSS:") / 1024.0, InUseMb(),
                    StatusKb("VmHWM:") / 1024.0);
    }
    const double peak = StatusKb("VmHWM:") / 1024.0;
    std::printf("  %-11s peak %6.1f MB (goal <= 110: %s)\n", "largest", peak,
                peak <= 110 ? "met" : "not");
    const double after = ResidentOnceIdle();
    std::printf("  %-11s resident %6.1f MB once idle after the last closed, %+.1f MB against "
                "before the first opened (goal within 5: %s)\n",
                "all closed", after, after - before, after - before <= 5 ? "met" : "not");
    std::fflush(stdout);
    TheProgram().reset();
    return 0;
}

// The child of a first opening: window w opened once from the time view as
// the first window of the process, closed, and opened again; prints
// "first_ms again_ms first_chart_draws".
int FirstOpenRun(int w)
{
    Program& program = *TheProgram();
    const Window& window = Windows[w];
    long faults = MinorFaults();
    const double first = program.Open(window);
    const long firstFaults = MinorFaults() - faults;
    const double draws = DrawsPerChart(program.Current());
    if (first < 0 || !program.Current() || program.Close() < 0)
        return 1;
    faults = MinorFaults();
    const double again = program.Open(window);
    const long againFaults = MinorFaults() - faults;
    if (again < 0 || !program.Current() || program.Close() < 0)
        return 1;
    std::printf("%.3f %.3f %.2f %ld %ld\n", first, again, draws, firstFaults, againFaults);
    std::fflush(stdout);
    TheProgram().reset();
    return 0;
}

// Each window's first opening in fresh processes, the windows in turn.
void FirstOpenings(int runs)
{
    constexpr int Count = int(std::size(Windows));
    std::vector<double> first[Count], again[Count], draws[Count], loadAvg[Count], pageUs[Count];
    std::vector<double> firstFaults[Count], againFaults[Count];
    for (int r = 0; r < runs; ++r)
        for (int w = 0; w < Count; ++w) {
            std::string text;
            const bool ran = RunSelf(ChildArgs("--first-open=" + std::to_string(w)), text);
            double f = 0, a = 0, d = 0, ff = 0, af = 0;
            if (!ran ||
                std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf", &f, &a, &d, &ff, &af) != 5) {
                std::fprintf(stderr, "the first opening of %s failed\n", Windows[w].name);
                continue;
            }
            first[w].push_back(f);
            again[w].push_back(a);
            draws[w].push_back(d);
            firstFaults[w].push_back(ff);
            againFaults[w].push_back(af);
            loadAvg[w].push_back(LoadAverage());
            pageUs[w].push_back(FreshPageMicros());
        }
    std::printf("\nEach window opened first in fresh processes (medians of %d; goals: first "
                "within 100 ms, again within 45 ms, the FFT window's 60):\n",
                runs);
    for (int w = 0; w < Count; ++w) {
        if (first[w].empty())
            continue;
        const double f = Median(first[w]), a = Median(again[w]);
        std::printf("  %-11s first %6.1f ms (quickest %6.1f, %3.1f draws per chart, %5.0f page "
                    "faults)  again %6.1f ms (%5.0f page faults)  %-3s  load average %5.2f, "
                    "fresh page %4.1f us\n",
                    Windows[w].name, f, *std::min_element(first[w].begin(), first[w].end()),
                    Median(draws[w]), Median(firstFaults[w]), a, Median(againFaults[w]),
                    f <= Windows[w].firstGoal && a <= Windows[w].againGoal ? "met" : "not",
                    Median(loadAvg[w]), Median(pageUs[w]));
    }
    std::fflush(stdout);
}

void SpawnMemoryRun(const OrderInfo& order)
{
    std::printf("\nA fresh process, the seven windows in turn %s (load average %.2f):\n",
                order.caption, LoadAverage());
    std::string text;
    if (!RunSelf(ChildArgs(std::string("--memory-run=") + order.flag), text))
        std::fprintf(stderr, "the memory run %s failed\n", order.flag);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Settings and the registry go to a folder of the run, never the user's home.
fs::path PrivateHome()
{
    const fs::path home =
        fs::temp_directory_path() / ("qen-mainwindow-home-" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        setenv(var, (home / var).c_str(), 1);
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    return home;
}

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says so for every window; nothing to learn from it.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.contains(QLatin1String("propagateSizeHints")) && defaultHandler)
        defaultHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Our own options first, out of the way of the benchmark library's.
    int firstRuns = 5;
    for (int i = 1; i < argc;) {
        const bool runs = std::strncmp(argv[i], "--first-runs=", 13) == 0;
        const bool window = std::strncmp(argv[i], "--window=", 9) == 0;
        if (runs)
            firstRuns = std::max(0, std::atoi(argv[i] + 13));
        int w = 0, h = 0;
        if (window && std::sscanf(argv[i] + 9, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            windowSize = QSize(w, h);
            windowOption = argv[i];
        }
        if (!runs && !window) {
            ++i;
            continue;
        }
        for (int k = i; k + 1 < argc; ++k)
            argv[k] = argv[k + 1];
        --argc;
    }
    const OrderInfo* memoryRun = nullptr;
    int firstOpen = -1;
    if (argc == 3) {
        for (const OrderInfo& o : Orders)
            if (std::string(argv[1]) == std::string("--memory-run=") + o.flag)
                memoryRun = &o;
        if (std::strncmp(argv[1], "--first-open=", 13) == 0)
            firstOpen = std::clamp(std::atoi(argv[1] + 13), 0, int(std::size(Windows)) - 1);
    }
    const fs::path home = PrivateHome();
    defaultHandler = qInstallMessageHandler(QuietHandler);
    int rc = 0;
    {
        TimedApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Quilmeria"));
        QApplication::setApplicationName(QStringLiteral("QEN Analysis"));
        if (memoryRun) {
            recordingName = argv[2];
            rc = MemoryRun(memoryRun->order);
        } else if (firstOpen >= 0) {
            recordingName = argv[2];
            rc = FirstOpenRun(firstOpen);
        } else {
            recordingName = DayRecording();
            qen::bench::PrintPlatform();
            {
                const QSize size = TheProgram()->Form().size();
                std::printf("Main window %dx%d%s\n", size.width(), size.height(),
                            windowSize.isEmpty() ? " (the program's own size)" : "");
            }
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv))
                return 1;
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            TheProgram().reset(); // before the application goes
            if (firstRuns > 0)
                FirstOpenings(firstRuns);
            for (const OrderInfo& o : Orders)
                SpawnMemoryRun(o);
        }
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    if (!memoryRun && firstOpen < 0)
        fs::remove_all(fs::path(recordingName).parent_path(), ec);
    return rc;
}
