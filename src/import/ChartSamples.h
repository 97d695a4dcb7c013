#pragma once
// The first step of the Chart pass: the samples of an export as the values
// each channel holds and where it holds them. Only the changes are kept, so
// a day's recording takes a few entries a beat.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/ChartLimits.h"
#include "import/EcgIntervals.h"
#include "import/RowFields.h"
#include "model/DataTypes.h"

namespace qen::convert::chart
{

// A value of the RR column as an interval, and the intervals its text
// stands for, to half its last digit: "0.805" s is 804.5..805.5 ms, a heart
// rate of "75" 794.7..805.4 ms.
struct Interval {
    double ms = 0, lo = 0, hi = 0;
};

enum class ValueKind {
    Interval, // an interval of the file
    MadeUp,   // a negative value, taken as 1 ms: one beat that never recurs
    NoBeat,   // a heart rate of 0 or an interval beyond 32 bits
};

// A stretch of samples that show one RR text, with no hole between them.
struct RRStretch {
    std::string text;
    Interval value;
    ValueKind kind = ValueKind::NoBeat;
    double shown = 0;           // the number as read
    double first = 0, last = 0; // ms on the pass's time axis
    int block = 0;
    int64_t line = 0;         // of its first sample
    bool blankBefore = false; // rows without an RR number lie between it and the one before
};

// A stretch of samples that show one value of a pressure channel.
struct Level {
    double value = 0;
    double first = 0, last = 0;
    int block = 0;
    // The first and last sample before it, after the level before, whose
    // cell holds no number; first > last where there are none.
    double blankFirst = 0, blankLast = -1;
};

enum Channel { SBP, DBP, ChannelCount };
inline constexpr const char* ChannelNames[ChannelCount] = {"SBP", "DBP"};

struct ChartSamples {
    std::vector<RRStretch> rr;
    std::array<std::vector<Level>, ChannelCount> pressures;
    // How often each channel's value changes from one sample to the next,
    // before fast changes are folded into levels.
    std::array<int64_t, ChannelCount> changes{};
    std::vector<double> steps;  // of each block, ms; 0 while it has one sample
    std::vector<double> bases;  // of each block: the pass's time of its time 0
    double shortest = Infinite; // the shortest interval the RR column shows
    double longest = 0;         // and the longest
    double msPerUnit = 1000;    // what one unit of the time column is, in ms
};

// The middle of values, the upper of the two middle ones of an even count;
// v not empty.
double Median(std::vector<double> v);

// RR intervals or heart rates (the frame holds the format to these two),
// without the 3000 limit; a negative value, however large, is a made-up
// interval of 1 ms.
EcgRules ChartEcgRules(const TImportSettings& s);

// The step of the last digit of a number's text: 0.001 for "0.812", 1 for
// "812", 10 for "8.1e2".
double LastDigitStep(std::string_view text);

// The unit of the time column, in ms: 1000 where it counts seconds, 1 where
// it counts milliseconds. The samples tell it from how long the RR column
// shows one interval, against the interval; failing that the head's
// "Interval=" line against the step; else seconds.
double ChartTimeUnitMs(std::string_view text, int columnCount, const TImportSettings& s);

// The fields of a line the pass reads (time, RR, SBP, DBP), as the format
// cuts a line into columnCount fields: blanks collapsed, decimal commas
// turned into points. Most lines hold neither, and are read where they lie.
class ChartRowCutter
{
  public:
    ChartRowCutter(const TImportSettings& s, int columnCount);
    // Valid until the next call.
    const std::array<std::string_view, 4>& Cut(std::string_view line);

  private:
    std::array<int, 4> columns_; // 1-based
    int columnCount_;
    std::array<std::string, 4> owned_;
    std::array<std::string_view, 4> fields_;
};

// Reads the rows after the head. A row whose first field repeats that of a
// head line begins a new block, as does a time that goes back.
class ChartSampleReader
{
  public:
    ChartSampleReader(const TImportSettings& s, std::set<std::string, std::less<>> heads,
                      double msPerUnit);
    // The time, RR, SBP and DBP fields of a row.
    void Row(const std::array<std::string_view, 4>& fields, int64_t lineNo);
    ChartSamples& Samples() { return out_; }

  private:
    void StartBlock(double local);
    Interval IntervalOf(std::string_view text, double value, double ms) const;
    double Joins() const;
    void ReadRR(std::string_view text, double time, int64_t lineNo);
    void ReadPressure(Channel c, std::string_view text, double time);
    bool FoldsFastChange(std::vector<Level>& levels, double number, double time) const;

    ChartSamples out_;
    const TImportSettings& s_;
    EcgIntervals ecg_;
    bool heartRate_;
    std::set<std::string, std::less<>> heads_;
    std::optional<double> last_; // the time of the last sample as the file gives it, ms
    double base_ = 0;            // what the block's times are moved by on the pass's axis
    int block_ = 0;
    bool newBlock_ = false;
    bool blank_ = false; // a row with a time but no RR number since the last RR sample
    // Per channel: the cells without a number since its last value, the last
    // cell's text and number, and the last number.
    struct Blanks {
        double first = 0, last = -1;
    };
    std::array<Blanks, ChannelCount> blanks_{};
    std::array<std::string, ChannelCount> lastText_;
    std::array<std::optional<double>, ChannelCount> lastNumber_;
    std::array<std::optional<double>, ChannelCount> lastValue_;
};

} // namespace qen::convert::chart
