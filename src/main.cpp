// Program entry. The edition is fixed by the executable (qen or qen-qz).
#include <cstdio>
#include <cstring>
#include <string>

#include <QApplication>
#include <QTimer>

#include "base/Version.h"
#include "mainwindow/TMainForm.h"
#include "settings/ProgramFolder.h"
#include "state/Variable.h"

namespace
{

const char* ProgramFileName()
{
    return QEN_BUILD_FLAVOUR == 'h' ? "qen-qz" : "qen";
}

void PrintHelp()
{
    const int edition = QEN_BUILD_FLAVOUR == 'h' ? 1 : 0;
    std::printf("Usage: %s [RECORDING]\n"
                "%s\n"
                "\n"
                "Opens the VOR recording named by the parameters (joined by blanks,\n"
                "so a name with blanks may be given unquoted), or starts without one.\n"
                "\n"
                "  --help     show this text and exit\n"
                "  --version  show the version and exit\n"
                "\n"
                "Settings are kept in the program folder; when that cannot be written,\n"
                "in %s.\n",
                ProgramFileName(), qen::EditionTitles[edition],
                qen::PerUserProgramDir().empty() ? "a folder of the user's data folder"
                                                 : qen::PerUserProgramDir().c_str());
}

// --help and --version answer without a display and end the program.
bool AnswersOption(int argc, char** argv, int& exitCode)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintHelp();
        } else if (std::strcmp(argv[i], "--version") == 0) {
            const int edition = QEN_BUILD_FLAVOUR == 'h' ? 1 : 0;
            std::printf("%s %s\n", qen::ProgramNames[edition], QEN_VERSION_TEXT);
        } else {
            continue;
        }
        exitCode = std::fflush(stdout) == 0 ? 0 : 1;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (int exitCode = 0; AnswersOption(argc, argv, exitCode))
        return exitCode;

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quilmeria"));
    QApplication::setApplicationName(QStringLiteral("QEN Analysis"));
    qen::BuildFlavour = QEN_BUILD_FLAVOUR;
    QApplication::setApplicationVersion(QStringLiteral(QEN_VERSION_TEXT));

    // Installed, the shipped files lie in <prefix>/share/qen; in the build
    // tree they lie beside the executable.
    const std::string shipped = qen::ShippedProgramDir(
        QApplication::applicationDirPath().toStdString(), QEN_DATA_RELATIVE_DIR);

    qen::TMainForm mainForm;
    mainForm.FormCreate(QEN_BUILD_FLAVOUR, QString::fromStdString(shipped));
    mainForm.show();
    // All parameters joined by blanks name a recording, loaded directly.
    mainForm.LoadCommandLine(QApplication::arguments().mid(1));

    // For smoke tests: QEN_QUIT_AFTER_MS ends the event loop after a delay.
    if (const QByteArray ms = qgetenv("QEN_QUIT_AFTER_MS"); !ms.isEmpty())
        QTimer::singleShot(ms.toInt(), &app, &QApplication::quit);

    return app.exec();
}
