/*
 * Builds and runs the Histogram analysis window. The constructor creates the Graph menu, the
 * toolbar toggles, two charts, two class tables and a floating results grid, and binds each toggle
 * to a stored choice. The analysis-window family calls Compute to turn the window's inputs into
 * result_. It then calls Show, which writes the results grid, the series data, the marks and the
 * axis limits. Show then fills the tables, sizes the bars and finishes in Redisplay, which sets
 * what is visible and redraws. LayOut and each chart's afterLayout signal place the results grid
 * over the bars it hides least, unless the user has dragged it, and the drag is handled in
 * eventFilter.
 */
#include "plots/forms/THistForm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "platform/NumericEdit.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "plots/forms/HistQR.h"
#include "plots/forms/TBarDlgForm.h"
#include "settings/ProfileSlots.h"
#include "state/SettingsSlots.h"
#include "statistics/mathpas.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ChartSeries;
using platform::ColorFromSetting;
using platform::SeriesKind;
using platform::TStringAlignGrid;

namespace
{

// Row height of the results grid, used both as its default row height and to size the grid: (16 +
// 1) × 12 + 3 = 207 pixels for its twelve rows.
constexpr int ResultsRowHeight = 16;
constexpr int MarkSets = SeriesCount + 1; // five series and the medians of all four
// Index of the last marks set, one past the per-series sets, which Show fills with the four
// blood-pressure medians and MarksShown shows only when All is on.
constexpr int AllMedians = SeriesCount;

// The family's description of this window: preferences page 5, one text-file filter for results,
// chart commands, BP buttons starting 460 pixels in, and readings reported on the bottom axis.
AnalysisWindowSpec HistogramSpec()
{
    AnalysisWindowSpec s;
    s.kind = AnalysisKind::Histogram;
    s.caption = QStringLiteral("Histogram");
    s.preferencesPage = 5;
    s.resultsFilters = {QStringLiteral("Histogram Analysis files (*.txt)")};
    s.chartCommands = true;
    s.chartLook = &histogram::Look;
    s.bpButtons = true;
    s.bpReadingsOnBottomAxis = true;
    s.bpButtonsLeft = 460;
    return s;
}

// Series of blood-pressure number bp (1 SBP .. 4 PP).
SeriesId BPSeries(int bp)
{
    // SeriesOfNumber(1) is the RR series (Show maps k 0 to it), so bp 1 gives SeriesOfNumber(2).
    return SeriesOfNumber(bp + 1);
}

} // namespace

THistForm::THistForm(HistSession* session, QWidget* parent)
    : TAnalysisWindow(HistogramSpec(), parent), session_(session)
{
    // Without a shared session the window owns its own, so the table flag then lasts only as long
    // as this window.
    if (!session_)
        session_ = new HistSession(this);
    setObjectName(QStringLiteral("HistForm"));
    QWidget* area = client();

    // Graph menu and the toolbar toggles.
    QMenu* graph = AddOwnMenu(QStringLiteral("&Graph"), QStringLiteral("Graph1"));
    // Adds an entry to the Graph menu, so menu order is the order of these calls; the object names
    // identify the actions.
    auto item = [&](const char* name, const char* caption, bool checkable) {
        QAction* a = graph->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };
    barPlot_ = item("BarPlot1", "&Show Bar", true);
    gaussFit_ = item("GaussFit1", "Show Gauss Fit", true);
    statistics_ = item("ShowStatistics1", "Show Statistics", true);
    table_ = item("ShowTable1", "Show Table", true);
    results_ = item("Results1", "Show Results", true);
    QAction* reset = item("ResetResultsPosition1", "Reset Results Position", false);
    graph->addSeparator();
    QAction* classes = item("SetBarWidth1", "Set Class Interval", false);
    grid_ = item("Grid1", "Grid", true);
    connect(reset, &QAction::triggered, this, &THistForm::ResetResultsPosition1Click);
    connect(classes, &QAction::triggered, this, &THistForm::SetBarWidth1Click);

    // A checkable toolbar button at pixel x `left`; the toggles sit 24 pixels apart, from 142 to
    // 238.
    auto toggle = [this](const char* name, const char* text, const char* hint, int left) {
        QToolButton* t = AddToolButton(QString::fromLatin1(name), QString::fromLatin1(text),
                                       QString::fromLatin1(hint), left);
        t->setCheckable(true);
        return t;
    };
    QToolButton* barButton = toggle("sbBarPlot", "Bar", "Bar Plot", 142);
    QToolButton* gaussButton = toggle("sbGaussPlot", "Gau", "Gauss Fit", 166);
    QToolButton* statButton = toggle("sbStatPlot", "Sta", "Show Statistics", 190);
    QToolButton* tableButton = toggle("sbTable", "Tab", "Show Table", 214);
    QToolButton* resultsButton = toggle("sbRes", "Res", "Show Results", 238);
    QToolButton* tseg = AddToolButton(QStringLiteral("sbTseg"), QStringLiteral("CI"),
                                      QStringLiteral("Set Class Interval"), 266);
    connect(tseg, &QToolButton::clicked, this, &THistForm::SetBarWidth1Click);

    auto* label = new QLabel(QStringLiteral("% Bar Width:"), toolStrip());
    label->setObjectName(QStringLiteral("Label10"));
    label->setGeometry(292, 2, 82, 25);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->show();
    // Only 25, 50, 75 and 100 can be reached, in steps of 25, since the text is read-only.
    SpinEdit1 = new QSpinBox(toolStrip());
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(25, 100);
    SpinEdit1->setSingleStep(25);
    SpinEdit1->setValue(100);
    if (auto* text = SpinEdit1->findChild<QLineEdit*>())
        text->setReadOnly(true); // the arrows only
    SpinEdit1->setGeometry(376, 3, 50, 23);
    SpinEdit1->show();

    // SelectAllBP checks this button again, so a click that would uncheck it still leaves All on.
    allButton_ = AddToolButton(QStringLiteral("sbAll"), QStringLiteral("All"),
                               QStringLiteral("Show ALL BP Histograms"), 432);
    allButton_->setCheckable(true);
    connect(allButton_, &QToolButton::clicked, this, &THistForm::SelectAllBP);

    // ---- The choices, their slots and the controls that show them. A
    // change redisplays (the bar width only sizes the bars anew).
    using C = WindowChoices;
    // Every toggle below redraws through Redisplay only; none of them recomputes the histogram.
    const auto redisplay = [this] { Redisplay(); };
    choices()
        .Flag(showBars_, histogram::ShowBars, C::FlagRead::One)
        .Button(barButton)
        .Action(barPlot_)
        .OnChange(redisplay);
    choices()
        .Flag(showGauss_, histogram::ShowGauss, C::FlagRead::One)
        .Button(gaussButton)
        .Action(gaussFit_)
        .OnChange(redisplay);
    choices()
        .Flag(showStatistics_, histogram::ShowStatistics, C::FlagRead::One)
        .Button(statButton)
        .Action(statistics_)
        .OnChange(redisplay);
    // The table flag lives in the shared session and is given no settings slot, so it is never
    // stored.
    choices().Flag(session_->showTable).Button(tableButton).Action(table_).OnChange(redisplay);
    choices()
        .Flag(showResults_, histogram::ShowResults, C::FlagRead::One)
        .Button(resultsButton)
        .Action(results_)
        .OnChange(redisplay);
    choices()
        .Flag(showGrid_, histogram::ShowGrid, C::FlagRead::One)
        .Action(grid_)
        .OnChange(redisplay);
    // The BP buttons and All exclude each other: SelectAllBP sets it.
    choices().Flag(showAllBP_, histogram::AllBP, C::FlagRead::One).WrittenOnChange();
    // A change only resizes the bars (BarWidthChanged); the classes and counts stay as computed.
    choices()
        .Value(barWidthPercent_, histogram::BarWidthPercent, C::Checked(histogram::BarWidthPercent))
        .Spin(SpinEdit1)
        .WrittenOnChange()
        .OnChange([this] { BarWidthChanged(); });

    // Charts and their series.
    ChartHist = new Chart(area);
    ChartHist->setObjectName(QStringLiteral("ChartHist"));
    Chart2 = new Chart(area);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    // Series k (0 RRI, 1..4 SBP..PP) has one bar and one curve series; k 0 goes on ChartHist and
    // the rest on Chart2.
    static const char* const barNames[SeriesCount] = {"Series1", "Series7", "Series12", "Series4",
                                                      "Series5"};
    static const char* const curveNames[SeriesCount] = {"Series2", "Series10", "Series14",
                                                        "Series8", "Series11"};
    for (int k = 0; k < SeriesCount; ++k) {
        Chart* c = k == 0 ? ChartHist : Chart2;
        bars[size_t(k)] = &c->AddSeries(SeriesKind::Bar, QString::fromLatin1(barNames[k]));
        curves[size_t(k)] = &c->AddSeries(SeriesKind::Line, QString::fromLatin1(curveNames[k]));
        // Titles are offset by one: k 0 takes SeriesTitles[1]. Only the bars carry a title, and
        // the curves stay out of the legend.
        bars[size_t(k)]->SetTitle(QString::fromLatin1(SeriesTitles[size_t(k) + 1]));
        curves[size_t(k)]->SetShowInLegend(false);
    }
    for (Chart* c : {ChartHist, Chart2}) {
        // No cursor or marker lines here: one paint buffer a chart.
        c->SetOwnLineBuffers(false, false);
        c->SetLegendVisible(false);
        c->SetAxisTitle(ChartAxisId::Left, QStringLiteral("Quantity of Samples"));
        c->SetAxisSizes(ChartAxisId::Left, 40, 10);
        for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
            c->SetRoundTicks(axis, platform::TickFormat::Whole);
    }
    ChartHist->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("RR Interval (ms)"));
    Chart2->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("Blood Pressure (mmHg)"));
    Chart2->SetTitleVisible(false);

    // Class tables on the charts.
    SGrid1 = new TStringAlignGrid(2, 2, ChartHist);
    SGrid1->setObjectName(QStringLiteral("SGrid1"));
    SGrid1->setColumnWidth(0, 85);
    SGrid1->setColumnWidth(1, 64);
    // Five columns: the class, then one count column for each blood-pressure series.
    SGrid2 = new TStringAlignGrid(2, 5, Chart2);
    SGrid2->setObjectName(QStringLiteral("SGrid2"));
    SGrid2->setColumnWidth(0, 85);
    for (int c = 1; c < 5; ++c)
        SGrid2->setColumnWidth(c, 64);
    for (TStringAlignGrid* g : {SGrid1, SGrid2}) {
        g->SetFixed(1, 0);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        g->hide();
    }

    // Results grid, floating over the charts.
    RGrid2 = new TStringAlignGrid(12, 6, area);
    RGrid2->setObjectName(QStringLiteral("RGrid2"));
    RGrid2->SetFixed(1, 1);
    RGrid2->SetDefaultRowHeight(ResultsRowHeight);
    for (int c = 0; c < 6; ++c)
        RGrid2->setColumnWidth(c, 80);
    // The same pale background is the default for markBack_ until a profile sets the statistics
    // colour.
    const QColor infoBack(0xFF, 0xFF, 0xE1);
    RGrid2->SetColors(infoBack, infoBack, Qt::black);
    static const char* const rows[11] = {
        "Mean",     "Std.Dev.",   "Mode",        "Median",           "Dispersion",    "Skeweness",
        "Kurtosis", "F(x) Upper", "Uncertainty", "Variability Ind.", "Class Interval"};
    for (int r = 1; r <= 11; ++r)
        RGrid2->SetCell(r, 0, QString::fromLatin1(rows[r - 1]));
    static const char* const heads[5] = {"RRI", "SBP", "MBP", "DBP", "PP"};
    for (int c = 1; c <= 5; ++c) {
        RGrid2->SetCell(0, c, QString::fromLatin1(heads[c - 1]));
        RGrid2->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        RGrid2->SetCellAlignment(0, c, Qt::AlignCenter);
    }
    // The caption column is 80 pixels, or as wide as the widest caption in
    // this system's font.
    int captions = 80;
    for (int r = 1; r <= 11; ++r)
        captions =
            std::max(captions, RGrid2->fontMetrics().horizontalAdvance(RGrid2->Cell(r, 0)) + 10);
    RGrid2->setColumnWidth(0, captions);
    // Example: with 80-pixel captions the grid is 80 + 400 + 8 = 488 pixels wide and 207 high.
    RGrid2->resize(captions + 5 * 80 + 8, (ResultsRowHeight + 1) * 12 + 3);
    // Mouse events on the viewport reach eventFilter, which drags the grid.
    RGrid2->viewport()->installEventFilter(this);
    RGrid2->hide();
    // Raised above the charts, which were created first and would otherwise cover it.
    RGrid2->raise();
    // Placed again whenever a chart has laid out its plot anew.
    for (Chart* c : {ChartHist, Chart2})
        connect(c, &QCustomPlot::afterLayout, this, [this] {
            if (!resultsPlaced_)
                PlaceResults();
        });

    // Widths, flags and settings in use until the profile is applied.
    ReadClassWidths();
}

// ---- Settings

void THistForm::ReadClassWidths()
{
    // The settings hold each width times 10000 as a whole number: 50000 reads as 5.0 ms.
    // SetBarWidth1Click stores the widths this way.
    rriWidth_ = double(CommonSettings[histogram::RRIClassWidth]) / 10000.0;
    bpWidth_ = double(CommonSettings[histogram::BPClassWidth]) / 10000.0;
    widthsRead_ = true;
}

void THistForm::ApplyProfile()
{
    // The current desktop's profile, taken through ValidDesktop, supplies the colours and styles
    // below.
    const ProfileRecord& p = DesktopSettings[ValidDesktop(CurrentDesktop)];
    // The All button and the BP buttons are brought in line with the stored All flag; with All on,
    // no single BP button stays checked.
    allButton_->setChecked(showAllBP_);
    if (showAllBP_)
        for (int bp = 1; bp <= BPSeriesCount; ++bp)
            bpButton(bp)->setChecked(false);

    const HistFileInfo info = fileInfo();
    // The title uses fileInfo, whose sample count is the one kept by the last Compute.
    ChartHist->SetTitle(QStringLiteral("Histogram ") + Q(HistRangeText(info)), Q(info.fileName));
    ChartHist->SetTitleVisible(true);

    // The profile may have changed the class widths; ProfileApplied then recomputes with them.
    ReadClassWidths();

    const QColor bar = ColorFromSetting(ColorSetting(p[histogram::BarColour]));
    const QColor gauss = ColorFromSetting(ColorSetting(p[histogram::GaussColour]));
    markBack_ = ColorFromSetting(ColorSetting(p[histogram::StatColour]));
    // Gradient rectangles are drawn filled; the pattern is for plain ones.
    const Qt::BrushStyle brush = p[histogram::RectGradient] == 1
                                     ? Qt::SolidPattern
                                     : ProfilePattern(CheckedSlotValue(p, histogram::Pattern));
    for (int k = 0; k < SeriesCount; ++k) {
        bars[size_t(k)]->SetColor(bar);
        bars[size_t(k)]->SetBrushStyle(brush);
        curves[size_t(k)]->SetColor(gauss);
        // WiderGauss 1 draws the normal curves two pixels wide, otherwise one.
        curves[size_t(k)]->SetPenWidth(p[histogram::WiderGauss] == 1 ? 2 : 1);
    }

    // Show (after the pipeline and after every profile command) redraws.
}

// Runs after the profile is applied: the widths re-read in ApplyProfile only take effect once
// Compute classes the beats again.
void THistForm::ProfileApplied()
{
    // The profile gives the class widths anew; the same beats are classed again.
    Compute(inputs());
    Show();
}

// ---- Pipeline

HistParams HistParamsOf(const WindowInputs& in, double rriClassWidth, double bpClassWidth)
{
    HistParams p;
    p.rriClassWidth = rriClassWidth;
    p.bpClassWidth = bpClassWidth;
    const ValueAxes& a = in.axes;
    p.rriAutoRange = a.rriAutomatic;
    p.bpAutoRange = a.bpAutomatic;
    // The classes span the analysed beats, not the resampled curve.
    const ValueSpan rri = a.RRIAxis(), bp = a.BPAxis();
    p.rriAxisMin = rri.min;
    p.rriAxisMax = rri.max;
    p.bpAxisMin = bp.min;
    p.bpAxisMax = bp.max;
    // A scratch workspace, local to this call, for computing the medians of the analysed beats.
    StatisticsWorkspace ws;
    p.median = MediansOf(in.analysis, ws);
    return p;
}

AnalysisInput HistAnalysed(const WindowInputs& in)
{
    // Paging without zoom analyses the whole record, while the published
    // sample count starts at the page: the bars are scaled to the record.
    AnalysisInput analysed = in.analysis;
    // Example: paging through an unzoomed record sets selCount to the number of RR samples in the
    // whole record, not in the page. The window's own inputs are left as they are, since this is a
    // copy.
    if (analysed.range.paging && !analysed.range.zoomed)
        analysed.range.selCount = int32_t(analysed.samples.values[SeriesId::RRI].size());
    return analysed;
}

void THistForm::Compute(const WindowInputs& in)
{
    if (!widthsRead_)
        ReadClassWidths();
    const AnalysisInput analysed = HistAnalysed(in);
    // Kept for fileInfo, so the title, the results file and the report state the total the bars
    // were scaled to.
    selCount_ = analysed.range.selCount;
    result_ = ComputeHistogram(analysed, HistParamsOf(in, rriWidth_, bpWidth_));
}

// For each series k, writes results column k + 1, rows 1 to 11, then hands the bar points and
// curve points to series k.
void THistForm::Show()
{
    const int decimals = ExtendedDecimals();
    for (int k = 0; k < SeriesCount; ++k) {
        const HistSeries& s = result_.series[SeriesOfNumber(k + 1)];
        for (int row = 1; row <= 11; ++row)
            RGrid2->SetCell(row, k + 1, Q(HistGridText(s, row, decimals)));

        // The two vectors are reused for the curve after being cleared, so the curve gets none of
        // the bar points.
        std::vector<double> x, y;
        for (const PlotPoint& pt : s.bars) {
            x.push_back(pt.x);
            y.push_back(pt.y);
        }
        bars[size_t(k)]->SetData(x, y);
        x.clear();
        y.clear();
        for (const PlotPoint& pt : s.curve) {
            x.push_back(pt.x);
            y.push_back(pt.y);
        }
        curves[size_t(k)]->SetData(x, y);
    }

    // Statistics marks, a group each, drawn anew.
    for (int m = 0; m < MarkSets; ++m) {
        std::vector<PlotMark> marks;
        // The all-medians set takes one median mark from each blood-pressure series, in the order
        // SBP to PP.
        if (m == AllMedians) {
            for (int bp = 1; bp <= BPSeriesCount; ++bp)
                marks.push_back(result_.series[BPSeries(bp)].medianMark);
        } else {
            marks = result_.series[SeriesOfNumber(m + 1)].marks;
        }
        // Set m goes to mark group m of its chart (ChartHist for 0, Chart2 otherwise), in the
        // statistics colour.
        SetHistMarks(MarksChart(m), m, marks, markBack_);
    }

    // The bottom axes on the classes, the value axes up to the head room.
    const HistSeries& rri = result_.series[SeriesId::RRI];
    const HistSeries& sbp = result_.series[SeriesId::SBP];
    // The lower chart's value axis reaches the largest head room of the four BP series, so all
    // four fit when All is shown.
    double bpHead = 0;
    for (int bp = 1; bp <= BPSeriesCount; ++bp)
        bpHead = std::max(bpHead, result_.series[BPSeries(bp)].headRoom.y);
    const std::pair<Chart*, std::pair<const HistSeries*, double>> charts[2] = {
        {ChartHist, {&rri, rri.headRoom.y}}, {Chart2, {&sbp, bpHead}}};
    for (const auto& [chart, what] : charts) {
        const HistSeries& s = *what.first;
        // Chart2's bottom axis follows the SBP series' classes for every BP series. With no class
        // width or an empty span, the axis is set to automatic.
        if (s.classWidth > 0 && s.axisMax > s.axisMin)
            chart->SetAxisLimits(ChartAxisId::Bottom, s.axisMin, s.axisMax, s.axisIncrement);
        else
            chart->SetAxisAutomatic(ChartAxisId::Bottom, true);
        // A head room that is not finite or not positive, as with no readings, gives a value axis
        // of 0 to 1.
        if (std::isfinite(what.second) && what.second > 0)
            chart->SetAxisLimits(ChartAxisId::Left, 0, what.second);
        else
            chart->SetAxisLimits(ChartAxisId::Left, 0, 1);
    }
    // Tables and bar widths come before Redisplay, which sets the visibility and redraws both
    // charts.
    FillTables();
    ApplyBarWidths();
    Redisplay();
}

void THistForm::FillTables()
{
    // Both tables are built with '.' as the decimal separator.
    const TextTable tables[2] = {HistClassTableRRI(result_, '.'), HistClassTableBP(result_, '.')};
    TStringAlignGrid* grids[2] = {SGrid1, SGrid2};
    for (int t = 0; t < 2; ++t) {
        TStringAlignGrid* g = grids[t];
        const TextTable& rows = tables[t];
        // The grid takes the table's row count; cells past the grid's columns are dropped.
        g->setRowCount(int(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size() && int(c) < g->columnCount(); ++c)
                g->SetCell(int(r), int(c), Q(rows[r][c]));
        // The rows just added take the look of the others: classes on the
        // left, counts on the right.
        for (int c = 0; c < g->columnCount(); ++c)
            g->SetColumnAlignment(c, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        // Each column as wide as its caption in this system's font, at least
        // 85 pixels for the classes and 64 for the counts.
        int width = 4;
        for (int c = 0; c < g->columnCount(); ++c) {
            const int caption = rows.empty() || size_t(c) >= rows[0].size()
                                    ? 0
                                    : g->fontMetrics().horizontalAdvance(Q(rows[0][size_t(c)]));
            g->setColumnWidth(c, std::max(c == 0 ? 85 : 64, caption + 10));
            width += g->columnWidth(c);
        }
        // The table is as tall as its rows need, but at most 60 pixels less than its chart (never
        // less than 60). Example: a 300-pixel chart allows 240.
        const int room = std::max(60, g->parentWidget()->height() - 60);
        // The table sits 85 pixels in and 16 down, with 16 pixels of width beyond its columns.
        g->setGeometry(85, 16, width + 16, std::min(g->FittingHeight(), room));
    }
}

// NarisiHist: what is shown.
void THistForm::Redisplay()
{
    NoteBPReadings(); // the selected series, or all four
    RGrid2->setVisible(showResults_);
    SGrid1->setVisible(session_->showTable);
    SGrid2->setVisible(session_->showTable);
    CommonSettings[histogram::Cleared54] = 0;
    CommonSettings[histogram::Cleared58] = 0;
    for (Chart* c : {ChartHist, Chart2})
        for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
            c->SetGridVisible(axis, showGrid_);

    const int selected = SelectedBPSetting();
    for (int k = 0; k < SeriesCount; ++k) {
        // RRI (k 0) is always allowed. A BP series is allowed when All is on or when k equals
        // SelectedBPSetting, read in the same 1..4 numbering as MarksShown uses. Its bars and its
        // curve then follow their own toggles.
        const bool shown = k == 0 || showAllBP_ || k == selected;
        bars[size_t(k)]->SetVisible(showBars_ && shown);
        curves[size_t(k)]->SetVisible(showGauss_ && shown);
    }
    for (int m = 0; m < MarkSets; ++m)
        MarksChart(m).SetMarksVisible(m, MarksShown(m));
    ChartHist->Redraw();
    Chart2->Redraw();
}

// Nothing shows without Show Statistics. RRI marks always show; the medians set only with All; a
// single BP set only without All and when it is the selected one.
bool THistForm::MarksShown(int m) const
{
    if (!showStatistics_)
        return false;
    if (m == 0)
        return true;
    if (m == AllMedians)
        return showAllBP_;
    return !showAllBP_ && m == SelectedBPSetting();
}

std::vector<QString> THistForm::MarkLabels(int m) const
{
    std::vector<QString> labels;
    // An index outside 0 to MarkSets - 1 gives no labels.
    if (m < 0 || m >= MarkSets)
        return labels;
    for (const platform::ChartMark& mark : MarksChart(m).Marks(m))
        labels.push_back(mark.label);
    return labels;
}

Chart& THistForm::MarksChart(int m) const
{
    // Only set 0 uses the RRI chart; sets 1 to 5, the medians included, are on Chart2.
    return m == 0 ? *ChartHist : *Chart2;
}

// ---- Blood-pressure selection and bar width

void THistForm::SelectedBPChanged()
{
    // Choosing a single BP series ends All, so the two selections never hold at once.
    choices().Set(showAllBP_, false);
    allButton_->setChecked(false);
    Redisplay();
}

bool THistForm::BPChartHasReadings() const
{
    // Without All the family checks the selected series; with All, any one of the four having
    // readings is enough.
    if (!showAllBP_)
        return TAnalysisWindow::BPChartHasReadings();
    for (int bp = 1; bp <= BPSeriesCount; ++bp)
        if (RangeHasReadings(BloodPressureSeries(bp)))
            return true;
    return false;
}

void THistForm::SelectAllBP()
{
    // Stores All and unchecks every BP button, the counterpart of SelectedBPChanged.
    choices().Set(showAllBP_, true);
    allButton_->setChecked(true);
    for (int bp = 1; bp <= BPSeriesCount; ++bp)
        bpButton(bp)->setChecked(false);
    Redisplay();
}

void THistForm::ApplyBarWidths()
{
    for (int k = 0; k < SeriesCount; ++k) {
        const double w = result_.series[SeriesOfNumber(k + 1)].classWidth;
        // Each bar is the class width scaled by the percentage: a 5 mmHg class at 75% is 3.75
        // wide. Series without a class width get 1.0.
        bars[size_t(k)]->SetBarWidth(w > 0 ? w * barWidthPercent_ / 100.0 : 1.0);
    }
}

void THistForm::BarWidthChanged()
{
    // Only the bar sizes change, so no recomputation is needed before the redraw.
    ApplyBarWidths();
    ChartHist->Redraw();
    Chart2->Redraw();
}

// ---- Layout and the results grid

void THistForm::LayOut()
{
    const int w = client()->width(), h = client()->height();
    // Each chart takes about half the height, and Chart2 starts one pixel higher so the two
    // overlap by a pixel. Example: h 401 puts Chart2 at 199 with a height of 202. Both charts are
    // at least 10 pixels each way.
    const int half = h / 2;
    ChartHist->setGeometry(1, 0, std::max(w - 2, 10), std::max(half, 10));
    Chart2->setGeometry(1, half - 1, std::max(w - 2, 10), std::max(h - half + 1, 10));
    // A resize ends the user's placement, so the grid is placed again over the new layout.
    resultsPlaced_ = false;
    PlaceResults();
    // The class tables keep their width but refit their height to the resized charts, with the
    // same cap as in FillTables.
    for (TStringAlignGrid* g : {SGrid1, SGrid2})
        g->resize(g->width(),
                  std::min(g->FittingHeight(), std::max(60, g->parentWidget()->height() - 60)));
}

QPoint LeastCoveringCorner(QSize size, const std::vector<PlotBars>& plots, QPoint fallback)
{
    constexpr int Inset = 4;
    constexpr double OutsideWeight = 20, NoteWeight = 1000;
    // The candidates are each plot's upper-left and upper-right corners, inset by 4 pixels, tried
    // plot by plot. Plots with an empty rectangle are skipped, and with none left the fallback is
    // returned.
    QPoint best = fallback;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const PlotBars& p : plots) {
        const QRect& plot = p.plot;
        if (plot.width() <= 0 || plot.height() <= 0)
            continue;
        for (const int left : {plot.left() + Inset, plot.right() - Inset - size.width()}) {
            const QRect at(QPoint(left, plot.top() + Inset), size);
            // Each pixel of the table outside its plot costs 20 and each pixel of bar it covers
            // costs 1. Example: a 488-wide table in a 400-wide plot puts 96 or more of its columns
            // outside.
            double score = OutsideWeight *
                           (double(at.width()) * at.height() -
                            double(at.intersected(plot).width()) * at.intersected(plot).height());
            for (const QRectF& r : p.bars) {
                const QRectF covered = r.intersected(QRectF(at));
                score += covered.width() * covered.height();
            }
            const QRectF hidden = p.note.intersected(QRectF(at));
            score += NoteWeight * hidden.width() * hidden.height();
            // Strictly less, so on a tie the earlier candidate wins: the left corner before the
            // right, the RRI plot before the BP plot.
            if (score < bestScore) {
                bestScore = score;
                best = at.topLeft();
            }
        }
    }
    return best;
}

void THistForm::PlaceResults()
{
    std::vector<PlotBars> plots;
    for (int k : {0, 1}) {
        Chart* c = k == 0 ? ChartHist : Chart2;
        // The plot rectangle, the note and the bars are all moved into the client area's pixels by
        // the chart's position, the space the grid moves in.
        const QRect plot = c->PlotRect().translated(c->pos());
        std::vector<QRectF> barRects;
        QRectF note;
        if (const QRect r = c->EmptyNoteRect(); !r.isEmpty())
            note = QRectF(r.adjusted(-6, -4, 6, 4)).translated(c->pos());
        // The RRI chart holds series 0 only, and the BP chart holds series 1 to SeriesCount - 1.
        for (int s = k == 0 ? 0 : 1; s < (k == 0 ? 1 : SeriesCount); ++s) {
            const platform::ChartSeries& b = *bars[size_t(s)];
            // Hidden series are left out, and a chart showing its empty note has no bars to count.
            if (!b.Visible() || c->EmptyNote().size() > 0)
                continue;
            const double half = result_.series[SeriesOfNumber(s + 1)].classWidth / 2;
            for (int i = 0; i < b.Count(); ++i) {
                const double x = b.XValue(i);
                // Each bar spans half a class width on either side of its x, from its count down
                // to 0; normalized makes the rectangle's size positive, since pixel y grows
                // downward.
                const QRectF r(QPointF(c->ValueToPixel(ChartAxisId::Bottom, x - half),
                                       c->ValueToPixel(ChartAxisId::Left, b.YValue(i))),
                               QPointF(c->ValueToPixel(ChartAxisId::Bottom, x + half),
                                       c->ValueToPixel(ChartAxisId::Left, 0)));
                barRects.push_back(r.normalized().translated(c->pos()));
            }
        }
        plots.push_back({plot, std::move(barRects), note});
    }
    // With no plot to score, the grid stays where it is.
    RGrid2->move(LeastCoveringCorner(RGrid2->size(), plots, RGrid2->pos()));
}

bool THistForm::eventFilter(QObject* watched, QEvent* event)
{
    if (RGrid2 && watched == RGrid2->viewport()) {
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        // grab_ is in viewport pixels, and the viewport moves with the grid, so adding the
        // pointer's offset from grab_ keeps the grabbed point under the pointer.
        const auto moveBy = [this](const QPoint& at) { RGrid2->move(RGrid2->pos() + at - grab_); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            dragging_ = true;
            grab_ = mouse->position().toPoint();
            RGrid2->viewport()->setCursor(Qt::PointingHandCursor);
            return true;
        case QEvent::MouseMove:
            if (dragging_)
                moveBy(mouse->position().toPoint());
            // Moves without a press pass on to the base filter.
            return dragging_;
        case QEvent::MouseButtonRelease:
            if (!dragging_)
                break;
            dragging_ = false;
            moveBy(mouse->position().toPoint());
            // Marking the grid as placed keeps afterLayout from moving it. The position is also
            // stored in the settings.
            resultsPlaced_ = true;
            CommonSettings[histogram::ResultsLeft] = RGrid2->x();
            CommonSettings[histogram::ResultsTop] = RGrid2->y();
            RGrid2->viewport()->unsetCursor();
            return true;
        default:
            break;
        }
    }
    return TAnalysisWindow::eventFilter(watched, event);
}

void THistForm::ResetResultsPosition1Click()
{
    const int w = client()->width(), h = client()->height();
    // Centred across the client area and h / 40 + 20 pixels down: an 800-pixel area puts it at 40.
    RGrid2->move(w / 2 - RGrid2->width() / 2, h / 40 + 20);
    // Counts as a user placement: kept, and stored, until the next LayOut.
    resultsPlaced_ = true;
    CommonSettings[histogram::ResultsLeft] = RGrid2->x();
    CommonSettings[histogram::ResultsTop] = RGrid2->y();
}

// ---- Set Class Interval

void THistForm::SetBarWidth1Click()
{
    // The dialog is shared; it was made when the window kind was registered.
    TBarDlgForm* dlg = BarDlgForm(window());
    // RR widths run from 1 to 10000 ms with four decimals, and BP widths from 0.1 to 100 mmHg with
    // two.
    dlg->BarEdit->Decimals = 4;
    dlg->BarEdit->SetValue(rriWidth_);
    dlg->BarEdit->MaxValue = 10000.0;
    dlg->BarEdit->MinValue = 1.0;
    dlg->BloodEdit->Decimals = 2;
    dlg->BloodEdit->SetValue(bpWidth_);
    dlg->BloodEdit->MaxValue = 100.0;
    dlg->BloodEdit->MinValue = 0.1;
    dlg->BarEdit->setFocus();
    if (platform::dialogRunner().Run(*dlg) == QDialog::Accepted) {
        // The widths as typed; the slots keep them to four decimals.
        const double rr = dlg->BarEdit->Value();
        const double bp = dlg->BloodEdit->Value();
        rriWidth_ = rr;
        // Stored times 10000, rounded half to even, as ReadClassWidths expects: 2.5 mmHg is stored
        // as 25000.
        CommonSettings[histogram::RRIClassWidth] = RoundHalfEven(rr * 10000.0);
        bpWidth_ = bp;
        CommonSettings[histogram::BPClassWidth] = RoundHalfEven(bp * 10000.0);
        Compute(inputs());
        Show(); // redraws both charts
        return;
    }
    // On cancel nothing is recomputed; the charts are only redrawn.
    ChartHist->Redraw();
    Chart2->Redraw();
}

// ---- Results file and report

HistFileInfo THistForm::fileInfo() const
{
    // The file name and range come from the current inputs, while the sample count comes from the
    // last Compute, so the two match only after Compute has run on those inputs.
    const WindowInputs& in = inputs();
    HistFileInfo info;
    info.fileName = in.recording.fileName;
    info.rangeStart = in.analysis.range.rangeStart;
    info.rangeEndClipped = in.analysis.range.rangeEndClipped;
    info.selCount = selCount_;
    return info;
}

// The window has a single results filter, so the filter index is not used.
std::string THistForm::ResultsText(int)
{
    return HistResultsText(result_, fileInfo(), ExtendedDecimals());
}

platform::ReportForm THistForm::FillReport(platform::ReportPaper paper)
{
    HistQRContent content;
    // The report content points at this window's result and both charts rather than holding them.
    content.result = &result_;
    content.info = fileInfo();
    content.decimals = ExtendedDecimals();
    content.rriChart = ChartHist;
    content.bpChart = Chart2;
    content.logo = ReportLogo();
    return HistQRForm(content, paper);
}

void RegisterHistogramWindow(QWidget* owner)
{
    BarDlgForm(owner);
    // One session per owner is shared by every window the factory makes, which is how the table
    // flag carries from one window to the next. If the owner has destroyed it, the QPointer gives
    // null and each window makes its own.
    QPointer<HistSession> session = new HistSession(owner);
    RegisterAnalysisWindow(AnalysisKind::Histogram, [session] { return new THistForm(session); });
}

} // namespace qen
