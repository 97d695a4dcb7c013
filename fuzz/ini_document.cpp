// The INI document of the system settings file: any text reads and writes
// back byte for byte; a key written reads back, also after the document's
// text is read again; writing never disturbs the round trip.
#include <cctype>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "base/IniDocument.h"

using namespace qen;

namespace
{

// A name of letters, digits and inner blanks: what the program's sections
// and keys are made of.
std::string Name(FuzzedDataProvider& p)
{
    std::string s = p.ConsumeRandomLengthString(12);
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '.' || c == '-')
            out += c;
    while (!out.empty() && out.front() == ' ')
        out.erase(out.begin());
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out.empty() ? "k" : out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider p(data, size);
    const int writes = p.ConsumeIntegralInRange<int>(0, 4);
    struct Write {
        std::string section, key, value;
    };
    std::vector<Write> planned;
    for (int i = 0; i < writes; ++i) {
        Write w{Name(p), Name(p), p.ConsumeRandomLengthString(20)};
        for (char& c : w.value)
            if (c == '\r' || c == '\n')
                c = ' ';
        planned.push_back(w);
    }
    const std::string text = p.ConsumeRemainingBytesAsString();

    IniDocument doc;
    doc.Parse(text);
    FUZZ_CHECK(doc.Text() == text);
    FUZZ_CHECK(!doc.Modified());

    std::map<std::pair<std::string, std::string>, std::string> written;
    for (const Write& w : planned) {
        doc.WriteString(w.section, w.key, w.value);
        written[{Lower(w.section), Lower(w.key)}] = Trimmed(w.value);
        const auto v = doc.Value(w.section, w.key);
        FUZZ_CHECK(v && *v == Trimmed(w.value));
    }
    // The written document reads back as itself, with the same values.
    const std::string out = doc.Text();
    IniDocument again;
    again.Parse(out);
    FUZZ_CHECK(again.Text() == out);
    for (const auto& [name, value] : written) {
        const auto v = again.Value(name.first, name.second);
        FUZZ_CHECK(v && *v == value);
    }
    return 0;
}
