/*
 * Loads and saves the numbered settings files, one integer per line, and reports what could not be
 * used. LoadSlots is the common path for every profile and for the common settings. It reads the
 * file and its template through ReadSlotFile and installs the template when the file is absent.
 * Each slot is then filled from the file, else the template, else 0, checked slots out of range
 * are repaired, and entries go to a SettingsProblems list whose MessageText the caller shows once.
 * Every name is resolved through ProgramFile, so ProgramDir must be set before any call.
 */
#include "settings/SettingsFiles.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <sys/stat.h>

#include "base/FileIO.h"
#include "base/IniDocument.h"
#include "state/SettingsSlots.h"
#include "state/SlotNumber.h"

namespace qen
{

namespace
{

// False for an unreadable file or a read error; out is assigned only on success, so a caller's
// earlier text survives a failure.
bool ReadWhole(const std::string& path, std::string& out)
{
    if (!FileReadable(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return false;
    out = ss.str();
    return true;
}

// One integer from the start of a line; the rest of the line is ignored.
bool LeadingInteger(std::string_view s, int64_t& value)
{
    // Blanks and tabs before the number and one sign are accepted, and digits stop at the first
    // other character, so "42 ; note" gives 42 while "x42" fails.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t first = i;
    // Accumulate as a negative number so that INT64_MIN fits.
    int64_t v = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const int d = s[i] - '0';
        // The overflow check comes before the step: v*10 - d must stay at or above lowest. For
        // "9223372036854775808" the last step reaches exactly lowest, which is kept only when the
        // sign was minus.
        if (v < (lowest + d) / 10)
            return false; // does not fit
        v = v * 10 - d;
    }
    // No digits at all, as in an empty line or a lone sign, is no integer.
    if (i == first)
        return false;
    // Lowest has no positive counterpart, so an unsigned or "+" 9223372036854775808 is rejected
    // here.
    if (!negative) {
        if (v == lowest)
            return false;
        v = -v;
    }
    value = v;
    return true;
}

// Reads one settings file into record, filling what the file lacks from the
// template, and notes what went wrong.
template <SlotRecord R>
bool LoadSlots(const std::string& fileName, SettingsRecord<R>& record,
               std::span<const SettingSlot<R>> checked, SettingsProblems* problems)
{
    namespace fs = std::filesystem;
    const std::string path = ProgramFile(fileName);

    SlotFile tmpl;
    // The template is read first because it gives the defaults both for a missing file and for
    // single lines the file lacks.
    const bool haveTemplate = ReadSlotFile(ProgramFile(TemplateName(fileName)), tmpl);

    SlotFile file;
    bool read = ReadSlotFile(path, file);
    if (!read) {
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            // Only a file that does not exist is installed; one that exists but cannot be read
            // stays untouched on disk, and the template's values serve this run.
            if (haveTemplate && InstallDefaultFile(fileName) && ReadSlotFile(path, file)) {
                read = true;
                if (problems)
                    problems->Add(SettingsProblem::Kind::Installed, path);
            } else if (problems) {
                // A template that could not be installed still gives the values.
                problems->Add(haveTemplate ? SettingsProblem::Kind::Unreadable
                                           : SettingsProblem::Kind::Missing,
                              path);
            }
        } else if (problems) {
            problems->Add(haveTemplate ? SettingsProblem::Kind::Unreadable
                                       : SettingsProblem::Kind::Missing,
                          path);
        }
    }

    int bad = 0;
    SlotValues& values = record.FileValues();
    // Slots run 1..SettingsSlots. Example: a read file of 240 lines against a 250-line template
    // takes slots 241..250 from the template and counts 10 bad values; a slot neither file has
    // becomes 0 and is not counted.
    for (int k = 1; k <= SettingsSlots; ++k) {
        if (file.found[k]) {
            values[k] = file.values[k];
        } else {
            values[k] = tmpl.found[k] ? tmpl.values[k] : 0;
            // A line the template lacks as well is as installed, not damaged.
            if (read && tmpl.found[k])
                ++bad;
        }
    }
    // Range repair applies only to slots marked checked; the template's value replaces a bad one
    // when it is in range, else the slot's fallback. It is counted only when the bad value came
    // from the file, so no slot is counted twice.
    for (const SettingSlot<R>& r : checked) {
        if (!r.checked)
            continue;
        // A reference, so the repair writes straight into the record.
        int64_t& v = record[r];
        if (v >= r.min && v <= r.max)
            continue;
        const int k = SlotNumber::Of(r);
        const int64_t t = tmpl.values[size_t(k)];
        v = (tmpl.found[k] && t >= r.min && t <= r.max) ? t : r.fallback;
        if (read && file.found[k])
            ++bad;
    }
    // One BadValues entry per file carries the total, not one entry per slot.
    if (bad > 0 && problems)
        problems->Add(SettingsProblem::Kind::BadValues, path, bad);
    // True whenever the file or its fresh install was read, even if values were repaired.
    return read;
}

} // namespace

void SettingsProblems::Add(SettingsProblem::Kind kind, const std::string& file, int count)
{
    items_.push_back({kind, file, count});
}

// A list holding only Installed entries gives an empty text, so a first start that installed every
// file shows no message.
std::string SettingsProblems::MessageText() const
{
    // A file installed from its template (a first start) is no problem to report.
    const bool any = std::any_of(items_.begin(), items_.end(), [](const SettingsProblem& p) {
        return p.kind != SettingsProblem::Kind::Installed;
    });
    if (!any)
        return {};
    std::string text = "Some settings could not be read as they were saved.\r\n";
    for (const SettingsProblem& p : items_) {
        if (p.kind == SettingsProblem::Kind::Installed)
            continue;
        text += "\r\n\"" + p.file + "\" ";
        switch (p.kind) {
        case SettingsProblem::Kind::Installed:
            text += "was missing and has been replaced by its default settings.";
            break;
        case SettingsProblem::Kind::Missing:
            text += "is missing and has no default file; built-in values are used.";
            break;
        case SettingsProblem::Kind::Unreadable:
            text += "cannot be read; its default settings are used.";
            break;
        case SettingsProblem::Kind::BadValues:
            // Exactly one value reads "has 1 setting", any other count "has N settings".
            text += (p.count == 1 ? std::string("has 1 setting")
                                  : "has " + std::to_string(p.count) + " settings") +
                    " that could not be used; default values are used instead.";
            break;
        }
    }
    text += "\r\n\r\nThe program goes on with these values.";
    return text;
}

std::string TemplateName(const std::string& fileName)
{
    // The name is cut at the first dot: "prof.a.cfg" gives "prof.qwd", and a name without a dot
    // gives the whole name plus ".qwd".
    const size_t dot = fileName.find('.');
    return fileName.substr(0, dot) + ".qwd";
}

bool ReadSlotFile(const std::string& path, SlotFile& out)
{
    // Reset first, so a failed read leaves every found flag false and every value 0 rather than
    // older data.
    out = SlotFile{};
    std::string text;
    if (!ReadWhole(path, text))
        return false;
    std::vector<std::string> lines;
    SplitLines(text, lines);
    // Lines past SettingsSlots are ignored; a shorter file leaves the remaining slots not found.
    const int n = std::min<int>(SettingsSlots, static_cast<int>(lines.size()));
    for (int k = 1; k <= n; ++k)
        out.found[k] = LeadingInteger(lines[static_cast<size_t>(k - 1)], out.values[k]);
    return true;
}

bool WriteSlotFile(const std::string& path, const SlotValues& record, std::string* error)
{
    std::string text;
    // A size guess of about 8 characters a line; the string grows beyond it as needed.
    text.reserve(SettingsSlots * 8);
    for (int k = 1; k <= SettingsSlots; ++k) {
        text += std::to_string(record[k]);
        text += "\r\n";
    }
    return ReplaceFileContents(path, text, error);
}

bool LoadDesktop(const std::string& fileName, int profile, SettingsProblems* problems)
{
    // A profile outside 1..ProfileCount is refused before DesktopSettings is indexed.
    if (profile < 1 || profile > ProfileCount)
        return false;
    // The empty span means profile slots get no range repair, only the fill of missing lines from
    // the template.
    return LoadSlots<SlotRecord::Profile>(fileName, DesktopSettings[profile], {}, problems);
}

bool LoadCommonSettings(SettingsProblems* problems)
{
    // ok reports the read itself, even though slot SegmentedAutoScale is overwritten afterwards.
    const bool ok = LoadSlots(CommonFileNames[Edition], CommonSettings,
                              CommonSlotsRepairedOnReading(), problems);
    // The segmented-statistics window always starts with fixed axes.
    CommonSettings[common::SegmentedAutoScale] = 0;
    return ok;
}

void LoadAllSettings(SettingsProblems& problems)
{
    LoadDesktop(CustomFileNames[Edition], 3, &problems);
    LoadDesktop(StandardFileNames[Edition], 1, &problems);
    LoadDesktop(PresentationFileNames[Edition], 2, &problems);
    LoadCommonSettings(&problems);
}

bool SaveAllSettings(std::string* error)
{
    // SelectedBP stays 0 until a window with the BP buttons opens; the
    // stored choice is kept then.
    if (SelectedBP >= 1 && SelectedBP <= BPSeriesCount)
        CommonSettings[common::SelectedBP] = SelectedBP;
    struct Item {
        const char* name;
        const SlotValues* record;
    };
    // Same order as LoadAllSettings; FileValues gives the raw slot arrays that WriteSlotFile turns
    // into text.
    const Item items[] = {
        {CustomFileNames[Edition], &DesktopSettings[3].FileValues()},
        {StandardFileNames[Edition], &DesktopSettings[1].FileValues()},
        {PresentationFileNames[Edition], &DesktopSettings[2].FileValues()},
        {CommonFileNames[Edition], &CommonSettings.FileValues()},
    };
    bool ok = true;
    std::string errors;
    // A failure does not stop the loop, so each remaining file is still written; the reasons are
    // joined with CR LF.
    for (const Item& item : items) {
        std::string why;
        if (!WriteSlotFile(ProgramFile(item.name), *item.record, &why)) {
            ok = false;
            if (!errors.empty())
                errors += "\r\n";
            errors += why;
        }
    }
    // error is assigned whenever it is given, an empty text after full success.
    if (error)
        *error = errors;
    return ok;
}

bool InstallDefaultFile(const std::string& fileName)
{
    const std::string target = ProgramFile(fileName);
    std::string text;
    if (!ReadWhole(ProgramFile(TemplateName(fileName)), text))
        return false;
    std::vector<std::string> lines, ends;
    SplitLines(text, lines, &ends);
    // The template's first non-empty line end is used for padding lines and for a last line
    // without one; CR LF when the template has none.
    std::string lineEnd = "\r\n";
    for (const std::string& e : ends)
        if (!e.empty()) {
            lineEnd = e;
            break;
        }
    std::string out;
    out.reserve(text.size() + SettingsSlots * 2);
    // The output has exactly SettingsSlots lines: the template "1\n2\n3" with no end after the 3
    // gives "1\n2\n3\n" and then SettingsSlots-3 lines of "\n"; a longer template is cut after
    // line SettingsSlots.
    for (size_t i = 0; i < static_cast<size_t>(SettingsSlots); ++i) {
        if (i < lines.size()) {
            out += lines[i];
            out += ends[i].empty() ? lineEnd : ends[i];
        } else {
            out += lineEnd;
        }
    }
    return ReplaceFileContents(target, out);
}

void InstallDefaultFiles()
{
    // Each install's result is ignored, so one missing template does not stop the others.
    InstallDefaultFile(SystemFileNames[Edition]);
    InstallDefaultFile(CommonFileNames[Edition]);
    InstallDefaultFile(CustomFileNames[Edition]);
    InstallDefaultFile(StandardFileNames[Edition]);
    InstallDefaultFile(PresentationFileNames[Edition]);
}

bool GetFileDateTime(const std::string& fileName, std::string& date, std::string& time)
{
    struct stat st {
    };
    // FileReadable is tested first, so a file that exists but cannot be read gives false like a
    // missing one.
    if (!FileReadable(fileName) || ::stat(fileName.c_str(), &st) != 0)
        return false;
    std::tm local{};
    const std::time_t mtime = st.st_mtime;
    localtime_r(&mtime, &local);
    char buf[128];
    // strftime returns 0 when it writes nothing, and the output string then keeps its earlier
    // text.
    if (std::strftime(buf, sizeof buf, "%x", &local) > 0)
        date = buf;
    if (std::strftime(buf, sizeof buf, "%X", &local) > 0)
        time = buf;
    return true;
}

bool GetFileInfo(const std::string& fileName, std::string& count, std::string& date,
                 std::string& time)
{
    std::string text;
    // The file is read whole before its date is taken, so a file that cannot be read changes
    // neither count nor date.
    if (!ReadWhole(fileName, text) || !GetFileDateTime(fileName, date, time))
        return false;

    // Line ends of any kind: CR LF, LF or CR alone.
    size_t lines = 0;
    // A CR LF pair counts once: in "a\r\nb\rc\n" the pair, the lone CR and the LF give 3.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            ++lines;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            ++lines;
        }
    }
    // A last line without an end still counts, so "a\nb" gives 2; empty text gives 0.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        ++lines;
    count = std::to_string(lines);
    return true;
}

} // namespace qen
