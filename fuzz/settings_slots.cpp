// The settings slot files (250 integers, one a line): line k holds slot k
// when it begins with an integer that fits; the values written read back.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzSupport.h"
#include "settings/SettingsFiles.h"

using namespace qen;

namespace
{

const std::string& Folder()
{
    static const std::string dir = [] {
        // Memory-backed when there is such a folder: the files are written
        // and synced on every run.
        const char* base = std::getenv("TMPDIR");
        std::string root = base && *base ? base : "/tmp";
        if (access("/dev/shm", W_OK) == 0)
            root = "/dev/shm";
        std::string t = root + "/qen-fuzz-slotsXXXXXX";
        FUZZ_CHECK(mkdtemp(t.data()) != nullptr);
        return t;
    }();
    return dir;
}

// The integer at the start of a line, by a route of its own: blanks and
// TABs, a sign, digits, summed in 128 bits.
bool Reference(std::string_view s, int64_t& value)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    __int128 v = 0;
    size_t digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        v = v * 10 + (s[i] - '0');
        if (v > (__int128(1) << 64))
            return false;
    }
    if (digits == 0)
        return false;
    if (negative)
        v = -v;
    if (v < INT64_MIN || v > INT64_MAX)
        return false;
    value = static_cast<int64_t>(v);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = Folder() + "/slots.qwd";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(text.data(), std::streamsize(text.size()));
    }
    SlotFile file;
    FUZZ_CHECK(ReadSlotFile(path, file));

    // Lines end at LF; a CR before it belongs to the end.
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
        size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(pos, end - pos);
        if (nl != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    SlotValues record{};
    for (int k = 1; k <= SettingsSlots; ++k) {
        int64_t v = 0;
        const bool there = size_t(k) <= lines.size() && Reference(lines[size_t(k - 1)], v);
        FUZZ_CHECK(file.found[k] == there);
        if (there)
            FUZZ_CHECK(file.values[k] == v);
        record[k] = there ? v : 0;
    }

    const std::string copy = Folder() + "/written.qwd";
    FUZZ_CHECK(WriteSlotFile(copy, record));
    SlotFile back;
    FUZZ_CHECK(ReadSlotFile(copy, back));
    for (int k = 1; k <= SettingsSlots; ++k)
        FUZZ_CHECK(back.found[k] && back.values[k] == record[k]);
    return 0;
}
