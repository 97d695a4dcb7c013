/*
 * A QLineEdit for one number whose range is checked each time it loses focus; it raises
 * invalidEntry for its owner to report.
 */
#include "import/forms/NumericEdit.h"

#include <cmath>

#include "app/NumText.h"
#include "app/Variable.h"

namespace qen::convert
{

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {}

double NumericEdit::Value() const
{
    return ParseFloat(text().trimmed().toStdString());
}

void NumericEdit::SetValue(double v)
{
    setText(QString::fromStdString(FormatFixed(v, Decimals)));
}

bool NumericEdit::InRange() const
{
    // Equal limits, such as the default 0 and 0, turn the check off.
    if (MinValue == MaxValue)
        return true;
    const std::string t = text().trimmed().toStdString();
    // Text that is no number in either decimal form is out of range.
    if (!TryParseNumber(t) &&
        !TryParseNumber(QString::fromStdString(t).replace(',', '.').toStdString()))
        return false;
    const double v = Value();
    return std::isfinite(v) && v >= MinValue && v <= MaxValue;
}

void NumericEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The base handler runs first, so the edit has finished losing focus before the signal's
    // handler shows a message.
    if (!InRange())
        emit invalidEntry();
}

} // namespace qen::convert
