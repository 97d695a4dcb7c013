#include "base/DisplayColor.h"

#include <array>

namespace qen
{

namespace
{

// 0xRRGGBB by system-colour index.
constexpr std::array<uint32_t, 31> SystemColours = {
    0xC8C8C8, // scroll bar
    0x000000, // desktop
    0x99B4D1, // active caption
    0xBFCDDB, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xF4F7FC, // inactive border
    0xABABAB, // application workspace
    0x3399FF, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x434E54, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3-D dark shadow
    0xE3E3E3, // 3-D light
    0x000000, // info text
    0xFFFFE1, // info background
    0xF0F0F0, // (unused index)
    0x0066CC, // hot light
    0xB9D1EA, // gradient active caption
    0xD7E4F2, // gradient inactive caption
    0x3399FF, // menu highlight
    0xF0F0F0, // menu bar
};

} // namespace

bool IsSystemColor(uint32_t color)
{
    const uint32_t high = color & 0xFF000000u;
    return high == 0x80000000u || high == 0xFF000000u;
}

Rgb ColorToRgb(uint32_t color)
{
    if (IsSystemColor(color)) {
        const uint32_t index = color & 0xFFu;
        const uint32_t rgb = index < SystemColours.size() ? SystemColours[index] : 0xF0F0F0u;
        return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    }
    return {uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16)};
}

} // namespace qen
