#pragma once
// What a chart's picture shows, pixel by pixel.
#include <QColor>
#include <QImage>
#include <QRect>

namespace qen::test
{

// The columns of plot (inside its frame) in which at least one pixel has
// exactly the colour: how much of a trace stays in sight.
inline int ColumnsShowing(const QImage& image, const QRect& plot, const QColor& colour)
{
    int columns = 0;
    for (int x = plot.left() + 1; x < plot.right(); ++x)
        for (int y = plot.top() + 1; y < plot.bottom(); ++y)
            if (QColor(image.pixel(x, y)) == colour) {
                ++columns;
                break;
            }
    return columns;
}

} // namespace qen::test
