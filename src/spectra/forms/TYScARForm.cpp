/*
 * Builds the AR window's Axis Scale dialog on the shared axis-scale base: a header, an RRI panel
 * and a BP panel of density rows in absolute and normalised units, then the frequency row and the
 * buttons. The member pointers are then read from Rows() by the Row enum. One instance is kept and
 * reused.
 */
#include "spectra/forms/TYScARForm.h"

#include <QLayout>
#include <QPointer>

#include "model/Vocabulary.h"

namespace qen
{

namespace
{
QPointer<TYScARForm> theDialog;
}

TYScARForm::TYScARForm(QWidget* parent) : TAxisScaleDialog(parent)
{
    setObjectName(QStringLiteral("YScARForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    const QString nu = QStringLiteral("[n.u.]");
    const QString message = QString::fromLatin1(InvalidARScaleText);
    namespace s = common::arscale;

    AddHeader();
    QGridLayout* rri =
        AddPanel(RRIPanelColour, {QStringLiteral("RRI"), QStringLiteral("SPECTRUM")});
    AddRow(rri, {}, "CheckAYAuto", "AminEdit", "AmaxEdit", s::RRI, 3, message);
    AddRow(rri, nu, "CheckAYAutoNU", "NUAminEdit", "NUAmaxEdit", s::RRINU, 0, message);
    QGridLayout* bp = AddPanel(BPPanelColour, {QStringLiteral("BP"), QStringLiteral("AMPLITUDE"),
                                               QStringLiteral("SPECTRUM")});
    AddRow(bp, {}, "CheckAYAutoB", "AminEditB", "AmaxEditB", s::BP, 3, message);
    AddRow(bp, nu, "CheckAYAutoNUB", "NUAminEditB", "NUAmaxEditB", s::BPNU, 0, message);
    AddFrequencyRow("CheckXAuto", "minEdit", "maxEdit", s::Frequency);
    AddButtons();
    // These names, in this order, follow the Row enum: frequency, RRI, RRI n.u., BP, BP n.u. The
    // bind calls below index Rows() by that enum, so the two orders must stay in step.
    ProcessInOrder({QStringLiteral("CheckXAuto"), QStringLiteral("CheckAYAuto"),
                    QStringLiteral("CheckAYAutoNU"), QStringLiteral("CheckAYAutoB"),
                    QStringLiteral("CheckAYAutoNUB")});

    const auto& r = Rows();
    // Copies one row's automatic check box and its minimum and maximum edits into the named member
    // pointers.
    auto bind = [&r](Row i, QCheckBox*& a, platform::TFnpNumericEdit*& mn,
                     platform::TFnpNumericEdit*& mx) {
        a = r[i].Automatic;
        mn = r[i].Minimum;
        mx = r[i].Maximum;
    };
    bind(FrequencyRow, CheckXAuto, minEdit, maxEdit);
    bind(RRIRow, CheckAYAuto, AminEdit, AmaxEdit);
    bind(RRINURow, CheckAYAutoNU, NUAminEdit, NUAmaxEdit);
    bind(BPRow, CheckAYAutoB, AminEditB, AmaxEditB);
    bind(BPNURow, CheckAYAutoNUB, NUAminEditB, NUAmaxEditB);
    // The dialog starts with the RRI density unit in seconds.
    ShowUnits(false);
    // As designed, or larger where the fields need it to show their values.
    setFixedSize(layout()->minimumSize().expandedTo(QSize(388, 234)));
}

void TYScARForm::ShowUnits(bool milliseconds)
{
    // Type 3 is the power spectrum in SpectrumUnit's numbering, the same one TYScale3dForm uses.
    // The RRI row gets s or ms and the BP row gets mmHg.
    constexpr int Power = 3;
    SetRowUnit(RRIRow, QString::fromLatin1(SpectrumUnit(
                           milliseconds ? SignalUnit::Milliseconds : SignalUnit::Seconds, Power)));
    SetRowUnit(BPRow, QString::fromLatin1(SpectrumUnit(SignalUnit::MmHg, Power)));
}

TYScARForm* YScARForm(QWidget* owner)
{
    // The owner counts only at first construction.
    if (!theDialog)
        theDialog = new TYScARForm(owner);
    return theDialog;
}

} // namespace qen
