#include "plots/ScatPoints.h"

namespace qen
{

ScatPoints PoincarePoints(std::span<const float> X, bool pressure)
{
    ScatPoints p;
    if (X.size() < 2)
        return p;
    p.x.reserve(X.size() - 1);
    p.y.reserve(X.size() - 1);
    for (size_t i = 0; i + 1 < X.size(); ++i) {
        if (pressure && !(X[i] > 0 && X[i + 1] > 0))
            continue;
        p.x.push_back(X[i]);
        p.y.push_back(X[i + 1]);
    }
    return p;
}

ScatPoints PoincarePoints(const AnalysisInput& in, SeriesId s)
{
    // The pairs the indices take: neighbours in one run of readings (a PP
    // of a beat without SBP or DBP is missing too, whatever its value).
    const SeriesReadings X = in.RangeSeriesReadings(s);
    ScatPoints p;
    if (X.values.size() < 2)
        return p;
    p.x.reserve(X.values.size() - 1);
    p.y.reserve(X.values.size() - 1);
    X.ForEachRun([&](size_t from, size_t to) {
        for (size_t i = from; i + 1 < to; ++i) {
            p.x.push_back(X.values[i]);
            p.y.push_back(X.values[i + 1]);
        }
    });
    return p;
}

} // namespace qen
