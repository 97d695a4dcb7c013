/*
 * Builds and runs the Area Limits dialog: one row per band with an Enabled box and minimum and
 * maximum edits, plus the low frequency limit for normalised units. One dialog is shared through a
 * guarded pointer and made on first request. RunAreaLimits fills it from the caller's limits, runs
 * it, reads the values back and checks them. A Retry shows the dialog again; Cancel, or a refusal
 * without Retry, puts back the limits, the n.u. limit and its settings slot as they were before
 * the call. FormCreate greys out the edits of unchecked bands, on each toggle and on each fill.
 */
#include "spectra/forms/TAreaDlgForm.h"

#include <cmath>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/Bands.h"
#include "platform/NumericEdit.h"
#include "platform/Services.h"
#include "spectra/forms/EditWidth.h"
#include "state/SettingsSlots.h"

namespace qen
{

namespace
{

// An edit for a frequency in Hz with four decimals, a range of 0 to max, and the given text shown
// on an invalid entry.
platform::TFnpNumericEdit* LimitEdit(QWidget* parent, const QString& name, double max,
                                     const QString& invalidText)
{
    auto* e = new platform::TFnpNumericEdit(parent);
    e->setObjectName(name);
    e->Decimals = 4;
    e->MinValue = 0;
    e->MaxValue = max;
    e->setMaxLength(10);
    e->setAlignment(Qt::AlignRight);
    e->OnInvalidEntry = platform::InvalidEntryMessage(invalidText);
    ShowWholeEntries(e);
    return e;
}

// The guarded pointer becomes null when the dialog is destroyed, so AreaDlgForm then builds a new
// one.
QPointer<TAreaDlgForm> theDialog;

// The edits are set before the boxes. The explicit FormCreate call covers boxes whose state did
// not change, since setChecked emits toggled only on a change.
void Fill(TAreaDlgForm& dlg, const TBandLimits& limits, double nuLowLimit)
{
    for (int k = 0; k < BandCount; ++k) {
        dlg.fMaxEdit[k]->SetValue(limits.BandMax[k]);
        dlg.fMinEdit[k]->SetValue(limits.BandMin[k]);
    }
    for (int k = 0; k < BandCount; ++k)
        dlg.CheckInt[k]->setChecked(limits.BandEnabled[k]);
    dlg.FormCreate();
    dlg.VLFEdit->SetValue(nuLowLimit);
}

// Beep and an error box with Retry; true when the user pressed Retry.
bool RetryAfter(const QString& text)
{
    platform::prompts().Beep();
    // Any other button, or closing the box, counts as no Retry.
    return platform::prompts().Show({platform::MsgKind::Error, QStringLiteral("Error"), text,
                                     platform::BtnRetry}) == platform::MsgResult::Retry;
}

} // namespace

TAreaDlgForm::TAreaDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AreaDlgForm"));
    setWindowTitle(QStringLiteral("Area Limits"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    for (int k = 0; k < BandCount; ++k) {
        auto* group = new QGroupBox(QString::fromLatin1(Bands[size_t(k)].caption), this);
        auto* row = new QHBoxLayout(group);
        const QString band = QString::fromLatin1(Bands[size_t(k)].label);
        CheckInt[k] = new QCheckBox(QStringLiteral("Enabled"), group);
        CheckInt[k]->setObjectName(QStringLiteral("CheckInt%1").arg(k));
        fMinEdit[k] = LimitEdit(group, QStringLiteral("f%1minEdit").arg(k), 5.0,
                                QStringLiteral("Invalid %1 MINIMUM entry!").arg(band));
        fMaxEdit[k] = LimitEdit(group, QStringLiteral("f%1maxEdit").arg(k), 5.0,
                                QStringLiteral("Invalid %1 MAXIMUM entry!").arg(band));
        row->addWidget(CheckInt[k]);
        row->addWidget(new QLabel(QStringLiteral("from"), group));
        row->addWidget(fMinEdit[k]);
        row->addWidget(new QLabel(QStringLiteral("Hz    to"), group));
        row->addWidget(fMaxEdit[k]);
        row->addWidget(new QLabel(QStringLiteral("Hz"), group));
        // Keeps each band's edits enabled or greyed in step with its box while the dialog is open.
        connect(CheckInt[k], &QCheckBox::toggled, this, &TAreaDlgForm::FormCreate);
        layout->addWidget(group);
    }
    auto* nuRow = new QHBoxLayout;
    VLFEdit =
        LimitEdit(this, QStringLiteral("VLFEdit"), 1.0, QStringLiteral("Invalid Frequency entry!"));
    nuRow->addWidget(new QLabel(QStringLiteral("Low Frequency Limit for n.u. Calculation (Hz):")));
    nuRow->addWidget(VLFEdit);
    nuRow->addWidget(new QLabel(QStringLiteral("Hz")));
    layout->addLayout(nuRow);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TAreaDlgForm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TAreaDlgForm::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    platform::CheckEditsOnConfirm(this);
    // Sets the greying for the boxes' initial state, before any Fill.
    FormCreate();
    resize(323, 378);
}

void TAreaDlgForm::FormCreate()
{
    for (int k = 0; k < BandCount; ++k) {
        const bool on = CheckInt[k]->isChecked();
        for (platform::TFnpNumericEdit* e : {fMinEdit[k], fMaxEdit[k]}) {
            e->setEnabled(on);
            QPalette p = e->palette();
            // Disabled edits take the window colour so that they read as switched off.
            p.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Window));
            e->setPalette(p);
        }
    }
}

void TAreaDlgForm::accept()
{
    // The dialog stays open while any numeric edit fails its check.
    if (platform::CheckNumericEdits(this))
        QDialog::accept();
}

TAreaDlgForm* AreaDlgForm(QWidget* owner)
{
    if (!theDialog)
        theDialog = new TAreaDlgForm(owner);
    return theDialog;
}

void RunAreaLimits(QWidget* owner, TBandLimits& limits, double& nuLowLimit)
{
    TAreaDlgForm* dlg = AreaDlgForm(owner);
    // What was in force before the command: Cancel, also after a Retry, and
    // a refusal that is not retried put it back, so that nothing refused is
    // ever computed with.
    const TBandLimits startLimits = limits;
    const double startNu = nuLowLimit;
    // The slot holds the limit in Hz times 100000 as an integer.
    const int64_t startNuSlot = CommonSettings[common::NuLowLimit];
    auto restore = [&] {
        limits = startLimits;
        nuLowLimit = startNu;
        CommonSettings[common::NuLowLimit] = startNuSlot;
    };
    for (;;) {
        Fill(*dlg, limits, nuLowLimit);
        if (platform::dialogRunner().Run(*dlg) != QDialog::Accepted) {
            restore();
            return;
        }
        nuLowLimit = dlg->VLFEdit->Value();
        // Rounds to the nearest integer instead of truncating, e.g. 0.04 Hz is stored as 4000.
        CommonSettings[common::NuLowLimit] = std::llround(nuLowLimit * 100000);
        bool anyEnabled = false;
        for (int k = 0; k < BandCount; ++k) {
            limits.BandEnabled[k] = dlg->CheckInt[k]->isChecked();
            anyEnabled = anyEnabled || limits.BandEnabled[k];
        }
        // Every check runs (a refusal closed without Retry goes on with the
        // next one), but what was refused is not kept.
        bool refused = !anyEnabled;
        bool retry = refused && RetryAfter(QStringLiteral("Invalid 'ENABLED' entry!"));
        // Once Retry is chosen, later failures are passed over silently. A failure whose box is
        // closed without Retry marks the round refused, and the next failure prompts again.
        auto check = [&](bool ok, const QString& message) {
            if (ok || retry)
                return;
            refused = true;
            retry = RetryAfter(message);
        };
        // Disabled bands keep their stored limits; their edits are not read.
        for (int k = 0; k < BandCount && !retry; ++k) {
            if (!limits.BandEnabled[k])
                continue;
            limits.BandMax[k] = dlg->fMaxEdit[k]->Value();
            limits.BandMin[k] = dlg->fMinEdit[k]->Value();
            const QString band = QString::fromLatin1(Bands[size_t(k)].label);
            check(limits.BandMin[k] < limits.BandMax[k],
                  QStringLiteral("Invalid %1 SCALE entry!   (max<min)").arg(band));
            // Compares with the stored maximum of the band before it, e.g. a minimum of 0.03 Hz
            // after a band ending at 0.04 Hz is refused.
            if (k >= 1)
                check(!(limits.BandMin[k] < limits.BandMax[k - 1]),
                      QStringLiteral("Invalid %1 SCALE entry!   (f_%1_min < f_%2_max)")
                          .arg(band, QString::fromLatin1(Bands[size_t(k - 1)].label)));
        }
        if (retry)
            continue; // shown again with what was stored so far
        // Values read in a refused round are discarded here, so they are never kept.
        if (refused)
            restore();
        return;
    }
}

} // namespace qen
