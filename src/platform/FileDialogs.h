#pragma once
// Open, save, folder and colour dialogs behind one interface that tests script.
#include <optional>

#include <QColor>
#include <QString>
#include <QStringList>

namespace qen::platform
{

struct FileDialogRequest {
    QString title;
    QString initialDir;
    QString fileName; // proposed name (save) or preselected name (open)
    // "name (patterns)", e.g. "VOR files (*.vor *.VOR)"; the dialog lists
    // the name with its pattern once, also "VOR Format (*.BR*) (*.BR* *.VOR)".
    QStringList filters;
    int filterIndex = 1;   // 1-based, as the filter indexes of the program
    QString defaultSuffix; // save: appended when the name has none
};

struct FileDialogResult {
    bool accepted = false;
    QString fileName;
    int filterIndex = 1;
};

class FileDialogs
{
  public:
    virtual ~FileDialogs() = default;
    virtual FileDialogResult Open(const FileDialogRequest& request) = 0;
    virtual FileDialogResult Save(const FileDialogRequest& request) = 0;
    // Empty when cancelled.
    virtual QString Folder(const QString& title, const QString& initialDir) = 0;
    virtual std::optional<QColor> Colour(const QColor& initial) = 0;
};

class QtFileDialogs final : public FileDialogs
{
  public:
    FileDialogResult Open(const FileDialogRequest& request) override;
    FileDialogResult Save(const FileDialogRequest& request) override;
    QString Folder(const QString& title, const QString& initialDir) override;
    std::optional<QColor> Colour(const QColor& initial) override;
};

} // namespace qen::platform
