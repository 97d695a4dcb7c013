/*
 * Builds the text converter's column dialog on ColumnListDialog and adds list boxes for the mean
 * and diastolic pressure columns. The chosen ECG format decides whether the gain field shows and
 * how the RR label reads. FillExtra and ReadExtra move only the mean-pressure column between the
 * import settings and its list.
 */
#include "import/forms/TTXTFileDlgForm.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>

#include "import/TextConvert.h"
#include "platform/NumericEdit.h"

namespace qen::convert
{

TTXTFileDlgForm::TTXTFileDlgForm(QWidget* parent)
    : ColumnListDialog({QStringLiteral("TXT Files"),
                        602,
                        372,
                        269,
                        TextColumnItems,
                        QStringLiteral("Select ECG Data Format"),
                        {QStringLiteral("RR Intervals  (ms)"), QStringLiteral("Heart Rate  (bpm)"),
                         QStringLiteral("Running Time (ms)")}},
                       parent)
{
    setObjectName(QStringLiteral("TXTFileDlgForm"));
    DropDownMBPtxt =
        AddColumnList(Label4, QStringLiteral("MBP is recorded in :"), 2, TextColumnItems);
    // The visible count is raised by one so that the added entry shows next to the column entries
    // without scrolling.
    DropDownMBPtxt->addItem(QStringLiteral("CALCULATED"));
    DropDownMBPtxt->setMaxVisibleItems(TextColumnItems + 1);
    DropDownDBPtxt =
        AddColumnList(Label5, QStringLiteral("DBP is recorded in :"), 3, TextColumnItems);
    OrderTabs({DropDownMBPtxt, DropDownDBPtxt});
    FormCreate();
}

bool TTXTFileDlgForm::GainUsed() const
{
    // Only index 1 (heart rate) has no gain. RR intervals and running time both use it.
    return RadioGroup1ItemIndex() != 1;
}

void TTXTFileDlgForm::RadioGroup1Click()
{
    const bool gain = GainUsed();
    GainEdit->setVisible(gain);
    Label2->setVisible(gain);
    Label12->setText(RadioGroup1ItemIndex() == 1 ? QStringLiteral("HR's are recorded in :")
                                                 : QStringLiteral("RRI's are recorded in :"));
    Label12->adjustSize();
}

void TTXTFileDlgForm::FillExtra(const TImportSettings& s)
{
    // Only the mean-pressure list is filled here. The other pickers are left to ColumnListDialog.
    SetListIndex(DropDownMBPtxt, s.ColMBP);
}

void TTXTFileDlgForm::ReadExtra(TImportSettings& s) const
{
    // A list with no current item reports -1, which is stored as column index 0.
    s.ColMBP = static_cast<uint8_t>(std::max(DropDownMBPtxt->currentIndex(), 0));
}

} // namespace qen::convert
