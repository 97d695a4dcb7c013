#pragma once
// The converters' sections of the system settings file: one table of the
// keys each section holds, and the writing of a section. Start-up reads the
// sections with the same table (settings/SystemSettings.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// The key as the file spells it.
const char* KeyName(SettingsKey key);

// The formats whose converters keep their settings in a section.
enum class ImportFormat { Excel, Finometer, Chart, Text, Nexfin };

// The sections, as the file spells them. The System command writes the
// file extensions into the Finometer and Text sections too.
inline constexpr const char* ExcelSection = "CSV Format";
inline constexpr const char* FinometerSection = "Finometer Format";
inline constexpr const char* ChartSection = "Chart Format";
inline constexpr const char* TextSection = "Text Format";
inline constexpr const char* NexfinSection = "Nexfin Format";

// Column numbers are bytes: the highest column a grid dialog can name.
inline constexpr int MaxColumnNumber = 255;

struct ImportSection {
    ImportFormat format;
    const char* name;
    // The keys of the section, in the order a conversion writes them.
    std::vector<SettingsKey> keys;
    // 0: the columns are numbers of the file's columns, 1..MaxColumnNumber
    // (the grid dialog); otherwise the items of the dialog's lists,
    // 0..listItems-1, the MBP list 0..mbpListItems-1.
    int listItems = 0;
    int mbpListItems = 0;
    // The shipped template's columns and offset, taken at start-up for one
    // that does not fit its key (a gain that does not fit reads as 1, an ECG
    // format as 0, a Boolean keeps its value).
    TImportSettings defaults;
};

const ImportSection& Section(ImportFormat format);
// Every section, in the order of the file.
const std::vector<ImportSection>& ImportSections();

// The values a column key of the section takes.
struct ColumnRange {
    int lo = 0, hi = 0;
};
ColumnRange ColumnRangeOf(const ImportSection& section, SettingsKey key);

// The record's field of a column key; nullptr for a key that is no column.
uint8_t* ColumnField(TImportSettings& s, SettingsKey key);
const uint8_t* ColumnField(const TImportSettings& s, SettingsKey key);

// Writes the section's keys in its order, after a converter's checks passed.
void StoreImportSettings(SettingsSections& ini, ImportFormat format, const TImportSettings& s);

// Text of a number in the general format with "." (settings values).
std::string SettingText(double v);

} // namespace qen::convert
