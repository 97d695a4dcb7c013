#pragma once
// The main window's selection commands on the time-domain view: zoom to the
// measuring markers or to typed times, unzoom, paging by time segments, the
// time-segment length, the measuring markers and the cursor read-out. After
// every redraw of the view the selection is published (RangeSelection).
#include <functional>

#include <QObject>
#include <QPoint>
#include <QString>

#include "mainwindow/MainDialogs.h"
#include "model/AnalysisInput.h"

class QAction;

namespace qen
{

namespace platform
{
class Chart;
}
class TimeDomainView;

// A time as the time axis labels it ("#,##0.###").
QString TimeAxisText(double seconds);

class RangeCommands : public QObject
{
    Q_OBJECT
  public:
    explicit RangeCommands(TimeDomainView& view, QObject* parent = nullptr);

    // Overlay line ids on both charts.
    static constexpr int CursorLine = 0;
    static constexpr int Marker1Line = 1;
    static constexpr int Marker2Line = 2;

    // Menu items; the main window puts them into its menus. Next1 carries
    // "Previous" and Previous1 carries "Next" (menu order First, Previous,
    // Next, Last).
    QAction* Zoom1 = nullptr;         // "&Zoom"
    QAction* SetZoom1 = nullptr;      // "Set Zoom"
    QAction* Unzoom1 = nullptr;       // "&Unzoom"
    QAction* Activate1 = nullptr;     // paging "On"
    QAction* Off1 = nullptr;          // paging "Off"
    QAction* First1 = nullptr;        // "First"
    QAction* Next1 = nullptr;         // "Previous"
    QAction* Previous1 = nullptr;     // "Next"
    QAction* Last1 = nullptr;         // "Last"
    QAction* TimeSegments1 = nullptr; // "Set Time Segments"

    // The dialogs, kept for the life of the view.
    TEdZoomDlgForm* EdZoomDlgForm = nullptr;
    TtSegDlgForm* tSegDlgForm = nullptr;

    // Told after every redraw whether the selection holds whole segments
    // (the segmented-statistics button).
    std::function<void(bool)> OnSegmentsAvail;

    // After every redraw of the view (bound to its Redrawn signal).
    void Series1AfterDrawValues();
    void Zoom1Click();
    void sbEdZoomClick();
    void Unzoom1Click();
    void Activate1Click();
    void First1Click();
    void Previous1Click();
    void Next1Click();
    void Last1Click();
    void TimeSegments1Click();
    // Mouse handlers of both charts; pos in the coordinates of `chart`.
    void Chart1MouseDown(platform::Chart* chart, Qt::MouseButton button, QPoint pos);
    void Chart1MouseMove(platform::Chart* chart, QPoint pos);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetLabel(const char* name, const QString& text);
    // A pressure of the read-out (1 decimal), n/a for a series without readings.
    QString Pressure(SeriesId s, double v) const;
    void ResetMarkerLabels();
    void ApplyTimeAxes(double from, double to);
    void UpdateLineColours();

    TimeDomainView& view_;
    // Kept apart from the view: events still reach the filter while the
    // view is being destroyed.
    QObject* pagingButton_ = nullptr;
    uint32_t cursorColour_ = 0, marker1Colour_ = 0, marker2Colour_ = 0;
};

} // namespace qen
