/*
 * Builds the notice about rows the conversion left out, singular or plural by count, naming the
 * file line of the first one.
 */
#include "import/SkippedRows.h"

namespace qen::convert
{

std::string SkippedRowsNotice(const SkippedRows& rows)
{
    // No skipped rows give an empty string, so the caller has nothing to show.
    if (rows.count == 0)
        return {};
    const std::string n = std::to_string(rows.count);
    return (rows.count == 1 ? "1 row was" : n + " rows were") +
           std::string(" left out of the recording: a heart rate of 0, or a value too large "
                       "to be an interval in milliseconds (first at line ") +
           std::to_string(rows.firstLine) + ").";
}

} // namespace qen::convert
