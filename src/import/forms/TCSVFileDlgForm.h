#pragma once
// The column dialog of the Nexfin, MS-Excel and Finometer converters: a
// preview of the file's head, the names of its columns and the pickers for
// head lines, columns, ECG data format and gain. The chosen columns are
// coloured in both grids in the colour of the panel that shows their number.
#include <QColor>
#include <QDialog>

#include "import/ColumnDialog.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qen::platform
{
class TFnpNumericEdit;
}

namespace qen::convert
{

class SpinButton;

// Colours of the roles and of the grids.
namespace csvcolours
{
inline const QColor Offset{219, 219, 219};
inline const QColor Ecg{192, 220, 192};
inline const QColor Sbp{255, 255, 128};
inline const QColor Mbp{251, 198, 74};
inline const QColor Dbp{255, 128, 0};
inline const QColor Markers{166, 202, 240};
inline const QColor Cell{255, 255, 225}; // tooltip background
inline const QColor Fixed{214, 214, 173};
inline const QColor ListRow{255, 255, 255};
} // namespace csvcolours

class TCSVFileDlgForm : public QDialog, public ColumnDialog
{
    Q_OBJECT
  public:
    explicit TCSVFileDlgForm(QWidget* parent = nullptr);

    // Fills the dialog, shows it modally and reads the user's choices back.
    std::optional<TImportSettings> Run(const ColumnDialogSetup& setup) override;

    // A converter is preparing or showing the dialog: only then are the grids
    // coloured. Set when a converter fills the dialog, cleared by Continue
    // (after Back it stays set).
    bool Preparing() const { return preparing_; }

    // Handlers.
    void FormCreate();
    void RadioGroup1Click();
    void CBmbpClick();
    void CBmarClick();
    void SpinButton1DownClick();
    void SpinButton1UpClick();
    void SpinButton2DownClick();
    void SpinButton2UpClick();
    void SpinButton3DownClick();
    void SpinButton3UpClick();
    void SpinButton4DownClick();
    void SpinButton4UpClick();
    void SpinButton5DownClick();
    void SpinButton5UpClick();
    void SpinButton6DownClick();
    void SpinButton6UpClick();
    void GainEditInvalidEntry();
    void ColorGrid();

    int RadioGroup1ItemIndex() const;
    void SetRadioGroup1ItemIndex(int index);

    // Components.
    QTableWidget* SGrid1;
    QTableWidget* SGrid2;
    QLabel* Label1;
    QFrame* Panel3;
    QLabel* LabelOff;
    SpinButton* SpinButton1;
    QLabel* Label8;
    QLabel* Label12;
    QFrame* Panel1;
    QLabel* LabelSBP;
    SpinButton* SpinButton2;
    QCheckBox* CBmbp;
    QLabel* Label7;
    QFrame* Panel6;
    QLabel* LabelMBP;
    SpinButton* SpinButton6;
    QLabel* Label11;
    QLabel* Label6;
    QFrame* Panel2;
    QLabel* LabelDBP;
    SpinButton* SpinButton3;
    QLabel* Label9;
    QLabel* Label10;
    QFrame* Panel4;
    QLabel* LabelECG;
    SpinButton* SpinButton4;
    QCheckBox* CBmar;
    QLabel* Label13;
    QFrame* Panel5;
    QLabel* LabelMAR;
    SpinButton* SpinButton5;
    QLabel* Label2;
    platform::TFnpNumericEdit* GainEdit;
    QLabel* Label3;
    QLabel* Label16;
    QGroupBox* RadioGroup1;
    QButtonGroup* RadioGroup1Buttons;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QLabel* Label5; // the file's column count

  public slots:
    // Continue is refused while the gain is out of range.
    void done(int r) override;

  private:
    void ReadState();
    void StepColumn(QLabel* label, int delta);
    void StepOffset(int delta);

    // Copies of the captions for the handlers.
    int CsvDlgOffset = 0;
    int CsvDlgColRRI = 0;
    int CsvDlgColSBP = 0;
    int CsvDlgColMBP = 0;
    int CsvDlgColDBP = 0;
    int CsvDlgColMarkers = 0;
    int CsvDlgColCount = 1;
    bool CsvDlgShowing = false;
    bool preparing_ = false;
    bool reportingGain_ = false;
    QString CsvDlgGainMinText;
    QString CsvDlgGainMaxText;
};

// Caption of a number label read as an integer (0 when it is none).
int CaptionNumber(const QLabel* label);

} // namespace qen::convert
