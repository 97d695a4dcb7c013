#include "platform/NumericEdit.h"

#include <QFocusEvent>

#include "base/NumText.h"
#include "platform/Services.h"

namespace qen::platform
{

TFnpNumericEdit::TFnpNumericEdit(QWidget* parent) : QLineEdit(parent) {}

double TFnpNumericEdit::Value() const
{
    return qen::ParseFloat(text().toStdString());
}

void TFnpNumericEdit::SetValue(double v)
{
    setText(QString::fromStdString(qen::FormatFixed(v, Decimals)));
}

bool TFnpNumericEdit::InRange() const
{
    if (MinValue == MaxValue)
        return true;
    const auto v = qen::TryParseFloat(text().toStdString());
    return v && *v >= MinValue && *v <= MaxValue;
}

void TFnpNumericEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!InRange() && OnInvalidEntry)
        OnInvalidEntry(*this);
}

bool CheckNumericEdits(QWidget* dialog)
{
    for (auto* edit : dialog->findChildren<TFnpNumericEdit*>()) {
        if (!edit->isEnabled() || edit->InRange())
            continue;
        if (edit->OnInvalidEntry)
            edit->OnInvalidEntry(*edit);
        return false;
    }
    return true;
}

std::function<void(TFnpNumericEdit&)> InvalidEntryMessage(const QString& text)
{
    return [text](TFnpNumericEdit& edit) {
        prompts().Beep();
        prompts().Show({MsgKind::Error, QStringLiteral("Error"), text, BtnOk});
        edit.setFocus();
    };
}

} // namespace qen::platform
