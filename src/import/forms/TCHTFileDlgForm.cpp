/*
 * Specialises the column dialog for Chart files: a Look with two ECG formats and ChartColumnItems
 * entries per list, plus a DBP list in row 2. Format 0 (RR intervals) uses the gain. Format 1
 * (heart rate) hides the gain and relabels the first list.
 */
#include "import/forms/TCHTFileDlgForm.h"

#include <QComboBox>
#include <QLabel>

#include "import/ChartConvert.h"
#include "platform/NumericEdit.h"

namespace qen::convert
{

TCHTFileDlgForm::TCHTFileDlgForm(QWidget* parent)
    : ColumnListDialog({QStringLiteral("Chart Files"),
                        600,
                        371,
                        289,
                        ChartColumnItems,
                        QStringLiteral("ECG Data Format"),
                        {QStringLiteral("RRI  (ms)"), QStringLiteral("HR  (bpm)")}},
                       parent)
{
    setObjectName(QStringLiteral("CHTFileDlgForm"));
    // Created before OrderTabs so the list joins the focus order, and before any Run, which reads
    // it.
    DropDownDBPtxt =
        AddColumnList(Label5, QStringLiteral("DBP is recorded in :"), 2, ChartColumnItems);
    OrderTabs({DropDownDBPtxt});
    FormCreate();
}

bool TCHTFileDlgForm::GainUsed() const
{
    // No format checked (-1) counts as not using the gain.
    return RadioGroup1ItemIndex() == 0;
}

void TCHTFileDlgForm::RadioGroup1Click()
{
    const bool gain = GainUsed();
    GainEdit->setVisible(gain);
    Label2->setVisible(gain);
    Label12->setText(RadioGroup1ItemIndex() == 1 ? QStringLiteral("HR is recorded in :")
                                                 : QStringLiteral("RRI's are recorded in :"));
    // adjustSize re-fits the label to its new text.
    Label12->adjustSize();
}

} // namespace qen::convert
