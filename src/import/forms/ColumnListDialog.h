#pragma once
// The column dialog of the PowerLab Chart and text converters: the head of
// the file in a memo, the head-line count and the gain in numeric edits, the
// ECG data format and a drop-down list of columns for each value. The column
// settings hold the 0-based item of each list.
#include <initializer_list>
#include <optional>

#include <QDialog>
#include <QStringList>

#include "import/ColumnDialog.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qen::platform
{
class TFnpNumericEdit;
}

namespace qen::convert
{

class ColumnListDialog : public QDialog, public ColumnDialog
{
    Q_OBJECT
  public:
    // Fills the dialog, shows it modally and reads the user's choices back.
    std::optional<TImportSettings> Run(const ColumnDialogSetup& setup) override;

    // Handlers.
    virtual void FormCreate();
    virtual void RadioGroup1Click() = 0;
    void OffsetEditInvalidEntry();
    void GainEditInvalidEntry();

    int RadioGroup1ItemIndex() const;
    void SetRadioGroup1ItemIndex(int index);

    // Components.
    QPlainTextEdit* Memo1;
    QLabel* Label1;
    platform::TFnpNumericEdit* HeaderEdit;
    QLabel* Label2;
    platform::TFnpNumericEdit* GainEdit;
    QGroupBox* RadioGroup1;
    QButtonGroup* RadioGroup1Buttons;
    QLabel* Label12;
    QComboBox* DropDownECGtxt;
    QLabel* Label3;
    QComboBox* DropDownSBPtxt;
    QLabel* Label5;
    QComboBox* DropDownDBPtxt;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

  public slots:
    // Continue (and Enter) check the numeric edits; Back never does.
    void done(int r) override;

  protected:
    struct Look {
        QString caption;
        int width = 600, height = 371;
        int memoHeight = 289;
        int columnItems = 16;
        QString formatCaption;
        QStringList formatItems;
    };
    ColumnListDialog(const Look& look, QWidget* parent);

    // A drop-down list of "Column 1" .. "Column n" and its label.
    QComboBox* AddColumnList(QLabel*& label, const QString& text, int row, int items);
    // The focus order: the edits, the lists (with those added after the base
    // was built), the data format, Continue, Back.
    void OrderTabs(std::initializer_list<QWidget*> moreLists);
    // What a dialog reads and fills beyond the common controls.
    virtual void FillExtra(const TImportSettings&) {}
    virtual void ReadExtra(TImportSettings&) const {}
    // The gain is used by the data format chosen.
    virtual bool GainUsed() const = 0;

  private:
    void InvalidEntry(platform::TFnpNumericEdit* edit, const std::string& text);
    bool reporting_ = false;
};

// Sets a list to an item, the nearest one when the index lies outside it.
void SetListIndex(QComboBox* list, int index);

} // namespace qen::convert
