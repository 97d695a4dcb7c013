// ctest-labels: shape profiles noqt
// The named settings slots agree with themselves and with the controls of
// the display-profile pages, so that a window reading its look through the
// names reads what its page stores.
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/DisplayColor.h"
#include "settings/ProfileSlots.h"
#include "state/SettingsSlots.h"
#include "state/SlotNumber.h"

using namespace qen;

TEST(SettingsSlots, CommonSlotsAreDistinctAndTheirFallbacksInRange)
{
    std::set<int> seen;
    int previous = 0;
    for (const CommonSlot& s : CommonSlots()) {
        SCOPED_TRACE(s.name);
        EXPECT_GE(SlotNumber::Of(s), 1);
        EXPECT_LE(SlotNumber::Of(s), SettingsSlots);
        EXPECT_GT(SlotNumber::Of(s), previous) << "in slot order";
        previous = SlotNumber::Of(s);
        EXPECT_TRUE(seen.insert(SlotNumber::Of(s)).second);
        EXPECT_FALSE(std::string(s.name).empty());
        if (s.checked) {
            EXPECT_LE(s.min, s.max);
            EXPECT_GE(s.fallback, s.min);
            EXPECT_LE(s.fallback, s.max);
        }
    }
}

TEST(SettingsSlots, CheckedValueFallsBackOutsideTheRange)
{
    CommonRecord r{};
    struct Case {
        int64_t stored, read;
    };
    for (const Case& c :
         {Case{0, 60}, Case{1, 1}, Case{10000, 10000}, Case{10001, 60}, Case{-5, 60}}) {
        SCOPED_TRACE(c.stored);
        r[common::SegmentLength] = c.stored;
        EXPECT_EQ(CheckedSlotValue(r, common::SegmentLength), c.read);
    }
    r[common::RRIAxisMin] = -7; // no range: any value
    EXPECT_EQ(CheckedSlotValue(r, common::RRIAxisMin), -7);
}

// The look of every page with charts, checked against the controls of the
// page by their captions: the slot a look field reads is the slot the
// control of that caption stores.
TEST(SettingsSlots, ChartLookOfEveryPageMatchesItsControls)
{
    ProfileRecord profile{};
    for (int s = 1; s <= SettingsSlots; ++s)
        profile.FileValues()[size_t(s)] = 0x010203 * s % 0xFFFFFF;
    for (int page = 1; page <= ProfilePageCount; ++page) {
        SCOPED_TRACE(page);
        const ChartLookSlots* slots = ChartLookSlotsOfPage(page);
        if (page == 2 || page == SystemPage) {
            EXPECT_EQ(slots, nullptr);
            continue;
        }
        ASSERT_NE(slots, nullptr);
        // The slot of the control with this caption (and kind).
        auto slotOf = [&](const char* caption, SlotKind kind) -> std::optional<ProfileSlot> {
            for (const SlotBinding& b : ProfilePageSlots(page))
                if (std::string(b.caption) == caption && b.kind == kind)
                    return b.slot;
            return std::nullopt;
        };
        auto colourOf = [&](const char* caption) {
            const auto slot = slotOf(caption, SlotKind::Colour);
            EXPECT_TRUE(slot) << caption;
            return slot ? ColorSetting(profile[*slot]) : 0u;
        };
        const auto noBack = slotOf("No B&ack", SlotKind::Flag);
        const auto gradient = slotOf("Gradient &Visible", SlotKind::Flag);
        const auto direction = slotOf("Direction:", SlotKind::Index);
        ASSERT_TRUE(noBack && gradient && direction);

        profile[*noBack] = 1;
        profile[*gradient] = 0;
        profile[*direction] = 5;
        ChartLook look = ReadChartLook(profile, *slots);
        EXPECT_EQ(look.panel, colourOf("Pa&nel"));
        EXPECT_EQ(look.plotBack, colourOf("Plot&Back"));
        EXPECT_EQ(look.gradientStart, colourOf("End Color"));
        EXPECT_EQ(look.gradientEnd, look.panel);
        EXPECT_EQ(look.grid, colourOf("&Grid"));
        EXPECT_EQ(look.axis, colourOf("&Axis"));
        EXPECT_EQ(look.cursor, colourOf("&Cursor"));
        EXPECT_EQ(look.gradientDirection, 5);
        EXPECT_TRUE(look.backTransparent);
        EXPECT_FALSE(look.gradientVisible);
        if (slotOf("&Title", SlotKind::Colour)) {
            EXPECT_EQ(look.title, colourOf("&Title"));
        } else if (page == 1) { // no control of the page writes its title colour
            EXPECT_EQ(look.title, ColorSetting(profile[timeview::Title]));
        } else {
            EXPECT_FALSE(look.title);
        }

        // Only exactly 1 turns a flag on.
        profile[*noBack] = 2;
        profile[*gradient] = 1;
        look = ReadChartLook(profile, *slots);
        EXPECT_FALSE(look.backTransparent);
        EXPECT_TRUE(look.gradientVisible);
    }
}

// The named slots of the Time Diagram page are the slots its controls store.
TEST(SettingsSlots, TimeDiagramNamesMatchThePageOne)
{
    struct Case {
        ProfileSlot slot;
        const char* caption;
    };
    const Case cases[] = {
        {timeview::RRIColour, "RRI"},
        {timeview::SBPColour, "SBP"},
        {timeview::MBPColour, "MBP"},
        {timeview::DBPColour, "DBP"},
        {timeview::PPColour, "PP"},
        {timeview::Marker1Colour, "Marker1"},
        {timeview::Marker2Colour, "Marker2"},
        {timeview::SegmentColour, "Segment"},
        {timeview::EventMarkerColour, "Event m."},
        {timeview::WiderPen, "Wider Pen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const SlotBinding* b = FindSlot(1, c.slot);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::string(b->caption), c.caption);
    }
    EXPECT_EQ(FindSlot(1, timeview::Title), nullptr);
}
