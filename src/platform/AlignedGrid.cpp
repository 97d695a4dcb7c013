/*
 * Provides a display-only Qt table grid. Leading fixed rows and columns take the button colour,
 * alignment can be set per column or per cell, backgrounds can be set per cell, and numbers with
 * suffixes line up on one edge. Each cell's own alignment, colour and suffix are stored as item
 * data under custom roles. StyleCell reapplies them whenever the fixed counts, colours or
 * alignments change, and the delegate reads the suffix role when painting. Items are created
 * lazily through Item, which styles each new cell. Row heights include one extra pixel for the
 * grid line, which FittingHeight assumes.
 */
#include "platform/AlignedGrid.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include "base/NumText.h"

namespace qen::platform
{

namespace
{

// Roles above Qt::UserRole keep clear of Qt's built-in roles.
constexpr int AlignmentRole = Qt::UserRole + 1; // a cell's own alignment
constexpr int ColourRole = Qt::UserRole + 2;    // a cell's own background
constexpr int SuffixRole = Qt::UserRole + 3;    // what follows a right-aligned number

// Right-aligned numbers with a suffix end on one edge in their column, the
// suffixes after it in the room of the widest: a unit (" %") does not move
// its number off the line of the others (blanks), whatever the font.
class SuffixDelegate final : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A cell without a suffix, or not right-aligned, is painted normally. Otherwise the background
    // is drawn with the text cleared, the number is drawn right-aligned in the text rectangle
    // shortened by room, and the suffix is drawn left-aligned in the last room pixels. For
    // example, with suffixes " %" and "   " in a column, every number ends room pixels before the
    // right edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QString suffix = index.data(SuffixRole).toString();
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        if (suffix.isEmpty() || !(align & Qt::AlignRight)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const int room = SuffixRoom(index, opt.fontMetrics);
        // The last suffix.size() characters are taken as the suffix, since SetNumber and
        // GridNumberText build the text as the number followed by the suffix or by blanks of equal
        // length.
        const QString number = text.left(text.size() - suffix.size());
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(QPalette::Text));
        painter->drawText(r.adjusted(0, 0, -room, 0), Qt::AlignRight | Qt::AlignVCenter, number);
        painter->drawText(r.adjusted(r.width() - room, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          suffix);
        painter->restore();
    }

  private:
    // Scans every row of the column on each paint and returns the widest suffix width in pixels,
    // or 0 when no row has one.
    static int SuffixRoom(const QModelIndex& index, const QFontMetrics& fm)
    {
        int room = 0;
        const QAbstractItemModel* m = index.model();
        for (int r = 0; r < m->rowCount(); ++r)
            room = std::max(room, fm.horizontalAdvance(
                                      m->index(r, index.column()).data(SuffixRole).toString()));
        return room;
    }
};

} // namespace

QString GridNumberText(double value, int decimals, const QString& suffix)
{
    const std::string number = FormatFixed(value, decimals);
    // n/a is padded with as many spaces as the suffix has characters. For example, with suffix "
    // %" the text is "n/a  ", and paint's left(size − 2) still yields "n/a".
    if (number == NotAvailableText)
        return QString::fromLatin1(NotAvailableText.data(), int(NotAvailableText.size())) +
               QString(suffix.size(), QLatin1Char(' '));
    return QString::fromStdString(number) + suffix;
}

TStringAlignGrid::TStringAlignGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent)
{
    // No headers, scroll bars, editing, selection or focus: the grid only shows values.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setItemDelegate(new SuffixDelegate(this));
    // Taken once here; SetColors changes only the normal background, so fixed cells keep this
    // colour.
    fixedBackground_ = palette().color(QPalette::Button);
    background_ = palette().color(QPalette::Base);
    // Applies the current rowHeight_ to the rows the base constructor made, before the cells are
    // styled.
    SetDefaultRowHeight(rowHeight_);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            StyleCell(r, c);
}

QTableWidgetItem* TStringAlignGrid::Item(int row, int column)
{
    // Only ItemIsEnabled is set, so the cell cannot be selected or edited. setItem comes before
    // StyleCell because StyleCell calls Item, which then finds the item and does not recurse.
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled);
        setItem(row, column, it);
        // A cell of a row added later is aligned and coloured as the others.
        StyleCell(row, column);
    }
    return it;
}

bool TStringAlignGrid::IsFixed(int row, int column) const
{
    // A cell counts as fixed when either its row or its column is fixed.
    return row < fixedRows_ || column < fixedColumns_;
}

void TStringAlignGrid::StyleCell(int row, int column)
{
    QTableWidgetItem* it = Item(row, column);
    const QVariant own = it->data(ColourRole);
    QColor back = IsFixed(row, column) ? fixedBackground_ : background_;
    // A cell's own colour overrides both the fixed and the normal background.
    if (own.isValid())
        back = own.value<QColor>();
    it->setBackground(back);
    it->setForeground(text_);
    const QVariant align = it->data(AlignmentRole);
    // Without its own alignment, the cell falls back through CellAlignment to the column's, then
    // to left and vertically centred.
    it->setTextAlignment(align.isValid() ? Qt::Alignment(align.toInt())
                                         : CellAlignment(row, column));
}

void TStringAlignGrid::SetFixed(int rows, int columns)
{
    fixedRows_ = rows;
    fixedColumns_ = columns;
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            StyleCell(r, c);
}

void TStringAlignGrid::SetDefaultRowHeight(int pixels)
{
    rowHeight_ = pixels;
    // A row's section holds its grid line.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(pixels + 1);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, pixels + 1);
}

int TStringAlignGrid::FittingHeight() const
{
    // For example, 10 rows of 20 pixels give 10 × 21 + 3 = 213.
    return rowCount() * (rowHeight_ + 1) + 3;
}

void TStringAlignGrid::SetColumnAlignment(int column, Qt::Alignment align)
{
    if (column < 0 || column >= columnCount())
        return;
    // The column's alignment is kept on its hidden header item, created on demand, so cells styled
    // later through CellAlignment pick it up too.
    QTableWidgetItem* head = horizontalHeaderItem(column);
    if (!head) {
        head = new QTableWidgetItem;
        setHorizontalHeaderItem(column, head);
    }
    head->setData(AlignmentRole, int(align));
    for (int r = 0; r < rowCount(); ++r)
        StyleCell(r, column);
}

void TStringAlignGrid::SetCellAlignment(int row, int column, Qt::Alignment align)
{
    // A cell's own alignment outranks its column's in both StyleCell and CellAlignment.
    Item(row, column)->setData(AlignmentRole, int(align));
    StyleCell(row, column);
}

Qt::Alignment TStringAlignGrid::CellAlignment(int row, int column) const
{
    if (const QTableWidgetItem* it = item(row, column)) {
        const QVariant own = it->data(AlignmentRole);
        if (own.isValid())
            return Qt::Alignment(own.toInt());
    }
    if (const QTableWidgetItem* head = horizontalHeaderItem(column)) {
        const QVariant a = head->data(AlignmentRole);
        if (a.isValid())
            return Qt::Alignment(a.toInt());
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void TStringAlignGrid::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    QTableWidgetItem* it = Item(row, column);
    // Clearing the suffix makes the delegate paint plain text whole, instead of splitting it by a
    // suffix left from an earlier SetNumber.
    it->setData(SuffixRole, QVariant());
    it->setText(text);
}

QString TStringAlignGrid::Cell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TStringAlignGrid::SetNumber(int row, int column, double value, int decimals,
                                 const QString& suffix)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    QTableWidgetItem* it = Item(row, column);
    // n/a has no unit: blanks in its place.
    it->setData(SuffixRole,
                std::isfinite(value) ? suffix : QString(suffix.size(), QLatin1Char(' ')));
    it->setText(GridNumberText(value, decimals, suffix));
}

void TStringAlignGrid::SetColors(const QColor& background, const QColor& selected,
                                 const QColor& text)
{
    background_ = background;
    text_ = text;
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Highlight, selected);
    // text_ also becomes every cell's foreground through StyleCell, fixed cells included.
    p.setColor(QPalette::Text, text);
    setPalette(p);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            StyleCell(r, c);
}

void TStringAlignGrid::SetCellColor(int row, int column, const QColor& background)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    Item(row, column)
        ->setData(ColourRole, background.isValid() ? QVariant(background) : QVariant());
    StyleCell(row, column);
}

} // namespace qen::platform
