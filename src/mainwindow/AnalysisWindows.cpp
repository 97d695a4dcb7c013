/*
 * Registers the seven analysis windows of this build in turn. All but the trend and Poincaré
 * windows are given the main window as the owner of their dialogs.
 */
#include "mainwindow/AnalysisWindows.h"

#include "plots/forms/THistForm.h"
#include "plots/forms/TScatForm.h"
#include "spectra/forms/TARAnForm.h"
#include "spectra/forms/TFFTAnForm.h"
#include "statistics/forms/TSegStatForm.h"
#include "statistics/forms/TStatForm.h"
#include "statistics/forms/TTrendForm.h"

namespace qen
{

void RegisterAnalysisWindows(QWidget* owner)
{
    RegisterStatisticsWindow(owner);
    RegisterSegmentedWindow(owner);
    RegisterTrendWindow();
    RegisterHistogramWindow(owner);
    RegisterPoincareWindow();
    RegisterARWindow(owner);
    RegisterFFTWindow(owner);
}

} // namespace qen
