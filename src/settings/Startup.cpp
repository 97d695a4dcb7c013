/*
 * Turns version texts, the command line and the text of /proc/meminfo into the values the start-up
 * panel and About box show, with no window involved. VersionNumbers splits a dotted text into
 * numbers, CompareVersions compares two such lists and VersionText picks the text to show. Memory
 * figures go from ReadMemoryStatus through ParseMemInfo, and FormatKB renders them.
 */
#include "settings/Startup.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/NumText.h"
#include "base/StrCon.h"

namespace qen
{

namespace
{

std::optional<std::vector<uint64_t>> VersionNumbers(const std::string& text)
{
    std::vector<uint64_t> parts;
    std::string rest = text;
    if (rest.empty())
        return std::nullopt;
    // Each pass takes the text before the next dot; a part with anything but digits and blanks, or
    // with a negative value, rejects the whole text. The loop ends once the part taken is all that
    // was left.
    while (true) {
        const std::string head = StrBefore(".", rest);
        auto n = TryParseInteger(head);
        if (!n || *n < 0 || head.find_first_not_of("0123456789 ") != std::string::npos)
            return std::nullopt;
        parts.push_back(uint64_t(*n));
        if (head.size() == rest.size())
            break;
        rest = StrAfter(".", rest);
    }
    return parts;
}

} // namespace

std::optional<int> CompareVersions(const std::string& a, const std::string& b)
{
    auto va = VersionNumbers(a);
    auto vb = VersionNumbers(b);
    if (!va || !vb)
        return std::nullopt;
    const size_t n = std::max(va->size(), vb->size());
    // Missing parts count as 0 and parts compare as numbers: "1.2" equals "1.2.0", and "1.10" is
    // newer than "1.9".
    for (size_t i = 0; i < n; ++i) {
        const uint64_t x = i < va->size() ? (*va)[i] : 0;
        const uint64_t y = i < vb->size() ? (*vb)[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::string VersionText(const std::string& fileVersion, int edition,
                        const std::string& productVersion)
{
    // The text before the last dot: "1.0" of 1.0.0, "1.2.3" of 1.2.3.4.
    std::string shown = fileVersion;
    if (fileVersion.find('.') != std::string::npos)
        shown = StrBeforeLast(".", fileVersion);
    if (edition == 1) {
        auto cmp = CompareVersions(productVersion, shown);
        if (cmp && *cmp > 0)
            shown = productVersion;
    }
    return shown;
}

std::string JoinCommandLine(const std::vector<std::string>& args)
{
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            out += ' ';
        out += args[i];
    }
    return out;
}

MemoryStatus ParseMemInfo(const std::string& meminfo)
{
    MemoryStatus s;
    uint64_t total = 0, available = 0;
    bool haveTotal = false, haveAvailable = false;
    std::istringstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = StrBefore(":", line);
        // The value is the text between the colon and "kB", blanks collapsed; lines whose value is
        // no non-negative integer are skipped.
        const std::string value = StrCollapse(StrBefore("kB", StrAfter(":", line)), ' ');
        auto n = TryParseInteger(value);
        if (!n || *n < 0)
            continue;
        if (key == "MemTotal") {
            total = uint64_t(*n);
            haveTotal = true;
        } else if (key == "MemAvailable") {
            available = uint64_t(*n);
            haveAvailable = true;
        }
    }
    // Both figures are needed; a total of 0 would divide by zero and available above total would
    // give a negative load. Example: MemTotal 16000 and MemAvailable 6000 give 100*10000/16000 =
    // 62.5 before RoundHalfEven rounds it.
    if (!haveTotal || !haveAvailable || total == 0 || available > total)
        return s;
    s.availableKB = available;
    s.loadPercent = int(RoundHalfEven(100.0 * double(total - available) / double(total)));
    s.valid = true;
    return s;
}

MemoryStatus ReadMemoryStatus()
{
    std::ifstream in("/proc/meminfo");
    std::ostringstream ss;
    // A file that cannot be opened yields empty text, so the status keeps valid false.
    ss << in.rdbuf();
    return ParseMemInfo(ss.str());
}

std::string FormatKB(uint64_t kb, char thousandsSep)
{
    std::string digits = std::to_string(kb);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        // left counts the digits still to come, and a separator goes where that is a positive
        // multiple of 3: 1234567 becomes "1,234,567 kB", while 123 stays "123 kB".
        const size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += thousandsSep;
    }
    return out + " kB";
}

} // namespace qen
