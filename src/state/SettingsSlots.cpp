/*
 * Builds two compile-time slot lists from the QEN_COMMON_SLOTS table: every named common slot
 * sorted by slot number, with each axis expanded to its three slots, and the REPAIRED rows in
 * table order. A static_assert checks that the numbers are distinct and in range and that each
 * fallback lies within its range. The file also maps profile pages to their chart-look slots and
 * reads a ChartLook from a profile.
 */
#include "state/SettingsSlots.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/DisplayColor.h"
#include "state/SlotNumber.h"

namespace qen
{

namespace
{

// Each macro decides what a row contributes: Named takes every kind, and Repaired takes only the
// REPAIRED rows.
#define QEN_ROW(ns, name, ...) ns::name,
#define QEN_SKIP(ns, name, ...)
#define QEN_AXIS_ROWS(ns, name, ...) ns::name.automatic, ns::name.minimum, ns::name.maximum,
constexpr CommonSlot Named[] = {QEN_COMMON_SLOTS(QEN_ROW, QEN_ROW, QEN_ROW, QEN_AXIS_ROWS)};
constexpr CommonSlot Repaired[] = {QEN_COMMON_SLOTS(QEN_SKIP, QEN_SKIP, QEN_ROW, QEN_SKIP)};
#undef QEN_ROW
#undef QEN_SKIP
#undef QEN_AXIS_ROWS

// The copy and sort run at compile time, giving ascending slot-number order.
template <size_t N> constexpr std::array<CommonSlot, N> InSlotOrder(const CommonSlot (&slots)[N])
{
    std::array<CommonSlot, N> a{};
    std::copy(std::begin(slots), std::end(slots), a.begin());
    std::sort(a.begin(), a.end(), [](const CommonSlot& x, const CommonSlot& y) {
        return SlotNumber::Of(x) < SlotNumber::Of(y);
    });
    return a;
}
constexpr auto Common = InSlotOrder(Named);

// Relies on sorted input, so a duplicate number is always next to its twin.
constexpr bool DistinctAndInRange(std::span<const CommonSlot> inOrder)
{
    for (size_t i = 0; i < inOrder.size(); ++i) {
        const CommonSlot& s = inOrder[i];
        const int n = SlotNumber::Of(s);
        if (n < 1 || n > SettingsSlots || (i > 0 && SlotNumber::Of(inOrder[i - 1]) == n))
            return false;
        if (s.checked && (s.min > s.max || s.fallback < s.min || s.fallback > s.max))
            return false;
    }
    return true;
}
static_assert(DistinctAndInRange(Common),
              "two named common slots share a number, or one lies outside 1..SettingsSlots or its "
              "fallback outside its range");

} // namespace

std::span<const CommonSlot> CommonSlots()
{
    return Common;
}

std::span<const CommonSlot> CommonSlotsRepairedOnReading()
{
    return Repaired;
}

// Pages 2 and 4 and any other number return null.
const ChartLookSlots* ChartLookSlotsOfPage(int page)
{
    switch (page) {
    case 1:
        return &timeview::Look;
    case 3:
        return &segmented::Look;
    case 5:
        return &histogram::Look;
    case 6:
        return &fft::Look;
    case 7:
        return &trend::Look;
    case 8:
        return &ar::Look;
    case 9:
        return &poincare::Look;
    default:
        return nullptr;
    }
}

// A flag is on only for exactly 1; with no title slot, title keeps ChartLook's default.
ChartLook ReadChartLook(const ProfileRecord& p, const ChartLookSlots& s)
{
    ChartLook look;
    look.panel = ColorSetting(p[s.panel]);
    look.plotBack = ColorSetting(p[s.plotBack]);
    look.backTransparent = p[s.noBack] == 1;
    look.gradientVisible = p[s.gradientVisible] == 1;
    look.gradientStart = ColorSetting(p[s.endColour]);
    look.gradientEnd = look.panel;
    look.gradientDirection = int(p[s.direction]);
    look.grid = ColorSetting(p[s.grid]);
    look.axis = ColorSetting(p[s.axis]);
    if (!s.title.IsNone())
        look.title = ColorSetting(p[s.title]);
    look.cursor = ColorSetting(p[s.cursor]);
    return look;
}

} // namespace qen
