#pragma once
// The "Set Class Interval" dialog of the Histogram window: one class width
// for the RR intervals (1 to 10000 ms) and one for the four blood-pressure
// series (0.1 to 100 mmHg). An entry out of range is reported when the focus
// leaves it for the other field; a width that is no number or not above 0 is
// refused on OK or Enter too. One message per invalid entry, after which the
// focus goes to the RR-interval field; Cancel checks nothing.
#include <QDialog>

class QPushButton;

namespace qen
{
namespace platform
{
class TFnpNumericEdit;
}

class TBarDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TBarDlgForm(QWidget* parent = nullptr);

    platform::TFnpNumericEdit* BarEdit = nullptr;   // ms
    platform::TFnpNumericEdit* BloodEdit = nullptr; // mmHg
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Beep, "Invalid entry!", focus to BarEdit.
    void BarEditInvalidEntry();
    // Accepts only widths that are numbers above 0.
    void accept() override;
};

inline constexpr const char* InvalidEntryText = "Invalid entry!";

// The one dialog: made with the owner given at its first use.
TBarDlgForm* BarDlgForm(QWidget* owner);

} // namespace qen
