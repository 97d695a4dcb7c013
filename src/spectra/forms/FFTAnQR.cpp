#include "spectra/forms/FFTAnQR.h"

#include <algorithm>

#include "app/forms/ReportFrame.h"
#include "base/NumText.h"
#include "platform/Chart.h"
#include "platform/QtText.h"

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

// Where A4 and Letter differ: the charts, and everything below them.
struct Layout {
    double chartHeight, secondChart, notes, memos;
};

} // namespace

std::array<std::string, 5> FFTReportRatioTexts(const ChannelBands& c)
{
    const SpectralRatios& q = c.Ratios;
    const bool hf = c.BandPowerAbs[3] != 0;
    return {"LF/HF= " + (hf ? FormatFixed(q.LFHF, 4) : std::string()),
            "LF/(LF+HF)= " + (hf ? FormatFixed(q.LFShare, 4) : std::string()),
            "HF/(LF+HF)= " + (hf ? FormatFixed(q.HFShare, 4) : std::string()),
            "CCV LF= " + FormatFixed(q.CCVLF, 4) + " %",
            "CCV HF= " + FormatFixed(q.CCVHF, 4) + " %"};
}

ReportForm FFTAnQRForm(const FFTAnQRContent& c, ReportPaper paper)
{
    // Letter is shorter: smaller charts, and what lies below them higher.
    const Layout at =
        paper == ReportPaper::A4 ? Layout{69.3, 112.7, 0, 0} : Layout{61.4, 104.2, 15.8, 18.5};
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
    if (r.AreaSource == 1) {
        Label(form, QStringLiteral("Note:"), 182.8 - at.notes, 23.3);
        Label(form, QStringLiteral("Power is calculated from the Smoothed Spectrum"),
              182.8 - at.notes, 45.0);
    }
    const ReportFont small = ReportFont::Points(QStringLiteral("Arial"), 8, true);
    const double columns[5] = {39.7, 71.4, 103.2, 134.9, 166.7};
    auto ratios = [&](const QString& name, const ChannelBands& ch, double top) {
        Label(form, name, top - at.notes, 22.0);
        const auto texts = FFTReportRatioTexts(ch);
        for (int i = 0; i < 5; ++i)
            Label(form, Q(texts[size_t(i)]), top + 1.0 - at.notes, columns[i], small);
    };
    ratios(QStringLiteral("RRI"), r.RRI, 189.2);
    ratios(bp, r.BP, 195.5);

    const char* const heads[5] = {"Range (Hz)", "max. Freq. (Hz)", "Power", "Power (n.u.)", "%"};
    const double headColumns[5] = {45.5, 77.3, 112.2, 134.9, 172.5};
    for (int i = 0; i < 5; ++i)
        Label(form, QString::fromLatin1(heads[i]), 202.9 - at.notes, headColumns[i]);
    platform::ReportShape rule;
    rule.kind = platform::ReportShapeKind::HorizontalLine;
    rule.box = MmRect(21.7, 206.9 - at.memos, 169.6, 0.8);
    rule.penWidth = 3;
    form.Add(rule);

    const ReportFont mono = [] {
        ReportFont f = ReportFont::Points(QStringLiteral("Courier New"), 10);
        f.fixedPitch = true;
        return f;
    }();
    auto memo = [&](const QString& name, const FftChannel& ch, double labelTop, double memoTop) {
        Label(form, name, labelTop - at.memos, 22.2);
        const auto lines = FftReportBandLines(ch, c.info.bands);
        for (size_t i = 0; i < lines.size(); ++i)
            form.Add(ReportLabel{
                Q(lines[i]), MmRect(22.2, memoTop - at.memos + 4.2 * double(i), 158.0, 0), mono});
    };
    memo(QStringLiteral("RRI"), r.RRI, 210.3, 215.9);
    memo(bp, r.BP, 242.1, 247.7);

    AddReportFoot(form, MmRect(21.7, 273.8 - at.memos, 169.6, 0), Qt::red, Px(21.7 + 169.6),
                  Px(277.8 - at.memos));
    return form;
}

} // namespace qen
