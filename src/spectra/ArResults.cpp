/*
 * Builds the text of the AR results file from an ArResult and its ArFileInfo. The Density kind
 * writes the title and order lines, a column header whose units depend on normalizedUnits and
 * edition, and one row per grid point up to 1 Hz with the RRI and BP densities. The two area-table
 * kinds write the RRI band rows and then the BP band rows. Only AreaTable adds the title, a ratio
 * block and a column header before each channel's rows.
 */
#include "spectra/ArResults.h"

#include "base/CompilerQuirks.h"
#include "base/NumText.h"
#include "model/Bands.h"
#include "model/Vocabulary.h"

namespace qen
{

namespace
{

// Every line of every kind ends in this CR LF pair, including the last row.
constexpr const char* Eol = "\r\n";

// The ratio block of an area table: the LF/HF ratios only with an HF power,
// the whole block only with an LF power.
void RatioBlock(std::string& out, const ArChannel& ch)
{
    const double lf = ch.BandPowerAbs[LFBand], hf = ch.BandPowerAbs[HFBand];
    // Without an LF power nothing is written, not even CCVLF; with an LF power but no HF power
    // only the CCVLF line appears.
    if (lf == 0)
        return;
    if (hf != 0) {
        out += "LF/HF = " + FormatFixed(ch.Ratios.LFHF, 4) + Eol;
        out += "LF/(LF+HF)= " + FormatFixed(ch.Ratios.LFShare, 4) + Eol;
        out += "HF/(LF+HF)= " + FormatFixed(ch.Ratios.HFShare, 4) + Eol;
        out += "CCVHF = " + FormatFixedWithUnit(ch.Ratios.CCVHF, 4, " %") + Eol;
    }
    out += "CCVLF = " + FormatFixedWithUnit(ch.Ratios.CCVLF, 4, " %") + Eol;
}

// One row per enabled band, while the channel has a total power (an
// uncomputable total writes its rows with n/a).
void BandRows(std::string& out, const ArChannel& ch, const TBandLimits& bands)
{
    if (ch.BandPowerAbsTotal == 0)
        return;
    for (int b = 0; b < BandCount; ++b) {
        if (!bands.BandEnabled[b])
            continue;
        out += FormatFixed(bands.BandMin[b], 5, 3) + "  " + FormatFixed(bands.BandMax[b], 3) +
               FormatFixed(ch.BandPeakFreq[b], 15, 3) + FormatFixed(ch.BandPowerAbs[b], 15, 2) +
               FormatFixed(ch.BandPowerNU[b], 15, 3) + FormatFixed(ch.Percent(b), 15, 2) + Eol;
    }
}

} // namespace

std::string ArTitleLine(const ArResult& r, const ArFileInfo& info)
{
    // The end time is the start plus the analysed points times the sample step: 600 points at 0.5
    // s from 120 s end at 420 s.
    return std::string("RR ") + SpectrumKinds[3] + " Spectrum of " + info.fileName + " from " +
           FormatGeneral(info.rangeStart) + " to " +
           FormatGeneral(info.rangeStart + r.ARPoints * info.sampleStep) + " s";
}

std::string ArOrderLine(const ArResult& r)
{
    QEN_GCC12_STRING_COPY_BEGIN
    return "(" + FormatGeneral(r.ARPoints) +
           " data points,   order = " + std::to_string(r.ModelOrder) +
           "   res.=" + FormatFixed(ARGridStep, 4) + " Hz)";
    QEN_GCC12_STRING_COPY_END
}

std::string ArResultsText(const ArResult& r, const ArFileInfo& info, ArFileKind kind)
{
    std::string out;
    if (kind == ArFileKind::Density) {
        // Room for the 5000 data rows at about 30 characters each, so the appends below need not
        // reallocate.
        out.reserve(5000 * 30);
        out += ArTitleLine(r, info) + Eol + ArOrderLine(r) + Eol + "  " + Eol;
        if (info.normalizedUnits)
            out += "Freq.(Hz)     RRI-PSD(n.u.)     " + info.bpName + "-PSD(n.u.)";
        else
            out += std::string("Freq.(Hz)    RRI-PSD (") +
                   (info.edition == 1 ? "ms*ms/Hz" : "s*s/Hz") + ")     " + info.bpName +
                   "-PSD (mmHg*mmHg/Hz)";
        out += std::string(Eol) + "  " + Eol + "  " + Eol;
        // The first 5000 grid points (to 1.0 Hz) in both editions, as drawn.
        for (int i = 1; i <= ARGridPerHz; ++i) {
            const auto k = size_t(i - 1);
            // An index at or past the spectrum's size writes NotComputable instead of reading past
            // the end of Psd.
            const double rri = k < r.RRI.Psd.size() ? r.RRI.Shown(k) : NotComputable();
            const double bp = k < r.BP.Psd.size() ? r.BP.Shown(k) : NotComputable();
            // The frequency is i over the points per hertz, so the first row is at 0.0002 Hz and
            // the last at 1.0 Hz.
            out += FormatFixed(double(i) / ARGridPerHz, 5) + "  " + FormatFixed(rri, 7) + "  " +
                   FormatFixed(bp, 7) + Eol;
        }
        return out;
    }
    // AreaTableNoHeader writes no title, ratio blocks or column headers, so the BP band rows
    // follow the RRI ones directly.
    const bool header = kind == ArFileKind::AreaTable;
    if (header) {
        out += ArTitleLine(r, info) + Eol + ArOrderLine(r) + Eol + " " + Eol + "  " + Eol + "RRI" +
               Eol + " " + Eol;
        RatioBlock(out, r.RRI);
        out += std::string(" ") + Eol +
               "  Range (Hz)    max Freq. (Hz)   Power (ms*ms)  Power (n.u.)       %       " + Eol +
               " " + Eol;
    }
    BandRows(out, r.RRI, info.bands);
    if (header) {
        out += std::string("  ") + Eol + "  " + Eol + info.bpName + Eol + " " + Eol;
        RatioBlock(out, r.BP);
        out += std::string(" ") + Eol +
               "  Range (Hz)    max Freq. (Hz)   Power (PU*PU)  Power (n.u.)       %       " + Eol +
               " " + Eol;
    }
    BandRows(out, r.BP, info.bands);
    return out;
}

} // namespace qen
