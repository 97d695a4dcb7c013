#pragma once
// The "Axis Scale" dialog of the FFT window: for the RRI and the
// blood-pressure spectrum the amplitude, RMS and power axes in absolute and
// in normalised units, and the frequency axis, each automatic or from a
// minimum to a maximum. The frequency limits must lie within 0..10000 Hz.
#include <array>

#include "spectra/forms/AxisScaleDialog.h"

namespace qen
{

class TYScale3dForm : public TAxisScaleDialog
{
    Q_OBJECT
  public:
    explicit TYScale3dForm(QWidget* parent = nullptr);

    // The rows in processing order (the frequency row last), indexes into
    // Rows() and into the window's current limits.
    enum Row {
        RRIAmplitudeRow,
        RRIRMSRow,
        RRIPowerRow,
        RRIAmplitudeNURow,
        RRIRMSNURow,
        RRIPowerNURow,
        BPAmplitudeRow,
        BPRMSRow,
        BPPowerRow,
        BPAmplitudeNURow,
        BPRMSNURow,
        BPPowerNURow,
        FrequencyRow,
        RowCount
    };

    // The absolute rows name the units of their axes, after the spectrum
    // kind: the RRI in s or, where the window shows milliseconds, in ms.
    void ShowUnits(bool milliseconds);
    using Limits = std::array<AxisLimits, RowCount>;
    // The row of a chart's spectral axis: channel 0 RRI, 1 BP; spectrum
    // type 1 amplitude, 2 RMS, 3 power.
    static Row SpectralRow(int channel, int spectrumType, bool normalized);

    QCheckBox* CheckAYAuto = nullptr;
    platform::TFnpNumericEdit* AminEdit = nullptr;
    platform::TFnpNumericEdit* AmaxEdit = nullptr;
    QCheckBox* CheckRYauto = nullptr;
    platform::TFnpNumericEdit* RminEdit = nullptr;
    platform::TFnpNumericEdit* RmaxEdit = nullptr;
    QCheckBox* CheckPYAuto = nullptr;
    platform::TFnpNumericEdit* PminEdit = nullptr;
    platform::TFnpNumericEdit* PmaxEdit = nullptr;
    QCheckBox* CheckAYAutoNU = nullptr;
    platform::TFnpNumericEdit* NUAminEdit = nullptr;
    platform::TFnpNumericEdit* NUAmaxEdit = nullptr;
    QCheckBox* CheckRYautoNU = nullptr;
    platform::TFnpNumericEdit* NURminEdit = nullptr;
    platform::TFnpNumericEdit* NURmaxEdit = nullptr;
    QCheckBox* CheckPYAutoNU = nullptr;
    platform::TFnpNumericEdit* NUPminEdit = nullptr;
    platform::TFnpNumericEdit* NUPmaxEdit = nullptr;
    QCheckBox* CheckAYAutoB = nullptr;
    platform::TFnpNumericEdit* AminEditB = nullptr;
    platform::TFnpNumericEdit* AmaxEditB = nullptr;
    QCheckBox* CheckRYautoB = nullptr;
    platform::TFnpNumericEdit* RminEditB = nullptr;
    platform::TFnpNumericEdit* RmaxEditB = nullptr;
    QCheckBox* CheckPYAutoB = nullptr;
    platform::TFnpNumericEdit* PminEditB = nullptr;
    platform::TFnpNumericEdit* PmaxEditB = nullptr;
    QCheckBox* CheckAYAutoNUB = nullptr;
    platform::TFnpNumericEdit* NUAminEditB = nullptr;
    platform::TFnpNumericEdit* NUAmaxEditB = nullptr;
    QCheckBox* CheckRYautoNUB = nullptr;
    platform::TFnpNumericEdit* NURminEditB = nullptr;
    platform::TFnpNumericEdit* NURmaxEditB = nullptr;
    QCheckBox* CheckPYAutoNUB = nullptr;
    platform::TFnpNumericEdit* NUPminEditB = nullptr;
    platform::TFnpNumericEdit* NUPmaxEditB = nullptr;
    QCheckBox* CheckXAuto = nullptr;
    platform::TFnpNumericEdit* minEdit = nullptr;
    platform::TFnpNumericEdit* maxEdit = nullptr;

  public slots:
    void minEditInvalidEntry(platform::TFnpNumericEdit& edit);
    void maxEditInvalidEntry(platform::TFnpNumericEdit& edit);
};

inline constexpr const char* InvalidAmplitudeScaleText =
    "Invalid Amplitude Spectrum SCALE entry!   (max<min)";
inline constexpr const char* InvalidRMSScaleText = "Invalid RMS Spectrum SCALE entry!   (max<min)";
inline constexpr const char* InvalidPowerScaleText =
    "Invalid Power Spectrum SCALE entry!   (max<min)";

// The one dialog: made with the owner given at its first use and kept for
// later ones.
TYScale3dForm* YScale3dForm(QWidget* owner);

} // namespace qen
