#pragma once
// The platform layers in use. The program uses the Qt implementations;
// a test installs doubles with ScopedServices.
#include <memory>

#include "platform/FileDialogs.h"
#include "platform/Prompts.h"
#include "platform/System.h"

namespace qen::platform
{

Prompts& prompts();
FileDialogs& fileDialogs();
DialogRunner& dialogRunner();
Launcher& launcher();
Sound& sound();
Storage& storage();

// Replaces layers for the lifetime of the object; null keeps the current one.
class ScopedServices
{
  public:
    ScopedServices(Prompts* p = nullptr, FileDialogs* f = nullptr, DialogRunner* d = nullptr,
                   Launcher* l = nullptr, Sound* s = nullptr, Storage* st = nullptr);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

  private:
    Prompts* prevPrompts_;
    FileDialogs* prevFileDialogs_;
    DialogRunner* prevDialogRunner_;
    Launcher* prevLauncher_;
    Sound* prevSound_;
    Storage* prevStorage_;
};

} // namespace qen::platform
