#include "app/forms/AnalysisWindows.h"

#include "spectra/forms/TARAnForm.h"
#include "statistics/forms/TStatForm.h"

namespace qen
{

void RegisterAnalysisWindows(QWidget* owner)
{
    RegisterStatisticsWindow(owner);
    RegisterARWindow(owner);
}

} // namespace qen
