/*
 * Puts a 0..100 progress bar across the bottom edge of the main window for the life of the object,
 * repainting the window as the value changes.
 */
#include "platform/ProgressBar.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMainWindow>
#include <QProgressBar>

namespace qen::platform
{

WindowProgressBar::WindowProgressBar(QMainWindow* window)
{
    if (!window)
        return;
    bar_ = new QProgressBar(window);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    const int h = bar_->sizeHint().height();
    bar_->setGeometry(0, window->height() - h, window->width(), h);
    bar_->show();
    bar_->raise();
}

WindowProgressBar::~WindowProgressBar()
{
    // bar_ is a QPointer, so if the window has already destroyed the bar it reads null, and the
    // delete does nothing.
    delete bar_.data();
}

void WindowProgressBar::SetPercent(int percent)
{
    if (!bar_)
        return;
    percent = std::clamp(percent, 0, 100);
    if (percent == bar_->value())
        return;
    bar_->setValue(percent);
    // Keep the window painted during a long pass; no user input meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qen::platform
