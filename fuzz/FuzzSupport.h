#pragma once
// What the fuzz targets share: a check that aborts with a message, and for
// the converters an in-memory world (files, dialog, messages, settings,
// progress) plus the properties every VOR file they write must have.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "base/FileIO.h"
#include "import/ConvertFrame.h"
#include "recording/VorFile.h"

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace qen::fuzz
{

class MemoryFiles final : public convert::ConvertFileSystem
{
  public:
    std::optional<std::string> ReadAll(const std::string& path) override
    {
        const auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    bool WriteAtomic(const std::string& path, std::string_view content, std::string& error) override
    {
        if (failWrites) {
            error = "Cannot write file " + path;
            return false;
        }
        files[path] = std::string(content);
        return true;
    }
    bool SameFile(const std::string& a, const std::string& b) override { return a == b; }
    bool Exists(const std::string& path) override { return files.count(path) > 0; }
    std::string FileBeside(const std::string& name, std::string_view ext) override
    {
        return name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + std::string(ext);
    }
    // Everything counts as a CD-ROM when readOnly.
    std::string Redirect(const std::string& name, bool)
    {
        if (!readOnly)
            return name;
        return JoinPath(resultsDir, name.substr(name.find_last_of('/') + 1));
    }

    std::map<std::string, std::string> files;
    std::string resultsDir = "/results";
    bool readOnly = false;
    bool failWrites = false;
};

// Continue once with the settings given, then Back.
class PickedDialog final : public convert::ColumnDialog
{
  public:
    std::optional<TImportSettings> Run(const convert::ColumnDialogSetup& setup) override
    {
        shown.push_back(setup);
        if (shown.size() > 1 || !choice)
            return std::nullopt;
        TImportSettings out = setup.columns;
        pick(out);
        return out;
    }
    std::optional<bool> choice = true;
    std::function<void(TImportSettings&)> pick = [](TImportSettings&) {};
    std::vector<convert::ColumnDialogSetup> shown;
};

class QuietMessages final : public convert::ConvertMessages
{
  public:
    void Beep() override {}
    void Information(const std::string& text) override { Check(text); }
    void Warning(const std::string& text) override { Check(text); }
    void Error(const std::string& text) override { Check(text); }
    void NotOfFormat(bool, const std::string& formatName, const std::string&,
                     const std::array<std::string, 4>&) override
    {
        Check(formatName);
    }
    static void Check(const std::string& text) { FUZZ_CHECK(!text.empty()); }
};

class MemorySettings final : public convert::SettingsSections
{
  public:
    std::optional<std::string> ReadString(const std::string& section,
                                          const std::string& key) override
    {
        const auto it = values.find(section + "\n" + key);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& text) override
    {
        values[section + "\n" + key] = text;
    }
    std::map<std::string, std::string> values;
};

// Positions only grow and stay within 1..100; Ended always follows Started.
class CheckedProgress final : public convert::ConvertProgress
{
  public:
    void Started() override
    {
        FUZZ_CHECK(!active);
        active = true;
        ++started;
    }
    void Position(int p) override
    {
        FUZZ_CHECK(active);
        FUZZ_CHECK(p > last && p >= 1 && p <= 100);
        last = p;
    }
    void Ended() override
    {
        FUZZ_CHECK(active);
        active = false;
        ++ended;
    }
    bool active = false;
    int started = 0, ended = 0, last = 0;
};

struct World {
    MemoryFiles files;
    PickedDialog dialog;
    QuietMessages messages;
    MemorySettings settings;
    CheckedProgress progress;
    convert::ConvertServices sv{
        dialog, messages, settings,
        files,  progress, [this](const std::string& n, bool m) {
                                    return files.Redirect(n, m); }};
};

// A gain from a small table of the values that matter, or any double.
inline double PickGain(FuzzedDataProvider& p)
{
    static const double table[] = {1, 0.01, 1000, 2.5, 0.5, 100000, 0.001, 1e6, 0, -1};
    if (p.ConsumeBool())
        return table[p.ConsumeIntegralInRange<size_t>(0, std::size(table) - 1)];
    return p.ConsumeFloatingPoint<double>();
}

// What every VOR file a converter writes must be.
struct VorRules {
    int timeDecimals = 2; // 0: whole milliseconds
    double minInterval = -2147483648.0;
    double maxInterval = 2147483647.0;
};

// Splits the VOR text into its lines, checking each, and returns the times.
inline std::vector<double> CheckVor(std::string_view vor, const VorRules& rules)
{
    std::vector<double> times;
    double prevTime = 0;
    size_t pos = 0;
    while (pos < vor.size()) {
        const size_t end = vor.find("\r\n", pos);
        FUZZ_CHECK(end != std::string_view::npos);
        const std::string_view line = vor.substr(pos, end - pos);
        pos = end + 2;
        // Five numbers, single blanks, fixed decimals.
        double value[5];
        size_t b = 0;
        for (int k = 0; k < 5; ++k) {
            const size_t e = k < 4 ? line.find(' ', b) : line.size();
            FUZZ_CHECK(e != std::string_view::npos && e > b);
            const std::string_view token = line.substr(b, e - b);
            const int decimals = k < 2 ? rules.timeDecimals : 4;
            const size_t dot = token.find('.');
            if (decimals == 0)
                FUZZ_CHECK(dot == std::string_view::npos);
            else
                FUZZ_CHECK(dot != std::string_view::npos &&
                           token.size() - dot - 1 == size_t(decimals));
            FUZZ_CHECK(ParsePlainNumber(token, value[k]) && std::isfinite(value[k]));
            b = e + 1;
        }
        // The loader reads the same line as the same numbers.
        const VorLine read = ParseVorLine(line);
        FUZZ_CHECK(read.rrIsNumber && read.plainTimeRR);
        for (int k = 0; k < 5; ++k)
            FUZZ_CHECK(read.field[k] == value[k]);
        // The time is the running sum of the intervals.
        const double rr = value[1];
        FUZZ_CHECK(rr >= rules.minInterval && rr <= rules.maxInterval);
        // Each of the three numbers is rounded to its decimals; large sums
        // lose what a double cannot hold.
        const double slack =
            rules.timeDecimals == 0
                ? 0
                : 0.016 + 1e-15 * std::max(std::fabs(value[0]), std::fabs(prevTime));
        FUZZ_CHECK(std::fabs(value[0] - prevTime - rr) <= slack);
        prevTime = value[0];
        times.push_back(value[0]);
    }
    return times;
}

} // namespace qen::fuzz
