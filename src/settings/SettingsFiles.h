#pragma once
// The four settings files of 250 integers (three display profiles and the
// common settings) in the program folder, their ".qwd" templates and the
// first-run install, and GetFileInfo.
//
// Reading never stops the program: a missing file is installed from its
// template, a line that holds no integer (or a value out of its range) takes
// the template's value, and every such event is collected in a
// SettingsProblems list, which the caller shows as one message.
#include <string>
#include <vector>

#include "state/Variable.h"

namespace qen
{

// What went wrong with one settings file while it was read.
struct SettingsProblem {
    enum class Kind {
        Installed,  // was missing; a copy of its template was installed and read
        Missing,    // is missing and has no template either; built-in values used
        Unreadable, // cannot be read (or not installed); the template's values used
        BadValues,  // some lines or values could not be used; defaults used for them
    };
    Kind kind = Kind::BadValues;
    std::string file; // full name
    int count = 0;    // BadValues: how many lines or values
};

class SettingsProblems
{
  public:
    void Add(SettingsProblem::Kind kind, const std::string& file, int count = 0);
    bool Empty() const { return items_.empty(); }
    const std::vector<SettingsProblem>& Items() const { return items_; }
    // One message naming every file ("\r\n" between lines); empty when all went well.
    std::string MessageText() const;

  private:
    std::vector<SettingsProblem> items_;
};

// The template of a settings file: its name up to the first "." + ".qwd".
std::string TemplateName(const std::string& fileName);

// Reads the integers of a settings file: line k holds slot k, one integer
// taken from the start of the line (the rest of the line is ignored).
// found[k] tells whether line k held an integer. False when the file
// cannot be read.
struct SlotFile {
    SlotValues values{};
    Array1<bool, SettingsSlots> found{};
};
bool ReadSlotFile(const std::string& path, SlotFile& out);

// Writes 250 slots, one decimal integer a line, CR LF, in one step.
bool WriteSlotFile(const std::string& path, const SlotValues& record, std::string* error = nullptr);

// Reads profile 1..3 from ProgramDir joined with fileName.
bool LoadDesktop(const std::string& fileName, int profile, SettingsProblems* problems = nullptr);
// Reads CommonSettings from CommonFileNames[Edition]; slot 47 is 0 afterwards.
bool LoadCommonSettings(SettingsProblems* problems = nullptr);
// Start-up order: profile 3, profile 1, profile 2, then the common settings.
void LoadAllSettings(SettingsProblems& problems);

// Slot 106 := SelectedBP, then profile 3, 1, 2 and the common settings are
// written, each file in one step. False when any file could not be written
// (the others are still written); error names the files.
bool SaveAllSettings(std::string* error = nullptr);

// Replaces a settings file in the program folder by its template: exactly
// 250 lines, empty lines after a shorter template's end, the template's
// line ends. A missing template leaves the file as it is (false).
bool InstallDefaultFile(const std::string& fileName);
// The system settings file, the common settings, profiles 3, 1 and 2.
void InstallDefaultFiles();

// Line count of a file as decimal text and its modification date and time
// in the user's short date and long time formats. Nothing changes when the
// file cannot be read (false).
bool GetFileInfo(const std::string& fileName, std::string& count, std::string& date,
                 std::string& time);
// The date and time alone, without reading the file (a load counts its lines).
bool GetFileDateTime(const std::string& fileName, std::string& date, std::string& time);

} // namespace qen
