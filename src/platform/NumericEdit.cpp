/*
 * Implements the range-checked numeric line edit and the dialog-wide checks around it.
 * focusOutEvent and CheckNumericEdits both test InRange and then run OnInvalidEntry. Both are
 * guarded by the shared reportingEntry flag, so focus moves caused by the message box itself raise
 * no second report. CheckEditsOnConfirm switches edits into confirm mode, where leaving for a push
 * button, another window, a menu or a popup is skipped.
 */
#include "platform/NumericEdit.h"

#include <cmath>

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>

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
    // Equal bounds without WholeNumbers accept any text, even text that is no number. The
    // defaults, 0 and 0, take this path.
    if (MinValue == MaxValue && !WholeNumbers)
        return true;
    const auto v = qen::TryParseFloat(text().toStdString());
    // For whole numbers, 2.5 fails because floor gives 2. Unparsable text fails whether or not
    // bounds are set.
    if (!v || (WholeNumbers && *v != std::floor(*v)))
        return false;
    return MinValue == MaxValue || (*v >= MinValue && *v <= MaxValue);
}

namespace
{

// A message about one entry is being shown: the focus moves it causes are
// no new leaving.
bool reportingEntry = false;

} // namespace

void TFnpNumericEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (InRange() || !OnInvalidEntry || reportingEntry)
        return;
    if (confirmChecks_) {
        const Qt::FocusReason why = e->reason();
        if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason ||
            why == Qt::MenuBarFocusReason)
            return;
        const QWidget* next = QApplication::focusWidget();
        if (!next || next->window() != window() || qobject_cast<const QPushButton*>(next))
            return;
    }
    reportingEntry = true;
    OnInvalidEntry(*this);
    reportingEntry = false;
}

void CheckEditsOnConfirm(QWidget* dialog)
{
    for (auto* edit : dialog->findChildren<TFnpNumericEdit*>())
        edit->SetConfirmChecks(true);
}

bool CheckNumericEdits(QWidget* dialog)
{
    for (auto* edit : dialog->findChildren<TFnpNumericEdit*>()) {
        // Disabled edits are skipped. The first invalid enabled edit ends the scan with false,
        // even when its report is suppressed because one is already showing.
        if (!edit->isEnabled() || edit->InRange())
            continue;
        if (edit->OnInvalidEntry && !reportingEntry) {
            reportingEntry = true;
            edit->OnInvalidEntry(*edit);
            reportingEntry = false;
        }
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
