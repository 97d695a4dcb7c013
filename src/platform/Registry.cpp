/*
 * Keeps text values in one INI file per user through QSettings, addressed as key/name paths, and
 * builds window placement and recent-file lists on top of those reads and writes. Each call opens
 * its own QSettings, so no values are held between calls. Window placement is stored as five
 * integers and read back with checks that drop unusable values; restoring clamps the rectangle
 * onto a screen. Recent files are numbered File1, File2 and so on, and saving rewrites the whole
 * key.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <memory>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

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
    // Joins with exactly one '/': "A/" + "B" and "A" + "B" both give "A/B".
    return key.endsWith(QLatin1Char('/')) ? key + name : key + QLatin1Char('/') + name;
}

const QString StateValue = QStringLiteral("State");

// Missing or non-numeric text gives nullopt; surrounding blanks are trimmed, so " 12 " reads as
// 12.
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

bool RegistryKeyExists(const QString& key)
{
    auto s = Store();
    // beginGroup scopes allKeys to the key, so a key whose values all sit in sub-keys still counts
    // as existing.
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

WindowPlacement LoadWindowPlacement(const QString& key)
{
    WindowPlacement p;
    const auto left = ReadInt(key, QStringLiteral("Left"));
    const auto top = ReadInt(key, QStringLiteral("Top"));
    const auto width = ReadInt(key, QStringLiteral("Width"));
    const auto height = ReadInt(key, QStringLiteral("Height"));
    // Geometry is used only when all four values are present and the size is positive; otherwise
    // hasGeometry stays false and the window keeps its current size.
    if (left && top && width && height && *width > 0 && *height > 0) {
        p.hasGeometry = true;
        p.left = *left;
        p.top = *top;
        p.width = *width;
        p.height = *height;
    }
    const auto state = ReadInt(key, StateValue);
    // A missing or out-of-range state falls back to 0, normal.
    p.state = (state && *state >= 0 && *state <= 2) ? *state : 0;
    return p;
}

void SaveWindowPlacement(const QString& key, const WindowPlacement& p)
{
    if (p.hasGeometry) {
        RegistryWrite(key, QStringLiteral("Left"), QString::number(p.left));
        RegistryWrite(key, QStringLiteral("Top"), QString::number(p.top));
        RegistryWrite(key, QStringLiteral("Width"), QString::number(p.width));
        RegistryWrite(key, QStringLiteral("Height"), QString::number(p.height));
    }
    RegistryWrite(key, StateValue, QString::number(p.state));
}

QRect FitInto(const QRect& wanted, const QRect& available)
{
    if (available.isEmpty())
        return wanted;
    // The size is cut first, so each clamp's upper bound is never below its lower one: wanted
    // (100, 50, 2000×900) in (0, 0, 1920×1080) becomes 1920 wide, left clamped into [0, 0] gives
    // 0, top 50 in [0, 180] stays 50.
    QRect r(wanted.topLeft(), wanted.size().boundedTo(available.size()));
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() + 1 - r.height()));
    return r;
}

void RestoreWindowPlacement(QWidget& window, const QString& key)
{
    const WindowPlacement p = LoadWindowPlacement(key);
    if (p.hasGeometry) {
        QRect r(p.left, p.top, p.width, p.height);
        // The screen under the saved centre is used, else the primary one when that spot is on no
        // screen; with no screen at all the rectangle is set unchanged.
        const QScreen* screen = QGuiApplication::screenAt(r.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            r = FitInto(r, screen->availableGeometry());
        window.setGeometry(r);
    }
    // A window is never brought back minimised.
    window.setWindowState(p.state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void StoreWindowPlacement(const QWidget& window, const QString& key)
{
    WindowPlacement p;
    // While maximised or minimised, geometry() is not the restorable size, so normalGeometry is
    // stored; if that is invalid or empty the current geometry is used instead.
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
    SaveWindowPlacement(key, p);
}

QStringList LoadRecentFiles(const QString& key)
{
    QStringList files;
    // Reading stops at the first missing number, so a gap ends the list; empty values are skipped
    // but do not stop it.
    for (int i = 1;; ++i) {
        auto name = RegistryRead(key, RecentName(i));
        if (!name)
            break;
        if (!name->isEmpty())
            files << *name;
    }
    return files;
}

void SaveRecentFiles(const QString& key, const QStringList& files)
{
    // Deleting first drops the higher numbers of a longer earlier list; empty names do not use up
    // a number, so the numbering stays unbroken for LoadRecentFiles.
    RegistryDeleteKey(key);
    int i = 1;
    for (const QString& f : files)
        if (!f.isEmpty())
            RegistryWrite(key, RecentName(i++), f);
}

} // namespace qen::platform
