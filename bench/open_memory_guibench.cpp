// Memory of repeated loads in one process: the generated 24-h recording is
// opened again and again through the main window's Open command and the real
// open dialog (offscreen), as a user who reopens a file all day would. Goal:
// after the first ten loads, resident memory grows by less than 5 MB over
// the 200 loads.
//
//   open_memory_guibench [LOADS]      (default 200; exit status 1 on failure)
//
// Settings, registry and working files go to a private folder, never the
// user's own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "base/FileIO.h"
#include "base/Memory.h"
#include "mainwindow/TMainForm.h"
#include "platform/TestDoubles.h"
#include "recording/ExampleRecording.h"
#include "state/Variable.h"

namespace
{

namespace fs = std::filesystem;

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

// A private home: settings, registry and the working folder land there.
fs::path PrivateHome()
{
    std::string pattern = (fs::temp_directory_path() / "qen-open-memory-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    const fs::path home = pattern;
    for (const char* sub : {"config", "data", "cache", "runtime"})
        fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return home;
}

// The program folder as the build lays it out: the shipped files, with the
// settings files made from their templates.
void LayOutProgramFolder(const fs::path& dest)
{
    fs::create_directories(dest);
    for (const auto& e : fs::directory_iterator(QEN_SOURCE_PROGRAMDIR)) {
        if (e.is_directory())
            continue;
        fs::copy_file(e.path(), dest / e.path().filename(), fs::copy_options::overwrite_existing);
        if (e.path().extension() == ".qwd")
            fs::copy_file(e.path(), dest / e.path().stem().concat(".cfg"),
                          fs::copy_options::overwrite_existing);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int loads = argc > 1 ? std::max(11, std::atoi(argv[1])) : 200;
    const fs::path home = PrivateHome();
    qen::KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quilmeria"));
    QApplication::setApplicationName(QStringLiteral("QEN Analysis"));
    qen::BuildFlavour = 'c';

    LayOutProgramFolder(home / "program");
    fs::create_directories(home / "recordings");
    const std::string vor = (home / "recordings" / "day.VOR").string();
    {
        qen::ExampleRecordingParams p;
        p.seed = 24;
        p.durationSeconds = 87000;
        p.meanRRI = 849;
        if (!qen::WriteFileAtomic(vor, qen::FormatVorText(qen::GenerateExampleRecording(p))).ok) {
            std::fprintf(stderr, "cannot write %s\n", vor.c_str());
            return 2;
        }
    }

    int status = 0;
    {
        // Message boxes would wait for a user; the open dialog is the real one.
        qen::platform::ScriptedPrompts prompts;
        qen::platform::ScopedServices services(&prompts);
        qen::TMainForm form;
        form.FormCreate('c', QString::fromStdString((home / "program").string()));
        form.resize(1280, 900);
        form.show();
        QApplication::processEvents();
        QAction* open = form.findChild<QAction*>(QStringLiteral("Open1"));
        if (!open) {
            std::fprintf(stderr, "no Open command\n");
            return 2;
        }

        // Picks the recording in the open dialog as soon as it is up.
        QTimer picker;
        picker.setInterval(5);
        QObject::connect(&picker, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                picker.stop();
                d->selectFile(QString::fromStdString(vor));
                static_cast<QDialog*>(d)->accept(); // public there
            }
        });

        std::vector<double> rss;
        for (int i = 0; i < loads && status == 0; ++i) {
            qen::DataFileName.clear();
            picker.start();
            open->trigger();
            picker.stop();
            QApplication::processEvents();
            if (qen::DataFileName != vor || !prompts.shown.empty()) {
                std::fprintf(stderr, "load %d failed%s%s\n", i + 1,
                             prompts.shown.empty() ? "" : ": ",
                             prompts.shown.empty()
                                 ? ""
                                 : prompts.shown.back().request.text.toStdString().c_str());
                status = 1;
            }
            rss.push_back(ResidentMB());
            if (i == 0 || (i + 1) % 10 == 0)
                std::printf("load %3d: resident %.1f MB\n", i + 1, rss.back());
        }
        if (status == 0) {
            const double growth = rss.back() - rss[9];
            std::printf("growth from load 10 to load %d: %.2f MB (%.1f KB per load); goal < 5 MB\n",
                        loads, growth, growth * 1024.0 / double(loads - 10));
            if (growth >= 5.0)
                status = 1;
        }
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}
