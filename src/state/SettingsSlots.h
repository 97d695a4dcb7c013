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

// Slots of CommonSettings.
namespace common
{
inline constexpr CommonSlot SegmentLinesShown{1, "time-segment lines shown"};
inline constexpr CommonSlot RRIAxisMin{3, "RRI axis minimum, ms"};
inline constexpr CommonSlot RRIAxisMax{4, "RRI axis maximum, ms"};
inline constexpr CommonSlot SegmentLength{5, "time segment, s", 60, true, 1, 10000};
inline constexpr CommonSlot DecimalsBasic{6, "decimals of the basic statistics", 1, true, 0, 10};
inline constexpr CommonSlot DecimalsExtended{7, "decimals of the extended results", 2, true, 0, 10};
inline constexpr CommonSlot RRIAxisAutomatic{8, "RRI axis automatic"};
inline constexpr CommonSlot FFTSmoothingIndex{43, "FFT smoothing index", 10, true, 1, 100000};
inline constexpr CommonSlot SegmentedAutoScale{47, "segmented statistics Y axis automatic"};
// The two spectrum windows share these.
inline constexpr CommonSlot SpectrumAreasShown{22, "spectral band areas shown"};
inline constexpr CommonSlot SpectrumGrid{38, "spectrum grid shown"};
inline constexpr CommonSlot SpectrumCursorLine{39, "spectrum cursor horizontal line"};
inline constexpr CommonSlot NuLowLimit{71, "lower limit of normalised units, Hz x 100000"};
inline constexpr CommonSlot ARModelOrder{81, "AR model order", 16, true, 1, 100};
inline constexpr CommonSlot TimeGridShown{85, "time-diagram grid shown"};
inline constexpr CommonSlot BPAxisMin{100, "blood-pressure axis minimum, mmHg"};
inline constexpr CommonSlot BPAxisMax{101, "blood-pressure axis maximum, mmHg"};
inline constexpr CommonSlot BPAxisAutomatic{102, "blood-pressure axis automatic"};
// 0 is read as 1 (SBP).
inline constexpr CommonSlot SelectedBP{106, "blood-pressure series shown", 1, true, 0, 4};
} // namespace common

// CommonSettings slots of the AR window (its axis scales below).
namespace common::ar
{
inline constexpr CommonSlot NormalizedUnits{61, "AR normalised units"};
inline constexpr CommonSlot ResultsShown{82, "AR result tables shown"};
inline constexpr CommonSlot RRITableLeft{83, "AR RRI table left"};
inline constexpr CommonSlot RRITableTop{84, "AR RRI table top"};
inline constexpr CommonSlot ResultsKind{86, "AR results file kind", 1, true, 1, 3};
inline constexpr CommonSlot BPTableLeft{107, "AR BP table left"};
inline constexpr CommonSlot BPTableTop{108, "AR BP table top"};
} // namespace common::ar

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

// The axis scales of the spectrum windows in CommonSettings: per axis a
// flag (1 automatic, 0 manual) and the manual limits as whole numbers, the
// spectral axes times 100000, the frequency axis times 100.
struct AxisScaleSlots {
    CommonSlot automatic, minimum, maximum;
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
inline constexpr CommonSlot SpectrumType{14, "FFT spectrum type (1 amplitude, 2 RMS, 3 power)"};
inline constexpr CommonSlot WindowIndex{15, "FFT window function, 0..11"};
inline constexpr CommonSlot Scale{16, "FFT spectrum scale (1 linear)"};
inline constexpr CommonSlot LogType{17, "FFT decibel type"};
inline constexpr CommonSlot MeanRemoval{18, "FFT mean removal"};
inline constexpr CommonSlot LogSpan{19, "FFT decibel span index"};
inline constexpr CommonSlot ShowBars{20, "FFT bars shown"};
inline constexpr CommonSlot ShowLine{21, "FFT line shown"};
inline constexpr CommonSlot Smoothing{42, "FFT smoothing on"};
inline constexpr CommonSlot AreaSource{44, "FFT band source (0 original, 1 smoothed)"};
inline constexpr CommonSlot ShowResults{46, "FFT results tables shown"};
inline constexpr CommonSlot ResultsFilter{87, "FFT results file type, 1..3"};
inline constexpr CommonSlot NormalizedUnits{88, "FFT normalised units"};
inline constexpr CommonSlot RRITableLeft{89, "FFT RRI table left"};
inline constexpr CommonSlot RRITableTop{90, "FFT RRI table top"};
inline constexpr CommonSlot BPTableLeft{113, "FFT BP table left"};
inline constexpr CommonSlot BPTableTop{114, "FFT BP table top"};
} // namespace common::fftwindow

// The slots of one profile page that make up the look of its charts
// (ChartLook); title is none (index 0) on pages without a title colour.
struct ChartLookSlots {
    ProfileSlot panel, plotBack, endColour, direction, noBack, gradientVisible, grid, axis, title,
        cursor;
};

// Slots of the display profiles (DesktopSettings), by profile page. A
// window that keeps choices in CommonSettings declares those slots in its
// page's namespace too, as CommonSlot.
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
// The window's show flags live in CommonSettings, so they carry over to the
// next window and the next run.
inline constexpr CommonSlot ShowMeanSD{9, "segmented statistics: mean +/- std shown"};
inline constexpr CommonSlot ShowSD{45, "segmented statistics: std shown"};
inline constexpr CommonSlot ShowMeanPlusSD{148, "segmented statistics: mean + std shown"};
inline constexpr CommonSlot ShowMean{149, "segmented statistics: mean shown"};
inline constexpr CommonSlot ShowSource{150, "segmented statistics: time diagram shown"};
inline constexpr CommonSlot ShowSegmentMarks{151, "segmented statistics: time segments shown"};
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

// The Histogram window's slots of CommonSettings.
inline constexpr CommonSlot AllBP{31, "all four blood-pressure histograms shown"};
inline constexpr CommonSlot Cleared54{54, "histogram: set to 0 on every redraw"};
inline constexpr CommonSlot ShowGauss{55, "histogram normal curves shown"};
inline constexpr CommonSlot ShowStatistics{56, "histogram statistics marks shown"};
inline constexpr CommonSlot ShowGrid{57, "histogram grid shown"};
inline constexpr CommonSlot Cleared58{58, "histogram: set to 0 on every redraw"};
inline constexpr CommonSlot RRIClassWidth{59, "RRI class interval, ms x 10000"};
inline constexpr CommonSlot BarWidthPercent{60, "histogram bar width, %", 100, true, 25, 100};
inline constexpr CommonSlot BPClassWidth{134, "blood-pressure class interval, mmHg x 10000"};
inline constexpr CommonSlot ResultsLeft{137, "histogram results grid left"};
inline constexpr CommonSlot ResultsTop{138, "histogram results grid top"};
inline constexpr CommonSlot ShowResults{139, "histogram results grid shown"};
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
// What the Trend window shows: slots of CommonSettings (1 = shown), so that
// the next Trend window starts with them.
namespace shown
{
inline constexpr CommonSlot Whole{48, "trend of the whole file shown"};
inline constexpr CommonSlot Segmented{49, "segment trends shown"};
inline constexpr CommonSlot Source{50, "trend time diagram shown"};
inline constexpr CommonSlot Marks{51, "trend time segments shown"};
inline constexpr CommonSlot Grid{52, "trend grid shown"};
inline constexpr CommonSlot Zoomed{53, "trend of the zoomed file shown"};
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
// The window's switches, kept in CommonSettings.
inline constexpr CommonSlot PointSize{91, "Poincare point size, pixels", 10, true, 1, 100};
inline constexpr CommonSlot ShowPoints{92, "Poincare points shown"};
inline constexpr CommonSlot ShowSlope{93, "Poincare line of identity shown"};
inline constexpr CommonSlot ShowGrid{94, "Poincare grid shown"};
inline constexpr CommonSlot AutoScale{96, "Poincare axes automatic"};
inline constexpr CommonSlot ShowSD{97, "Poincare SD segments shown"};
inline constexpr CommonSlot ShowEllipse{98, "Poincare ellipse shown"};
} // namespace poincare

// The chart look of profile page 1..9; null for the pages without charts
// (Statistics, System).
const ChartLookSlots* ChartLookSlotsOfPage(int page);

// The look a profile gives the charts of a page: the gradient runs from the
// end colour to the panel colour; a flag is on only for exactly 1.
ChartLook ReadChartLook(const ProfileRecord& profile, const ChartLookSlots& slots);

} // namespace qen
