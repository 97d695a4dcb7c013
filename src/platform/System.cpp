#include "platform/System.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStorageInfo>
#include <cstdlib>

namespace qen::platform
{

int QtDialogRunner::Run(QDialog& dialog)
{
    return dialog.exec();
}

bool QtLauncher::Start(const QString& program, const QStringList& arguments,
                       const QString& workingDir)
{
    return QProcess::startDetached(program, arguments, workingDir);
}

void QtSound::Play(const QString&)
{
    // No audio back end is linked; the alert is the system beep.
    QApplication::beep();
}

bool QtStorage::IsReadOnlyLocation(const QString& path)
{
    QFileInfo info(path);
    const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QStorageInfo volume(dir);
    if (volume.isValid() && volume.isReadOnly())
        return true;
    // A folder that grants nobody write permission was made read-only on
    // purpose; root could still write into it, but should not.
    constexpr auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const QFileInfo folder(dir);
    if (folder.exists() && !(folder.permissions() & anyWrite))
        return true;
    return !folder.isWritable();
}

namespace
{
int busyDepth = 0;
}

BusyCursor::BusyCursor()
{
    ++busyDepth;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    --busyDepth;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

int BusyCursor::Depth()
{
    return busyDepth;
}

} // namespace qen::platform
