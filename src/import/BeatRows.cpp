/*
 * Turns each beat's ECG value into an RR interval and appends one VOR line for it, keeping the
 * running time either as a double sum or as whole milliseconds.
 */
#include "import/BeatRows.h"

#include <cmath>

#include "import/VorOutput.h"

namespace qen::convert
{

bool BeatRows::Beat(double ecg, std::optional<double> sbp, std::optional<double> mbp,
                    std::optional<double> dbp, int64_t lineNo)
{
    const EcgInterval rr = ecg_.Next(ecg);
    // Only a skipped kind is noted by line; any other non-beat kind writes nothing.
    if (rr.kind == EcgInterval::Kind::Skipped)
        out_.skipped.Add(lineNo);
    if (rr.kind != EcgInterval::Kind::Beat)
        return false;
    if (times_ == VorTimes::WholeMs) {
        // Each interval is truncated before it is summed, so 812.7 and 799.9 give running times
        // 812 and 1611.
        const auto ms = static_cast<int64_t>(std::trunc(rr.ms));
        runningWholeMs_ += ms;
        out_.vor += WholeMsVorLine(runningWholeMs_, ms, PressureOrMissing(sbp),
                                   PressureOrMissing(mbp), PressureOrMissing(dbp));
    } else {
        runningTime_ += rr.ms;
        out_.vor += VorLine(runningTime_, rr.ms, PressureOrMissing(sbp), PressureOrMissing(mbp),
                            PressureOrMissing(dbp));
    }
    ++out_.linesWritten;
    return true;
}

double BeatRows::RunningTime() const
{
    return times_ == VorTimes::WholeMs ? static_cast<double>(runningWholeMs_) : runningTime_;
}

} // namespace qen::convert
