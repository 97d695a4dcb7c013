#pragma once
// Small system services: running a dialog modally, starting another program,
// playing a sound, the busy cursor and the read-only volume test.
#include <QString>
#include <QStringList>

class QDialog;

namespace qen::platform
{

// Shows a dialog form modally. The program runs exec(); tests drive the
// dialog object and answer for the user.
class DialogRunner
{
  public:
    virtual ~DialogRunner() = default;
    // Returns QDialog::Accepted or QDialog::Rejected (or a custom done() code).
    virtual int Run(QDialog& dialog) = 0;
};

class QtDialogRunner final : public DialogRunner
{
  public:
    int Run(QDialog& dialog) override;
};

// Starts a program detached with an argument list, never through a shell.
class Launcher
{
  public:
    virtual ~Launcher() = default;
    virtual bool Start(const QString& program, const QStringList& arguments,
                       const QString& workingDir = {}) = 0;
};

class QtLauncher final : public Launcher
{
  public:
    bool Start(const QString& program, const QStringList& arguments,
               const QString& workingDir) override;
};

// Plays a short sound (an alert before some messages).
class Sound
{
  public:
    virtual ~Sound() = default;
    virtual void Play(const QString& soundFile) = 0;
};

class QtSound final : public Sound
{
  public:
    void Play(const QString& soundFile) override;
};

// The CD-ROM case of the original: files derived from a recording on a
// read-only volume or in a read-only folder go to the results folder. A
// folder is read-only when the user cannot write into it or when its
// permission bits allow writing to nobody (so root, too, keeps out).
class Storage
{
  public:
    virtual ~Storage() = default;
    virtual bool IsReadOnlyLocation(const QString& path) = 0;
};

class QtStorage final : public Storage
{
  public:
    bool IsReadOnlyLocation(const QString& path) override;
};

// Shows the busy cursor while it lives; nests.
class BusyCursor
{
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // How many busy cursors are active now (tests check loads restore it).
    static int Depth();
};

} // namespace qen::platform
