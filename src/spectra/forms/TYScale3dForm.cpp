/*
 * Builds the FFT window's Axis Scale dialog. For each channel, RRI and then BP with a "B" name
 * suffix, it adds three panels, for amplitude, RMS and power, each with an absolute and a
 * normalised row; the frequency row and the buttons come last. The processing order lists each
 * channel's absolute rows, then its normalised rows, and ends with frequency. That is exactly the
 * Row enum order that bind and SpectralRow use to index Rows(). The frequency edits get their own
 * invalid-entry messages.
 */
#include "spectra/forms/TYScale3dForm.h"

#include <QPointer>

#include "model/Vocabulary.h"
#include "platform/NumericEdit.h"

namespace qen
{

namespace
{
QPointer<TYScale3dForm> theDialog;
}

TYScale3dForm::TYScale3dForm(QWidget* parent) : TAxisScaleDialog(parent)
{
    setObjectName(QStringLiteral("YScale3dForm"));
    stopAtAutomaticFrequency_ = true;
    const QString nu = QStringLiteral("[n.u.]");
    const QString spectrum = QStringLiteral("SPECTRUM");
    namespace s = common::fftscale;

    AddHeader();
    // Per spectrum kind: the panel caption, the error message, and the base widget names of the
    // absolute and normalised rows.
    struct Kind {
        const char* caption;
        const char* message;
        const char *a, *mn, *mx, *aNU, *mnNU, *mxNU;
    };
    const Kind kinds[] = {
        {"AMPLITUDE", InvalidAmplitudeScaleText, "CheckAYAuto", "AminEdit", "AmaxEdit",
         "CheckAYAutoNU", "NUAminEdit", "NUAmaxEdit"},
        {"RMS", InvalidRMSScaleText, "CheckRYauto", "RminEdit", "RmaxEdit", "CheckRYautoNU",
         "NURminEdit", "NURmaxEdit"},
        {"POWER", InvalidPowerScaleText, "CheckPYAuto", "PminEdit", "PmaxEdit", "CheckPYAutoNU",
         "NUPminEdit", "NUPmaxEdit"},
    };
    // Settings slots indexed as [channel][kind][normalised], with kind 0 amplitude, 1 RMS and 2
    // power, in the same order as kinds[].
    const AxisScaleSlots rowSlots[2][3][2] = {
        {{s::RRIAmplitude, s::RRIAmplitudeNU},
         {s::RRIRMS, s::RRIRMSNU},
         {s::RRIPower, s::RRIPowerNU}},
        {{s::BPAmplitude, s::BPAmplitudeNU}, {s::BPRMS, s::BPRMSNU}, {s::BPPower, s::BPPowerNU}}};
    QStringList order;
    for (int c = 0; c < 2; ++c) {
        const QString channel = c == 0 ? QStringLiteral("RRI") : QStringLiteral("BP");
        const QString suffix = c == 0 ? QString() : QStringLiteral("B");
        // The QByteArray that this returns is a temporary. Its constData() stays valid only until
        // the end of the full AddRow expression, which is why it is passed inline.
        auto name = [&suffix](const char* n) {
            return (QString::fromLatin1(n) + suffix).toLatin1();
        };
        for (int k = 0; k < 3; ++k) {
            const Kind& kind = kinds[k];
            QGridLayout* panel = AddPanel(c == 0 ? RRIPanelColour : BPPanelColour,
                                          {channel, QString::fromLatin1(kind.caption), spectrum});
            const QString message = QString::fromLatin1(kind.message);
            AddRow(panel, {}, name(kind.a).constData(), name(kind.mn).constData(),
                   name(kind.mx).constData(), rowSlots[c][k][0], 3, message);
            AddRow(panel, nu, name(kind.aNU).constData(), name(kind.mnNU).constData(),
                   name(kind.mxNU).constData(), rowSlots[c][k][1], 0, message);
        }
        // Per channel, the absolute rows go first and then the normalised ones. For BP this gives
        // CheckAYAutoB, CheckRYautoB, CheckPYAutoB, CheckAYAutoNUB, CheckRYautoNUB,
        // CheckPYAutoNUB, matching enum values 6 to 11.
        for (int nuRow = 0; nuRow < 2; ++nuRow)
            for (const Kind& kind : kinds)
                order << QString::fromLatin1(nuRow ? kind.aNU : kind.a) + suffix;
    }
    AddFrequencyRow("CheckXAuto", "minEdit", "maxEdit", s::Frequency);
    // Frequency goes last, matching FrequencyRow after the twelve spectral rows.
    order << QStringLiteral("CheckXAuto");
    AddButtons();
    ProcessInOrder(order);

    const auto& r = Rows();
    auto bind = [&r](Row i, QCheckBox*& a, platform::TFnpNumericEdit*& mn,
                     platform::TFnpNumericEdit*& mx) {
        a = r[i].Automatic;
        mn = r[i].Minimum;
        mx = r[i].Maximum;
    };
    bind(RRIAmplitudeRow, CheckAYAuto, AminEdit, AmaxEdit);
    bind(RRIRMSRow, CheckRYauto, RminEdit, RmaxEdit);
    bind(RRIPowerRow, CheckPYAuto, PminEdit, PmaxEdit);
    bind(RRIAmplitudeNURow, CheckAYAutoNU, NUAminEdit, NUAmaxEdit);
    bind(RRIRMSNURow, CheckRYautoNU, NURminEdit, NURmaxEdit);
    bind(RRIPowerNURow, CheckPYAutoNU, NUPminEdit, NUPmaxEdit);
    bind(BPAmplitudeRow, CheckAYAutoB, AminEditB, AmaxEditB);
    bind(BPRMSRow, CheckRYautoB, RminEditB, RmaxEditB);
    bind(BPPowerRow, CheckPYAutoB, PminEditB, PmaxEditB);
    bind(BPAmplitudeNURow, CheckAYAutoNUB, NUAminEditB, NUAmaxEditB);
    bind(BPRMSNURow, CheckRYautoNUB, NURminEditB, NURmaxEditB);
    bind(BPPowerNURow, CheckPYAutoNUB, NUPminEditB, NUPmaxEditB);
    bind(FrequencyRow, CheckXAuto, minEdit, maxEdit);

    // The frequency edits report a bad entry with separate minimum and maximum messages rather
    // than the "(max<min)" text of the spectral rows.
    minEdit->OnInvalidEntry = [this](platform::TFnpNumericEdit& e) { minEditInvalidEntry(e); };
    maxEdit->OnInvalidEntry = [this](platform::TFnpNumericEdit& e) { maxEditInvalidEntry(e); };
    FormCreate();
    ShowUnits(false);
    resize(394, 506);
}

void TYScale3dForm::ShowUnits(bool milliseconds)
{
    const SignalUnit rri = milliseconds ? SignalUnit::Milliseconds : SignalUnit::Seconds;
    // Only the six absolute rows get a unit. The spectrum type is passed as the SpectrumUnit kind:
    // RRI in s or ms, BP in mmHg.
    for (int channel : {0, 1})
        for (int type = 1; type <= 3; ++type)
            SetRowUnit(
                SpectralRow(channel, type, false),
                QString::fromLatin1(SpectrumUnit(channel == 0 ? rri : SignalUnit::MmHg, type)));
}

TYScale3dForm::Row TYScale3dForm::SpectralRow(int channel, int spectrumType, bool normalized)
{
    // A type outside 1..3 falls back to the power row. Example: channel 1, type 2, normalised
    // gives 6 + 3 + 1 = 10, which is BPRMSNURow.
    const int kind = spectrumType >= 1 && spectrumType <= 3 ? spectrumType - 1 : 2;
    return static_cast<Row>((channel == 0 ? 0 : 6) + (normalized ? 3 : 0) + kind);
}

void TYScale3dForm::minEditInvalidEntry(platform::TFnpNumericEdit& edit)
{
    // Builds the message handler and calls it at once on the edit.
    platform::InvalidEntryMessage(QString::fromLatin1(InvalidFrequencyMinimumText))(edit);
}

void TYScale3dForm::maxEditInvalidEntry(platform::TFnpNumericEdit& edit)
{
    platform::InvalidEntryMessage(QString::fromLatin1(InvalidFrequencyMaximumText))(edit);
}

TYScale3dForm* YScale3dForm(QWidget* owner)
{
    // The owner counts only at first construction; later calls return the kept dialog.
    if (!theDialog)
        theDialog = new TYScale3dForm(owner);
    return theDialog;
}

} // namespace qen
