#include "app/forms/AnalysisWindows.h"

#include "statistics/forms/TSegStatForm.h"
#include "statistics/forms/TStatForm.h"

namespace qen
{

void RegisterAnalysisWindows(QWidget* owner)
{
    RegisterStatisticsWindow(owner);
    RegisterSegmentedWindow(owner);
}

} // namespace qen
