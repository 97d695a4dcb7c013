#pragma once
// The window side of the converters: messages through the prompts layer and
// the main window's busy cursor, hidden charts and progress bar during the
// conversion pass.
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>

#include "platform/ProgressBar.h"

#include "import/ConvertMessages.h"
#include "import/ConvertProgress.h"

class QMainWindow;
class QProgressBar;
class QWidget;

namespace qen::platform
{
class BusyCursor;
}

namespace qen::convert
{

class QtConvertMessages final : public ConvertMessages
{
  public:
    // The "Information" window of a file not of its format belongs to the
    // main window; it is handed in here.
    using NotOfFormatFn =
        std::function<void(bool isPlaceholder, const std::string& formatName,
                           const std::string& extra, const std::array<std::string, 4>& examples)>;
    explicit QtConvertMessages(NotOfFormatFn notOfFormat) : notOfFormat_(std::move(notOfFormat)) {}

    void Beep() override;
    void Information(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Error(const std::string& text) override;
    void NotOfFormat(bool isPlaceholder, const std::string& formatName, const std::string& extra,
                     const std::array<std::string, 4>& examples) override;

  private:
    NotOfFormatFn notOfFormat_;
};

class MainWindowProgress final : public ConvertProgress
{
  public:
    // hidden: the charts and toolbar that make way for the conversion.
    MainWindowProgress(QMainWindow& window, const std::vector<QWidget*>& hidden);
    ~MainWindowProgress() override;

    void Started() override;
    void Position(int percent) override;
    void Ended() override;

    QProgressBar* bar() const { return bar_ ? bar_->bar() : nullptr; }

  private:
    QMainWindow& window_;
    std::vector<QPointer<QWidget>> hidden_;
    std::vector<QPointer<QWidget>> wereVisible_;
    std::unique_ptr<platform::WindowProgressBar> bar_;
    std::unique_ptr<platform::BusyCursor> busy_;
};

} // namespace qen::convert
