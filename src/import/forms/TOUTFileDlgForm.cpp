/*
 * Builds an empty dialog that sets only its object name and its window title.
 */
#include "import/forms/TOUTFileDlgForm.h"

namespace qen::convert
{

TOUTFileDlgForm::TOUTFileDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OUTFileDlgForm"));
    setWindowTitle(QStringLiteral("Finometer Files"));
}

} // namespace qen::convert
