// ctest-labels: statistics-window platform
// The aligned grid: number cells with fixed decimals and "n/a", alignment by
// column and by cell, fixed cells and colours.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/AlignedGrid.h"

namespace qen::platform
{
namespace
{

TEST(AlignedGrid, NumberTexts)
{
    struct Case {
        double value;
        int decimals;
        const char* suffix;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {898.6312, 2, "   ", "898.63   "},
        {898.6312, 0, "   ", "899   "},
        {2.5, 0, "", "2"}, // halves to the even neighbour
        {-0.125, 2, " %", "-0.12 %"},
        {1234567.5, 1, "", "1234567.5"},
        {nan, 3, "   ", "n/a   "},
        {nan, 3, " %", "n/a  "},
        {inf, 2, "", "n/a"},
        {-inf, 0, "", "n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GridNumberText(c.value, c.decimals, QString::fromLatin1(c.suffix)),
                  QString::fromLatin1(c.text));
    }
}

TEST(AlignedGrid, CellsColumnsAndColours)
{
    TStringAlignGrid grid(4, 3);
    grid.SetFixed(1, 1);
    grid.SetColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    grid.SetCellAlignment(0, 1, Qt::AlignCenter);
    grid.SetNumber(2, 1, 3.14159, 3, QStringLiteral("   "));
    grid.SetCell(2, 2, QStringLiteral("text"));
    grid.SetColors(Qt::yellow, Qt::yellow, Qt::blue);

    EXPECT_EQ(grid.Cell(2, 1), "3.142   ");
    EXPECT_EQ(grid.Cell(2, 2), "text");
    EXPECT_EQ(grid.Cell(3, 2), "");
    EXPECT_EQ(grid.CellAlignment(2, 1), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(grid.CellAlignment(0, 1), Qt::AlignCenter);
    EXPECT_EQ(grid.CellAlignment(2, 2) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(grid.item(2, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Fixed cells keep the button face; the others take the grid's colours.
    EXPECT_EQ(grid.item(2, 1)->background().color(), QColor(Qt::yellow));
    EXPECT_EQ(grid.item(2, 1)->foreground().color(), QColor(Qt::blue));
    EXPECT_NE(grid.item(0, 1)->background().color(), QColor(Qt::yellow));
    EXPECT_NE(grid.item(2, 0)->background().color(), QColor(Qt::yellow));
    grid.SetCellColor(2, 0, Qt::red);
    EXPECT_EQ(grid.item(2, 0)->background().color(), QColor(Qt::red));
    grid.SetColors(Qt::green, Qt::green, Qt::black);
    EXPECT_EQ(grid.item(2, 0)->background().color(), QColor(Qt::red)); // its own colour stays
    grid.SetCellColor(2, 0, QColor());
    EXPECT_NE(grid.item(2, 0)->background().color(), QColor(Qt::red));

    // Read-only, no selection, no scroll bars; the height shows every row.
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_FALSE(grid.item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid.FittingHeight(), 4 * 18 + 3);
    EXPECT_EQ(grid.rowHeight(3), 18);
    // Cells outside the grid are ignored.
    grid.SetCell(9, 9, QStringLiteral("x"));
    EXPECT_EQ(grid.Cell(9, 9), "");
}

} // namespace
} // namespace qen::platform
