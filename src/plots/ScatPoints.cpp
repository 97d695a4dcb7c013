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
    return PoincarePoints(in.RangeValues(s), s != SeriesId::RRI);
}

} // namespace qen
