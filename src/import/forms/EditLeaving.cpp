#include "import/forms/EditLeaving.h"

#include <QApplication>
#include <QWidget>

namespace qen::convert
{

bool ReportsLeavingEdit(const QWidget* dialog, const QWidget* continueButton,
                        const QWidget* backButton)
{
    // While the focus-out is delivered, the application's focus widget is
    // already the one that takes the focus.
    const QWidget* next = QApplication::focusWidget();
    if (!next || next == continueButton || next == backButton)
        return false;
    return dialog->isAncestorOf(next);
}

} // namespace qen::convert
