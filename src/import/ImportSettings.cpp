/*
 * Describes, for each import format, which keys its section of the settings file holds, how its
 * column selectors are numbered and what its default settings are, and writes a format's settings
 * back through SettingsSections. StoreImportSettings walks the section's key list: ColumnField
 * hands back a pointer for the five column keys, and the other keys are written case by case. Only
 * the keys listed for a format are written, so Chart never writes an MBP or Markers column.
 */
#include "import/ImportSettings.h"

#include "base/NumText.h"
#include "import/ChartConvert.h"
#include "import/TextConvert.h"

namespace qen::convert
{

void SettingsSections::WriteInteger(const std::string& section, const std::string& key,
                                    int64_t value)
{
    WriteString(section, key, std::to_string(value));
}

// Booleans go out as 1 and 0 through the same WriteString as every other value.
void SettingsSections::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

const char* KeyName(SettingsKey key)
{
    switch (key) {
    case SettingsKey::Offset:
        return "offset";
    case SettingsKey::RRIColumn:
        return "RRI column";
    case SettingsKey::SBPColumn:
        return "SBP column";
    case SettingsKey::MBPColumn:
        return "MBP column";
    case SettingsKey::DBPColumn:
        return "DBP column";
    case SettingsKey::MarkersColumn:
        return "Markers column";
    case SettingsKey::Gain:
        return "gain";
    case SettingsKey::EcgFormat:
        return "ECG format";
    case SettingsKey::ShowMarkers:
        return "show markers";
    case SettingsKey::MBP:
        return "MBP";
    }
    // Reached only for a value outside the enumerators, and it gives an empty key name.
    return "";
}

namespace
{

// The argument order is RRI, SBP, MBP, DBP, Markers, offset, which differs from the key order in
// the table. The Finometer row Defaults(5, 2, 4, 3, 10, 1) puts SBP in column 2, DBP in 3, MBP in
// 4 and ECG in 5.
TImportSettings Defaults(int rri, int sbp, int mbp, int dbp, int markers, int offset)
{
    TImportSettings d;
    d.ColRRI = static_cast<uint8_t>(rri);
    d.ColSBP = static_cast<uint8_t>(sbp);
    d.ColMBP = static_cast<uint8_t>(mbp);
    d.ColDBP = static_cast<uint8_t>(dbp);
    d.ColMarkers = static_cast<uint8_t>(markers);
    d.Offset = offset;
    return d;
}

} // namespace

const std::vector<ImportSection>& ImportSections()
{
    using K = SettingsKey;
    // Built once on first use. The two numbers are the item counts of the column lists and of the
    // MBP list; 0 means the columns are plain numbers.
    static const std::vector<ImportSection> sections = {
        {ImportFormat::Excel,
         ExcelSection,
         {K::Offset, K::RRIColumn, K::SBPColumn, K::MBPColumn, K::DBPColumn, K::Gain, K::EcgFormat,
          K::MBP},
         0,
         0,
         Defaults(2, 3, 4, 5, 0, 1)},
        {ImportFormat::Finometer,
         FinometerSection,
         {K::Offset, K::RRIColumn, K::SBPColumn, K::MBPColumn, K::DBPColumn, K::MarkersColumn,
          K::Gain, K::EcgFormat, K::ShowMarkers, K::MBP},
         0,
         0,
         Defaults(5, 2, 4, 3, 10, 1)},
        {ImportFormat::Chart,
         ChartSection,
         {K::Offset, K::RRIColumn, K::SBPColumn, K::DBPColumn, K::Gain, K::EcgFormat},
         ChartColumnItems,
         ChartColumnItems,
         Defaults(2, 3, 0, 4, 0, 1)},
        // The MBP list ends with "CALCULATED".
        {ImportFormat::Text,
         TextSection,
         {K::Offset, K::RRIColumn, K::SBPColumn, K::MBPColumn, K::DBPColumn, K::Gain, K::EcgFormat},
         TextColumnItems,
         TextMbpCalculated + 1,
         Defaults(1, 2, 3, 4, 0, 0)},
        {ImportFormat::Nexfin,
         NexfinSection,
         {K::Offset, K::RRIColumn, K::SBPColumn, K::MBPColumn, K::DBPColumn, K::Gain, K::EcgFormat,
          K::MBP},
         0,
         0,
         Defaults(2, 3, 5, 4, 0, 1)},
    };
    return sections;
}

const ImportSection& Section(ImportFormat format)
{
    for (const ImportSection& section : ImportSections())
        if (section.format == format)
            return section;
    // A format with no section gets the first one, Excel's, instead of an error.
    return ImportSections().front();
}

ColumnRange ColumnRangeOf(const ImportSection& section, SettingsKey key)
{
    // Excel's columns range over 1..MaxColumnNumber. Text's MBP list spans 0..TextMbpCalculated,
    // one item more than its other lists.
    if (section.listItems == 0)
        return {1, MaxColumnNumber};
    const int items = key == SettingsKey::MBPColumn ? section.mbpListItems : section.listItems;
    return {0, items - 1};
}

namespace
{

// One template serves both const and non-const settings. Any key that is not a column gives
// nullptr, which StoreImportSettings uses to tell columns from the other keys.
template <typename Record> auto ColumnOf(Record& s, SettingsKey key) -> decltype(&s.ColRRI)
{
    switch (key) {
    case SettingsKey::RRIColumn:
        return &s.ColRRI;
    case SettingsKey::SBPColumn:
        return &s.ColSBP;
    case SettingsKey::MBPColumn:
        return &s.ColMBP;
    case SettingsKey::DBPColumn:
        return &s.ColDBP;
    case SettingsKey::MarkersColumn:
        return &s.ColMarkers;
    default:
        return nullptr;
    }
}

} // namespace

uint8_t* ColumnField(TImportSettings& s, SettingsKey key)
{
    return ColumnOf(s, key);
}

const uint8_t* ColumnField(const TImportSettings& s, SettingsKey key)
{
    return ColumnOf(s, key);
}

void StoreImportSettings(SettingsSections& ini, ImportFormat format, const TImportSettings& s)
{
    const ImportSection& section = Section(format);
    for (const SettingsKey k : section.keys) {
        const char* key = KeyName(k);
        if (const uint8_t* column = ColumnField(s, k)) {
            ini.WriteInteger(section.name, key, *column);
            continue;
        }
        switch (k) {
        case SettingsKey::Offset:
            ini.WriteInteger(section.name, key, s.Offset);
            break;
        case SettingsKey::Gain:
            // Locale-free, so the file reads back the same under any locale.
            ini.WriteString(section.name, key, SettingText(s.Gain));
            break;
        case SettingsKey::EcgFormat:
            ini.WriteInteger(section.name, key, s.EcgFormat);
            break;
        case SettingsKey::ShowMarkers:
            ini.WriteBool(section.name, key, s.ShowMarkers);
            break;
        case SettingsKey::MBP:
            ini.WriteBool(section.name, key, s.MBPRecorded);
            break;
        default:
            break;
        }
    }
}

std::string SettingText(double v)
{
    return FormatGeneral(v, '.');
}

} // namespace qen::convert
