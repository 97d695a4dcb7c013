/*
 * Maps toolkit-neutral message requests onto QMessageBox and back. The shorthands only fill a
 * MessageRequest and pass it to the virtual Show, so a replacement Prompts sees every box as one
 * request. The entries table ties each button flag to a Qt standard button and to a result.
 * QtPrompts::Show reads it forward to build the buttons and default, and backward to turn the
 * pressed button into a MsgResult. ResultOf reads the same table to name the answer for a set of
 * flags.
 */
#include "platform/Prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace qen::platform
{

namespace
{

// Table order matters: ResultOf stops at the first matching flag, while Show sets the default for
// each match in turn, so there the last match wins.
struct Entry {
    MsgButton flag;
    QMessageBox::StandardButton standard;
    MsgResult result;
};
const Entry entries[] = {
    {BtnOk, QMessageBox::Ok, MsgResult::Ok},
    {BtnYes, QMessageBox::Yes, MsgResult::Yes},
    {BtnNo, QMessageBox::No, MsgResult::No},
    {BtnCancel, QMessageBox::Cancel, MsgResult::Cancel},
    {BtnRetry, QMessageBox::Retry, MsgResult::Retry},
    {BtnAbort, QMessageBox::Abort, MsgResult::Abort},
    {BtnIgnore, QMessageBox::Ignore, MsgResult::Ignore},
};

} // namespace

MsgResult Prompts::Information(const QString& text, const QString& caption)
{
    return Show({MsgKind::Information, caption, text, BtnOk});
}

MsgResult Prompts::Warning(const QString& text, const QString& caption)
{
    return Show({MsgKind::Warning, caption, text, BtnOk});
}

MsgResult Prompts::Error(const QString& text, const QString& caption)
{
    return Show({MsgKind::Error, caption, text, BtnOk});
}

MsgResult Prompts::Confirm(const QString& text, MsgButtons buttons, const QString& caption)
{
    return Show({MsgKind::Confirmation, caption, text, buttons});
}

// Scans in table order, so BtnYes | BtnNo gives Yes; 0 or flags outside the table give Closed.
MsgResult ResultOf(MsgButtons button)
{
    for (const auto& e : entries)
        if (button & e.flag)
            return e.result;
    return MsgResult::Closed;
}

QString DisplayText(const QString& text)
{
    QString t = text;
    // Pairs are replaced before lone '\r', so "a\r\nb" becomes one break, not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t;
}

MsgResult QtPrompts::Show(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    switch (request.kind) {
    case MsgKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QString caption = request.caption;
    if (caption.isEmpty()) {
        switch (request.kind) {
        case MsgKind::Information:
            caption = QStringLiteral("Information");
            break;
        case MsgKind::Warning:
            caption = QStringLiteral("Warning");
            break;
        case MsgKind::Error:
            caption = QStringLiteral("Error");
            break;
        case MsgKind::Confirmation:
            caption = QStringLiteral("Confirm");
            break;
        }
    }
    box.setWindowTitle(caption);
    box.setText(DisplayText(request.text));

    QMessageBox::StandardButtons buttons;
    for (const auto& e : entries)
        if (request.buttons & e.flag)
            buttons |= e.standard;
    // With no recognised flag (buttons == 0, say) the box still gets an Ok button.
    if (!buttons)
        buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    // The mask with request.buttons drops a default the box does not show.
    for (const auto& e : entries)
        if (request.defaultButton & request.buttons & e.flag)
            box.setDefaultButton(e.standard);
    if (request.buttons & BtnRetry)
        if (auto* b = box.button(QMessageBox::Retry))
            b->setText(QStringLiteral("&Retry"));

    const int pressed = box.exec();
    // A value that matches no entry, such as the box being closed without a button, gives Closed.
    for (const auto& e : entries)
        if (pressed == e.standard)
            return e.result;
    return MsgResult::Closed;
}

void QtPrompts::Beep()
{
    QApplication::beep();
}

} // namespace qen::platform
