#pragma once
// Message boxes and beeps. Forms never call QMessageBox directly: they ask
// Prompts(), which tests replace with a scripted double.
#include <QString>

namespace qen::platform
{

enum class MsgKind { Information, Warning, Error, Confirmation };

// Buttons as bit flags.
enum MsgButton : unsigned {
    BtnOk = 1u << 0,
    BtnYes = 1u << 1,
    BtnNo = 1u << 2,
    BtnCancel = 1u << 3,
    BtnRetry = 1u << 4,
    BtnAbort = 1u << 5,
    BtnIgnore = 1u << 6,
};
using MsgButtons = unsigned;

// Closed: the box was closed without pressing a button.
enum class MsgResult { Ok, Yes, No, Cancel, Retry, Abort, Ignore, Closed };

struct MessageRequest {
    MsgKind kind = MsgKind::Information;
    QString caption; // empty: the application's title
    QString text;    // "\r\n" is shown as a line break
    MsgButtons buttons = BtnOk;
    // The button Enter presses; none: the box's first affirmative one.
    MsgButtons defaultButton = 0;
};

class Prompts
{
  public:
    virtual ~Prompts() = default;
    virtual MsgResult Show(const MessageRequest& request) = 0;
    virtual void Beep() = 0;

    // Shorthands for the common boxes.
    MsgResult Information(const QString& text, const QString& caption = {});
    MsgResult Warning(const QString& text, const QString& caption = {});
    MsgResult Error(const QString& text, const QString& caption = {});
    MsgResult Confirm(const QString& text, MsgButtons buttons = BtnYes | BtnNo,
                      const QString& caption = {});
};

class QtPrompts final : public Prompts
{
  public:
    MsgResult Show(const MessageRequest& request) override;
    void Beep() override;
};

// The answer a box gives when its button is pressed (the first of several).
MsgResult ResultOf(MsgButtons button);

// Text as shown: "\r\n" and lone "\r" become line breaks.
QString DisplayText(const QString& text);

} // namespace qen::platform
