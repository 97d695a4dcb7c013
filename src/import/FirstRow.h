#pragma once
// The first-row test: the first beat rows of a file tell whether the
// column settings fit it.
#include <cstddef>

#include "model/DataTypes.h"

namespace qen::convert
{

// The first pair of lines A, B after the head whose values the converter
// can use (the format says which fields it tests).
struct FirstRowPair {
    bool found = false;
    double a = 0;          // numeric beginning of A's ECG field
    double b = 0;          // B's ECG value
    size_t lineLength = 0; // length of B as prepared: the estimate of a line's length
};
// The first-row search gives up when it has read this many lines.
inline constexpr int FirstRowSearchLines = 100;
// True when the first-row test refuses the file with these settings: no pair
// found, a running time that goes back or steps more than 3000 ms, an RR
// interval below 10 ms or a heart rate below 20.
bool FirstRowRefused(const FirstRowPair& row, const TImportSettings& s);

} // namespace qen::convert
