#include "app/Colours.h"

#include <array>

namespace qen {

namespace {

// Classic desktop colours by system colour index.
constexpr std::array<Rgb, 31> SystemColours = {{
    {212, 208, 200}, // 0 scroll bar
    {58, 110, 165},  // 1 desktop
    {10, 36, 106},   // 2 active caption
    {128, 128, 128}, // 3 inactive caption
    {212, 208, 200}, // 4 menu
    {255, 255, 255}, // 5 window
    {0, 0, 0},       // 6 window frame
    {0, 0, 0},       // 7 menu text
    {0, 0, 0},       // 8 window text
    {255, 255, 255}, // 9 caption text
    {212, 208, 200}, // 10 active border
    {212, 208, 200}, // 11 inactive border
    {128, 128, 128}, // 12 application workspace
    {10, 36, 106},   // 13 highlight
    {255, 255, 255}, // 14 highlight text
    {212, 208, 200}, // 15 button face
    {128, 128, 128}, // 16 button shadow
    {128, 128, 128}, // 17 grey text
    {0, 0, 0},       // 18 button text
    {212, 208, 200}, // 19 inactive caption text
    {255, 255, 255}, // 20 button highlight
    {64, 64, 64},    // 21 3-D dark shadow
    {212, 208, 200}, // 22 3-D light
    {0, 0, 0},       // 23 tooltip text
    {255, 255, 225}, // 24 tooltip background
    {181, 181, 181}, // 25 (unused index)
    {0, 0, 128},     // 26 hot light
    {166, 202, 240}, // 27 gradient active caption
    {192, 192, 192}, // 28 gradient inactive caption
    {49, 106, 197},  // 29 menu highlight
    {236, 233, 216}, // 30 menu bar
}};

} // namespace

bool IsSystemColour(int64_t value)
{
    return ((uint32_t(value) >> 24) & 0xFF) == 0xFF;
}

Rgb ColourToRgb(int64_t value)
{
    const auto v = uint32_t(value);
    if (IsSystemColour(value)) {
        const uint32_t index = v & 0xFF;
        return index < SystemColours.size() ? SystemColours[index] : Rgb{0, 0, 0};
    }
    return Rgb{uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF), uint8_t((v >> 16) & 0xFF)};
}

int64_t RgbToColour(Rgb c)
{
    return int64_t(c.r) | (int64_t(c.g) << 8) | (int64_t(c.b) << 16);
}

} // namespace qen
