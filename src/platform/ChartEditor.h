#pragma once
// A small editor for one chart: axis titles, limits and grid, series colour
// and visibility, the chart title and legend. Its changes act on the chart
// when it is confirmed.
#include <vector>

#include <QDialog>

#include "platform/Chart.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qen::platform
{

struct ChartEditorPages {
    bool axes = true;
    bool series = true;
    bool general = true;
};

class ChartEditor : public QDialog
{
    Q_OBJECT
  public:
    explicit ChartEditor(Chart& chart, ChartEditorPages pages = {}, QWidget* parent = nullptr);

    struct AxisControls {
        ChartAxisId id;
        QLineEdit* title = nullptr;
        QCheckBox* automatic = nullptr;
        QLineEdit* minimum = nullptr;
        QLineEdit* maximum = nullptr;
        QLineEdit* increment = nullptr; // empty or 0: the axis chooses
        QCheckBox* grid = nullptr;
    };
    struct SeriesControls {
        int index = 0;
        QCheckBox* visible = nullptr;
        QPushButton* colour = nullptr;
        QColor chosen;
    };

    AxisControls* Axis(ChartAxisId id);
    std::vector<SeriesControls>& Series() { return series_; }
    QLineEdit* TitleEdit() const { return title_; }
    QCheckBox* LegendBox() const { return legend_; }
    QTabWidget* Pages() const { return tabs_; }

    // Asks for a new colour of series row i.
    void PickColour(int row);
    // Writes the controls into the chart. An axis whose limits are not two
    // numbers with minimum below maximum keeps its limits.
    void Apply();

  private:
    Chart& chart_;
    QTabWidget* tabs_ = nullptr;
    std::vector<AxisControls> axes_;
    std::vector<SeriesControls> series_;
    QLineEdit* title_ = nullptr;
    QCheckBox* legend_ = nullptr;
    ChartEditorPages pages_;
};

// Shows the editor modally; unless cancelled its changes go into the chart,
// which is redrawn afterwards. True when confirmed.
bool EditChart(Chart& chart, ChartEditorPages pages = {});

} // namespace qen::platform
