#pragma once
// A line edit for numbers with a range: Decimals, MinValue, MaxValue, Value
// and OnInvalidEntry, raised when the focus leaves the edit with a value
// outside [MinValue, MaxValue] while the two differ. The text is never
// corrected; confirming a dialog checks its edits too (CheckNumericEdits).
#include <functional>

#include <QLineEdit>

namespace qen::platform
{

class TFnpNumericEdit : public QLineEdit
{
    Q_OBJECT
  public:
    explicit TFnpNumericEdit(QWidget* parent = nullptr);

    int Decimals = 0;
    double MinValue = 0;
    double MaxValue = 0;
    // Only whole numbers are in range.
    bool WholeNumbers = false;
    // Called with the edit when an entry is out of range.
    std::function<void(TFnpNumericEdit&)> OnInvalidEntry;

    // The text read as a number ("." or ","); 0 when it is none.
    double Value() const;
    // Writes the value with Decimals decimals.
    void SetValue(double v);
    // The text is a number inside the range (any number when the bounds agree).
    bool InRange() const;

    // Checked on leaving for another field only; see CheckEditsOnConfirm.
    void SetConfirmChecks(bool on) { confirmChecks_ = on; }

  protected:
    void focusOutEvent(QFocusEvent* e) override;

  private:
    bool confirmChecks_ = false;
};

// The rule for a dialog's numeric edits: one message per invalid entry, and
// Cancel never checks. An edit is checked when the focus leaves it for
// another field of the dialog (check boxes too); leaving it for one of the dialog's push buttons
// (OK makes its own check, Cancel none), or losing the focus to a message
// box or another window, is no check. The dialog's accept() calls
// CheckNumericEdits and accepts only when it gives true.
void CheckEditsOnConfirm(QWidget* dialog);

// Runs OnInvalidEntry of the first edit of the dialog that is out of range
// and gives it the focus; true when all are in range.
bool CheckNumericEdits(QWidget* dialog);

// The usual invalid-entry reaction: beep, error box with the text and OK,
// focus back to the edit.
std::function<void(TFnpNumericEdit&)> InvalidEntryMessage(const QString& text);

} // namespace qen::platform
