#include "spectra/forms/FFTAnQR.h"

#include <algorithm>

#include "base/NumText.h"
#include "model/Bands.h"
#include "model/Vocabulary.h"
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

double Px(double mm)
{
    return MmToFormPixels(mm);
}

QRectF MmRect(double left, double top, double width, double height)
{
    return QRectF(Px(left), Px(top), Px(width), Px(height));
}

void Label(ReportForm& form, const QString& text, double top, double left,
           const ReportFont& font = ReportFont::Points(QStringLiteral("Arial"), 10))
{
    form.Add(ReportLabel{text, MmRect(left, top, 0, 0), font});
}

// Where A4 and Letter differ: the charts, the top of what stands below them
// (the note line) and the memos' line spacing. Everything below the note
// line follows from it, so that the column heads stay above their rule on
// both papers.
struct Layout {
    double chartHeight, secondChart, notes, memoLine, memoHeight;
};

// Offsets from the note line (mm), as the A4 form has them but for the rule
// under the heads, a millimetre lower so that it clears their descenders.
constexpr double RRIRatios = 6.4, BPRatios = 12.7, Heads = 20.1, HeadRule = 25.2,
                 RRIMemoLabel = 27.5, RRIMemo = 33.1;
// From the top of the blood-pressure label to its memo.
constexpr double BPMemoToLabel = 5.6;

// The ratio labels share the width from the first column to the right end
// of the rules; a text wider than its share is set smaller, never past it.
constexpr double RatioLeft = 35.0, RuleLeft = 21.7, RuleWidth = 169.6;

} // namespace

std::array<std::string, 5> FFTReportRatioTexts(const ChannelBands& c)
{
    const SpectralRatios& q = c.Ratios;
    const bool hf = c.BandPowerAbs[HFBand] != 0;
    return {"LF/HF= " + (hf ? FormatFixed(q.LFHF, 4) : std::string()),
            "LF/(LF+HF)= " + (hf ? FormatFixed(q.LFShare, 4) : std::string()),
            "HF/(LF+HF)= " + (hf ? FormatFixed(q.HFShare, 4) : std::string()),
            "CCV LF= " + FormatFixedWithUnit(q.CCVLF, 4, " %"),
            "CCV HF= " + FormatFixedWithUnit(q.CCVHF, 4, " %")};
}

ReportForm FFTAnQRForm(const FFTAnQRContent& c, ReportPaper paper)
{
    // Letter is shorter: smaller charts, what lies below them higher and
    // memos of six lines a little closer, so that the bottom rule stays where
    // the form has it.
    const Layout at = paper == ReportPaper::A4 ? Layout{69.3, 112.7, 182.8, 4.2, 26.2}
                                               : Layout{61.4, 104.2, 182.8 - 15.8, 4.0, 24.8};
    ReportForm form =
        NewReportForm(QStringLiteral("FFT Analysis"), paper, {15.0, 15.0, 20.0, 18.0});
    AddReportHead(form, c.logo);
    AddReportTitle(form, QStringLiteral("FFT Analysis"), QPointF(Px(22.0), Px(35.2)),
                   Q(c.info.fileName), MmRect(57.7, 35.2, 133.0, 0));
    // The charts as they stand, without their gradient on paper.
    auto plain = [](platform::Chart& chart) { chart.SetGradient({}); };
    if (c.rriChart)
        form.Add(ReportChartCopy(MmRect(21.7, 43.7, 169.3, at.chartHeight), *c.rriChart, plain));
    if (c.bpChart)
        form.Add(ReportChartCopy(MmRect(21.7, at.secondChart, 169.3, at.chartHeight), *c.bpChart,
                                 plain));

    const FftResult& r = *c.result;
    const QString bp =
        QString::fromLatin1(BPNames[size_t(std::clamp(c.info.selectedBP, 1, BPSeriesCount))]);
    const double y0 = at.notes;
    if (r.AreaSource == 1) {
        Label(form, QStringLiteral("Note:"), y0, 23.3);
        Label(form, QStringLiteral("Power is calculated from the Smoothed Spectrum"), y0, 45.0);
    }
    const ReportFont small = ReportFont::Points(QStringLiteral("Arial"), 8, true);
    const double share = (RuleLeft + RuleWidth - RatioLeft) / 5;
    auto ratios = [&](const QString& name, const ChannelBands& ch, double top) {
        Label(form, name, top, 22.0);
        const auto texts = FFTReportRatioTexts(ch);
        for (int i = 0; i < 5; ++i) {
            ReportLabel l{Q(texts[size_t(i)]), MmRect(RatioLeft + i * share, top + 1.0, share, 0),
                          small};
            l.shrinkToFit = true;
            form.Add(l);
        }
    };
    ratios(QStringLiteral("RRI"), r.RRI, y0 + RRIRatios);
    ratios(bp, r.BP, y0 + BPRatios);

    const char* const heads[5] = {"Range (Hz)", "max. Freq. (Hz)", "Power", "Power (n.u.)", "%"};
    const double headColumns[5] = {45.5, 77.3, 112.2, 134.9, 172.5};
    for (int i = 0; i < 5; ++i)
        Label(form, QString::fromLatin1(heads[i]), y0 + Heads, headColumns[i]);
    platform::ReportShape rule;
    rule.kind = platform::ReportShapeKind::HorizontalLine;
    rule.box = MmRect(RuleLeft, y0 + HeadRule, RuleWidth, 0.8);
    rule.penWidth = 3;
    form.Add(rule);

    const ReportFont mono = [] {
        ReportFont f = ReportFont::Points(QStringLiteral("Courier New"), 10);
        f.fixedPitch = true;
        return f;
    }();
    auto memo = [&](const QString& name, const FftChannel& ch, double labelTop, double memoTop) {
        Label(form, name, labelTop, 22.2);
        const auto lines = FftReportBandLines(ch, c.info.bands);
        for (size_t i = 0; i < lines.size(); ++i)
            form.Add(ReportLabel{Q(lines[i]),
                                 MmRect(22.2, memoTop + at.memoLine * double(i), 158.0, 0), mono});
    };
    const double rriMemo = y0 + RRIMemo;
    memo(QStringLiteral("RRI"), r.RRI, y0 + RRIMemoLabel, rriMemo);
    const double bpLabel = rriMemo + at.memoHeight;
    memo(bp, r.BP, bpLabel, bpLabel + BPMemoToLabel);
    const double bottomRule = bpLabel + BPMemoToLabel + at.memoHeight - 0.1;

    AddReportFoot(form, MmRect(RuleLeft, bottomRule, RuleWidth, 0), Qt::red,
                  Px(RuleLeft + RuleWidth), Px(bottomRule + 4.0));
    return form;
}

} // namespace qen
