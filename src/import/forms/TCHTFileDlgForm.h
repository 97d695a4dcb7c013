#pragma once
// The column dialog of the PowerLab Chart converter: columns 1 to 16, RR
// intervals or heart rate; the gain applies to RR intervals only.
#include "import/forms/ColumnListDialog.h"

namespace qen::convert
{

class TCHTFileDlgForm : public ColumnListDialog
{
    Q_OBJECT
  public:
    explicit TCHTFileDlgForm(QWidget* parent = nullptr);
    void RadioGroup1Click() override;

  protected:
    bool GainUsed() const override;
};

} // namespace qen::convert
