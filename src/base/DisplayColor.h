#pragma once
// Colour settings are stored as 32-bit colour values: an RGB value with red
// in the low byte, or a system-colour constant (high byte 0x80, the low byte
// naming the system colour). This turns either into plain RGB.
#include <cstdint>

namespace qen
{

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The slot value as the 32-bit colour it holds (files store it signed).
inline uint32_t ColorSetting(int64_t slot)
{
    return static_cast<uint32_t>(slot & 0xFFFFFFFF);
}

// A system-colour constant: high byte 0x80 (0xFF is read the same way).
bool IsSystemColor(uint32_t color);
inline constexpr int64_t clMenu = int64_t(int32_t(0x80000004u));
inline constexpr int64_t clWindow = int64_t(int32_t(0x80000005u));
inline constexpr int64_t clWindowText = int64_t(int32_t(0x80000008u));

// System colours resolve to the classic desktop defaults, so a profile looks
// the same on every machine.
Rgb ColorToRgb(uint32_t color);

// The colour value of an RGB triple (red in the low byte).
inline uint32_t RgbToColor(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

} // namespace qen
