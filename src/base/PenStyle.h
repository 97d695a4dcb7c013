#pragma once
// The style of a drawn line, independent of any drawing library.
#include <cstdint>

namespace qen
{

enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

} // namespace qen
