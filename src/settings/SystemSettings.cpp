/*
 * Reads the system settings file into program-wide variables and writes it back.
 * ReadSystemSettings installs the file from its template when it is absent, keeps the raw lines
 * for SystemCfgText and parses the text into SystemIni. ReadSystemKeys then copies each key into
 * its variable through KeyReader, which enforces ranges, falls back on defaults and counts
 * unusable values for one BadValues entry. Folders are stored relative to ProgramDir by
 * StoredFolder and resolved by FolderFromSetting. WriteSystemCfg rewrites the raw text with only
 * the SaveSettings line changed, while StoreSystemPage and StoreShutdownSettings update SystemIni,
 * which SaveSystemIni writes.
 */
#include "settings/SystemSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "base/CompilerQuirks.h"
#include "base/FileIO.h"
#include "base/NumText.h"
#include "base/StrCon.h"
#include "import/EcgIntervals.h"
#include "model/Bands.h"
#include "settings/ProgramFolder.h"

namespace qen
{

namespace
{

constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t Int32Min = std::numeric_limits<int32_t>::min();

// Wraps one parsed document and counts values that were present but unusable; absent keys are
// never counted.
class KeyReader
{
  public:
    explicit KeyReader(const IniDocument& ini) : ini_(ini) {}
    int Bad() const { return bad_; }

    template <typename T>
    void Integer(const char* section, const char* key, T& var, int64_t lo, int64_t hi, T fallback)
    {
        // A present key must parse and lie in lo..hi, otherwise the fallback is taken and counted.
        // An absent key keeps the current value, unless that value is out of range, which resets
        // it without counting.
        if (auto text = ini_.Value(section, key)) {
            auto n = TryParseInteger(*text);
            if (n && *n >= lo && *n <= hi) {
                var = static_cast<T>(*n);
                return;
            }
            ++bad_;
            var = fallback;
            return;
        }
        const auto current = static_cast<int64_t>(var);
        if (current < lo || current > hi)
            var = fallback;
    }

    void Boolean(const char* section, const char* key, bool& var)
    {
        auto text = ini_.Value(section, key);
        if (!text)
            return;
        // An integer reads as true when non-zero, so "2" is true; otherwise only true and false,
        // compared through SameName, are accepted, and anything else leaves var unchanged and is
        // counted.
        if (auto n = TryParseInteger(*text)) {
            var = *n != 0;
        } else if (SameName(*text, "true") || SameName(*text, "false")) {
            var = SameName(*text, "true");
        } else {
            ++bad_;
        }
    }

    void Text(const char* section, const char* key, std::string& var)
    {
        if (auto text = ini_.Value(section, key))
            var = *text;
    }

    void Extension(const char* section, const char* key, std::string& var, const char* fallback)
    {
        // A present value that cleans to nothing is counted and replaced by fallback; with the key
        // absent, the current value still passes through CleanExtension so it has the same form.
        if (auto text = ini_.Value(section, key)) {
            const std::string clean = CleanExtension(*text, "");
            if (clean.empty())
                ++bad_;
            var = clean.empty() ? fallback : clean;
            return;
        }
        var = CleanExtension(var, fallback);
    }

    // A missing, unreadable or non-positive gain reads as 1.
    void Gain(const char* section, const char* key, double& var)
    {
        // Reset before reading, so an absent key also gives 1 rather than an earlier gain.
        var = 1.0;
        auto text = ini_.Value(section, key);
        if (!text)
            return;
        double v = 0;
        if (TryParseDecimal(*text, v) && std::isfinite(v) && v > 0)
            var = v;
        else
            ++bad_;
    }

    // A band limit in Hz; nothing when missing or unusable.
    std::optional<double> Limit(const char* key)
    {
        auto text = ini_.Value(syskey::FreqLimitsSection, key);
        if (!text)
            return std::nullopt;
        double v = 0;
        // Zero is allowed for a limit, unlike a gain; NaN and infinity count as bad.
        if (TryParseDecimal(*text, v) && std::isfinite(v) && v >= 0)
            return v;
        ++bad_;
        return std::nullopt;
    }

    void CountBad() { ++bad_; }

  private:
    const IniDocument& ini_;
    int bad_ = 0;
};

// The keys of a converter's section, by its row of the converters' table.
void ReadImport(KeyReader& r, convert::ImportFormat format, TImportSettings& s)
{
    using convert::SettingsKey;
    const convert::ImportSection& section = convert::Section(format);
    const TImportSettings& d = section.defaults;
    const char* name = section.name;
    for (const SettingsKey k : section.keys) {
        const char* key = convert::KeyName(k);
        // Column keys are those that ColumnField maps to a byte field; their range comes from the
        // section's table and their fallback from the same field of the section's defaults.
        if (uint8_t* column = convert::ColumnField(s, k)) {
            const convert::ColumnRange range = convert::ColumnRangeOf(section, k);
            r.Integer<uint8_t>(name, key, *column, range.lo, range.hi, *convert::ColumnField(d, k));
            continue;
        }
        // Keys with no case here are ignored.
        switch (k) {
        case SettingsKey::Offset:
            r.Integer<int32_t>(name, key, s.Offset, 0, Int32Max, d.Offset);
            break;
        case SettingsKey::Gain:
            r.Gain(name, key, s.Gain);
            break;
        case SettingsKey::EcgFormat:
            // The ECG format is held to the span EcgRRIntervals..EcgRunningTime and falls back on
            // EcgRRIntervals.
            r.Integer<int16_t>(name, key, s.EcgFormat, convert::EcgRRIntervals,
                               convert::EcgRunningTime, convert::EcgRRIntervals);
            break;
        case SettingsKey::ShowMarkers:
            r.Boolean(name, key, s.ShowMarkers);
            break;
        case SettingsKey::MBP:
            r.Boolean(name, key, s.MBPRecorded);
            break;
        default:
            break;
        }
    }
}

// Index of the "savesett." line of section "settings", or -1; header gets
// the index of that section's header line (-1 when there is none).
int FindSaveSettingsLine(const std::vector<std::string>& lines, int& header)
{
    // Only the section's first header is recorded, but each later header of the same name enters
    // the section again, so a key in a repeated section is still found.
    header = -1;
    bool inSettings = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view t = lines[i];
        if (i == 0 && t.substr(0, 3) == "\xEF\xBB\xBF")
            t.remove_prefix(3);
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.remove_prefix(1);
        // A header without a closing bracket takes the rest of the line as its name; blanks around
        // the name are trimmed before comparing.
        if (!t.empty() && t.front() == '[') {
            const size_t close = t.find(']');
            std::string_view name =
                close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1);
            while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
                name.remove_prefix(1);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.remove_suffix(1);
            inSettings = SameName(name, syskey::SettingsSection);
            if (inSettings && header < 0)
                header = static_cast<int>(i);
            continue;
        }
        // Lines outside the section, blank lines and lines starting with ';' or '#' never match; a
        // line without '=' is skipped too.
        if (!inSettings || t.empty() || t.front() == ';' || t.front() == '#')
            continue;
        const size_t eq = t.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view key = t.substr(0, eq);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.remove_suffix(1);
        if (SameName(key, syskey::SaveSettings))
            return static_cast<int>(i);
    }
    return -1;
}

std::filesystem::path NormalFolder(const std::string& folder)
{
    std::filesystem::path p = std::filesystem::path(folder).lexically_normal();
    // A trailing separator is stripped so "/a/b/" and "/a/b" compare alike; a bare root keeps its
    // separator because it has no relative part.
    if (p.has_relative_path() && p.filename().empty())
        p = p.parent_path(); // "/a/b/" -> "/a/b"
    return p;
}

} // namespace

std::string StoredFolder(const std::string& folder)
{
    // An empty folder or an unset ProgramDir returns the text unchanged, as does a relative path
    // below.
    if (folder.empty() || ProgramDir.empty())
        return folder;
    const std::filesystem::path p = NormalFolder(folder);
    const std::filesystem::path base = NormalFolder(ProgramDir);
    if (!p.is_absolute() || !base.is_absolute())
        return folder;
    // Example: ProgramDir "/home/u/qen" and folder "/home/u/qen/QENsamples/a/" give
    // "QENsamples/a". A folder outside starts with "..", and one on another root gives an empty
    // path; both stay absolute. The program folder itself gives ".", which FolderFromSetting turns
    // back into ProgramDir.
    const std::filesystem::path relative = p.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..")
        return folder;
    return relative.string();
}

std::string FolderFromSetting(const std::string& text)
{
    namespace fs = std::filesystem;
    if (text.empty() || ProgramDir.empty())
        return text;
    // A relative setting is resolved against ProgramDir, the reverse of StoredFolder.
    if (!fs::path(text).is_absolute())
        return NormalFolder((fs::path(ProgramDir) / text).string()).string();
    // Older builds stored the example folder (and those below it) absolute:
    // in a program folder copied or moved since, it is found again below the
    // program folder. Only that folder is looked for, so that a folder of
    // the user's that is away for a while (a drive not mounted) is never
    // taken for another of the same name.
    std::error_code ec;
    const fs::path folder = NormalFolder(text);
    if (fs::is_directory(folder, ec))
        return text;
    // Each component equal to ExampleFolderName is tried from left to right:
    // "/old/qen/QENsamples/x" becomes ProgramDir/QENsamples/x when that folder exists; otherwise
    // the text is kept as it was.
    for (auto from = folder.begin(); from != folder.end(); ++from) {
        if (*from != ExampleFolderName)
            continue;
        fs::path inside = ProgramDir;
        for (auto it = from; it != folder.end(); ++it)
            inside /= *it;
        if (fs::is_directory(inside, ec))
            return NormalFolder(inside.string()).string();
    }
    return text;
}

std::string UsableResultsDir()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // An empty ResultsDir or ProgramDir returns ResultsDir unchanged; only a folder that is set
    // but absent falls back.
    if (ResultsDir.empty() || ProgramDir.empty() || fs::is_directory(ResultsDir, ec))
        return ResultsDir;
    std::string examples = ProgramFile(ExampleFolderName);
    // The example folder is made if needed; an error is ignored and the path is still returned.
    fs::create_directories(examples, ec);
    return examples;
}

std::string UsableResultsDir(std::string& notice)
{
    std::string folder = UsableResultsDir();
    notice.clear();
    // The notice is given at most once, marked through ResultsDirFallbackTold, and it is cleared
    // on every call, so a caller can show it whenever it is non-empty.
    if (folder != ResultsDir && !ResultsDirFallbackTold) {
        ResultsDirFallbackTold = true;
        notice = "The results folder " + ResultsDir +
                 " is not there any more.\r\nResults are saved in " + folder + ".";
    }
    return folder;
}

SystemPageValues CurrentSystemPage()
{
    return {ResultsDir, SaveSettingsMode, TextFormatExt, FinometerExt, ReportFormat};
}

void StoreSystemPage(const SystemPageValues& v)
{
    ResultsDir = v.resultsDir;
    SaveSettingsMode = v.saveSettingsMode;
    ReportFormat = v.reportFormat;
    // The current extension is the fallback, so an entry that cleans to nothing keeps the old one;
    // the result is stored upper-case.
    TextFormatExt = StrUpper(CleanExtension(v.textExt, TextFormatExt));
    FinometerExt = StrUpper(CleanExtension(v.finometerExt, FinometerExt));

    using namespace syskey;
    // The values go into SystemIni in memory for SaveSystemIni to write; ResultsDir goes as given
    // here, while StoreShutdownSettings writes the same key in its StoredFolder form.
    IniDocument& ini = SystemIni();
    ini.WriteInteger(SettingsSection, SaveSettings, SaveSettingsMode);
    ini.WriteString(SystemSection, ResultsDirectory, ResultsDir);
    ini.WriteInteger(SystemSection, syskey::ReportFormat, qen::ReportFormat);
    ini.WriteString(TextSection, TextExtension, TextFormatExt);
    ini.WriteString(FinometerSection, FinometerExtension, FinometerExt);
}

bool TryParseDecimal(std::string_view text, double& value)
{
    // value is written only on success, so a failed parse leaves the caller's number.
    const auto v = TryParseFloat(std::string(text));
    if (v)
        value = *v;
    return v.has_value();
}

std::string CleanExtension(std::string_view text, std::string_view fallback)
{
    // Only what would break a file filter, a path or the settings line goes,
    // then leading dots (".asc" means "asc"); the first four characters (not
    // bytes) of the rest stay.
    constexpr std::string_view unsafe = "*?|()/\\[] \t";
    std::string out;
    int kept = 0;
    // Stops after four kept characters. Example: "*.asc" drops '*' and then the leading dot,
    // giving "asc"; "a.b.cd" keeps its inner dots and gives "a.b.".
    for (size_t i = 0; i < text.size() && kept < 4;) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t len = 1;
        // The lead byte decides how many bytes make one character, so a multi-byte character
        // counts once and is never split; len is clipped at the end of the text.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        len = std::min(len, text.size() - i);
        // Multi-byte characters are kept; a single byte must be printable and not in unsafe.
        const bool safe =
            len > 1 || (c >= 0x20 && c != 0x7F && unsafe.find(char(c)) == std::string_view::npos);
        if (safe && !(c == '.' && out.empty())) {
            out.append(text.substr(i, len));
            ++kept;
        }
        i += len;
    }
    return out.empty() ? std::string(fallback) : out;
}

int ReadSystemKeys(const IniDocument& ini)
{
    using namespace syskey;
    KeyReader r(ini);

    // Each key either sets its variable or leaves it as it is, so values set before this call
    // serve as defaults for absent keys.
    r.Integer<int32_t>(SettingsSection, SaveSettings, SaveSettingsMode, 0, 2, 0);
    r.Text(SystemSection, DataDirectory, DataDir);
    r.Text(SystemSection, ResultsDirectory, ResultsDir);
    // Both folders are resolved after reading, so stored relative paths become paths below
    // ProgramDir.
    DataDir = FolderFromSetting(DataDir);
    ResultsDir = FolderFromSetting(ResultsDir);
    r.Integer<uint8_t>(SystemSection, syskey::DefaultFormat, qen::DefaultFormat, 1, 6, 1);
    r.Integer<uint8_t>(SystemSection, Screen, CurrentDesktop, 1, ProfileCount, 1);
    r.Integer<int32_t>(SystemSection, syskey::ReportFormat, qen::ReportFormat, Int32Min, Int32Max,
                       0);

    // Every key a converter writes is read, "ECG format" of the Nexfin
    // section too.
    using convert::ImportFormat;
    ReadImport(r, ImportFormat::Excel, CsvSettings);
    r.Boolean(MarkersSection, Show, EventMarkers.EventMarkersShown);
    ReadImport(r, ImportFormat::Finometer, FinometerSettings);
    r.Extension(FinometerSection, FinometerExtension, FinometerExt, "OUT");
    ReadImport(r, ImportFormat::Chart, ChartSettings);
    r.Extension(TextSection, TextExtension, TextFormatExt, "TXT");
    ReadImport(r, ImportFormat::Text, TextSettings);
    ReadImport(r, ImportFormat::Nexfin, NexfinSettings);

    // A limit that is missing or unusable takes its default alone. Example: min 0.15 and max 0.04
    // both given are inverted, so both defaults are used and one bad value is counted; an
    // inversion that involves a default is replaced without counting.
    for (size_t k = 0; k < BandCount; ++k) {
        const SpectralBand& band = Bands[k];
        const auto lo = r.Limit(band.keys.min);
        const auto hi = r.Limit(band.keys.max);
        double mn = lo.value_or(band.defaults.min);
        double mx = hi.value_or(band.defaults.max);
        if (!(mn < mx)) {
            // A band must have a width; an inverted pair is not used.
            if (lo && hi)
                r.CountBad();
            mn = band.defaults.min;
            mx = band.defaults.max;
        }
        BandLimits.BandMin[k] = mn;
        BandLimits.BandMax[k] = mx;
    }
    for (size_t k = 0; k < BandCount; ++k) {
        // The current flag is the default for an absent key.
        bool enabled = BandLimits.BandEnabled[k];
        r.Boolean(FreqLimitsSection, Bands[k].keys.enable, enabled);
        BandLimits.BandEnabled[k] = enabled;
    }
    return r.Bad();
}

int ReadImportSettings(const IniDocument& ini, convert::ImportFormat format, TImportSettings& s)
{
    KeyReader r(ini);
    // The same reading as for the whole file, for one converter's section; the result is its count
    // of unusable values.
    ReadImport(r, format, s);
    return r.Bad();
}

void SetSystemCfgText(std::string_view text)
{
    // Keeps the raw lines and their ends so SystemCfgText can rebuild the file as it was, except
    // for the SaveSettings line.
    SplitLines(text, SystemCfgLines, &SystemCfgLineEnds);
}

std::string SystemCfgText(int saveSettingsMode)
{
    // Copies, so the kept lines stay as read and each call starts from them.
    std::vector<std::string> lines = SystemCfgLines;
    std::vector<std::string> ends = SystemCfgLineEnds;
    std::string lineEnd = "\r\n";
    for (const std::string& e : ends)
        if (!e.empty()) {
            lineEnd = e;
            break;
        }
    // When ends do not match lines one for one, every line gets the file's first line end.
    if (ends.size() != lines.size())
        ends.assign(lines.size(), lineEnd);

    const std::string modeText = std::to_string(saveSettingsMode);
    int header = -1;
    const int at = FindSaveSettingsLine(lines, header);
    if (at >= 0) {
        std::string& line = lines[static_cast<size_t>(at)];
        // Everything after the first '=' is replaced, keeping the key's spelling and any blanks
        // before the '='.
        line = line.substr(0, line.find('=') + 1) + modeText;
    } else {
        const std::string keyLine = std::string(syskey::SaveSettings) + "=" + modeText;
        size_t pos = 0;
        if (header < 0) {
            QEN_GCC12_STRING_COPY_BEGIN
            lines.insert(lines.begin(), "[" + std::string(syskey::SettingsSection) + "]");
            QEN_GCC12_STRING_COPY_END
            ends.insert(ends.begin(), lineEnd);
            pos = 1;
        } else {
            pos = static_cast<size_t>(header) + 1;
        }
        // When the line before the insert point has no end, as a header that is the file's last
        // line, it gets one so the new key starts its own line.
        if (ends[pos - 1].empty())
            ends[pos - 1] = lineEnd;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), keyLine);
        ends.insert(ends.begin() + static_cast<std::ptrdiff_t>(pos), lineEnd);
    }

    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        out += ends[i];
    }
    return out;
}

bool WriteSystemCfg(std::string* error)
{
    // Writes the raw text, not SystemIni, so the file keeps its layout with only the SaveSettings
    // value changed.
    return ReplaceFileContents(ProgramFile(SystemFileNames[Edition]),
                               SystemCfgText(SaveSettingsMode), error);
}

void StoreShutdownSettings()
{
    IniDocument& ini = SystemIni();
    // ResultsDir goes in its StoredFolder form, relative when inside the program folder; band
    // limits go as text in FormatGeneral form.
    ini.WriteString(syskey::SystemSection, syskey::ResultsDirectory, StoredFolder(ResultsDir));
    for (size_t k = 0; k < BandCount; ++k) {
        const SpectralBand& band = Bands[k];
        ini.WriteBool(syskey::FreqLimitsSection, band.keys.enable, BandLimits.BandEnabled[k]);
        ini.WriteString(syskey::FreqLimitsSection, band.keys.min,
                        FormatGeneral(BandLimits.BandMin[k]));
        ini.WriteString(syskey::FreqLimitsSection, band.keys.max,
                        FormatGeneral(BandLimits.BandMax[k]));
    }
}

bool SaveSystemIni(std::string* error)
{
    IniDocument& ini = SystemIni();
    // Without a path, the name in SystemIniName is used, or else the edition's system file in the
    // program folder.
    if (ini.Path().empty())
        ini.SetPath(SystemIniName.empty() ? ProgramFile(SystemFileNames[Edition]) : SystemIniName);
    return ini.Save(error);
}

bool ReadSystemSettings(SettingsProblems* problems)
{
    namespace fs = std::filesystem;
    const std::string fileName = SystemFileNames[Edition];
    const std::string name = ProgramFile(fileName);
    SystemIniName = name;

    // An install happens only when the file is absent and a template is readable; a file that
    // exists but cannot be read is reported and left on disk.
    if (!FileReadable(name)) {
        std::error_code ec;
        const bool exists = fs::exists(name, ec);
        const bool haveTemplate = FileReadable(ProgramFile(TemplateName(fileName)));
        if (!exists && haveTemplate && InstallDefaultFile(fileName)) {
            if (problems)
                problems->Add(SettingsProblem::Kind::Installed, name);
        } else if (problems) {
            problems->Add(haveTemplate ? SettingsProblem::Kind::Unreadable
                                       : SettingsProblem::Kind::Missing,
                          name);
        }
    }

    std::string text;
    bool read = false;
    // The read is tried even after a failed install; text then stays empty, every key counts as
    // absent and the variables keep their current values.
    if (FileReadable(name)) {
        std::ifstream in(name, std::ios::binary);
        if (in) {
            std::ostringstream ss;
            ss << in.rdbuf();
            text = ss.str();
            read = true;
        }
    }
    // The same text feeds both the raw line copy used for rewriting and the parsed document used
    // for reading keys.
    SetSystemCfgText(text);
    SystemIni().Parse(text);
    SystemIni().SetPath(name);

    // All unusable values of the file go into one BadValues entry.
    const int bad = ReadSystemKeys(SystemIni());
    if (bad > 0 && problems)
        problems->Add(SettingsProblem::Kind::BadValues, name, bad);
    return read;
}

} // namespace qen
