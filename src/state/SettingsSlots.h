#pragma once
// The named slots of the settings records, declared once: where each
// setting lives, its fallback value and, where reading checks it, its
// range. Code reads and writes CommonSettings and DesktopSettings through
// these names (record[common::SegmentLength]), never through bare numbers.
// A CommonSlot indexes only CommonSettings, a ProfileSlot only a display
// profile: the same number in the other record does not compile. The
// controls of the display-profile pages are mapped in ProfileSlots.
#include <array>
#include <span>

#include "base/ChartLook.h"
#include "state/Variable.h"

namespace qen
{

// The axis scales of the spectrum windows in CommonSettings: per axis a
// flag (1 automatic, 0 manual) and the manual limits as whole numbers, the
// spectral axes times 100000, the frequency axis times 100.
struct AxisScaleSlots {
    CommonSlot automatic, minimum, maximum;
};

// Every slot of CommonSettings, one row each; the names below and
// CommonSlots() are both made from it, so that no named slot is missing
// from the list. A row is one of
//   SLOT(namespace, name, slot, description)
//   CHECKED(namespace, name, slot, description, fallback, min, max): a value
//       outside min..max reads as the fallback where the slot is used
//   REPAIRED(...): the same, and reading the common file replaces it
//   AXIS(namespace, name, automatic, minimum, maximum, axis): the three
//       slots of an axis scale (AxisScaleSlots)
// A window's slots stand in its profile page's namespace.
// clang-format off
#define QEN_COMMON_SLOTS(SLOT, CHECKED, REPAIRED, AXIS)                                            \
    SLOT(common, SegmentLinesShown, 1, "time-segment lines shown")                                 \
    SLOT(common, RRIAxisMin, 3, "RRI axis minimum, ms")                                            \
    SLOT(common, RRIAxisMax, 4, "RRI axis maximum, ms")                                            \
    REPAIRED(common, SegmentLength, 5, "time segment, s", 60, 1, 10000)                            \
    REPAIRED(common, DecimalsBasic, 6, "decimals of the basic statistics", 1, 0, 10)               \
    REPAIRED(common, DecimalsExtended, 7, "decimals of the extended results", 2, 0, 10)            \
    SLOT(common, RRIAxisAutomatic, 8, "RRI axis automatic")                                        \
    REPAIRED(common, FFTSmoothingIndex, 43, "FFT smoothing index", 10, 1, 100000)                  \
    SLOT(common, SegmentedAutoScale, 47, "segmented statistics Y axis automatic")                  \
    /* The two spectrum windows share these. */                                                    \
    SLOT(common, SpectrumAreasShown, 22, "spectral band areas shown")                              \
    SLOT(common, SpectrumGrid, 38, "spectrum grid shown")                                          \
    SLOT(common, SpectrumCursorLine, 39, "spectrum cursor horizontal line")                        \
    SLOT(common, NuLowLimit, 71, "lower limit of normalised units, Hz x 100000")                   \
    REPAIRED(common, ARModelOrder, 81, "AR model order", 16, 1, 100)                               \
    SLOT(common, TimeGridShown, 85, "time-diagram grid shown")                                     \
    SLOT(common, BPAxisMin, 100, "blood-pressure axis minimum, mmHg")                              \
    SLOT(common, BPAxisMax, 101, "blood-pressure axis maximum, mmHg")                              \
    SLOT(common, BPAxisAutomatic, 102, "blood-pressure axis automatic")                            \
    /* 0 is read as 1 (SBP). */                                                                    \
    REPAIRED(common, SelectedBP, 106, "blood-pressure series shown", 1, 0, 4)                      \
    /* The AR window (its axis scales in common::arscale). */                                      \
    SLOT(common::ar, NormalizedUnits, 61, "AR normalised units")                                   \
    SLOT(common::ar, ResultsShown, 82, "AR result tables shown")                                   \
    SLOT(common::ar, RRITableLeft, 83, "AR RRI table left")                                        \
    SLOT(common::ar, RRITableTop, 84, "AR RRI table top")                                          \
    CHECKED(common::ar, ResultsKind, 86, "AR results file kind", 1, 1, 3)                          \
    SLOT(common::ar, BPTableLeft, 107, "AR BP table left")                                         \
    SLOT(common::ar, BPTableTop, 108, "AR BP table top")                                           \
    AXIS(common::arscale, Frequency, 78, 79, 80, "AR frequency")                                   \
    AXIS(common::arscale, RRI, 72, 73, 74, "AR RRI")                                               \
    AXIS(common::arscale, RRINU, 75, 76, 77, "AR RRI n.u.")                                        \
    AXIS(common::arscale, BP, 105, 103, 104, "AR BP")                                              \
    AXIS(common::arscale, BPNU, 112, 110, 111, "AR BP n.u.")                                       \
    /* The FFT window (its axis scales in common::fftscale). */                                    \
    SLOT(common::fftwindow, SpectrumType, 14, "FFT spectrum type (1 amplitude, 2 RMS, 3 power)")   \
    SLOT(common::fftwindow, WindowIndex, 15, "FFT window function, 0..11")                         \
    SLOT(common::fftwindow, Scale, 16, "FFT spectrum scale (1 linear)")                            \
    SLOT(common::fftwindow, LogType, 17, "FFT decibel type")                                       \
    SLOT(common::fftwindow, MeanRemoval, 18, "FFT mean removal")                                   \
    SLOT(common::fftwindow, LogSpan, 19, "FFT decibel span index")                                 \
    SLOT(common::fftwindow, ShowBars, 20, "FFT bars shown")                                        \
    SLOT(common::fftwindow, ShowLine, 21, "FFT line shown")                                        \
    SLOT(common::fftwindow, Smoothing, 42, "FFT smoothing on")                                     \
    SLOT(common::fftwindow, AreaSource, 44, "FFT band source (0 original, 1 smoothed)")            \
    SLOT(common::fftwindow, ShowResults, 46, "FFT results tables shown")                           \
    SLOT(common::fftwindow, ResultsFilter, 87, "FFT results file type, 1..3")                      \
    SLOT(common::fftwindow, NormalizedUnits, 88, "FFT normalised units")                           \
    SLOT(common::fftwindow, RRITableLeft, 89, "FFT RRI table left")                                \
    SLOT(common::fftwindow, RRITableTop, 90, "FFT RRI table top")                                  \
    SLOT(common::fftwindow, BPTableLeft, 113, "FFT BP table left")                                 \
    SLOT(common::fftwindow, BPTableTop, 114, "FFT BP table top")                                   \
    AXIS(common::fftscale, Frequency, 23, 10, 11, "FFT frequency")                                 \
    AXIS(common::fftscale, RRIAmplitude, 24, 12, 13, "FFT RRI amplitude")                          \
    AXIS(common::fftscale, RRIRMS, 25, 27, 28, "FFT RRI RMS")                                      \
    AXIS(common::fftscale, RRIPower, 26, 29, 30, "FFT RRI power")                                  \
    AXIS(common::fftscale, RRIAmplitudeNU, 68, 62, 63, "FFT RRI amplitude n.u.")                   \
    AXIS(common::fftscale, RRIRMSNU, 69, 64, 65, "FFT RRI RMS n.u.")                               \
    AXIS(common::fftscale, RRIPowerNU, 70, 66, 67, "FFT RRI power n.u.")                           \
    AXIS(common::fftscale, BPAmplitude, 124, 135, 136, "FFT BP amplitude")                         \
    AXIS(common::fftscale, BPRMS, 125, 127, 128, "FFT BP RMS")                                     \
    AXIS(common::fftscale, BPPower, 126, 129, 130, "FFT BP power")                                 \
    AXIS(common::fftscale, BPAmplitudeNU, 131, 142, 143, "FFT BP amplitude n.u.")                  \
    AXIS(common::fftscale, BPRMSNU, 132, 144, 145, "FFT BP RMS n.u.")                              \
    AXIS(common::fftscale, BPPowerNU, 133, 146, 147, "FFT BP power n.u.")                          \
    /* The Segmented window's show flags, carried to the next window and the next run. */          \
    SLOT(segmented, ShowMeanSD, 9, "segmented statistics: mean +/- std shown")                     \
    SLOT(segmented, ShowSD, 45, "segmented statistics: std shown")                                 \
    SLOT(segmented, ShowMeanPlusSD, 148, "segmented statistics: mean + std shown")                 \
    SLOT(segmented, ShowMean, 149, "segmented statistics: mean shown")                             \
    SLOT(segmented, ShowSource, 150, "segmented statistics: time diagram shown")                   \
    SLOT(segmented, ShowSegmentMarks, 151, "segmented statistics: time segments shown")            \
    /* The Histogram window. */                                                                    \
    SLOT(histogram, AllBP, 31, "all four blood-pressure histograms shown")                         \
    SLOT(histogram, Cleared54, 54, "histogram: set to 0 on every redraw")                          \
    SLOT(histogram, ShowGauss, 55, "histogram normal curves shown")                                \
    SLOT(histogram, ShowStatistics, 56, "histogram statistics marks shown")                        \
    SLOT(histogram, ShowGrid, 57, "histogram grid shown")                                          \
    SLOT(histogram, Cleared58, 58, "histogram: set to 0 on every redraw")                          \
    SLOT(histogram, RRIClassWidth, 59, "RRI class interval, ms x 10000")                           \
    CHECKED(histogram, BarWidthPercent, 60, "histogram bar width, %", 100, 25, 100)                \
    SLOT(histogram, BPClassWidth, 134, "blood-pressure class interval, mmHg x 10000")              \
    SLOT(histogram, ResultsLeft, 137, "histogram results grid left")                               \
    SLOT(histogram, ResultsTop, 138, "histogram results grid top")                                 \
    SLOT(histogram, ShowResults, 139, "histogram results grid shown")                              \
    /* What the Trend window shows (1 = shown), so that the next one starts with it. */            \
    SLOT(trend::shown, Whole, 48, "trend of the whole file shown")                                 \
    SLOT(trend::shown, Segmented, 49, "segment trends shown")                                      \
    SLOT(trend::shown, Source, 50, "trend time diagram shown")                                     \
    SLOT(trend::shown, Marks, 51, "trend time segments shown")                                     \
    SLOT(trend::shown, Grid, 52, "trend grid shown")                                               \
    SLOT(trend::shown, Zoomed, 53, "trend of the zoomed file shown")                               \
    /* The Poincare window's switches. */                                                          \
    CHECKED(poincare, PointSize, 91, "Poincare point size, pixels", 10, 1, 100)                    \
    SLOT(poincare, ShowPoints, 92, "Poincare points shown")                                        \
    SLOT(poincare, ShowSlope, 93, "Poincare line of identity shown")                               \
    SLOT(poincare, ShowGrid, 94, "Poincare grid shown")                                            \
    SLOT(poincare, AutoScale, 96, "Poincare axes automatic")                                       \
    SLOT(poincare, ShowSD, 97, "Poincare SD segments shown")                                       \
    SLOT(poincare, ShowEllipse, 98, "Poincare ellipse shown")
// clang-format on

#define QEN_SLOT(ns, name, slot, text)                                                             \
    namespace ns                                                                                   \
    {                                                                                              \
    inline constexpr CommonSlot name{slot, text};                                                  \
    }
#define QEN_CHECKED(ns, name, slot, text, fallback, min, max)                                      \
    namespace ns                                                                                   \
    {                                                                                              \
    inline constexpr CommonSlot name{slot, text, fallback, true, min, max};                        \
    }
#define QEN_AXIS(ns, name, automatic, minimum, maximum, axis)                                      \
    namespace ns                                                                                   \
    {                                                                                              \
    inline constexpr AxisScaleSlots name{{automatic, axis " axis automatic"},                      \
                                         {minimum, axis " axis minimum"},                          \
                                         {maximum, axis " axis maximum"}};                         \
    }
QEN_COMMON_SLOTS(QEN_SLOT, QEN_CHECKED, QEN_CHECKED, QEN_AXIS)
#undef QEN_SLOT
#undef QEN_CHECKED
#undef QEN_AXIS

// The value of a slot, or its fallback when the value lies outside the
// slot's range (slots without a checked range take any value).
template <SlotRecord R>
int64_t CheckedSlotValue(const SettingsRecord<R>& record, const SettingSlot<R>& slot)
{
    const int64_t v = record[slot];
    return !slot.checked || (v >= slot.min && v <= slot.max) ? v : slot.fallback;
}

// Every named slot of CommonSettings, in slot order.
std::span<const CommonSlot> CommonSlots();
// The slots whose values reading the common file replaces when they lie
// outside their range (REPAIRED above).
std::span<const CommonSlot> CommonSlotsRepairedOnReading();

// The slots of one profile page that make up the look of its charts
// (ChartLook); title is none (index 0) on pages without a title colour.
struct ChartLookSlots {
    ProfileSlot panel, plotBack, endColour, direction, noBack, gradientVisible, grid, axis, title,
        cursor;
};

// Slots of the display profiles (DesktopSettings), by profile page. A
// window that keeps choices in CommonSettings has those slots in its page's
// namespace too, as CommonSlot, from QEN_COMMON_SLOTS above.
namespace timeview // page 1, Time Diagram
{
inline constexpr ProfileSlot RRIColour{1, "RRI"};
inline constexpr ProfileSlot Panel{2, "panel"};
inline constexpr ProfileSlot PlotBack{3, "plot back"};
inline constexpr ProfileSlot Grid{4, "grid"};
inline constexpr ProfileSlot Axis{5, "axis"};
inline constexpr ProfileSlot Title{6, "chart title"}; // no control of the page writes it
inline constexpr ProfileSlot Marker1Colour{7, "marker 1"};
inline constexpr ProfileSlot Marker2Colour{8, "marker 2"};
inline constexpr ProfileSlot Cursor{9, "cursor"};
inline constexpr ProfileSlot NoBack{10, "no back"};
inline constexpr ProfileSlot GradientVisible{11, "gradient visible"};
inline constexpr ProfileSlot SBPColour{12, "SBP"};
inline constexpr ProfileSlot MBPColour{13, "MBP"};
inline constexpr ProfileSlot DBPColour{14, "DBP"};
inline constexpr ProfileSlot SegmentColour{18, "segment lines"};
inline constexpr ProfileSlot EventMarkerColour{24, "event markers"};
inline constexpr ProfileSlot GradientDirection{46, "gradient direction"};
inline constexpr ProfileSlot WiderPen{47, "wider pen"};
inline constexpr ProfileSlot EndColour{48, "end colour"};
inline constexpr ProfileSlot PPColour{49, "PP"};
inline constexpr ChartLookSlots Look{Panel,  PlotBack,        EndColour, GradientDirection,
                                     NoBack, GradientVisible, Grid,      Axis,
                                     Title,  Cursor};
} // namespace timeview

namespace statistics // page 2, Statistics
{
inline constexpr ProfileSlot Panel{20, "grid back"};
inline constexpr ProfileSlot SubtitlesBack{21, "subtitles back"};
inline constexpr ProfileSlot Subtitles{22, "subtitles"};
inline constexpr ProfileSlot Results{23, "results"};
} // namespace statistics

namespace segmented // page 3, Segmented Statistics
{
inline constexpr ChartLookSlots Look{
    {103, "panel"},  {102, "plot back"},       {104, "end colour"}, {105, "gradient direction"},
    {40, "no back"}, {41, "gradient visible"}, {112, "grid"},       {113, "axis"},
    {114, "title"},  {111, "cursor"}};
inline constexpr ProfileSlot GridShown{38, "grid shown"};
inline constexpr ProfileSlot WiderLines{39, "wider lines"};
inline constexpr ProfileSlot MeanColour{106, "mean"};
inline constexpr ProfileSlot MeanPlusSDColour{107, "mean + std"};
inline constexpr ProfileSlot MeanSDColour{108, "mean +/- std"};
inline constexpr ProfileSlot SourceColour{109, "time diagram"};
inline constexpr ProfileSlot SegmentMarksColour{110, "time segments"};
inline constexpr ProfileSlot SDColour{116, "std"};
} // namespace segmented
namespace histogram // page 5
{
inline constexpr ChartLookSlots Look{{148, "panel"},      {147, "plot back"},
                                     {149, "end colour"}, {158, "gradient direction"},
                                     {159, "no back"},    {160, "gradient visible"},
                                     {155, "grid"},       {156, "axis"},
                                     {157, "title"},      {154, "cursor"}};
inline constexpr ProfileSlot BarColour{150, "bar plot"};
inline constexpr ProfileSlot LineColour{151, "line plot"};
inline constexpr ProfileSlot GaussColour{152, "gauss"};
inline constexpr ProfileSlot StatColour{153, "statistics marks"};
inline constexpr ProfileSlot WiderPlotLine{161, "wider plot line"};
inline constexpr ProfileSlot RectGradient{162, "rectangle gradient bars"};
inline constexpr ProfileSlot Stairs{163, "stairs"};
inline constexpr ProfileSlot WiderGauss{164, "wider gauss line"};
inline constexpr ProfileSlot Pattern{165, "bar pattern", 0, true, 0, 7};
inline constexpr ProfileSlot ShowBars{170, "histogram bars shown"}; // the Bar button and item
} // namespace histogram
namespace fft // page 6
{
inline constexpr ChartLookSlots Look{{79, "panel"},      {80, "plot back"},
                                     {86, "end colour"}, {96, "gradient direction"},
                                     {93, "no back"},    {94, "gradient visible"},
                                     {81, "grid"},       {82, "axis"},
                                     {83, "title"},      {84, "cursor"}};
inline constexpr ProfileSlot BarColour{87, "bars"};
inline constexpr ProfileSlot LineColour{78, "line"};
inline constexpr ProfileSlot FootColour{92, "chart foot"};
inline constexpr ProfileSlot WiderLine{95, "line 2 pixels wide"};
inline constexpr ProfileSlot SmoothedColour{97, "smoothed line"};
inline constexpr ProfileSlot WiderSmoothed{98, "smoothed line 2 pixels wide"};
// ULF, VLF, LF, HF, VHF.
inline constexpr std::array<ProfileSlot, 5> AreaColours{
    {{15, "ULF area"}, {88, "VLF area"}, {89, "LF area"}, {90, "HF area"}, {16, "VHF area"}}};
inline constexpr std::array<ProfileSlot, 5> AreaPatterns{{{31, "ULF pattern"},
                                                          {171, "VLF pattern"},
                                                          {172, "LF pattern"},
                                                          {173, "HF pattern"},
                                                          {25, "VHF pattern"}}};
} // namespace fft
namespace trend // page 7
{
inline constexpr ChartLookSlots Look{{118, "panel"},      {117, "plot back"},
                                     {119, "end colour"}, {128, "gradient direction"},
                                     {129, "no back"},    {130, "gradient visible"},
                                     {125, "grid"},       {126, "axis"},
                                     {127, "title"},      {124, "cursor"}};
inline constexpr ProfileSlot TrendColour{120, "whole-record trend"};
inline constexpr ProfileSlot SegmentTrendColour{121, "segment trends"};
inline constexpr ProfileSlot SourceColour{122, "time diagram"};
inline constexpr ProfileSlot SegmentColour{123, "segment marks"};
inline constexpr ProfileSlot WiderPen{131, "wider plot line"};
inline constexpr ProfileSlot ZoomedColour{140, "analysis-range trend"};
} // namespace trend
namespace ar // page 8, AR Spectrum
{
inline constexpr ChartLookSlots Look{{208, "panel"},
                                     {207, "plot back"},
                                     {209, "end colour"},
                                     {216, "gradient direction"},
                                     {210, "no back"},
                                     {211, "gradient visible"},
                                     {204, "grid"},
                                     {205, "axis"},
                                     {},
                                     {203, "cursor"}};
inline constexpr ProfileSlot Line{198, "spectrum line"};
inline constexpr ProfileSlot Foot{199, "chart foot"};
inline constexpr ProfileSlot Title{206, "chart title"};
inline constexpr ProfileSlot WiderLines{212, "wider lines"};
// ULF, VLF, LF, HF, VHF.
inline constexpr ProfileSlot AreaColour[5] = {
    {17, "ULF area"}, {200, "VLF area"}, {201, "LF area"}, {202, "HF area"}, {19, "VHF area"}};
inline constexpr ProfileSlot AreaPattern[5] = {{42, "ULF pattern"},
                                               {213, "VLF pattern"},
                                               {214, "LF pattern"},
                                               {215, "HF pattern"},
                                               {30, "VHF pattern"}};
} // namespace ar
namespace poincare // page 9, Scatterogram
{
inline constexpr ChartLookSlots Look{{52, "panel"},
                                     {51, "plot back"},
                                     {53, "end colour"},
                                     {59, "gradient direction"},
                                     {60, "no back"},
                                     {61, "gradient visible"},
                                     {57, "grid"},
                                     {58, "axis"},
                                     {},
                                     {56, "cursor"}};
inline constexpr ProfileSlot PointsColour{54, "points"};
inline constexpr ProfileSlot TrendColour{55, "trend"}; // line of identity and cross line
inline constexpr ProfileSlot WiderTrend{62, "wider trend line"};
inline constexpr ProfileSlot PointBorder{64, "point border"};
inline constexpr ProfileSlot SD1Colour{65, "SD1"};
inline constexpr ProfileSlot SD2Colour{66, "SD2"};
inline constexpr ProfileSlot WiderSD{67, "wider SD line"};
inline constexpr ProfileSlot EllipseColour{68, "ellipse"};
inline constexpr ProfileSlot WiderEllipse{69, "wider ellipse line"};
} // namespace poincare

// The chart look of profile page 1..9; null for the pages without charts
// (Statistics, System).
const ChartLookSlots* ChartLookSlotsOfPage(int page);

// The look a profile gives the charts of a page: the gradient runs from the
// end colour to the panel colour; a flag is on only for exactly 1.
ChartLook ReadChartLook(const ProfileRecord& profile, const ChartLookSlots& slots);

} // namespace qen
