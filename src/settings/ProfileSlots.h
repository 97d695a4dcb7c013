#pragma once
// Slot map of the display-profile dialog: which control of which page holds
// which slot of a profile. Filling a page from a profile and storing it back
// are one loop over this table.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/SettingsSlots.h"
#include "state/Variable.h"

namespace qen
{

enum class SlotKind { Colour, Flag, Index };
enum class ChoiceList { None, Direction, Pattern };

struct SlotBinding {
    // A row is made from a profile slot: a common slot has no place here.
    constexpr SlotBinding(const ProfileSlot& s, SlotKind k, const char* edit, const char* colour,
                          const char* text, ChoiceList items = ChoiceList::None)
        : slot(s), kind(k), control(edit), button(colour), caption(text), list(items)
    {
    }
    ProfileSlot slot; // a slot named in state/SettingsSlots.h
    SlotKind kind;
    const char* control; // colour edit, check box or combo box
    const char* button;  // the colour button (colour rows only)
    const char* caption; // button or check-box caption; combo label
    ChoiceList list = ChoiceList::None;
};

constexpr int ProfilePageCount = 9;
constexpr int SystemPage = 4;

// Page captions 1..9.
std::string_view ProfilePageTitle(int page);
// The rows of a page (empty for the System page and for pages outside 1..9).
std::span<const SlotBinding> ProfilePageSlots(int page);

std::span<const char* const> DirectionItems();
std::span<const char* const> PatternItems();
std::span<const char* const> ListItems(ChoiceList list);

// The row of a page that holds a slot; null when the page has none.
const SlotBinding* FindSlot(int page, const ProfileSlot& slot);

// What a control shows for a slot value: a flag is checked only for exactly
// 1; an index outside its list shows no item (-1); a colour is kept raw.
int64_t ControlValueFromSlot(const SlotBinding& b, int64_t slot);

// Reads a page of a profile into control values, in table order.
std::vector<int64_t> ReadProfilePage(const ProfileRecord& profile, int page);
// Stores control values (table order) into a profile; only that page's slots change.
void StoreProfilePage(ProfileRecord& profile, int page, std::span<const int64_t> values);

// A CurrentDesktop usable as an index (1..3); anything else reads as Standard.
uint8_t ValidDesktop(int64_t desktop);

} // namespace qen
