#pragma once
// The third step of the Chart pass: when each pressure channel shows a
// beat's value, and which value each beat keeps. A device shows a beat's
// pressures at its own moment, a little after (or before) the RR column's
// change that begins the beat, or from the beat's end; that moment strays
// from beat to beat with the pulse, drifts, and may step when a sensor
// moves. It is learned from many beats: the offsets of the channel's
// changes from the RR column's gather around it, and their median is taken
// near each beat.
#include <optional>
#include <vector>

#include "import/ChartRuns.h"
#include "import/ChartSamples.h"

namespace qen::convert::chart
{

// A channel's moment near a beat: the offset of its change from the RR
// column's (ms; negative: before it), and how far single beats stray.
struct Moment {
    double at = 0, spread = 0;
};

struct ChannelMoment {
    // The column holds beat-to-beat values, not a waveform or noise.
    bool beatChannel = true;
    // Learned from changes the file shows at changes of the RR text; else
    // the values are taken to show from the beat's start.
    bool learned = false;
    // The file does not tell which of two neighbouring beats a value
    // belongs to: its values begin to show close to the RR column's changes
    // (or there are too few to tell), and each was given to the beat that
    // begins after it, or just after.
    bool unclear = false;
    // The moment near a change of the RR column at time (on the pass's axis).
    Moment Near(double time) const;

    std::vector<double> times; // the RR changes the channel was matched at
    std::vector<Moment> local; // the moment there
};

ChannelMoment LearnMoment(const ChartSamples& samples, Channel c, const std::vector<Run>& runs);

// Level i begins with a change of the channel's value (not after a block).
bool IsChange(const std::vector<Level>& levels, size_t i);
// A change whose both values show within a sample or so of it.
bool IsCleanChange(const std::vector<Level>& levels, size_t i, double step);
// The first level that begins at or after time.
size_t LevelFrom(const std::vector<Level>& levels, double time);

// The time in which the file shows a section's samples: a beat cut where
// the file begins or breaks off is read only there.
struct ShownTime {
    double from = -Infinite, to = Infinite;
};

// A beat in the RR column: where it begins and ends, and how long the beat
// after it lasts.
struct BeatPlace {
    Anchor from, to;
    double nextMs = 0;
    // False for one of several beats of a stretch that neither a change of
    // the RR text nor a pressure places: where it lies is not known.
    bool placed = true;
};

// The value a channel shows for a beat: the last one a sample shows from
// (about) the beat's moment until (about) the next beat's, so that an update
// inside the beat replaces the value shown first; nothing where only cells
// without a number show there.
std::optional<double> BeatValue(const std::vector<Level>& levels, int block, const ChannelMoment& m,
                                double step, const BeatPlace& beat, const ShownTime& shown);

// Whether the channel changes inside a stretch of beats (from..to in the RR
// column): a change of another beat's value, not its moment.
bool ChangesWithin(const std::vector<Level>& levels, int block, const ChannelMoment& m, double step,
                   double from, double to);

} // namespace qen::convert::chart
