/*
 * Computes segment statistics for the analysis range and shows them in two aligned charts: RRI
 * above, the selected blood-pressure series below, each with bars, error bars, mean and SD lines.
 * Side panels show the segment count, SDANN and SDNN index, and the readings for a pointed-at
 * segment. Compute stores the result and the segment grid and marks the RRI chart stale. Show then
 * refills the charts, rescales the axes, applies the show flags and segment marks, checks the
 * t-test and redraws. The measurement and t-test modes share one point series per chart. The
 * t-test lives in the shared TwoSegmentTest, together with the recording, range, segment length
 * and BP series it was made on, so a later Show can drop a test that no longer matches; content()
 * and reportContent() pass the same state to the results file and both reports.
 */
#include "statistics/forms/TSegStatForm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "settings/ProfileSlots.h"
#include "state/SettingsSlots.h"
#include "state/StatisticsState.h"
#include "statistics/RangeExtremes.h"
#include "statistics/forms/StatgrQR.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ChartSeries;
using platform::ColorFromSetting;
using platform::ReportPaper;
using platform::SeriesKind;

namespace
{

// The vertical-line group id used for the segment marks; Show either sets or clears this same
// group on both charts.
constexpr int SegmentMarkLines = 1; // line group of both charts
// Width in pixels of each side panel; LayOut puts the charts between two such panels, and the
// label and note widths are derived from it.
constexpr int PanelWidth = 97;

// Returns the value at index i, or NotComputable() when i is negative or past the end, so a series
// shorter than SegmentCount() reads as not computable rather than out of bounds.
double At(const std::vector<double>& v, int i)
{
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : NotComputable();
}

// One entry per show flag: the profile slot it is read from, plus the texts and object names of
// its tool button and menu item; the constructor binds entry f to show_[f], so the table's order
// is the show-flag order.
struct FlagInfo {
    const CommonSlot* slot;
    // Button object name, button caption, tooltip, menu item object name and menu caption (with
    // its & accelerator), in that order.
    const char* button;
    const char* text;
    const char* hint;
    const char* item;
    const char* caption;
};
// Built once, on the first call, as a function-local static.
const std::array<FlagInfo, TSegStatForm::ShowFlagCount>& Flags()
{
    static const std::array<FlagInfo, TSegStatForm::ShowFlagCount> flags = {{
        {&segmented::ShowMeanSD, "sbError", "\u00B1", "mean +/- std", "Error1", "&Mean +/-STD"},
        {&segmented::ShowMeanPlusSD, "sbErrorBar", "+", "mean + std", "ErrorBar1", "M&ean +STD"},
        {&segmented::ShowMean, "sbLine", "m", "mean", "Line1", "Me&an"},
        {&segmented::ShowSD, "sbSTD", "s", "std", "StandardDeviation1", "Standard &Deviation"},
        {&segmented::ShowSource, "sbTimeDiagram", "TD", "Time Diagram", "TimeDiagram1",
         "&Time Diagram"},
        {&segmented::ShowSegmentMarks, "sbShowSeg", "|", "Show Time Segments", "TimeSegments1",
         "Time &Segments"},
    }};
    return flags;
}

// Passed to the TAnalysisWindow base constructor, so it must not rely on any member; the left
// values are pixel positions on the tool strip.
AnalysisWindowSpec SegmentedSpec()
{
    AnalysisWindowSpec s;
    s.kind = AnalysisKind::Segmented;
    s.caption = QStringLiteral("Segmented Statistics");
    s.preferencesPage = 3;
    s.resultsFilters = {QStringLiteral("Segmented Statistics files (*.txt)")};
    s.chartCommands = true;
    s.chartLook = &segmented::Look;
    s.bpButtons = true;
    s.printerSetupCaption = QStringLiteral("P&rinter Setup...");
    s.bpButtonsLeft = 391;
    s.measurement = true;
    s.measurementLeft = 289;
    return s;
}

// All panel labels use an 11-pixel font; value labels are created bold and empty and filled later.
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // The panels are 97 pixels wide: "No. of Segments" must fit.
    QFont f = l->font();
    f.setPixelSize(11);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// The background is auto-filled so that the panel colour ApplyProfile puts in the Window palette
// role is painted.
QWidget* NewPanel(QWidget* parent, const char* name)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAutoFillBackground(true);
    return p;
}

ChartSeries& AddSeries(Chart& chart, SeriesKind kind, const char* name, const char* title)
{
    ChartSeries& s = chart.AddSeries(kind, QString::fromLatin1(name));
    s.SetTitle(QString::fromLatin1(title));
    return s;
}

// Only series drawn by a QCPGraph get a marker; the marker takes the graph's pen as it is at the
// call, so the colour must be set first.
void SetPointer(ChartSeries& s, QCPScatterStyle::ScatterShape shape, double size)
{
    if (auto* g = qobject_cast<QCPGraph*>(s.Plottable())) {
        QCPScatterStyle style(shape, size);
        style.setPen(g->pen());
        g->setScatterStyle(style);
    }
}

// Smallest and largest finite value of a span (none: an empty range).
struct Extremes {
    // Starting at +inf and -inf leaves max < min until a finite value is added, which
    // ScaleValueAxes tests as "nothing to scale to".
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void Add(double v)
    {
        // NaN and infinite values, such as segments without a mean, leave the span unchanged.
        if (std::isfinite(v)) {
            min = std::min(min, v);
            max = std::max(max, v);
        }
    }
};

} // namespace

// Builds the toolbar, menus, charts and panels; profile colours and data arrive later through
// ApplyProfile and Show.
TSegStatForm::TSegStatForm(QWidget* parent) : TAnalysisWindow(SegmentedSpec(), parent)
{
    setObjectName(QStringLiteral("SegStatForm"));
    // The inherited print and preview actions are renamed if present, since here they print the
    // graphics report.
    if (QAction* print = action(QStringLiteral("PrintForm1")))
        print->setText(QStringLiteral("&Print Graphics"));
    if (QAction* preview = action(QStringLiteral("FilePrintItem")))
        preview->setText(QStringLiteral("Print Pre&view Graphics"));

    // Show menu and the six show buttons.
    QMenu* showMenu = AddOwnMenu(QStringLiteral("&Show"), QStringLiteral("Show1"));
    // Each flag gets a checkable menu item and a tool button at 142 + f * ToolSize, so the six
    // buttons sit side by side. Button and item are kept in step through show_[f], and any change
    // calls Show.
    for (int f = 0; f < ShowFlagCount; ++f) {
        const FlagInfo& info = Flags()[size_t(f)];
        QAction* item = showMenu->addAction(QString::fromUtf8(info.caption));
        item->setObjectName(QString::fromLatin1(info.item));
        item->setCheckable(true);
        showItems[size_t(f)] = item;
        QToolButton* b =
            AddToolButton(QString::fromLatin1(info.button), QString::fromUtf8(info.text),
                          QString::fromLatin1(info.hint), 142 + f * ToolSize);
        b->setCheckable(true);
        showButtons[size_t(f)] = b;
        // The show buttons cannot be changed while a measurement is running.
        LockWhileMeasuring(b);
        choices()
            .Flag(show_[size_t(f)], *info.slot, WindowChoices::FlagRead::One)
            .Button(b)
            .Action(item)
            .OnChange([this] { Show(); });
    }
    showMenu->addSeparator();
    // The grid only toggles axis grids in Show; it has no tool button.
    Grid1 = showMenu->addAction(QStringLiteral("&Grid"));
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setCheckable(true);
    // Kept in the profile, written only when the user changes it.
    choices()
        .Flag(gridVisible_, segmented::GridShown, WindowChoices::FlagRead::One)
        .WrittenOnChange()
        .Action(Grid1)
        .OnChange([this] { Show(); });

    // Connected directly, not through choices(): its state switches the t-test mode in
    // sbtTestClick rather than a stored flag.
    sbtTest = AddToolButton(QStringLiteral("sbtTest"), QStringLiteral("t"),
                            QStringLiteral("t-test"), 313);
    sbtTest->setCheckable(true);
    connect(sbtTest, &QToolButton::clicked, this, &TSegStatForm::sbtTestClick);
    LockWhileMeasuring(sbtTest);

    // Object names, captions and positions of the second report's (segment table) print and
    // preview commands.
    ReportCommandNames table;
    table.printItem = QStringLiteral("PrintSegmStatistics1");
    table.printCaption = QStringLiteral("Print Segm. Statistics");
    table.previewItem = QStringLiteral("PrintPreviewSegmStatistics1");
    table.previewCaption = QStringLiteral("Print Preview Segm. Statistics");
    table.printButton = QStringLiteral("SpeedButton3");
    table.printHint = QStringLiteral("Print Segm. Statistics");
    table.previewButton = QStringLiteral("SpeedButton4");
    table.previewHint = QStringLiteral("Print Preview Segm. Statistics");
    table.printLeft = 340;
    table.previewLeft = 364;
    // Keeps the entry AddReport returns; the lambda fills the table report with the paper chosen
    // at print time.
    tableReport_ = &AddReport([this](ReportPaper paper) { return FillTableReport(paper); }, table);

    CheckSGAuto = new QCheckBox(QStringLiteral("Y Auto Sc."), toolStrip());
    CheckSGAuto->setObjectName(QStringLiteral("CheckSGAuto"));
    // After the PP button, as wide as its caption, ending before the window buttons.
    const int checkWidth = CheckSGAuto->sizeHint().width();
    // Right-aligned to the window buttons: with a 70-pixel caption and WindowButtonsLeft at 500,
    // the box spans x 429 to 498.
    CheckSGAuto->setGeometry(WindowButtonsLeft - 1 - checkWidth, 4, checkWidth, 22);
    // Every start of the program begins with fixed axes (the common file's
    // reading clears the slot); only the user's click writes it.
    choices()
        .Flag(autoScale_, common::SegmentedAutoScale, WindowChoices::FlagRead::One)
        .WrittenOnChange()
        .Button(CheckSGAuto)
        .OnChange([this] { Show(); });

    // The charts: RRI above, the blood-pressure series below.
    for (Chart** c : {&ChartEBars, &Chart2}) {
        *c = new Chart(client());
        // The segment marks change only with a redraw: they are drawn with
        // the rest; the measurement mode's circle keeps its buffer.
        (*c)->SetOwnLineBuffers(false, true);
        (*c)->SetTitleVisible(false);
        (*c)->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("Time (s)"));
        (*c)->SetAxisSizes(ChartAxisId::Left, 40, 16);
    }
    // Only the lower chart shows a legend, which describes both charts' series.
    ChartEBars->setObjectName(QStringLiteral("ChartEBars"));
    Chart2->setObjectName(QStringLiteral("Chart2"));
    ChartEBars->SetLegendVisible(false);
    Chart2->SetLegendVisible(true);
    // Ticks at round values ("###0"); the measurement mode needs the two
    // plots to line up.
    for (Chart* c : {ChartEBars, Chart2})
        for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
            c->SetRoundTicks(axis, platform::TickFormat::Whole);
    // Lines up the plot areas so a segment's x position is the same in both charts.
    ChartEBars->AlignPlotWith(*Chart2);
    ChartEBars->SetAxisTitle(ChartAxisId::Left, QStringLiteral("RR Interval (ms)"));

    // Object names of one chart's seven series.
    struct Names {
        const char *source, *bars, *whisker, *error, *mean, *sd, *points;
    };
    const Names rriNames{"Series2", "Series3", "Series3Whisker", "Series4",
                         "Series5", "Series6", "Series1"};
    const Names bpNames{"Series9",  "Series10", "Series10Whisker", "Series12",
                        "Series13", "Series14", "Series11"};
    // Builds the same series stack on both charts and stores it in rriSeries or bpSeries.
    for (auto [chart, set, n] :
         {std::tuple{ChartEBars, &rriSeries, rriNames}, std::tuple{Chart2, &bpSeries, bpNames}}) {
        set->source = &AddSeries(*chart, SeriesKind::FastLine, n.source, "Source              ");
        set->meanPlusSD = &AddSeries(*chart, SeriesKind::Bar, n.bars, "Mean+STD     ");
        // Draws only the upper half of the Mean+STD bar's spread: FillChart centres it at mean +
        // sd/2 with error sd/2, so for mean 800 and sd 40 it spans 800 to 840. It has no legend
        // entry and no point.
        set->whisker = &AddSeries(*chart, SeriesKind::ErrorBar, n.whisker, "");
        set->whisker->SetShowInLegend(false);
        set->whisker->SetPointSize(0);
        // The symmetric mean ± SD error bars, with no point drawn at the mean.
        set->meanSD = &AddSeries(*chart, SeriesKind::ErrorBar, n.error, "Mean +/- STD ");
        set->meanSD->SetPointSize(0);
        set->mean = &AddSeries(*chart, SeriesKind::Line, n.mean, "Mean                 ");
        set->sd = &AddSeries(*chart, SeriesKind::Line, n.sd, "STD                   ");
        // Holds the segment means only while a mode is on (see Show); it is the series searched
        // for the nearest point.
        set->points = &AddSeries(*chart, SeriesKind::Point, n.points, "");
        set->points->SetShowInLegend(false);
        // Two text items per chart, hidden until a t-test is placed by PlaceGroupMarks.
        set->groups = {NewGroupMark(*chart, QStringLiteral("Group 1")),
                       NewGroupMark(*chart, QStringLiteral("Group 2"))};
    }
    // The RRI chart's points only carry the search; the BP chart's are circles.
    rriSeries.points->SetColor(Qt::transparent);
    SetPointer(*bpSeries.points, QCPScatterStyle::ssCircle, 7);
    // These point series are what the measurement search reports on through NearestPointChanged.
    SetMeasurementSeries(rriSeries.points, bpSeries.points);
    // Every mouse press on either chart is forwarded; ChartMouseDown ignores it outside the t-test
    // mode.
    for (Chart* c : {ChartEBars, Chart2})
        connect(c, &QCustomPlot::mousePress, this,
                [this](QMouseEvent* e) { ChartMouseDown(e->button()); });

    BuildPanels();
}

// Lays out the two statistics panels, the t-test panel (Panel13) and the cover (Panel33) with
// fixed pixel positions.
void TSegStatForm::BuildPanels()
{
    Panel3 = NewPanel(client(), "Panel3");
    Panel19 = NewPanel(client(), "Panel19");
    Panel13 = NewPanel(client(), "Panel13");
    Panel33 = NewPanel(client(), "Panel33");
    // The order gives the readValues index that NearestPointChanged fills: number, time, mean, SD,
    // SE, 95 % and 99 % limits.
    static const char* const readCaptions[7] = {
        "Nearest Point",  "Time",          "Mean Value",   "Std. Dev. (STD)",
        "Std. Err. (SE)", "95 % Conf. I.", "99 % Conf. I."};
    // Caption and value object names per row, for the left (RRI) panel.
    static const char* const leftNames[7][2] = {{"Label1", "Labelnear"}, {"Label6", "LabelTime"},
                                                {"Label2", "LabelMean"}, {"Label3", "LabelSTD"},
                                                {"Label10", "LabelSE"},  {"Label5", "LabelC95"},
                                                {"Label4", "LabelC99"}};
    static const char* const rightNames[7][2] = {{"Label11", "Label34"}, {"Label23", "Label31"},
                                                 {"Label12", "Label32"}, {"Label20", "Label33"},
                                                 {"Label27", "Label36"}, {"Label22", "Label35"},
                                                 {"Label21", "Label40"}};
    // Stacks one panel's labels downwards from y = 4; place gives each label the given height and
    // moves y past it.
    auto build = [&](QWidget* panel, SidePanel& p, bool isLeft) {
        int y = 4;
        // The whole inner width: "No. of Segments" fits the 97-pixel panel.
        auto place = [&](QLabel* l, int height = 16) {
            l->setGeometry(2, y, PanelWidth - 4, height);
            y += height;
        };
        // The right heading starts empty; Show writes the selected blood-pressure name into it.
        p.heading = NewLabel(panel, isLeft ? QStringLiteral("Label7") : QStringLiteral("Label30"),
                             isLeft ? QStringLiteral("RRI") : QString(), true);
        place(p.heading, 20);
        place(NewLabel(panel, isLeft ? "Label8" : "Label24", QStringLiteral("No. of Segments")));
        p.count = NewLabel(panel, isLeft ? "LabelNo" : "Label37", QString(), true);
        place(p.count);
        place(NewLabel(panel, isLeft ? "Label9" : "Label25", QStringLiteral("SDANN")));
        p.sdann = NewLabel(panel, isLeft ? "LabelSD" : "Label38", QString(), true);
        place(p.sdann);
        place(NewLabel(panel, isLeft ? "Label13" : "Label26", QStringLiteral("SDNN Index")));
        p.sdnnIndex = NewLabel(panel, isLeft ? "LabelIndex" : "Label39", QString(), true);
        place(p.sdnnIndex);
        // A 6-pixel gap before the T value block and again before the readings.
        y += 6;
        p.tCaption = NewLabel(panel, isLeft ? "LabelTVal" : "Label28", QStringLiteral("T Value"));
        place(p.tCaption);
        p.t = NewLabel(panel, isLeft ? "LabelT" : "Label29", QString(), true);
        place(p.t);
        y += 6;
        for (int r = 0; r < 7; ++r) {
            const auto& names = isLeft ? leftNames[r] : rightNames[r];
            p.readCaptions[size_t(r)] = NewLabel(panel, QString::fromLatin1(names[0]),
                                                 QString::fromLatin1(readCaptions[r]));
            place(p.readCaptions[size_t(r)]);
            p.readValues[size_t(r)] =
                NewLabel(panel, QString::fromLatin1(names[1]), QString(), true);
            place(p.readValues[size_t(r)]);
        }
    };
    // Left panel for RRI, right panel for the blood-pressure series.
    build(Panel3, left, true);
    build(Panel19, right, false);

    // The t-test panel.
    int y = 4;
    // The t-test panel keeps a 4-pixel margin, so its labels are 89 pixels wide.
    auto place = [&](QWidget* w, int height = 16) {
        w->setGeometry(4, y, PanelWidth - 8, height);
        y += height;
    };
    auto caption = [&](const char* name, const char* text, bool bold = false) {
        QLabel* l = NewLabel(Panel13, QString::fromLatin1(name), QString::fromLatin1(text), bold);
        place(l);
        return l;
    };
    auto value = [&](const char* name) {
        QLabel* l = NewLabel(Panel13, QString::fromLatin1(name), QString(), true);
        place(l);
        return l;
    };
    caption("Label14", "t-test", true);
    LabelNearest = value("LabelNearest");
    y += 4;
    caption("Label15", "GROUP 1", true);
    caption("Label16", "Nearest Point 1");
    Labelnearest1 = value("Labelnearest1");
    caption("Label17", "Time 1");
    Labeltime1 = value("Labeltime1");
    y += 4;
    caption("Label18", "GROUP 2", true);
    caption("Label19", "Nearest Point 2");
    Labelnearest2 = value("Labelnearest2");
    caption("Label42", "Time 2");
    Labeltime2 = value("Labeltime2");
    y += 4;
    // Label41's text gets the blood-pressure name in Show; both T value captions stay disabled
    // until both groups are picked.
    LabelTValue = caption("LabelTValue", "T value RRI");
    LabelTTest = value("LabelTTest");
    Label41 = caption("Label41", "T value ");
    LabelTtest2 = value("LabelTtest2");
    y += 4;
    // A read-only, frameless instruction note drawn in the menu colour.
    Memo1 = new QPlainTextEdit(Panel13);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setPlainText(QStringLiteral("Select the group \nto test by \nclicking the \nnearest "
                                       "point \nwith the left (1) \nand then with  \nthe right "
                                       "(2) \nmouse button!"));
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0)); // the menu colour
    Memo1->setPalette(pal);
    // The whole note in sight: no wrapping, as many lines high as it has,
    // in the panel's font or one just small enough for its widest line.
    QFont memoFont = Memo1->font();
    // The note's lines are measured one by one because wrapping is turned off below.
    const QStringList memoLines = Memo1->toPlainText().split(QLatin1Char('\n'));
    // Tries 11 down to 8 pixels and keeps the first size whose widest line plus 8 pixels of
    // padding fits 93 pixels; if none fits, 8 pixels stays. Example: a widest line of 88 pixels at
    // 11 gives 96, which is too wide, so 10 is tried.
    for (int pixels = 11; pixels >= 8; --pixels) {
        memoFont.setPixelSize(pixels);
        int widest = 0;
        for (const QString& line : memoLines)
            widest = std::max(widest, QFontMetrics(memoFont).horizontalAdvance(line));
        if (widest + 8 <= PanelWidth - 4)
            break;
    }
    Memo1->setFont(memoFont);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->document()->setDocumentMargin(1);
    QTextDocument* note = Memo1->document();
    // Sums the laid-out heights of all text blocks, one per line of the note.
    double linesHeight = 0;
    for (QTextBlock b = note->begin(); b.isValid(); b = b.next())
        linesHeight += note->documentLayout()->blockBoundingRect(b).height();
    // The note's height is the lines plus both document margins, rounded up, plus 4; nine 13-pixel
    // lines give ceil(117 + 2) + 4 = 123.
    const int memoHeight = int(std::ceil(linesHeight + 2 * note->documentMargin())) + 4;
    Memo1->setGeometry(2, y, PanelWidth - 4, memoHeight);
    y += memoHeight;
    // The window opens with the statistics panels in view and the readings greyed and empty.
    Panel13->hide();
    Panel33->hide();
    SetReadOutsShown(false);
}

// ---- Pipeline

int TSegStatForm::BP() const
{
    // The selected blood-pressure index; it picks both the BPNames entry and the series through
    // BloodPressureSeries.
    return SelectedBPSetting();
}

// Runs the segment statistics for the window's input and keeps the segment grid that all chart
// positions come from.
void TSegStatForm::Compute(const WindowInputs& in)
{
    result_ = RangeStatistics(in.analysis);
    grid_ = result_.segments.grid;
    // The time-domain report and the other windows read what the engine leaves.
    PublishStatistics(result_);
    // Forces the next Show to refill the RRI chart from the new result.
    rriFilled_ = false;
}

// Fills one chart's series from one series' segment statistics, each placed at its segment centre.
void TSegStatForm::FillChart(ChartSeriesSet& set, SeriesId id)
{
    const AnalysisInput& a = inputs().analysis;
    const SegmentSeries& s = result_.segments.series[id];
    set.source->SetSamples(a.samples.values[id], a.samples.step, a.samples.step);
    // A segment without a mean has no bar and no error bar; one without an
    // SD has no SD point, and its bars no spread.
    std::vector<double> x, mean, sd, whiskerY, whiskerE, sx, sy;
    // Segment count comes from the window, not from the vector sizes, so short vectors read as not
    // computable through At.
    for (int i = 0; i < SegmentCount(); ++i) {
        const double m = At(s.mean, i), d = At(s.sd, i);
        // SD points are kept only for finite SDs, so a missing SD leaves a gap in the SD line
        // without hiding the segment's mean.
        if (std::isfinite(d)) {
            sx.push_back(grid_.Centre(i));
            sy.push_back(d);
        }
        if (!std::isfinite(m))
            continue;
        x.push_back(grid_.Centre(i));
        mean.push_back(m);
        // A missing SD counts as 0 spread, so the bar and error bar still show the mean.
        sd.push_back(std::isfinite(d) ? d : 0.0);
        whiskerY.push_back(m + sd.back() / 2);
        whiskerE.push_back(sd.back() / 2);
    }
    set.meanPlusSD->SetData(x, mean);
    // Bars are a fifth of the segment length wide; 300-second segments give 60-second bars.
    set.meanPlusSD->SetBarWidth(0.2 * grid_.length);
    set.whisker->SetData(x, whiskerY);
    set.whisker->SetErrors(whiskerE);
    set.meanSD->SetData(x, mean);
    set.meanSD->SetErrors(sd);
    set.mean->SetData(x, mean);
    set.sd->SetData(sx, sy);
}

// Brings both charts, the panels and the t-test display up to date with the current result, flags,
// mode and blood-pressure choice.
void TSegStatForm::Show()
{
    const int bp = BP();
    const SeriesId id = BloodPressureSeries(bp);
    const QString name = QString::fromLatin1(BPNames[size_t(bp)]);
    Chart2->SetAxisTitle(ChartAxisId::Left, name + QStringLiteral(" (mmHg)"));
    right.heading->setText(name);
    Label41->setText(QStringLiteral("T value ") + name);

    // The panel values use the extended decimal count, while the segment count is shown with none.
    const int d = ExtendedDecimals();
    const SegmentIndices& ri = result_.segments.indices[SeriesId::RRI];
    const SegmentIndices& bi = result_.segments.indices[id];
    for (QLabel* l : {left.count, right.count})
        l->setText(FixedText(double(SegmentCount()), 0));
    left.sdann->setText(FixedText(ri.sdann, d));
    left.sdnnIndex->setText(FixedText(ri.sdnnIndex, d));
    right.sdann->setText(FixedText(bi.sdann, d));
    right.sdnnIndex->setText(FixedText(bi.sdnnIndex, d));

    // RRI does not change with the blood-pressure series shown.
    if (!rriFilled_) {
        FillChart(rriSeries, SeriesId::RRI);
        rriFilled_ = true;
    }
    FillChart(bpSeries, id);

    for (Chart* c : {ChartEBars, Chart2})
        for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
            c->SetGridVisible(axis, gridVisible_);

    // Either mode adds the mean points and hides the source curve.
    const bool mode = Measuring() || tTestMode_;

    // The segment means as points while a mode is on, for the search and
    // the circles; a mean that cannot be computed has no point (NaN): it is
    // neither drawn nor pointed at.
    ScaleValueAxes();
    // Cleared on every call, so outside the modes there is nothing to search or draw.
    rriSeries.points->Clear();
    bpSeries.points->Clear();
    if (mode) {
        for (auto [set, sid] : {std::pair{&rriSeries, SeriesId::RRI}, std::pair{&bpSeries, id}}) {
            const std::vector<double>& m = result_.segments.series[sid].mean;
            std::vector<double> x, y;
            // Every segment gets a point, computable or not, so a point's index is its segment
            // index; ChartMouseDown and NearestPointChanged use it as such.
            for (int i = 0; i < SegmentCount(); ++i) {
                x.push_back(grid_.Centre(i));
                y.push_back(At(m, i));
            }
            set->points->SetData(x, y);
        }
    }

    // Mean+STD bars and their whiskers share one flag; the source curve goes through ShowFlagOn so
    // that a mode hides it.
    for (ChartSeriesSet* set : {&rriSeries, &bpSeries}) {
        set->meanPlusSD->SetVisible(show_[MeanPlusSD]);
        set->whisker->SetVisible(show_[MeanPlusSD]);
        set->source->SetVisible(ShowFlagOn(Source));
        set->mean->SetVisible(show_[Mean]);
        set->meanSD->SetVisible(show_[MeanSD]);
        set->sd->SetVisible(show_[SD]);
    }
    const ProfileRecord& profile = DesktopSettings[ValidDesktop(CurrentDesktop)];
    const QColor marks = ColorFromSetting(ColorSetting(profile[segmented::SegmentMarksColour]));
    const AnalysisInput& a = inputs().analysis;
    for (Chart* c : {ChartEBars, Chart2}) {
        // The marks come at the times SegmentMarkTimes derives from the record duration and
        // segment length, in the profile's mark colour.
        if (show_[SegmentMarks])
            c->SetVerticalLines(SegmentMarkLines,
                                SegmentMarkTimes(a.range.recordDuration, a.segmentLength), marks, 1,
                                true, Qt::SolidLine, true);
        else
            c->ClearVerticalLines(SegmentMarkLines);
    }

    // Must come before PlaceGroupMarks and content(), so neither the marks nor the T values come
    // from a test that no longer fits.
    DiscardStaleTest();
    PlaceGroupMarks();
    ChartEBars->Redraw();
    Chart2->Redraw();

    // The T values of a test on show.
    const SegmentTest done = content().test;
    left.tCaption->setEnabled(done.done);
    right.tCaption->setEnabled(done.done);
    left.t->setVisible(done.done);
    right.t->setVisible(done.done);
    if (done.done) {
        left.t->setText(FixedText(done.tRRI, 6));
        right.t->setText(FixedText(done.tBP, 6));
    }
}

// Sets each chart's value axis from the fixed spans or, with auto scale, from what is shown, and
// the time axis from the analysis range.
void TSegStatForm::ScaleValueAxes()
{
    const ValueAxes& axes = inputs().axes;
    const AnalysisInput& a = inputs().analysis;
    const bool automatic = autoScale_;
    const int bp = BP();
    struct Side {
        Chart* chart;
        SeriesId id;
        ValueSpan fixed;
    };
    const Side sides[2] = {
        {ChartEBars, SeriesId::RRI, axes.RRIAxis()},
        {Chart2, BloodPressureSeries(bp), axes.BPAxis()},
    };
    // Index 0 is the RRI chart and index 1 the blood-pressure chart, both here and in valueScale_.
    for (const Side& side : sides) {
        double top = side.fixed.max, bottom = side.fixed.min;
        if (automatic) {
            // The extremes of the curves shown, the error series with their
            // whisker ends and the bars from 0; the source curve counts with
            // the beats it is made from, never with the resampling's overshoot.
            Extremes e;
            const SegmentSeries& s = result_.segments.series[side.id];
            // The source curve adds the span of the beats in the range; in a mode ShowFlagOn is
            // false, so it adds nothing.
            if (ShowFlagOn(Source)) {
                const ValueSpan beats = RangeReadingSpan(a, side.id);
                e.Add(beats.min);
                e.Add(beats.max);
            }
            for (int i = 0; i < SegmentCount(); ++i) {
                const double m = At(s.mean, i), sd = At(s.sd, i);
                const double spread = std::isfinite(sd) ? sd : 0.0;
                // Bars start at 0, so they pull the axis down to 0: mean 800 and SD 40 add 0, 800
                // and 840.
                if (show_[MeanPlusSD] && std::isfinite(m)) {
                    e.Add(0);
                    e.Add(m);
                    e.Add(m + spread);
                }
                if (show_[MeanSD] && std::isfinite(m)) {
                    e.Add(m - spread);
                    e.Add(m + spread);
                }
                // A non-finite mean or SD is passed on; Extremes::Add ignores it.
                if (show_[Mean])
                    e.Add(m);
                if (show_[SD])
                    e.Add(sd);
            }
            // When nothing finite was shown, the fixed span is kept even with auto scale on.
            if (e.max >= e.min) {
                top = e.max;
                bottom = e.min;
            }
        }
        // Rounds the span to a scale with 5 as the division count; the result is kept for the
        // group marks' height.
        const AxisScale scale = FixedAxisScale(bottom, top, 5);
        valueScale_[side.chart == ChartEBars ? 0 : 1] = scale;
        // The increment is passed as 0 with auto scale and as the scale's own increment with fixed
        // axes.
        side.chart->SetAxisLimits(ChartAxisId::Left, scale.min, scale.max,
                                  automatic ? 0.0 : scale.increment);
        // The time axis always follows the analysis range, with 10 as the division count, whatever
        // the scaling choice.
        const AxisScale time = FixedAxisScale(a.range.rangeStart, a.range.rangeEnd, 10);
        side.chart->SetAxisLimits(ChartAxisId::Bottom, time.min, time.max, time.increment);
    }
}

// ---- The t-test shown

namespace
{

// True when the recorded test was made on this recording, beat count, range and segment length;
// ChartMouseDown stores these same values, so exact comparison holds while the input is unchanged.
bool TestMatches(const WindowInputs& in)
{
    const TSegmentTest& t = TwoSegmentTest;
    return t.TestFileName == in.recording.fileName &&
           t.TestBeatLast == int32_t(in.analysis.beats.time.size()) - 1 &&
           t.TestRangeStart == in.analysis.range.rangeStart &&
           t.TestRangeEnd == in.analysis.range.rangeEnd &&
           t.TestSegmentLength == in.analysis.segmentLength;
}

} // namespace

// Clears TestDone when the test no longer fits what is on screen, and clears its T value labels.
void TSegStatForm::DiscardStaleTest()
{
    TSegmentTest& t = TwoSegmentTest;
    if (!t.TestDone)
        return;
    // A test of another blood-pressure series, recording, range or segment
    // length is not shown; the groups being picked stay.
    const bool segmentsValid = t.TestSegNo1 >= 0 && t.TestSegNo1 < SegmentCount() &&
                               t.TestSegNo2 >= 0 && t.TestSegNo2 < SegmentCount();
    if (t.TestBP == BP() && TestMatches(inputs()) && segmentsValid)
        return;
    t.TestDone = false;
    // While picking, the groups already chosen are kept; otherwise the picks go too.
    if (!tTestMode_) {
        t.TestIndex1 = -1;
        t.TestIndex2 = -1;
    }
    LabelTTest->clear();
    left.t->clear();
}

// Shows or hides the group marks and moves them over their segments, a twentieth of the value
// range below the axis top.
void TSegStatForm::PlaceGroupMarks()
{
    const TSegmentTest& t = TwoSegmentTest;
    for (auto [set, chart] : {std::pair{&rriSeries, ChartEBars}, std::pair{&bpSeries, Chart2}}) {
        // While picking, only the RRI chart shows the groups.
        const bool shown = t.TestDone && (chart == ChartEBars || !tTestMode_);
        const AxisScale& axis = valueScale_[chart == ChartEBars ? 0 : 1];
        // For an axis of 600 to 1000 the marks sit at 1000 - 400 / 20 = 980.
        const double y = axis.max - (axis.max - axis.min) / 20;
        const int segs[2] = {t.TestSegNo1, t.TestSegNo2};
        for (int g = 0; g < 2; ++g) {
            QCPItemText* mark = set->groups[size_t(g)];
            mark->setVisible(shown);
            if (shown)
                mark->position->setCoords(grid_.Centre(segs[g]), y);
        }
    }
}

// Gathers the file, range, grid, both series' statistics, the t-test and the decimal count for the
// results file and the reports; the series are pointed at inside result_, so the snapshot holds
// only until the next Compute.
SegmentedContent TSegStatForm::content() const
{
    const WindowInputs& in = inputs();
    const int bp = BP();
    const SeriesId id = BloodPressureSeries(bp);
    SegmentedContent c;
    c.fileName = in.recording.fileName;
    c.rangeStart = in.analysis.range.rangeStart;
    c.rangeEnd = in.analysis.range.rangeEnd;
    c.rangeEndClipped = in.analysis.range.rangeEndClipped;
    c.grid = grid_;
    c.bpName = BPNames[size_t(bp)];
    c.rri = {&result_.segments.series[SeriesId::RRI], result_.segments.indices[SeriesId::RRI]};
    c.bp = {&result_.segments.series[id], result_.segments.indices[id]};
    const TSegmentTest& t = TwoSegmentTest;
    c.test.done = t.TestDone;
    c.test.tRRI = t.TestTValueRRI;
    c.test.tBP = t.TestTValueBP;
    c.test.segNo1 = t.TestSegNo1;
    c.test.segNo2 = t.TestSegNo2;
    c.decimals = ExtendedDecimals();
    return c;
}

// Adds the live charts and group mark items, so the graphics report draws them as the window
// currently shows them.
StatgrQRContent TSegStatForm::reportContent() const
{
    StatgrQRContent c;
    c.segmented = content();
    c.rriChart = ChartEBars;
    c.bpChart = Chart2;
    for (size_t g = 0; g < 2; ++g) {
        c.rriGroups[g] = rriSeries.groups[g];
        c.bpGroups[g] = bpSeries.groups[g];
    }
    c.logo = ReportLogo();
    return c;
}

// ---- Profile

void TSegStatForm::ApplyProfile()
{
    // Applies the current desktop profile's colours, line width and panel colour to both charts
    // and all four panels.
    const ProfileRecord& p = DesktopSettings[ValidDesktop(CurrentDesktop)];
    // The profile value 1 means 2-pixel lines; any other value gives 1 pixel.
    penWidth_ = p[segmented::WiderLines] == 1 ? 2 : 1;
    auto colour = [&](const ProfileSlot& slot) { return ColorFromSetting(ColorSetting(p[slot])); };
    for (ChartSeriesSet* set : {&rriSeries, &bpSeries}) {
        set->source->SetColor(colour(segmented::SourceColour));
        set->meanPlusSD->SetColor(colour(segmented::MeanPlusSDColour));
        set->whisker->SetColor(colour(segmented::MeanPlusSDColour));
        set->meanSD->SetColor(colour(segmented::MeanSDColour));
        set->mean->SetColor(colour(segmented::MeanColour));
        set->sd->SetColor(colour(segmented::SDColour));
        // Bars and the source curve keep their default width; only these four series take the
        // wider pen.
        for (ChartSeries* s : {set->whisker, set->meanSD, set->mean, set->sd})
            s->SetPenWidth(penWidth_);
        // Comes after SetColor because SetPointer copies the graph's pen into the marker.
        SetPointer(*set->mean, QCPScatterStyle::ssCircle, 6);
        SetPointer(*set->sd, QCPScatterStyle::ssSquare, 6);
    }
    const AnalysisInput& a = inputs().analysis;
    ChartEBars->SetTitle(QStringLiteral("Segmented Statistics of ") +
                             Q(inputs().recording.fileName) + QStringLiteral(" from ") +
                             Q(FormatGeneral(a.range.rangeStart)) + QStringLiteral(" to ") +
                             Q(FormatGeneral(a.range.rangeEnd)) + QStringLiteral(" s"),
                         Q(inputs().recording.fileName));
    // The panel colour goes into the Window role, which the auto-filled panels paint.
    const QColor back = ColorFromSetting(ColorSetting(p[segmented::Look.panel]));
    for (QWidget* panel : {Panel3, Panel19, Panel13, Panel33}) {
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, back);
        panel->setPalette(pal);
    }
}

// Redraws so the new colours and widths are seen.
void TSegStatForm::ProfileApplied()
{
    Show();
}

// ---- Show commands

void TSegStatForm::SelectedBPChanged()
{
    Show();
}

// ---- Measurement and t-test modes

void TSegStatForm::SetReadOutsShown(bool shown)
{
    for (SidePanel* p : {&left, &right})
        for (size_t r = 0; r < p->readCaptions.size(); ++r) {
            p->readCaptions[r]->setEnabled(shown);
            p->readValues[r]->setVisible(shown);
        }
}

// Shared by the measurement and t-test modes; it clears old readings before showing them.
void TSegStatForm::EnterMode()
{
    // The read-outs stay empty until the mouse reaches a segment.
    for (SidePanel* p : {&left, &right})
        for (QLabel* v : p->readValues)
            v->clear();
    LabelNearest->clear();
    SetReadOutsShown(true);
}

void TSegStatForm::LeaveMode()
{
    SetReadOutsShown(false);
}

// The stored choice is kept, so the source curve returns when the mode ends.
bool TSegStatForm::ShowFlagOn(ShowFlag flag) const
{
    // A mode (measurement, t-test) hides the source curve; the choice stays.
    return show_[size_t(flag)] && !(flag == Source && (Measuring() || tTestMode_));
}

// Switches the read-outs, then Show adds or removes the mean points and the source curve.
void TSegStatForm::MeasuringChanged(bool on)
{
    if (on)
        EnterMode();
    else
        LeaveMode();
    Show();
}

// Greys the T value captions and empties the group and T value labels.
void TSegStatForm::ResetTestLabels()
{
    for (QLabel* l : {LabelTValue, Label41, LabelTTest, LabelTtest2})
        l->setEnabled(false);
    for (QLabel* l :
         {Labelnearest1, Labeltime1, Labelnearest2, Labeltime2, LabelTTest, LabelTtest2})
        l->clear(); // empty until there is a value
}

// Switches the t-test mode on or off; a call that does not change the state is ignored.
void TSegStatForm::sbtTestClick()
{
    TSegmentTest& t = TwoSegmentTest;
    const bool on = sbtTest->isChecked();
    if (on == tTestMode_)
        return;
    tTestMode_ = on;
    t.TestIndex1 = -1;
    t.TestIndex2 = -1;
    // Entering starts without a test; leaving shows the last completed one
    // again, when it belongs to what is on screen.
    t.TestDone = !on;
    ResetTestLabels();
    // The t-test panel takes the right panel's place, the cover the left's.
    Panel13->setVisible(on);
    Panel33->setVisible(on);
    Panel19->setVisible(!on);
    Panel3->setVisible(!on);
    // The other commands are locked while picking; the t-test button itself stays enabled so the
    // mode can be left.
    LockCommands(on);
    sbtTest->setEnabled(true);
    if (QToolButton* m = measurementButton())
        m->setEnabled(!on);
    if (on)
        EnterMode();
    else
        LeaveMode();
    Show();
}

// Left click picks group 1, right click picks group 2, using the segment under the nearest point;
// other buttons are ignored.
void TSegStatForm::ChartMouseDown(Qt::MouseButton button)
{
    if (!tTestMode_)
        return;
    TSegmentTest& t = TwoSegmentTest;
    const int nearest = NearestPoint();
    // A negative nearest value means no point; the centre is then computed but not shown.
    const double centre = grid_.Centre(nearest);
    if (button == Qt::LeftButton) {
        t.TestIndex1 = nearest;
        // Segment numbers are shown counting from 1.
        Labelnearest1->setText(nearest >= 0 ? QString::number(nearest + 1) : QString());
        Labeltime1->setText(nearest >= 0 ? FixedText(centre, 3) : QString());
    } else if (button == Qt::RightButton) {
        t.TestIndex2 = nearest;
        Labelnearest2->setText(nearest >= 0 ? QString::number(nearest + 1) : QString());
        Labeltime2->setText(nearest >= 0 ? FixedText(centre, 3) : QString());
    } else {
        return;
    }
    // -1 marks a group that has not been picked yet.
    const bool both = t.TestIndex1 != -1 && t.TestIndex2 != -1;
    for (QLabel* l : {LabelTValue, Label41, LabelTTest, LabelTtest2})
        l->setEnabled(both);
    // With one group missing, no test is shown; only the RRI chart is redrawn, since it is the
    // only chart with marks while picking.
    if (!both) {
        t.TestDone = false;
        PlaceGroupMarks();
        ChartEBars->Redraw();
        return;
    }
    const int a = t.TestIndex1, b = t.TestIndex2;
    const int bp = BP();
    // Both T values compare the same two segments, one in RRI and one in the selected
    // blood-pressure series.
    t.TestTValueRRI = SegmentTValue(result_.segments.series[SeriesId::RRI], a, b);
    t.TestTValueBP = SegmentTValue(result_.segments.series[BloodPressureSeries(bp)], a, b);
    LabelTTest->setText(FixedText(t.TestTValueRRI, 6));
    LabelTtest2->setText(FixedText(t.TestTValueBP, 6));
    // Stores what the test was made on, for TestMatches and DiscardStaleTest to check later.
    t.TestBP = uint8_t(bp);
    t.TestDone = true;
    t.TestSegNo1 = a;
    t.TestSegNo2 = b;
    const WindowInputs& in = inputs();
    t.TestFileName = in.recording.fileName;
    t.TestBeatLast = int32_t(in.analysis.beats.time.size()) - 1;
    t.TestRangeStart = in.analysis.range.rangeStart;
    t.TestRangeEnd = in.analysis.range.rangeEnd;
    t.TestSegmentLength = in.analysis.segmentLength;
    PlaceGroupMarks();
    ChartEBars->Redraw();
}

// Fills both panels' readings for segment i: its 1-based number, its centre time with 3 decimals,
// and the mean, SD, SE and confidence limits.
void TSegStatForm::NearestPointChanged(int i)
{
    const int d = ExtendedDecimals();
    const QString number = QString::number(i + 1);
    const QString time = FixedText(grid_.Centre(i), 3);
    LabelNearest->setText(number);
    for (auto [panel, id] :
         {std::pair{&left, SeriesId::RRI}, std::pair{&right, BloodPressureSeries(BP())}}) {
        const SegmentSeries& s = result_.segments.series[id];
        panel->readValues[0]->setText(number);
        panel->readValues[1]->setText(time);
        panel->readValues[2]->setText(FixedText(At(s.mean, i), d));
        panel->readValues[3]->setText(FixedText(At(s.sd, i), d));
        panel->readValues[4]->setText(FixedText(At(s.se, i), d));
        panel->readValues[5]->setText(FixedText(At(s.ci95, i), d));
        panel->readValues[6]->setText(FixedText(At(s.ci99, i), d));
    }
}

// Drops the shown test, so no other window or report sees it as done.
void TSegStatForm::HandingOver()
{
    TwoSegmentTest.TestDone = false;
}

// ---- Layout

void TSegStatForm::LayOut()
{
    const int w = client()->width(), h = client()->height();
    const int chartWidth = std::max(50, w - 2 * PanelWidth - 2);
    const int half = std::max(40, h / 2);
    const int rriHeight = int(std::lround(0.95 * half)) + 1;
    ChartEBars->setGeometry(PanelWidth + 1, 0, chartWidth, rriHeight);
    Chart2->setGeometry(PanelWidth + 1, rriHeight - 1, chartWidth, std::max(40, h - rriHeight + 1));
    Panel3->setGeometry(0, 0, PanelWidth, h);
    // Each side has two panels in the same place; sbtTestClick decides which one of each pair is
    // visible.
    Panel33->setGeometry(0, 0, PanelWidth, h);
    Panel19->setGeometry(w - PanelWidth, 0, PanelWidth, h);
    Panel13->setGeometry(w - PanelWidth, 0, PanelWidth, h);
}

// ---- Results file and reports

std::string TSegStatForm::ResultsText(int)
{
    // The int argument is ignored; the text comes from the same snapshot the reports use.
    return SegmentedResultsText(content());
}

platform::ReportForm TSegStatForm::FillReport(ReportPaper paper)
{
    // The graphics report, used by the inherited print and preview commands.
    return StatgrQRForm(reportContent(), paper);
}

platform::ReportForm TSegStatForm::FillTableReport(ReportPaper paper)
{
    // The segment table report, used by the commands set up in the constructor.
    return StatgrQR2Form(reportContent(), paper);
}

// Registers a factory that creates the window without a parent.
void RegisterSegmentedWindow(QWidget*)
{
    RegisterAnalysisWindow(AnalysisKind::Segmented, [] { return new TSegStatForm; });
}

} // namespace qen
