#pragma once
// The main window's small dialogs and the commands that run them: Y Axis
// Scale, Zoom, Set Time Segment, the event-marker list and the patient record.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QDialog>

#include "platform/NumericEdit.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QLabel;

namespace qen
{

using platform::TFnpNumericEdit;

class TYscDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TYscDlgForm(QWidget* parent = nullptr);
    void UpdateEnabled(); // greys the edits of an automatic axis

    QCheckBox* CheckYAuto = nullptr;
    TFnpNumericEdit* maxEdit = nullptr;
    TFnpNumericEdit* minEdit = nullptr;
    QCheckBox* CheckBPYauto = nullptr;
    TFnpNumericEdit* BPmaxEdit = nullptr;
    TFnpNumericEdit* BPminEdit = nullptr;
};

class TEdZoomDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TEdZoomDlgForm(QWidget* parent = nullptr);
    void OKClick();

    TFnpNumericEdit* MinEditS = nullptr;
    TFnpNumericEdit* MaxEditS = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "Auto Scale"
    double ZoomFrom = 0, ZoomTo = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TtSegDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TtSegDlgForm(QWidget* parent = nullptr);
    TFnpNumericEdit* tsegEdit = nullptr;
};

class TMarkerDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TMarkerDlgForm(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

class TPatientDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TPatientDlgForm(QWidget* parent = nullptr);
    std::array<QLineEdit*, 12> Edits{};
};

// Shows the Y Axis Scale dialog until its entries are stored or it is
// cancelled; true when stored.
bool RunYScaleDialog(TYscDlgForm& dialog);
// The Set Zoom dialog; the accepted span, or nothing after Cancel.
std::optional<std::pair<double, double>> RunSetZoomDialog(TEdZoomDlgForm& dialog);
// The Set Time Segment dialog; the accepted length stored, true unless cancelled.
bool RunTimeSegmentDialog(TtSegDlgForm& dialog);
void ShowEventMarkerList(TMarkerDlgForm& dialog);
// The patient record; on OK the texts are kept and written to the patient
// file, whose name redirect may change (recordings on read-only volumes).
bool RunPatientDialog(TPatientDlgForm& dialog,
                      const std::function<std::string(const std::string&)>& redirect);

} // namespace qen
