/*
 * Keeps one replaceable pointer per platform layer, each starting at a Qt implementation held in a
 * function-local static; the accessors return whatever that pointer holds at the moment.
 * ScopedServices saves all six pointers when built, puts in each non-null layer it is given, and
 * puts every saved pointer back when destroyed. Nested scopes therefore restore the earlier layers
 * correctly only when they end in the reverse order of their creation.
 */
#include "platform/Services.h"

namespace qen::platform
{

namespace
{

// Each Interface and Impl pair gets its own static implementation and pointer; returning the
// pointer by reference lets ScopedServices overwrite it.
template <typename Interface, typename Impl> Interface*& Slot()
{
    static Impl impl;
    static Interface* current = &impl;
    return current;
}

Prompts*& promptsSlot()
{
    return Slot<Prompts, QtPrompts>();
}
FileDialogs*& fileDialogsSlot()
{
    return Slot<FileDialogs, QtFileDialogs>();
}
DialogRunner*& dialogRunnerSlot()
{
    return Slot<DialogRunner, QtDialogRunner>();
}
Launcher*& launcherSlot()
{
    return Slot<Launcher, QtLauncher>();
}
Sound*& soundSlot()
{
    return Slot<Sound, QtSound>();
}
Storage*& storageSlot()
{
    return Slot<Storage, QtStorage>();
}

} // namespace

Prompts& prompts()
{
    return *promptsSlot();
}
FileDialogs& fileDialogs()
{
    return *fileDialogsSlot();
}
DialogRunner& dialogRunner()
{
    return *dialogRunnerSlot();
}
Launcher& launcher()
{
    return *launcherSlot();
}
Sound& sound()
{
    return *soundSlot();
}
Storage& storage()
{
    return *storageSlot();
}

// The previous pointers are read in the initialiser list, before the body replaces any slot.
ScopedServices::ScopedServices(Prompts* p, FileDialogs* f, DialogRunner* d, Launcher* l, Sound* s,
                               Storage* st)
    : prevPrompts_(promptsSlot()), prevFileDialogs_(fileDialogsSlot()),
      prevDialogRunner_(dialogRunnerSlot()), prevLauncher_(launcherSlot()), prevSound_(soundSlot()),
      prevStorage_(storageSlot())
{
    if (p)
        promptsSlot() = p;
    if (f)
        fileDialogsSlot() = f;
    if (d)
        dialogRunnerSlot() = d;
    if (l)
        launcherSlot() = l;
    if (s)
        soundSlot() = s;
    if (st)
        storageSlot() = st;
}

ScopedServices::~ScopedServices()
{
    // All six slots are restored, including those the constructor left unchanged.
    promptsSlot() = prevPrompts_;
    fileDialogsSlot() = prevFileDialogs_;
    dialogRunnerSlot() = prevDialogRunner_;
    launcherSlot() = prevLauncher_;
    soundSlot() = prevSound_;
    storageSlot() = prevStorage_;
}

} // namespace qen::platform
