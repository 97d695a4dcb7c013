#pragma once
// The beats of a PowerLab Chart export: the conversion pass, in four steps.
//  1. Samples (ChartSamples.h): each channel as the values it holds and where
//     it holds them; a cell without a number is a missing sample, whose time
//     passes.
//  2. Beats from the RR column (ChartRuns.h): a change of the RR text begins
//     a beat; a run of one text holds as many as its length allows at the
//     precision of its text, counted more closely where pressure changes
//     prove further beats inside it (ChartProofs.h).
//  3. Channel moments and readings (ChartMoments.h): when each pressure
//     channel shows a beat's value, learned from many beats as the offset of
//     its changes from the RR column's, robust to jitter, drift and a step;
//     each beat keeps the last value its channel shows for it.
//  4. The notice (ChartNotice.cpp): where beats may be missing (the file's or
//     a block's start or end cuts no beat that is told), for how long and
//     how many, and which channels the file does not pair with their beats.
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
    // The pressure channels ("SBP", "DBP") whose values the file does not
    // show with their beats for certain.
    std::vector<std::string> unclearPairing;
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
// The line that names the channels the file does not pair with their beats;
// empty when there are none.
std::string PairingNotice(const std::vector<std::string>& channels);
// The whole notice of a pass: that line first, then the doubts'.
std::string ChartNotice(const ChartBeats& beats);

} // namespace qen::convert
