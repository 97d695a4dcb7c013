#pragma once
// The beats of a PowerLab Chart export. Each channel of beat-to-beat values
// holds a beat's value over one interval: the RR column over the interval
// that leads to the beat or over the one that follows it (the file's
// placement), each pressure channel from its own moment of the beat on,
// learned from the file as the offset from the RR column's changes that
// stays while the intervals vary. A change of the RR text begins a beat.
// Inside a run of one RR text a change of a pressure proves a further beat
// only a whole number of intervals from a beat the file shows; any other
// change inside a beat updates its value, and a beat keeps the last value
// its channel shows for it. The run's length, at the precision of its text,
// counts the beats no value shows, and bounds the count. A cell without a
// number is a missing sample: its time passes, and it neither ends a run nor
// begins one. Where the file cannot prove a count, the beats it proves are
// kept and the stretch is told once: where, in the file and in the
// recording, for how long and how many it may hold; a beat the file's (or a
// block's) start or end may cut is not told.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ConvertFrame.h"
#include "model/DataTypes.h"

namespace qen::convert
{

// A stretch of the export where beats may be missing.
struct ChartDoubt {
    enum class Kind {
        SameValue,  // the RR value stays and the pressures prove too few beats
        NoInterval, // the RR column holds no value while the samples go on
        NoSamples,  // the samples stop
    };
    Kind kind = Kind::SameValue;
    // The missing beats would lie among the beats of the VOR file from
    // firstBeat (0-based) to firstBeat + keptBeats: keptBeats were kept in
    // the stretch (around a pause, those whose values the file shows on
    // either side of it), firstBeat is the first of them or, where none was
    // kept, the first beat after the stretch.
    int64_t firstBeat = 0;
    int64_t keptBeats = 0;
    int64_t upTo = 0;   // beats that may be missing there
    double startS = 0;  // where it begins in the recording, s after its first beat
    double fileS = 0;   // where it begins in the file, as its time column gives it
    int block = 0;      // the file's block it lies in (1-based); 0 in a file of one block
    double lengthS = 0; // how long it lasts in the file
    double value = 0;   // SameValue: the RR interval in ms, or the heart rate in bpm
    bool heartRate = false;
    bool pressuresChange = false; // SameValue: a pressure changes there, but proves no beat
};

struct ChartBeats {
    ConversionPass pass;
    std::vector<ChartDoubt> doubts;
    // The RR column shows neither placement clearly, so a run of one value
    // that the two count differently kept the fewer beats.
    bool placementUnclear = false;
};

// The conversion pass over the rows after the head (s.Offset lines), each
// cut into columnCount fields, with the notice of its doubts. A row whose
// first field repeats that of a head line begins a new block, as does a
// time that goes back.
ChartBeats ReadChartBeats(std::string_view text, int columnCount, const TImportSettings& s,
                          int64_t lineEstimate, const std::function<void(int)>& progress = {});

// What the user is told of the doubts: up to ChartNoticePlaces places, then
// how many more and the total; empty when there are none.
inline constexpr size_t ChartNoticePlaces = 5;
std::string ChartNotice(const std::vector<ChartDoubt>& doubts, bool placementUnclear);

} // namespace qen::convert
