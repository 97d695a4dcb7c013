#pragma once
// A window's choices, each declared once: the value the window computes
// with, the settings slot that keeps it and the controls that show it
// (menu items, buttons, a combo box, a spin box). The window family holds
// each window's choices as FamilyChoices, and only it loads and stores
// them: Load() reads every value from its slot before the window computes
// (and again after a profile command); Store() writes every slot after it
// has shown its results; both check every control from the values. A
// window reaches them as WindowChoices, which cannot load or store. A user's
// change through a control sets the value, writes its slot, brings the
// choice's other controls in line and then runs its OnChange (usually the
// window's redraw). Controls are set without running their handlers again.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/DataTypes.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QObject;
class QSpinBox;

namespace qen
{

class WindowChoices
{
  public:
    // How a value is read from its slot.
    using ReadValue = std::function<int(int64_t)>;
    // A flag is on when its slot is not 0, or only when it is 1.
    enum class FlagRead { NonZero, One };

    class Choice
    {
      public:
        // A menu item or button that is checked when the choice holds `value`
        // (for a flag: 1 on, 0 off); triggering it sets that value (a flag's
        // item or button sets what its check now says).
        Choice& Action(QAction* action, int value = 1);
        Choice& Button(QAbstractButton* button, int value = 1);
        // A combo box whose item k shows the value first + k.
        Choice& Combo(QComboBox* combo, int first = 0);
        // A spin box showing the value.
        Choice& Spin(QSpinBox* spin);
        // Run after the user changed the choice (value and slot already set).
        Choice& OnChange(std::function<void()> changed);
        // Store() leaves the slot alone: it is written only when the user
        // changes the choice (a hand-edited value the read replaces stays).
        Choice& WrittenOnChange();

      private:
        friend class WindowChoices;
        struct Mark {
            QAction* action = nullptr;
            QAbstractButton* button = nullptr;
            int value = 1;
        };
        int64_t& Slot() const;
        int Get() const;
        void Put(int v);
        void Read();
        void Write() const;
        void ShowControls();
        void UserSet(int v);

        void Bind(const CommonSlot& slot);
        void Bind(const ProfileSlot& slot);
        bool HasSlot() const;

        WindowChoices* owner_ = nullptr;
        bool* flag_ = nullptr;
        int* value_ = nullptr;
        // The slot: in CommonSettings, or in the current display profile;
        // none when both are index 0.
        SlotRecord record_ = SlotRecord::Common;
        CommonSlot common_{};
        ProfileSlot profile_{};
        ReadValue read_;
        std::vector<Mark> marks_;
        QComboBox* combo_ = nullptr;
        int comboFirst_ = 0;
        QSpinBox* spin_ = nullptr;
        std::function<void()> changed_;
        bool storeWrites_ = true;
    };

    WindowChoices(const WindowChoices&) = delete;
    WindowChoices& operator=(const WindowChoices&) = delete;

    // A choice kept in a slot of CommonSettings, or of the current display
    // profile (read again from the profile in use at every Load).
    template <SlotRecord R>
    Choice& Flag(bool& value, const SettingSlot<R>& slot, FlagRead read = FlagRead::NonZero)
    {
        Choice& c = AddFlag(value, read);
        c.Bind(slot);
        return c;
    }
    template <SlotRecord R>
    Choice& Value(int& value, const SettingSlot<R>& slot, ReadValue read = Raw())
    {
        Choice& c = AddValue(value, std::move(read));
        c.Bind(slot);
        return c;
    }
    // A flag kept in no slot, only shown by its controls.
    Choice& Flag(bool& value);
    // A menu item whose check shows a state of several choices (Bar, Line,
    // Both, None of two flags); Store() sets it.
    void Indicator(QAction* action, std::function<bool()> checked);

    // A value set by the window (a dialog's answer, a menu item that sets
    // two choices): its slot and controls follow, OnChange does not run.
    void Set(int& value, int v);
    void Set(bool& value, bool v);

    // Reads: the slot as it is; limited to lo..hi; the slot's fallback when
    // its value is outside its checked range.
    static ReadValue Raw();
    static ReadValue Clamped(int lo, int hi);
    template <SlotRecord R> static ReadValue Checked(const SettingSlot<R>& slot)
    {
        return [slot](int64_t v) {
            return int(!slot.checked || (v >= slot.min && v <= slot.max) ? v : slot.fallback);
        };
    }

  protected:
    // Made only as FamilyChoices.
    WindowChoices();
    ~WindowChoices();
    // Every value from its slot, and every control from its value.
    void Load();
    // Every slot from its value (but those written on change) and every
    // control from its value.
    void Store();

  private:
    Choice& Add();
    Choice& AddFlag(bool& value, FlagRead read);
    Choice& AddValue(int& value, ReadValue read);
    void ShowAll();
    void ShowIndicators();
    Choice* Find(const void* value);

    std::vector<std::unique_ptr<Choice>> choices_;
    struct Indication {
        QAction* action;
        std::function<bool()> checked;
    };
    std::vector<Indication> indicators_;
    bool showing_ = false; // controls are being set: their signals are ours
    // The receiver of the controls' signals: they stop with the binding.
    std::unique_ptr<QObject> receiver_;
};

// The choices as the window family holds them: the one place they are
// loaded and stored (a window that named this class to do it itself would
// take the life cycle from the family; scripts/check-shape refuses it).
class FamilyChoices final : public WindowChoices
{
  public:
    FamilyChoices() = default;
    using WindowChoices::Load;
    using WindowChoices::Store;
};

} // namespace qen
