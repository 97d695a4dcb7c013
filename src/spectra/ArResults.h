#pragma once
// The AR window's results file in its three kinds (spectrum densities, area
// table with headers, area table alone) and the lines its title, chart foot
// and report share. Lines end in CR LF; values that cannot be computed are
// written "n/a".
#include <string>

#include "model/DataTypes.h"
#include "spectra/ArSpectrum.h"

namespace qen
{

// What the file says beside the spectra.
struct ArFileInfo {
    std::string fileName;    // DisplayFileName
    std::string bpName;      // "SBP" .. "PP"
    double rangeStart = 0;   // s
    double sampleStep = 0.5; // s
    bool normalizedUnits = false;
    TBandLimits bands;
    uint8_t edition = 0; // 1: QZ, whose RRI density is in ms^2/Hz
};

enum class ArFileKind { Density = 1, AreaTable = 2, AreaTableNoHeader = 3 };

// "RR Autoregressive Spectrum of <file> from <t0> to <t1> s".
std::string ArTitleLine(const ArResult& r, const ArFileInfo& info);
// "(<points> data points,   order = <m>   res.=0.0002 Hz)".
std::string ArOrderLine(const ArResult& r);

std::string ArResultsText(const ArResult& r, const ArFileInfo& info, ArFileKind kind);

} // namespace qen
