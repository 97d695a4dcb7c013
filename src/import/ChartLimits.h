#pragma once
// The thresholds of the Chart conversion pass, each with the reason for its
// value. Times are in ms, on the pass's time axis.
#include <cstdint>
#include <limits>

namespace qen::convert::chart
{

inline constexpr double Infinite = std::numeric_limits<double>::infinity();

namespace limit
{

// Room for rounding when times are compared.
inline constexpr double Tiny = 1e-6;
// Blocks lie this far apart, so that nothing of one is ever taken for the
// other.
inline constexpr double BlockSeparationMs = 1e8;
// A time column that reads further from zero than this, either way, is no
// sample's (some 30 years): up to it a double still tells samples 0.1 ms
// apart, and the blocks' times stay apart.
inline constexpr double FarthestTimeMs = 1e12;

// ---- Runs of the RR column ----
// Samples of one RR text join across a hole (missing samples, or cells
// without a number) shorter than this part of the shortest interval the file
// shows, and than ShortestBeatMs: no beat of its own can hide in it (one the
// RR column leaves empty may be shorter than any it shows, not by half; a
// premature beat may be shorter still, but no heart beats faster). A run of
// an interval shorter than ShortestBeatMs is no heart's (a gain or a column
// the file's values do not fit): its length proves no count, and each of its
// sections is the one beat its rows show.
inline constexpr double RRJoinPart = 0.5;
inline constexpr double ShortestBeatMs = 200;
// No section is counted or laid out with more beats than this: ten times
// what a recording holds, so that no file makes billions of beats.
inline constexpr int64_t SectionBeats = 1'750'000;
// A change is clean where both values are shown within this many samples of
// each other; after a longer hole it may lie anywhere in it.
inline constexpr double CleanChangeSteps = 1.5;
// A placement is taken when at least PlacementMinRuns runs tell it and at
// most one in PlacementNoise of those that tell one say the other: a run of
// one beat between two changes tells it by its length alone.
inline constexpr int PlacementMinRuns = 1;
inline constexpr int PlacementNoise = 10;

// ---- Pressure channels ----
// Samples of one pressure join across a hole of this part of the shortest
// interval, or of LevelJoinSteps samples: no beat shows its value for less.
inline constexpr double LevelJoinPart = 0.25;
inline constexpr double LevelJoinSteps = 1.5;
// A pressure column that changes more often than this a beat is a waveform
// or noise, no beat-to-beat channel: a beat's value and an update inside the
// beat make two.
inline constexpr double BeatChannelChanges = 4;

// ---- A channel's moment ----
// Cells without a number for at least this many samples in a row are a
// missing reading, which begins and ends at the beats' moments; fewer may
// be a sample the device spoilt inside a beat.
inline constexpr double BlankChangeSteps = 2;
// Its changes are matched with the RR column's within this part of the
// shorter interval around: a beat's own change is nearer, its neighbours'
// lie a whole interval away.
inline constexpr double MatchPart = 0.4;
// The offsets of the channel's changes from the RR column's gather at the
// moment within this part of the shortest interval, or this many samples:
// wide enough for the pulse's jitter, narrow enough to leave the
// neighbours' offsets out.
inline constexpr double GatherPart = 0.12;
inline constexpr double GatherSteps = 1.5;
// Of the moments a whole beat apart, the steadiest is the channel's, among
// those matched at this share of the changes the best matched one is; one
// that strays no more than AsSteady times as far is as steady, and the file
// does not tell the two apart (an even rhythm).
inline constexpr double FairShare = 0.6;
inline constexpr double AsSteady = 1.5;
// A moment shown by fewer changes than this is told as unclear: a few may
// line up by chance.
inline constexpr int ClearMatches = 3;
// The moment drifts and may step (a sensor moved): it is the median of the
// offsets of this many matched changes on either side.
inline constexpr int LocalMatches = 3;
// How far a moment strays: the median absolute deviation scaled to a
// standard deviation, at least half a sample.
inline constexpr double MadToSd = 1.4826;
// A value that begins to show within this part of an interval before the
// RR column's change is the next beat's, shown early (a shorter pulse
// transit, a detection delay of the RR column).
inline constexpr double EarlyPart = 1.0 / 3;
// Where the rhythm varies enough to tell, a value may show up to this part
// of an interval early; no device shows one half a beat before its beat.
inline constexpr double EarliestPart = 0.5;
// Where a channel's changes fall on both sides of the RR column's, this
// share on each side beyond a sample, the file does not tell whether a
// value is its beat's, shown early, or the beat before's, shown at its end.
inline constexpr double StraddleShare = 0.1;
// Nor does it tell where they begin to show within this part of an
// interval after the RR column's change, or within CloseSteps samples and
// three spreads: a device may show a beat's DBP at the beat's end, where the
// next beat begins, a few samples either side.
inline constexpr double ClosePart = 0.1;
inline constexpr double CloseSteps = 3;

// ---- Readings ----
// A beat keeps the last value its channel shows before the next beat's
// moment less this margin: at least this part of the shorter interval (a
// change that comes that much early is still the next beat's, a shorter
// pulse transit; an update inside the beat comes earlier, up to the last
// seventh or so of it), and three times the moment's spread beyond what a
// sample blurs; at most ReadMostPart of it.
inline constexpr double ReadPart = 0.12;
inline constexpr double ReadSpreads = 3;
inline constexpr double ReadMostPart = 0.45;

// ---- Beats proven inside a run of one RR text ----
// A beat that a channel the file does not pair with its beats proves, where
// the file's end cuts it to less than this part of an interval, is not
// kept: the change may be the beat before's value, shown at its end.
inline constexpr double CutProofPart = 0.25;
// A change proves a beat only a whole number of intervals from a beat the
// file proves, where the window those intervals allow is narrower than this
// part of the interval: a change in the middle half of a beat, an update,
// never fits one.
inline constexpr double NarrowPart = 0.5;
// Where no change of the RR text fixes them, a channel's changes prove beats
// only in chains of this many, each a whole number of intervals after the
// one before: updates at one moment of two neighbouring beats do not.
inline constexpr size_t ChainMin = 3;

} // namespace limit

using limit::Tiny;

} // namespace qen::convert::chart
