/*
 * Lays a ReportForm out on paper and paints it with QPainter, working in form pixels at 96 per
 * inch. The ReportRenderer constructor does all layout once: printable area, the rows of each
 * table on each page, the page count, the union of what the elements cover, and the scale and
 * offset that bring it inside the margins. PaintPage then sets a world transform from form pixels
 * to the device and walks the elements in order, painting each kind and the current page's slice
 * of every table. Text is measured on a fixed 96 dpi image, so layout does not follow the output
 * device.
 */
#include "platform/ReportForm.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

namespace qen::platform
{

namespace
{

constexpr double kFormDpi = 96.0;
constexpr double kMmPerInch = 25.4;

double MmToPx(double mm)
{
    // 25.4 mm is 96 form pixels, so 210 mm gives about 793.7.
    return mm * kFormDpi / kMmPerInch;
}

// A font whose em is `f.pixels` units of the painter's world coordinates on
// a device of the given resolution (Qt resolves point sizes per device).
QFont ResolveFont(const ReportFont& f, double deviceDpi)
{
    QFont font(f.family);
    if (f.fixedPitch) {
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    // Point size that makes the em f.pixels device units: 13 pixels is 9.75 points at 96 dpi and
    // 1.56 points at 600 dpi, and PaintPage's world scale of 600/96 then brings that em to 13 form
    // pixels.
    font.setPointSizeF(f.pixels * 72.0 / deviceDpi);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

// Text is measured on a 96 dpi image so that layout does not depend on the
// device a report goes to.
const QImage& MeasureDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // 96 / 25.4 × 1000 rounds to 3780 dots per metre, which QImage reports back as 96 dpi.
        img.setDotsPerMeterX(int(std::lround(kFormDpi / kMmPerInch * 1000.0)));
        img.setDotsPerMeterY(int(std::lround(kFormDpi / kMmPerInch * 1000.0)));
        return img;
    }();
    return image;
}

QFontMetricsF Metrics(const ReportFont& f)
{
    const QImage& dev = MeasureDevice();
    return QFontMetricsF(ResolveFont(f, dev.logicalDpiY()), &dev);
}

double LineHeight(const ReportFont& f)
{
    return Metrics(f).lineSpacing();
}

// The box a label's text occupies: a zero width grows from the edge the
// alignment names, a zero height is one line.
QRectF LabelRect(const QString& text, QRectF box, const ReportFont& f, Qt::Alignment align)
{
    // With no width, for example text 80 wide at x 500: right alignment gives left 420, centred
    // gives 460, and either way the width becomes 80.
    if (box.width() <= 0) {
        const double w = Metrics(f).horizontalAdvance(text);
        if (align & Qt::AlignRight)
            box.setLeft(box.left() - w);
        else if (align & Qt::AlignHCenter)
            box.setLeft(box.left() - w / 2);
        box.setWidth(w);
    }
    if (box.height() <= 0)
        box.setHeight(LineHeight(f));
    return box;
}

// The font a label is drawn in: shrunk so that the text fits a box of
// non-zero width when asked to.
ReportFont FittedFont(const QString& text, const QRectF& box, ReportFont font, bool shrinkToFit)
{
    if (!shrinkToFit || box.width() <= 0)
        return font;
    // A little to spare: a printer's glyphs run somewhat wider than the
    // metrics measured here.
    constexpr double Spare = 1.04;
    // A text measuring 200 in a box 180 wide: 200 × 1.04 = 208 > 180, so a 13-pixel font becomes
    // 13 × 180 / 208 = 11.25.
    const double w = Metrics(font).horizontalAdvance(text) * Spare;
    if (w > box.width())
        font.pixels *= box.width() / w;
    return font;
}

QRectF Scaled(const QRectF& r, double k)
{
    return {r.x() * k, r.y() * k, r.width() * k, r.height() * k};
}

// Saves on construction and restores on destruction, so the painter is put back even when a
// chart's draw function throws.
struct PainterState {
    explicit PainterState(QPainter& p) : p_(p) { p_.save(); }
    ~PainterState() { p_.restore(); }
    QPainter& p_;
};

bool OnPage(ReportBand band, int page)
{
    // Only FirstPage is limited; PageHead and PageFoot elements pass on every page.
    return band != ReportBand::FirstPage || page == 0;
}

} // namespace

ReportPaper PaperForReportFormat(int32_t reportFormat)
{
    return reportFormat == 0 ? ReportPaper::A4 : ReportPaper::Letter;
}

QSizeF PaperSizeMm(ReportPaper paper)
{
    return paper == ReportPaper::A4 ? QSizeF(210.0, 297.0) : QSizeF(215.9, 279.4);
}

double FormPixelsPerUnit(ReportUnit unit)
{
    return unit == ReportUnit::FormPixel ? 1.0 : kFormDpi / kMmPerInch;
}

double ReportTextWidth(const QString& text, const ReportFont& font)
{
    return Metrics(font).horizontalAdvance(text);
}

ReportFont ReportFont::Points(const QString& family, double points, bool bold, bool underline)
{
    return Pixels(family, points * kFormDpi / 72.0, bold, underline);
}

ReportFont ReportFont::Pixels(const QString& family, double pixels, bool bold, bool underline)
{
    ReportFont f;
    f.family = family;
    f.pixels = pixels;
    f.bold = bold;
    f.underline = underline;
    return f;
}

QString ReportDateTimeText(const QDateTime& t)
{
    const QLocale locale = QLocale::system();
    return locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(t.time(), QStringLiteral("HH:mm:ss"));
}

ReportRenderer::ReportRenderer(const ReportForm& form, ReportRenderOptions options)
    : form_(form), options_(std::move(options))
{
    const double k = FormPixelsPerUnit(form.unit);
    const QSizeF paper = PaperSizeMm(form.paper);
    layout_.pageSize = QSizeF(MmToPx(paper.width()), MmToPx(paper.height()));
    const ReportMargins& m = form.margins;
    // In form pixels: A4 with the default margins gives left about 81.3 and width (210 − 21.5 −
    // 18) mm, about 644.4.
    layout_.printable = QRectF(MmToPx(m.left), MmToPx(m.top),
                               layout_.pageSize.width() - MmToPx(m.left) - MmToPx(m.right),
                               layout_.pageSize.height() - MmToPx(m.top) - MmToPx(m.bottom));
    if (layout_.printable.width() <= 0 || layout_.printable.height() <= 0)
        throw ReportError("The margins of the report leave no room on the page.");

    // Tables: how their rows fall onto pages.
    int pages = 1;
    for (std::size_t i = 0; i < form.elements.size(); ++i) {
        const auto* t = std::get_if<ReportTable>(&form.elements[i].item);
        if (!t)
            continue;
        TablePlan plan;
        plan.element = i;
        // Heights are in form pixels; a zero rowHeight takes the font's line spacing, and the head
        // also holds its rule.
        plan.rowHeight = t->rowHeight > 0 ? t->rowHeight * k : LineHeight(t->font);
        plan.headHeight = t->head.isEmpty()
                              ? 0.0
                              : (t->rowHeight > 0 ? t->rowHeight * k : LineHeight(t->headFont)) +
                                    t->headRuleWidth;
        const double bottom = t->box.bottom() * k;
        const double firstTop = t->box.top() * k;
        const double laterTop = t->continuedTop >= 0 ? t->continuedTop * k : firstTop;
        // Rows that fit below a top: bottom 700, top 100, head 20 and rows 20 leave room 580, so
        // 29 rows; the 1e-9 keeps an exact multiple from losing a row to rounding.
        auto fits = [&](double top) {
            const double room = bottom - top - plan.headHeight;
            return room < plan.rowHeight ? std::size_t(0)
                                         : std::size_t(std::floor(room / plan.rowHeight + 1e-9));
        };
        const std::size_t onFirst = fits(firstTop);
        const std::size_t onLater = fits(laterTop);
        std::size_t next = 0;
        plan.firstRowOfPage.push_back(0);
        if (!t->rows.empty()) {
            if (onFirst == 0 && onLater == 0)
                throw ReportError("A table of the report has no room for a single row.");
            // One start index per page: 29 rows on the first page and 33 on each later one over 80
            // rows gives 0, 29, 62.
            next = onFirst;
            while (next < t->rows.size()) {
                if (onLater == 0)
                    throw ReportError("A table of the report has no room on its further pages.");
                plan.firstRowOfPage.push_back(next);
                next += onLater;
            }
        }
        // The page count is the longest table's; a form without tables has one page.
        pages = std::max(pages, int(plan.firstRowOfPage.size()));
        tables_.push_back(std::move(plan));
    }
    layout_.pageCount = pages;

    // What the elements cover, over all pages.
    QRectF content;
    for (const ReportElement& e : form.elements) {
        content = content.isNull() ? ItemExtent(e.item) : content.united(ItemExtent(e.item));
    }
    for (const TablePlan& plan : tables_) {
        const auto& t = std::get<ReportTable>(form.elements[plan.element].item);
        // Later pages start at continuedTop, which may lie above the box, so that area is added
        // only for a table that runs on.
        if (plan.firstRowOfPage.size() > 1 && t.continuedTop >= 0) {
            QRectF later = Scaled(t.box, k);
            later.setTop(t.continuedTop * k);
            content = content.united(later);
        }
    }
    layout_.content = content;

    // Content beyond the margins is scaled down evenly into them.
    const QRectF& p = layout_.printable;
    // u covers both the printable area and the content, so the scale never exceeds 1: content 800
    // wide in 644 printable gives 0.805.
    const QRectF u = content.isNull() ? p : content.united(p);
    layout_.scale = std::min({1.0, p.width() / u.width(), p.height() / u.height()});
    if (layout_.scale > 1.0 - 1e-9) // rounding of the union: content that fits stays put
        layout_.scale = 1.0;
    const double dx = (p.width() - u.width() * layout_.scale) / 2.0;
    // The offset puts u's top left on the printable top left and centres across by dx; vertically
    // the content stays at the top.
    layout_.offset = p.topLeft() - u.topLeft() * layout_.scale + QPointF(dx, 0.0);
}

QRectF ReportRenderer::ItemExtent(const ReportItem& item) const
{
    const double k = FormPixelsPerUnit(form_.unit);
    // Labels are measured in the font they will be drawn in, so a shrunk label reports its shrunk
    // width.
    if (const auto* l = std::get_if<ReportLabel>(&item)) {
        const QRectF box = Scaled(l->box, k);
        return LabelRect(l->text, box, FittedFont(l->text, box, l->font, l->shrinkToFit), l->align);
    }
    if (const auto* d = std::get_if<ReportDateTime>(&item))
        return LabelRect(ReportDateTimeText(options_.printTime), Scaled(d->box, k), d->font,
                         d->align);
    if (const auto* s = std::get_if<ReportShape>(&item)) {
        const double h = s->penWidth / 2.0;
        const QRectF r = Scaled(s->box, k);
        // Lines have flat ends; the pen only widens them across.
        if (s->kind == ReportShapeKind::HorizontalLine)
            return QRectF(r.left(), r.center().y() - h, r.width(), 2 * h);
        if (s->kind == ReportShapeKind::VerticalLine)
            return QRectF(r.center().x() - h, r.top(), 2 * h, r.height());
        // The stroke is centred on the outline, so a rectangle grows by half the pen on every
        // side.
        return r.adjusted(-h, -h, h, h);
    }
    if (const auto* c = std::get_if<ReportChart>(&item))
        return Scaled(c->box, k);
    if (const auto* t = std::get_if<ReportTable>(&item)) {
        QRectF r = Scaled(t->box, k);
        for (const ReportTableColumn& col : t->columns)
            r = r.united(QRectF(col.left * k, r.top(), col.width * k, r.height()));
        return r;
    }
    return {};
}

QRectF ReportRenderer::ElementRect(std::size_t i) const
{
    // An index out of range gives an empty rectangle.
    return i < form_.elements.size() ? ItemExtent(form_.elements[i].item) : QRectF();
}

void ReportRenderer::PaintLabel(QPainter& p, const QString& text, const QRectF& box,
                                ReportFont font, Qt::Alignment align, const QColor& background,
                                bool shrinkToFit) const
{
    // The font is fitted first, so a zero-width box is then measured in the font that is finally
    // used.
    font = FittedFont(text, box, font, shrinkToFit);
    const QRectF r = LabelRect(text, box, font, align);
    if (background.alpha() > 0)
        p.fillRect(r, background);
    p.setFont(ResolveFont(font, p.device()->logicalDpiY()));
    p.setPen(font.colour);
    p.drawText(r, int(align) | Qt::TextDontClip | Qt::TextSingleLine, text);
}

void ReportRenderer::PaintTable(QPainter& p, const ReportTable& t, const TablePlan& plan,
                                int page) const
{
    // A page beyond the table's last draws nothing, not even the head.
    if (page >= int(plan.firstRowOfPage.size()))
        return;
    const double k = FormPixelsPerUnit(form_.unit);
    const QRectF box = Scaled(t.box, k);
    double y = page == 0 || t.continuedTop < 0 ? box.top() : t.continuedTop * k;

    auto cell = [&](const ReportTableColumn& col, double top, double height) {
        return QRectF(col.left * k, top, col.width * k, height);
    };
    if (!t.head.isEmpty()) {
        const double textHeight = plan.headHeight - t.headRuleWidth;
        if (t.headBackground.alpha() > 0)
            p.fillRect(QRectF(box.left(), y, box.width(), textHeight), t.headBackground);
        p.setFont(ResolveFont(t.headFont, p.device()->logicalDpiY()));
        p.setPen(t.headFont.colour);
        for (int c = 0; c < t.head.size() && c < int(t.columns.size()); ++c)
            p.drawText(cell(t.columns[c], y, textHeight),
                       int(t.columns[c].align | Qt::AlignVCenter) | Qt::TextDontClip, t.head[c]);
        if (t.headRuleWidth > 0) {
            // The rule's centre sits half its width below the head text, so the stroke fills
            // exactly the headRuleWidth counted in headHeight.
            const double ry = y + textHeight + t.headRuleWidth / 2.0;
            p.setPen(QPen(t.headFont.colour, t.headRuleWidth, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(box.left(), ry), QPointF(box.right(), ry));
        }
        y += plan.headHeight;
    }

    const std::size_t first = plan.firstRowOfPage[page];
    // Rows first up to last, exclusive: up to the next page's start, or to the end on the table's
    // last page.
    const std::size_t last =
        page + 1 < int(plan.firstRowOfPage.size()) ? plan.firstRowOfPage[page + 1] : t.rows.size();
    p.setFont(ResolveFont(t.font, p.device()->logicalDpiY()));
    p.setPen(t.font.colour);
    for (std::size_t r = first; r < last; ++r, y += plan.rowHeight) {
        const QStringList& row = t.rows[r];
        for (int c = 0; c < row.size() && c < int(t.columns.size()); ++c)
            p.drawText(cell(t.columns[c], y, plan.rowHeight),
                       int(t.columns[c].align | Qt::AlignVCenter) | Qt::TextDontClip, row[c]);
    }
}

void ReportRenderer::PaintPage(QPainter& painter, int page) const
{
    if (page < 0 || page >= layout_.pageCount)
        throw ReportError("The report has no such page.");
    PainterState pageState(painter);

    // World unit: one form pixel, laid onto the page.
    QTransform t;
    // Later operations apply to points first, so form point q lands at (offset + q × scale) × dpi
    // / 96 device units; combining keeps any transform the caller set.
    t.scale(painter.device()->logicalDpiX() / kFormDpi, painter.device()->logicalDpiY() / kFormDpi);
    t.translate(layout_.offset.x(), layout_.offset.y());
    t.scale(layout_.scale, layout_.scale);
    painter.setWorldTransform(t, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    const double k = FormPixelsPerUnit(form_.unit);
    std::size_t tableIndex = 0;
    for (const ReportElement& e : form_.elements) {
        const bool tableElement = std::holds_alternative<ReportTable>(e.item);
        // Each table takes the next plan before any skip, since tables_ follows element order;
        // skipping the increment would pair later tables with the wrong plan.
        const TablePlan* plan = tableElement ? &tables_[tableIndex++] : nullptr;
        if (!OnPage(e.band, page) && !tableElement)
            continue;
        PainterState itemState(painter);

        if (const auto* l = std::get_if<ReportLabel>(&e.item)) {
            PaintLabel(painter, l->text, Scaled(l->box, k), l->font, l->align, l->background,
                       l->shrinkToFit);
        } else if (const auto* d = std::get_if<ReportDateTime>(&e.item)) {
            PaintLabel(painter, ReportDateTimeText(options_.printTime), Scaled(d->box, k), d->font,
                       d->align, Qt::transparent, false);
        } else if (const auto* s = std::get_if<ReportShape>(&e.item)) {
            const QRectF r = Scaled(s->box, k);
            if (s->penWidth > 0)
                painter.setPen(QPen(s->penColour, s->penWidth, s->penStyle, Qt::FlatCap));
            else
                painter.setPen(Qt::NoPen);
            switch (s->kind) {
            case ReportShapeKind::Rectangle:
                painter.setBrush(s->fill.alpha() > 0 ? QBrush(s->fill) : QBrush(Qt::NoBrush));
                painter.drawRect(r);
                break;
            case ReportShapeKind::HorizontalLine:
                painter.drawLine(QPointF(r.left(), r.center().y()),
                                 QPointF(r.right(), r.center().y()));
                break;
            case ReportShapeKind::VerticalLine:
                painter.drawLine(QPointF(r.center().x(), r.top()),
                                 QPointF(r.center().x(), r.bottom()));
                break;
            }
        } else if (const auto* c = std::get_if<ReportChart>(&e.item)) {
            if (c->draw) {
                const QRectF r = Scaled(c->box, k);
                // IntersectClip keeps a clip the caller set; itemState's restore removes it before
                // the next element.
                painter.setClipRect(r, Qt::IntersectClip);
                c->draw(painter, r);
            }
        } else if (const auto* t = std::get_if<ReportTable>(&e.item)) {
            // A table runs on for as many pages as its rows need, whatever its band.
            PaintTable(painter, *t, *plan, page);
        }
    }
}

} // namespace qen::platform
