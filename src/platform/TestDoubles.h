#pragma once
// Scripted stand-ins for the platform layers: they record what the program
// asked and answer as a test told them. TestPlatform installs all of them.
#include <deque>
#include <functional>
#include <vector>

#include "platform/Services.h"

namespace qen::platform
{

class ScriptedPrompts final : public Prompts
{
  public:
    struct Record {
        MessageRequest request;
        MsgResult answer;
    };
    MsgResult Show(const MessageRequest& request) override;
    void Beep() override { ++beeps; }

    // Answers given in order; once used up, the box's default button is
    // pressed (as Enter would), else the first of OK, Yes, Retry it offers.
    void Answer(MsgResult r) { answers.push_back(r); }

    std::vector<Record> shown;
    std::deque<MsgResult> answers;
    int beeps = 0;
};

class ScriptedFileDialogs final : public FileDialogs
{
  public:
    enum class Kind { Open, Save };
    FileDialogResult Open(const FileDialogRequest& request) override;
    FileDialogResult Save(const FileDialogRequest& request) override;
    QString Folder(const QString& title, const QString& initialDir) override;
    std::optional<QColor> Colour(const QColor& initial) override;

    // Queue a pick (accepted) or a cancel for the next open/save dialog.
    void Pick(const QString& fileName, int filterIndex = 1);
    void Cancel();

    std::vector<std::pair<Kind, FileDialogRequest>> asked;
    std::deque<FileDialogResult> picks;
    std::deque<QString> folders;               // empty text: cancelled
    std::deque<std::optional<QColor>> colours; // nullopt: cancelled
};

class ScriptedDialogRunner final : public DialogRunner
{
  public:
    using Script = std::function<int(QDialog&)>;
    int Run(QDialog& dialog) override;
    // Each script gets the dialog before it would be shown and returns the
    // dialog's result. With no script left the dialog is rejected.
    void Then(Script s) { scripts.push_back(std::move(s)); }

    std::deque<Script> scripts;
    std::vector<QString> shownClasses; // class names of the dialogs run
};

class RecordingLauncher final : public Launcher
{
  public:
    struct Call {
        QString program;
        QStringList arguments;
        QString workingDir;
    };
    bool Start(const QString& program, const QStringList& arguments,
               const QString& workingDir) override
    {
        calls.push_back({program, arguments, workingDir});
        return succeed;
    }
    std::vector<Call> calls;
    bool succeed = true;
};

class RecordingSound final : public Sound
{
  public:
    void Play(const QString& soundFile) override { played.push_back(soundFile); }
    std::vector<QString> played;
};

class FakeStorage final : public Storage
{
  public:
    // Paths at or below any of these count as read-only.
    bool IsReadOnlyLocation(const QString& path) override;
    QStringList readOnlyRoots;
};

// All doubles, installed for the lifetime of the object.
struct TestPlatform {
    ScriptedPrompts prompts;
    ScriptedFileDialogs files;
    ScriptedDialogRunner dialogs;
    RecordingLauncher launcher;
    RecordingSound sound;
    FakeStorage storage;
    ScopedServices installed{&prompts, &files, &dialogs, &launcher, &sound, &storage};
};

} // namespace qen::platform
