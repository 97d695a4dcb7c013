#include "platform/ToolIcon.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>

namespace qen::platform
{

namespace
{

// Every pixel grey, nearer white and half transparent: the shapes stay,
// faint.
QPixmap Faded(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 255 - (255 - qGray(line[x])) * 9 / 20;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 11 / 20);
        }
    }
    QPixmap faded = QPixmap::fromImage(image);
    faded.setDevicePixelRatio(pixmap.devicePixelRatio());
    return faded;
}

QIcon DrawnIcon(const QString& file, int size)
{
    const QIcon picture(file);
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap normal = picture.pixmap(QSize(size, size), ratio);
        if (normal.isNull())
            continue;
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(normal, QIcon::Active);
        icon.addPixmap(Faded(normal), QIcon::Disabled);
    }
    return icon;
}

// The icons drawn so far, by file and size, until the application goes.
// Every window opened shows the same few icons: drawing them again would
// parse their pictures again and leave new pixmaps in Qt's pixmap cache
// each time, a little more of the heap kept at every opening.
QHash<QString, QIcon>* drawn = nullptr;

void DropDrawnIcons()
{
    delete drawn;
    drawn = nullptr;
}

} // namespace

QIcon ToolIcon(const QString& file, int size)
{
    if (!drawn) {
        drawn = new QHash<QString, QIcon>;
        qAddPostRoutine(DropDrawnIcons);
    }
    const QString key = file + QLatin1Char('@') + QString::number(size);
    auto it = drawn->constFind(key);
    if (it == drawn->constEnd())
        it = drawn->insert(key, DrawnIcon(file, size));
    return *it;
}

} // namespace qen::platform
