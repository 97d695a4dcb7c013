/*
 * Turns one finished FftResult into the texts the window saves and reports, with CR LF line ends.
 * FftResultsText picks by save-dialog filter index either the density listing or the band area
 * table. Both start from a title block made of the title line and FftFootLine. The density listing
 * prints the lines FftDensityLines selects in the shown units. The area table prints per channel
 * the ratio lines and then one row per enabled band, and FftReportBandLines builds the report's
 * equivalent with a right-aligned total line.
 */
#include "spectra/FftResults.h"

#include <algorithm>
#include <cmath>

#include "base/CompilerQuirks.h"
#include "base/NumText.h"
#include "model/Bands.h"
#include "model/Vocabulary.h"

namespace qen
{

namespace
{

constexpr const char* Eol = "\r\n";

const char* Kind(const FftResult& r)
{
    // Spectrum types 1..3 map to SpectrumKinds[0..2]; out-of-range types are clamped instead of
    // indexing past the table.
    return SpectrumKinds[static_cast<size_t>(std::clamp(r.FFTSpectrumType, 1, 3) - 1)];
}

const char* BPName(const FftFileInfo& info)
{
    // selectedBP is clamped to 1..BPSeriesCount and used directly as the BPNames index.
    return BPNames[static_cast<size_t>(std::clamp(info.selectedBP, 1, BPSeriesCount))];
}

// The ratio lines of a channel: none without LF power; LF/HF, the shares
// and CCV HF only with HF power too.
void AddRatios(std::string& out, const ChannelBands& c)
{
    // An LF power of exactly 0 suppresses every ratio line of the channel.
    if (c.BandPowerAbs[LFBand] == 0)
        return;
    const SpectralRatios& q = c.Ratios;
    if (c.BandPowerAbs[HFBand] != 0) {
        out += "LF/HF = " + FormatFixed(q.LFHF, 4) + Eol;
        out += "LF/(LF+HF)= " + FormatFixed(q.LFShare, 4) + Eol;
        out += "HF/(LF+HF)= " + FormatFixed(q.HFShare, 4) + Eol;
        out += "CCVHF = " + FormatFixedWithUnit(q.CCVHF, 4, " %") + Eol;
    }
    out += "CCVLF = " + FormatFixedWithUnit(q.CCVLF, 4, " %") + Eol;
}

void AddBandRows(std::string& out, const ChannelBands& c, const TBandLimits& bands)
{
    // A zero total means nothing was integrated, so no rows are written.
    if (c.BandPowerAbsTotal == 0)
        return;
    for (int b = 0; b < BandCount; ++b) {
        const auto i = static_cast<size_t>(b);
        if (!bands.BandEnabled[i])
            continue;
        out += FormatFixed(bands.BandMin[i], 5, 3) + "  " + FormatFixed(bands.BandMax[i], 3) +
               FormatFixed(c.BandPeakFreq[i], 15, 3) + FormatFixed(c.BandPowerAbs[i], 15, 2) +
               FormatFixed(c.BandPowerNU[i], 15, 3) + FormatFixed(c.Percent(b), 15, 2) + Eol;
    }
}

std::string TitleLine(const FftResult& r, const FftFileInfo& info, const char* kind)
{
    // The end time is rangeStart + FFTPoints x sampleStep: 512 points at 0.5 s from 100 s end at
    // 356 s.
    return "RR and " + std::string(BPName(info)) + " " + kind + " Spectrum of " + info.fileName +
           " from " + FormatGeneral(info.rangeStart) + " to " +
           FormatGeneral(r.FFTPoints * info.sampleStep + info.rangeStart) + " s";
}

std::string TitleBlock(const FftResult& r, const FftFileInfo& info, const char* kind)
{
    return TitleLine(r, info, kind) + Eol + FftFootLine(r) + Eol;
}

std::string DensityText(const FftResult& r, const FftFileInfo& info)
{
    const std::string kind = Kind(r);
    const std::string bp = BPName(info);
    std::string out = TitleBlock(r, info, Kind(r));
    out += std::string("  ") + Eol;
    // The header names the shown units: n.u., or the RRI unit by edition (ms for edition 1, else
    // s) and mmHg for blood pressure.
    if (info.normalizedUnits)
        out += "Freq.(Hz)     RRI-" + kind + "SD(n.u.)     " + bp + "-" + kind + "SD(n.u.)";
    else
        out += "Freq.(Hz)    RRI-" + kind + "SD (" +
               SpectrumUnit(info.edition == 1 ? SignalUnit::Milliseconds : SignalUnit::Seconds,
                            r.FFTSpectrumType) +
               ")     " + bp + "-" + kind + "SD (" +
               SpectrumUnit(SignalUnit::MmHg, r.FFTSpectrumType) + ")";
    out += Eol;
    out += std::string("  ") + Eol + "  " + Eol;
    const LineRange lines = FftDensityLines(r, info);
    for (int i = lines.first; i < lines.first + lines.count; ++i) {
        const auto k = static_cast<size_t>(i);
        // Shown divides by NuDivisor, so the listing matches the chart in either unit system.
        out += FormatFixed(r.Frequency[k], 5) + "  " + FormatFixed(r.RRI.Shown(k), 15, 7) + " " +
               FormatFixed(r.BP.Shown(k), 15, 7) + Eol;
    }
    return out;
}

std::string AreaTableText(const FftResult& r, const FftFileInfo& info, bool titleBlock)
{
    std::string out;
    // Without the title block only the band rows of both channels are written, with no headings or
    // ratios.
    if (!titleBlock) {
        AddBandRows(out, r.RRI, info.bands);
        AddBandRows(out, r.BP, info.bands);
        return out;
    }
    // The band values integrate the power spectrum, whatever type is shown.
    out = TitleBlock(r, info, SpectrumKinds[2]);
    out += std::string("  ") + Eol + "  " + Eol;
    out += std::string("RRI") + Eol + " " + Eol;
    AddRatios(out, r.RRI);
    out += std::string(" ") + Eol +
           "  Range (Hz)    max Freq. (Hz)   Power (ms*ms)  Power (n.u.)       %       " + Eol +
           " " + Eol;
    AddBandRows(out, r.RRI, info.bands);
    out += std::string("  ") + Eol + "  " + Eol + BPName(info) + Eol + " " + Eol;
    AddRatios(out, r.BP);
    out += std::string(" ") + Eol +
           "  Range (Hz)    max Freq. (Hz)   Power (PU*PU)  Power (n.u.)       %       " + Eol +
           " " + Eol;
    AddBandRows(out, r.BP, info.bands);
    return out;
}

} // namespace

std::string FftTitleLine(const FftResult& r, const FftFileInfo& info)
{
    return TitleLine(r, info, Kind(r));
}

std::string FftFootLine(const FftResult& r)
{
    // The window index is clamped so WindowNames is never read out of range.
    const auto w = static_cast<size_t>(std::clamp(r.FFTWindowIndex, 0, FftWindowCount - 1));
    // Four decimals, unless they would be more than 5 % off (a block of
    // hours): then those that show two significant digits.
    const double four = std::nearbyint(r.LineSpacing * 1e4) / 1e4;
    // A 256 s block has spacing 0.00390625, which rounds to 0.0039, well within 5 %, so four
    // decimals are kept. A spacing near 1.2e-5 rounds to 0, which is more than 5 % off.
    const int decimals = std::fabs(four - r.LineSpacing) > 0.05 * r.LineSpacing
                             ? DecimalsForTwoDigits(r.LineSpacing, 4)
                             : 4;
    QEN_GCC12_STRING_COPY_BEGIN
    return "(" + std::to_string(r.FFTPoints) + " data points, " + WindowNames[w] + " Window, " +
           "res.=" + FormatFixed(r.LineSpacing, decimals) + " Hz/line)";
    QEN_GCC12_STRING_COPY_END
}

LineRange FftDensityLines(const FftResult& r, const FftFileInfo& info)
{
    const int n = static_cast<int>(std::min(r.Frequency.size(), r.RRI.Spectrum.size()));
    // In automatic mode, or with no lines, the whole spectrum is listed.
    if (info.frequencyAutomatic || n == 0)
        return {0, n};
    LineRange lines{0, 0};
    for (int i = 0; i < n; ++i) {
        // Counting starts at the first line at or above the minimum. The loop stops once the next
        // line exceeds the maximum. With lines at 0, 0.1, 0.2 and 0.3, a minimum of 0.1 and a
        // maximum of 0.2 give first 1 and count 2.
        if (r.Frequency[static_cast<size_t>(i)] >= info.frequencyMin) {
            if (lines.count == 0)
                lines.first = i;
            ++lines.count;
        }
        if (i + 1 < n && r.Frequency[static_cast<size_t>(i) + 1] > info.frequencyMax)
            break;
    }
    return lines;
}

std::string FftResultsText(const FftResult& r, const FftFileInfo& info, int filterIndex)
{
    // Filter indexes 2 and 3 give the area table; any other index gives the density file.
    switch (filterIndex) {
    case FftAreaTable:
        return AreaTableText(r, info, true);
    case FftAreaTableNoHeader:
        return AreaTableText(r, info, false);
    default:
        return DensityText(r, info);
    }
}

std::vector<std::string> FftReportBandLines(const FftChannel& c, const TBandLimits& bands)
{
    std::vector<std::string> lines;
    // A zero total returns no lines at all, not even a total line.
    if (c.BandPowerAbsTotal == 0)
        return lines;
    for (int b = 0; b < BandCount; ++b) {
        const auto i = static_cast<size_t>(b);
        if (!bands.BandEnabled[i])
            continue;
        lines.push_back(std::string(Bands[i].name) + "    " + FormatFixed(bands.BandMin[i], 3) +
                        " - " + FormatFixed(bands.BandMax[i], 3) +
                        FormatFixed(c.BandPeakFreq[i], 13, 3) +
                        FormatFixed(c.BandPowerAbs[i], 13, 3) +
                        FormatFixed(c.BandPowerNU[i], 13, 3) + FormatFixed(c.Percent(b), 13, 2));
    }
    // Under the power, n.u. and percentage columns of the band lines.
    const std::string total = FormatFixed(c.BandPowerAbsTotal, 13, 3) +
                              FormatFixed(c.BandPowerNUTotal, 13, 3) +
                              PadLeft(c.Computable ? "100" : std::string(NotAvailableText), 13);
    // The total is padded to the first band line's width so its three columns end under theirs.
    // Without any enabled band it stands unpadded.
    lines.push_back(lines.empty() ? total : PadLeft(total, int(lines.front().size())));
    return lines;
}

} // namespace qen
