#include "app/forms/AnalysisWindows.h"

#include "plots/forms/THistForm.h"
#include "statistics/forms/TStatForm.h"

namespace qen
{

void RegisterAnalysisWindows(QWidget* owner)
{
    RegisterStatisticsWindow(owner);
    RegisterHistogramWindow(owner);
}

} // namespace qen
