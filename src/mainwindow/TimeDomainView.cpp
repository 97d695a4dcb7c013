/*
 * Builds and runs the time-domain view: a toolbar across the top, an event-marker bar, the
 * RR-interval chart above the blood-pressure chart, and a read-out panel of named labels and
 * colour swatches on the right. The constructor creates the actions, toolbar, charts and both
 * panels, then starts with the recording hidden. LayOutFor passes window and start-up panel sizes
 * to qen::LayOut and places the widgets from the TimeViewLayout it returns, which is kept in
 * layout_. ApplyProfile copies the current display profile into colours, grid, swatches, scales
 * and pen width, then calls Redraw. Redraw redraws both charts, lines up their left axes, emits
 * Redrawn and then draws the segment and event-marker lines.
 */
#include "mainwindow/TimeDomainView.h"
#include "state/SettingsSlots.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include <QAction>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/AnalysisInput.h"
#include "settings/TimeDomainLayout.h"
#include "state/Variable.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ColorFromSetting;
using platform::SeriesKind;

namespace
{

QAction* MakeAction(QObject* parent, const char* name, const QString& caption, bool checkable)
{
    // The parent owns the action, so it is deleted with the view.
    auto* a = new QAction(caption, parent);
    // The object name lets the action be found with findChild by the same name as the member it is
    // stored in.
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return a;
}

// A value of the read-out panel: the panel is narrow, so a long value is
// drawn in a smaller font rather than losing its leading digits.
class ReadoutLabel : public QLabel
{
  public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override
    {
        // One digit's width is the least the layout may shrink the label to; paintEvent then
        // shrinks the font so that the whole value still fits.
        return {fontMetrics().horizontalAdvance(QLatin1Char('0')),
                QLabel::minimumSizeHint().height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(ReadoutFont(*this));
        p.setPen(palette().color(foregroundRole()));
        // The text is drawn with the reduced font from ReadoutFont, not through QLabel's own
        // painting, so the label's font and size hint are unchanged.
        p.drawText(QRectF(contentsRect()), text(), QTextOption(alignment()));
    }
};

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The named right-aligned labels are the panel's values.
    QLabel* l = (!name.isEmpty() && align.testFlag(Qt::AlignRight)) ? new ReadoutLabel(text, parent)
                                                                    : new QLabel(text, parent);
    // Unnamed captions get no object name, so Label() never finds them.
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setAlignment(align);
    return l;
}

// The swatch shows its colour through the Window role of its palette, which SetSwatchColour sets;
// setAutoFillBackground makes the frame paint that role.
QFrame* MakeSwatch(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFixedSize(12, 12);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    return f;
}

int CurrentProfile()
{
    // Any CurrentDesktop outside 1 to 3, such as 0, falls back to the Standard profile 1, so
    // DesktopSettings is only indexed at 1, 2 or 3.
    return (CurrentDesktop >= 1 && CurrentDesktop <= 3) ? CurrentDesktop : 1;
}

} // namespace

QFont ReadoutFont(const QLabel& label)
{
    QFont f = label.font();
    // Two pixels to spare, so that no digit touches the edge.
    const double width = label.contentsRect().width() - 2;
    // QFont::pointSizeF returns -1 for a font set in pixels, so the size is read and written in
    // whichever unit the font uses.
    const bool points = f.pointSizeF() > 0;
    double size = points ? f.pointSizeF() : f.pixelSize();
    // The floor stops the loop on a text that does not fit even at the smallest size; the font is
    // then left at 3 points or 4 pixels.
    const double smallest = points ? 3 : 4;
    while (size > smallest && QFontMetricsF(f).horizontalAdvance(label.text()) > width) {
        // Each pass steps down half a unit. For a 12-pixel font, size runs 11.5, 11.0, 10.5, and
        // setPixelSize truncates these to 11, 11, 10, so the drawn size drops one pixel every
        // second pass.
        size = std::max(smallest, size - 0.5);
        if (points)
            f.setPointSizeF(size);
        else
            f.setPixelSize(int(size));
    }
    return f;
}

TimeDomainView::TimeDomainView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TimeDomainView"));
    setAutoFillBackground(true);

    // Every action except Preferences1 is checkable; the profile actions are checked by
    // UpdateProfileCommands, not by a QActionGroup.
    ShowTimeSegments1 =
        MakeAction(this, "ShowTimeSegments1", QStringLiteral("Show Time Segments"), true);
    Grid1 = MakeAction(this, "Grid1", QStringLiteral("Grid"), true);
    Standard1 = MakeAction(this, "Standard1", QStringLiteral("&Standard"), true);
    Presentation2 = MakeAction(this, "Presentation2", QStringLiteral("&Presentation"), true);
    Custom2 = MakeAction(this, "Custom2", QStringLiteral("&Custom"), true);
    Preferences1 = MakeAction(this, "Preferences1", QStringLiteral("Preferences"), false);
    ShowMarkers1 = MakeAction(this, "ShowMarkers1", QStringLiteral("Show Event Markers"), true);
    connect(ShowTimeSegments1, &QAction::triggered, this, [this] { ShowTimeSegments1Click(); });
    connect(Grid1, &QAction::triggered, this, [this] { Grid1Click(); });
    connect(Standard1, &QAction::triggered, this, [this] { Standard1Click(); });
    connect(Presentation2, &QAction::triggered, this, [this] { Presentation2Click(); });
    connect(Custom2, &QAction::triggered, this, [this] { Custom2Click(); });
    connect(Preferences1, &QAction::triggered, this, [this] { Preferences1Click(); });

    SpeedBar = new QFrame(this);
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    SpeedBar->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(SpeedBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    sbShowSeg = new QToolButton(SpeedBar);
    sbShowSeg->setObjectName(QStringLiteral("sbShowSeg"));
    sbShowSeg->setCheckable(true);
    sbShowSeg->setText(QStringLiteral("Seg"));
    sbShowSeg->setToolTip(QStringLiteral("Show Time Segments"));
    // The toolbar's Seg button runs the same handler as the menu item, and SetShowSegments keeps
    // both checks equal.
    connect(sbShowSeg, &QToolButton::clicked, this, [this] { ShowTimeSegments1Click(); });
    sbShowMar = new QToolButton(SpeedBar);
    sbShowMar->setObjectName(QStringLiteral("sbShowMar"));
    sbShowMar->setCheckable(true);
    sbShowMar->setText(QStringLiteral("Mar"));
    sbShowMar->setToolTip(QStringLiteral("Show Event Markers"));
    bar->addWidget(sbShowSeg);
    bar->addWidget(sbShowMar);
    bar->addSpacing(8);
    // Creates a toolbar button with object name, caption and tooltip and appends it to the bar in
    // call order, so the order of the calls below is the button order.
    auto button = [&](const char* name, const char* text, const char* hint) {
        auto* b = new QToolButton(SpeedBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setToolTip(QString::fromLatin1(hint));
        bar->addWidget(b);
        return b;
    };
    SbZoom = button("SbZoom", "Zoom", "Zoom");
    sbEdZoom = button("sbEdZoom", "Set", "Set Zoom");
    SbUnzoom = button("SbUnzoom", "Unzoom", "Unzoom");
    bar->addSpacing(8);
    sbPaging = button("sbPaging", "Paging", "Paging");
    sbPaging->setCheckable(true);
    Firstbt = button("Firstbt", "|<", "First");
    Prevbt = button("Prevbt", "<", "Previous");
    Nextbt = button("Nextbt", ">", "Next");
    Lastbt = button("Lastbt", ">|", "Last");
    bar->addSpacing(8);
    sbTseg = button("sbTseg", "T", "Set Time Segments");
    bar->addStretch(1);

    // The marker bar is built before the charts so that it is a sibling created earlier; LayOutFor
    // positions it between toolbar and charts.
    BuildMarkerBar();

    Chart1 = new Chart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->SetAxisTitle(ChartAxisId::Left, QStringLiteral("RR Interval (ms)"));
    Chart1->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("Time (s)"));
    // AddSeries returns a reference owned by the chart; the view keeps only the pointer, valid as
    // long as Chart1 lives.
    Series1 = &Chart1->AddSeries(SeriesKind::FastLine, QStringLiteral("RRI"));

    Chart4 = new Chart(this);
    Chart4->setObjectName(QStringLiteral("Chart4"));
    Chart4->SetAxisTitle(ChartAxisId::Left, QStringLiteral("Blood Pressure (mmHg)"));
    Chart4->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("Time (s)"));
    Series4 = &Chart4->AddSeries(SeriesKind::FastLine, QStringLiteral("SBP"));
    Series5 = &Chart4->AddSeries(SeriesKind::FastLine, QStringLiteral("MBP"));
    Series6 = &Chart4->AddSeries(SeriesKind::FastLine, QStringLiteral("DBP"));
    Series7 = &Chart4->AddSeries(SeriesKind::FastLine, QStringLiteral("PP"));
    // Legend check boxes let the four pressure series be switched on and off one by one.
    Chart4->SetLegendCheckBoxes(true);
    Chart4->SetLegendVisible(true);
    // No mouse zoom or pan on either chart: both buttons place the measuring
    // markers, and the time axis must show the published selection.
    Chart4->SetMouseZoomPan(false);

    for (Chart* c : {Chart1, Chart4}) {
        // A redraw asked for by either chart runs the whole view Redraw, so the left axes are
        // lined up again and the lines redrawn.
        connect(c, &Chart::RedrawRequested, this, [this] { Redraw(); });
        // Hidden (before a recording, behind an analysis window) a chart
        // draws nothing; shown, it draws once.
        c->SetDrawWhenShown(true);
    }

    // Chart3 is a child of Chart1 with both axes hidden and fixed vertical limits; its 0 x 0
    // geometry keeps it out of sight while DrawLogo fills its series.
    Chart3 = new Chart(Chart1);
    Chart3->setObjectName(QStringLiteral("Chart3"));
    Chart3->SetAxisVisible(ChartAxisId::Left, false);
    Chart3->SetAxisVisible(ChartAxisId::Bottom, false);
    Chart3->SetAxisLimits(ChartAxisId::Left, LogoAxisMin, LogoAxisMax);
    LineSeries1 = &Chart3->AddSeries(SeriesKind::Line, QStringLiteral("LineSeries1"));
    LineSeries1->SetShowInLegend(false);
    Chart3->setGeometry(0, 0, 0, 0);

    // SetRecordingShown needs Panel5 to exist, so the read-out panel is built first; intro_ and
    // introHint_ are still null here and are skipped.
    BuildReadoutPanel();
    SetRecordingShown(false);
}

void TimeDomainView::BuildMarkerBar()
{
    SpeedBarMar = new QFrame(this);
    SpeedBarMar->setObjectName(QStringLiteral("SpeedBarMar"));
    SpeedBarMar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(SpeedBarMar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);
    SpeedButton1 = new QToolButton(SpeedBarMar);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("List of Event Markers"));
    row->addWidget(SpeedButton1);
    row->addWidget(MakeLabel(SpeedBarMar, {}, QStringLiteral("Event Marker:")));
    row->addWidget(MakeLabel(SpeedBarMar, QStringLiteral("Label24"), {}));
    row->addSpacing(12);
    row->addWidget(MakeLabel(SpeedBarMar, {}, QStringLiteral("Time: ")));
    row->addWidget(MakeLabel(SpeedBarMar, QStringLiteral("Label45"), {}));
    row->addSpacing(12);
    row->addWidget(MakeLabel(SpeedBarMar, {}, QStringLiteral("Text: ")));
    row->addWidget(MakeLabel(SpeedBarMar, QStringLiteral("Label47"), {}), 1);
}

void TimeDomainView::BuildReadoutPanel()
{
    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::StyledPanel);
    QFont small = Panel5->font();
    // The panel font is one point smaller than the inherited one, but at least 6 points; a
    // pixel-sized font (pointSizeF -1) thus becomes 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    Panel5->setFont(small);
    auto* column = new QVBoxLayout(Panel5);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(1);

    // Adds an underlined heading line and, when swatches are given, a second right-aligned line of
    // 12 x 12 swatches named by the strings.
    auto heading = [&](const QString& text, const QStringList& swatches) {
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        auto* l = MakeLabel(Panel5, {}, text);
        QFont heading = small;
        heading.setUnderline(true); // bold would not fit "Cursor Position:" into the panel
        l->setFont(heading);
        line->addWidget(l, 1);
        column->addLayout(line);
        if (swatches.isEmpty())
            return;
        // The colour swatches go on a line of their own: the headings fill the width.
        auto* colours = new QHBoxLayout;
        colours->setSpacing(2);
        colours->addStretch(1);
        for (const QString& s : swatches)
            colours->addWidget(MakeSwatch(Panel5, s));
        column->addLayout(colours);
    };
    // One read-out block: frame name, tooltip, heading, swatch names, the object names of its six
    // value labels, and the text those labels start with.
    struct Block {
        const char* panel;
        const char* hint;
        const char* heading;
        QStringList swatches;
        std::array<const char*, 6> values;
        const char* initial;
    };
    // The value names are the keys Label() looks labels up by; findChild returns the first match,
    // so each name must stay unique in the view.
    const Block blocks[] = {
        {"Panel4",
         "Cursor Position",
         "Cursor Position:",
         {"Cursor1Edit", "Cursor2Edit"},
         {"tempT", "TempY", "tempSP", "tempMP", "tempDP", "TempPP"},
         "cursor"},
        {"Panel2",
         "Marker 1 - Mouse Left Click",
         "Marker 1:",
         {"Marker1Edit", "Marker1Edit1"},
         {"Marker1Time", "Marker1Y", "Label28", "Label30", "Label32", "Label51"},
         "0"},
        {"Panel1",
         "Marker2 - Mouse Right Click",
         "Marker 2:",
         {"Marker2Edit", "Marker2Edit2"},
         {"Marker2Time", "Marker2Y", "Label34", "Label36", "Label38", "Label53"},
         "0"},
        {"Panel3",
         "Marker2 - Marker1",
         "Difference:",
         {},
         {"DTime", "dY", "Label40", "Label42", "Label44", "Label55"},
         "0"},
    };
    // Row r of every block pairs captions[r] with values[r], so the six value names of a block
    // must follow this order: time, RR, SP, MP, DP, PP.
    const char* captions[6] = {"t =", "RR=", "SP=", "MP=", "DP=", "PP="};
    for (const Block& b : blocks) {
        heading(QString::fromLatin1(b.heading), b.swatches);
        auto* box = new QFrame(Panel5);
        box->setObjectName(QString::fromLatin1(b.panel));
        box->setToolTip(QString::fromLatin1(b.hint));
        box->setFrameShape(QFrame::StyledPanel);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(2, 1, 2, 1);
        grid->setHorizontalSpacing(2);
        grid->setVerticalSpacing(0);
        for (int r = 0; r < 6; ++r) {
            grid->addWidget(MakeLabel(box, {}, QString::fromLatin1(captions[r])), r, 0);
            grid->addWidget(MakeLabel(box, QString::fromLatin1(b.values[size_t(r)]),
                                      QString::fromLatin1(b.initial),
                                      Qt::AlignRight | Qt::AlignVCenter),
                            r, 1);
        }
        // Only the value column stretches, so captions keep their width and values take the rest
        // of the narrow panel.
        grid->setColumnStretch(1, 1);
        column->addWidget(box);
        column->addSpacing(3);
    }

    // The Time Segment heading has one swatch, TsegEdit1, which ApplyProfile hides while segment
    // lines are off.
    heading(QStringLiteral("Time Segment:"), {QStringLiteral("TsegEdit1")});
    {
        auto* line = new QHBoxLayout;
        line->addWidget(MakeLabel(Panel5, {}, QStringLiteral("T=")));
        line->addWidget(MakeLabel(Panel5, QStringLiteral("TsegLabel"), QStringLiteral("0"),
                                  Qt::AlignRight | Qt::AlignVCenter),
                        1);
        line->addWidget(MakeLabel(Panel5, {}, QStringLiteral("s")));
        column->addLayout(line);
    }
    column->addSpacing(3);
    heading(QStringLiteral("Time Range:"), {});
    // Tmin and Tmax rows are built the same way, named LTmin and LTmax.
    for (auto [caption, name] : {std::pair{"Tmin=", "LTmin"}, std::pair{"Tmax=", "LTmax"}}) {
        auto* line = new QHBoxLayout;
        line->addWidget(MakeLabel(Panel5, {}, QString::fromLatin1(caption)));
        line->addWidget(MakeLabel(Panel5, QString::fromLatin1(name), QStringLiteral("0"),
                                  Qt::AlignRight | Qt::AlignVCenter),
                        1);
        column->addLayout(line);
    }
    column->addSpacing(3);
    heading(QStringLiteral("Page:"), {});
    column->addWidget(MakeLabel(Panel5, QStringLiteral("PageLabel"), QStringLiteral("1/1"),
                                Qt::AlignRight | Qt::AlignVCenter));
    // The final stretch keeps the blocks packed at the top when the panel is taller than its
    // contents.
    column->addStretch(1);
}

QLabel* TimeDomainView::Label(const QString& name) const
{
    // Returns nullptr when no QLabel has that name; callers that dereference it, as ApplyProfile
    // does with TsegLabel, rely on the name existing.
    return findChild<QLabel*>(name);
}

QWidget* TimeDomainView::Swatch(const QString& name) const
{
    // Only QFrame children match, so a label with a swatch's name is never returned.
    return findChild<QFrame*>(name);
}

void TimeDomainView::SetStartupPanels(QWidget* intro, QWidget* introHint)
{
    intro_ = intro;
    introHint_ = introHint;
    // The panels' sizes go into the layout input, so the view is laid out again once they are
    // known.
    LayOut();
}

void TimeDomainView::SetSwatchColour(const QString& name, uint32_t colour)
{
    if (QWidget* w = Swatch(name)) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, ColorFromSetting(colour));
        w->setPalette(p);
    }
}

// ---- Layout

void TimeDomainView::LayOut()
{
    // Whether charts are shown is read from Chart1 alone; HideCharts and ShowCharts always change
    // both charts together.
    LayOutFor(!Chart1->isHidden());
}

void TimeDomainView::LayOutFor(bool chartsShown)
{
    const QWidget* win = window();
    TimeViewLayoutInput in;
    // Sizes come from the top-level window, not from this widget, since the layout is computed for
    // the whole main window.
    in.windowWidth = win->width();
    in.windowHeight = win->height();
    in.speedBarHeight = SpeedBarHeight;
    in.panel5Width = Panel5Width;
    in.chart1Visible = chartsShown;
    in.eventMarkersShown = EventMarkers.EventMarkersShown;
    in.eventMarkerFileExists = EventMarkers.EventMarkerFileExists;
    if (intro_) {
        in.introWidth = intro_->width();
        in.introHeight = intro_->height();
    }
    if (introHint_) {
        in.introHintWidth = introHint_->width();
        in.introHintHeight = introHint_->height();
    }
    // The layout is stored before placing widgets so that Layout() and Redraw use the same
    // figures.
    layout_ = qen::LayOut(in);
    const TimeViewLayout& l = layout_;

    SpeedBar->setGeometry(0, 0, width(), SpeedBarHeight);
    // Panel5 stands at the right edge below the toolbar; std::max keeps its height at 0 when the
    // view is shorter than the toolbar.
    Panel5->setGeometry(width() - Panel5Width, SpeedBarHeight, Panel5Width,
                        std::max(0, height() - SpeedBarHeight));
    SpeedBarMar->setVisible(l.markerBarShown);
    SpeedBarMar->setGeometry(l.markerBar.left, l.markerBar.top, l.markerBar.width,
                             l.markerBar.height);
    for (Chart* c : {Chart1, Chart4})
        c->SetAxisSizes(ChartAxisId::Left, std::max(l.leftAxisLabelsSize, linedUpLabels_),
                        l.leftAxisTitleSize);
    Chart1->setGeometry(l.chart1.left, l.chart1.top, std::max(0, l.chart1.width),
                        std::max(0, l.chart1.height));
    Chart4->setGeometry(l.chart4.left, l.chart4.top, std::max(0, l.chart4.width),
                        std::max(0, l.chart4.height));
    // The panels keep clear of the toolbar: both move down when the upper
    // one would reach under it.
    const int top = introHint_ ? l.introHint.top : l.intro.top;
    const int shift = std::max(0, SpeedBarHeight + 4 - top);
    if (intro_)
        intro_->move(l.intro.left, l.intro.top + shift);
    if (introHint_)
        introHint_->move(l.introHint.left, l.introHint.top + shift);
}

void TimeDomainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Laying out first lets Redraw draw each chart at its new size.
    LayOut();
    Redraw();
}

// ---- Profile

void TimeDomainView::UpdateProfileCommands()
{
    const int desktop = CurrentProfile();
    Standard1->setChecked(desktop == 1);
    Presentation2->setChecked(desktop == 2);
    // Exactly one profile is checked, as CurrentProfile gives 1, 2 or 3.
    Custom2->setChecked(desktop == 3);
    // Only the Custom profile can be edited.
    Preferences1->setEnabled(desktop == 3);
}

void TimeDomainView::ApplyProfile()
{
    UpdateProfileCommands();
    const int desktop = CurrentProfile();

    // Empty data and results folders default to the QENsamples folder beside the program.
    if (DataDir.empty())
        DataDir = ProgramFile("QENsamples");
    if (ResultsDir.empty())
        ResultsDir = ProgramFile("QENsamples");

    // The style merges the current profile's slots with the settings common to all profiles.
    const TimeDomainStyle s = TimeDomainStyleFrom(DesktopSettings[size_t(desktop)], CommonSettings);

    Series1->SetColor(ColorFromSetting(s.rri));
    Series4->SetColor(ColorFromSetting(s.sbp));
    Series5->SetColor(ColorFromSetting(s.mbp));
    Series6->SetColor(ColorFromSetting(s.dbp));
    Series7->SetColor(ColorFromSetting(s.pp));
    segmentPenColor_ = s.segmentPen;
    eventMarkerColor_ = s.eventMarker;

    // The marker button and menu item are down only when markers are both switched on and a marker
    // file exists.
    const bool markers = EventMarkers.EventMarkersShown && EventMarkers.EventMarkerFileExists;
    sbShowMar->setChecked(markers);
    ShowMarkers1->setChecked(markers);

    for (Chart* c : {Chart1, Chart4})
        c->ApplyLook(s.look);
    // The legend's colour is the plot background of the profile's look.
    Chart4->SetLegendColor(ColorFromSetting(s.look.plotBack));

    showGrid_ = s.showGrid;
    Grid1->setChecked(showGrid_);
    ApplyGrid();

    SetSwatchColour(QStringLiteral("Marker1Edit"), s.marker1);
    SetSwatchColour(QStringLiteral("Marker1Edit1"), s.marker1);
    SetSwatchColour(QStringLiteral("Marker2Edit"), s.marker2);
    SetSwatchColour(QStringLiteral("Marker2Edit2"), s.marker2);
    SetSwatchColour(QStringLiteral("Cursor1Edit"), s.look.cursor);
    SetSwatchColour(QStringLiteral("Cursor2Edit"), s.look.cursor);
    cursorPenColor_ = s.look.CursorPen();

    // The segment flag is set before TsegEdit1's visibility, which reads showSegments_.
    SetShowSegments(s.showSegments);
    if (QWidget* sw = Swatch(QStringLiteral("TsegEdit1")))
        sw->setVisible(showSegments_);
    SetSwatchColour(QStringLiteral("TsegEdit1"), s.segmentPen);

    RRIScaleMin = s.rriScaleMin;
    RRIScaleMax = s.rriScaleMax;
    BPScaleMin = s.bpScaleMin;
    BPScaleMax = s.bpScaleMax;

    SegmentLength = s.segmentLength;
    // TsegLabel is created in BuildReadoutPanel; Label returns it by that name.
    Label(QStringLiteral("TsegLabel"))
        ->setText(QString::fromStdString(std::to_string(SegmentLength)));

    // A manual scale passes its limits with an increment from ManualIncrement; an automatic one
    // leaves the range to the chart.
    if (s.rriAutomatic)
        Chart1->SetAxisAutomatic(ChartAxisId::Left, true);
    else
        Chart1->SetAxisLimits(ChartAxisId::Left, RRIScaleMin, RRIScaleMax,
                              ManualIncrement(RRIScaleMin, RRIScaleMax));
    if (s.bpAutomatic)
        Chart4->SetAxisAutomatic(ChartAxisId::Left, true);
    else
        Chart4->SetAxisLimits(ChartAxisId::Left, BPScaleMin, BPScaleMax,
                              ManualIncrement(BPScaleMin, BPScaleMax));

    timePenWidth_ = s.penWidth;
    for (platform::ChartSeries* series : {Series1, Series4, Series5, Series6, Series7})
        series->SetPenWidth(timePenWidth_);

    // The redraw draws the segment and event-marker lines with the colours just read.
    Redraw();
}

void TimeDomainView::SetShowSegments(bool shown)
{
    showSegments_ = shown;
    sbShowSeg->setChecked(shown);
    ShowTimeSegments1->setChecked(shown);
}

void TimeDomainView::ApplyGrid()
{
    for (Chart* c : {Chart1, Chart4}) {
        c->SetGridVisible(ChartAxisId::Left, showGrid_);
        c->SetGridVisible(ChartAxisId::Bottom, showGrid_);
    }
}

// ---- Lines and logo

void TimeDomainView::DrawSegments()
{
    // Positions depend on the published time range, the segment length, whether segments are shown
    // and whether paging is on.
    const std::vector<double> lines = SegmentLinePositions(TimeRange.RangeStart, TimeRange.RangeEnd,
                                                           SegmentLength, showSegments_, PagingOn);
    // Both charts get the same lines under the SegmentLines group id, kept apart from the
    // event-marker group.
    for (Chart* c : {Chart1, Chart4})
        c->SetVerticalLines(SegmentLines, lines, ColorFromSetting(segmentPenColor_), 1, true,
                            Qt::SolidLine, true);
}

void TimeDomainView::DrawEventMarkers()
{
    // Laying out here places or hides the marker bar for the current marker flags; as Redraw calls
    // this, every redraw lays the view out again.
    LayOut();
    // Markers outside the time axis stand where their time falls.
    const std::vector<double> lines = EventMarkerLinePositions(EventMarkers);
    for (Chart* c : {Chart1, Chart4})
        c->SetVerticalLines(EventMarkerLines, lines, ColorFromSetting(eventMarkerColor_), 1, false);
}

void TimeDomainView::DrawLogo()
{
    // The logo chart is set back to 0 x 0 each time, so filling it never shows it in the view.
    Chart3->setGeometry(0, 0, 0, 0);
    const std::vector<LogoPoint> curve = LogoCurve();
    std::vector<double> x, y;
    x.reserve(curve.size());
    y.reserve(curve.size());
    for (const LogoPoint& p : curve) {
        x.push_back(p.x);
        y.push_back(p.y);
    }
    // The logo's points are split into separate x and y arrays, in curve order, for the series.
    LineSeries1->SetData(x, y);
    LineSeries1->SetColor(Qt::red);
    LineSeries1->SetPenWidth(LogoPenWidth);
}

// ---- Series

void TimeDomainView::LoadResampledSeries()
{
    // A negative count becomes 0 and one above MaxResampled is cut to it, so the spans cover at
    // most MaxResampled samples.
    const int n = std::clamp<int>(Resampled.ResCount, 0, MaxResampled);
    const double step = Resampled.SampleStep;
    Series1->SetSamples(std::span(Resampled.ResRRI.data(), size_t(n)), step, step);
    Series4->SetSamples(std::span(Resampled.ResSBP.data(), size_t(n)), step, step);
    Series5->SetSamples(std::span(Resampled.ResMBP.data(), size_t(n)), step, step);
    Series6->SetSamples(std::span(Resampled.ResDBP.data(), size_t(n)), step, step);
    Series7->SetSamples(std::span(Resampled.ResPP.data(), size_t(n)), step, step);

    // The automatic value axes span the beats' readings, not the spline's
    // overshoot after a long pause.
    AnalysisInput beats;
    // The beat readings, not the resampled ones, set the automatic axis points.
    beats.beats = BeatSpansOf(BeatSeries);
    const size_t count = beats.beats.time.size();
    const std::pair<platform::ChartSeries*, SeriesId> series[] = {{Series1, SeriesId::RRI},
                                                                  {Series4, SeriesId::SBP},
                                                                  {Series5, SeriesId::MBP},
                                                                  {Series6, SeriesId::DBP},
                                                                  {Series7, SeriesId::PP}};
    bool pressures = false;
    for (const auto& [chartSeries, id] : series) {
        // Readings over beats 0 to count cover the whole recording.
        const SeriesReadings readings = beats.ReadingsOver(id, 0, count);
        // The flag HasReadings reports is set for every series on each load, so a later recording
        // without pressures clears it.
        readings_[size_t(id)] = readings.Count() > 0;
        if (id != SeriesId::RRI && readings.Count() > 0)
            pressures = true;
        std::vector<float> t, v;
        t.reserve(readings.Count());
        v.reserve(readings.Count());
        // Each run is a range [from, to) of beat indices with readings; the beat times and the
        // values are copied for those indices only, so beats without a reading add no point.
        readings.ForEachRun([&](size_t from, size_t to) {
            t.insert(t.end(), beats.beats.time.begin() + ptrdiff_t(from),
                     beats.beats.time.begin() + ptrdiff_t(to));
            v.insert(v.end(), readings.values.begin() + ptrdiff_t(from),
                     readings.values.begin() + ptrdiff_t(to));
        });
        // Both vectors are moved in, so each series owns its axis points.
        chartSeries->SetAxisPoints(std::move(t), std::move(v));
    }
    // An RR-only recording draws no pressure scale.
    Chart4->SetEmptyNote(pressures ? QString() : QString::fromLatin1(platform::NoReadingsNote));
}

void TimeDomainView::SetRecordingShown(bool shown)
{
    // Charts and panel on one side and start-up panels on the other are always shown oppositely.
    Panel5->setVisible(shown);
    if (intro_)
        intro_->setVisible(!shown);
    if (introHint_)
        introHint_->setVisible(!shown);
    if (shown)
        ShowCharts();
    else
        HideCharts();
}

void TimeDomainView::HideCharts()
{
    Chart1->hide();
    Chart4->hide();
    // With Chart1 hidden, LayOut lays the view out without the charts.
    LayOut();
}

void TimeDomainView::ShowCharts()
{
    // The marker bar and the charts take their places before the charts
    // are shown, so that no chart is resized (and drawn) after it.
    LayOutFor(true);
    Chart1->show();
    Chart4->show();
}

// ---- Redraw

void TimeDomainView::Redraw()
{
    // A repaint asked for while the charts draw must not start another pass.
    if (redrawing_)
        return;
    // The guard stays set through DrawEventMarkers, whose LayOut resizes the charts; any
    // RedrawRequested raised meanwhile returns at once.
    redrawing_ = true;
    // Each chart first takes the room its own tick labels need; then the
    // narrower one widens to the other's, so that the plots stay stacked.
    linedUpLabels_ = 0;
    for (Chart* c : {Chart1, Chart4})
        c->SetAxisSizes(ChartAxisId::Left, layout_.leftAxisLabelsSize, layout_.leftAxisTitleSize);
    Chart1->Redraw();
    Chart4->Redraw();
    // For example, layout room 40 with Chart1 needing 45 and Chart4 38 gives 45; Chart4 is then
    // widened to 45 and redrawn, while Chart1 is not redrawn again.
    linedUpLabels_ = std::max(Chart1->AxisLabelsWidth(ChartAxisId::Left),
                              Chart4->AxisLabelsWidth(ChartAxisId::Left));
    if (linedUpLabels_ > layout_.leftAxisLabelsSize)
        for (Chart* c : {Chart1, Chart4})
            if (c->AxisLabelsWidth(ChartAxisId::Left) < linedUpLabels_) {
                c->SetAxisSizes(ChartAxisId::Left, linedUpLabels_, layout_.leftAxisTitleSize);
                c->Redraw();
            }
    // Redrawn comes before the lines are drawn, so receivers see the charts as just redrawn.
    emit Redrawn();
    DrawSegments();
    DrawEventMarkers();
    // The counter counts completed passes only; passes stopped by the guard are not counted.
    ++redrawCount_;
    redrawing_ = false;
}

// ---- Commands

void TimeDomainView::ShowTimeSegments1Click()
{
    SetShowSegments(!showSegments_);
    // The choice is written to the common settings, so it holds for every profile.
    CommonSettings[common::SegmentLinesShown] = showSegments_ ? 1 : 0;
    if (showSegments_)
        DrawSegments();
    Redraw();
}

void TimeDomainView::Grid1Click()
{
    showGrid_ = !showGrid_;
    // Grid1 is checkable, so triggering it has already flipped its check; setChecked below keeps
    // it equal to showGrid_.
    CommonSettings[common::TimeGridShown] = showGrid_ ? 1 : 0;
    ApplyGrid();
    Grid1->setChecked(showGrid_);
    Redraw();
}

void TimeDomainView::ApplyProfileCommand(int desktop)
{
    // The profile number is stored first, as ApplyProfile reads CurrentDesktop.
    CurrentDesktop = uint8_t(desktop);
    // OnScreenChoice may be unset; the profile is then applied but not stored.
    if (OnScreenChoice)
        OnScreenChoice(desktop);
    ApplyProfile();
}

void TimeDomainView::Standard1Click()
{
    ApplyProfileCommand(1);
}
void TimeDomainView::Presentation2Click()
{
    ApplyProfileCommand(2);
}
void TimeDomainView::Custom2Click()
{
    ApplyProfileCommand(3);
}

void TimeDomainView::Preferences1Click()
{
    // Preferences edits only the Custom profile; UpdateProfileCommands also disables the action
    // elsewhere.
    if (CurrentDesktop != 3)
        return;
    // Page 1 is the page the preferences dialog opens at.
    PreferencesPage = 1;
    // An unset OnPreferences counts as cancelled.
    const std::optional<int> direction = OnPreferences ? OnPreferences() : std::nullopt;
    if (direction)
        DesktopSettings[size_t(CurrentDesktop)][timeview::GradientDirection] = *direction;
    // After Cancel the stored profile replaces what the dialog previewed.
    ApplyProfile();
    Redraw();
}

} // namespace qen
