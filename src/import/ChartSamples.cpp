#include "import/ChartSamples.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "import/ChartConvert.h"
#include "import/NumberFields.h"
#include "import/TextLines.h"

namespace qen::convert::chart
{

double Median(std::vector<double> v)
{
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

EcgRules ChartEcgRules(const TImportSettings& s)
{
    return {.format = std::clamp<int16_t>(s.EcgFormat, EcgRRIntervals, EcgHeartRate),
            .gain = s.Gain,
            .limited = false,
            .hugeNegativeIsOne = true};
}

double LastDigitStep(std::string_view text)
{
    int decimals = 0;
    const size_t exponent = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent);
    if (const size_t point = mantissa.find('.'); point != std::string_view::npos)
        decimals = static_cast<int>(mantissa.size() - point - 1);
    int power = 0;
    if (exponent != std::string_view::npos) {
        std::string_view e = text.substr(exponent + 1);
        if (!e.empty() && e.front() == '+')
            e.remove_prefix(1);
        if (std::from_chars(e.data(), e.data() + e.size(), power).ec != std::errc())
            power = 0;
    }
    return std::pow(10.0, static_cast<double>(power) - decimals);
}

namespace
{

// The sampling interval a head line "Interval=\t0.001 s" (or "1 ms") gives,
// in s.
std::optional<double> HeadIntervalS(std::string_view text, int offset)
{
    TextLines head(text);
    for (int k = 0; k < offset && !head.AtEnd(); ++k) {
        const std::string_view line = head.Next();
        if (line.substr(0, 9) != "Interval=")
            continue;
        const RowFields fields = SplitChartLine(line, 2);
        std::string value = ChartField(fields, 2);
        const bool ms = value.size() > 2 && value.substr(value.size() - 2) == "ms";
        value = value.substr(0, value.find(' '));
        if (const auto v = FieldNumber(value); v && *v > 0)
            return ms ? *v / 1000 : *v;
    }
    return std::nullopt;
}

} // namespace

double ChartTimeUnitMs(std::string_view text, int columnCount, const TImportSettings& s)
{
    // Enough runs of the RR column to tell, read from the file's start.
    constexpr size_t RunsWanted = 41;
    constexpr int64_t RowsRead = 400000;
    EcgIntervals ecg(ChartEcgRules(s));
    std::vector<double> ratios, steps;
    std::optional<double> lastTime;
    // The run of one RR text being read: where it began, its interval (0:
    // none of the file), and whether a change of the text began it.
    double runStart = 0, runMs = 0;
    bool inRun = false, byChange = false;
    std::string lastText;
    ChartRowCutter cutter(s, columnCount);
    TextLines rows(text);
    rows.Skip(s.Offset);
    for (int64_t n = 0; n < RowsRead && !rows.AtEnd() && ratios.size() < RunsWanted; ++n) {
        const std::array<std::string_view, 4>& fields = cutter.Cut(rows.Next());
        const auto t = FieldNumber(fields[0]);
        const std::string_view rr = fields[1];
        const auto number = FieldNumber(rr);
        if (!t || !number || (lastTime && *t <= *lastTime)) {
            inRun = false;
            lastTime = t;
            continue;
        }
        if (lastTime && steps.size() < RunsWanted)
            steps.push_back(*t - *lastTime);
        lastTime = t;
        if (rr == lastText && inRun)
            continue;
        // How long the run that ends here showed its interval, against it.
        if (inRun && byChange && runMs > 0)
            ratios.push_back((*t - runStart) / runMs);
        const EcgInterval e = ecg.Next(*number);
        byChange = inRun;
        runStart = *t;
        runMs = e.kind == EcgInterval::Kind::Beat && !e.madeUp ? e.ms : 0;
        inRun = true;
        lastText = rr;
    }
    // One beat or a few a run: near 0.001 in seconds, near 1 in ms.
    if (ratios.size() >= 3)
        return Median(ratios) < std::sqrt(0.001) ? 1000 : 1;
    const std::optional<double> interval = HeadIntervalS(text, s.Offset);
    if (steps.empty() || !interval)
        return 1000;
    const double step = Median(steps);
    return std::fabs(step - *interval * 1000) <= *interval * 10 ? 1 : 1000;
}

ChartRowCutter::ChartRowCutter(const TImportSettings& s, int columnCount)
    : columns_{1, s.ColRRI + 1, s.ColSBP + 1, s.ColDBP + 1}, columnCount_(columnCount)
{
}

const std::array<std::string_view, 4>& ChartRowCutter::Cut(std::string_view line)
{
    if (line.find_first_of(" ,") != std::string_view::npos) {
        const RowFields fields = SplitChartLine(line, columnCount_);
        for (size_t k = 0; k < 4; ++k) {
            owned_[k] = ChartField(fields, columns_[k]);
            fields_[k] = owned_[k];
        }
        return fields_;
    }
    // Field k lies between the (k-1)-th TAB and the k-th; the last one takes
    // the rest of the line.
    for (size_t k = 0; k < 4; ++k) {
        const int column = columns_[k];
        fields_[k] = {};
        if (column < 1 || column > columnCount_)
            continue;
        size_t from = 0;
        for (int t = 1; t < column && from != std::string_view::npos; ++t) {
            const size_t tab = line.find('\t', from);
            from = tab == std::string_view::npos ? tab : tab + 1;
        }
        if (from == std::string_view::npos)
            continue;
        const size_t to = column < columnCount_ ? line.find('\t', from) : std::string_view::npos;
        fields_[k] =
            line.substr(from, to == std::string_view::npos ? line.size() - from : to - from);
    }
    return fields_;
}

ChartSampleReader::ChartSampleReader(const TImportSettings& s,
                                     std::set<std::string, std::less<>> heads, double msPerUnit)
    : s_(s), ecg_(ChartEcgRules(s)), heartRate_(ChartEcgRules(s).format == EcgHeartRate),
      heads_(std::move(heads))
{
    out_.msPerUnit = msPerUnit;
}

void ChartSampleReader::Row(const std::array<std::string_view, 4>& fields, int64_t lineNo)
{
    // A row without a time is a missing sample; the head lines of a further
    // block are such rows, and begin it.
    const std::string_view timeText = fields[0];
    const auto t = FieldNumber(timeText);
    if (!t || !(std::fabs(*t * out_.msPerUnit) <= limit::FarthestTimeMs)) {
        if (!timeText.empty() && heads_.count(timeText) != 0)
            newBlock_ = true;
        return;
    }
    const double local = *t * out_.msPerUnit;
    if (!last_ || newBlock_ || local < *last_)
        StartBlock(local);
    else if (local == *last_)
        return; // the same sample again
    else {
        double& step = out_.steps.back();
        step = step > 0 ? std::min(step, local - *last_) : local - *last_;
    }
    last_ = local;
    const double time = base_ + local;
    ReadRR(fields[1], time, lineNo);
    ReadPressure(SBP, fields[2], time);
    ReadPressure(DBP, fields[3], time);
}

void ChartSampleReader::StartBlock(double local)
{
    if (last_) {
        base_ += *last_ + limit::BlockSeparationMs - local;
        ++block_;
    }
    out_.steps.push_back(0);
    out_.bases.push_back(base_);
    newBlock_ = false;
    blank_ = false;
    blanks_ = {};
    lastValue_ = {};
}

Interval ChartSampleReader::IntervalOf(std::string_view text, double value, double ms) const
{
    const double half = LastDigitStep(text) / 2;
    Interval i{ms, ms, ms};
    if (heartRate_) {
        i.lo = 60000 / (value + half);
        i.hi = value > half ? 60000 / (value - half) : Infinite;
    } else {
        i.lo = (value - half) * s_.Gain;
        i.hi = (value + half) * s_.Gain;
    }
    // A text as coarse as "0e9" bounds the interval from above only.
    i.lo = std::min(std::max(i.lo, 0.0), ms);
    i.hi = std::max(i.hi, ms);
    return i;
}

double ChartSampleReader::Joins() const
{
    const double step = out_.steps.back();
    const double samples = limit::LevelJoinSteps * step;
    return std::max(samples,
                    std::isfinite(out_.shortest) ? out_.shortest * limit::LevelJoinPart : samples);
}

void ChartSampleReader::ReadRR(std::string_view text, double time, int64_t lineNo)
{
    // Most samples repeat the text before them, which was a number.
    std::vector<RRStretch>& rr = out_.rr;
    if (!rr.empty() && rr.back().block == block_ && rr.back().text == text &&
        time - rr.back().last <= Joins()) {
        rr.back().last = time;
        blank_ = false;
        return;
    }
    const auto number = FieldNumber(text);
    if (!number) {
        blank_ = true;
        return;
    }
    RRStretch r;
    r.text = std::string(text);
    r.shown = *number;
    const EcgInterval e = ecg_.Next(*number);
    if (e.kind == EcgInterval::Kind::Beat) {
        r.kind = e.madeUp ? ValueKind::MadeUp : ValueKind::Interval;
        r.value = IntervalOf(text, *number, e.ms);
        if (r.kind == ValueKind::Interval && r.value.lo > 0)
            out_.shortest = std::min(out_.shortest, r.value.lo);
        if (r.kind == ValueKind::Interval && std::isfinite(r.value.hi))
            out_.longest = std::max(out_.longest, r.value.hi);
    }
    r.first = r.last = time;
    r.block = block_;
    r.line = lineNo;
    r.blankBefore = blank_ && !rr.empty() && rr.back().block == block_;
    blank_ = false;
    rr.push_back(std::move(r));
}

void ChartSampleReader::ReadPressure(Channel c, std::string_view text, double time)
{
    // Most samples repeat the text before them.
    if (text != lastText_[c]) {
        lastText_[c] = text;
        lastNumber_[c] = FieldNumber(text);
    }
    const std::optional<double> number = lastNumber_[c];
    Blanks& blank = blanks_[c];
    if (!number) {
        if (blank.first > blank.last)
            blank.first = time;
        blank.last = time;
        return;
    }
    if (lastValue_[c] && *lastValue_[c] != *number)
        ++out_.changes[c];
    lastValue_[c] = number;
    std::vector<Level>& levels = out_.pressures[c];
    const Level next{*number, time, time, block_, blank.first, blank.last};
    blank = Blanks{};
    if (!levels.empty() && levels.back().block == block_) {
        Level& b = levels.back();
        if (*number == b.value && time - b.last <= Joins()) {
            b.last = time;
            return;
        }
        if (FoldsFastChange(levels, *number, time))
            return;
    }
    levels.push_back(next);
}

// A channel that changes faster than any beat is no beat-to-beat channel:
// it keeps the latest value, at most a few a beat. Two changes close
// together are still kept, a beat's value and an update, and so is the
// block's first level, however little of it the block shows.
bool ChartSampleReader::FoldsFastChange(std::vector<Level>& levels, double number,
                                        double time) const
{
    Level& b = levels.back();
    if (number == b.value || levels.size() <= 2)
        return false;
    const Level& a = levels[levels.size() - 2];
    const double joins = Joins();
    if (a.block != block_ || levels[levels.size() - 3].block != block_ ||
        b.first - a.last > limit::CleanChangeSteps * out_.steps.back() || time - b.first >= joins ||
        b.first - a.first >= joins)
        return false;
    b.value = number;
    b.last = time;
    return true;
}

} // namespace qen::convert::chart
