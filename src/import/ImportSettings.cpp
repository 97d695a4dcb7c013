#include "import/ImportSettings.h"

#include <cmath>

#include "base/NumText.h"

namespace qen::convert
{

void SettingsSections::WriteInteger(const std::string& section, const std::string& key,
                                    int64_t value)
{
    WriteString(section, key, std::to_string(value));
}

void SettingsSections::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

namespace
{

template <typename T>
void ReadIntKey(SettingsSections& ini, const std::string& section, const char* key, T& field,
                int64_t lo, int64_t hi)
{
    const auto text = ini.ReadString(section, key);
    if (!text)
        return;
    const auto v = TryParseInteger(*text);
    if (v && *v >= lo && *v <= hi)
        field = static_cast<T>(*v);
}

} // namespace

void LoadImportSettings(SettingsSections& ini, const std::string& section, TImportSettings& s)
{
    ReadIntKey(ini, section, KeyOffset, s.Offset, 0, 1000000);
    ReadIntKey(ini, section, KeyRRIColumn, s.ColRRI, 0, 255);
    ReadIntKey(ini, section, KeySBPColumn, s.ColSBP, 0, 255);
    ReadIntKey(ini, section, KeyMBPColumn, s.ColMBP, 0, 255);
    ReadIntKey(ini, section, KeyDBPColumn, s.ColDBP, 0, 255);
    ReadIntKey(ini, section, KeyEcgFormat, s.EcgFormat, 0, 2);
    if (const auto text = ini.ReadString(section, KeyMBP))
        s.MBPRecorded = TryParseInteger(*text) == 1;
    if (const auto text = ini.ReadString(section, KeyGain)) {
        const double g = ParseFloat(*text);
        s.Gain = (std::isfinite(g) && g > 0) ? g : 1.0;
    }
}

void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s, std::initializer_list<SettingsKey> keys)
{
    for (const SettingsKey k : keys) {
        switch (k) {
        case SettingsKey::Offset:
            ini.WriteInteger(section, KeyOffset, s.Offset);
            break;
        case SettingsKey::RRIColumn:
            ini.WriteInteger(section, KeyRRIColumn, s.ColRRI);
            break;
        case SettingsKey::SBPColumn:
            ini.WriteInteger(section, KeySBPColumn, s.ColSBP);
            break;
        case SettingsKey::MBPColumn:
            ini.WriteInteger(section, KeyMBPColumn, s.ColMBP);
            break;
        case SettingsKey::DBPColumn:
            ini.WriteInteger(section, KeyDBPColumn, s.ColDBP);
            break;
        case SettingsKey::MarkersColumn:
            ini.WriteInteger(section, KeyMarkersColumn, s.ColMarkers);
            break;
        case SettingsKey::Gain:
            // Locale-free, so the file reads back the same under any locale.
            ini.WriteString(section, KeyGain, SettingText(s.Gain));
            break;
        case SettingsKey::EcgFormat:
            ini.WriteInteger(section, KeyEcgFormat, s.EcgFormat);
            break;
        case SettingsKey::ShowMarkers:
            ini.WriteBool(section, KeyShowMarkers, s.ShowMarkers);
            break;
        case SettingsKey::MBP:
            ini.WriteBool(section, KeyMBP, s.MBPRecorded);
            break;
        }
    }
}

void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s)
{
    using K = SettingsKey;
    StoreImportSettings(ini, section, s,
                        {K::Offset, K::RRIColumn, K::SBPColumn, K::MBPColumn, K::DBPColumn, K::Gain,
                         K::EcgFormat, K::MBP});
}

std::string SettingText(double v)
{
    return FormatGeneral(v, '.');
}

} // namespace qen::convert
