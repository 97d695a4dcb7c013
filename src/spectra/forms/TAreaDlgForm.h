#pragma once
// The "Area Limits" dialog of both spectrum windows: the five frequency
// bands (enabled, from, to) and the lower frequency limit of the power that
// normalised units are based on. RunAreaLimits is the windows' shared
// command around it.
#include <array>

#include <QDialog>

#include "state/Variable.h"

class QCheckBox;
class QPushButton;

namespace qen
{
namespace platform
{
class TFnpNumericEdit;
}

class TAreaDlgForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TAreaDlgForm(QWidget* parent = nullptr);

    // Per band, in band order: CheckInt0.., f0minEdit.., f0maxEdit...
    std::array<QCheckBox*, BandCount> CheckInt{};
    std::array<platform::TFnpNumericEdit*, BandCount> fMinEdit{};
    std::array<platform::TFnpNumericEdit*, BandCount> fMaxEdit{};
    platform::TFnpNumericEdit* VLFEdit = nullptr; // the n.u. limit, Hz
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Enables the edits of the checked bands and greys those of the others.
    void FormCreate();
    // Accepts only entries in range.
    void accept() override;
};

// The one dialog: made with the owner given at its first use and kept.
TAreaDlgForm* AreaDlgForm(QWidget* owner);

// Runs the dialog until its entries pass the checks, the user cancels or
// closes an error box without Retry. Each enabled band is stored as it is
// checked, so a Retry shows what was stored so far. On OK, nuLowLimit and
// CommonSettings' n.u. slot take the n.u. limit. Cancel (also after a Retry)
// and a refusal closed without Retry leave the bands, nuLowLimit and the
// slot as they were before the command. The caller recomputes in every case.
void RunAreaLimits(QWidget* owner, TBandLimits& limits, double& nuLowLimit);

} // namespace qen
