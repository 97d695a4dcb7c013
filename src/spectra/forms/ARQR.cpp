/*
 * Builds the AR window's printed report and the text lines it shows. ARRatioTexts formats a
 * channel's five ratio values and ARBandLines its band table. ARQRForm lays out the head, the
 * title, both chart copies, then the ratio lines and band tables of RRI and the chosen
 * blood-pressure series. A running top coordinate moves down after each block, so every later
 * position follows from the paper's chart height.
 */
#include "spectra/forms/ARQR.h"

#include "base/NumText.h"
#include "model/Bands.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "window/ReportFrame.h"

namespace qen
{

using platform::ReportFont;
using platform::ReportForm;
using platform::ReportLabel;
using platform::ReportPaper;

namespace
{

// Letter is shorter: its charts are lower.
struct ARQRLayout {
    // 272 on A4 and 236 on Letter; the two charts together take twice this.
    double chartHeight;
};

// The left edge and width every block shares; the file name in the title ends at Left + Width.
constexpr double Left = 80, Width = 639;

} // namespace

// Every value is written with four decimals, and the two CCV values carry a " %" unit.
std::array<std::string, 5> ARRatioTexts(const ArChannel& ch)
{
    const SpectralRatios& q = ch.Ratios;
    return {"LF/HF= " + FormatFixed(q.LFHF, 4), "LF/(LF+HF)= " + FormatFixed(q.LFShare, 4),
            "HF/(LF+HF)= " + FormatFixed(q.HFShare, 4),
            "CCV LF= " + FormatFixedWithUnit(q.CCVLF, 4, " %"),
            "CCV HF= " + FormatFixedWithUnit(q.CCVHF, 4, " %")};
}

std::vector<std::string> ARBandLines(const ArChannel& ch, const TBandLimits& bands)
{
    std::vector<std::string> lines;
    // A total absolute power of 0 leaves out every band line, so the table then holds only its
    // total line.
    if (ch.BandPowerAbsTotal != 0)
        for (int b = 0; b < BandCount; ++b) {
            if (!bands.BandEnabled[size_t(b)])
                continue;
            // The name and range come first; peak frequency, absolute and n.u. power follow in
            // 13-character fields with three decimals, and the percentage with two. The fixed
            // widths let these right-aligned lines stand under the column heads.
            lines.push_back(std::string(Bands[size_t(b)].name) + "    " +
                            FormatFixed(bands.BandMin[size_t(b)], 3) + " - " +
                            FormatFixed(bands.BandMax[size_t(b)], 3) +
                            FormatFixed(ch.BandPeakFreq[size_t(b)], 13, 3) +
                            FormatFixed(ch.BandPowerAbs[size_t(b)], 13, 3) +
                            FormatFixed(ch.BandPowerNU[size_t(b)], 13, 3) +
                            FormatFixed(ch.Percent(b), 13, 2));
        }
    // The total line's three fields fill the last three columns; the percentage reads 100 only for
    // a computable channel, else the n/a text.
    lines.push_back(FormatFixed(ch.BandPowerAbsTotal, 13, 3) +
                    FormatFixed(ch.BandPowerNUTotal, 13, 3) +
                    PadLeft(ch.Computable ? "100" : std::string(NotAvailableText), 13));
    return lines;
}

ReportForm ARQRForm(const ARQRContent& c, ReportPaper paper)
{
    const ARQRLayout at{paper == ReportPaper::A4 ? 272.0 : 236.0};
    ReportForm form =
        NewReportForm(QStringLiteral("Autoregressive Analysis"), paper, {15.0, 15.0, 20.0, 18.0});
    AddReportHead(form, c.logo);
    AddReportTitle(form, QStringLiteral("Autoregressive Analysis"), QPointF(Left, 128),
                   Q(c.info.fileName), QRectF(Left + Width - 380, 128, 380, 0));

    // Charts start at 158, below the title line at 128.
    double top = 158;
    // A missing chart leaves its space empty, but top still advances, so the blocks below keep
    // their places.
    if (c.rriChart)
        form.Add(ReportChartCopy(QRectF(Left, top, Width, at.chartHeight), *c.rriChart));
    top += at.chartHeight;
    if (c.bpChart)
        form.Add(ReportChartCopy(QRectF(Left, top, Width, at.chartHeight), *c.bpChart));
    // The order line is the foot of the blood-pressure chart.
    top += at.chartHeight + 6;
    const ReportFont small = ReportFont::Pixels(QStringLiteral("Arial"), 12);

    // The ratio lines: the channel's name and five labels sharing the width
    // to the right end of the rules; a text wider than its share is set
    // smaller, never past it nor into the next one.
    const QString bpName = Q(c.info.bpName);
    const ReportFont bold = ReportFont::Pixels(QStringLiteral("Arial"), 12, true);
    constexpr double RatioLeft = 70, RatioGap = 8; // a gap before the next label
    // (639 - 70) / 5 = 113.8 per label, of which 105.8 is used and 8 left as the gap.
    const double share = (Width - RatioLeft) / 5;
    auto ratios = [&](const QString& name, const ArChannel& ch) {
        form.Add(ReportLabel{name, QRectF(Left, top, 60, 0), bold});
        const std::array<std::string, 5> texts = ARRatioTexts(ch);
        for (size_t i = 0; i < 5; ++i) {
            ReportLabel l{Q(texts[i]),
                          QRectF(Left + RatioLeft + double(i) * share, top, share - RatioGap, 0),
                          small};
            l.shrinkToFit = true;
            form.Add(l);
        }
        top += 17;
    };
    ratios(QStringLiteral("RRI"), c.result->RRI);
    ratios(bpName, c.result->BP);
    top += 6;

    // The column heads over a rule, then the two band tables in a fixed-pitch
    // font, right-aligned so that the total line stands under its columns.
    const char* const heads[5] = {"Range (Hz)", "max. Freq. (Hz)", "Power", "Power (n.u.)", "%"};
    // Right edges of the heads relative to Left; each head is 110 wide and ends there, the last at
    // 639, the right end of the rule.
    const double headRight[5] = {235, 343, 450, 557, 639};
    for (size_t i = 0; i < 5; ++i) {
        ReportLabel h{QString::fromLatin1(heads[i]), QRectF(Left + headRight[i] - 110, top, 110, 0),
                      bold};
        h.align = Qt::AlignRight | Qt::AlignTop;
        form.Add(h);
    }
    top += 17;
    form.Add(platform::ReportShape{platform::ReportShapeKind::HorizontalLine,
                                   QRectF(Left, top, Width, 2), 1.0});
    top += 6;
    ReportFont mono = ReportFont::Points(QStringLiteral("Courier New"), 10);
    // Fixed pitch keeps the 13-character fields of every line aligned in columns.
    mono.fixedPitch = true;
    auto memo = [&](const QString& name, const ArChannel& ch) {
        form.Add(ReportLabel{name, QRectF(Left, top, 60, 0), bold});
        for (const std::string& line : ARBandLines(ch, c.info.bands)) {
            // Right-aligned across the full width, so each line's last field ends at Left + Width,
            // under the "%" head.
            ReportLabel l{Q(line), QRectF(Left, top, Width, 0), mono};
            l.align = Qt::AlignRight | Qt::AlignTop;
            form.Add(l);
            top += 15;
        }
        top += 6;
    };
    memo(QStringLiteral("RRI"), c.result->RRI);
    memo(bpName, c.result->BP);

    // The foot follows 4 below the last table, so its place depends on how many band lines were
    // written.
    AddReportFoot(form, QRectF(Left, top + 4, Width, 0), Qt::red, Left + Width, top + 10);
    return form;
}

} // namespace qen
