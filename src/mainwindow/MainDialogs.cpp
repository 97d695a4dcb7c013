/*
 * Builds and runs the main window's small modal dialogs: Y axis scale, zoom, time segment, event
 * marker list and patient record. Each form's constructor only lays out its widgets. A matching
 * Run or Show function fills the widgets from shared state, runs the form through
 * platform::dialogRunner, and hands accepted values to the state functions. In the numeric forms,
 * OK closes the dialog only when platform::CheckNumericEdits passes. The Y scale and zoom runners
 * loop, showing an error and reopening the form until the values are accepted or the user cancels.
 */
#include "mainwindow/MainDialogs.h"
#include "state/SettingsSlots.h"

#include <cmath>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "state/MainCommands.h"
#include "state/RangeSelection.h"
#include "state/Variable.h"

namespace qen
{

namespace
{

// Creates a numeric edit with no decimals, limited to [min, max]. invalidText goes to the edit's
// invalid-entry handler.
TFnpNumericEdit* NumberEdit(QWidget* parent, const char* name, double min, double max,
                            const char* invalidText)
{
    auto* e = new TFnpNumericEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->Decimals = 0;
    e->MinValue = min;
    e->MaxValue = max;
    e->OnInvalidEntry = platform::InvalidEntryMessage(QString::fromLatin1(invalidText));
    return e;
}

// OK accepts only when every numeric edit is in range.
QDialogButtonBox* OkCancel(QDialog* d, QLayout* layout)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    // accepted is wired to the check instead of straight to accept, so a failed check leaves the
    // dialog open.
    QObject::connect(box, &QDialogButtonBox::accepted, d, [d] {
        if (platform::CheckNumericEdits(d))
            d->accept();
    });
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    layout->addWidget(box);
    return box;
}

// The box result is ignored: the caller's loop decides what happens next, so both helpers only
// beep and inform.
void Retry(const char* text)
{
    platform::prompts().Beep();
    platform::prompts().Show({platform::MsgKind::Error, QStringLiteral("Error"),
                              QString::fromLatin1(text), platform::BtnRetry});
}

void ErrorOk(const char* text)
{
    platform::prompts().Beep();
    platform::prompts().Show({platform::MsgKind::Error, QStringLiteral("Error"),
                              QString::fromLatin1(text), platform::BtnOk});
}

} // namespace

TYscDlgForm::TYscDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("YscDlgForm"));
    setWindowTitle(QStringLiteral("Y Axis Scale"));
    auto* layout = new QVBoxLayout(this);
    // Builds one group: an Automatic box, a Maximum edit (1..10000) and a Minimum edit (0..10000).
    // The created widgets are written through the reference parameters, so the two calls fill the
    // RR and blood-pressure members.
    auto group = [&](const QString& title, QCheckBox*& check, TFnpNumericEdit*& max,
                     TFnpNumericEdit*& min, const char* checkName, const char* maxName,
                     const char* minName) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        check = new QCheckBox(QStringLiteral("Automatic"), box);
        check->setObjectName(QString::fromLatin1(checkName));
        max = NumberEdit(box, maxName, 1, 10000, "Invalid MAXIMUM entry!");
        min = NumberEdit(box, minName, 0, 10000, "Invalid MINIMUM entry!");
        // Whole numbers only, as the fields show them: what OK stores reads
        // back unchanged.
        max->WholeNumbers = min->WholeNumbers = true;
        form->addRow(check);
        form->addRow(QStringLiteral("&Maximum"), max);
        form->addRow(QStringLiteral("Mi&nimum"), min);
        // Only a click re-evaluates the enabled state. setChecked from code does not emit clicked,
        // so the runner calls UpdateEnabled itself.
        connect(check, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
        layout->addWidget(box);
    };
    group(QStringLiteral("RR Intervals"), CheckYAuto, maxEdit, minEdit, "CheckYAuto", "maxEdit",
          "minEdit");
    group(QStringLiteral("Blood Pressure"), CheckBPYauto, BPmaxEdit, BPminEdit, "CheckBPYauto",
          "BPmaxEdit", "BPminEdit");
    OkCancel(this, layout);
}

void TYscDlgForm::UpdateEnabled()
{
    // Each Automatic box disables only its own group's limits.
    for (auto* e : {maxEdit, minEdit})
        e->setEnabled(!CheckYAuto->isChecked());
    for (auto* e : {BPmaxEdit, BPminEdit})
        e->setEnabled(!CheckBPYauto->isChecked());
}

bool RunYScaleDialog(TYscDlgForm& d)
{
    // After an inverted pair the dialog comes back with what the user typed.
    d.maxEdit->SetValue(RRIScaleMax);
    d.minEdit->SetValue(RRIScaleMin);
    d.BPmaxEdit->SetValue(BPScaleMax);
    d.BPminEdit->SetValue(BPScaleMin);
    // Automatic is ticked only when the stored setting is exactly 1; any other value leaves it
    // unticked.
    d.CheckYAuto->setChecked(CommonSettings[common::RRIAxisAutomatic] == 1);
    d.CheckBPYauto->setChecked(CommonSettings[common::BPAxisAutomatic] == 1);
    while (true) {
        // UpdateEnabled runs on every pass so the edits match the boxes as they were left by the
        // previous attempt.
        d.UpdateEnabled();
        if (platform::dialogRunner().Run(d) != QDialog::Accepted)
            return false;
        YScaleInput in;
        in.rriAuto = d.CheckYAuto->isChecked();
        in.rriMin = d.minEdit->Value();
        in.rriMax = d.maxEdit->Value();
        in.bpAuto = d.CheckBPYauto->isChecked();
        in.bpMin = d.BPminEdit->Value();
        in.bpMax = d.BPmaxEdit->Value();
        // Only a Stored result ends the loop. Any other result shows the inverted-limits box, and
        // the dialog reopens with the same entries.
        if (ApplyYScale(in) == YScaleResult::Stored)
            return true;
        // Closing the box without Retry is taken as Retry: inverted limits
        // are never stored.
        Retry(YScaleInvertedMessage);
    }
}

TEdZoomDlgForm::TEdZoomDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EdZoomDlgForm"));
    setWindowTitle(QStringLiteral("Zoom"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelS"));
    auto* form = new QFormLayout(panel);
    MinEditS = NumberEdit(panel, "MinEditS", 0, 1000000, "Invalid MINIMUM entry!");
    // From accepts 0..1000000 s and To accepts 1..10000000 s. Their order and their fit to the
    // record are left to CheckSetZoom.
    MaxEditS = NumberEdit(panel, "MaxEditS", 1, 10000000, "Invalid MAXIMUM entry!");
    form->addRow(QStringLiteral("From (s) :"), MinEditS);
    form->addRow(QStringLiteral("To (s) :"), MaxEditS);
    layout->addWidget(panel);
    CheckBox1 = new QCheckBox(QStringLiteral("Auto Scale"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);
    // Ticking Auto Scale fills in the whole record, 0 to RecordDuration. Unticking leaves the
    // fields as they are.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            MinEditS->SetValue(0);
            MaxEditS->SetValue(TimeRange.RecordDuration);
        }
    });
    // Clicking into either edit, or typing a span, unchecks Auto Scale.
    for (auto* e : {MinEditS, MaxEditS}) {
        connect(e, &QLineEdit::textEdited, this, [this] { CheckBox1->setChecked(false); });
        e->installEventFilter(this);
    }
    auto* box = OkCancel(this, layout);
    // Every handler that OkCancel attached to accepted is removed, so OK goes through OKClick,
    // which stores ZoomFrom and ZoomTo before accepting.
    disconnect(box, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (platform::CheckNumericEdits(this))
            OKClick();
    });
}

bool TEdZoomDlgForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == MinEditS || watched == MaxEditS) && event->type() == QEvent::MouseButtonPress)
        CheckBox1->setChecked(false);
    // The press is passed on to QDialog's filter rather than consumed, so the edit still gets
    // focus after Auto Scale is unticked.
    return QDialog::eventFilter(watched, event);
}

void TEdZoomDlgForm::OKClick()
{
    ZoomTo = MaxEditS->Value();
    ZoomFrom = MinEditS->Value();
    // Auto Scale overrides the typed values; with a 600 s record, for example, the zoom becomes
    // 0..600.
    if (CheckBox1->isChecked()) {
        ZoomFrom = 0;
        ZoomTo = TimeRange.RecordDuration;
    }
    accept();
}

std::optional<std::pair<double, double>> RunSetZoomDialog(TEdZoomDlgForm& d)
{
    while (true) {
        // The fields are refilled from the current selection on every pass, truncated to whole
        // seconds: 12.7..95.2 shows as 12..95. Each retry therefore starts again from the
        // selection with Auto Scale unticked.
        d.MinEditS->SetValue(std::trunc(TimeRange.SelStart));
        d.MaxEditS->SetValue(std::trunc(TimeRange.SelEnd));
        d.CheckBox1->setChecked(false);
        if (platform::dialogRunner().Run(d) != QDialog::Accepted)
            return std::nullopt;
        // A failing check shows its own message with an OK button, and the loop reopens the form.
        const ZoomCheck check = CheckSetZoom(d.ZoomFrom, d.ZoomTo);
        if (check == ZoomCheck::Ok)
            return std::make_pair(d.ZoomFrom, d.ZoomTo);
        ErrorOk(ZoomCheckMessage(check));
    }
}

TtSegDlgForm::TtSegDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tSegDlgForm"));
    setWindowTitle(QStringLiteral("Set Time Segment"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The segment length is limited to 1..10000 s.
    tsegEdit = NumberEdit(this, "tsegEdit", 1, 10000, "Invalid entry!");
    form->addRow(QStringLiteral("Time Segment (s) :"), tsegEdit);
    layout->addLayout(form);
    OkCancel(this, layout);
}

bool RunTimeSegmentDialog(TtSegDlgForm& d)
{
    d.tsegEdit->SetValue(SegmentLength);
    if (platform::dialogRunner().Run(d) != QDialog::Accepted)
        return false;
    const double v = d.tsegEdit->Value();
    // An invalid value is reported once and false is returned; unlike the zoom and Y scale forms,
    // the dialog is not shown again.
    if (!ValidSegmentLength(v)) {
        ErrorOk("Invalid entry!");
        return false;
    }
    // The value is converted to int for ApplySegmentLength, so any fraction is dropped.
    ApplySegmentLength(int(v));
    return true;
}

TMarkerDlgForm::TMarkerDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MarkerDlgForm"));
    setWindowTitle(QStringLiteral("List of Event Markers"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 225));
    Memo1->setPalette(p);
    layout->addWidget(Label1);
    layout->addWidget(Memo1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(box);
}

void ShowEventMarkerList(TMarkerDlgForm& d)
{
    // The memo is cleared and refilled on every call, so one form can be reused; marker lines are
    // joined with newlines.
    d.Memo1->clear();
    d.Label1->setText(QString::fromLatin1(EventMarkerListHeader));
    QStringList lines;
    for (const std::string& line : EventMarkerListLines())
        lines << QString::fromStdString(line);
    d.Memo1->setPlainText(lines.join('\n'));
    platform::dialogRunner().Run(d);
}

TPatientDlgForm::TPatientDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PatientDlgForm"));
    setWindowTitle(QStringLiteral("Patient Record"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // There are only eight labels. Edits 9..12 are extra lines: the first is titled Note: and the
    // other three have empty labels.
    static const char* const labels[8] = {"Patient Name:", "ID:",  "Date of Birth:", "Weight:",
                                          "Height:",       "Sex:", "Physician:",     "Assistant:"};
    for (int i = 0; i < 12; ++i) {
        Edits[size_t(i)] = new QLineEdit(this);
        Edits[size_t(i)]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        if (i < 8)
            form->addRow(QString::fromLatin1(labels[i]), Edits[size_t(i)]);
        else
            form->addRow(i == 8 ? QStringLiteral("Note:") : QString(), Edits[size_t(i)]);
    }
    layout->addLayout(form);
    OkCancel(this, layout);
}

bool RunPatientDialog(TPatientDlgForm& d,
                      const std::function<std::string(const std::string&)>& redirect)
{
    // PatientRecord is read from index 1, so edits 0..11 show entries 1..12.
    for (int i = 0; i < 12; ++i)
        d.Edits[size_t(i)]->setText(QString::fromStdString(PatientRecord[size_t(i) + 1]));
    if (platform::dialogRunner().Run(d) != QDialog::Accepted)
        return false;
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) {
        PatientRecord[size_t(i) + 1] = d.Edits[size_t(i)]->text().toStdString();
        lines.push_back(PatientRecord[size_t(i) + 1]);
    }
    // An empty redirect keeps PatientFileName. Otherwise the redirected name is stored and becomes
    // the file that is written.
    if (redirect)
        PatientFileName = redirect(PatientFileName);
    std::string error;
    // The new values are already in PatientRecord when the write is attempted; on failure the
    // error text is shown and false is returned.
    if (!WritePatientFile(PatientFileName, lines, &error)) {
        platform::prompts().Error(QString::fromStdString(error));
        return false;
    }
    return true;
}

} // namespace qen
