#pragma once
// The "Axis Scale" dialog of the AR window: the frequency axis and, for the
// RRI and the blood-pressure spectrum, the density axis in absolute and in
// normalised units, each automatic or from a minimum to a maximum.
#include <array>

#include "spectra/forms/AxisScaleDialog.h"

namespace qen
{

class TYScARForm : public TAxisScaleDialog
{
    Q_OBJECT
  public:
    explicit TYScARForm(QWidget* parent = nullptr);

    // The rows in processing order, indexes into Rows() and into the
    // window's current limits.
    enum Row { FrequencyRow, RRIRow, RRINURow, BPRow, BPNURow, RowCount };
    using Limits = std::array<AxisLimits, RowCount>;

    // The density rows name the units of their axes: the RRI density in
    // s*s/Hz, or ms*ms/Hz where the window shows milliseconds.
    void ShowUnits(bool milliseconds);

    QCheckBox* CheckXAuto = nullptr;
    platform::TFnpNumericEdit* minEdit = nullptr;
    platform::TFnpNumericEdit* maxEdit = nullptr;
    QCheckBox* CheckAYAuto = nullptr;
    platform::TFnpNumericEdit* AminEdit = nullptr;
    platform::TFnpNumericEdit* AmaxEdit = nullptr;
    QCheckBox* CheckAYAutoNU = nullptr;
    platform::TFnpNumericEdit* NUAminEdit = nullptr;
    platform::TFnpNumericEdit* NUAmaxEdit = nullptr;
    QCheckBox* CheckAYAutoB = nullptr;
    platform::TFnpNumericEdit* AminEditB = nullptr;
    platform::TFnpNumericEdit* AmaxEditB = nullptr;
    QCheckBox* CheckAYAutoNUB = nullptr;
    platform::TFnpNumericEdit* NUAminEditB = nullptr;
    platform::TFnpNumericEdit* NUAmaxEditB = nullptr;
};

inline constexpr const char* InvalidARScaleText = "Invalid Spectrum SCALE entry!   (max<min)";

// The one dialog: made with the owner given at its first use and kept for
// later ones.
TYScARForm* YScARForm(QWidget* owner);

} // namespace qen
