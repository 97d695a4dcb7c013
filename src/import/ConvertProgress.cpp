/*
 * Turns the lines read into whole percentages of the estimated count, and passes on each higher
 * value, capped at 100.
 */
#include "import/ConvertProgress.h"

#include <algorithm>

#include "base/NumText.h"

namespace qen::convert
{

PassProgress::PassProgress(int64_t lineEstimate, std::function<void(int)> report)
    : lineEstimate_(std::max<int64_t>(1, lineEstimate)), report_(std::move(report))
{
}

void PassProgress::Report(int p)
{
    position_ = p;
    if (report_)
        report_(p);
}

void PassProgress::LineRead()
{
    ++linesRead_;
    // Once the bar is at 100, no further lines are reckoned.
    if (position_ >= 100)
        return;
    // For example, 37 lines read of 80 estimated gives 46.25, which rounds to 46.
    const int64_t p = RoundHalfEven(double(linesRead_) * 100.0 / double(lineEstimate_));
    if (p > position_)
        Report(static_cast<int>(std::min<int64_t>(p, 100)));
}

void PassProgress::Finish()
{
    if (position_ < 100)
        Report(100);
}

} // namespace qen::convert
