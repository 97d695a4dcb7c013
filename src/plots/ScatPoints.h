#pragma once
// The points of a Poincare plot: each value of the range against the next,
// (X[i], X[i+1]). A blood-pressure reading of 0 or below is missing, and a
// pair with a missing member is left out.
#include <span>
#include <vector>

#include "model/AnalysisInput.h"

namespace qen
{

struct ScatPoints {
    std::vector<double> x, y;
};

ScatPoints PoincarePoints(std::span<const float> X, bool pressure);

// The points of series s over the input's range: the pairs whose members
// both have a reading of s.
ScatPoints PoincarePoints(const AnalysisInput& in, SeriesId s);

} // namespace qen
