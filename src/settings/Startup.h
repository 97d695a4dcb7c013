#pragma once
// Start-up helpers that need no window: the version text, the command line
// and the memory figures of the start-up panel and the About box.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qen
{

// The version shown: the build's version without its last component (of
// "1.2.3.4" the "4" is dropped). In the QZ edition the registry's product
// version wins when it is newer, compared number by number; an empty or
// non-numeric product version keeps the build's.
std::string VersionText(const std::string& fileVersion, int edition,
                        const std::string& productVersion);

// Compares dotted version texts number by number: <0, 0, >0. Nullopt when
// either is not a dotted list of numbers.
std::optional<int> CompareVersions(const std::string& a, const std::string& b);

// All parameters joined by single blanks, so that a path with blanks passed
// unquoted is rebuilt.
std::string JoinCommandLine(const std::vector<std::string>& args);

struct MemoryStatus {
    uint64_t availableKB = 0; // physical memory available
    int loadPercent = 0;      // memory in use
    bool valid = false;
};
// Parsed from the text of /proc/meminfo.
MemoryStatus ParseMemInfo(const std::string& meminfo);
MemoryStatus ReadMemoryStatus();

// "1,234,567 kB" as the panels show it.
std::string FormatKB(uint64_t kb, char thousandsSep = ',');

} // namespace qen
