/*
 * The FFT spectrum window, drawing the RRI spectrum and the selected blood-pressure channel's
 * spectrum on two stacked charts, with a side panel of ratios and cursor read-outs, a toolbar,
 * menus and two floating band tables. The constructor builds the charts, panel, toolbar and menus
 * in that order, and BuildMenus ties each field of chosen_ to a settings slot and to the controls
 * that show it, so a change there redraws. Compute and DrawFFT turn chosen_ and the window inputs
 * into FftParams, keep the outcome in result_, and Show then renders result_ through charts, axes,
 * ratios and tables. limits_ holds the axis limits read from CommonSettings, and the dialog
 * commands rerun DrawFFT when they close.
 */
#include "spectra/forms/TFFTAnForm.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "model/Bands.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "settings/ProfileSlots.h"
#include "spectra/forms/FFTAnQR.h"
#include "spectra/forms/TAreaDlgForm.h"
#include "spectra/forms/TSmDlgForm.h"
#include "state/SettingsSlots.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ChartSeries;
using platform::ColorFromSetting;
using platform::TStringAlignGrid;
namespace w = common::fftwindow;

namespace
{

// Background colour of both result tables, handed to NewResultTable.
const QColor TableColour(255, 255, 225);

// The window's description for TSpectrumWindow: the FFT kind, its captions and the profile look
// fft::Look. It is built anew on each call and is used once, by the constructor's base
// initialiser.
AnalysisWindowSpec FFTSpec()
{
    return SpectrumWindowSpec(AnalysisKind::FFT, QStringLiteral("FFT"), 6, &fft::Look,
                              QStringLiteral("FFT"));
}

// The label is parented to parent, so Qt deletes it with that widget; the object name lets the
// label be found by name.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A value label on its sunken panel.
QLabel* ValueLabel(QWidget* parent, const char* name, const QString& hint = {})
{
    // Starts at "0" until the cursor read-out first writes it.
    QLabel* l = NewLabel(parent, name, QStringLiteral("0"));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setToolTip(hint);
    return l;
}

// Combo captions, indexed by window index. WindowItems and WindowItemNames must keep the same
// order, since the combo row and the menu action value k both stand for window k in the stored
// choice.
const char* const WindowCaptions[FftWindowCount] = {
    "Rectangular", "Hanning",   "Hamming",    "FlatTop",   "Bartlet",   "Blackman",
    "Exponent",    "Bl. Exact", "Bl. Harris", "Chebyshev", "Cosine T.", "Kaiser"};
// Menu texts for the same windows, in the same order, with & marking the keyboard accelerators.
const char* const WindowItems[FftWindowCount] = {
    "&Rectangular",    "&Hanning",  "Ha&mming",        "&FlatTop",
    "&Bartlet",        "Blac&kman", "&Exponent",       "Blackman Exact",
    "Blackman Harris", "Chebyshev", "Cosine Tappered", "Keiser"};
// Object names of the window menu actions, in the same order as the captions.
const char* const WindowItemNames[FftWindowCount] = {"W0", "W1", "W2", "W3", "W4",  "W5",
                                                     "W6", "w7", "w8", "w9", "w10", "w11"};

} // namespace

// BuildMenus must run last: it binds choices to the buttons, combos and spin box that BuildPanel
// and BuildToolbar create, and the tables in BuildCharts need the charts made just before them.
TFFTAnForm::TFFTAnForm(QWidget* parent) : TSpectrumWindow(FFTSpec(), parent)
{
    setObjectName(QStringLiteral("FFTAnForm"));
    BuildCharts();
    BuildPanel();
    BuildToolbar();
    BuildMenus();
}

// Defined here so the destructor is compiled where the members' types are complete.
TFFTAnForm::~TFFTAnForm() = default;

// ---- Construction

void TFFTAnForm::BuildCharts()
{
    // Bars, line, the band areas (their names in the band table), smoothed line.
    auto make = [this](const char* name, ChartSeriesSet& set, const char* bars, const char* line,
                       const char* BandAreaNames::*area, const char* smoothed) {
        // Series are added in a fixed order (bars, line, one area per band, smoothed line) and
        // their addresses kept in set. The member pointer area picks the rri or bp name list from
        // each band's fftAreas.
        Chart* chart = NewSpectrumChart(name);
        set.bars = &chart->AddSeries(platform::SeriesKind::Bar, QString::fromLatin1(bars));
        set.line = &chart->AddSeries(platform::SeriesKind::Line, QString::fromLatin1(line));
        for (int b = 0; b < BandCount; ++b)
            set.areas[size_t(b)] = &chart->AddSeries(
                platform::SeriesKind::Area, QString::fromLatin1(Bands[size_t(b)].fftAreas.*area));
        set.smoothed = &chart->AddSeries(platform::SeriesKind::Line, QString::fromLatin1(smoothed));
        return chart;
    };
    // ChartFFT carries the RRI channel and Chart2 the blood-pressure channel; FillCharts fills
    // rriSeries and bpSeries to match.
    ChartFFT = make("ChartFFT", rriSeries, "Series1", "Series2", &BandAreaNames::rri, "Series7");
    Chart2 = make("Chart2", bpSeries, "Series8", "Series9", &BandAreaNames::bp, "Series13");

    // Header row of both tables: the first column stays empty, and the caller gives the
    // absolute-power heading, which differs only by a trailing space between the tables.
    auto heads = [](const QString& absolute) {
        return QStringList{
            QString(), QStringLiteral("  Range (Hz) "),  QStringLiteral(" max Freq. (Hz)"),
            absolute,  QStringLiteral(" Power (n.u.) "), QStringLiteral("      %       ")};
    };
    // The table's starting position comes from the RRITableLeft and RRITableTop slots, the same
    // slots ResetTablePosition1Click writes.
    FFTStringGrid =
        NewResultTable(ChartFFT, "FFTStringGrid", TableColour,
                       heads(QStringLiteral(" Power (abs.)")), w::RRITableLeft, w::RRITableTop);
    BPStringAlignGrid =
        NewResultTable(Chart2, "BPStringAlignGrid", TableColour,
                       heads(QStringLiteral(" Power (abs.) ")), w::BPTableLeft, w::BPTableTop);
}

// Widgets are stacked in the side layout in call order, so the order of these calls is the panel's
// order from top to bottom.
void TFFTAnForm::BuildPanel()
{
    NewSidePanel();
    QVBoxLayout* side = sideLayout();
    QWidget* p = Panel3;
    AddSideLabel("Label1", QStringLiteral("Spectrum:"));
    // The three buttons are checkable and auto-exclusive under the same parent, so checking one
    // unchecks the others; BuildMenus binds them to the spectrum types 1, 2 and 3.
    auto typeButton = [p, side](const char* name, const char* text, const char* hint) {
        auto* b = new QToolButton(p);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setToolTip(QString::fromLatin1(hint));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(22);
        side->addWidget(b);
        return b;
    };
    sbA = typeButton("sbA", "Amplitude", "Amplitude Spectrum");
    sbR = typeButton("sbR", "RMS", "RMS Spectrum");
    sbP = typeButton("sbP", "Power", "Power Spectrum");
    side->addSpacing(4);
    AddSideLabel("Label2", QStringLiteral("Window:"));
    // A row of this combo is a window index; BuildMenus binds it with the stored value clamped to
    // 0..FftWindowCount-1.
    ComboBox1 = new QComboBox(p);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (const char* c : WindowCaptions)
        ComboBox1->addItem(QString::fromLatin1(c));
    // Twelve rows, as many as the caption lists hold, so the list opens without a scroll bar.
    ComboBox1->setMaxVisibleItems(12);
    side->addWidget(ComboBox1);
    side->addSpacing(6);
    // The band source stands under the window: the toolbar leaves it 66
    // pixels between the Area and Results buttons, too few for "Smoothed".
    AddSideLabel("LabelCalc", QStringLiteral("Area Source:"));
    ComboCalc = new QComboBox(p);
    ComboCalc->setObjectName(QStringLiteral("ComboCalc"));
    ComboCalc->setToolTip(QStringLiteral("Souce for Area Calculation"));
    // Row 0 is Original and row 1 Smoothed, the two values the AreaSource choice takes.
    ComboCalc->addItems({QStringLiteral("Original"), QStringLiteral("Smoothed")});
    side->addWidget(ComboCalc);
    side->addSpacing(6);

    // Both ratio panels use these captions in this order, which is also the order of the values
    // ShowRatios writes.
    const std::array<const char*, 5> captions = {
        "LF/HF:", "CCVLF:", "CCVHF:", "lf / (lf+hf):", "hf/ (lf+hf):"};
    const QColor panelColour = Panel3->palette().color(QPalette::Window);
    // The RRI panel's first caption is kept as Label3, while the blood-pressure panel keeps its
    // heading as Label12, because FillCharts renames that heading after the selected channel.
    const RatioPanel rri = AddRatioPanel(
        "Panel8", panelColour, captions, {"Label3", "Label10", "Label14", "Label11", "Label18"},
        {"LabelLFHF", "LabelCCVLF2", "LabelCCVHF2", "Label13", "Label19"}, "Label30",
        QStringLiteral("RRI"));
    rri.panel->setToolTip(QStringLiteral("Marker 1 - Mouse Left Click"));
    Label3 = rri.captions[0];
    LabelLFHF = rri.values[0];
    LabelCCVLF2 = rri.values[1];
    LabelCCVHF2 = rri.values[2];
    Label13 = rri.values[3];
    Label19 = rri.values[4];
    const RatioPanel bp = AddRatioPanel(
        "Panel10", panelColour, captions, {"Label20", "Label21", "Label22", "Label23", "Label25"},
        {"LabelLFHF1", "LabelCCVLF", "LabelCCVHF", "Label27", "Label26"}, "Label12",
        QStringLiteral("SBP"));
    bp.panel->setToolTip(QStringLiteral("Marker2 - Mouse Right Click"));
    Label12 = bp.head;
    LabelLFHF1 = bp.values[0];
    LabelCCVLF = bp.values[1];
    LabelCCVHF = bp.values[2];
    Label27 = bp.values[3];
    Label26 = bp.values[4];
    // Values start blank and stay blank until ShowRatios writes the first computation.
    for (const RatioPanel* r : {&rri, &bp})
        for (QLabel* v : r->values)
            v->setText(QString());

    AddSideLabel("Label24", QStringLiteral("Cursor Position"));
    // All five read-outs share the hint of the left-click marker.
    const QString hint = QStringLiteral("Marker 1 - Mouse Left Click");
    // Each read-out adds its caption, then a sunken value 18 pixels high, then a three-pixel gap;
    // caption and value come back through the reference arguments.
    auto readout = [&](QLabel*& caption, const char* captionName, const QString& text,
                       QLabel*& value, const char* valueName) {
        caption = AddSideLabel(captionName, text);
        value = ValueLabel(p, valueName, hint);
        value->setFixedHeight(18);
        side->addWidget(value);
        side->addSpacing(3);
    };
    readout(Label17, "Label17", QStringLiteral("Frequency"), freqLabel, "freqLabel");
    readout(Label7, "Label7", QStringLiteral("RRI Sp. Density"), SpectrumLabel, "SpectrumLabel");
    readout(Label9, "Label9", QStringLiteral("RRI Smoothed"), SmoothLabel, "SmoothLabel");
    readout(Label6, "Label6", QStringLiteral("SBP Sp. Density:"), bSpectrumLabel, "bSpectrumLabel");
    readout(Label8, "Label8", QStringLiteral("SBP Smoothed:"), bSmoothLabel, "bSmoothLabel");
    side->addStretch();
}

void TFFTAnForm::BuildToolbar()
{
    // The last argument is false for the two command buttons, Y and F, and true for the toggles
    // that BuildMenus binds to choices.
    sbYscale = AddOwnToolButton("sbYscale", "Y", "Axis Scale", false);
    connect(sbYscale, &QToolButton::clicked, this, &TFFTAnForm::YAxisScaleClick);
    sbNU = AddOwnToolButton("sbNU", "NU", "Units - Absolute/Normalized", true);
    sbBarPlot = AddOwnToolButton("sbBarPlot", "B", "Bar Plot", true);
    sbLinePlot = AddOwnToolButton("sbLinePlot", "L", "Line Plot", true);
    sbSmootPlot = AddOwnToolButton("sbSmootPlot", "S", "Smooth", true);
    SpinEdit1 = new QSpinBox(toolStrip());
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setToolTip(QStringLiteral("Smooth Index"));
    // The range and the starting value of 10 hold only until BuildMenus binds this spin box to the
    // stored smoothing index.
    SpinEdit1->setRange(1, 100000);
    SpinEdit1->setValue(10);
    if (auto* text = SpinEdit1->findChild<QLineEdit*>())
        text->setReadOnly(true); // arrows only
    // As wide as its largest index needs, with its arrows.
    SpinEdit1->resize(SpinEdit1->sizeHint().width(), 24);
    // The Area Limits button is kept in a local only, since it is just a command and no choice
    // shows through it.
    QToolButton* limits = AddOwnToolButton("SpeedButton9", "F", "Area Limits", false);
    connect(limits, &QToolButton::clicked, this, &TFFTAnForm::AreaLimitsClick);
    sbAreaPlot = AddOwnToolButton("sbAreaPlot", "A", "Area", true);
    sbRes = AddOwnToolButton("sbRes", "R", "Show Results", true);
    // In the order of the form.
    LineUpToolbar(
        {sbYscale, sbNU, sbBarPlot, sbLinePlot, sbSmootPlot, SpinEdit1, limits, sbAreaPlot, sbRes});
}

void TFFTAnForm::BuildMenus()
{
    // Adds a named menu action. Checkable actions get their checked state from the choice they are
    // bound to below.
    auto item = [](QMenu* menu, const char* name, const char* caption, bool checkable) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };
    // The same as item, and also connects the action's triggered signal to handler, with this
    // window as context.
    auto command = [this, &item](QMenu* menu, const char* name, const char* caption, bool checkable,
                                 auto handler) {
        QAction* a = item(menu, name, caption, checkable);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenu* graph = AddOwnMenu(QStringLiteral("&Graph"), QStringLiteral("Graph1"));
    QAction* units = item(graph, "Units1", "&Normalized Units", true);
    QMenu* show = graph->addMenu(QStringLiteral("&Show"));
    show->setObjectName(QStringLiteral("View1"));
    // Bar turns the line off and flips the bars: from bars on it goes to nothing shown, from bars
    // off it goes to bars only. Line works the same way for the line.
    QAction* bar =
        command(show, "Bar1", "&Bar", true, [this] { SetShow(!chosen_.ShowBars, false); });
    QAction* line =
        command(show, "Line1", "&Line", true, [this] { SetShow(false, !chosen_.ShowLine); });
    QAction* both = command(show, "Both1", "B&oth", true, [this] { SetShow(true, true); });
    QAction* none = command(show, "None1", "&None", true, [this] { SetShow(false, false); });
    QAction* smooth = item(graph, "Smooth1", "&Smooth", true);
    command(graph, "SeyIndex1", "Set &Index", false, [this] { SeyIndex1Click(); });
    command(graph, "YAxisScale1", "&Axis Scale", false, [this] { YAxisScaleClick(); });
    // Kept as a member because BringControlsInLine disables it while the band areas are shown.
    grid1_ = item(graph, "Grid1", "Grid", true);

    QMenu* fftMenu = AddOwnMenu(QStringLiteral("FFT"), QStringLiteral("FFT2"));
    QMenu* spectrum = fftMenu->addMenu(QStringLiteral("&Spectrum"));
    spectrum->setObjectName(QStringLiteral("Spectrum1"));
    QAction* amplitude = item(spectrum, "Amplitude1", "&Amplitude", true);
    QAction* rms = item(spectrum, "RMS1", "&RMS", true);
    QAction* power = item(spectrum, "Power1", "&Power", true);
    QMenu* windows = fftMenu->addMenu(QStringLiteral("&Window"));
    windows->setObjectName(QStringLiteral("Window1"));
    // The group makes the window actions exclusive, so only one is checked at a time.
    windowGroup_ = new QActionGroup(this);
    std::array<QAction*, FftWindowCount> windowItems{};
    for (int k = 0; k < FftWindowCount; ++k)
        windowItems[size_t(k)] =
            windowGroup_->addAction(item(windows, WindowItemNames[k], WindowItems[k], true));

    QMenu* areaMenu = AddOwnMenu(QStringLiteral("&Area"), QStringLiteral("Area1"));
    QAction* areas = item(areaMenu, "View2", "&Show", true);
    QMenu* source = areaMenu->addMenu(QStringLiteral("&Source"));
    source->setObjectName(QStringLiteral("Source1"));
    QAction* original = item(source, "Original1", "&Original", true);
    QAction* smoothed = item(source, "Smoothed1", "S&moothed", true);
    QAction* results = item(areaMenu, "Results1", "Results", true);
    command(areaMenu, "ResetTablePosition1", "Reset Table Position", false,
            [this] { ResetTablePosition1Click(); });
    command(areaMenu, "AreaLimits", "&Set Limits", false, [this] { AreaLimitsClick(); });

    // ---- The choices, their slots and the controls that show them
    using C = WindowChoices;
    // Each chain below ties a field of chosen_ to its settings slot, with the controls mirroring
    // the value and OnChange(draw) redrawing after a change. The lambdas capture h, a reference to
    // the member chosen_, so they stay valid as long as the window.
    Choices& h = chosen_;
    const auto draw = [this] { DrawFFT(); };
    // Spectrum type 1 is amplitude, 2 RMS and 3 power, shared by the buttons and the menu actions;
    // a stored value outside 1..3 is clamped into it.
    choices()
        .Value(h.FFTSpectrumType, w::SpectrumType, C::Clamped(1, 3))
        .Button(sbA, 1)
        .Button(sbR, 2)
        .Button(sbP, 3)
        .Action(amplitude, 1)
        .Action(rms, 2)
        .Action(power, 3)
        .OnChange(draw);
    // Kept as a reference so the loop below can bind menu action k to window k, the same value as
    // combo row k.
    C::Choice& window =
        choices()
            .Value(h.FFTWindowIndex, w::WindowIndex, C::Clamped(0, FftWindowCount - 1))
            .Combo(ComboBox1)
            .OnChange(draw);
    for (int k = 0; k < FftWindowCount; ++k)
        window.Action(windowItems[size_t(k)], k);
    // These three are held in chosen_ and their slots with no control in this window;
    // ComputeSpectra passes LogType and LogSpan on.
    choices().Value(h.LogType, w::LogType);
    choices().Flag(h.MeanRemoval, w::MeanRemoval);
    choices().Value(h.LogSpan, w::LogSpan);
    choices().Flag(h.ShowBars, w::ShowBars).Button(sbBarPlot).OnChange(draw);
    choices().Flag(h.ShowLine, w::ShowLine).Button(sbLinePlot).OnChange(draw);
    // Each Show item is checked only for its exact combination of bars and line. The four
    // combinations cover both flags, so exactly one item is checked at any time.
    choices().Indicator(bar, [&h] { return h.ShowBars && !h.ShowLine; });
    choices().Indicator(line, [&h] { return h.ShowLine && !h.ShowBars; });
    choices().Indicator(both, [&h] { return h.ShowBars && h.ShowLine; });
    choices().Indicator(none, [&h] { return !h.ShowBars && !h.ShowLine; });
    choices()
        .Flag(h.ShowAreas, common::SpectrumAreasShown, C::FlagRead::One)
        .Button(sbAreaPlot)
        .Action(areas)
        .OnChange(draw);
    choices().Flag(h.NormalizedUnits, w::NormalizedUnits).Button(sbNU).Action(units).OnChange(draw);
    choices()
        .Flag(h.SpectrumGrid, common::SpectrumGrid, C::FlagRead::One)
        .Action(grid1_)
        .WrittenOnChange()
        .OnChange(draw);
    choices()
        .Flag(h.Smoothing, w::Smoothing, C::FlagRead::One)
        .Button(sbSmootPlot)
        .Action(smooth)
        .OnChange(draw);
    choices()
        .Value(h.SmoothIndex, common::FFTSmoothingIndex, C::Checked(common::FFTSmoothingIndex))
        .Spin(SpinEdit1)
        .WrittenOnChange()
        .OnChange(draw);
    // Any stored value other than 1 reads as 0, the original spectrum: 2 or -1 both select
    // Original.
    choices()
        .Value(h.AreaSource, w::AreaSource, [](int64_t v) { return v == 1 ? 1 : 0; })
        .Combo(ComboCalc)
        .Action(original, 0)
        .Action(smoothed, 1)
        .OnChange(draw);
    choices()
        .Flag(h.ShowResults, w::ShowResults, C::FlagRead::One)
        .Button(sbRes)
        .Action(results)
        .OnChange(draw);
}

// ---- Choices

void TFFTAnForm::ReadAxisLimits()
{
    // Besides reading the limits, this resets the cursor-line slot to 0.
    const CommonRecord& c = CommonSettings;
    CommonSettings[common::SpectrumCursorLine] = 0;
    // The current axis limits in display units.
    namespace s = common::fftscale;
    // Slots in the order of the Y scale dialog's rows, twelve spectral rows and then frequency.
    // The loop gives FrequencyRow the frequency scale, so that slot must sit at that row.
    const AxisScaleSlots rows[TYScale3dForm::RowCount] = {
        s::RRIAmplitude, s::RRIRMS,      s::RRIPower, s::RRIAmplitudeNU, s::RRIRMSNU,
        s::RRIPowerNU,   s::BPAmplitude, s::BPRMS,    s::BPPower,        s::BPAmplitudeNU,
        s::BPRMSNU,      s::BPPowerNU,   s::Frequency};
    for (int i = 0; i < TYScale3dForm::RowCount; ++i) {
        // Limits are stored as scaled integers: frequency ×100 and densities ×100000. A stored
        // 4000 reads as 40.0 Hz, and a stored 250000 as a density of 2.5.
        const double scale = i == TYScale3dForm::FrequencyRow ? 100.0 : 100000.0;
        limits_[size_t(i)] = {double(c[rows[i].minimum]) / scale,
                              double(c[rows[i].maximum]) / scale};
    }
}

void TFFTAnForm::BringControlsInLine()
{
    const Choices& h = chosen_;
    // The scale slot is set to 1 on every call, whatever its earlier value.
    CommonSettings[w::Scale] = 1;
    // The grid item is greyed while band areas are shown.
    grid1_->setEnabled(!h.ShowAreas);
    // Area mode hides the read-out values.
    freqLabel->setVisible(!h.ShowAreas);
    SpectrumLabel->setVisible(!h.ShowAreas);
    bSpectrumLabel->setVisible(!h.ShowAreas);
    SmoothLabel->setVisible(!h.ShowAreas && h.Smoothing);
    bSmoothLabel->setVisible(!h.ShowAreas && h.Smoothing);
    // The captions of the hidden values go grey with them; the ratio
    // captions stay, their values are shown in every mode.
    for (QLabel* l : {Label17, Label7, Label6})
        l->setEnabled(!h.ShowAreas);
    Label9->setEnabled(!h.ShowAreas && h.Smoothing);
    Label8->setEnabled(!h.ShowAreas && h.Smoothing);
}

// Both flags go through choices() so their buttons and indicators follow, and the window redraws
// once after both are set.
void TFFTAnForm::SetShow(bool bars, bool line)
{
    choices().Set(chosen_.ShowBars, bars);
    choices().Set(chosen_.ShowLine, line);
    DrawFFT();
}

// ---- Pipeline

SpectralInput TFFTAnForm::MakeInput() const
{
    // The samples, the means of the range's readings (the denominators of
    // CCV) and the bridged samples, as the AR window takes them.
    SpectralInput in = SpectralInputOf(inputs().analysis, SelectedBPSetting());
    in.Edition = inputs().edition;
    in.Bands = inputs().bands;
    // The slot holds the normalised-units limit ×100000: 4000 gives 0.04 Hz. AreaLimitsClick reads
    // it the same way.
    in.NuLowLimit = double(CommonSettings[common::NuLowLimit]) / 100000.0;
    in.NormalizedUnits = chosen_.NormalizedUnits;
    return in;
}

// Reads the axis limits before computing, so ScaleAxes and fileInfo work from the current slots.
void TFFTAnForm::Compute(const WindowInputs& in)
{
    ReadAxisLimits();
    ComputeSpectra();
}

void TFFTAnForm::ComputeSpectra()
{
    // Copies the current choices and input into one parameter set. result_ is replaced whole, and
    // every Show step reads only it.
    FftParams p;
    p.Input = MakeInput();
    p.FFTSpectrumType = chosen_.FFTSpectrumType;
    p.FFTWindowIndex = chosen_.FFTWindowIndex;
    p.SmoothIndex = chosen_.SmoothIndex;
    p.AreaSource = chosen_.AreaSource;
    p.LogType = chosen_.LogType;
    p.LogSpan = chosen_.LogSpan;
    result_ = spectra_.Compute(p);
}

// The busy cursor lasts for this scope. Controls are aligned first, then the spectra are
// recomputed from the current choices, then everything is shown.
void TFFTAnForm::DrawFFT()
{
    platform::BusyCursor busy;
    BringControlsInLine();
    ComputeSpectra();
    Show();
}

void TFFTAnForm::Show()
{
    // Order matters: the series are filled before the axes are scaled and the read-out is reset,
    // and RedrawCharts comes last so one repaint shows all of it.
    BringControlsInLine();
    FillCharts();
    ScaleAxes();
    ShowRatios();
    KeepSidePanelWide();
    ShowResultsTables();
    // The read-out held values of the spectrum drawn before.
    ChartFFTMouseMove(nullptr, {});
    RedrawCharts();
}

void TFFTAnForm::FillCharts()
{
    const FftResult& r = result_;
    const Choices& h = chosen_;
    const int bp = SelectedBPSetting();
    const QString bpName = QString::fromLatin1(BPNames[size_t(bp)]);
    // Spectrum types 1..3 index SpectrumKinds at 0..2.
    const QString kind = QString::fromLatin1(SpectrumKinds[size_t(r.FFTSpectrumType - 1)]);
    auto fill = [&](const FftChannel& c, ChartSeriesSet& set) {
        // The shown values once per channel; every series takes its part.
        // A channel without a spectrum (no reading in its block) stays empty.
        const size_t n = r.Computable && c.Computable ? size_t(r.Length) : 0;
        // The smoothed line needs smoothing on, a smoothed range in the result and values in the
        // channel.
        const bool smoothedLine = h.Smoothing && r.SmoothCount > 0 && n > 0;
        // Smoothed band areas also need the smoothed values, even when the smoothed line itself is
        // off.
        const bool smoothedAreas = h.ShowAreas && r.AreaSource == 1;
        // Divided by the channel's base in normalised units; otherwise the
        // spectrum itself, not copied.
        std::vector<double> divided, dividedSmoothed;
        // Returns a view of values when no division is needed (a divisor of 1 or a count of 0);
        // otherwise it divides into own. With divisor 250, a value of 500 shows as 2. The views
        // point into the channel or into the local vectors, so they are valid only inside this
        // fill call.
        auto shownOf = [&](const std::vector<double>& values, std::vector<double>& own,
                           size_t count) {
            if (c.NuDivisor == 1 || count == 0)
                return std::span<const double>(values.data(), count);
            own.resize(count);
            for (size_t i = 0; i < count; ++i)
                own[i] = values[i] / c.NuDivisor;
            return std::span<const double>(own);
        };
        const std::span<const double> shown = shownOf(c.Spectrum, divided, n);
        const std::span<const double> smoothed =
            shownOf(c.Smoothed, dividedSmoothed, smoothedLine || smoothedAreas ? n : 0);
        const std::span<const double> f(r.Frequency.data(), n);
        // A hidden series gets empty data rather than being made invisible.
        set.bars->SetData(h.ShowBars ? f : std::span<const double>(),
                          h.ShowBars ? shown : std::span<const double>());
        set.line->SetData(h.ShowLine ? f : std::span<const double>(),
                          h.ShowLine ? shown : std::span<const double>());
        // Bars take 80% of the line spacing: a spacing of 0.004 Hz gives bars 0.0032 Hz wide.
        // There is no width to set for fewer than two lines.
        if (n > 1)
            set.bars->SetBarWidth(r.LineSpacing * 0.8);
        // The smoothed line over the lines the kernel fits.
        if (smoothedLine) {
            // The result's smoothed range SmoothFirst..SmoothFirst+SmoothCount has to lie within
            // the n lines for these subspans.
            const auto first = size_t(r.SmoothFirst), count = size_t(r.SmoothCount);
            set.smoothed->SetData(f.subspan(first, count), smoothed.subspan(first, count));
        } else {
            set.smoothed->Clear();
        }
        // The band areas: the lines each band took.
        const std::span<const double> areaValues = r.AreaSource == 1 ? smoothed : shown;
        for (int b = 0; b < BandCount; ++b) {
            ChartSeries* area = set.areas[size_t(b)];
            const BandLines& lines = c.Lines[size_t(b)];
            // An area is shown only when areas are on and its band is enabled in the window's band
            // limits.
            const bool on = h.ShowAreas && inputs().bands.BandEnabled[size_t(b)];
            area->SetVisible(on);
            // A band is cleared when it is off, took no lines, or reaches past the values. First
            // 100 with Count 30 over 120 values is cleared.
            if (!on || lines.Count <= 0 ||
                size_t(lines.First) + size_t(lines.Count) > areaValues.size()) {
                area->Clear();
                continue;
            }
            const auto first = size_t(lines.First), count = size_t(lines.Count);
            area->SetData(f.subspan(first, count), areaValues.subspan(first, count));
        }
    };
    // The same fill runs for both channels, each into its own series set.
    fill(r.RRI, rriSeries);
    fill(r.BP, bpSeries);

    // Titles.
    const QString sd = QStringLiteral(" SD");
    QString rriTitle;
    // In normalised units the axis reads, for example, "Normalized Power SD (n.u.)". Otherwise the
    // RRI unit follows the edition, milliseconds for edition 1 and seconds otherwise, and the
    // blood-pressure unit is always mmHg.
    if (h.NormalizedUnits)
        rriTitle = QStringLiteral("Normalized ") + kind + sd + QStringLiteral(" (n.u.)");
    else
        rriTitle = kind + sd + QStringLiteral(" (") +
                   QString::fromLatin1(SpectrumUnit(inputs().edition == 1 ? SignalUnit::Milliseconds
                                                                          : SignalUnit::Seconds,
                                                    r.FFTSpectrumType)) +
                   QStringLiteral(")");
    ChartFFT->SetAxisTitle(ChartAxisId::Left, rriTitle);
    Chart2->SetAxisTitle(
        ChartAxisId::Left,
        h.NormalizedUnits
            ? bpName + QStringLiteral(" Normalized ") + kind + sd + QStringLiteral(" (n.u.)")
            : bpName + QStringLiteral(" ") + kind + sd + QStringLiteral(" (") +
                  QString::fromLatin1(SpectrumUnit(SignalUnit::MmHg, r.FFTSpectrumType)) +
                  QStringLiteral(")"));
    const FftFileInfo info = fileInfo();
    // Only ChartFFT shows the title and file name. Chart2's foot carries the result line and the
    // channel's bridged-sample count.
    ChartFFT->SetTitle(Q(FftTitleLine(r, info)), Q(info.fileName));
    ChartFFT->SetTitleVisible(true);
    Chart2->SetTitleVisible(false);
    Chart2->SetFoot(FootWithBridged(FftFootLine(r), r.BP.BridgedSamples, r.FFTPoints));
    // Renamed on every draw because the selected channel can change, and SelectedBPChanged
    // redraws.
    Label12->setText(bpName);
    Label6->setText(bpName + QStringLiteral(" Sp. Density:"));
    Label8->setText(bpName + QStringLiteral(" Smoothed:"));
}

void TFFTAnForm::ScaleAxes()
{
    const Choices& h = chosen_;
    const CommonRecord& c = CommonSettings;
    // Frequency: automatic from 0 to the Nyquist frequency with ticks a tenth
    // of it apart, or the manual range in ten steps when it is one.
    const AxisLimits& f = limits_[TYScale3dForm::FrequencyRow];
    // Automatic when the slot is non-zero or the manual range is empty or inverted; min 0.5 with
    // max 0.5 falls back to automatic.
    const bool fAuto = c[common::fftscale::Frequency.automatic] != 0 || !(f.Minimum < f.Maximum);
    const double step = inputs().analysis.samples.step;
    // A sample step of 0.25 s gives a 2 Hz Nyquist limit with ticks every 0.2 Hz; a step of zero
    // or less gives 0..1.
    const double nyquist = step > 0 ? 0.5 / step : 1.0;
    for (Chart* chart : {ChartFFT, Chart2}) {
        if (fAuto)
            chart->SetAxisLimits(ChartAxisId::Bottom, 0, nyquist, nyquist / 10);
        else
            ApplyAxisRow(chart, ChartAxisId::Bottom, false, f, 10);
        chart->SetGridVisible(ChartAxisId::Left, h.SpectrumGrid);
        chart->SetGridVisible(ChartAxisId::Bottom, h.SpectrumGrid);
    }
    namespace s = common::fftscale;
    // The twelve spectral rows, without frequency, indexed by SpectralRow from the channel,
    // spectrum type and unit choice.
    const AxisScaleSlots rows[TYScale3dForm::FrequencyRow] = {
        s::RRIAmplitude, s::RRIRMS, s::RRIPower, s::RRIAmplitudeNU, s::RRIRMSNU, s::RRIPowerNU,
        s::BPAmplitude,  s::BPRMS,  s::BPPower,  s::BPAmplitudeNU,  s::BPRMSNU,  s::BPPowerNU};
    // The density axes: automatic, or the row's limits in five steps.
    Chart* const charts[2] = {ChartFFT, Chart2};
    const FftChannel* const channels[2] = {&result_.RRI, &result_.BP};
    for (int ch = 0; ch < 2; ++ch) {
        const auto row = TYScale3dForm::SpectralRow(ch, result_.FFTSpectrumType, h.NormalizedUnits);
        // A channel with no spectrum gets a fixed 0..1 axis instead of its row's limits.
        if (!channels[ch]->Computable)
            charts[ch]->SetAxisLimits(ChartAxisId::Left, 0, 1);
        else
            ApplyDensityAxis(charts[ch], c[rows[row].automatic] != 0, limits_[size_t(row)]);
    }
}

void TFFTAnForm::ShowRatios()
{
    // Every computation rewrites both panels: a value that cannot be
    // computed reads n/a, so nothing of an earlier computation stays.
    auto put = [](const SpectralRatios& q, QLabel* lfhf, QLabel* ccvlf, QLabel* ccvhf,
                  QLabel* lfShare, QLabel* hfShare) {
        // Three decimals for each ratio, written in the panel's caption order through the label
        // arguments.
        lfhf->setText(FixedText(q.LFHF, 3));
        lfShare->setText(FixedText(q.LFShare, 3));
        hfShare->setText(FixedText(q.HFShare, 3));
        ccvhf->setText(FixedText(q.CCVHF, 3));
        ccvlf->setText(FixedText(q.CCVLF, 3));
    };
    put(result_.RRI.Ratios, LabelLFHF, LabelCCVLF2, LabelCCVHF2, Label13, Label19);
    put(result_.BP.Ratios, LabelLFHF1, LabelCCVLF, LabelCCVHF, Label27, Label26);
}

void TFFTAnForm::FillTable(TStringAlignGrid* grid, const FftChannel& c)
{
    // The grid decides only the spacing of the absolute-power heading.
    const bool bp = grid == BPStringAlignGrid;
    const QStringList head = {QString(),
                              QStringLiteral("  Range (Hz) "),
                              QStringLiteral(" max Freq. (Hz)"),
                              bp ? QStringLiteral(" Power (abs.) ")
                                 : QStringLiteral(" Power (abs.)"),
                              QStringLiteral(" Power (n.u.) "),
                              QStringLiteral("      %       ")};
    // One row per enabled band, plus the header and Total: three enabled bands give five rows.
    int n = 0;
    for (bool on : inputs().bands.BandEnabled)
        n += on ? 1 : 0;
    grid->setRowCount(n + 2);
    // Column 0 of the header row is left untouched.
    for (int col = 1; col < 6; ++col)
        grid->SetCell(0, col, head[col]);
    // A zero total leaves no value to show: the cells are emptied.
    const bool values = c.BandPowerAbsTotal != 0;
    int row = 1;
    for (int b = 0; b < BandCount; ++b) {
        const auto i = size_t(b);
        if (!inputs().bands.BandEnabled[i])
            continue;
        grid->SetCell(row, 0, QString::fromLatin1(Bands[i].name));
        if (values) {
            grid->SetCell(row, 1,
                          FixedText(inputs().bands.BandMin[i], 3) + QStringLiteral("-") +
                              FixedText(inputs().bands.BandMax[i], 3));
            grid->SetCell(row, 2, FixedText(c.BandPeakFreq[i], 3));
            grid->SetCell(row, 3, FixedText(c.BandPowerAbs[i], 3));
            grid->SetCell(row, 4, FixedText(c.BandPowerNU[i], 3));
            // The share comes from the channel's Percent, shown with two decimals.
            grid->SetCell(row, 5, FixedText(c.Percent(b), 2));
        } else {
            for (int col = 1; col < 6; ++col)
                grid->SetCell(row, col, QString());
        }
        ++row;
    }
    grid->SetCell(row, 0, QStringLiteral("Total"));
    grid->SetCell(row, 1, QString());
    grid->SetCell(row, 2, QString());
    grid->SetCell(row, 3, values ? FixedText(c.BandPowerAbsTotal, 3) : QString());
    grid->SetCell(row, 4, values ? FixedText(c.BandPowerNUTotal, 3) : QString());
    // The Total share is blank without values, 100 for a computable channel and n/a otherwise.
    grid->SetCell(row, 5,
                  !values        ? QString()
                  : c.Computable ? QStringLiteral("100")
                                 : QStringLiteral("n/a"));
    // Sized to the new contents before PlaceTables positions it.
    FitResultTable(grid);
}

void TFFTAnForm::ShowResultsTables()
{
    // Both tables are refilled even while hidden, so showing them later needs no recomputation.
    FillTable(FFTStringGrid, result_.RRI);
    FillTable(BPStringAlignGrid, result_.BP);
    FFTStringGrid->setVisible(chosen_.ShowResults);
    BPStringAlignGrid->setVisible(chosen_.ShowResults);
    PlaceTables();
}

void TFFTAnForm::ApplyProfile()
{
    // Re-reads the limits and takes colours, pen widths and fill patterns from the current
    // desktop's profile; drawing is left to ProfileApplied.
    ReadAxisLimits();
    const ProfileRecord& p = DesktopSettings[ValidDesktop(CurrentDesktop)];
    auto colour = [&p](const ProfileSlot& s) { return ColorFromSetting(ColorSetting(p[s])); };
    Chart2->SetFootColor(colour(fft::FootColour));
    for (ChartSeriesSet* set : {&rriSeries, &bpSeries}) {
        set->bars->SetColor(colour(fft::BarColour));
        set->line->SetColor(colour(fft::LineColour));
        // A profile value of 1 gives a two-pixel line; any other value gives one pixel.
        set->line->SetPenWidth(p[fft::WiderLine] == 1 ? 2 : 1);
        set->smoothed->SetColor(colour(fft::SmoothedColour));
        set->smoothed->SetPenWidth(p[fft::WiderSmoothed] == 1 ? 2 : 1);
        for (int b = 0; b < BandCount; ++b) {
            ChartSeries* area = set->areas[size_t(b)];
            // Each band area takes its own profile colour and pattern, the same on both charts.
            area->SetColor(colour(fft::AreaColours[size_t(b)]));
            area->SetBrushStyle(ProfilePattern(p[fft::AreaPatterns[size_t(b)]]));
        }
    }
}

void TFFTAnForm::ProfileApplied()
{
    // Redraws so the new profile shows.
    DrawFFT();
}

void TFFTAnForm::SelectedBPChanged()
{
    // Redraws for the new channel's spectrum, titles and labels.
    DrawFFT();
}

// ---- Commands

void TFFTAnForm::YAxisScaleClick()
{
    TYScale3dForm* dialog = YScale3dForm(window());
    // The dialog shows millisecond units for edition 1 and second units otherwise, and works on
    // limits_ and the settings directly.
    dialog->ShowUnits(inputs().edition == 1);
    dialog->Run(limits_, CommonSettings);
    DrawFFT(); // also after Cancel
}

void TFFTAnForm::AreaLimitsClick()
{
    // The limit is read from its scaled slot. The band copy is edited by RunAreaLimits and applied
    // with SetBandLimits in every case; after Cancel it still holds the bands from before, so
    // applying it changes nothing.
    double nuLowLimit = double(CommonSettings[common::NuLowLimit]) / 100000.0;
    TBandLimits bands = inputs().bands;
    RunAreaLimits(window(), bands, nuLowLimit);
    SetBandLimits(bands);
    DrawFFT();
}

void TFFTAnForm::SeyIndex1Click()
{
    // Only an answer updates the index, and it is kept at least 1 (an entry of 0 becomes 1); the
    // window redraws either way.
    if (const std::optional<int> v =
            AskIndex(window(), chosen_.SmoothIndex, QStringLiteral("Smooth Index"),
                     QStringLiteral("Index"))) {
        choices().Set(chosen_.SmoothIndex, std::max(*v, 1));
    }
    DrawFFT();
}

void TFFTAnForm::LayOut()
{
    const QSize size = client()->size();
    const int panelWidth = SidePanelWidth();
    // The charts take the client width less 20 pixels and the panel, at least 100: an 800-pixel
    // client with a 180-pixel panel gives 610.
    const int width = std::max(size.width() - 10 - panelWidth - 10, 100);
    const int height = std::max(size.height() / 2, 60);
    ChartFFT->setGeometry(1, 0, width, height);
    // Chart2 starts one pixel higher and is one pixel taller, so the two charts overlap by a
    // pixel.
    Chart2->setGeometry(1, height - 1, width, height + 1);
    // The panel is at least 400 pixels tall, even in a shorter client.
    Panel3->setGeometry(width + 10, 0, panelWidth, std::max(size.height(), 400));
    PlaceTables();
}

void TFFTAnForm::PlaceTables()
{
    // The tables' vertical offsets come from the client height: 800 pixels gives 50 for the RRI
    // table and 20 for the blood-pressure table.
    const int h = client()->height();
    PlaceResultTable(FFTStringGrid, h / 16);
    PlaceResultTable(BPStringAlignGrid, h / 40);
}

void TFFTAnForm::ResetTablePosition1Click()
{
    // By the screen, not the window: the tables may land elsewhere than a
    // resize puts them.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 1024×768 when there is no primary screen.
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    // Both tables are centred horizontally, with the RRI table 20 pixels below the other's top. On
    // a 1920×1080 screen they sit at y 47 and 27.
    FFTStringGrid->move(size.width() / 2 - FFTStringGrid->width() / 2, size.height() / 40 + 20);
    BPStringAlignGrid->move(size.width() / 2 - BPStringAlignGrid->width() / 2, size.height() / 40);
    // The new positions go to the slots that BuildCharts reads when placing the tables.
    CommonSettings[w::RRITableLeft] = FFTStringGrid->x();
    CommonSettings[w::RRITableTop] = FFTStringGrid->y();
    CommonSettings[w::BPTableLeft] = BPStringAlignGrid->x();
    CommonSettings[w::BPTableTop] = BPStringAlignGrid->y();
}

void TFFTAnForm::ChartFFTMouseMove(Chart* chart, const QPoint& pos)
{
    // The cursor line is cleared first; it is drawn again only while the pointer is inside a plot.
    ShowCursorLine(std::nullopt, {});
    QLabel* const values[5] = {freqLabel, SpectrumLabel, SmoothLabel, bSpectrumLabel, bSmoothLabel};
    // A null chart, which Show passes, or a point outside the plot resets every read-out to
    // "cursor".
    if (!chart || !chart->PlotRect().contains(pos)) {
        for (QLabel* l : values)
            l->setText(QStringLiteral("cursor"));
        return;
    }
    const ProfileRecord& p = DesktopSettings[ValidDesktop(CurrentDesktop)];
    // The cursor and plot background colours are XORed, so the line differs from the plot
    // background.
    const QColor pen =
        ColorFromSetting(ColorSetting(p[fft::Look.cursor]) ^ ColorSetting(p[fft::Look.plotBack]));
    ShowCursorLine(pos.x(), pen);

    const FftResult& r = result_;
    // The frequency is read from ChartFFT's axis even over Chart2; ScaleAxes gives both charts the
    // same frequency limits.
    const double f = ChartFFT->PixelToValue(ChartAxisId::Bottom, pos.x());
    freqLabel->setText(FixedText(f, 3));
    const double span = r.Calibration.FrequencySpan, start = r.Calibration.StartFrequency;
    const int length = r.Computable ? r.Length : 0;
    const int K = r.SmoothIndex;
    // Line and smoothed value at f; 0 beyond the spectrum.
    auto at = [&](const FftChannel& c, bool smoothed) {
        if (length == 0 || !(span > 0) || f > span)
            return 0.0;
        // The line index scales the frequency over the span: start 0, span 2 Hz, 512 lines and f =
        // 0.5 Hz give 128.
        const double idx = (f - start) * length / span;
        if (!smoothed) {
            const auto k = static_cast<long long>(std::trunc(idx));
            return k >= 0 && k < length ? c.Shown(size_t(k)) : 0.0;
        }
        const auto k = static_cast<long long>(std::trunc(idx - K));
        return k >= 0 && k < length - 2 * K ? c.ShownSmoothed(size_t(k + K)) : 0.0;
    };
    SpectrumLabel->setText(FixedText(at(r.RRI, false), 6));
    bSpectrumLabel->setText(FixedText(at(r.BP, false), 6));
    // Without smoothing these labels keep their earlier text; BringControlsInLine hides them in
    // that case.
    if (chosen_.Smoothing) {
        SmoothLabel->setText(FixedText(at(r.RRI, true), 6));
        bSmoothLabel->setText(FixedText(at(r.BP, true), 6));
    }
}

// ---- Results

FftFileInfo TFFTAnForm::fileInfo() const
{
    const WindowInputs& in = inputs();
    // Gathers what the title, results text and report need from the inputs, the choices and
    // limits_. Automatic frequency is recorded only when the slot is exactly 1.
    FftFileInfo info;
    info.fileName = in.recording.fileName;
    info.rangeStart = in.analysis.range.rangeStart;
    info.sampleStep = in.analysis.samples.step;
    info.selectedBP = SelectedBPSetting();
    info.normalizedUnits = chosen_.NormalizedUnits;
    info.bands = inputs().bands;
    const AxisLimits& f = limits_[TYScale3dForm::FrequencyRow];
    info.frequencyAutomatic = CommonSettings[common::fftscale::Frequency.automatic] == 1;
    info.frequencyMin = f.Minimum;
    info.frequencyMax = f.Maximum;
    info.edition = inputs().edition;
    return info;
}

std::string TFFTAnForm::ResultsText(int filterIndex)
{
    // The text is built from the current result and file info.
    return FftResultsText(result_, fileInfo(), filterIndex);
}

int TFFTAnForm::ResultsFilterIndex() const
{
    // A stored filter outside 1..3 is clamped: 0 reads as 1, and 7 as 3.
    return int(std::clamp<int64_t>(CommonSettings[w::ResultsFilter], 1, 3));
}

void TFFTAnForm::ResultsFilterChosen(int filterIndex)
{
    // Stored as given; ResultsFilterIndex clamps it when read back.
    CommonSettings[w::ResultsFilter] = filterIndex;
}

platform::ReportForm TFFTAnForm::FillReport(platform::ReportPaper paper)
{
    FFTAnQRContent content;
    // The content points to this window's result and charts rather than holding copies of them.
    content.result = &result_;
    content.info = fileInfo();
    content.rriChart = ChartFFT;
    content.bpChart = Chart2;
    content.logo = ReportLogo();
    return FFTAnQRForm(content, paper);
}

void RegisterFFTWindow(QWidget* owner)
{
    // Creates the three shared dialogs with owner as their owner before any window uses them, then
    // registers a factory that makes each FFT window without a parent.
    YScale3dForm(owner);
    AreaDlgForm(owner);
    SmDlgForm(owner);
    RegisterAnalysisWindow(AnalysisKind::FFT, [] { return new TFFTAnForm; });
}

} // namespace qen
