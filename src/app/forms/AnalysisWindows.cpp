#include "app/forms/AnalysisWindows.h"

#include "plots/forms/TScatForm.h"
#include "statistics/forms/TStatForm.h"

namespace qen
{

void RegisterAnalysisWindows(QWidget* owner)
{
    RegisterStatisticsWindow(owner);
    RegisterPoincareWindow();
}

} // namespace qen
