/*
 * Builds the Histogram results file as CR LF text: a title and a range line, then the twelve
 * measure rows, each holding the five series in 14-character fields. Then come the class lines of
 * RRI and of each BP series. Each class line holds its lower and upper edge and a quantity rounded
 * from S × share, not from the raw counts. HistMeasure maps the row numbers to HistSeries fields,
 * and the file and the report both use it.
 */
#include "plots/HistResults.h"

#include <cmath>

#include "base/NumText.h"
#include "model/Vocabulary.h"

namespace qen
{

namespace
{

constexpr const char* Eol = "\r\n";
// Blank lines hold two spaces, not nothing.
constexpr const char* Blank = "  ";

// Same order as HistMeasure's rows and HistMeasureCaptions; the padding lines the values up after
// the captions.
constexpr std::array<const char*, HistMeasureCount> RowTexts = {
    "  Class Interval    = ", "  Mean              = ", "  Std. Deviation    = ",
    "  Std. Error        = ", "  Mode              = ", "  Median            = ",
    "  F(x) Upper        = ", "  Uncertainty       = ", "  Dispersion        = ",
    "  Skeweness         = ", "  Kurtosis          = ", "  Variability Index = ",
};

void Line(std::string& out, const std::string& text)
{
    out += text;
    out += Eol;
}

void BarLines(std::string& out, const HistSeries& s, int32_t selCount)
{
    // A series without readings has no classes, as it has no statistics.
    if (s.n == 0) {
        Line(out, "No. of Bars = " + std::string(NotAvailableText));
        return;
    }
    const double w = s.classWidth;
    for (size_t i = 0; i < size_t(s.barCount); ++i) {
        // Only the lower edge is clamped at 0. The '.' separator means HistEdgeText keeps every
        // decimal.
        const double lower = std::max(s.binCenter[i] - w / 2, 0.0);
        const double upper = w / 2 + s.binCenter[i];
        // The quantity comes from selCount and the share, so it matches the drawn bar rather than
        // binCount.
        Line(out, "   " + HistEdgeText(lower, '.') + "\t" + HistEdgeText(upper, '.') + "\t" +
                      std::to_string(HistBarQuantity(s, i, selCount)));
    }
    Line(out, "No. of Bars = " + std::to_string(s.barCount));
}

} // namespace

double HistMeasure(const HistSeries& s, int row)
{
    switch (row) {
    case 0:
        // A series without readings has no classes.
        return s.n > 0 && s.classWidth > 0 ? s.classWidth : NotComputable();
    case 1:
        return s.mean;
    case 2:
        return s.sd;
    case 3:
        return s.sem;
    case 4:
        return s.mode;
    case 5:
        return s.median;
    case 6:
        return s.fxUpper;
    case 7:
        return s.uncertainty;
    case 8:
        return s.dispersion;
    case 9:
        return s.skewness;
    case 10:
        return s.kurtosis;
    case 11:
        return s.variabilityIndex;
    default:
        return NotComputable();
    }
}

std::string HistRangeText(const HistFileInfo& info)
{
    return "of " + info.fileName + " from " + FormatGeneral(info.rangeStart) + " to " +
           FormatGeneral(info.rangeEndClipped) + " s";
}

int64_t HistBarQuantity(const HistSeries& s, size_t bar, int32_t selCount)
{
    // A bar index beyond the shares gives 0.
    if (bar >= s.binShare.size())
        return 0;
    // Rounds half up: S 300 with share 0.0733 gives 21.99, then 22, and 21.5 becomes 22.
    return int64_t(std::floor(double(selCount) * s.binShare[bar] + 0.5));
}

std::string HistResultsText(const HistResult& r, const HistFileInfo& info, int decimals)
{
    std::string out;
    Line(out, "HISTOGRAM ANALYSIS");
    Line(out, HistRangeText(info));
    Line(out, Blank);
    Line(out, Blank);
    Line(out, std::string(27, ' ') + "RRI (ms)" + std::string(4, ' ') + "SBP (mmHg)" +
                  std::string(4, ' ') + "MBP (mmHg)" + std::string(5, ' ') + "DBP (mmHg)" +
                  std::string(5, ' ') + "PP (mmHg)");
    Line(out, Blank);
    for (int row = 0; row < HistMeasureCount; ++row) {
        std::string text = RowTexts[size_t(row)];
        for (SeriesId k : AllSeries)
            text += FormatFixed(HistMeasure(r.series[k], row), 14, decimals);
        Line(out, text);
    }
    Line(out, Blank);
    Line(out, Blank);
    Line(out, "  RRI");
    Line(out, "RR from  <=> to              Quantity");
    BarLines(out, r.series[SeriesId::RRI], info.selCount);
    Line(out, Blank);
    Line(out, "  BP");
    for (SeriesId k : {SeriesId::SBP, SeriesId::MBP, SeriesId::DBP, SeriesId::PP}) {
        Line(out, Blank);
        Line(out, std::string(BPNames[size_t(BloodPressureNumber(k))]) +
                      " from  <=> to            Quantity");
        BarLines(out, r.series[k], info.selCount);
        Line(out, Blank);
    }
    return out;
}

} // namespace qen
