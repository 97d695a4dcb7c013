/*
 * Keeps each window choice tied to the variable the window computes with, to an optional settings
 * slot, and to the Qt controls that show it. Choices are owned through unique_ptr, so the Choice
 * references handed out and the `this` captured by control handlers stay valid as the list grows.
 * Values move between variables and slots in two directions: Load reads them from the slots, while
 * Store, Set and user changes write them to the slots. After each of these, ShowControls and
 * ShowIndicators bring the controls back in line with the values. All signal connections use
 * receiver_ as their context, so they end when this object is destroyed.
 */
#include "window/WindowChoices.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QSpinBox>

#include "settings/ProfileSlots.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"

namespace qen
{

WindowChoices::WindowChoices() : receiver_(std::make_unique<QObject>()) {}
WindowChoices::~WindowChoices() = default;

WindowChoices::Choice& WindowChoices::Add()
{
    choices_.push_back(std::make_unique<Choice>());
    choices_.back()->owner_ = this;
    return *choices_.back();
}

WindowChoices::Choice& WindowChoices::AddFlag(bool& value, FlagRead read)
{
    Choice& c = Add();
    c.flag_ = &value;
    // The FlagRead decides how a slot value becomes a flag. With One, only 1 reads as on; with
    // NonZero, any value other than 0 does. Example: a slot holding 2 reads as off with One and on
    // with NonZero.
    c.read_ = read == FlagRead::One ? ReadValue([](int64_t v) { return v == 1 ? 1 : 0; })
                                    : ReadValue([](int64_t v) { return v != 0 ? 1 : 0; });
    return c;
}

WindowChoices::Choice& WindowChoices::Flag(bool& value)
{
    Choice& c = Add();
    // No read function and no bound slot, so Read and Write do nothing for this choice and read_
    // is never called.
    c.flag_ = &value;
    return c;
}

WindowChoices::Choice& WindowChoices::AddValue(int& value, ReadValue read)
{
    Choice& c = Add();
    c.value_ = &value;
    c.read_ = std::move(read);
    return c;
}

void WindowChoices::Indicator(QAction* action, std::function<bool()> checked)
{
    indicators_.push_back({action, std::move(checked)});
}

void WindowChoices::Load()
{
    for (auto& c : choices_)
        c->Read();
    ShowAll();
}

void WindowChoices::Store()
{
    // A choice marked WrittenOnChange keeps whatever its slot holds.
    for (auto& c : choices_)
        if (c->storeWrites_)
            c->Write();
    ShowAll();
}

void WindowChoices::ShowAll()
{
    for (auto& c : choices_)
        c->ShowControls();
    ShowIndicators();
}

void WindowChoices::ShowIndicators()
{
    for (const Indication& i : indicators_)
        i.action->setChecked(i.checked());
}

// Compares addresses, so a variable is found only if it was registered, and the first choice
// registered for it wins.
WindowChoices::Choice* WindowChoices::Find(const void* value)
{
    for (auto& c : choices_)
        if (static_cast<const void*>(c->flag_) == value ||
            static_cast<const void*>(c->value_) == value)
            return c.get();
    return nullptr;
}

void WindowChoices::Set(int& value, int v)
{
    value = v;
    // An unregistered variable is only assigned. The choice's changed_ is not run here, unlike in
    // UserSet.
    if (Choice* c = Find(&value)) {
        c->Write();
        c->ShowControls();
        ShowIndicators();
    }
}

void WindowChoices::Set(bool& value, bool v)
{
    value = v;
    if (Choice* c = Find(&value)) {
        c->Write();
        c->ShowControls();
        ShowIndicators();
    }
}

WindowChoices::ReadValue WindowChoices::Raw()
{
    return [](int64_t v) { return int(v); };
}

WindowChoices::ReadValue WindowChoices::Clamped(int lo, int hi)
{
    // The value is clamped as int64_t before narrowing, so large slot values cannot wrap. Example:
    // Clamped(1, 5) reads 9 as 5 and -3 as 1.
    return [lo, hi](int64_t v) { return int(std::clamp<int64_t>(v, lo, hi)); };
}

// ---- One choice

int WindowChoices::Choice::Get() const
{
    // A flag reads as 0 or 1, so it compares directly with a Mark's value.
    return flag_ ? (*flag_ ? 1 : 0) : *value_;
}

void WindowChoices::Choice::Put(int v)
{
    if (flag_)
        *flag_ = v != 0;
    else
        *value_ = v;
}

void WindowChoices::Choice::Bind(const CommonSlot& slot)
{
    record_ = SlotRecord::Common;
    common_ = slot;
}

void WindowChoices::Choice::Bind(const ProfileSlot& slot)
{
    record_ = SlotRecord::Profile;
    profile_ = slot;
}

bool WindowChoices::Choice::HasSlot() const
{
    return !(record_ == SlotRecord::Profile ? profile_.IsNone() : common_.IsNone());
}

int64_t& WindowChoices::Choice::Slot() const
{
    // The profile is looked up at each call, so after a profile switch the next Load reads the
    // newly current profile.
    if (record_ == SlotRecord::Profile)
        return DesktopSettings[ValidDesktop(CurrentDesktop)][profile_];
    return CommonSettings[common_];
}

void WindowChoices::Choice::Read()
{
    if (HasSlot())
        Put(read_(Slot()));
}

void WindowChoices::Choice::Write() const
{
    if (HasSlot())
        Slot() = Get();
}

void WindowChoices::Choice::ShowControls()
{
    // The previous state is restored at the end so that a nested call does not clear the flag
    // early. While the flag is set, the spin box handler ignores the valueChanged that setValue
    // emits.
    const bool was = owner_->showing_;
    owner_->showing_ = true;
    const int v = Get();
    // The unchecked first: an auto-exclusive button keeps its check until
    // another of its group takes it.
    for (bool on : {false, true})
        for (const Mark& m : marks_) {
            if ((m.value == v) != on)
                continue;
            if (m.action)
                m.action->setChecked(on);
            if (m.button)
                m.button->setChecked(on);
        }
    // Combo item k stands for first + k. Example: with first 1, the value 3 selects index 2.
    if (combo_)
        combo_->setCurrentIndex(v - comboFirst_);
    if (spin_)
        spin_->setValue(v);
    owner_->showing_ = was;
}

void WindowChoices::Choice::UserSet(int v)
{
    // changed_ runs last, so a redraw sees the value, its slot and every control already updated.
    Put(v);
    Write();
    ShowControls();
    owner_->ShowIndicators();
    if (changed_)
        changed_();
}

WindowChoices::Choice& WindowChoices::Choice::Action(QAction* action, int value)
{
    marks_.push_back({action, nullptr, value});
    // For a flag, the item's new check is compared with what its value means. A value-1 item that
    // is now checked gives 1, a value-0 (off) item that is now checked gives 0, and an unchecked
    // value-1 item gives 0.
    QObject::connect(action, &QAction::triggered, owner_->receiver_.get(),
                     [this, value](bool checked) {
                         // A flag's item says on or off by its check; an item of a value
                         // stands for its value.
                         UserSet(flag_ ? int(checked == (value != 0)) : value);
                     });
    return *this;
}

WindowChoices::Choice& WindowChoices::Choice::Button(QAbstractButton* button, int value)
{
    marks_.push_back({nullptr, button, value});
    QObject::connect(
        button, &QAbstractButton::clicked, owner_->receiver_.get(),
        [this, value](bool checked) { UserSet(flag_ ? int(checked == (value != 0)) : value); });
    return *this;
}

WindowChoices::Choice& WindowChoices::Choice::Combo(QComboBox* combo, int first)
{
    combo_ = combo;
    comboFirst_ = first;
    // activated is emitted only for the user's choice, not for setCurrentIndex, so unlike the spin
    // box, no showing_ guard is needed here.
    QObject::connect(combo, &QComboBox::activated, owner_->receiver_.get(),
                     [this, first](int index) { UserSet(first + index); });
    return *this;
}

WindowChoices::Choice& WindowChoices::Choice::Spin(QSpinBox* spin)
{
    spin_ = spin;
    QObject::connect(spin, &QSpinBox::valueChanged, owner_->receiver_.get(), [this](int v) {
        if (!owner_->showing_)
            UserSet(v);
    });
    return *this;
}

WindowChoices::Choice& WindowChoices::Choice::OnChange(std::function<void()> changed)
{
    changed_ = std::move(changed);
    return *this;
}

WindowChoices::Choice& WindowChoices::Choice::WrittenOnChange()
{
    // Store skips this choice, so its slot changes only through UserSet or Set.
    storeWrites_ = false;
    return *this;
}

} // namespace qen
