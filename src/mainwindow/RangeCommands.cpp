/*
 * Binds the zoom, paging, time-segment and marker commands to both the menu actions and the view's
 * tool buttons, and moves Chart1 and Chart4 together so they show the same span and page. Each
 * command changes the shared selection state and the charts' axes or page, then asks the view to
 * redraw. The view's Redrawn signal brings control back to Series1AfterDrawValues, which publishes
 * the range, clears the marker read-out and sets which paging commands are enabled. Mouse presses
 * place the two measuring markers, and mouse moves drive the cursor line and its read-out, with
 * overlay lines at the same time on both charts.
 */
#include "mainwindow/RangeCommands.h"

#include <cmath>
#include <string>

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "base/NumText.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/Services.h"
#include "settings/TimeDomainLayout.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ColorFromSetting;

// Works on FormatFixed's three-decimal text. Trailing zeros are dropped, and the sign is set aside
// while the whole part gets its commas. The sign is then put back unless the result reads zero.
// For a fixed text of "-1234.500" the result is "-1,234.5", and for "-0.000" it is "0". Values
// that are not finite pass through as FormatFixed writes them.
QString TimeAxisText(double seconds)
{
    std::string fixed = FormatFixed(seconds, 3);
    if (!std::isfinite(seconds))
        return QString::fromStdString(fixed);
    // Up to three decimals, trailing zeros dropped.
    const size_t dot = fixed.find('.');
    std::string decimals = fixed.substr(dot + 1);
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    std::string whole = fixed.substr(0, dot);
    std::string sign;
    if (!whole.empty() && whole.front() == '-') {
        sign = "-";
        whole.erase(0, 1);
    }
    if (whole == "0" && decimals.empty())
        sign.clear(); // no "-0"
    std::string grouped;
    // A comma goes before each digit whose count of digits to its right is a multiple of three.
    // For "1234567" that is before the 2 and the 5, giving "1,234,567".
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    std::string text = sign + grouped;
    if (!decimals.empty())
        text += "." + decimals;
    return QString::fromStdString(text);
}

namespace
{

// Object names of the read-out labels, one row each, always in the order time, RRI, SBP, MBP, DBP,
// PP. ResetMarkerLabels and Chart1MouseDown index them by that order.
constexpr const char* CursorLabels[6] = {"tempT", "TempY", "tempSP", "tempMP", "tempDP", "TempPP"};
constexpr const char* Marker1Labels[6] = {"Marker1Time", "Marker1Y", "Label28",
                                          "Label30",     "Label32",  "Label51"};
constexpr const char* Marker2Labels[6] = {"Marker2Time", "Marker2Y", "Label34",
                                          "Label36",     "Label38",  "Label53"};
constexpr const char* DifferenceLabels[6] = {"DTime",   "dY",      "Label40",
                                             "Label42", "Label44", "Label55"};

QString Fixed(double v, int decimals)
{
    // Read-out texts are cut to 10 characters.
    return QString::fromStdString(FormatFixed(v, decimals)).left(10);
}

// The action is owned by parent, and its object name lets other code look it up by name.
QAction* MakeAction(QObject* parent, const char* name, const char* caption)
{
    auto* a = new QAction(QString::fromLatin1(caption), parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Event-marker texts are written only when markers are switched on and the recording has a marker
// file.
bool EventMarkersVisible()
{
    return EventMarkers.EventMarkersShown && EventMarkers.EventMarkerFileExists;
}

} // namespace

// Without a parent the view owns this object, so the commands go with the view, as do the two
// dialogs made below.
RangeCommands::RangeCommands(TimeDomainView& view, QObject* parent)
    : QObject(parent ? parent : &view), view_(view)
{
    Zoom1 = MakeAction(this, "Zoom1", "&Zoom");
    SetZoom1 = MakeAction(this, "SetZoom1", "Set Zoom");
    Unzoom1 = MakeAction(this, "Unzoom1", "&Unzoom");
    Activate1 = MakeAction(this, "Activate1", "On");
    Off1 = MakeAction(this, "Off1", "Off");
    First1 = MakeAction(this, "First1", "First");
    Next1 = MakeAction(this, "Next1", "Previous");
    // Next1 gets the caption "Previous" and Previous1 gets "Next". The connections below cross the
    // same way, so each caption runs the matching step.
    Previous1 = MakeAction(this, "Previous1", "Next");
    Last1 = MakeAction(this, "Last1", "Last");
    TimeSegments1 = MakeAction(this, "TimeSegments1", "Set Time Segments");

    connect(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(); });
    connect(SetZoom1, &QAction::triggered, this, [this] { sbEdZoomClick(); });
    connect(Unzoom1, &QAction::triggered, this, [this] { Unzoom1Click(); });
    connect(Off1, &QAction::triggered, this, [this] { Unzoom1Click(); });
    connect(Activate1, &QAction::triggered, this, [this] { Activate1Click(); });
    connect(First1, &QAction::triggered, this, [this] { First1Click(); });
    connect(Next1, &QAction::triggered, this, [this] { Previous1Click(); });
    connect(Previous1, &QAction::triggered, this, [this] { Next1Click(); });
    connect(Last1, &QAction::triggered, this, [this] { Last1Click(); });
    connect(TimeSegments1, &QAction::triggered, this, [this] { TimeSegments1Click(); });

    // The view's tool buttons run the same handlers as the menu items.
    connect(view_.SbZoom, &QToolButton::clicked, this, [this] { Zoom1Click(); });
    connect(view_.sbEdZoom, &QToolButton::clicked, this, [this] { sbEdZoomClick(); });
    connect(view_.SbUnzoom, &QToolButton::clicked, this, [this] { Unzoom1Click(); });
    connect(view_.sbPaging, &QToolButton::clicked, this, [this] { Activate1Click(); });
    connect(view_.Firstbt, &QToolButton::clicked, this, [this] { First1Click(); });
    connect(view_.Prevbt, &QToolButton::clicked, this, [this] { Previous1Click(); });
    connect(view_.Nextbt, &QToolButton::clicked, this, [this] { Next1Click(); });
    connect(view_.Lastbt, &QToolButton::clicked, this, [this] { Last1Click(); });
    connect(view_.sbTseg, &QToolButton::clicked, this, [this] { TimeSegments1Click(); });
    pagingButton_ = view_.sbPaging;
    pagingButton_->installEventFilter(this); // a double click unzooms

    // Both charts get the same handlers. The lambda passes on which chart sent the event, so the
    // pointer position is read in that chart's own pixels.
    for (Chart* c : {view_.Chart1, view_.Chart4}) {
        connect(c, &QCustomPlot::mousePress, this, [this, c](QMouseEvent* e) {
            Chart1MouseDown(c, e->button(), e->position().toPoint());
        });
        connect(c, &QCustomPlot::mouseMove, this,
                [this, c](QMouseEvent* e) { Chart1MouseMove(c, e->position().toPoint()); });
    }
    // Every redraw of the view comes back here, so the selection is republished after each one.
    connect(&view_, &TimeDomainView::Redrawn, this, [this] { Series1AfterDrawValues(); });

    EdZoomDlgForm = new TEdZoomDlgForm(&view_);
    tSegDlgForm = new TtSegDlgForm(&view_);
}

bool RangeCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The double click is consumed so the button does not also toggle paging; all other events
    // pass on.
    if (watched == pagingButton_ && event->type() == QEvent::MouseButtonDblClick) {
        Unzoom1Click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void RangeCommands::SetLabel(const char* name, const QString& text)
{
    if (QLabel* l = view_.Label(QString::fromLatin1(name)))
        l->setText(text);
}

void RangeCommands::ResetMarkerLabels()
{
    // No marker placed: 0, and n/a for a series the recording has no
    // readings of, as a placed marker reads it.
    constexpr SeriesId pressures[4] = {SeriesId::SBP, SeriesId::MBP, SeriesId::DBP, SeriesId::PP};
    // The same treatment goes to all three rows: marker 1, marker 2 and their difference.
    for (const auto* names : {Marker1Labels, Marker2Labels, DifferenceLabels}) {
        SetLabel(names[0], QStringLiteral("0"));
        SetLabel(names[1], QStringLiteral("0"));
        for (int i = 0; i < 4; ++i)
            SetLabel(names[i + 2], view_.HasReadings(pressures[i]) ? QStringLiteral("0")
                                                                   : Pressure(pressures[i], 0));
    }
}

void RangeCommands::UpdateLineColours()
{
    // Desktop numbers outside 1..3 fall back to 1, so the settings index stays in range.
    const int desktop = (CurrentDesktop >= 1 && CurrentDesktop <= 3) ? CurrentDesktop : 1;
    const TimeDomainStyle s = TimeDomainStyleFrom(DesktopSettings[size_t(desktop)], CommonSettings);
    // The overlay draws in plain colours what an XOR pen would show on the plot.
    cursorColour_ = s.look.cursor;
    marker1Colour_ = s.marker1;
    marker2Colour_ = s.marker2;
}

// Any chart zoom is undone first, so the explicit limits take effect alike on both charts.
void RangeCommands::ApplyTimeAxes(double from, double to)
{
    for (Chart* c : {view_.Chart1, view_.Chart4}) {
        c->UndoZoom();
        c->SetAxisLimits(ChartAxisId::Bottom, from, to);
    }
}

// ---- After every redraw

void RangeCommands::Series1AfterDrawValues()
{
    // The paging facts come from Chart1 only; every paging command moves Chart4 to the same page.
    Chart* c = view_.Chart1;
    PageInfo paging;
    paging.on = PagingOn;
    paging.pointsPerPage = c->PointsPerPage();
    paging.page = c->Page();
    paging.pageCount = c->PageCount();
    PublishRange(paging); // also forgets the markers
    ResetMarkerLabels();
    UpdateLineColours();

    SetLabel("LTmin", Fixed(TimeRange.SelStart, 3));
    SetLabel("LTmax", Fixed(TimeRange.SelEnd, 3));
    SetLabel("PageLabel", QStringLiteral("%1/%2").arg(paging.page).arg(paging.pageCount));

    // Page moves and Off are only offered while paging is on. Time segments and On are only
    // offered when paging is off and the recording has resampled samples.
    for (QToolButton* b : {view_.Firstbt, view_.Prevbt, view_.Nextbt, view_.Lastbt})
        b->setEnabled(PagingOn);
    for (QAction* a : {First1, Next1, Previous1, Last1, Off1})
        a->setEnabled(PagingOn);
    // Before a recording is loaded the load has not enabled them yet.
    const bool loaded = Resampled.ResCount > 0;
    view_.sbTseg->setEnabled(loaded && !PagingOn);
    Activate1->setEnabled(loaded && !PagingOn);
    // The read-out panel comes back only while the charts are shown.
    if (!view_.Chart1->isHidden())
        view_.Panel5->show();

    // The callback is optional; when it is unset, segment availability is not reported.
    if (OnSegmentsAvail)
        OnSegmentsAvail(SegmentsAvail);
}

// ---- Zoom

void RangeCommands::Zoom1Click()
{
    // NeedMarkers and Empty stop the command with a beep and a message. Any other result has
    // already set the selection, which both time axes then take.
    const ZoomResult r = ZoomToMarkers();
    if (r == ZoomResult::NeedMarkers) {
        platform::prompts().Beep();
        platform::prompts().Information(QString::fromLatin1(ZoomStepsMessage));
        return;
    }
    if (r == ZoomResult::Empty) {
        // Both markers on one sample: nothing to zoom to.
        platform::prompts().Beep();
        platform::prompts().Error(QString::fromLatin1(ZoomOrderMessage));
        return;
    }
    ApplyTimeAxes(TimeRange.SelStart, TimeRange.SelEnd);
    ResetMarkerLabels();
    view_.Redraw();
}

void RangeCommands::sbEdZoomClick()
{
    // Cancel leaves the selection and the axes as they were.
    const auto span = RunSetZoomDialog(*EdZoomDlgForm);
    if (!span)
        return;
    // ApplySetZoom turns the typed times into the selection, and the axes then take TimeRange's
    // selected start and end.
    ApplySetZoom(span->first, span->second);
    ApplyTimeAxes(TimeRange.SelStart, TimeRange.SelEnd);
    view_.Redraw();
}

void RangeCommands::Unzoom1Click()
{
    // A value of 0 points per page takes both charts out of paging, and the axes go back to the
    // whole range.
    UnzoomRange();
    for (Chart* c : {view_.Chart1, view_.Chart4})
        c->SetPointsPerPage(0);
    view_.sbPaging->setChecked(false);
    // The segment lines return as the common setting says, since paging hides them.
    view_.SetShowSegments(CommonSettings[common::SegmentLinesShown] == 1);
    ResetMarkerLabels();
    ApplyTimeAxes(TimeRange.RangeStart, TimeRange.RangeEnd);
    view_.Redraw(); // publishes and writes LTmin, LTmax
}

// ---- Paging

void RangeCommands::Activate1Click()
{
    // The flag is toggled first, so switching paging off becomes a full unzoom.
    PagingOn = !PagingOn;
    if (!PagingOn) {
        Unzoom1Click();
        return;
    }
    view_.SetShowSegments(false);
    // Each page holds PagingPointsPerPage points, and the bottom axis is made automatic so each
    // chart sets it from the page shown.
    const int points = PagingPointsPerPage();
    for (Chart* c : {view_.Chart1, view_.Chart4}) {
        c->UndoZoom();
        c->SetPointsPerPage(points); // the chart keeps a full page's scale on the last page
        c->SetAxisAutomatic(ChartAxisId::Bottom, true);
    }
    view_.sbPaging->setChecked(true);
    view_.Redraw();
}

void RangeCommands::First1Click()
{
    // Pages are numbered from 1.
    for (Chart* c : {view_.Chart1, view_.Chart4})
        c->SetPage(1);
    view_.Redraw();
}

void RangeCommands::Previous1Click()
{
    // Page 1 stays where it is.
    for (Chart* c : {view_.Chart1, view_.Chart4})
        if (c->Page() >= 2)
            c->SetPage(c->Page() - 1);
    view_.Redraw();
}

void RangeCommands::Next1Click()
{
    // Nothing moves when paging is off (0 points per page) or when the last page is already shown.
    for (Chart* c : {view_.Chart1, view_.Chart4})
        if (c->PointsPerPage() > 0 && c->Page() < c->PageCount())
            c->SetPage(c->Page() + 1);
    view_.Redraw();
}

void RangeCommands::Last1Click()
{
    for (Chart* c : {view_.Chart1, view_.Chart4})
        c->SetPage(c->PageCount());
    view_.Redraw();
}

// ---- Time segment

void RangeCommands::TimeSegments1Click()
{
    // Cancel leaves the length and the label unchanged. Otherwise the label shows the stored
    // SegmentLength.
    if (!RunTimeSegmentDialog(*tSegDlgForm))
        return;
    SetLabel("TsegLabel", QString::number(SegmentLength));
    view_.Redraw();
}

// ---- Markers and cursor

QString RangeCommands::Pressure(SeriesId s, double v) const
{
    // A recording without readings of the series has no value to read.
    return Fixed(view_.HasReadings(s) ? v : NotComputable(), 1);
}

void RangeCommands::Chart1MouseDown(Chart* chart, Qt::MouseButton button, QPoint pos)
{
    // A press outside the plot area, such as on an axis, places nothing.
    if (!chart->PlotRect().contains(pos))
        return;
    // The left button places marker 1 and the right button places marker 2. Any other button is
    // ignored.
    const int m = button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 0;
    if (m == 0)
        return;
    const double t = chart->PixelToValue(ChartAxisId::Bottom, pos.x());
    TMeasureMarker& marker = m == 1 ? MeasureMarker1 : MeasureMarker2;
    PlaceMarker(marker, t);
    const auto* names = m == 1 ? Marker1Labels : Marker2Labels;
    SetLabel(names[0], TimeAxisText(marker.Time).left(10));
    SetLabel(names[1], Fixed(marker.RRI, 0));
    SetLabel(names[2], Pressure(SeriesId::SBP, marker.SBP));
    SetLabel(names[3], Pressure(SeriesId::MBP, marker.MBP));
    SetLabel(names[4], Pressure(SeriesId::DBP, marker.DBP));
    SetLabel(names[5], Pressure(SeriesId::PP, marker.PP));

    const TMeasureMarker& a = MeasureMarker1;
    const TMeasureMarker& b = MeasureMarker2;
    // The difference row is written only once both markers hold a sample index, with -1 meaning
    // unplaced. It reads b minus a, so it is negative when marker 2 lies before marker 1. For
    // example, indices 10 and 30 with a 0.5 s step give a DTime of 10.
    if (a.Index != -1 && b.Index != -1) {
        SetLabel("dY", Fixed(b.RRI - a.RRI, 0));
        SetLabel("Label40", Pressure(SeriesId::SBP, b.SBP - a.SBP));
        SetLabel("Label42", Pressure(SeriesId::MBP, b.MBP - a.MBP));
        SetLabel("Label44", Pressure(SeriesId::DBP, b.DBP - a.DBP));
        SetLabel("Label55", Pressure(SeriesId::PP, b.PP - a.PP));
        // In the marker times' own format: a difference reads as they do.
        SetLabel("DTime", TimeAxisText((b.Index - a.Index) * Resampled.SampleStep).left(10));
    }

    // Both charts share their time geometry; the line stands at the same
    // time on each (a moved marker replaces its old line).
    const QColor colour = ColorFromSetting(m == 1 ? marker1Colour_ : marker2Colour_);
    for (Chart* c : {view_.Chart1, view_.Chart4}) {
        // The chart that was clicked uses the pointer's own x. The other chart converts t to its
        // own pixels and rounds, so the line stands at the same time even if the plot areas differ
        // in width.
        const int x =
            c == chart ? pos.x() : int(std::lround(c->ValueToPixel(ChartAxisId::Bottom, t)));
        c->SetOverlayLine(m == 1 ? Marker1Line : Marker2Line, x, colour, 2);
    }
}

void RangeCommands::Chart1MouseMove(Chart* chart, QPoint pos)
{
    const bool inside = chart->PlotRect().contains(pos);
    if (!inside) {
        // The charts own the cursor line; a redraw has already removed it.
        for (Chart* c : {view_.Chart1, view_.Chart4})
            c->RemoveOverlayLine(CursorLine);
        for (const char* name : CursorLabels)
            SetLabel(name, QStringLiteral("cursor"));
        if (EventMarkersVisible())
            for (const char* name : {"Label24", "Label45", "Label47"})
                SetLabel(name, {});
        return;
    }

    // The time under the pointer drives the cursor line, the nearest event marker and the values
    // in the read-out.
    const double t = chart->PixelToValue(ChartAxisId::Bottom, pos.x());
    // Moving the line repaints the overlay only.
    const QColor colour = ColorFromSetting(cursorColour_);
    for (Chart* c : {view_.Chart1, view_.Chart4}) {
        const int x =
            c == chart ? pos.x() : int(std::lround(c->ValueToPixel(ChartAxisId::Bottom, t)));
        c->SetOverlayLine(CursorLine, x, colour, 1);
    }

    if (EventMarkersVisible()) {
        // A result of 0 means no marker applies. Otherwise n is a 1-based index into the marker
        // arrays, shown as "n/count".
        const int n = NearestEventMarker(t);
        if (n == 0) {
            for (const char* name : {"Label24", "Label45", "Label47"})
                SetLabel(name, {});
        } else {
            SetLabel("Label24",
                     QStringLiteral("%1/%2").arg(n).arg(int(EventMarkers.EventMarkerCount)));
            SetLabel("Label47", QString::fromStdString(EventMarkers.EventMarkerText[size_t(n)]));
            SetLabel("Label45", QString::fromStdString(
                                    FormatFixed(EventMarkers.EventMarkerTime[size_t(n)], 1)));
        }
    }

    // The series values at t fill the cursor read-out.
    const SeriesValues v = ValuesAtTime(t);
    const double step = Resampled.SampleStep;
    SetLabel("TempY", Fixed(v.RRI, 0));
    SetLabel("tempSP", Pressure(SeriesId::SBP, v.SBP));
    SetLabel("tempMP", Pressure(SeriesId::MBP, v.MBP));
    SetLabel("tempDP", Pressure(SeriesId::DBP, v.DBP));
    SetLabel("TempPP", Pressure(SeriesId::PP, v.PP));
    // The time shown is t snapped to the nearest sample, with ties going to even. With a 0.5 s
    // step, t = 1.26 is 2.52 steps, rounded to 3, so it reads "1.5". t = 1.25 is 2.5 steps,
    // rounded to 2, so it reads "1".
    SetLabel("tempT", TimeAxisText(double(RoundHalfEven(t / step)) * step).left(10));
}

} // namespace qen
