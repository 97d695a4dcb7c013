/*
 * Builds and runs the one whole-number dialog that the spectrum windows share. SmDlgForm makes it
 * once, and AskIndex reuses the same widgets on each call after rewriting the value, caption and
 * label. The field takes whole numbers from 1 to 100.
 */
#include "spectra/forms/TSmDlgForm.h"

#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/NumericEdit.h"
#include "platform/Services.h"
#include "spectra/forms/EditWidth.h"

namespace qen
{

namespace
{

// QPointer turns null if the dialog is destroyed with its owner, so the next SmDlgForm call builds
// a new dialog instead of returning a dangling pointer.
QPointer<TSmDlgForm> theDialog;

} // namespace

TSmDlgForm::TSmDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SmDlgForm"));
    setWindowTitle(QStringLiteral("Model Order"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bevel);
    Label3 = new QLabel(QStringLiteral("Order"), bevel);
    Label3->setObjectName(QStringLiteral("Label3"));
    IndexEdit = new platform::TFnpNumericEdit(bevel);
    IndexEdit->setObjectName(QStringLiteral("IndexEdit"));
    // No decimals and the 1..100 bounds give the range that AskIndex relies on when it truncates
    // the value.
    IndexEdit->Decimals = 0;
    IndexEdit->MinValue = 1;
    IndexEdit->MaxValue = 100;
    IndexEdit->setMaxLength(10);
    IndexEdit->setAlignment(Qt::AlignRight);
    ShowWholeEntries(IndexEdit);
    IndexEdit->OnInvalidEntry =
        platform::InvalidEntryMessage(QString::fromLatin1(IndexInvalidText));
    row->addWidget(Label3);
    row->addWidget(IndexEdit);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TSmDlgForm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TSmDlgForm::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    platform::CheckEditsOnConfirm(this);
    resize(193, 150);
}

void TSmDlgForm::accept()
{
    // An entry that fails its check leaves the dialog open, so only a passing entry leads to an
    // Accepted result.
    if (platform::CheckNumericEdits(this))
        QDialog::accept();
}

TSmDlgForm* SmDlgForm(QWidget* owner)
{
    if (!theDialog)
        theDialog = new TSmDlgForm(owner);
    return theDialog;
}

std::optional<int> AskIndex(QWidget* owner, int value, const QString& caption, const QString& label)
{
    TSmDlgForm* dlg = SmDlgForm(owner);
    // The dialog is shared, so each call sets the value, caption and label; otherwise the previous
    // caller's text would still show.
    dlg->IndexEdit->SetValue(value);
    dlg->setWindowTitle(caption);
    dlg->Label3->setText(label);
    if (platform::dialogRunner().Run(*dlg) != QDialog::Accepted)
        return std::nullopt;
    // The entry is in 1..100: accept() refuses anything else.
    return int(std::trunc(dlg->IndexEdit->Value()));
}

} // namespace qen
