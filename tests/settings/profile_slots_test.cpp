// ctest-labels: profiles noqt
#include <set>

#include <gtest/gtest.h>

#include "base/DisplayColor.h"
#include "settings/ProfileSlots.h"
#include "state/SlotNumber.h"

using namespace qen;

// Page numbers run from 1 to ProfilePageCount. Only the system page may have no bindings. Each
// slot found must lie in 1..SettingsSlots, must not appear on a second page, and must stay outside
// the neverWritten set.
TEST(ProfileSlots, EveryPageOwnsDistinctSlots)
{
    std::set<int> seen;
    const std::set<int> neverWritten = {6, 26, 38, 63, 91, 170, 206};
    for (int page = 1; page <= ProfilePageCount; ++page) {
        SCOPED_TRACE(page);
        if (page == SystemPage) {
            EXPECT_TRUE(ProfilePageSlots(page).empty());
            continue;
        }
        EXPECT_FALSE(ProfilePageSlots(page).empty());
        for (const SlotBinding& b : ProfilePageSlots(page)) {
            const int slot = SlotNumber::Of(b.slot);
            EXPECT_GE(slot, 1);
            EXPECT_LE(slot, SettingsSlots);
            // std::set::insert returns false in second when an earlier page already claimed this
            // slot, so a slot shared by two pages fails here.
            EXPECT_TRUE(seen.insert(slot).second) << "slot " << slot << " on two pages";
            EXPECT_FALSE(neverWritten.count(slot)) << "slot " << slot;
            // A binding carries a button exactly when it is a colour slot, and a choice list
            // exactly when it is an index slot; either half missing fails.
            EXPECT_EQ(b.kind == SlotKind::Colour, b.button != nullptr);
            EXPECT_EQ(b.kind == SlotKind::Index, b.list != ChoiceList::None);
        }
    }
    // Fixed counts for pages 1, 6 and 8 catch a binding silently added or dropped, which the
    // distinctness checks alone would miss.
    EXPECT_EQ(ProfilePageSlots(1).size(), 19u);
    EXPECT_EQ(ProfilePageSlots(6).size(), 26u);
    EXPECT_EQ(ProfilePageSlots(8).size(), 22u);
}

TEST(ProfileSlots, ReadAndStoreNormaliseFlagsAndIndexes)
{
    ProfileRecord profile{};
    profile[timeview::RRIColour] = clMenu;     // system colour kept raw
    profile[timeview::NoBack] = 5;             // flag other than 0/1: unchecked
    profile[timeview::GradientVisible] = 1;    // checked
    profile[timeview::GradientDirection] = 99; // index beyond the direction list: no item
    profile[timeview::WiderPen] = -1;          // flag
    profile[timeview::Title] = 12345;          // no page writes it
    // ReadProfilePage returns one value per binding in the order of ProfilePageSlots(1), so
    // values[i] belongs to rows[i]; the switch singles out the seeded slots.
    const auto values = ReadProfilePage(profile, 1);
    const auto& rows = ProfilePageSlots(1);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(SlotNumber::Of(rows[i].slot));
        // Case labels must be constant expressions, so SlotNumber::Of has to be evaluable at
        // compile time on these slot names.
        switch (SlotNumber::Of(rows[i].slot)) {
        case SlotNumber::Of(timeview::RRIColour):
            EXPECT_EQ(values[i], clMenu);
            break;
        case SlotNumber::Of(timeview::NoBack):
            EXPECT_EQ(values[i], 0);
            break;
        case SlotNumber::Of(timeview::GradientVisible):
            EXPECT_EQ(values[i], 1);
            break;
        case SlotNumber::Of(timeview::GradientDirection):
            // -1 stands for "no item selected", as 99 is past the end of the direction list.
            EXPECT_EQ(values[i], -1);
            break;
        case SlotNumber::Of(timeview::WiderPen):
            // The seeded -1 is neither 0 nor 1, so the flag reads as unchecked.
            EXPECT_EQ(values[i], 0);
            break;
        default:
            break;
        }
    }
    // Storing writes the normalised values back: NoBack 5 becomes 0 and direction 99 becomes -1.
    // Title and another page's plotBack are outside page 1, so they stay as seeded.
    ProfileRecord stored = profile;
    StoreProfilePage(stored, 1, values);
    EXPECT_EQ(stored[timeview::NoBack], 0);
    EXPECT_EQ(stored[timeview::GradientDirection], -1);
    EXPECT_EQ(stored[timeview::RRIColour], clMenu);
    EXPECT_EQ(stored[timeview::Title], 12345);
    EXPECT_EQ(stored[segmented::Look.plotBack],
              profile[segmented::Look.plotBack]); // another page's slot
}

TEST(ProfileSlots, ValidDesktop)
{
    // An accepted profile number passes through unchanged; 0 and 7 both fall back to 1.
    EXPECT_EQ(ValidDesktop(3), 3);
    EXPECT_EQ(ValidDesktop(0), 1);
    EXPECT_EQ(ValidDesktop(7), 1);
}

TEST(Colours, RgbAndSystemColours)
{
    // Colour values keep red in bits 0-7, green in 8-15 and blue in 16-23, so RgbToColor(1, 2, 3)
    // packs to 0x030201.
    EXPECT_EQ(ColorToRgb(0x0000FF), (Rgb{255, 0, 0})); // red in the lowest byte
    EXPECT_EQ(ColorToRgb(0xFF0000), (Rgb{0, 0, 255}));
    EXPECT_EQ(RgbToColor(1, 2, 3), 0x030201u);
    // System colours are recognised by their high bits and resolve to concrete RGB: the window
    // colour to white, window text to black.
    EXPECT_TRUE(IsSystemColor(ColorSetting(clMenu)));
    EXPECT_FALSE(IsSystemColor(0x00FFFFFF));
    EXPECT_EQ(ColorToRgb(ColorSetting(clWindow)), (Rgb{255, 255, 255}));
    EXPECT_EQ(ColorToRgb(ColorSetting(clWindowText)), (Rgb{0, 0, 0}));
    // Both system-colour bases read alike.
    EXPECT_EQ(ColorToRgb(0xFF000005u), ColorToRgb(0x80000005u));
}
