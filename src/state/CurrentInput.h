#pragma once
// The analysis input over the loaded recording and the published range.
#include "model/AnalysisInput.h"

namespace qen
{

// The loaded recording, the published range (TimeRange, Zoomed, PagingOn)
// and SegmentLength. Changes no global.
AnalysisInput CurrentAnalysisInput();

} // namespace qen
