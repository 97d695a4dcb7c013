/*
 * Answers prompts, file dialogs and dialogs from queues a test fills beforehand, taking each
 * answer from the front. Most doubles also record what was asked so the test can check it
 * afterwards. An empty queue gives a cancel-like result (a default result, nothing, or Rejected),
 * so a test can leave out answers for questions it does not care about.
 */
#include "platform/TestDoubles.h"

#include <QDialog>
#include <QDir>

namespace qen::platform
{

MsgResult ScriptedPrompts::Show(const MessageRequest& request)
{
    // With no scripted answer, the default button wins if it is offered, then Ok, Yes and Retry in
    // that order; otherwise the message counts as closed. For example, MayReplace's Yes/No
    // question with No as default gives the result of BtnNo.
    MsgResult answer = MsgResult::Closed;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    } else if (request.defaultButton & request.buttons) {
        answer = ResultOf(request.defaultButton & request.buttons);
    } else if (request.buttons & BtnOk) {
        answer = MsgResult::Ok;
    } else if (request.buttons & BtnYes) {
        answer = MsgResult::Yes;
    } else if (request.buttons & BtnRetry) {
        answer = MsgResult::Retry;
    }
    shown.push_back({request, answer});
    return answer;
}

FileDialogResult ScriptedFileDialogs::Open(const FileDialogRequest& request)
{
    // The request is recorded before the queue is checked, so a dialog with no scripted pick still
    // appears in asked.
    asked.emplace_back(Kind::Open, request);
    if (picks.empty())
        return {};
    FileDialogResult r = picks.front();
    picks.pop_front();
    return r;
}

FileDialogResult ScriptedFileDialogs::Save(const FileDialogRequest& request)
{
    asked.emplace_back(Kind::Save, request);
    if (picks.empty())
        return {};
    FileDialogResult r = picks.front();
    picks.pop_front();
    return r;
}

// Unlike Open and Save, Folder and Colour keep no record of the request.
QString ScriptedFileDialogs::Folder(const QString&, const QString&)
{
    if (folders.empty())
        return {};
    QString f = folders.front();
    folders.pop_front();
    return f;
}

std::optional<QColor> ScriptedFileDialogs::Colour(const QColor&)
{
    if (colours.empty())
        return std::nullopt;
    auto c = colours.front();
    colours.pop_front();
    return c;
}

void ScriptedFileDialogs::Pick(const QString& fileName, int filterIndex)
{
    picks.push_back({true, fileName, filterIndex});
}

void ScriptedFileDialogs::Cancel()
{
    // A cancel is a default-constructed result, the same thing an empty queue gives.
    picks.push_back({});
}

int ScriptedDialogRunner::Run(QDialog& dialog)
{
    // The class name is recorded first; a dialog with no script left is rejected.
    shownClasses.push_back(QString::fromLatin1(dialog.metaObject()->className()));
    if (scripts.empty())
        return QDialog::Rejected;
    Script s = std::move(scripts.front());
    scripts.pop_front();
    return s(dialog);
}

bool FakeStorage::IsReadOnlyLocation(const QString& path)
{
    // Both sides are compared as cleaned absolute paths; the added slash keeps a root /data/ro
    // from matching /data/rows.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    for (const QString& root : readOnlyRoots) {
        const QString r = QDir::cleanPath(QDir(root).absolutePath());
        if (clean == r || clean.startsWith(r + '/'))
            return true;
    }
    return false;
}

} // namespace qen::platform
