#pragma once
// The time-domain view of the main window: the RR-interval chart above the
// blood-pressure chart, the read-out panel on the right, the toolbar on top
// and the event-marker bar between toolbar and charts. It lays itself out,
// applies the display profile, draws the time-segment and event-marker
// lines after every redraw and runs the commands that change only its look.
#include <array>
#include <functional>
#include <optional>

#include <QFont>
#include <QWidget>

#include "model/AnalysisInput.h"
#include "platform/Chart.h"
#include "settings/TimeDomainLayout.h"

class QAction;
class QFrame;
class QLabel;
class QToolButton;

namespace qen
{

// The font a read-out value is drawn in: the label's own, smaller while the
// whole text would not fit its width.
QFont ReadoutFont(const QLabel& label);

class TimeDomainView : public QWidget
{
    Q_OBJECT
  public:
    explicit TimeDomainView(QWidget* parent = nullptr);

    // Line groups of the charts.
    static constexpr int SegmentLines = 1;
    static constexpr int EventMarkerLines = 2;
    static constexpr int Panel5Width = 95;
    static constexpr int SpeedBarHeight = 30;

    // Components.
    platform::Chart* Chart1 = nullptr; // RR intervals
    platform::Chart* Chart4 = nullptr; // blood pressures
    platform::Chart* Chart3 = nullptr; // logo, 0 x 0 inside Chart1; reports copy it
    platform::ChartSeries* Series1 = nullptr;
    platform::ChartSeries* Series4 = nullptr;
    platform::ChartSeries* Series5 = nullptr;
    platform::ChartSeries* Series6 = nullptr;
    platform::ChartSeries* Series7 = nullptr;
    platform::ChartSeries* LineSeries1 = nullptr;
    QFrame* SpeedBar = nullptr;
    QFrame* SpeedBarMar = nullptr;
    QFrame* Panel5 = nullptr;
    QToolButton* sbShowSeg = nullptr;
    QToolButton* sbShowMar = nullptr;
    QToolButton* SpeedButton1 = nullptr; // list of event markers
    // Range selection buttons of the toolbar (wired by RangeCommands).
    QToolButton* SbZoom = nullptr;
    QToolButton* sbEdZoom = nullptr;
    QToolButton* SbUnzoom = nullptr;
    QToolButton* sbPaging = nullptr; // stays down while paging
    QToolButton* Firstbt = nullptr;
    QToolButton* Prevbt = nullptr;
    QToolButton* Nextbt = nullptr;
    QToolButton* Lastbt = nullptr;
    QToolButton* sbTseg = nullptr;

    // Menu commands; the main window puts them into its menus.
    QAction* ShowTimeSegments1 = nullptr;
    QAction* Grid1 = nullptr;
    QAction* Standard1 = nullptr;
    QAction* Presentation2 = nullptr;
    QAction* Custom2 = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* ShowMarkers1 = nullptr;

    // A read-out or marker-bar label by its name (tempT, Marker1Y, LTmin, ...).
    QLabel* Label(const QString& name) const;
    // A colour swatch of the read-out panel (Marker1Edit, TsegEdit1, ...).
    QWidget* Swatch(const QString& name) const;
    void SetSwatchColour(const QString& name, uint32_t colour);
    // The start-up panels, centred by the layout.
    void SetStartupPanels(QWidget* intro, QWidget* introHint);

    void LayOut();
    // Puts the charts away while an analysis window stands in front of the
    // view; ShowCharts lays the view out for them and shows them, and each
    // draws once, at its shown size, whatever happened while they were away.
    void HideCharts();
    void ShowCharts();
    // The layout of the last LayOut: the main window's size and the
    // toolbar height the analysis windows lay themselves out from.
    const TimeViewLayout& Layout() const { return layout_; }
    void ApplyProfile();
    // The profile menu's checks and whether Preferences can be used.
    void UpdateProfileCommands();
    void DrawSegments();
    void DrawEventMarkers();
    void DrawLogo();

    void ShowTimeSegments1Click();
    void Grid1Click();
    void Standard1Click();
    void Presentation2Click();
    void Custom2Click();
    void Preferences1Click();

    // The five series from the resampled recording (sample i at (i+1)*step).
    void LoadResampledSeries();
    // Whether the recording has readings of a series (an RR-only one has no
    // pressures), as the last load of the series found.
    bool HasReadings(SeriesId s) const { return readings_[size_t(s)]; }
    // Charts, read-out panel and marker bar shown, start-up panels hidden.
    void SetRecordingShown(bool shown);

    // One redraw of both charts followed by the after-redraw step. Every
    // command, resize, page or axis change comes here; overlay repaints and
    // window exposure do not.
    void Redraw();
    int RedrawCount() const { return redrawCount_; }

    // What the display profile and the view's commands set.
    bool ShowSegments() const { return showSegments_; }
    // Also puts the button and the menu item down or up.
    void SetShowSegments(bool shown);
    bool ShowGrid() const { return showGrid_; }
    int TimePenWidth() const { return timePenWidth_; }
    uint32_t SegmentPenColor() const { return segmentPenColor_; }
    uint32_t EventMarkerColor() const { return eventMarkerColor_; }
    // The cursor colour XOR the plot back (an XOR-drawn cursor's pen).
    uint32_t CursorPenColor() const { return cursorPenColor_; }

    // Stores the chosen display profile in the system settings file.
    std::function<void(int desktop)> OnScreenChoice;
    // Fills the Time Diagram page of the display-profile dialog from the
    // current profile and shows it. Unless cancelled it returns the gradient
    // direction chosen there, which goes into slot 46 of the profile.
    std::function<std::optional<int>()> OnPreferences;

  signals:
    // After each redraw of the charts, before the segment and event-marker
    // lines are drawn: the place for state kept per redraw.
    void Redrawn();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::array<bool, 5> readings_{}; // by SeriesId

    void LayOutFor(bool chartsShown);
    void BuildReadoutPanel();
    void BuildMarkerBar();
    void ApplyGrid();
    void ApplyProfileCommand(int desktop);

    TimeViewLayout layout_;
    bool showSegments_ = false, showGrid_ = false;
    int timePenWidth_ = 1;
    uint32_t segmentPenColor_ = 0, eventMarkerColor_ = 0, cursorPenColor_ = 0;
    QWidget* intro_ = nullptr;
    QWidget* introHint_ = nullptr;
    bool redrawing_ = false;
    int linedUpLabels_ = 0; // tick-label room both charts share since the last redraw
    int redrawCount_ = 0;
};

} // namespace qen
