#include "statistics/TrendResults.h"

#include <algorithm>
#include <cmath>

#include "base/NumText.h"
#include "model/Vocabulary.h"

namespace qen
{

namespace
{

constexpr const char* Eol = "\r\n";
constexpr const char* Blank = "  ";

void Line(std::string& out, const std::string& text)
{
    out += text;
    out += Eol;
}

// A small coefficient of the line (a slope of a few ms per hour is some
// thousandths of a ms per s) gets more decimals than the others, so that it
// reads with two significant digits instead of as 0 or rounded by up to
// half its size. R*R and SEE keep the decimals asked for.
void Coefficients(std::string& out, const LineFit& f, int field, int decimals)
{
    for (double v : {f.intercept, f.slope})
        out += FormatFixed(v, field, DecimalsForTwoDigits(v, decimals));
    for (double v : {f.r2, f.see})
        out += FormatFixed(v, field, decimals);
}

// The block of one series: whole row, range row when zoomed, segment rows.
void SeriesBlock(std::string& out, const TrendResult& r, SeriesId s, const TrendFileInfo& info,
                 int decimals)
{
    Line(out, TrendSpanRow(0, info.recordDuration, r.whole[s], 14, decimals));
    if (info.zoomed) {
        Line(out, Blank);
        Line(out, TrendSpanRow(info.rangeStart, info.rangeEnd, r.range[s], 14, decimals));
    }
    Line(out, Blank);
    for (size_t i = 0; i < r.segment.size(); ++i)
        Line(out, TrendSegmentRow(r.segments.k0 + int64_t(i), info.segmentLength, r.segment[i][s],
                                  7, 14, decimals));
}

} // namespace

std::string TrendSpanRow(double from, double to, const LineFit& fit, int field, int decimals)
{
    std::string out = FormatFixed(from, 10, 3) + FormatFixed(to, 10, 3);
    Coefficients(out, fit, field, decimals);
    return out;
}

std::string TrendSegmentRow(int64_t k, int64_t L, const LineFit& fit, int fromWidth, int field,
                            int decimals)
{
    std::string out = PadLeft(std::to_string(k + 1), 3) +
                      PadLeft(std::to_string(k * L), fromWidth) +
                      PadLeft(std::to_string((k + 1) * L), 10);
    Coefficients(out, fit, field, decimals);
    return out;
}

std::vector<std::string> TrendCoefficientTexts(const LineFit& fit, int decimals)
{
    return {FormatFixed(fit.intercept, DecimalsForTwoDigits(fit.intercept, decimals)),
            FormatFixed(fit.slope, DecimalsForTwoDigits(fit.slope, decimals)),
            FormatFixed(fit.r2, decimals), FormatFixed(fit.see, decimals)};
}

std::string TrendTitle(const TrendFileInfo& info)
{
    return "Trend Analysis of " + info.fileName + " from " +
           FormatGeneral(info.rangeStart, info.decimalSep) + " to " +
           FormatGeneral(info.rangeEnd, info.decimalSep) + " s";
}

std::string TrendResultsText(const TrendResult& r, const TrendFileInfo& info, int decimals)
{
    std::string out;
    out.reserve(1024 + 2 * 80 * r.segment.size());
    Line(out, "TREND ANALYSIS");
    Line(out, "of " + info.fileName + " from " + FormatGeneral(info.rangeStart, info.decimalSep) +
                  " to " + FormatGeneral(info.rangeEnd, info.decimalSep) + " s");
    Line(out, Blank);
    Line(out, Blank);
    Line(out, "  Curvefit Equation : Linear  Y = A + B*X");
    Line(out, Blank);
    Line(out, Blank);
    Line(out, "     from       to       Coef. A       Coef. B         R*R         SEE");
    Line(out, Blank);
    Line(out, "RRI");
    Line(out, Blank);
    SeriesBlock(out, r, SeriesId::RRI, info, decimals);
    Line(out, Blank);
    Line(out, Blank);
    const int bp = info.selectedBP >= 1 && info.selectedBP <= BPSeriesCount ? info.selectedBP : 1;
    Line(out, BPNames[size_t(bp)]);
    Line(out, Blank);
    SeriesBlock(out, r, BloodPressureSeries(bp), info, decimals);
    return out;
}

FileStatus WriteTrendResults(const std::string& fileName, const TrendResult& r,
                             const TrendFileInfo& info, int decimals)
{
    return WriteFileAtomic(fileName, TrendResultsText(r, info, decimals));
}

} // namespace qen
