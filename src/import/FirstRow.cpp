/*
 * Refuses a first-row pair that was not found or whose ECG value is implausible for the format; a
 * NaN difference or RR value fails the >= tests.
 */
#include "import/FirstRow.h"

namespace qen::convert
{

bool FirstRowRefused(const FirstRowPair& row, const TImportSettings& s)
{
    if (!row.found)
        return true;
    const double diff = (row.b - row.a) * s.Gain;
    if (s.EcgFormat == 2 && !(diff >= 0))
        return true;
    if (s.EcgFormat == 2 && diff > 3000)
        return true;
    if (s.EcgFormat == 0 && !(row.b * s.Gain >= 10))
        return true;
    if (s.EcgFormat == 1 && row.b < 20)
        return true;
    return false;
}

} // namespace qen::convert
