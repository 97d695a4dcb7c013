/*
 * Builds the Set Class Interval dialog and keeps a single instance of it. The constructor makes
 * two alike group boxes, each with a numeric edit wired to BarEditInvalidEntry; accept runs the
 * edits' range check and then requires both texts to parse to a finite number above 0, and every
 * rejection ends in that same message. BarDlgForm hands out the instance, creating it on first use
 * or after it has been destroyed.
 */
#include "plots/forms/TBarDlgForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/NumText.h"
#include "platform/NumericEdit.h"
#include "platform/Prompts.h"
#include "platform/Services.h"

namespace qen
{

namespace
{

// A QPointer turns null when the dialog is deleted, so BarDlgForm then builds a new one with the
// owner of that call.
QPointer<TBarDlgForm> theDialog;

// A width the histogram can use: a number above 0.
bool UsableWidth(const platform::TFnpNumericEdit& e)
{
    // Text that does not parse, NaN, infinities, 0 and negatives all give false; "0.5" passes.
    const auto v = TryParseFloat(e.text().trimmed().toStdString());
    return v && std::isfinite(*v) && *v > 0;
}

} // namespace

TBarDlgForm::TBarDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BarDlgForm"));
    setWindowTitle(QStringLiteral("Set Class Interval"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto group = [this](const char* name, const char* caption, const char* label, const char* note,
                        platform::TFnpNumericEdit*& edit) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(box);
        auto* text = new QLabel(QString::fromLatin1(label), box);
        edit = new platform::TFnpNumericEdit(box);
        edit->setMaxLength(10);
        edit->setAlignment(Qt::AlignRight);
        // Wide enough for the ten characters an entry may have.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("10000.0000")) +
                              16);
        // Both edits report through this one handler, so an invalid blood-pressure entry also
        // sends the focus to BarEdit.
        edit->OnInvalidEntry = [this](platform::TFnpNumericEdit&) { BarEditInvalidEntry(); };
        row->addWidget(text);
        row->addWidget(edit);
        if (note)
            row->addWidget(new QLabel(QString::fromLatin1(note), box));
        return box;
    };
    QGroupBox* rr = group("GroupBox1", "RR Interval", " Width (ms)", "* Standard", BarEdit);
    BarEdit->setObjectName(QStringLiteral("BarEdit"));
    QGroupBox* bp = group("GroupBox2", "Blood Pressure", " Width (mmHg)", nullptr, BloodEdit);
    BloodEdit->setObjectName(QStringLiteral("BloodEdit"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TBarDlgForm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TBarDlgForm::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rr);
    layout->addWidget(bp);
    layout->addLayout(buttons);
    platform::CheckEditsOnConfirm(this);
    // Tab runs OK, Cancel, RR width, blood-pressure width.
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, BarEdit);
    setTabOrder(BarEdit, BloodEdit);
    resize(195, 181);
}

void TBarDlgForm::BarEditInvalidEntry()
{
    platform::prompts().Beep();
    platform::prompts().Show({platform::MsgKind::Error, QString(),
                              QString::fromLatin1(InvalidEntryText), platform::BtnOk});
    BarEdit->setFocus();
}

void TBarDlgForm::accept()
{
    // Every way out through OK checks both fields: a width outside its
    // range, or one that is no number or not above 0, is refused.
    if (!platform::CheckNumericEdits(this))
        return;
    // The fields are checked in this order and the first failure returns, so only one message
    // appears even when both are wrong.
    for (platform::TFnpNumericEdit* e : {BarEdit, BloodEdit})
        if (!UsableWidth(*e)) {
            BarEditInvalidEntry();
            return;
        }
    QDialog::accept();
}

TBarDlgForm* BarDlgForm(QWidget* owner)
{
    // The owner counts only when the dialog is made; later calls with another owner get the
    // existing dialog unchanged.
    if (!theDialog)
        theDialog = new TBarDlgForm(owner);
    return theDialog;
}

} // namespace qen
