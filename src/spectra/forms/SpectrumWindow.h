#pragma once
// What the two spectrum windows (AR and FFT) share beyond the analysis-window
// family: the side panel at the right with its ratio panels, the two
// spectrum charts with a cursor line across both, the band results tables
// standing on the charts (they can be dragged, their place kept in two
// slots each) and the axis rows of the Axis Scale dialogs.
#include <array>
#include <optional>
#include <vector>

#include <QColor>
#include <QStringList>

#include "spectra/forms/AxisScaleDialog.h"
#include "window/AnalysisWindow.h"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace qen
{

namespace platform
{
class Chart;
enum class ChartAxisId;
class TStringAlignGrid;
} // namespace platform

// What both spectrum windows declare alike: the three results-file types,
// the chart commands (named after `shortName`, "AR" or "FFT"), the chart
// look of their profile page and the SP..PP buttons (which LineUpToolbar
// puts after the window's own controls).
AnalysisWindowSpec SpectrumWindowSpec(AnalysisKind kind, const QString& caption,
                                      int preferencesPage, const ChartLookSlots* look,
                                      const QString& shortName);

class TSpectrumWindow : public TAnalysisWindow
{
    Q_OBJECT
  public:
    using TAnalysisWindow::TAnalysisWindow;

    // The side panel `Panel3`.
    QFrame* Panel3 = nullptr;

  protected:
    // A button of the window's own toolbar controls, placed by LineUpToolbar.
    QToolButton* AddOwnToolButton(const char* name, const char* text, const char* hint,
                                  bool checkable);
    // The window's own toolbar controls side by side from the file commands
    // on, in the order given (one that is no button with two pixels of room
    // on either side), and the SP..PP buttons right after them: no hole
    // between the file commands and the window buttons.
    void LineUpToolbar(const std::vector<QWidget*>& controls);

    // A ratio panel: a head inside (when headName is given), then the five
    // captions, each with its value at the right of its row.
    struct RatioPanel {
        QFrame* panel = nullptr;
        QLabel* head = nullptr;
        std::array<QLabel*, 5> captions{};
        std::array<QLabel*, 5> values{};
    };

    // Makes Panel3 on client(); its controls go into sideLayout() top to
    // bottom.
    void NewSidePanel();
    QVBoxLayout* sideLayout() const { return side_; }
    QLabel* AddSideLabel(const char* name, const QString& text, bool bold = false);
    RatioPanel AddRatioPanel(const char* name, const QColor& colour,
                             const std::array<const char*, 5>& captions,
                             const std::array<const char*, 5>& captionNames,
                             const std::array<const char*, 5>& valueNames,
                             const char* headName = nullptr, const QString& headText = {});
    // Panel3's width: as designed, or what its widest caption needs.
    int SidePanelWidth() const;
    // After the values were written: the window laid out again when one of
    // them needs a wider Panel3 than it has.
    void KeepSidePanelWide();

    // A spectrum chart on client(): no legend, "Frequency (Hz)" below, drawn
    // when the window is shown; mouse moves go to CursorMoved. The first two
    // made carry the cursor line.
    platform::Chart* NewSpectrumChart(const char* name);
    virtual void CursorMoved(platform::Chart* chart, const QPoint& pos) = 0;
    // The cursor line at x on both charts; none removes it.
    void ShowCursorLine(std::optional<int> x, const QColor& colour);
    // Redraws both charts with their plot areas lined up: each reserves the
    // room for tick labels that the wider of them needs, so that a frequency
    // stands at the same x on both and the cursor line marks one frequency.
    void RedrawCharts();

    // A band results table on chart: one head row and column, column widths
    // as designed or wide enough for their heads; dragging it moves it and
    // keeps its place in the two slots.
    platform::TStringAlignGrid* NewResultTable(platform::Chart* chart, const char* name,
                                               const QColor& colour, const QStringList& heads,
                                               CommonSlot leftSlot, CommonSlot topSlot);
    // After a table was filled: every column as wide as designed or as its
    // widest text needs, the table as wide as its columns and as high as its
    // rows, so that no value is cut off.
    static void FitResultTable(platform::TStringAlignGrid* grid);
    // Puts a results table at `top` of its chart, at the right end of the plot
    // area: over the high frequencies, where the spectra are lowest, so that
    // it covers neither the LF nor the HF peak.
    static void PlaceResultTable(platform::TStringAlignGrid* grid, int top);
    // The chart foot of the blood-pressure chart: the block's line, and how
    // many of its samples were bridged over missing readings, if any ("no
    // readings" where all were).
    static QString FootWithBridged(const std::string& line, int bridged, int samples);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // An axis from its Axis Scale row: automatic when the row says so or its
    // limits give no range, else the limits in `steps` ticks.
    static void ApplyAxisRow(platform::Chart* chart, platform::ChartAxisId axis, bool automatic,
                             const AxisLimits& limits, int steps);

    // A density axis from its Axis Scale row. Automatic, it spans the lines
    // from the lowest enabled band's lower limit up, what is analysed: the
    // lines next to 0 Hz of a long block would flatten every band.
    void ApplyDensityAxis(platform::Chart* chart, bool automatic, const AxisLimits& limits) const;

  private:
    struct Table {
        platform::TStringAlignGrid* grid;
        CommonSlot left, top;
    };
    QVBoxLayout* side_ = nullptr;
    std::array<platform::Chart*, 2> charts_{};
    std::vector<Table> tables_;
    platform::TStringAlignGrid* dragging_ = nullptr;
    QPoint dragStart_;
};

} // namespace qen
