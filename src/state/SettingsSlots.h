#pragma once
// The named slots of the settings records, declared once: where each
// setting lives, its fallback value and, where reading checks it, its
// range. Code reads and writes CommonSettings and DesktopSettings through
// these names (record[common::SegmentLength]), never through bare numbers.
// The controls of the display-profile pages are mapped in ProfileSlots.
#include <array>
#include <span>

#include "base/ChartLook.h"
#include "state/Variable.h"

namespace qen
{

// Slots of CommonSettings.
namespace common
{
inline constexpr SettingSlot SegmentLinesShown{1, "time-segment lines shown"};
inline constexpr SettingSlot RRIAxisMin{3, "RRI axis minimum, ms"};
inline constexpr SettingSlot RRIAxisMax{4, "RRI axis maximum, ms"};
inline constexpr SettingSlot SegmentLength{5, "time segment, s", 60, true, 1, 10000};
inline constexpr SettingSlot DecimalsBasic{6, "decimals of the basic statistics", 1, true, 0, 10};
inline constexpr SettingSlot DecimalsExtended{7, "decimals of the extended results", 2, true, 0,
                                              10};
inline constexpr SettingSlot RRIAxisAutomatic{8, "RRI axis automatic"};
inline constexpr SettingSlot FFTSmoothingIndex{43, "FFT smoothing index", 10, true, 1, 100000};
inline constexpr SettingSlot SegmentedAutoScale{47, "segmented statistics Y axis automatic"};
// Hz x 100000; the spectrum windows share it.
inline constexpr SettingSlot NuLowLimit{71, "lower limit of normalised units, Hz x 100000"};
inline constexpr SettingSlot ARModelOrder{81, "AR model order", 16, true, 1, 100};
inline constexpr SettingSlot TimeGridShown{85, "time-diagram grid shown"};
inline constexpr SettingSlot BPAxisMin{100, "blood-pressure axis minimum, mmHg"};
inline constexpr SettingSlot BPAxisMax{101, "blood-pressure axis maximum, mmHg"};
inline constexpr SettingSlot BPAxisAutomatic{102, "blood-pressure axis automatic"};
// 0 is read as 1 (SBP).
inline constexpr SettingSlot SelectedBP{106, "blood-pressure series shown", 1, true, 0, 4};
} // namespace common

// CommonSettings slots of the AR window (22, 38 and 39 shared with the FFT
// window).
namespace common::ar
{
inline constexpr SettingSlot AreasShown{22, "spectrum band areas shown"};
inline constexpr SettingSlot SpectrumGrid{38, "spectrum grid shown"};
inline constexpr SettingSlot CursorHorizontalLine{39, "spectrum cursor horizontal line"};
inline constexpr SettingSlot NormalizedUnits{61, "AR normalised units"};
inline constexpr SettingSlot ResultsShown{82, "AR result tables shown"};
inline constexpr SettingSlot RRITableLeft{83, "AR RRI table left"};
inline constexpr SettingSlot RRITableTop{84, "AR RRI table top"};
inline constexpr SettingSlot ResultsKind{86, "AR results file kind", 1, true, 1, 3};
inline constexpr SettingSlot BPTableLeft{107, "AR BP table left"};
inline constexpr SettingSlot BPTableTop{108, "AR BP table top"};
} // namespace common::ar

// The value of a slot, or its fallback when the value lies outside the
// slot's range (slots without a checked range take any value).
inline int64_t CheckedSlotValue(const SettingsRecord& record, const SettingSlot& slot)
{
    const int64_t v = record[slot];
    return !slot.checked || (v >= slot.min && v <= slot.max) ? v : slot.fallback;
}

// Every named slot of CommonSettings, in slot order.
std::span<const SettingSlot> CommonSlots();

// The axis scales of the spectrum windows in CommonSettings: per axis a
// flag (1 automatic, 0 manual) and the manual limits as whole numbers, the
// spectral axes times 100000, the frequency axis times 100.
struct AxisScaleSlots {
    SettingSlot automatic, minimum, maximum;
};
namespace common::arscale // the AR window
{
inline constexpr AxisScaleSlots Frequency{{78, "AR frequency axis automatic"},
                                          {79, "AR frequency axis minimum"},
                                          {80, "AR frequency axis maximum"}};
inline constexpr AxisScaleSlots RRI{
    {72, "AR RRI axis automatic"}, {73, "AR RRI axis minimum"}, {74, "AR RRI axis maximum"}};
inline constexpr AxisScaleSlots RRINU{{75, "AR RRI n.u. axis automatic"},
                                      {76, "AR RRI n.u. axis minimum"},
                                      {77, "AR RRI n.u. axis maximum"}};
inline constexpr AxisScaleSlots BP{
    {105, "AR BP axis automatic"}, {103, "AR BP axis minimum"}, {104, "AR BP axis maximum"}};
inline constexpr AxisScaleSlots BPNU{{112, "AR BP n.u. axis automatic"},
                                     {110, "AR BP n.u. axis minimum"},
                                     {111, "AR BP n.u. axis maximum"}};
} // namespace common::arscale
namespace common::fftscale // the FFT window
{
inline constexpr AxisScaleSlots Frequency{{23, "FFT frequency axis automatic"},
                                          {10, "FFT frequency axis minimum"},
                                          {11, "FFT frequency axis maximum"}};
inline constexpr AxisScaleSlots RRIAmplitude{{24, "FFT RRI amplitude axis automatic"},
                                             {12, "FFT RRI amplitude axis minimum"},
                                             {13, "FFT RRI amplitude axis maximum"}};
inline constexpr AxisScaleSlots RRIRMS{{25, "FFT RRI RMS axis automatic"},
                                       {27, "FFT RRI RMS axis minimum"},
                                       {28, "FFT RRI RMS axis maximum"}};
inline constexpr AxisScaleSlots RRIPower{{26, "FFT RRI power axis automatic"},
                                         {29, "FFT RRI power axis minimum"},
                                         {30, "FFT RRI power axis maximum"}};
inline constexpr AxisScaleSlots RRIAmplitudeNU{{68, "FFT RRI amplitude n.u. axis automatic"},
                                               {62, "FFT RRI amplitude n.u. axis minimum"},
                                               {63, "FFT RRI amplitude n.u. axis maximum"}};
inline constexpr AxisScaleSlots RRIRMSNU{{69, "FFT RRI RMS n.u. axis automatic"},
                                         {64, "FFT RRI RMS n.u. axis minimum"},
                                         {65, "FFT RRI RMS n.u. axis maximum"}};
inline constexpr AxisScaleSlots RRIPowerNU{{70, "FFT RRI power n.u. axis automatic"},
                                           {66, "FFT RRI power n.u. axis minimum"},
                                           {67, "FFT RRI power n.u. axis maximum"}};
inline constexpr AxisScaleSlots BPAmplitude{{124, "FFT BP amplitude axis automatic"},
                                            {135, "FFT BP amplitude axis minimum"},
                                            {136, "FFT BP amplitude axis maximum"}};
inline constexpr AxisScaleSlots BPRMS{{125, "FFT BP RMS axis automatic"},
                                      {127, "FFT BP RMS axis minimum"},
                                      {128, "FFT BP RMS axis maximum"}};
inline constexpr AxisScaleSlots BPPower{{126, "FFT BP power axis automatic"},
                                        {129, "FFT BP power axis minimum"},
                                        {130, "FFT BP power axis maximum"}};
inline constexpr AxisScaleSlots BPAmplitudeNU{{131, "FFT BP amplitude n.u. axis automatic"},
                                              {142, "FFT BP amplitude n.u. axis minimum"},
                                              {143, "FFT BP amplitude n.u. axis maximum"}};
inline constexpr AxisScaleSlots BPRMSNU{{132, "FFT BP RMS n.u. axis automatic"},
                                        {144, "FFT BP RMS n.u. axis minimum"},
                                        {145, "FFT BP RMS n.u. axis maximum"}};
inline constexpr AxisScaleSlots BPPowerNU{{133, "FFT BP power n.u. axis automatic"},
                                          {146, "FFT BP power n.u. axis minimum"},
                                          {147, "FFT BP power n.u. axis maximum"}};
} // namespace common::fftscale
// The FFT window's choices in CommonSettings (its axis scales above).
namespace common::fftwindow
{
inline constexpr SettingSlot SpectrumType{14, "FFT spectrum type (1 amplitude, 2 RMS, 3 power)"};
inline constexpr SettingSlot WindowIndex{15, "FFT window function, 0..11"};
inline constexpr SettingSlot Scale{16, "FFT spectrum scale (1 linear)"};
inline constexpr SettingSlot LogType{17, "FFT decibel type"};
inline constexpr SettingSlot MeanRemoval{18, "FFT mean removal"};
inline constexpr SettingSlot LogSpan{19, "FFT decibel span index"};
inline constexpr SettingSlot ShowBars{20, "FFT bars shown"};
inline constexpr SettingSlot ShowLine{21, "FFT line shown"};
inline constexpr SettingSlot ShowAreas{22, "spectral band areas shown"};
inline constexpr SettingSlot SpectrumGrid{38, "spectrum grid shown"};
inline constexpr SettingSlot CursorHorizontal{39, "spectrum cursor horizontal line"};
inline constexpr SettingSlot Smoothing{42, "FFT smoothing on"};
inline constexpr SettingSlot AreaSource{44, "FFT band source (0 original, 1 smoothed)"};
inline constexpr SettingSlot ShowResults{46, "FFT results tables shown"};
inline constexpr SettingSlot NuLowLimit{71, "n.u. lower limit, Hz x 100000"};
inline constexpr SettingSlot ResultsFilter{87, "FFT results file type, 1..3"};
inline constexpr SettingSlot NormalizedUnits{88, "FFT normalised units"};
inline constexpr SettingSlot RRITableLeft{89, "FFT RRI table left"};
inline constexpr SettingSlot RRITableTop{90, "FFT RRI table top"};
inline constexpr SettingSlot BPTableLeft{113, "FFT BP table left"};
inline constexpr SettingSlot BPTableTop{114, "FFT BP table top"};
} // namespace common::fftwindow

// The slots of one profile page that make up the look of its charts
// (ChartLook); title is none (index 0) on pages without a title colour.
struct ChartLookSlots {
    SettingSlot panel, plotBack, endColour, direction, noBack, gradientVisible, grid, axis, title,
        cursor;
};

// Slots of the display profiles (DesktopSettings), by profile page.
namespace timeview // page 1, Time Diagram
{
inline constexpr SettingSlot RRIColour{1, "RRI"};
inline constexpr SettingSlot Panel{2, "panel"};
inline constexpr SettingSlot PlotBack{3, "plot back"};
inline constexpr SettingSlot Grid{4, "grid"};
inline constexpr SettingSlot Axis{5, "axis"};
inline constexpr SettingSlot Title{6, "chart title"}; // no control of the page writes it
inline constexpr SettingSlot Marker1Colour{7, "marker 1"};
inline constexpr SettingSlot Marker2Colour{8, "marker 2"};
inline constexpr SettingSlot Cursor{9, "cursor"};
inline constexpr SettingSlot NoBack{10, "no back"};
inline constexpr SettingSlot GradientVisible{11, "gradient visible"};
inline constexpr SettingSlot SBPColour{12, "SBP"};
inline constexpr SettingSlot MBPColour{13, "MBP"};
inline constexpr SettingSlot DBPColour{14, "DBP"};
inline constexpr SettingSlot SegmentColour{18, "segment lines"};
inline constexpr SettingSlot EventMarkerColour{24, "event markers"};
inline constexpr SettingSlot GradientDirection{46, "gradient direction"};
inline constexpr SettingSlot WiderPen{47, "wider pen"};
inline constexpr SettingSlot EndColour{48, "end colour"};
inline constexpr SettingSlot PPColour{49, "PP"};
inline constexpr ChartLookSlots Look{Panel,  PlotBack,        EndColour, GradientDirection,
                                     NoBack, GradientVisible, Grid,      Axis,
                                     Title,  Cursor};
} // namespace timeview

namespace statistics // page 2, Statistics
{
inline constexpr SettingSlot Panel{20, "grid back"};
inline constexpr SettingSlot SubtitlesBack{21, "subtitles back"};
inline constexpr SettingSlot Subtitles{22, "subtitles"};
inline constexpr SettingSlot Results{23, "results"};
} // namespace statistics

namespace segmented // page 3, Segmented Statistics
{
inline constexpr ChartLookSlots Look{
    {103, "panel"},  {102, "plot back"},       {104, "end colour"}, {105, "gradient direction"},
    {40, "no back"}, {41, "gradient visible"}, {112, "grid"},       {113, "axis"},
    {114, "title"},  {111, "cursor"}};
inline constexpr SettingSlot GridShown{38, "grid shown"};
inline constexpr SettingSlot WiderLines{39, "wider lines"};
inline constexpr SettingSlot MeanColour{106, "mean"};
inline constexpr SettingSlot MeanPlusSDColour{107, "mean + std"};
inline constexpr SettingSlot MeanSDColour{108, "mean +/- std"};
inline constexpr SettingSlot SourceColour{109, "time diagram"};
inline constexpr SettingSlot SegmentMarksColour{110, "time segments"};
inline constexpr SettingSlot SDColour{116, "std"};
// The window's show flags live in CommonSettings, so they carry over to the
// next window and the next run.
inline constexpr SettingSlot ShowMeanSD{9, "segmented statistics: mean +/- std shown"};
inline constexpr SettingSlot ShowSD{45, "segmented statistics: std shown"};
inline constexpr SettingSlot ShowMeanPlusSD{148, "segmented statistics: mean + std shown"};
inline constexpr SettingSlot ShowMean{149, "segmented statistics: mean shown"};
inline constexpr SettingSlot ShowSource{150, "segmented statistics: time diagram shown"};
inline constexpr SettingSlot ShowSegmentMarks{151, "segmented statistics: time segments shown"};
} // namespace segmented
namespace histogram // page 5
{
inline constexpr ChartLookSlots Look{{148, "panel"},      {147, "plot back"},
                                     {149, "end colour"}, {158, "gradient direction"},
                                     {159, "no back"},    {160, "gradient visible"},
                                     {155, "grid"},       {156, "axis"},
                                     {157, "title"},      {154, "cursor"}};
inline constexpr SettingSlot BarColour{150, "bar plot"};
inline constexpr SettingSlot LineColour{151, "line plot"};
inline constexpr SettingSlot GaussColour{152, "gauss"};
inline constexpr SettingSlot StatColour{153, "statistics marks"};
inline constexpr SettingSlot WiderPlotLine{161, "wider plot line"};
inline constexpr SettingSlot RectGradient{162, "rectangle gradient bars"};
inline constexpr SettingSlot Stairs{163, "stairs"};
inline constexpr SettingSlot WiderGauss{164, "wider gauss line"};
inline constexpr SettingSlot Pattern{165, "bar pattern", 0, true, 0, 7};
inline constexpr SettingSlot ShowBars{170, "histogram bars shown"}; // the Bar button and item

// The Histogram window's slots of CommonSettings.
inline constexpr SettingSlot AllBP{31, "all four blood-pressure histograms shown"};
inline constexpr SettingSlot Cleared54{54, "histogram: set to 0 on every redraw"};
inline constexpr SettingSlot ShowGauss{55, "histogram normal curves shown"};
inline constexpr SettingSlot ShowStatistics{56, "histogram statistics marks shown"};
inline constexpr SettingSlot ShowGrid{57, "histogram grid shown"};
inline constexpr SettingSlot Cleared58{58, "histogram: set to 0 on every redraw"};
inline constexpr SettingSlot RRIClassWidth{59, "RRI class interval, ms x 10000"};
inline constexpr SettingSlot BarWidthPercent{60, "histogram bar width, %", 100, true, 25, 100};
inline constexpr SettingSlot BPClassWidth{134, "blood-pressure class interval, mmHg x 10000"};
inline constexpr SettingSlot ResultsLeft{137, "histogram results grid left"};
inline constexpr SettingSlot ResultsTop{138, "histogram results grid top"};
inline constexpr SettingSlot ShowResults{139, "histogram results grid shown"};
} // namespace histogram
namespace fft // page 6
{
inline constexpr ChartLookSlots Look{{79, "panel"},      {80, "plot back"},
                                     {86, "end colour"}, {96, "gradient direction"},
                                     {93, "no back"},    {94, "gradient visible"},
                                     {81, "grid"},       {82, "axis"},
                                     {83, "title"},      {84, "cursor"}};
inline constexpr SettingSlot BarColour{87, "bars"};
inline constexpr SettingSlot LineColour{78, "line"};
inline constexpr SettingSlot FootColour{92, "chart foot"};
inline constexpr SettingSlot WiderLine{95, "line 2 pixels wide"};
inline constexpr SettingSlot SmoothedColour{97, "smoothed line"};
inline constexpr SettingSlot WiderSmoothed{98, "smoothed line 2 pixels wide"};
// ULF, VLF, LF, HF, VHF.
inline constexpr std::array<SettingSlot, 5> AreaColours{
    {{15, "ULF area"}, {88, "VLF area"}, {89, "LF area"}, {90, "HF area"}, {16, "VHF area"}}};
inline constexpr std::array<SettingSlot, 5> AreaPatterns{{{31, "ULF pattern"},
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
inline constexpr SettingSlot TrendColour{120, "whole-record trend"};
inline constexpr SettingSlot SegmentTrendColour{121, "segment trends"};
inline constexpr SettingSlot SourceColour{122, "time diagram"};
inline constexpr SettingSlot SegmentColour{123, "segment marks"};
inline constexpr SettingSlot WiderPen{131, "wider plot line"};
inline constexpr SettingSlot ZoomedColour{140, "analysis-range trend"};
// What the Trend window shows: slots of CommonSettings (1 = shown), so that
// the next Trend window starts with them.
namespace shown
{
inline constexpr SettingSlot Whole{48, "trend of the whole file shown"};
inline constexpr SettingSlot Segmented{49, "segment trends shown"};
inline constexpr SettingSlot Source{50, "trend time diagram shown"};
inline constexpr SettingSlot Marks{51, "trend time segments shown"};
inline constexpr SettingSlot Grid{52, "trend grid shown"};
inline constexpr SettingSlot Zoomed{53, "trend of the zoomed file shown"};
} // namespace shown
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
inline constexpr SettingSlot Line{198, "spectrum line"};
inline constexpr SettingSlot Foot{199, "chart foot"};
inline constexpr SettingSlot Title{206, "chart title"};
inline constexpr SettingSlot WiderLines{212, "wider lines"};
// ULF, VLF, LF, HF, VHF.
inline constexpr SettingSlot AreaColour[5] = {
    {17, "ULF area"}, {200, "VLF area"}, {201, "LF area"}, {202, "HF area"}, {19, "VHF area"}};
inline constexpr SettingSlot AreaPattern[5] = {{42, "ULF pattern"},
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
inline constexpr SettingSlot PointsColour{54, "points"};
inline constexpr SettingSlot TrendColour{55, "trend"}; // line of identity and cross line
inline constexpr SettingSlot WiderTrend{62, "wider trend line"};
inline constexpr SettingSlot PointBorder{64, "point border"};
inline constexpr SettingSlot SD1Colour{65, "SD1"};
inline constexpr SettingSlot SD2Colour{66, "SD2"};
inline constexpr SettingSlot WiderSD{67, "wider SD line"};
inline constexpr SettingSlot EllipseColour{68, "ellipse"};
inline constexpr SettingSlot WiderEllipse{69, "wider ellipse line"};
// The window's switches, kept in CommonSettings.
inline constexpr SettingSlot PointSize{91, "Poincare point size, pixels", 10, true, 1, 100};
inline constexpr SettingSlot ShowPoints{92, "Poincare points shown"};
inline constexpr SettingSlot ShowSlope{93, "Poincare line of identity shown"};
inline constexpr SettingSlot ShowGrid{94, "Poincare grid shown"};
inline constexpr SettingSlot AutoScale{96, "Poincare axes automatic"};
inline constexpr SettingSlot ShowSD{97, "Poincare SD segments shown"};
inline constexpr SettingSlot ShowEllipse{98, "Poincare ellipse shown"};
} // namespace poincare

// The chart look of profile page 1..9; null for the pages without charts
// (Statistics, System).
const ChartLookSlots* ChartLookSlotsOfPage(int page);

// The look a profile gives the charts of a page: the gradient runs from the
// end colour to the panel colour; a flag is on only for exactly 1.
ChartLook ReadChartLook(const SettingsRecord& profile, const ChartLookSlots& slots);

} // namespace qen
