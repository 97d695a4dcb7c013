#include "platform/Registry.h"

#include <memory>

#include <QRect>
#include <QSettings>
#include <QWidget>

#include "app/SettingsFiles.h"
#include "app/Variable.h"

namespace qen::platform
{

namespace
{

// One per-user file, found through the user's configuration folder
// (XDG_CONFIG_HOME), so tests with a private folder never touch the real one.
std::unique_ptr<QSettings> Store()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quilmeria"), QStringLiteral("registry"));
}

QString Path(const QString& key, const QString& name)
{
    return key.endsWith(QLatin1Char('/')) ? key + name : key + QLatin1Char('/') + name;
}

const QString QuilmeriaKey = QStringLiteral("Software/Quilmeria");
const QString ProgramDirValue = QStringLiteral("ProgramDir");
const QString StateValue = QStringLiteral("State");

std::optional<int> ReadInt(const QString& key, const QString& name)
{
    auto text = RegistryRead(key, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString RecentName(int i)
{
    return QStringLiteral("File%1").arg(i);
}

} // namespace

QString ProgramKeyPath()
{
    return QuilmeriaKey + QLatin1Char('/') + QString::fromUtf8(EditionNames[Edition]);
}

QString SiblingKeyPath()
{
    return QuilmeriaKey + QLatin1Char('/') + QString::fromUtf8(SiblingKeys[Edition]);
}

QString RecentFilesKeyPath()
{
    return QStringLiteral("quilmeria/") + QString::fromUtf8(EditionNames[Edition]);
}

bool RegistryKeyExists(const QString& key)
{
    auto s = Store();
    s->beginGroup(key);
    return !s->allKeys().isEmpty();
}

std::optional<QString> RegistryRead(const QString& key, const QString& name)
{
    auto s = Store();
    const QString path = Path(key, name);
    if (!s->contains(path))
        return std::nullopt;
    return s->value(path).toString();
}

void RegistryWrite(const QString& key, const QString& name, const QString& value)
{
    auto s = Store();
    s->setValue(Path(key, name), value);
}

void RegistryDeleteKey(const QString& key)
{
    auto s = Store();
    s->remove(key);
}

bool ReadProgramKey(std::string& folder)
{
    if (!RegistryKeyExists(QuilmeriaKey))
        return false;
    const QString key = ProgramKeyPath();
    folder = RegistryRead(key, ProgramDirValue).value_or(QString()).toStdString();
    ProductVersion =
        RegistryRead(key, QStringLiteral("Product version")).value_or(QString()).toStdString();
    if (RegistryRead(key, QStringLiteral("Ainst")).value_or(QString()) == QLatin1String("1")) {
        // The files go into the folder just read, whatever ProgramDir held.
        const std::string saved = ProgramDir;
        ProgramDir = folder;
        InstallDefaultFiles();
        ProgramDir = saved;
    }
    RegistryWrite(key, QStringLiteral("Ainst"), QStringLiteral("0"));
    return true;
}

bool ReadSiblingDir(std::string& folder)
{
    if (!RegistryKeyExists(QuilmeriaKey))
        return false;
    folder = RegistryRead(SiblingKeyPath(), ProgramDirValue).value_or(QString()).toStdString();
    return true;
}

bool EnsureWindowState()
{
    const QString key = ProgramKeyPath();
    if (!RegistryKeyExists(key))
        return false;
    if (RegistryRead(key, StateValue).value_or(QString()).trimmed().isEmpty())
        RegistryWrite(key, StateValue, QStringLiteral("2"));
    return true;
}

WindowPlacement LoadWindowPlacement()
{
    const QString key = ProgramKeyPath();
    WindowPlacement p;
    const auto left = ReadInt(key, QStringLiteral("Left"));
    const auto top = ReadInt(key, QStringLiteral("Top"));
    const auto width = ReadInt(key, QStringLiteral("Width"));
    const auto height = ReadInt(key, QStringLiteral("Height"));
    if (left && top && width && height && *width > 0 && *height > 0) {
        p.hasGeometry = true;
        p.left = *left;
        p.top = *top;
        p.width = *width;
        p.height = *height;
    }
    const auto state = ReadInt(key, StateValue);
    p.state = (state && *state >= 0 && *state <= 2) ? *state : 0;
    return p;
}

void SaveWindowPlacement(const WindowPlacement& p)
{
    const QString key = ProgramKeyPath();
    if (p.hasGeometry) {
        RegistryWrite(key, QStringLiteral("Left"), QString::number(p.left));
        RegistryWrite(key, QStringLiteral("Top"), QString::number(p.top));
        RegistryWrite(key, QStringLiteral("Width"), QString::number(p.width));
        RegistryWrite(key, QStringLiteral("Height"), QString::number(p.height));
    }
    RegistryWrite(key, StateValue, QString::number(p.state));
}

void RestoreWindowPlacement(QWidget& window)
{
    const WindowPlacement p = LoadWindowPlacement();
    if (p.hasGeometry)
        window.setGeometry(p.left, p.top, p.width, p.height);
    // A window is never brought back minimised.
    window.setWindowState(p.state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void StoreWindowPlacement(const QWidget& window)
{
    WindowPlacement p;
    QRect r = (window.isMaximized() || window.isMinimized()) ? window.normalGeometry()
                                                             : window.geometry();
    if (!r.isValid() || r.isEmpty())
        r = window.geometry();
    if (r.isValid() && !r.isEmpty()) {
        p.hasGeometry = true;
        p.left = r.left();
        p.top = r.top();
        p.width = r.width();
        p.height = r.height();
    }
    p.state = window.isMinimized() ? 1 : window.isMaximized() ? 2 : 0;
    SaveWindowPlacement(p);
}

QStringList LoadRecentFiles()
{
    const QString key = RecentFilesKeyPath();
    QStringList files;
    for (int i = 1;; ++i) {
        auto name = RegistryRead(key, RecentName(i));
        if (!name)
            break;
        if (!name->isEmpty())
            files << *name;
    }
    return files;
}

void SaveRecentFiles(const QStringList& files)
{
    const QString key = RecentFilesKeyPath();
    RegistryDeleteKey(key);
    int i = 1;
    for (const QString& f : files)
        if (!f.isEmpty())
            RegistryWrite(key, RecentName(i++), f);
}

} // namespace qen::platform
