/*
 * Implementations of the converter's services that record what they are asked, for tests to
 * inspect afterwards: a column dialog that replays queued answers, a message sink,
 * case-insensitive in-memory settings, the real file system with writes that can be made to fail,
 * a progress recorder and a CD-ROM redirection. ConvertRig owns one of each and builds the
 * ConvertServices from them. Members are initialised in declaration order, so sv comes after
 * everything it is built from.
 */
#pragma once
// Stand-ins for what a converter talks to: a scripted column dialog, recorded
// messages, an in-memory settings file, the real file system with a fake
// read-only test and write failures, and a recorded progress bar.
#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/FileIO.h"
#include "import/ConvertFrame.h"
#include "state/Variable.h"

namespace qen::convert::doubles
{

class ScriptedColumnDialog final : public ColumnDialog
{
  public:
    using Step = std::function<std::optional<TImportSettings>(const ColumnDialogSetup&)>;

    // Every setup is recorded before answering, and steps are used in the order they were queued.
    // An empty queue answers like Back, so an unscripted dialog ends the run rather than blocking.
    std::optional<TImportSettings> Run(const ColumnDialogSetup& setup) override
    {
        shown.push_back(setup);
        if (steps.empty())
            return std::nullopt; // nothing scripted: Back
        Step s = std::move(steps.front());
        steps.pop_front();
        return s(setup);
    }

    // Continue with what the dialog showed, changed by edit.
    void Continue(std::function<void(TImportSettings&)> edit = {})
    {
        // The step copies the columns the dialog was shown and applies the edit to that copy. The
        // edit is captured by value, so it may be a temporary.
        steps.push_back([edit](const ColumnDialogSetup& st) {
            TImportSettings c = st.columns;
            if (edit)
                edit(c);
            return std::optional<TImportSettings>(c);
        });
    }
    void Back()
    {
        steps.push_back([](const ColumnDialogSetup&) { return std::optional<TImportSettings>(); });
    }

    std::deque<Step> steps;
    std::vector<ColumnDialogSetup> shown;
};

// The CD-ROM redirection as the program does it, with paths below
// readOnlyRoots counting as read-only; records every call.
class CdRomRedirect
{
  public:
    // Every call is recorded first. rfind(root, 0) == 0 is a prefix test, and the first matching
    // root wins. A matching name keeps only its last component, placed under ResultsDir:
    // "/cd/x/rec.VOR" with root "/cd" becomes rec.VOR there. Without a slash, npos + 1 wraps to 0
    // and the whole name is kept. An empty root matches every name.
    std::string operator()(const std::string& fileName, bool showMessage)
    {
        calls.push_back({fileName, showMessage});
        for (const auto& root : readOnlyRoots)
            if (fileName.rfind(root, 0) == 0) {
                const auto slash = fileName.find_last_of('/');
                return JoinPath(ResultsDir, fileName.substr(slash + 1));
            }
        return fileName;
    }
    struct Call {
        std::string fileName;
        bool showMessage;
    };
    std::vector<Call> calls;
    std::vector<std::string> readOnlyRoots;
};

class RecordingMessages final : public ConvertMessages
{
  public:
    struct Box {
        std::string kind; // "info", "warning", "error"
        std::string text;
    };
    struct NotOfFormatCall {
        bool isPlaceholder;
        std::string formatName, extra;
        std::array<std::string, 4> examples;
    };
    // Nothing is shown. Every box goes into one vector tagged by kind, so tests can check both the
    // order and the kind of messages.
    void Beep() override { ++beeps; }
    void Information(const std::string& text) override { boxes.push_back({"info", text}); }
    void Warning(const std::string& text) override { boxes.push_back({"warning", text}); }
    void Error(const std::string& text) override { boxes.push_back({"error", text}); }
    void NotOfFormat(bool isPlaceholder, const std::string& formatName, const std::string& extra,
                     const std::array<std::string, 4>& examples) override
    {
        notOfFormat.push_back({isPlaceholder, formatName, extra, examples});
    }

    std::vector<Box> boxes;
    std::vector<NotOfFormatCall> notOfFormat;
    int beeps = 0;
};

// Sections and keys are found whatever their letter case.
class MemorySettings final : public SettingsSections
{
  public:
    std::optional<std::string> ReadString(const std::string& section,
                                          const std::string& key) override
    {
        auto it = values.find(Key(section, key));
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& text) override
    {
        values[Key(section, key)] = text;
        ++writes;
    }
    static std::string Key(const std::string& section, const std::string& key)
    {
        // Lowercasing the joined text makes lookups ignore letter case. The newline between the
        // parts keeps section "ab" with key "c" apart from section "a" with key "bc".
        std::string k = section + "\n" + key;
        std::transform(k.begin(), k.end(), k.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return k;
    }
    std::map<std::string, std::string> values;
    int writes = 0;
};

class TestFileSystem final : public StdFileSystem
{
  public:
    bool WriteAtomic(const std::string& path, std::string_view content, std::string& error) override
    {
        // The length is checked before substr so the suffix comparison cannot throw. A failing
        // write sets error and returns false without touching the disk. Every other write goes to
        // the real file system.
        if (failWrites ||
            (failWritesTo && path.size() >= std::string_view(failWritesTo).size() &&
             path.substr(path.size() - std::string_view(failWritesTo).size()) == failWritesTo)) {
            error = "Cannot write file " + path + ": disk full";
            return false;
        }
        return StdFileSystem::WriteAtomic(path, content, error);
    }
    bool failWrites = false;
    const char* failWritesTo = nullptr; // fail only names that end so
};

class RecordingProgress final : public ConvertProgress
{
  public:
    // Counting starts and ends separately from the active flag lets a test see both unmatched and
    // repeated calls. positions keeps every value in the order it was given.
    void Started() override
    {
        ++started;
        active = true;
    }
    void Position(int p) override { positions.push_back(p); }
    void Ended() override
    {
        ++ended;
        active = false;
    }
    int started = 0, ended = 0;
    bool active = false;
    std::vector<int> positions;
};

struct ConvertRig {
    ScriptedColumnDialog dialog;
    RecordingMessages messages;
    MemorySettings settings;
    TestFileSystem files;
    RecordingProgress progress;
    CdRomRedirect redirect;
    // The redirect is reached through a lambda capturing this, so a copied rig would still call
    // the original's redirect.
    ConvertServices sv{dialog,   messages,
                       settings, files,
                       progress, [this](const std::string& n, bool m) { return redirect(n, m); }};
};

} // namespace qen::convert::doubles
