/*
 * Turns converter messages into single-button prompt boxes of the matching kind, and forwards
 * NotOfFormat to the callback given at construction. MainWindowProgress brackets a conversion
 * pass. Started sets a busy cursor, hides those listed widgets that are visible and adds a
 * progress bar; Position moves the bar; Ended undoes the three steps in reverse order. The
 * destructor ends a pass that was left open.
 */
#include "import/forms/QtConvertServices.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QProgressBar>

#include "platform/QtText.h"
#include "platform/Services.h"

namespace qen::convert
{

void QtConvertMessages::Beep()
{
    platform::prompts().Beep();
}

void QtConvertMessages::Information(const std::string& text)
{
    platform::prompts().Show({platform::MsgKind::Information, {}, Q(text), platform::BtnOk});
}

void QtConvertMessages::Warning(const std::string& text)
{
    platform::prompts().Show({platform::MsgKind::Warning, {}, Q(text), platform::BtnOk});
}

void QtConvertMessages::Error(const std::string& text)
{
    platform::prompts().Show({platform::MsgKind::Error, {}, Q(text), platform::BtnOk});
}

void QtConvertMessages::NotOfFormat(bool isPlaceholder, const std::string& formatName,
                                    const std::string& extra,
                                    const std::array<std::string, 4>& examples)
{
    // With no callback, the report is dropped.
    if (notOfFormat_)
        notOfFormat_(isPlaceholder, formatName, extra, examples);
}

MainWindowProgress::MainWindowProgress(QMainWindow& window, const std::vector<QWidget*>& hidden)
    : window_(window)
{
    // QPointer turns a widget deleted in the meantime into null, and Started and Ended skip it.
    for (QWidget* w : hidden)
        hidden_.emplace_back(w);
}

MainWindowProgress::~MainWindowProgress()
{
    if (bar_ || busy_)
        Ended();
}

void MainWindowProgress::Started()
{
    busy_ = std::make_unique<platform::BusyCursor>();
    // Only widgets visible now are remembered, so Ended does not show a widget that was hidden
    // before the pass.
    wereVisible_.clear();
    for (const auto& w : hidden_)
        if (w && !w->isHidden()) {
            wereVisible_.push_back(w);
            w->hide();
        }
    bar_ = std::make_unique<platform::WindowProgressBar>(&window_);
}

void MainWindowProgress::Position(int percent)
{
    // Outside a pass there is no bar, and the position is ignored.
    if (bar_)
        bar_->SetPercent(percent);
}

void MainWindowProgress::Ended()
{
    bar_.reset();
    for (const auto& w : wereVisible_)
        if (w)
            w->show();
    wereVisible_.clear();
    busy_.reset();
}

} // namespace qen::convert
