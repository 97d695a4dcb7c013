#pragma once
// Beats that pressure changes prove inside a run of one RR text: a clean
// change of a channel whose moment the file tells, a whole number of
// intervals from the run's first beat, from its end or from another proven
// change, in a narrow window. Any other change lies inside a beat and
// updates its value. Changes of the channels at one place are one beat's.
#include <array>
#include <vector>

#include "import/ChartMoments.h"
#include "import/ChartRuns.h"

namespace qen::convert::chart
{

using ChannelMoments = std::array<ChannelMoment, ChannelCount>;

// Sets r.proven (and r.provenUnanchored).
void FindProven(Run& r, Placement p, const ChartSamples& samples, const ChannelMoments& moments);

} // namespace qen::convert::chart
