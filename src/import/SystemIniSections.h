#pragma once
// The converters' sections of the system settings file, read and written
// through the program's one INI document.
#include "base/IniDocument.h"
#include "import/ImportSettings.h"

namespace qen::convert
{

class SystemIniSections final : public SettingsSections
{
  public:
    explicit SystemIniSections(IniDocument& ini) : ini_(ini) {}
    std::optional<std::string> ReadString(const std::string& section,
                                          const std::string& key) override;
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& text) override;

  private:
    IniDocument& ini_;
};

} // namespace qen::convert
