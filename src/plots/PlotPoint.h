#pragma once
// A point of a chart series as the plot windows receive it from the
// computations.
#include <cstdint>

namespace qen
{

struct PlotPoint {
    double x = 0;
    double y = 0;
};

// A labelled point (statistics marks), colour as 0xRRGGBB.
struct PlotMark {
    double x = 0;
    double y = 0;
    const char* label = "";
    uint32_t colour = 0;
};

} // namespace qen
