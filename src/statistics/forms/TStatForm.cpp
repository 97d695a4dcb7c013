/*
 * Statistics window: three result grids under caption panels (whole-range statistics per series,
 * the SDANN, SDNN Index and SDASD rows, and file information), plus an off-screen time chart used
 * only for the report. Compute runs the range statistics, keeps the rows and the formatted beat
 * count in rows_ and sampleCount_, and publishes the result. Show then writes rows_ into the grids
 * with the decimals in force, so it depends on an earlier Compute. ApplyProfile recolours panels
 * and grids from the current desktop profile. ResultsText and FillReport both build from rows_ and
 * fileInfo(), and FillReport first redraws the time diagram from fresh inputs.
 */
#include "statistics/forms/TStatForm.h"

#include <algorithm>

#include <QAction>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QStyle>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "model/Segments.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "platform/FitName.h"
#include "platform/NumericEdit.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "settings/ProfileSlots.h"
#include "settings/TimeDomainLayout.h"
#include "state/SettingsSlots.h"
#include "state/StatisticsState.h"
#include "statistics/forms/StatQR.h"
#include "statistics/forms/TStatDlgForm.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ColorFromSetting;
using platform::TStringAlignGrid;

namespace
{

// Id of the vertical-line group that DrawTimeDiagram fills with segment boundaries.
constexpr int SegmentMarks = 1; // line group of the time diagram
// Pixels: the grids' left edge, their minimum width, and the height of each caption panel.
constexpr int GridLeft = 8, GridWidth = 628, PanelHeight = 17;

// The background is auto-filled so that the Window colour ApplyProfile puts into the palette is
// actually painted.
QLabel* CaptionPanel(QWidget* parent, const char* name, const char* text)
{
    auto* p = new QLabel(QString::fromLatin1(text), parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setAlignment(Qt::AlignCenter);
    p->setAutoFillBackground(true);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont f = p->font();
    f.setBold(true);
    f.setPixelSize(12);
    p->setFont(f);
    return p;
}

// Widths apply in order from column 0. The colours are placeholders that ApplyProfile replaces
// through the same SetColors slots.
TStringAlignGrid* ResultGrid(QWidget* parent, const char* name, int rows, int columns,
                             std::initializer_list<int> widths)
{
    auto* g = new TStringAlignGrid(rows, columns, parent);
    g->setObjectName(QString::fromLatin1(name));
    int c = 0;
    for (int w : widths)
        g->setColumnWidth(c++, w);
    // Until the profile is applied.
    g->SetColors(QColor(0xFF, 0xFF, 0xE1), QColor(0xFF, 0xFF, 0xE1), Qt::black);
    return g;
}

AnalysisWindowSpec StatisticsSpec()
{
    AnalysisWindowSpec s;
    s.kind = AnalysisKind::Statistics;
    s.caption = QStringLiteral("Statistics");
    s.preferencesPage = 2;
    s.resultsFilters = {QStringLiteral("Statistics files (*.txt)")};
    return s;
}

} // namespace

TStatForm::TStatForm(QWidget* parent) : TAnalysisWindow(StatisticsSpec(), parent)
{
    setObjectName(QStringLiteral("StatForm"));
    QMenu* show = AddOwnMenu(QStringLiteral("&Show"), QStringLiteral("View1"));
    QAction* decimals = show->addAction(QStringLiteral("&Decimal Places"));
    decimals->setObjectName(QStringLiteral("DecimalPlaces1"));
    connect(decimals, &QAction::triggered, this, &TStatForm::DecimalPlaces1Click);

    QWidget* area = client();
    Panel1 = CaptionPanel(area, "Panel1", "All Data");
    Panel2 = CaptionPanel(area, "Panel2", "Segmented Data");
    Panel3 = CaptionPanel(area, "Panel3", "File Info");
    // SGrid1 keeps row 0 for series titles and column 0 for captions. SGrid2 has no title row: its
    // rows 0 to 2 are the segmented indices.
    SGrid1 = ResultGrid(area, "SGrid1", 16, 6, {120, 100, 100, 100, 100, 100});
    SGrid1->SetFixed(1, 1);
    SGrid2 = ResultGrid(area, "SGrid2", 3, 6, {120, 100, 100, 100, 100, 100});
    SGrid2->SetFixed(0, 1);
    SGrid3 = ResultGrid(area, "SGrid3", 5, 2, {120, 520});
    SGrid3->SetFixed(0, 1);
    for (TStringAlignGrid* g : {SGrid1, SGrid2}) {
        g->SetColumnAlignment(0, Qt::AlignCenter);
        // Value columns 1 to SeriesCount are right-aligned so the numbers line up; column 0 holds
        // captions.
        for (int c = 1; c <= SeriesCount; ++c)
            g->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    SGrid3->SetColumnAlignment(0, Qt::AlignCenter);
    SGrid3->SetColumnAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);

    // StatLabels and SeriesTitles are indexed from 1 here, matching the grid's title row and
    // caption column; Show writes statistic r into row r + 1 to keep the same offset.
    for (int r = 1; r <= StatRowCount; ++r)
        SGrid1->SetCell(r, 0, QString::fromLatin1(StatLabels[size_t(r)]));
    for (int c = 1; c <= SeriesCount; ++c) {
        SGrid1->SetCell(0, c, QString::fromLatin1(SeriesTitles[size_t(c)]));
        SGrid1->SetCellAlignment(0, c, Qt::AlignCenter);
    }
    const char* const segmentLabels[SegmentRowCount] = {"SDANN", "SDNN Index", "SDASD"};
    for (int r = 0; r < SegmentRowCount; ++r)
        SGrid2->SetCell(r, 0, QString::fromLatin1(segmentLabels[r]));
    const char* const infoLabels[5] = {"File Name", "Duration", "Time Range",
                                       "Created (Date, Time)", "Beats, Segments"};
    for (int r = 0; r < 5; ++r)
        SGrid3->SetCell(r, 0, QString::fromLatin1(infoLabels[r]));
    // The caption column is 120 pixels, or as wide as the widest caption in
    // this system's font.
    int captions = 120;
    // The 10 pixels are padding. All three grids get the same caption width so their columns line
    // up; for example, a widest caption of 130 px gives 140 px in every grid.
    for (TStringAlignGrid* g : {SGrid1, SGrid2, SGrid3})
        for (int r = 0; r < g->rowCount(); ++r)
            captions = std::max(captions, g->fontMetrics().horizontalAdvance(g->Cell(r, 0)) + 10);
    for (TStringAlignGrid* g : {SGrid1, SGrid2, SGrid3})
        g->setColumnWidth(0, captions);

    // The time diagram of the report: never on screen.
    Chart1 = new Chart(area);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    // The chart is laid out and drawn for reports but never appears in the window.
    Chart1->setAttribute(Qt::WA_DontShowOnScreen);
    Chart1->setGeometry(0, 0, 0, 0);
    Chart1->hide();
    Chart1->SetLegendVisible(false);
    Chart1->SetTitleVisible(false);
    // Red only until DrawTimeDiagram sets the profile's RRI colour.
    Series1 = &Chart1->AddSeries(platform::SeriesKind::FastLine, QStringLiteral("Series1"));
    Series1->SetColor(Qt::red);
    // Must follow the caption-width step, because PlaceControls derives the total width from
    // column 0.
    PlaceControls();
}

void TStatForm::PlaceControls()
{
    // The caption column plus five 100-px value columns plus 8, but never below 628; for example,
    // 140 px of captions gives 140 + 500 + 8 = 648.
    const int width = std::max(GridWidth, SGrid1->columnWidth(0) + 5 * 100 + 8);
    int top = 2;
    // Stacks widgets top-down at the shared width, moving top past each one.
    auto place = [&](QWidget* w, int height) {
        w->setGeometry(GridLeft, top, width, height);
        top += height;
    };
    place(Panel1, PanelHeight);
    place(SGrid1, SGrid1->FittingHeight());
    place(Panel2, PanelHeight);
    place(SGrid2, SGrid2->FittingHeight());
    // Leaves a 2-pixel gap between the segmented grid and the file-info panel.
    top += 2;
    place(Panel3, PanelHeight);
    place(SGrid3, SGrid3->FittingHeight());
    // The texts' column takes the rest of the grid, no more: nothing of it
    // hides beyond the grid's edge.
    SGrid3->setColumnWidth(
        1, std::max(100, width - 2 * SGrid3->frameWidth() - SGrid3->columnWidth(0)));
}

// ---- Pipeline

void TStatForm::Compute(const WindowInputs& in)
{
    // rows_ and sampleCount_ are the only state that Show, ResultsText and fileInfo read from this
    // step; the beat count is kept as text with 0 decimals.
    StatisticsResult r = RangeStatistics(in.analysis);
    rows_ = RowsOf(r);
    sampleCount_ = FormatFixed(double(r.beats.count), 0);
    // Other windows and the time-domain report read what the engine leaves.
    PublishStatistics(r);
}

void TStatForm::Show()
{
    const StatDecimals d = decimals();
    const int extended = d.extended;
    const QString blanks = QStringLiteral("   ");
    // Each row takes its decimals from d.Of. CV values get a " %" suffix and all others three
    // blanks, so the numbers end at the same place.
    for (int r = 0; r < StatRowCount; ++r) {
        const int decimals = d.Of(StatRow(r));
        const QString suffix = StatRow(r) == StatRow::CV ? QStringLiteral(" %") : blanks;
        for (int k = 0; k < SeriesCount; ++k)
            SGrid1->SetNumber(r + 1, k + 1, rows_.all[size_t(r)][size_t(k)], decimals, suffix);
    }
    // The segmented rows always use the extended decimals. Without segments, every cell shows
    // NotComputable().
    for (int r = 0; r < SegmentRowCount; ++r)
        for (int k = 0; k < SeriesCount; ++k)
            SGrid2->SetNumber(r, k + 1,
                              rows_.segmentsAvail ? rows_.segmented[size_t(r)][size_t(k)]
                                                  : NotComputable(),
                              extended, blanks);

    const WindowInputs& in = inputs();
    // The duration uses the clipped end; for example, 10 to 130.5 gives "   120.50  s" and "
    // from 10.00 to 130.50  s".
    const double start = in.analysis.range.rangeStart, end = in.analysis.range.rangeEndClipped;
    const QString s = QStringLiteral("  s");
    // A long name gives way in its middle: its start and end tell recordings
    // apart.
    const QString name = Q(in.recording.fileName);
    // The focus-frame margin plus 1 is taken off both sides of the column before FitName shortens
    // the name to fit.
    const int margin =
        SGrid3->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, SGrid3) + 1;
    SGrid3->SetCell(0, 1,
                    platform::FitName(blanks + name, name, QFontMetricsF(SGrid3->font()),
                                      SGrid3->columnWidth(1) - 2 * margin));
    SGrid3->SetCell(1, 1, blanks + Q(FormatFixed(end - start, 2)) + s);
    SGrid3->SetCell(2, 1,
                    QStringLiteral("   from ") + Q(FormatFixed(start, 2)) + QStringLiteral(" to ") +
                        Q(FormatFixed(end, 2)) + s);
    SGrid3->SetCell(3, 1,
                    blanks + Q(in.recording.fileDate) + QStringLiteral("  -  ") +
                        Q(in.recording.fileTime));
    // For example 1200 beats in 4 segments of 300 s reads "   1200,   4 x 300 s".
    SGrid3->SetCell(4, 1,
                    blanks + Q(FormatFixed(rows_.beats, 0)) + QStringLiteral(",   ") +
                        Q(FormatFixed(rows_.segmentCount, 0)) + QStringLiteral(" x ") +
                        QString::number(in.analysis.segmentLength) + QStringLiteral(" s"));
}

void TStatForm::ApplyProfile()
{
    // ValidDesktop picks the profile record of the current desktop. The grids take the panel
    // colour for both background slots and the results colour for the third.
    const ProfileRecord& p = DesktopSettings[ValidDesktop(CurrentDesktop)];
    const QColor panel = ColorFromSetting(ColorSetting(p[statistics::Panel]));
    const QColor subtitlesBack = ColorFromSetting(ColorSetting(p[statistics::SubtitlesBack]));
    const QColor title = ColorFromSetting(ColorSetting(p[statistics::Subtitles]));
    const QColor results = ColorFromSetting(ColorSetting(p[statistics::Results]));
    for (QLabel* l : {Panel1, Panel2, Panel3}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, subtitlesBack);
        pal.setColor(QPalette::WindowText, title);
        l->setPalette(pal);
    }
    for (TStringAlignGrid* g : {SGrid1, SGrid2, SGrid3})
        g->SetColors(panel, panel, results);
}

// ---- Commands

void TStatForm::DecimalPlaces1Click()
{
    TStatDlgForm* dlg = StatDlgForm(window());
    dlg->stdec1Edit->SetValue(BasicDecimals());
    dlg->stdec2Edit->SetValue(ExtendedDecimals());
    // On Cancel the stored decimals stay; Show runs in either case.
    if (platform::dialogRunner().Run(*dlg) == QDialog::Accepted) {
        // The dialog accepts whole numbers from 0 to 10 only.
        const int basic = ClampDecimals(RoundHalfEven(dlg->stdec1Edit->Value()));
        const int extended = ClampDecimals(RoundHalfEven(dlg->stdec2Edit->Value()));
        SetDecimals(basic, extended);
    }
    Show(); // the same numbers, with the decimals now in force
}

// Combines the latest inputs() with the beat count that Compute formatted.
StatisticsFileInfo TStatForm::fileInfo() const
{
    const WindowInputs& in = inputs();
    StatisticsFileInfo info;
    info.fileName = in.recording.fileName;
    info.sampleCount = sampleCount_;
    info.fileDate = in.recording.fileDate;
    info.fileTime = in.recording.fileTime;
    info.rangeStart = in.analysis.range.rangeStart;
    info.rangeEndClipped = in.analysis.range.rangeEndClipped;
    info.segmentLength = in.analysis.segmentLength;
    return info;
}

// The filter index is ignored since there is one filter; the file always uses the extended
// decimals.
std::string TStatForm::ResultsText(int)
{
    return StatisticsResultsText(rows_, fileInfo(), ExtendedDecimals());
}

void TStatForm::DrawTimeDiagram()
{
    // The current recording and settings, read afresh before every report.
    const WindowInputs in = CurrentWindowInputs();
    const AnalysisInput& a = in.analysis;
    const TimeDomainStyle look =
        TimeDomainStyleFrom(DesktopSettings[ValidDesktop(CurrentDesktop)], CommonSettings);

    Series1->Clear();
    const std::span<const float> rri = a.samples.values[SeriesId::RRI];
    Series1->SetSamples(rri, a.samples.step, a.samples.step);
    // The segment bars reach the top of the value axis: lines across the plot.
    Chart1->SetVerticalLines(SegmentMarks,
                             SegmentMarkTimes(a.range.recordDuration, a.segmentLength),
                             ColorFromSetting(look.segmentPen));

    Chart1->SetAxisTitle(ChartAxisId::Left, QStringLiteral("RR Interval (ms)"));
    Chart1->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("Time (s)"));
    Series1->SetColor(ColorFromSetting(look.rri));
    Chart1->ApplyLook(look.look);
    for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
        Chart1->SetGridVisible(axis, look.showGrid);

    // Automatic scaling derives the span from the data's minimum and maximum; otherwise the stored
    // scale limits apply. The time axis runs to the unclipped range end.
    if (in.axes.rriAutomatic) {
        const auto [lo, hi] = platform::AutomaticValueSpan(in.axes.rriDataMin, in.axes.rriDataMax);
        Chart1->SetAxisLimits(ChartAxisId::Left, lo, hi);
    } else {
        Chart1->SetAxisLimits(ChartAxisId::Left, in.axes.rriScaleMin, in.axes.rriScaleMax);
    }
    Chart1->SetAxisLimits(ChartAxisId::Bottom, a.range.rangeStart, a.range.rangeEnd);
    Series1->SetPenWidth(look.penWidth);
    Chart1->setGeometry(0, 0, 0, 0);
    Chart1->Redraw();
}

platform::ReportForm TStatForm::FillReport(platform::ReportPaper paper)
{
    // Drawn first so the chart the content points at shows the current recording and settings.
    // content.rows points at rows_ rather than copying them.
    DrawTimeDiagram();
    StatQRContent content;
    content.rows = &rows_;
    content.info = fileInfo();
    content.decimals = ExtendedDecimals();
    content.timeDiagram = Chart1;
    content.logo = ReportLogo();
    return StatQRForm(content, paper);
}

void RegisterStatisticsWindow(QWidget* owner)
{
    // The shared dialog is created here with the main owner, so the later StatDlgForm(window())
    // calls reuse this instance.
    StatDlgForm(owner);
    RegisterAnalysisWindow(AnalysisKind::Statistics, [] { return new TStatForm; });
}

} // namespace qen
