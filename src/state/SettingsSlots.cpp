#include "state/SettingsSlots.h"

#include <array>

#include "base/DisplayColor.h"

namespace qen
{

namespace
{

constexpr std::array<CommonSlot, 15> Common = {
    common::SegmentLinesShown, common::RRIAxisMin,        common::RRIAxisMax,
    common::SegmentLength,     common::DecimalsBasic,     common::DecimalsExtended,
    common::RRIAxisAutomatic,  common::FFTSmoothingIndex, common::SegmentedAutoScale,
    common::ARModelOrder,      common::TimeGridShown,     common::BPAxisMin,
    common::BPAxisMax,         common::BPAxisAutomatic,   common::SelectedBP,
};

} // namespace

std::span<const CommonSlot> CommonSlots()
{
    return Common;
}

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
    if (s.title.index != 0)
        look.title = ColorSetting(p[s.title]);
    look.cursor = ColorSetting(p[s.cursor]);
    return look;
}

} // namespace qen
