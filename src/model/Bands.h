#pragma once
// The spectral bands, one row each: whatever tells one band from another
// (its names, its keys in the system settings file, its default limits, its
// area series on the spectrum charts) stands in its row and nowhere else.
// Rows are in band order, the order of TBandLimits and of every array sized
// by BandCount; the table has exactly BandCount rows, so a band added to the
// count without its row does not compile. Code that needs a particular band
// finds it by its role (LFBand, HFBand), never by a bare index. A band's
// area colours and patterns are profile slots, declared with the others in
// state/SettingsSlots.h and indexed by band; settings/ProfileSlots.cpp checks
// at compile time that every band has them and their controls.
#include <array>
#include <limits>

#include "model/DataTypes.h"

namespace qen
{

enum class BandRole { ULF, VLF, LF, HF, VHF };

// A band's keys in section "Freq. Limits" of the system settings file.
struct BandKeys {
    const char* enable;
    const char* min;
    const char* max;
};

// A band's limits, Hz.
struct BandRange {
    double min;
    double max;
};

// The names of a band's area series on a spectrum window's two charts.
struct BandAreaNames {
    const char* rri;
    const char* bp;
};

struct SpectralBand {
    BandRole role;
    const char* name;    // in tables and reports, three wide: " LF"
    const char* label;   // in messages: "LF"
    const char* caption; // its group in the Area Limits dialog
    BandKeys keys;
    BandRange defaults; // what a missing or unusable pair of limits reads as
    BandAreaNames arAreas;
    BandAreaNames fftAreas;
};

inline constexpr auto Bands = std::to_array<SpectralBand>({
    {.role = BandRole::ULF,
     .name = "ULF",
     .label = "ULF",
     .caption = "ULF - Ultra Low Frequency Band",
     .keys = {"ulf-enable", "f-ulf-min", "f-ulf-max"},
     .defaults = {0.0, 0.003},
     .arAreas = {"Series10", "Series12"},
     .fftAreas = {"Series14", "Series16"}},
    {.role = BandRole::VLF,
     .name = "VLF",
     .label = "VLF",
     .caption = "VLF - Very Low Frequency Band",
     .keys = {"vlf-enable", "f-vlf-min", "f-vlf-max"},
     .defaults = {0.003, 0.04},
     .arAreas = {"Series2", "Series7"},
     .fftAreas = {"Series3", "Series10"}},
    {.role = BandRole::LF,
     .name = " LF",
     .label = "LF",
     .caption = "LF - Low Frequency Band",
     .keys = {"lf-enable", "f-lf-min", "f-lf-max"},
     .defaults = {0.04, 0.15},
     .arAreas = {"Series3", "Series8"},
     .fftAreas = {"Series4", "Series11"}},
    {.role = BandRole::HF,
     .name = " HF",
     .label = "HF",
     .caption = "HF - High Frequency Band",
     .keys = {"hf-enable", "f-hf-min", "f-hf-max"},
     .defaults = {0.15, 0.4},
     .arAreas = {"Series4", "Series9"},
     .fftAreas = {"Series5", "Series12"}},
    {.role = BandRole::VHF,
     .name = "VHF",
     .label = "VHF",
     .caption = "VHF - Very High Frequency Band",
     .keys = {"vhf-enable", "f-vhf-min", "f-vhf-max"},
     .defaults = {0.4, 1.0},
     .arAreas = {"Series11", "Series13"},
     .fftAreas = {"Series15", "Series17"}},
});
static_assert(Bands.size() == BandCount, "the band table needs one row per band of BandCount");

// The band of a role; a role without a row, or with two, does not compile
// where the band is needed as a constant.
consteval int BandOf(BandRole role)
{
    int found = -1;
    for (size_t b = 0; b < Bands.size(); ++b)
        if (Bands[b].role == role) {
            if (found >= 0)
                throw "two bands have the same role";
            found = int(b);
        }
    if (found < 0)
        throw "no band has this role";
    return found;
}

// Every band enabled at its default limits.
constexpr TBandLimits DefaultBandLimits()
{
    TBandLimits limits;
    for (size_t b = 0; b < BandCount; ++b) {
        limits.BandEnabled[b] = true;
        limits.BandMin[b] = Bands[b].defaults.min;
        limits.BandMax[b] = Bands[b].defaults.max;
    }
    return limits;
}

// The lowest lower limit of the enabled bands, Hz: where what the user
// analyses starts; -infinity when no band is enabled.
constexpr double LowestEnabledFrequency(const TBandLimits& bands)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (size_t b = 0; b < BandCount; ++b)
        if (bands.BandEnabled[b] && bands.BandMin[b] < lowest)
            lowest = bands.BandMin[b];
    return lowest < std::numeric_limits<double>::infinity()
               ? lowest
               : -std::numeric_limits<double>::infinity();
}

// The bands the ratios and the coefficients of variation are taken of.
inline constexpr int LFBand = BandOf(BandRole::LF);
inline constexpr int HFBand = BandOf(BandRole::HF);

} // namespace qen
