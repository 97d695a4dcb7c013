#include "platform/FitName.h"

#include <QChar>
#include <QFontMetricsF>

#include "platform/ReportForm.h"

namespace qen::platform
{

QString FitName(const QString& text, const QString& name,
                const std::function<double(const QString&)>& widthOf, double room)
{
    // A little to spare: a printer's glyphs run somewhat wider than measured.
    room /= 1.04;
    const qsizetype at = name.isEmpty() ? -1 : text.indexOf(name);
    if (at < 0 || widthOf(text) <= room)
        return text;
    const QString before = text.left(at), after = text.mid(at + name.size());
    auto shortened = [&](qsizetype kept) {
        QString head = name.left((kept + 1) / 2), tail = name.right(kept / 2);
        // A character outside the basic plane is kept whole or left out.
        if (!head.isEmpty() && head.back().isHighSurrogate())
            head.chop(1);
        if (!tail.isEmpty() && tail.front().isLowSurrogate())
            tail.remove(0, 1);
        return before + head + QChar(0x2026) + tail + after;
    };
    // The most characters of the name that still fit.
    qsizetype lo = 0, hi = name.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (widthOf(shortened(mid)) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return shortened(lo);
}

QString FitName(const QString& text, const QString& name, const QFontMetricsF& metrics, double room)
{
    return FitName(
        text, name, [&metrics](const QString& t) { return metrics.horizontalAdvance(t); }, room);
}

QString FitName(const QString& text, const QString& name, const ReportFont& font, double room)
{
    return FitName(
        text, name, [&font](const QString& t) { return ReportTextWidth(t, font); }, room);
}

} // namespace qen::platform
