#pragma once
// The column settings of a format in its section of the system settings file.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "model/DataTypes.h"

namespace qen::convert
{

// The sections of the system settings file, as a key-value store. Writes stay
// in memory; when they reach the file is the owner's business.
class SettingsSections
{
  public:
    virtual ~SettingsSections() = default;
    virtual std::optional<std::string> ReadString(const std::string& section,
                                                  const std::string& key) = 0;
    virtual void WriteString(const std::string& section, const std::string& key,
                             const std::string& text) = 0;
    virtual void WriteInteger(const std::string& section, const std::string& key, int64_t value);
    // Stored as "1" or "0".
    virtual void WriteBool(const std::string& section, const std::string& key, bool value);
};

// Keys of a converter's section.
inline constexpr const char* KeyOffset = "offset";
inline constexpr const char* KeyRRIColumn = "RRI column";
inline constexpr const char* KeySBPColumn = "SBP column";
inline constexpr const char* KeyMBPColumn = "MBP column";
inline constexpr const char* KeyDBPColumn = "DBP column";
inline constexpr const char* KeyMarkersColumn = "Markers column";
inline constexpr const char* KeyGain = "gain";
inline constexpr const char* KeyEcgFormat = "ECG format";
inline constexpr const char* KeyShowMarkers = "show markers";
inline constexpr const char* KeyMBP = "MBP";

// The fields a converter stores, each under its key.
enum class SettingsKey {
    Offset,
    RRIColumn,
    SBPColumn,
    MBPColumn,
    DBPColumn,
    MarkersColumn,
    Gain,
    EcgFormat,
    ShowMarkers,
    MBP
};

// Loads a record from every key of its section. A missing key, or a value
// outside its field's range, keeps what the record held; a gain that is not
// a positive number reads as 1.
void LoadImportSettings(SettingsSections& ini, const std::string& section, TImportSettings& s);
// Writes the given fields in the given order, after a converter's checks passed.
void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s, std::initializer_list<SettingsKey> keys);
// The keys of the two CSV formats.
void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s);

// Text of a number in the general format with "." (settings values).
std::string SettingText(double v);

} // namespace qen::convert
