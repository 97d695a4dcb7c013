#pragma once
// The aligned string grid: a table of text cells with fixed caption rows and
// columns, an alignment per column (and per cell), cell colours, and numbers
// written with a fixed number of decimals, right-aligned, as "n/a" when they
// cannot be computed. The results tables of the analysis windows are these.
//
// Cells are addressed (row, column) from the top left, fixed cells included.
#include <QColor>
#include <QString>
#include <QTableWidget>

namespace qen::platform
{

class TStringAlignGrid : public QTableWidget
{
    Q_OBJECT
  public:
    // A read-only grid without scroll bars or selection; rows of 17 pixels.
    TStringAlignGrid(int rows, int columns, QWidget* parent = nullptr);

    // The first `columns` columns and `rows` rows are captions (button face,
    // never coloured by SetColors).
    void SetFixed(int rows, int columns);
    int FixedRows() const { return fixedRows_; }
    int FixedColumns() const { return fixedColumns_; }

    void SetDefaultRowHeight(int pixels);
    int DefaultRowHeight() const { return rowHeight_; }
    // Height that shows every row with its grid line: rows x (height + 1) + 3.
    int FittingHeight() const;

    // Alignment of a column's cells; a cell alignment overrides it.
    void SetColumnAlignment(int column, Qt::Alignment align);
    void SetCellAlignment(int row, int column, Qt::Alignment align);
    Qt::Alignment CellAlignment(int row, int column) const;

    void SetCell(int row, int column, const QString& text);
    QString Cell(int row, int column) const;

    // value with exactly `decimals` decimals and "." as separator, followed by
    // suffix. A value that cannot be computed reads "n/a", followed by as many
    // blanks as the suffix has characters so that it lines up with the numbers.
    void SetNumber(int row, int column, double value, int decimals, const QString& suffix = {});

    // Background and text colour of the non-fixed cells; the selected-cell
    // colour is kept for a selection the grid never draws.
    void SetColors(const QColor& background, const QColor& selected, const QColor& text);
    QColor Background() const { return background_; }
    QColor TextColor() const { return text_; }
    // A cell of its own colour (fixed cells too); an invalid colour returns
    // the cell to the grid's colours.
    void SetCellColor(int row, int column, const QColor& background);

  private:
    QTableWidgetItem* Item(int row, int column);
    void StyleCell(int row, int column);
    bool IsFixed(int row, int column) const;

    int fixedRows_ = 0, fixedColumns_ = 0;
    int rowHeight_ = 17;
    QColor background_;
    QColor text_ = Qt::black;
    QColor fixedBackground_;
};

// The text of a number cell: value with `decimals` decimals, "." as separator,
// then suffix; "n/a" and blanks for a value that cannot be computed.
QString GridNumberText(double value, int decimals, const QString& suffix = {});

} // namespace qen::platform
