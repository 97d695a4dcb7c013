/*
 * Registers the statistics window and then the FFT window, both with the same owner.
 */
#include "app/forms/AnalysisWindows.h"

#include "spectra/forms/TFFTAnForm.h"
#include "statistics/forms/TStatForm.h"

namespace qen
{

void RegisterAnalysisWindows(QWidget* owner)
{
    RegisterStatisticsWindow(owner);
    RegisterFFTWindow(owner);
}

} // namespace qen
