#pragma once
// A settings slot's number, for what reads or writes a whole settings file
// by number (settings/SettingsFiles.cpp) and for the slot table's own
// checks (state/SettingsSlots.cpp); all other code names the slot
// (scripts/check-shape allows this header nowhere else).
#include "model/DataTypes.h"

namespace qen
{

struct SlotNumber {
    template <SlotRecord R> static constexpr int Of(const SettingSlot<R>& slot)
    {
        return slot.index_;
    }
};

} // namespace qen
