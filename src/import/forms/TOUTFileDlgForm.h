#pragma once
// The second column dialog for Finometer files. It is created at start-up
// with the other column dialogs; the Finometer converter uses the CSV column
// dialog, so nothing shows this one.
#include <QDialog>

namespace qen::convert
{

class TOUTFileDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TOUTFileDlgForm(QWidget* parent = nullptr);
};

} // namespace qen::convert
