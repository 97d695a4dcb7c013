#pragma once
// A line edit for one number with a range: Value reads the text as a number,
// SetValue writes it with Decimals decimals. Leaving the edit with a value
// outside [MinValue, MaxValue] (checked only when the two differ) raises
// invalidEntry; the text is never corrected.
#include <QLineEdit>

namespace qen::convert
{

class NumericEdit : public QLineEdit
{
    Q_OBJECT
  public:
    explicit NumericEdit(QWidget* parent = nullptr);

    int Decimals = 2;
    double MinValue = 0;
    double MaxValue = 0;

    // The text as a number ("." or "," as separator); 0 when it is none.
    double Value() const;
    void SetValue(double v);
    // The text is a number within the range (or the range is not checked).
    bool InRange() const;

  signals:
    void invalidEntry();

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace qen::convert
