// Opening a day's PowerLab Chart export (ChartExportBench.h) as a user does:
// File > Open, the real open dialog with "PowerLab Chart text" chosen, the
// Chart dialog filled in and Continue pressed. What the user waits for is
// timed: from choosing the file to the Chart dialog (the file read and
// recognised), and from Continue to the painted view of the converted
// recording. The first opening in a fresh process stands apart from a repeat
// of it in the same process.
//
// The floor, in fresh processes too: the file read with plain stdio into one
// buffer and each of its lines parsed (ChartFloor), calling none of the
// program's code. The opening does more: it writes the VOR file and loads
// it; chart_convert_bench times the conversion pass alone.
//
//   chart_open_guibench [RUNS]   (default 5 fresh processes of each, in turn)
//
// Offscreen unless QT_QPA_PLATFORM says otherwise; where the user sits:
//   xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb
//   build/bench/chart_open_guibench
// Settings, registry and working files go to a private folder, never the
// user's own.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include "BenchProcess.h"
#include "ChartExportBench.h"
#include "ProgramFolderBench.h"
#include "WindowBench.h"
#include "base/FileIO.h"
#include "import/forms/TCHTFileDlgForm.h"
#include "mainwindow/TMainForm.h"
#include "platform/TestDoubles.h"
#include "state/Variable.h"

namespace
{

namespace fs = std::filesystem;
using namespace qen::bench;

void StartApplication()
{
    QApplication::setOrganizationName(QStringLiteral("Quilmeria"));
    QApplication::setApplicationName(QStringLiteral("QEN Analysis"));
    qen::BuildFlavour = 'c';
}

// The child of an opening: the main window started, the export opened twice
// through File > Open; prints "first_before first_after repeat_before
// repeat_after beats": the waits before the Chart dialog and after it.
int OpenRun(const fs::path& program, const std::string& file)
{
    qen::platform::ScriptedPrompts prompts; // the notice of the conversion
    qen::platform::ScopedServices services(&prompts);
    qen::TMainForm form;
    form.FormCreate('c', QString::fromStdString(program.string()));
    form.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QAction* open = form.findChild<QAction*>(QStringLiteral("Open1"));
    if (!open)
        return 1;
    qen::ChartSettings.Gain = 1000; // the RR column in s

    // The open dialog: the file and its type; then the Chart dialog: the
    // columns, and Continue.
    double chosenAt = 0, shownAt = 0, continuedAt = 0;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<QFileDialog*>(modal)) {
            const QStringList filters = d->nameFilters();
            if (filters.size() >= 5)
                d->selectNameFilter(filters[4]);
            d->selectFile(QString::fromStdString(file));
            chosenAt = WallMs();
            static_cast<QDialog*>(d)->accept(); // public there
        } else if (auto* c = qobject_cast<qen::convert::TCHTFileDlgForm*>(modal)) {
            shownAt = WallMs();
            user.stop();
            c->RadioGroup1Buttons->button(0)->click(); // "RRI  (ms)"
            c->DropDownECGtxt->setCurrentIndex(1);
            c->DropDownSBPtxt->setCurrentIndex(2);
            c->DropDownDBPtxt->setCurrentIndex(3);
            continuedAt = WallMs();
            c->OKBtn->click();
        }
    });
    double ms[2][2] = {};
    for (auto& m : ms) {
        qen::DataFileName.clear();
        chosenAt = shownAt = continuedAt = 0;
        user.start();
        open->trigger();
        user.stop();
        QApplication::processEvents(); // the paint
        m[0] = shownAt - chosenAt;
        m[1] = WallMs() - continuedAt;
        if (continuedAt == 0 || qen::Resampled.ResCount <= 0 ||
            !qen::DataFileName.ends_with(".VOR")) {
            std::fprintf(stderr, "the opening of %s failed\n", file.c_str());
            return 1;
        }
    }
    std::printf("%.3f %.3f %.3f %.3f %d\n", ms[0][0], ms[0][1], ms[1][0], ms[1][1],
                qen::BeatSeries.BeatLast + 1);
    return 0;
}

// The child of a floor: the file read and parsed; prints "ms changes".
int FloorRun(const std::string& file)
{
    const double start = WallMs();
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f || std::fseek(f, 0, SEEK_END) != 0)
        return 1;
    std::string text(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    const size_t read = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (read != text.size())
        return 1;
    const long changes = ChartFloor(text);
    std::printf("%.3f %ld\n", WallMs() - start, changes);
    return 0;
}

std::vector<double> Spawn(const std::vector<std::string>& args, int fields)
{
    std::string out;
    double v[5] = {};
    if (!RunSelf(args, out) || std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf", &v[0], &v[1], &v[2],
                                           &v[3], &v[4]) < fields) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
    return {v, v + fields};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--open") == 0) {
        const fs::path own = PrivateHome("qen-chart-open");
        int rc = 0;
        {
            QApplication app(argc, argv);
            StartApplication();
            rc = OpenRun(argv[3], argv[2]);
        }
        std::error_code ec;
        fs::remove_all(own, ec);
        return rc;
    }
    if (argc == 3 && std::strcmp(argv[1], "--floor") == 0)
        return FloorRun(argv[2]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const fs::path home = PrivateHome("qen-chart-open");
    QApplication app(argc, argv);
    StartApplication();
    PrintPlatform();
    LayOutProgramFolder(home / "program");
    fs::create_directories(home / "recordings");
    const std::string file = (home / "recordings" / "day.txt").string();
    {
        const std::string text = MakeChartExport();
        if (!qen::WriteFileAtomic(file, text).ok) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 2;
        }
        std::printf("export: %d h at %d Hz, %.0f MB\n", ChartHours, ChartRate,
                    double(text.size()) / 1e6);
    }
    std::vector<double> first, firstBefore, firstAfter, repeat, repeatBefore, repeatAfter, floor,
        firstLoad, floorLoad;
    double beats = 0, changes = 0;
    // In turn: open, floor, floor, open, ...
    for (int k = 0; k < runs; ++k)
        for (const bool opening : {k % 2 == 0, k % 2 != 0}) {
            const double load = LoadAverage();
            if (opening) {
                const std::vector<double> r =
                    Spawn({"--open", file, (home / "program").string()}, 5);
                firstBefore.push_back(r[0]);
                firstAfter.push_back(r[1]);
                first.push_back(r[0] + r[1]);
                repeatBefore.push_back(r[2]);
                repeatAfter.push_back(r[3]);
                repeat.push_back(r[2] + r[3]);
                beats = r[4];
                firstLoad.push_back(load);
            } else {
                const std::vector<double> r = Spawn({"--floor", file}, 2);
                floor.push_back(r[0]);
                changes = r[1];
                floorLoad.push_back(load);
            }
        }
    std::printf("medians of %d fresh processes of each, in turn:\n", runs);
    std::printf("  first opening: %.0f ms waited: %.0f ms from the file chosen to the Chart "
                "dialog, %.0f ms from Continue to the painted view; %.0f beats\n",
                Median(first), Median(firstBefore), Median(firstAfter), beats);
    std::printf("  repeat in the same process: %.0f ms waited: %.0f ms, %.0f ms\n", Median(repeat),
                Median(repeatBefore), Median(repeatAfter));
    std::printf("  floor (read and parse every line): %.0f ms, %.0f changes\n", Median(floor),
                changes);
    std::printf("  ratio first / floor %.2f, repeat / floor %.2f   load average %.2f (openings), "
                "%.2f (floors)\n",
                Median(first) / Median(floor), Median(repeat) / Median(floor), Median(firstLoad),
                Median(floorLoad));
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
