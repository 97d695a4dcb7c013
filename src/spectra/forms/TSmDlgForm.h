#pragma once
// The one-number dialog of the spectrum windows: the AR window asks it for
// its model order, the FFT window for its smoothing index, each with its own
// caption and label. Whole numbers from 1 to 100; an entry is checked on
// leaving the field and on OK or Enter.
#include <optional>

#include <QDialog>

class QLabel;
class QPushButton;

namespace qen
{
namespace platform
{
class TFnpNumericEdit;
}

class TSmDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TSmDlgForm(QWidget* parent = nullptr);

    QLabel* Label3 = nullptr;
    platform::TFnpNumericEdit* IndexEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Accepts only an entry in range.
    void accept() override;
};

inline constexpr const char* IndexInvalidText = "Invalid entry!";

// The one dialog: made with the owner given at its first use and kept.
TSmDlgForm* SmDlgForm(QWidget* owner);

// Shows the dialog with value, caption and label; the entered value (its
// fraction dropped) after OK, nothing after Cancel.
std::optional<int> AskIndex(QWidget* owner, int value, const QString& caption,
                            const QString& label);

} // namespace qen
