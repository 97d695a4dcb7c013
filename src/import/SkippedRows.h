#pragma once
// Rows of a file that give no beat, and the notice about them.
#include <cstdint>
#include <string>

namespace qen::convert
{

// Rows of the conversion pass that look like beats but cannot be one: a heart
// rate of 0, or a value too large for a whole number of milliseconds.
struct SkippedRows {
    int64_t count = 0;
    int64_t firstLine = 0; // 1-based line of the file
    void Add(int64_t line)
    {
        if (count++ == 0)
            firstLine = line;
    }
};
// The notice that tells the user about them; empty when there are none.
std::string SkippedRowsNotice(const SkippedRows& rows);

// An interval beyond a whole number of 32 bits is no interval: the limit of
// the values a converter writes.
inline constexpr double MaxIntervalMs = 2147483647.0;

} // namespace qen::convert
