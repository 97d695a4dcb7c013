#pragma once
// Room for a whole entry in the number fields of the spectral dialogs.
class QLineEdit;

namespace qen
{

// Gives an edit room for as many digits as it accepts (its maximum length),
// so that every value it can hold shows whole at every size of its dialog.
void ShowWholeEntries(QLineEdit* edit);

} // namespace qen
