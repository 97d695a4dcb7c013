#pragma once
// The FFT window's results as text: the spectrum density file, the band
// area table (with or without its title block), the band lines of the
// report and the window's ratio texts. All read one FftResult; none
// recomputes. Values that cannot be computed are written "n/a".
#include <string>
#include <vector>

#include "spectra/FftSpectra.h"

namespace qen
{

// What the files say besides the result.
struct FftFileInfo {
    std::string fileName;    // DisplayFileName
    double rangeStart = 0;   // s
    double sampleStep = 0.5; // s
    int selectedBP = 1;      // 1 SBP .. 4 PP
    bool normalizedUnits = false;
    TBandLimits bands;
    // The frequency range of the density file: all lines when automatic,
    // else the lines from minimum to maximum (Hz).
    bool frequencyAutomatic = true;
    double frequencyMin = 0, frequencyMax = 0;
    uint8_t edition = 0; // 1: QZ, whose RRI spectra are in ms
};

// The save dialog's file types, in filter-index order (1..3).
inline constexpr int FftDensityFile = 1, FftAreaTable = 2, FftAreaTableNoHeader = 3;

// The two title lines (also the RRI chart's title and the BP chart's foot).
// The line spacing has four decimals, more when it needs them to show two
// digits (the lines of a day's block are some 1e-5 Hz apart).
std::string FftTitleLine(const FftResult& r, const FftFileInfo& info);
std::string FftFootLine(const FftResult& r);

// The whole file of a type (CR LF line ends).
std::string FftResultsText(const FftResult& r, const FftFileInfo& info, int filterIndex);

// The report's band lines of a channel (empty for a zero total): one line
// per enabled band and a total line, as long as the band lines so that its
// values stand under theirs.
std::vector<std::string> FftReportBandLines(const FftChannel& c, const TBandLimits& bands);

// The lines of the density file whose frequencies lie in the file's range.
struct LineRange {
    int first = 0;
    int count = 0;
};
LineRange FftDensityLines(const FftResult& r, const FftFileInfo& info);

} // namespace qen
