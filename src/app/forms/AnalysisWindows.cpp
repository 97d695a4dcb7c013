#include "app/forms/AnalysisWindows.h"

#include "statistics/forms/TStatForm.h"
#include "statistics/forms/TTrendForm.h"

namespace qen
{

void RegisterAnalysisWindows(QWidget* owner)
{
    RegisterStatisticsWindow(owner);
    RegisterTrendWindow();
}

} // namespace qen
