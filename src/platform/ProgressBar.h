#pragma once
// The progress bar shown at the bottom of the main window while a file is
// converted or loaded; it goes with the object.
#include <QPointer>

class QMainWindow;
class QProgressBar;

namespace qen::platform
{

class WindowProgressBar
{
  public:
    explicit WindowProgressBar(QMainWindow* window);
    ~WindowProgressBar();
    WindowProgressBar(const WindowProgressBar&) = delete;
    WindowProgressBar& operator=(const WindowProgressBar&) = delete;

    // 0..100; repaints the window (no user input meanwhile) when it changes.
    void SetPercent(int percent);
    QProgressBar* bar() const { return bar_; }

  private:
    QPointer<QProgressBar> bar_;
};

} // namespace qen::platform
