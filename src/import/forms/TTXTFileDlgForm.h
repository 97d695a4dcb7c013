#pragma once
// The column dialog of the text converter: columns 1 to 32, a mean pressure
// read from a column or calculated, RR intervals, heart rate or running time.
#include "import/forms/ColumnListDialog.h"

namespace qen::convert
{

class TTXTFileDlgForm : public ColumnListDialog
{
    Q_OBJECT
  public:
    explicit TTXTFileDlgForm(QWidget* parent = nullptr);
    void RadioGroup1Click() override;

    QLabel* Label4;
    QComboBox* DropDownMBPtxt; // "Column 1" .. "Column 32", then "CALCULATED"

  protected:
    bool GainUsed() const override;
    void FillExtra(const TImportSettings& s) override;
    void ReadExtra(TImportSettings& s) const override;
};

} // namespace qen::convert
