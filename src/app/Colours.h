#pragma once
// Colour values of the display profiles: 32-bit values holding either an RGB
// colour in the low three bytes (red in the lowest byte: 0x00BBGGRR) or a
// system-colour constant (high byte 0xFF, low byte the system colour index).
#include <cstdint>

namespace qen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// True for a system-colour constant.
bool IsSystemColour(int64_t value);

// The colour a slot value stands for. System colours map to the classic
// desktop defaults, so profiles look the same on every machine.
Rgb ColourToRgb(int64_t value);

// The slot value of a plain RGB colour.
int64_t RgbToColour(Rgb c);

// Common system-colour constants used by the default profiles.
constexpr int64_t SystemColourBase = int64_t(int32_t(0xFF000000u));
constexpr int64_t clMenu = SystemColourBase | 4;
constexpr int64_t clWindow = SystemColourBase | 5;
constexpr int64_t clWindowText = SystemColourBase | 8;
constexpr int64_t clBtnFace = SystemColourBase | 15;

} // namespace qen
