#pragma once
// When leaving a numeric edit with a value out of range is reported: only
// when the focus moves on to another control of the same dialog. Continue
// checks the edits itself (one message, not two), Back never checks, and a
// focus that leaves the dialog (the message box itself, another window) is
// no entry the user finished.
class QWidget;

namespace qen::convert
{

bool ReportsLeavingEdit(const QWidget* dialog, const QWidget* continueButton,
                        const QWidget* backButton);

} // namespace qen::convert
