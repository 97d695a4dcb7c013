#pragma once
// What the axis-scale dialogs of the two spectrum windows share: rows of an
// Automatic box with a Minimum and a Maximum edit, each row stored in three
// CommonSettings slots, laid out in coloured panels; and the command that
// fills a dialog from a window's current limits, shows it, checks the
// answers and stores them.
#include <span>
#include <vector>

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

#include "state/SettingsSlots.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QGridLayout;
class QVBoxLayout;

namespace qen
{
namespace platform
{
class TFnpNumericEdit;
}

// An axis range in display units.
struct AxisLimits {
    double Minimum = 0;
    double Maximum = 0;
};

struct AxisScaleRow {
    QLabel* Unit = nullptr; // the unit of the axis, in brackets
    QCheckBox* Automatic = nullptr;
    platform::TFnpNumericEdit* Minimum = nullptr;
    platform::TFnpNumericEdit* Maximum = nullptr;
    AxisScaleSlots Slots;
    double Scale = 100000; // slot units per display unit
    int Decimals = 3;      // the fewest decimals the limits are shown with
    QString Message;       // shown when the minimum is not below the maximum
    bool Frequency = false;
};

inline constexpr const char* InvalidXScaleText = "Invalid X SCALE entry!   (max<min)";
inline constexpr const char* InvalidFrequencyMinimumText = "Invalid Frequency MINIMUM entry!";
inline constexpr const char* InvalidFrequencyMaximumText = "Invalid Frequency MAXIMUM entry!";

class TAxisScaleDialog : public QDialog
{
    Q_OBJECT
  public:
    explicit TAxisScaleDialog(QWidget* parent);

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The rows in the order the command processes them.
    const std::vector<AxisScaleRow>& Rows() const { return rows_; }

    // The command: fills every row from `limits` (the window's current
    // limits, one per row in row order) and its Automatic flag slot, shows
    // the dialog and, on OK, stores every row: an automatic row sets its
    // flag only; a manual row its flag, `limits` and its limit slots
    // (rounded to whole numbers). A manual minimum not below its maximum is
    // reported with a Retry box: Retry shows the dialog again, filled with
    // what was entered; closing the box keeps that row as it was before the
    // command. True on OK; Cancel, also after a Retry, leaves every row as it
    // was before the command.
    bool Run(std::span<AxisLimits> limits, CommonRecord& common);

    // Accepts only frequency limits within their bounds (0..10000 Hz, the
    // only edits that are checked).
    void accept() override;

  public slots:
    // Every row's edits are enabled exactly while its Automatic box is off.
    void FormCreate();

  protected:
    // Layout: the dialog's header, a coloured panel with a caption of one
    // or two lines, a row in the panel, the OK and Cancel buttons.
    void AddHeader();
    QGridLayout* AddPanel(const QColor& colour, const QStringList& caption);
    void AddRow(QGridLayout* panel, const QString& unit, const char* automaticName,
                const char* minimumName, const char* maximumName, AxisScaleSlots rowSlots,
                int decimals, const QString& message);
    void AddFrequencyRow(const char* automaticName, const char* minimumName,
                         const char* maximumName, AxisScaleSlots rowSlots);
    void AddButtons();
    // The unit a row names: that of the axis it sets.
    void SetRowUnit(size_t row, const QString& unit);
    // The processing order of the rows (laid out as added), by the object
    // names of their Automatic boxes.
    void ProcessInOrder(const QStringList& automaticNames);

    // In the FFT window an automatic frequency row ends the processing.
    bool stopAtAutomaticFrequency_ = false;

  private:
    QVBoxLayout* layout_ = nullptr;
    std::vector<AxisScaleRow> rows_;
};

// Panel colours: RRI light yellow, BP money green, frequency sky blue.
inline const QColor RRIPanelColour{255, 255, 176};
inline const QColor BPPanelColour{192, 220, 192};
inline const QColor FrequencyPanelColour{166, 202, 240};

} // namespace qen
