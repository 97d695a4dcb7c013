// Program entry. The edition is fixed by the executable (qen or qen-qz).
#include <QApplication>
#include <QTimer>

#include "app/Variable.h"
#include "app/forms/TMainForm.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quilmeria"));
    QApplication::setApplicationName(QStringLiteral("QEN Analysis"));
    qen::BuildFlavour = QEN_BUILD_FLAVOUR;
    QApplication::setApplicationVersion(QStringLiteral(QEN_VERSION_TEXT));

    qen::TMainForm mainForm;
    mainForm.FormCreate(QEN_BUILD_FLAVOUR);
    mainForm.show();
    // All parameters joined by blanks name a recording, loaded directly.
    mainForm.LoadCommandLine(QApplication::arguments().mid(1));

    // For smoke tests: QEN_QUIT_AFTER_MS ends the event loop after a delay.
    if (const QByteArray ms = qgetenv("QEN_QUIT_AFTER_MS"); !ms.isEmpty())
        QTimer::singleShot(ms.toInt(), &app, &QApplication::quit);

    return app.exec();
}
