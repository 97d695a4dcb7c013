#pragma once
// The look of a chart as every page of the display profiles stores it:
// panel and plot colours, the gradient behind the panel, grid, axis and
// title colours and the colour of the cursor line. Colours are 32-bit
// colour settings (DisplayColor.h). The app layer reads it from a profile
// page, the chart applies it in one step.
#include <cstdint>
#include <optional>

namespace qen
{

struct ChartLook {
    uint32_t panel = 0;
    uint32_t plotBack = 0;        // the back wall behind the series
    bool backTransparent = false; // "No Back"
    bool gradientVisible = false;
    uint32_t gradientStart = 0; // the "End Color" of the profile page
    uint32_t gradientEnd = 0;   // the panel colour
    int gradientDirection = 0;  // index of the direction list; others draw top-bottom
    uint32_t grid = 0;
    uint32_t axis = 0;             // labels and axis titles
    std::optional<uint32_t> title; // pages without a title colour leave the title as it is
    uint32_t cursor = 0;

    // The pen of a cursor drawn in XOR mode that shows in the cursor colour
    // on the plot background.
    uint32_t CursorPen() const { return cursor ^ plotBack; }

    friend bool operator==(const ChartLook&, const ChartLook&) = default;
};

} // namespace qen
