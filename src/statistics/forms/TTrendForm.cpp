/*
 * Builds and drives the Trend window on top of the analysis-window family. The constructor makes
 * the Show toggles, the statistics-report commands, two charts of five series each and two side
 * panels of coefficient labels, and LayOut places them. Compute stores the ComputeTrend result and
 * marks both source series stale. Show, every toggle change, a profile change, a new
 * blood-pressure choice and the measurement mode all end in DrawTrend, which draws axes, lines,
 * labels and segment marks from that stored result. user_ holds the toggles as chosen and shown_
 * is the copy UpdateShown derives for drawing, so UpdateShown runs before DrawTrend whenever the
 * choices or the mode change.
 */
#include "statistics/forms/TTrendForm.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "model/Segments.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "settings/ProfileSlots.h"
#include "state/SettingsSlots.h"
#include "statistics/forms/TrendQR.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ChartSeries;
using platform::ColorFromSetting;
using platform::SeriesKind;

namespace
{

// Width in pixels of each side panel; the label geometry and LayOut both use it, so the charts get
// the client width less two panels.
constexpr int PanelWidth = 96;
// Id of the vertical-line group holding the segment marks in each chart; DrawTrend sets and clears
// only this group.
constexpr int SegmentMarks = 1; // line group of both charts

// Declares the window to the family: its kind, caption, preferences page and single results-file
// filter, and that it has chart commands, blood-pressure buttons at x 346 and the measurement
// button at x 266.
AnalysisWindowSpec TrendSpec()
{
    AnalysisWindowSpec s;
    s.kind = AnalysisKind::Trend;
    s.caption = QStringLiteral("Trend");
    s.preferencesPage = 7;
    s.resultsFilters = {QStringLiteral("Trend Analysis files (*.txt)")};
    s.chartCommands = true;
    s.chartLook = &trend::Look;
    s.bpButtons = true;
    s.bpButtonsLeft = 346;
    s.measurement = true;
    s.measurementLeft = 266;
    return s;
}

// The Show commands: flag, button, menu item, settings slot.
struct ToggleSpec {
    // Member pointer into Shown, applied to user_ so each toggle edits the user's choice and never
    // the drawn copy.
    bool TTrendForm::Shown::*flag;
    const char* button;
    const char* hint;
    const char* text;
    const char* item;
    const char* caption;
    // Settings slot the flag is read from and written back to.
    CommonSlot slot;
};
// In the order of their buttons.
enum { WholeToggle, ZoomedToggle, SegmentedToggle, SourceToggle, MarksToggle };
// Listed in the order of the enum above: toggleButtons_ and toggleItems_ are filled in this order,
// so the ZoomedToggle and SegmentedToggle lookups in ApplyProfile and MeasuringChanged depend on
// it.
const ToggleSpec Toggles[] = {
    {&TTrendForm::Shown::whole, "sbCel", "Trend of Whole File", "W", "Trend1",
     "&Trend (Whole File)", trend::shown::Whole},
    {&TTrendForm::Shown::zoomed, "sbZoomed", "Trend of Zoomed File", "Z", "Trend2",
     "T&rend (Zoomed File)", trend::shown::Zoomed},
    {&TTrendForm::Shown::segmented, "sbSeg", "Trend of Segments", "S", "SegmentedTrend1",
     "&Segmented Trend", trend::shown::Segmented},
    {&TTrendForm::Shown::source, "sbTimeD", "Time Diagram", "T", "TimeDiagram1", "Time &Diagram",
     trend::shown::Source},
    {&TTrendForm::Shown::marks, "sbShowSeg", "Show Time Segments", "|", "Segments1",
     "Time Seg&ments", trend::shown::Marks},
};

// Makes one panel label with a pixel-size font, always vertically centred whatever horizontal
// alignment is asked for.
QLabel* PanelLabel(QWidget* parent, const QString& name, const QString& text, const QColor& colour,
                   bool bold, Qt::Alignment align, int pixels = 11)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(align | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    // The colour of an enabled label; a disabled one keeps the system's grey.
    QPalette pal = l->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        pal.setColor(g, QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// The two points of a fitted line from t0 to t1 (none when it has no line).
void SetLine(ChartSeries& s, const LineFit& f, double t0, double t1)
{
    // Cleared first, so a fit without a line leaves the series empty instead of keeping the
    // previous line.
    s.Clear();
    if (!std::isfinite(f.intercept) || !std::isfinite(f.slope))
        return;
    const double x[2] = {t0, t1};
    // Example: intercept 800, slope -0.5, t0 0 and t1 600 give the points (0, 800) and (600, 500).
    const double y[2] = {f.intercept + f.slope * t0, f.intercept + f.slope * t1};
    s.SetData(x, y);
}

double AtTime(const LineFit& f, double t)
{
    return f.intercept + f.slope * t; // NaN when there is no line
}

} // namespace

// Builds every control once; data arrive later through Compute, so the value labels start at "0".
TTrendForm::TTrendForm(QWidget* parent) : TAnalysisWindow(TrendSpec(), parent)
{
    setObjectName(QStringLiteral("TrendForm"));
    QWidget* area = client();
    // Renames the inherited print commands to read as graphics printing, apart from the statistics
    // report's commands added below.
    if (QAction* print = action(QStringLiteral("PrintForm1")))
        print->setText(QStringLiteral("&Print Graphics"));
    if (QAction* preview = action(QStringLiteral("FilePrintItem")))
        preview->setText(QStringLiteral("Print Pre&view Graphics"));

    // The Show menu and its buttons.
    QMenu* showMenu = AddOwnMenu(QStringLiteral("&Show"), QStringLiteral("Show1"));
    // The choices of the user, bound once to their slots, buttons and menu
    // items; the measurement mode overrides two of them in shown_ only.
    const auto changed = [this] {
        UpdateShown();
        DrawTrend();
    };
    // Toggle buttons start at x 142 and sit ToolSize apart, in the order of Toggles.
    int left = 142;
    size_t k = 0;
    for (const ToggleSpec& t : Toggles) {
        QToolButton* b = AddToolButton(QString::fromLatin1(t.button), QString::fromLatin1(t.text),
                                       QString::fromLatin1(t.hint), left);
        left += ToolSize;
        b->setCheckable(true);
        LockWhileMeasuring(b);
        QAction* a = showMenu->addAction(QString::fromLatin1(t.caption));
        a->setObjectName(QString::fromLatin1(t.item));
        a->setCheckable(true);
        toggleButtons_[k] = b;
        toggleItems_[k++] = a;
        // Binds user_'s flag to its slot, button and menu item; a change from any of them runs
        // changed, which rebuilds shown_ and redraws.
        choices()
            .Flag(user_.*t.flag, t.slot, WindowChoices::FlagRead::One)
            .Button(b)
            .Action(a)
            .OnChange(changed);
    }
    // The grid has a menu item but no button, and unlike the toggles it is marked WrittenOnChange.
    QAction* grid = showMenu->addAction(QStringLiteral("&Grid"));
    grid->setObjectName(QStringLiteral("Grid1"));
    grid->setCheckable(true);
    choices()
        .Flag(user_.grid, trend::shown::Grid, WindowChoices::FlagRead::One)
        .Action(grid)
        .WrittenOnChange()
        .OnChange(changed);

    // The statistics report: its own print and preview commands.
    ReportCommandNames names;
    names.printItem = QStringLiteral("PrintTrendStatistics1");
    names.printCaption = QStringLiteral("Print Trend Statistics");
    names.previewItem = QStringLiteral("PrintPreviewTrendStatistics1");
    names.previewCaption = QStringLiteral("Print Preview Trend Statistics");
    names.printButton = QStringLiteral("SpeedButton3");
    names.printHint = QStringLiteral("Print Trend Statistics");
    names.previewButton = QStringLiteral("SpeedButton4");
    names.previewHint = QStringLiteral("Print Preview Trend Statistics");
    names.printLeft = 294;
    names.previewLeft = 318;
    // The statistics report is reached only through these commands and StatisticsReport; the
    // inherited print commands use FillReport's graphics report.
    AddReport([this](platform::ReportPaper paper) { return StatisticsReport(paper); }, names);

    // Charts.
    auto makeChart = [&](const char* name, TrendSeries& s, bool legend) {
        auto* c = new Chart(area);
        c->setObjectName(QString::fromLatin1(name));
        // The segment marks change only with a redraw: they are drawn with
        // the rest; the measurement mode's circle keeps its buffer.
        c->SetOwnLineBuffers(false, true);
        c->SetTitleVisible(false);
        c->SetLegendVisible(legend);
        c->SetMouseZoomPan(false);
        c->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("Time (s)"));
        const QString n = QString::fromLatin1(name);
        // FastLine for the many resampled source samples; the three fits are plain two-point or
        // step lines.
        s.source = &c->AddSeries(SeriesKind::FastLine, n + QStringLiteral("Source"));
        s.source->SetTitle(QStringLiteral("Source"));
        s.whole = &c->AddSeries(SeriesKind::Line, n + QStringLiteral("All"));
        s.whole->SetTitle(QStringLiteral("All Data"));
        s.zoomed = &c->AddSeries(SeriesKind::Line, n + QStringLiteral("Zoomed"));
        s.zoomed->SetTitle(QStringLiteral("Zoomed Data"));
        s.segments = &c->AddSeries(SeriesKind::Line, n + QStringLiteral("Segments"));
        s.segments->SetTitle(QStringLiteral("Segm. Data"));
        // The measurement points start hidden and out of the legend; the constructor hands them to
        // SetMeasurementSeries at its end.
        s.points = &c->AddSeries(SeriesKind::Point, n + QStringLiteral("Points"));
        s.points->SetShowInLegend(false);
        s.points->SetVisible(false);
        return c;
    };
    ChartTrend = makeChart("ChartTrend", rriSeries, false);
    Chart2 = makeChart("Chart2", bpSeries, true);
    // Value and time axes at round ticks ("###0"); the measurement mode
    // reads both charts with the upper one's points, so they line up.
    for (Chart* c : {ChartTrend, Chart2})
        for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
            c->SetRoundTicks(axis, platform::TickFormat::Whole);
    // The two plots share their left edges, so one time sits at the same x in both charts.
    ChartTrend->AlignPlotWith(*Chart2);
    ChartTrend->SetAxisTitle(ChartAxisId::Left, QStringLiteral("RR Interval (ms)"));

    // Side panels.
    const QColor green(0, 128, 0), teal(0, 128, 128), blue(0, 0, 255), red(255, 0, 0);
    // p 0 builds the left RRI panel, p 1 the right BP panel; names of labels on the BP panel get
    // the suffix "2".
    for (int p = 0; p < 2; ++p) {
        auto* panel = new QWidget(area);
        panel->setObjectName(p == 0 ? QStringLiteral("Panel3") : QStringLiteral("Panel9"));
        panel->setAutoFillBackground(true);
        (p == 0 ? Panel3 : Panel9) = panel;
        const QString two = p == 0 ? QString() : QStringLiteral("2");
        // The BP panel's head starts empty; DrawTrend writes the selected series' name into it.
        QLabel* head = PanelLabel(
            panel, p == 0 ? QStringLiteral("Label54") : QStringLiteral("Label3"),
            p == 0 ? QStringLiteral("RRI") : QString(), Qt::black, true, Qt::AlignHCenter);
        head->setGeometry(0, 4, PanelWidth, 18);
        (p == 0 ? Label54 : Label3) = head;

        struct GroupSpec {
            QColor colour;
            std::array<const char*, 4> captionNames, captions, valueNames;
        };
        const GroupSpec groups[3] = {
            {green,
             {"Label8", "Label9", "Label7", "Label5"},
             {"Coef. A", "Coef. B", "R\u00B2", "SEE"},
             {"LabelAA", "LabelBB", "LabelRR", "LabelSS"}},
            {teal,
             {"LabelAAZ", "LabelBBz", "LabelRRZ", "LabelSEEz"},
             {"Coef. A (zoomed)", "Coef. B (zoomed)", "R\u00B2 (zoomed)", "SEE (zoomed)"},
             {"LabelAZ", "LabelBZ", "LabelRZ", "LabelSZ"}},
            {blue,
             {"LabelAS", "LabelBS", "LabelRRs", "LabelSEEs"},
             {"Coef. A", "Coef. B", "R\u00B2", "SEE"},
             {"LabelA", "LabelB", "LabelR", "LabelS"}},
        };
        // Rows run down the panel: each coefficient takes 32 px (caption 14, value 16 below it),
        // each group ends with 10 px, and LabelNear takes 18 px before the measured group. Worked
        // through: whole 30–158, zoomed 168–296, LabelNear at 306, measured 324–452.
        int y = 30;
        for (int g = 0; g < 3; ++g) {
            // Inserted only before the measured group, so the segment number stands above its
            // coefficients.
            if (g == MeasuredGroup) {
                QLabel* near = PanelLabel(panel, QStringLiteral("LabelNear") + two,
                                          QStringLiteral("0"), red, true, Qt::AlignHCenter);
                near->setGeometry(0, y, PanelWidth, 16);
                LabelNear[size_t(p)] = near;
                y += 18;
            }
            // labels is indexed [panel][group] in the Group enum's order, which matches the order
            // of groups.
            FitLabels& l = labels[size_t(p)][size_t(g)];
            for (size_t i = 0; i < 4; ++i) {
                // The whole-record captions of the BP panel have names of their own.
                QString captionName = QString::fromLatin1(groups[g].captionNames[i]) + two;
                if (p == 1 && g == WholeGroup)
                    captionName = QString::fromLatin1(
                        std::array{"Label1", "Label2", "Label12", "Label19"}[i]);
                l.caption[i] =
                    PanelLabel(panel, captionName, QString::fromUtf8(groups[g].captions[i]),
                               groups[g].colour, false, Qt::AlignLeft, 10);
                // "Coef. A (zoomed)" fits the panel's width.
                l.caption[i]->setGeometry(2, y, PanelWidth - 2, 14);
                // Values start at "0", right-aligned and inset 4 px on each side.
                l.value[i] = PanelLabel(panel, QString::fromLatin1(groups[g].valueNames[i]) + two,
                                        QStringLiteral("0"), Qt::black, true, Qt::AlignRight);
                l.value[i]->setGeometry(4, y + 14, PanelWidth - 8, 16);
                y += 32;
            }
            y += 10;
        }
    }
    // Measurement mode is off at creation.
    for (int p = 0; p < 2; ++p) {
        // The same state MeasuringChanged(false) leaves: measured captions greyed, their values
        // hidden, the segment number greyed.
        for (QLabel* c : labels[size_t(p)][MeasuredGroup].caption)
            c->setEnabled(false);
        for (QLabel* v : labels[size_t(p)][MeasuredGroup].value)
            v->hide();
        LabelNear[size_t(p)]->setEnabled(false);
    }
    // Gives the family the two hidden point series that DrawTrend fills with segment centres while
    // measuring.
    SetMeasurementSeries(rriSeries.points, bpSeries.points);
}

// Example for a client 600 px high: half 300, 0.95 × 300 = 285, upper 286; ChartTrend covers y
// 0–285 and Chart2 starts at 285 with height 315, ending at 600.
void TTrendForm::LayOut()
{
    const int w = client()->width(), h = client()->height();
    Panel3->setGeometry(0, 0, PanelWidth, h);
    Panel9->setGeometry(w - PanelWidth, 0, PanelWidth, h);
    // Leaves a one-pixel gap beside each panel, and keeps at least 50 px even when the window is
    // narrower than both panels.
    const int chartWidth = std::max(w - 2 * PanelWidth - 2, 50);
    const int half = h / 2;
    const int upper = int(RoundHalfEven(0.95 * half)) + 1;
    ChartTrend->setGeometry(PanelWidth + 1, 0, chartWidth, upper);
    // The charts overlap by one pixel.
    Chart2->setGeometry(PanelWidth + 1, upper - 1, chartWidth, std::max(h - upper + 1, 50));
}

// ---- Pipeline

void TTrendForm::Compute(const WindowInputs& in)
{
    // Only computes; the charts are drawn later by Show.
    result_ = ComputeTrend(in.analysis);
    // Marks the RRI source stale so the next DrawTrend reloads it from the new samples.
    rriSourceFilled_ = false;
    // RRI here stands for no blood-pressure source loaded, so DrawTrend's comparison reloads the
    // BP chart with the selected series.
    bpSourceShown_ = SeriesId::RRI;
}

void TTrendForm::Show()
{
    DrawTrend();
}

// True for a zoomed or a paged range; only then is the range fit drawn and its panel labels
// enabled.
bool TTrendForm::RangeTrendAvailable() const
{
    const RangeInput& r = inputs().analysis.range;
    return r.zoomed || r.paging;
}

void TTrendForm::ApplyProfile()
{
    const ProfileRecord& p = DesktopSettings[ValidDesktop(CurrentDesktop)];
    UpdateShown();

    for (TrendSeries* s : {&rriSeries, &bpSeries}) {
        s->source->SetColor(ColorFromSetting(ColorSetting(p[trend::SourceColour])));
        s->whole->SetColor(ColorFromSetting(ColorSetting(p[trend::TrendColour])));
        s->zoomed->SetColor(ColorFromSetting(ColorSetting(p[trend::ZoomedColour])));
        s->segments->SetColor(ColorFromSetting(ColorSetting(p[trend::SegmentTrendColour])));
        const int pen = p[trend::WiderPen] == 1 ? 2 : 1;
        for (ChartSeries* line : {s->whole, s->zoomed, s->segments})
            line->SetPenWidth(pen);
    }

    // The analysis-range trend exists only for a zoomed or paged range;
    // paging has no segment trends and no measurement.
    const RangeInput& r = inputs().analysis.range;
    const bool range = RangeTrendAvailable();
    // The button is also off while measuring; the menu item follows the range alone.
    toggleButtons_[ZoomedToggle]->setEnabled(range && !Measuring());
    toggleItems_[ZoomedToggle]->setEnabled(range);
    // Without a range fit the zoomed captions are greyed and their values hidden in both panels.
    for (int panel = 0; panel < 2; ++panel) {
        for (QLabel* c : labels[size_t(panel)][ZoomedGroup].caption)
            c->setEnabled(range);
        for (QLabel* v : labels[size_t(panel)][ZoomedGroup].value)
            v->setVisible(range);
    }
    // Segment trends need an unpaged range; the button is also off while measuring, when
    // UpdateShown forces them on.
    toggleButtons_[SegmentedToggle]->setEnabled(!r.paging && !Measuring());
    measurementButton()->setEnabled(!r.paging);
}

void TTrendForm::UpdateShown()
{
    // The measurement mode shows the segment trends without the source.
    shown_ = user_;
    // Only shown_ is overridden, so the user's toggles and their settings come back unchanged when
    // measuring ends.
    if (Measuring()) {
        shown_.source = false;
        shown_.segmented = true;
    }
}

// ---- Drawing

void TTrendForm::FillSource(TrendSeries& s, SeriesId id)
{
    const SampleSpans& samples = inputs().analysis.samples;
    // Loads the resampled series selected by id; DrawTrend calls it only when the loaded series is
    // stale.
    s.source->SetSamples(samples.values[id], samples.step, samples.step);
}

void TTrendForm::SetAxes()
{
    const WindowInputs& in = inputs();
    const ValueAxes& a = in.axes;
    const RangeInput& r = in.analysis.range;
    // Splits each axis into parts equal steps; example 600 to 1100 ms in 5 parts gives a step of
    // 100.
    auto limits = [](Chart* c, ChartAxisId axis, double lo, double hi, int parts) {
        if (!(hi > lo)) // a flat or empty series: a unit span around it
            hi = lo + 1;
        c->SetAxisLimits(axis, lo, hi, (hi - lo) / parts);
    };
    const ValueSpan rri = a.RRIAxis(), bp = a.BPAxis();
    limits(ChartTrend, ChartAxisId::Left, rri.min, rri.max, 5);
    limits(Chart2, ChartAxisId::Left, bp.min, bp.max, 5);
    for (Chart* c : {ChartTrend, Chart2}) {
        // Both time axes span the analysed range in 10 steps, while the whole-record line runs
        // from 0 to the record's duration.
        limits(c, ChartAxisId::Bottom, r.rangeStart, r.rangeEnd, 10);
        c->SetAxisSizes(ChartAxisId::Left, 40, 10);
    }
    // The title comes from the same fileInfo as the results file and the reports.
    const TrendFileInfo info = fileInfo();
    ChartTrend->SetTitle(Q(TrendTitle(info)), Q(info.fileName));
}

void TTrendForm::SetFitLabels(int panel, Group group, const LineFit& fit)
{
    // Texts come in the order A, B, R², SEE at the extended decimal places; the loop reads the
    // first four.
    const std::vector<std::string> texts = TrendCoefficientTexts(fit, ExtendedDecimals());
    for (size_t i = 0; i < 4; ++i)
        labels[size_t(panel)][size_t(group)].value[i]->setText(Q(texts[i]));
}

void TTrendForm::DrawTrend()
{
    const WindowInputs& in = inputs();
    const AnalysisInput& a = in.analysis;
    // The blood-pressure choice picks the result column for the lower chart, its axis title and
    // the BP panel.
    const int bp = SelectedBPSetting();
    const SeriesId bpId = BloodPressureSeries(bp);

    // Sources reload only after Compute or a new blood-pressure choice; toggle changes and the
    // measurement mode reuse them.
    if (!rriSourceFilled_) {
        FillSource(rriSeries, SeriesId::RRI);
        rriSourceFilled_ = true;
    }
    if (bpSourceShown_ != bpId) {
        FillSource(bpSeries, bpId);
        bpSourceShown_ = bpId;
    }
    const QString bpName = QString::fromLatin1(BPNames[size_t(bp)]);
    Chart2->SetAxisTitle(ChartAxisId::Left, bpName + QStringLiteral(" (mmHg)"));
    Label3->setText(bpName);
    SetAxes();
    for (Chart* c : {ChartTrend, Chart2})
        for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
            c->SetGridVisible(axis, shown_.grid);

    // Whole and range fits fill both panels on every draw, the range one even while its labels are
    // hidden.
    SetFitLabels(0, WholeGroup, result_.whole[SeriesId::RRI]);
    SetFitLabels(1, WholeGroup, result_.whole[bpId]);
    SetFitLabels(0, ZoomedGroup, result_.range[SeriesId::RRI]);
    SetFitLabels(1, ZoomedGroup, result_.range[bpId]);

    // Lines.
    const double duration = a.range.recordDuration;
    // Time of a beat by index; an index outside the beat list gives 0.
    const auto beatTime = [&](int32_t i) {
        return i >= 0 && size_t(i) < a.beats.time.size() ? double(a.beats.time[size_t(i)]) : 0.0;
    };
    // The range fit's line runs from the time of the range's first beat to that of its last, not
    // from rangeStart to rangeEnd.
    const double rangeFrom = beatTime(a.rangeBeats.first), rangeTo = beatTime(a.rangeBeats.last);
    const SegmentGrid& g = result_.segments;
    for (auto [s, id] : {std::pair{&rriSeries, SeriesId::RRI}, std::pair{&bpSeries, bpId}}) {
        SetLine(*s->whole, result_.whole[id], 0, duration);
        SetLine(*s->zoomed, result_.range[id], rangeFrom, rangeTo);
        // One line of steps: a fit without a value leaves a gap.
        std::vector<double> x, y;
        x.reserve(2 * result_.segment.size());
        y.reserve(2 * result_.segment.size());
        // Each segment adds its fit's value at the segment's start and end; example fit 900 − 0.1
        // t over 60–120 s adds (60, 894) and (120, 888).
        for (size_t i = 0; i < result_.segment.size(); ++i) {
            const LineFit& f = result_.segment[i][id];
            for (double t : {g.Start(int64_t(i)), g.End(int64_t(i))}) {
                x.push_back(t);
                y.push_back(AtTime(f, t));
            }
        }
        s->segments->SetData(x, y);

        std::vector<double> px, py;
        // Points exist only while measuring, one per segment at its centre; otherwise the point
        // series is emptied.
        if (Measuring()) {
            for (size_t i = 0; i < result_.segment.size(); ++i) {
                // Point i belongs to result_.segment[i], which lets NearestPointChanged map the
                // family's index straight back to a segment.
                const double t = g.Centre(int64_t(i));
                px.push_back(t);
                py.push_back(AtTime(result_.segment[i][id], t));
            }
        }
        s->points->SetData(px, py);

        // Visibility follows shown_, not user_; the zoomed line also needs a range fit and the
        // segment line an unpaged range.
        s->source->SetVisible(shown_.source);
        s->whole->SetVisible(shown_.whole);
        s->zoomed->SetVisible(shown_.zoomed && RangeTrendAvailable());
        s->segments->SetVisible(shown_.segmented && !a.range.paging);
    }

    // Segment marks from the bottom of each chart to the top of its axis.
    const QColor marks = ColorFromSetting(
        ColorSetting(DesktopSettings[ValidDesktop(CurrentDesktop)][trend::SegmentColour]));
    // Marks stand at the times SegmentMarkTimes derives from the record's duration and segment
    // length, in the profile's segment colour; hiding them clears only their group.
    for (Chart* c : {ChartTrend, Chart2}) {
        if (shown_.marks)
            c->SetVerticalLines(SegmentMarks, SegmentMarkTimes(duration, a.segmentLength), marks, 1,
                                true, Qt::SolidLine, true);
        else
            c->ClearVerticalLines(SegmentMarks);
        // Redraws last, after every series and mark of the chart is set.
        c->Redraw();
    }
}

// ---- Measurement mode

void TTrendForm::MeasuringChanged(bool on)
{
    // Switches the measured group on or off in both panels, then rebuilds shown_ and redraws with
    // the overridden flags.
    for (int p = 0; p < 2; ++p) {
        for (QLabel* c : labels[size_t(p)][MeasuredGroup].caption)
            c->setEnabled(on);
        for (QLabel* v : labels[size_t(p)][MeasuredGroup].value)
            v->setVisible(on);
        LabelNear[size_t(p)]->setEnabled(on);
    }
    UpdateShown();
    // While measuring, ApplyProfile keeps the zoomed button off; leaving the mode restores its
    // range availability.
    if (!on)
        toggleButtons_[ZoomedToggle]->setEnabled(RangeTrendAvailable());
    DrawTrend();
}

void TTrendForm::NearestPointChanged(int index)
{
    // An index outside result_.segment is ignored and the last read-out stays.
    if (index < 0 || size_t(index) >= result_.segment.size())
        return;
    // Shows the absolute segment number from 1 in both panels: with k0 3 and index 0 both read
    // "4".
    const int64_t k = result_.segments.k0 + index;
    for (QLabel* near : LabelNear)
        near->setText(QString::number(k + 1));
    const int bp = SelectedBPSetting();
    SetFitLabels(0, MeasuredGroup, result_.segment[size_t(index)][SeriesId::RRI]);
    // The BP panel reads the currently selected series' fit for the same segment.
    SetFitLabels(1, MeasuredGroup, result_.segment[size_t(index)][BloodPressureSeries(bp)]);
}

// ---- Results file and reports

TrendFileInfo TTrendForm::fileInfo() const
{
    const WindowInputs& in = inputs();
    TrendFileInfo info;
    info.fileName = in.recording.fileName;
    info.rangeStart = in.analysis.range.rangeStart;
    info.rangeEnd = in.analysis.range.rangeEnd;
    info.recordDuration = in.analysis.range.recordDuration;
    info.segmentLength = in.analysis.segmentLength;
    info.zoomed = in.analysis.range.zoomed;
    info.selectedBP = SelectedBPSetting();
    // The range in the title line is written as the user writes numbers.
    const QString point = QLocale().decimalPoint();
    // A separator longer than one character, or one without a Latin-1 form (toLatin1 gives 0),
    // falls back to '.'.
    info.decimalSep = point.size() == 1 ? char(point[0].toLatin1()) : '.';
    if (info.decimalSep == 0)
        info.decimalSep = '.';
    return info;
}

std::string TTrendForm::ResultsText(int)
{
    // There is one filter, so its index goes unused; the text uses the same decimals as the
    // panels.
    return TrendResultsText(result_, fileInfo(), ExtendedDecimals());
}

platform::ReportForm TTrendForm::FillReport(platform::ReportPaper paper)
{
    // The graphics report gets both live charts to copy, with the same result and fileInfo the
    // window shows.
    TrendQRContent c;
    c.result = &result_;
    c.info = fileInfo();
    c.decimals = ExtendedDecimals();
    c.rriChart = ChartTrend;
    c.bpChart = Chart2;
    c.logo = ReportLogo();
    return TrendQRForm(c, paper);
}

platform::ReportForm TTrendForm::StatisticsReport(platform::ReportPaper paper)
{
    // No chart pointers are set here: this report is the table of the segment fits.
    TrendQRContent c;
    c.result = &result_;
    c.info = fileInfo();
    c.decimals = ExtendedDecimals();
    c.logo = ReportLogo();
    return TrendQR2Form(c, paper);
}

void RegisterTrendWindow()
{
    // Hands the family a factory that makes a fresh TTrendForm.
    RegisterAnalysisWindow(AnalysisKind::Trend, [] { return new TTrendForm; });
}

} // namespace qen
