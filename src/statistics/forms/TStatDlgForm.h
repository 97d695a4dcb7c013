#pragma once
// The "Decimal Places" dialog of the Statistics window: the decimals of the
// basic and of the extended statistics, whole numbers from 0 to 10. An entry
// is checked when the focus leaves it for the other field and when the dialog
// is confirmed (OK or Enter), one message per invalid entry; Cancel checks
// nothing.
#include <QDialog>
#include <QPointer>

class QPushButton;

namespace qen
{
namespace platform
{
class TFnpNumericEdit;
}

class TStatDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TStatDlgForm(QWidget* parent = nullptr);

    platform::TFnpNumericEdit* stdec1Edit = nullptr; // basic parameters
    platform::TFnpNumericEdit* stdec2Edit = nullptr; // extended parameters
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Accepts only entries in range.
    void accept() override;
};

inline constexpr const char* DecimalPlacesInvalidText =
    "Decimal places must be a whole number from 0 to 10!";

// The one dialog: made with the owner given at its first use and kept for
// later ones.
TStatDlgForm* StatDlgForm(QWidget* owner);

} // namespace qen
