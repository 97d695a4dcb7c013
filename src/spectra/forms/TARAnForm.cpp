/*
 * Shows the autoregressive spectrum of the RRI and blood-pressure series: it builds its toolbar,
 * menus, side panel, two charts with one area series per band and a results table on each chart,
 * and binds each choice to its settings slot and controls. A change to any choice calls Redo,
 * which runs Compute (ComputeArSpectrum on the window's inputs into result_) and then Show. Show
 * fills the series, the axes through ApplyAxes, the tables, the ratio labels and the cursor
 * labels, then lays the window out. ReadSettings turns the stored axis limits and NU low limit
 * into display units; the commands run their dialogs and then Redo. result_ also feeds the results
 * file and the report.
 */
#include "spectra/forms/TARAnForm.h"

#include <algorithm>

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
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
#include "settings/ProfileSlots.h"
#include "spectra/forms/ARQR.h"
#include "spectra/forms/TAreaDlgForm.h"
#include "spectra/forms/TSmDlgForm.h"
#include "state/SettingsSlots.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ColorFromSetting;
using platform::TStringAlignGrid;

namespace
{

// The RRI colour of the ratio panel and results table; MoneyGreen below is the blood-pressure
// colour.
const QColor LightYellow(255, 255, 176);
const QColor MoneyGreen(192, 220, 192);
constexpr int TableRowHeight = 18;
// The slots of the Axis Scale rows, in the dialog's row order.
constexpr AxisScaleSlots ScaleRows[TYScARForm::RowCount] = {
    common::arscale::Frequency, common::arscale::RRI, common::arscale::RRINU, common::arscale::BP,
    common::arscale::BPNU};

// Profile page 8 and the "AR" names of the chart commands.
AnalysisWindowSpec ARSpec()
{
    return SpectrumWindowSpec(AnalysisKind::AR, QStringLiteral("Autoregressive Spectrum"), 8,
                              &ar::Look, QStringLiteral("AR"));
}

} // namespace

// The parts are made in this order: toolbar, menus, side panel, charts, tables, choices and
// finally the settings.
TARAnForm::TARAnForm(QWidget* parent) : TSpectrumWindow(ARSpec(), parent)
{
    setObjectName(QStringLiteral("ARAnForm"));

    // ---- Toolbar
    QToolButton* scale = AddOwnToolButton("sbYscale", "Y", "Axis Scale", false);
    connect(scale, &QToolButton::clicked, this, &TARAnForm::YAxisScaleClick);
    // The NU, Area and Res buttons get no handler here: the choices below bind them to their
    // settings.
    QToolButton* nu = AddOwnToolButton("sbNU", "NU", "Units - Absolute/Normalized", true);
    QToolButton* limits = AddOwnToolButton("SpeedButton9", "Lim", "Area Limits", false);
    connect(limits, &QToolButton::clicked, this, &TARAnForm::AreaLimitsClick);
    QToolButton* area = AddOwnToolButton("sbAreaPlot", "Area", "Area", true);
    QToolButton* results = AddOwnToolButton("sbResults", "Res", "Show Results", true);
    // The order given is the order on the toolbar, left to right, followed by the SP..PP buttons.
    LineUpToolbar({scale, nu, limits, area, results});

    // ---- Menus: Graph, Order, Area
    QMenu* graph = AddOwnMenu(QStringLiteral("&Graph"), QStringLiteral("Graph1"));
    QAction* units = graph->addAction(QStringLiteral("&Normalized Units"));
    units->setObjectName(QStringLiteral("Units1"));
    units->setCheckable(true);
    QAction* axisScale = graph->addAction(QStringLiteral("&Axis Scale"));
    axisScale->setObjectName(QStringLiteral("YAxisScale1"));
    connect(axisScale, &QAction::triggered, this, &TARAnForm::YAxisScaleClick);
    QAction* grid = graph->addAction(QStringLiteral("Grid"));
    grid->setObjectName(QStringLiteral("Grid1"));
    grid->setCheckable(true);

    QMenu* areaMenu = AddOwnMenu(QStringLiteral("&Area"), QStringLiteral("Area1"));
    // Order is an action of the menu bar itself, inserted just before the Area menu, not an item
    // of a menu.
    auto* order = new QAction(QStringLiteral("Order"), menuBar());
    order->setObjectName(QStringLiteral("FFT2"));
    menuBar()->insertAction(areaMenu->menuAction(), order);
    connect(order, &QAction::triggered, this, &TARAnForm::SeyIndex1Click);
    QAction* view = areaMenu->addAction(QStringLiteral("&Show"));
    view->setObjectName(QStringLiteral("View2"));
    view->setCheckable(true);
    QAction* res = areaMenu->addAction(QStringLiteral("&Results"));
    res->setObjectName(QStringLiteral("Results1"));
    res->setCheckable(true);
    QAction* reset = areaMenu->addAction(QStringLiteral("Reset &Table Position"));
    reset->setObjectName(QStringLiteral("ResetTablePosition1"));
    connect(reset, &QAction::triggered, this, &TARAnForm::ResetTablePosition1Click);
    QAction* setLimits = areaMenu->addAction(QStringLiteral("&Set Limits"));
    setLimits->setObjectName(QStringLiteral("AreaLimits"));
    connect(setLimits, &QAction::triggered, this, &TARAnForm::AreaLimitsClick);

    // ---- Side panel
    NewSidePanel();
    QVBoxLayout* side = sideLayout();
    AddSideLabel("Label6", QStringLiteral("Autoregressive"), true);
    AddSideLabel("Label17", QStringLiteral("Model Order:"));
    // Allowed 1 to ARMaxModelOrder and starting at 10, until the ModelOrder choice sets it from
    // its slot.
    SpinEdit1 = new QSpinBox(Panel3);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setToolTip(QStringLiteral("AR Model Order"));
    SpinEdit1->setRange(1, ARMaxModelOrder);
    SpinEdit1->setValue(10);
    // Stepped only: its text cannot be typed.
    if (auto* text = SpinEdit1->findChild<QLineEdit*>())
        text->setReadOnly(true);
    side->addWidget(SpinEdit1);

    // Both panels use these captions; their order matches the order of the values written by
    // FillRatios.
    const std::array<const char*, 5> captions = {
        "LF/HF:", "CCVLF:", "CCVHF:", "lf / (lf+hf):", "hf / (lf+hf):"};
    AddSideLabel("Label8", QStringLiteral("RRI"), true);
    const RatioPanel rri = AddRatioPanel(
        "Panel8", LightYellow, captions, {"Label18", "Label19", "Label22", "Label7", "Label11"},
        {"LabelLFHF", "LabelCCVLF2", "LabelCCVHF2", "Label10", "Label12"});
    // The value labels are kept under their own names, in caption order, for FillRatios and the
    // report.
    Panel8 = rri.panel;
    LabelLFHF = rri.values[0];
    LabelCCVLF2 = rri.values[1];
    LabelCCVHF2 = rri.values[2];
    Label10 = rri.values[3];
    Label12 = rri.values[4];
    // Kept so that Show can replace "SBP" with the name of the selected blood-pressure series.
    Label9 = AddSideLabel("Label9", QStringLiteral("SBP"), true);
    const RatioPanel bp = AddRatioPanel(
        "Panel10", MoneyGreen, captions, {"Label23", "Label26", "Label28", "Label13", "Label14"},
        {"LabelLFHF1", "LabelCCVLF", "LabelCCVHF", "Label15", "Label16"});
    Panel10 = bp.panel;
    LabelLFHF1 = bp.values[0];
    LabelCCVLF = bp.values[1];
    LabelCCVHF = bp.values[2];
    Label15 = bp.values[3];
    Label16 = bp.values[4];
    AddSideLabel("Label24", QStringLiteral("Cursor Position"), true);
    AddSideLabel("Label1", QStringLiteral("RRI Sp. Density"));
    // "cursor" is what CursorAt writes back whenever the pointer is outside a plot area.
    spectrumlabel = AddSideLabel("spectrumlabel", QStringLiteral("cursor"));
    Label2 = AddSideLabel("Label2", QStringLiteral("SBP Sp. Density:"));
    Label4 = AddSideLabel("Label4", QStringLiteral("cursor"));
    AddSideLabel("Label3", QStringLiteral("Frequency"));
    freqlabel = AddSideLabel("freqlabel", QStringLiteral("cursor"));
    // The stretch holds every control at the top of a taller panel.
    side->addStretch();

    // ---- Charts
    auto makeChart = [&](const char* name, platform::ChartSeries*& line,
                         std::array<platform::ChartSeries*, BandCount>& areas,
                         const char* const lineName, const char* BandAreaNames::*areaName) {
        Chart* chart = NewSpectrumChart(name);
        // With zoom and pan off, mouse moves over the chart only drive the cursor line.
        chart->SetMouseZoomPan(false);
        chart->SetAxisSizes(ChartAxisId::Left, 40, 10);
        // Areas first: the spectrum line stands over them.
        for (int b = 0; b < BandCount; ++b) {
            // areaName picks the RRI or the blood-pressure name of band b's areas from Bands, so
            // one lambda makes both charts.
            areas[size_t(b)] =
                &chart->AddSeries(platform::SeriesKind::Area,
                                  QString::fromLatin1(Bands[size_t(b)].arAreas.*areaName));
            // Hidden until Show knows whether the band is enabled, shown and has lines.
            areas[size_t(b)]->SetVisible(false);
        }
        line = &chart->AddSeries(platform::SeriesKind::Line, QString::fromLatin1(lineName));
        return chart;
    };
    // ChartAR is made first and so fills the first cursor-line slot; Chart2 fills the second.
    ChartAR = makeChart("ChartAR", Series1, RRIAreas, "Series1", &BandAreaNames::rri);
    ChartAR->SetTitleVisible(true);
    Chart2 = makeChart("Chart2", Series6, BPAreas, "Series6", &BandAreaNames::bp);
    Chart2->SetTitleVisible(false);

    // The first column has no head; FillTable writes the same five heads again each time it fills
    // a table.
    const QStringList heads = {QString(),
                               QStringLiteral("  Range (Hz) "),
                               QStringLiteral(" max Freq. (Hz)"),
                               QStringLiteral(" Power "),
                               QStringLiteral(" Power (n.u.) "),
                               QStringLiteral("      %       ")};
    ARStringGrid = NewResultTable(ChartAR, "ARStringGrid", LightYellow, heads,
                                  common::ar::RRITableLeft, common::ar::RRITableTop);
    BPStringGrid = NewResultTable(Chart2, "BPStringGrid", MoneyGreen, heads,
                                  common::ar::BPTableLeft, common::ar::BPTableTop);

    // ---- The choices, their slots and the controls that show them
    using C = WindowChoices;
    // Every choice below recomputes the spectrum and redraws the window when it changes.
    const auto redo = [this] { Redo(); };
    choices()
        .Flag(ShowAreas, common::SpectrumAreasShown, C::FlagRead::One)
        .Button(area)
        .Action(view)
        .OnChange(redo);
    choices()
        .Flag(NormalizedUnits, common::ar::NormalizedUnits)
        .Button(nu)
        .Action(units)
        .OnChange(redo);
    choices()
        .Flag(SpectrumGrid, common::SpectrumGrid, C::FlagRead::One)
        .Action(grid)
        .WrittenOnChange()
        .OnChange(redo);
    choices()
        .Flag(ShowResults, common::ar::ResultsShown, C::FlagRead::One)
        .Button(results)
        .Action(res)
        .OnChange(redo);
    // The spin edit holds the order to its range; the bounded value is kept.
    choices()
        .Value(ModelOrder, common::ARModelOrder, C::Clamped(1, ARMaxModelOrder))
        .Spin(SpinEdit1)
        .OnChange(redo);
    // Runs after the choices are bound, so that all settings of the window are in place before the
    // first Redo.
    ReadSettings();
}

// ---- Settings besides the choices

void TARAnForm::ReadSettings()
{
    // The current axis limits in display units.
    const CommonRecord& c = CommonSettings;
    for (int i = 0; i < TYScARForm::RowCount; ++i) {
        // The frequency limits are stored in hundredths and the density limits in 1e-5: a stored
        // 250 is 2.5 Hz, a stored 150000 is a density of 1.5.
        const double scale = i == TYScARForm::FrequencyRow ? 100.0 : 100000.0;
        limits_[size_t(i)] = {double(c[ScaleRows[i].minimum]) / scale,
                              double(c[ScaleRows[i].maximum]) / scale};
    }
    // The NU low limit uses the density scale: a stored 5000 gives 0.05.
    NuLowLimit = double(CommonSettings[common::NuLowLimit]) / 100000.0;
    // The stored cursor line is set back to 0 each time the settings are read.
    CommonSettings[common::SpectrumCursorLine] = 0;
}

// ---- Pipeline

void TARAnForm::Compute(const WindowInputs& in)
{
    // The samples and the means of the range's readings (the denominators
    // of CCV), as the FFT window takes them.
    ArParams p;
    // The input of the selected blood-pressure series; edition, bands, NU low limit and units are
    // then set from the window's own state.
    p.Input = SpectralInputOf(in.analysis, SelectedBPSetting());
    p.Input.Edition = in.edition;
    p.Input.Bands = in.bands;
    p.Input.NuLowLimit = NuLowLimit;
    p.Input.NormalizedUnits = NormalizedUnits;
    p.ModelOrder = ModelOrder;
    result_ = ComputeArSpectrum(p);
    // Kept for fileInfo, so the results file and report name the range that was computed.
    rangeStart_ = in.analysis.range.rangeStart;
}

void TARAnForm::Redo()
{
    Compute(inputs());
    Show();
}

void TARAnForm::Show()
{
    const ArResult& r = result_;
    // k is the number of grid points the line is drawn over.
    const auto k = size_t(r.GridPoints);
    // The line runs over the computed grid; a band may reach past it (up to
    // 5 Hz in the standard edition), so its area takes the whole grid.
    const std::span<const double> freq(r.Frequency);
    const QString bpName = QString::fromLatin1(BPNames[size_t(SelectedBPSetting())]);
    auto fill = [&](platform::ChartSeries* line,
                    const std::array<platform::ChartSeries*, BandCount>& areas,
                    const ArChannel& ch) {
        // Only indices present in both the spectrum and the frequency grid are taken.
        std::vector<double> shown(std::min(ch.Psd.size(), freq.size()));
        for (size_t i = 0; i < shown.size(); ++i)
            shown[i] = ch.Shown(i);
        // A channel without a spectrum (no reading in its block) stays empty.
        if (ch.Computable)
            line->SetData(freq.first(std::min(k, shown.size())),
                          std::span<const double>(shown).first(std::min(k, shown.size())));
        else
            line->Clear();
        for (int b = 0; b < BandCount; ++b) {
            platform::ChartSeries* a = areas[size_t(b)];
            const BandLines lines = ch.Lines[size_t(b)];
            // A band's lines must lie inside the shown values: First 40 and Count 60 need at least
            // 100 of them.
            const bool has = ch.Computable && lines.Count > 0 &&
                             size_t(lines.First) + size_t(lines.Count) <= shown.size();
            if (has) {
                const auto first = size_t(lines.First), count = size_t(lines.Count);
                a->SetData(freq.subspan(first, count),
                           std::span<const double>(shown).subspan(first, count));
            } else {
                a->Clear();
            }
            // An area shows only when areas are switched on, its band is enabled and it has data.
            a->SetVisible(ShowAreas && inputs().bands.BandEnabled[size_t(b)] && has);
        }
    };
    fill(Series1, RRIAreas, r.RRI);
    fill(Series6, BPAreas, r.BP);

    // Edition 1 shows the RRI density in ms*ms/Hz, the others in s*s/Hz.
    const bool qz = inputs().edition == 1;
    ChartAR->SetAxisTitle(ChartAxisId::Left, NormalizedUnits ? QStringLiteral("RRI Normalized PSD")
                                             : qz            ? QStringLiteral("RRI PSD (ms*ms/Hz)")
                                                             : QStringLiteral("RRI PSD (s*s/Hz)"));
    Chart2->SetAxisTitle(ChartAxisId::Left, NormalizedUnits
                                                ? bpName + QStringLiteral(" Normalized PSD")
                                                : bpName + QStringLiteral(" PSD (mmHg*mmHg/Hz)"));
    Label2->setText(bpName + QStringLiteral(" Sp. Density:"));
    const ArFileInfo info = fileInfo();
    // mid(3) drops the first three characters of the title line.
    ChartAR->SetTitle(Q(ArTitleLine(r, info)).mid(3), // without the "RR " of the file
                      Q(info.fileName));
    // The BP foot counts bridged samples against the AR points of the block.
    Chart2->SetFoot(FootWithBridged(ArOrderLine(r), r.BP.BridgedSamples, r.ARPoints));
    // The spin edit shows the order fitted: a block of n samples allows n - 1.
    if (r.ModelOrder != ModelOrder && r.OrderCapped)
        choices().Set(ModelOrder, r.ModelOrder);

    // The axes are set before RedrawCharts, which lines up the plot areas for the new tick labels.
    ApplyAxes();
    RedrawCharts();

    ARStringGrid->setVisible(ShowResults);
    BPStringGrid->setVisible(ShowResults);
    FillTable(ARStringGrid, r.RRI);
    FillTable(BPStringGrid, r.BP);
    FillRatios(r.RRI, {LabelLFHF, LabelCCVLF2, LabelCCVHF2, Label10, Label12});
    FillRatios(r.BP, {LabelLFHF1, LabelCCVLF, LabelCCVHF, Label15, Label16});
    Label9->setText(bpName);
    // Clears the cursor line and its labels: values read before the new spectrum would be out of
    // date.
    CursorAt(nullptr, {});
    // Places the tables again, now that FitResultTable may have changed their sizes.
    LayOut();
}

void TARAnForm::ApplyAxes()
{
    const CommonRecord& c = CommonSettings;
    // The frequency axis: automatic in 0.1 Hz steps (0.5 Hz in the QZ
    // edition) up to the computed grid, or the limits in ten steps.
    const double step = inputs().analysis.samples.step;
    // The last grid frequency, or 1.0 when no grid was computed.
    const double top =
        result_.GridPoints > 0 ? result_.Frequency[size_t(result_.GridPoints - 1)] : 1.0;
    const AxisLimits& f = limits_[TYScARForm::FrequencyRow];
    // Automatic when the stored flag says so or the limits give no range; the same axis goes to
    // both charts.
    const bool fAuto = c[common::arscale::Frequency.automatic] != 0 || !(f.Minimum < f.Maximum);
    for (Chart* chart : {ChartAR, Chart2}) {
        if (fAuto)
            chart->SetAxisLimits(ChartAxisId::Bottom, 0, top, step > 0 ? 0.5 / step / 10 : 0);
        else
            chart->SetAxisLimits(ChartAxisId::Bottom, f.Minimum, f.Maximum,
                                 (f.Maximum - f.Minimum) / 10);
        for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
            chart->SetGridVisible(axis, SpectrumGrid);
    }
    // The density axes: the row of the units shown, automatic or its limits
    // in five steps; without a spectrum they stay 0..1.
    auto density = [&](Chart* chart, const ArChannel& ch, int absoluteRow, int nuRow) {
        // The Axis Scale row follows the units shown: the NU row in normalized units, the absolute
        // row otherwise.
        const int row = NormalizedUnits ? nuRow : absoluteRow;
        // A channel without a spectrum keeps its density axis at 0..1, whatever its row says.
        if (!ch.Computable)
            chart->SetAxisLimits(ChartAxisId::Left, 0, 1);
        else
            ApplyDensityAxis(chart, c[ScaleRows[row].automatic] != 0, limits_[size_t(row)]);
    };
    density(ChartAR, result_.RRI, TYScARForm::RRIRow, TYScARForm::RRINURow);
    density(Chart2, result_.BP, TYScARForm::BPRow, TYScARForm::BPNURow);
}

void TARAnForm::FillTable(TStringAlignGrid* grid, const ArChannel& ch)
{
    const char* const heads[5] = {"  Range (Hz) ", " max Freq. (Hz)", " Power ", " Power (n.u.) ",
                                  "      %       "};
    // Only enabled bands get a row: three enabled bands give 5 rows, the head in row 0 and Total
    // in row 4.
    std::vector<int> bands;
    for (int b = 0; b < BandCount; ++b)
        if (inputs().bands.BandEnabled[size_t(b)])
            bands.push_back(b);
    const int rows = int(bands.size()) + 2;
    grid->setRowCount(rows);
    grid->SetCell(0, 0, {});
    for (int c = 1; c <= 5; ++c)
        grid->SetCell(0, c, QString::fromLatin1(heads[c - 1]));
    // Every cell is written anew: n/a where the channel has no spectrum.
    for (int i = 0; i < int(bands.size()); ++i) {
        const auto b = size_t(bands[size_t(i)]);
        const int row = i + 1;
        grid->SetCell(row, 0, QString::fromLatin1(Bands[b].name));
        // The band's range is written as its lower and upper limits with three decimals, joined by
        // a dash.
        grid->SetCell(row, 1,
                      FixedText(inputs().bands.BandMin[b], 3) + QStringLiteral("-") +
                          FixedText(inputs().bands.BandMax[b], 3));
        grid->SetNumber(row, 2, ch.BandPeakFreq[b], 3);
        grid->SetNumber(row, 3, ch.BandPowerAbs[b], 3);
        grid->SetNumber(row, 4, ch.BandPowerNU[b], 3);
        // The percentage uses two decimals; the other numbers three.
        grid->SetNumber(row, 5, ch.Percent(int(b)), 2);
    }
    const int total = rows - 1;
    grid->SetCell(total, 0, QStringLiteral("Total"));
    grid->SetCell(total, 1, {});
    grid->SetCell(total, 2, {});
    grid->SetNumber(total, 3, ch.BandPowerAbsTotal, 3);
    grid->SetNumber(total, 4, ch.BandPowerNUTotal, 3);
    // The total percentage is written as text: "100" with a spectrum, "n/a" without.
    grid->SetCell(total, 5, ch.Computable ? QStringLiteral("100") : QStringLiteral("n/a"));
    // The columns and height are fitted after every cell is written, so no value is cut off.
    FitResultTable(grid);
}

void TARAnForm::FillRatios(const ArChannel& ch, const std::array<QLabel*, 5>& labels)
{
    // Ratios are n/a where HF (or LF + HF) is 0: nothing of an earlier
    // computation is left standing.
    const SpectralRatios& q = ch.Ratios;
    // This order matches the label arrays that Show passes: LF/HF, CCV LF, CCV HF, LF share, HF
    // share.
    const double values[5] = {q.LFHF, q.CCVLF, q.CCVHF, q.LFShare, q.HFShare};
    for (size_t i = 0; i < 5; ++i)
        labels[i]->setText(FixedText(values[i], 3));
}

void TARAnForm::ApplyProfile()
{
    // The profile of the current desktop, checked through ValidDesktop.
    const ProfileRecord& p = DesktopSettings[ValidDesktop(CurrentDesktop)];
    const int width = p[ar::WiderLines] == 1 ? 2 : 1;
    for (platform::ChartSeries* s : {Series1, Series6}) {
        s->SetColor(ColorFromSetting(ColorSetting(p[ar::Line])));
        s->SetPenWidth(width);
    }
    for (int b = 0; b < BandCount; ++b)
        for (platform::ChartSeries* s : {RRIAreas[size_t(b)], BPAreas[size_t(b)]}) {
            // Band b's areas take the same colour and pattern on both charts.
            s->SetColor(ColorFromSetting(ColorSetting(p[ar::AreaColour[b]])));
            s->SetBrushStyle(ProfilePattern(p[ar::AreaPattern[b]]));
        }
    ChartAR->SetTitleColor(ColorFromSetting(ColorSetting(p[ar::Title])));
    Chart2->SetFootColor(ColorFromSetting(ColorSetting(p[ar::Foot])));
}

void TARAnForm::ProfileApplied()
{
    // Settings are read again before Redo, so the new limits apply to the recomputed spectrum.
    ReadSettings();
    Redo();
}

// ---- Layout, tables and cursor

void TARAnForm::LayOut()
{
    // LayOut can be called while the constructor is still running; the last table made marks the
    // window as complete.
    if (!BPStringGrid)
        return; // still being made
    const int w = client()->width(), h = client()->height();
    const int panelWidth = SidePanelWidth();
    // Example: a client 800 px wide with a 110 px panel gives charts 680 px wide; never less than
    // 100.
    const int chartWidth = std::max(100, w - 10 - panelWidth - 10);
    // Example: a client 600 px high gives ChartAR 298 px and Chart2 the remaining 303 px, starting
    // one pixel higher so the two overlap by a line.
    const int chartHeight = std::max(60, (h - 4) / 2);
    ChartAR->setGeometry(1, 0, chartWidth, chartHeight);
    Chart2->setGeometry(1, chartHeight - 1, chartWidth, h - chartHeight + 1);
    // The panel fills the client's height, 2 px from its right edge.
    Panel3->setGeometry(w - panelWidth - 2, 0, panelWidth, h);
    PlaceTables();
}

void TARAnForm::PlaceTables()
{
    // The window's height sets the table tops: at 640 px the RRI table stands at 40 and the BP
    // table at 16.
    const int h = height();
    PlaceResultTable(ARStringGrid, h / 16);
    PlaceResultTable(BPStringGrid, h / 40);
}

void TARAnForm::ResetTablePosition1Click()
{
    // Falls back to 1024 x 768 when there is no primary screen.
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                          : QSize(1024, 768);
    // The tables are centred on half the screen's width, in their chart's coordinates, the RRI
    // table 20 px lower than the BP table; their places are stored at once.
    ARStringGrid->move(screen.width() / 2 - ARStringGrid->width() / 2, screen.height() / 40 + 20);
    CommonSettings[common::ar::RRITableLeft] = ARStringGrid->x();
    CommonSettings[common::ar::RRITableTop] = ARStringGrid->y();
    BPStringGrid->move(screen.width() / 2 - BPStringGrid->width() / 2, screen.height() / 40);
    CommonSettings[common::ar::BPTableLeft] = BPStringGrid->x();
    CommonSettings[common::ar::BPTableTop] = BPStringGrid->y();
}

void TARAnForm::CursorAt(Chart* chart, const QPoint& pos)
{
    // The cursor pen comes from the chart look of the current desktop's profile.
    const QColor pen = ColorFromSetting(
        ReadChartLook(DesktopSettings[ValidDesktop(CurrentDesktop)], ar::Look).CursorPen());
    // Only a point inside the plot area counts; a null chart, as passed by Show, clears
    // everything.
    const bool inside = chart && chart->PlotRect().contains(pos);
    ShowCursorLine(inside ? std::optional<int>(pos.x()) : std::nullopt, pen);
    if (!inside) {
        for (QLabel* l : {freqlabel, spectrumlabel, Label4})
            l->setText(QStringLiteral("cursor"));
        return;
    }
    const double f = chart->PixelToValue(ChartAxisId::Bottom, pos.x());
    freqlabel->setText(FixedText(f, 3));
    // The drawn value of grid point idx (1-based); none outside the grid or
    // on a chart without a spectrum.
    const auto idx = int64_t(f * ARGridPerHz);
    auto drawn = [idx](const platform::ChartSeries* s) {
        // The value is read back from the drawn series, so it matches the line as shown, in the
        // units shown.
        return idx >= 1 && idx <= s->Count() ? s->YValue(int(idx - 1)) : NotComputable();
    };
    spectrumlabel->setText(FixedText(drawn(Series1), 6));
    Label4->setText(FixedText(drawn(Series6), 6));
}

// ---- Commands

void TARAnForm::YAxisScaleClick()
{
    TYScARForm* dialog = YScARForm(window());
    // Edition 1 selects the dialog's unit display.
    dialog->ShowUnits(inputs().edition == 1);
    // The dialog receives the current limits and the settings record.
    dialog->Run(limits_, CommonSettings);
    Redo(); // also after Cancel
}

void TARAnForm::AreaLimitsClick()
{
    // The bands are edited on a copy and then handed to SetBandLimits before the spectrum is
    // recomputed.
    TBandLimits bands = inputs().bands;
    RunAreaLimits(window(), bands, NuLowLimit);
    SetBandLimits(bands);
    Redo();
}

void TARAnForm::SeyIndex1Click()
{
    // No answer from the dialog leaves the order as it is; the spectrum is recomputed either way.
    const std::optional<int> order =
        AskIndex(window(), ModelOrder, QStringLiteral("Model Order"), QStringLiteral("Order"));
    if (order)
        choices().Set(ModelOrder, *order);
    Redo();
}

void TARAnForm::SelectedBPChanged()
{
    Redo();
}

// ---- Results file and report

ArFileInfo TARAnForm::fileInfo() const
{
    ArFileInfo info;
    info.fileName = inputs().recording.fileName;
    info.bpName = BPNames[size_t(SelectedBPSetting())];
    info.rangeStart = rangeStart_;
    info.sampleStep = inputs().analysis.samples.step;
    info.normalizedUnits = NormalizedUnits;
    info.bands = inputs().bands;
    info.edition = inputs().edition;
    return info;
}

std::string TARAnForm::ResultsText(int filterIndex)
{
    // The filter index is held to 1..3: 0 gives kind 1, 5 gives kind 3.
    return ArResultsText(result_, fileInfo(), ArFileKind(std::clamp(filterIndex, 1, 3)));
}

int TARAnForm::ResultsFilterIndex() const
{
    return int(CheckedSlotValue(CommonSettings, common::ar::ResultsKind));
}

void TARAnForm::ResultsFilterChosen(int filterIndex)
{
    // The chosen filter is kept in its slot and read back by ResultsFilterIndex.
    CommonSettings[common::ar::ResultsKind] = filterIndex;
}

platform::ReportForm TARAnForm::FillReport(platform::ReportPaper paper)
{
    ARQRContent content;
    // The report reads result_ and the two charts directly, so it shows what the last Show drew.
    content.result = &result_;
    content.info = fileInfo();
    content.rriChart = ChartAR;
    content.bpChart = Chart2;
    content.logo = ReportLogo();
    return ARQRForm(content, paper);
}

void RegisterARWindow(QWidget* owner)
{
    // The three dialogs are made with the owner before the window's factory is registered.
    AreaDlgForm(owner);
    SmDlgForm(owner);
    YScARForm(owner);
    RegisterAnalysisWindow(AnalysisKind::AR, [] { return new TARAnForm; });
}

} // namespace qen
