#pragma once
// The progress of a conversion on the main window.
#include <cstdint>
#include <functional>

namespace qen::convert
{

// The main window during the conversion pass: busy cursor, charts and toolbar
// hidden, a progress bar at the bottom. Ended() always follows Started(),
// also when the conversion fails, and leaves the window usable.
class ConvertProgress
{
  public:
    virtual ~ConvertProgress() = default;
    virtual void Started() = 0;
    virtual void Position(int percent) = 0;
    virtual void Ended() = 0;
};

// Ends the progress display whatever way the conversion leaves.
class ProgressGuard
{
  public:
    explicit ProgressGuard(ConvertProgress& p) : progress_(p) { progress_.Started(); }
    ~ProgressGuard() { progress_.Ended(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

  private:
    ConvertProgress& progress_;
};

// The progress of a conversion pass: whole percentages of the lines read over
// the estimated line count (file size over the length of one data line),
// passed on only when they grow. The estimate can be short of the truth, so
// Finish() takes the bar to its end once the pass is through.
class PassProgress
{
  public:
    PassProgress(int64_t lineEstimate, std::function<void(int)> report);
    void LineRead();
    void Finish();
    int64_t LinesRead() const { return linesRead_; }

  private:
    void Report(int p);
    int64_t lineEstimate_;
    std::function<void(int)> report_;
    int64_t linesRead_ = 0;
    int position_ = 0;
};

} // namespace qen::convert
