/*
 * Builds the Decimal Places dialog, with two whole-number edits for basic and extended decimals in
 * a framed grid and OK and Cancel below, and keeps one shared instance of it. Both edits come from
 * DecimalsEdit, so they share the 0 to 10 range and the same invalid-entry message. accept()
 * closes the dialog only when platform::CheckNumericEdits passes. StatDlgForm hands out the
 * instance held in a QPointer and builds a new one when none exists.
 */
#include "statistics/forms/TStatDlgForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/NumericEdit.h"

namespace qen
{

namespace
{

// Decimals 0, WholeNumbers and the 0 to 10 limits together allow only the values 0, 1, ..., 10;
// both fields report the same message text.
platform::TFnpNumericEdit* DecimalsEdit(QWidget* parent, const char* name)
{
    auto* e = new platform::TFnpNumericEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->Decimals = 0;
    e->MinValue = 0;
    e->MaxValue = 10;
    e->WholeNumbers = true;
    e->setMaxLength(10);
    e->setAlignment(Qt::AlignRight);
    e->OnInvalidEntry =
        platform::InvalidEntryMessage(QString::fromLatin1(DecimalPlacesInvalidText));
    return e;
}

// A QPointer turns null when its dialog is deleted, so StatDlgForm then builds a fresh dialog
// rather than returning a dangling pointer.
QPointer<TStatDlgForm> theDialog;

} // namespace

TStatDlgForm::TStatDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StatDlgForm"));
    setWindowTitle(QStringLiteral("Decimal Places"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    stdec1Edit = DecimalsEdit(group, "stdec1Edit");
    stdec2Edit = DecimalsEdit(group, "stdec2Edit");
    auto label = [group](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), group);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    grid->addWidget(label(" Basic \nparameters"), 0, 0);
    grid->addWidget(stdec1Edit, 0, 1);
    grid->addWidget(label("Extended \nparameters"), 1, 0);
    grid->addWidget(stdec2Edit, 1, 1);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TStatDlgForm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TStatDlgForm::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    platform::CheckEditsOnConfirm(this);
    resize(186, 134);
}

void TStatDlgForm::accept()
{
    // When the check fails the dialog stays open with the entries as typed, and QDialog::accept is
    // never reached.
    if (platform::CheckNumericEdits(this))
        QDialog::accept();
}

TStatDlgForm* StatDlgForm(QWidget* owner)
{
    // The owner counts only when a dialog is created; later callers get the existing dialog
    // whatever owner they pass.
    if (!theDialog)
        theDialog = new TStatDlgForm(owner);
    return theDialog;
}

} // namespace qen
