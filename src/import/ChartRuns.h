#pragma once
// The second step of the Chart pass: the beats the RR column shows. A run is
// one RR text in a row; a change of the text begins a beat, and a run's
// length, at the precision of its text, bounds how many beats it holds.
// Inside a run, beats that pressure changes prove (ChartProofs.h) cut it
// into sections, each counted and laid out here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/ChartBeats.h"
#include "import/ChartSamples.h"

namespace qen::convert::chart
{

// Where a beat's interval begins (or the run's first sample shows), as
// closely as the samples tell: somewhere in lo..hi (ms).
struct Anchor {
    double lo = 0, hi = 0;
    double Mid() const { return (lo + hi) / 2; }
};

// How the RR column places a beat's value: over the interval that leads to
// the beat (shown before it), or from the beat until the next one (shown
// once its interval has ended, as a device computes it).
enum class Placement { Unclear, BeforeBeat, FromBeat };

// Samples missing between two runs for at least this long (ms).
struct Pause {
    ChartDoubt::Kind kind = ChartDoubt::Kind::NoSamples;
    double ms = 0; // from the last sample before it to the first after it
    double at = 0; // the first sample missing
};

// A run of one RR text: the beats of one value in a row.
struct Run {
    std::string text;
    Interval value;
    ValueKind kind = ValueKind::NoBeat;
    double shown = 0;
    double first = 0, last = 0; // its first and last sample
    // The last sample after it, before a pause: where only its RR column
    // stops, its pressures go on.
    double samplesUntil = 0;
    int block = 0;
    double step = 0;
    int64_t line = 0;
    // The change from the run before and to the run after, where the file
    // shows it; a run without one begins or ends at a pause, a block or the
    // file's end, with part of a beat perhaps unseen.
    std::optional<Anchor> start, end;
    // Without a start or an end: the file or its block begins or ends there,
    // not a pause.
    bool edgeStart = false, edgeEnd = false;
    // The value of the run after it, when that is an interval of the file.
    std::optional<Interval> next;
    std::optional<Pause> pauseBefore;
    // The run before a pause or a new block shows the same value, so its
    // last beat may go on in this run's first: shown from the beat on, a
    // value lasts until the next beat, however late; shown before the beat,
    // only its own interval (breakMs: from the last sample before the break
    // to the first after it; 0 after a new block, where it is not known).
    bool sameAsBefore = false;
    double breakMs = 0;
    // Further beats its pressures prove, in order; and where the RR column
    // was empty before it, a beat they prove to begin with its first sample.
    std::vector<Anchor> proven;
    std::optional<Anchor> startByPressure;
    // Where those beats are proven from a channel the file does not pair
    // with its beats for certain: they may all lie up to an interval earlier.
    bool provenUnanchored = false;
};

// The shortest beat a hole in the RR column may hide: half the shortest
// interval the file shows, at most ShortestBeatMs.
double ShortestHidden(const ChartSamples& samples);

// Runs of one RR text, with the pauses and blocks between them.
std::vector<Run> BuildRuns(std::vector<RRStretch>& stretches, const ChartSamples& samples);

// Whether further beats of a run can be told apart in it: an interval read
// from the file, no shorter than a sample.
bool Recurs(const Run& r);

// A change of the RR text from one interval of the file to another, both
// shown within a sample or so of it.
bool CleanStart(const Run& before, const Run& r);

// A part of a run between two beats the file proves (or the run's ends).
struct Section {
    enum class End {
        Beat,   // a further beat of the run begins there
        RunEnd, // the next value begins there
        Open,   // the file shows no more of the run: a pause, a block's or the file's end
    };
    Anchor from; // its first beat begins here; with openStart, its first sample
    bool openStart = false;
    Anchor to;
    End end = End::Beat;
    // Open where the file or a block begins or ends, not at a pause.
    bool edgeStart = false, edgeEnd = false;
    // How much shorter or longer it may be than its ends say: a beat proven
    // from a moment the file does not tell may begin up to an interval
    // earlier than the change that proves it; and whether the beat that
    // begins it may then lie outside the run (its first section) or be no
    // beat the file shows (its last, cut by the file's or a block's end).
    double shorterBy = 0, longerBy = 0;
    bool mayBeEmpty = false;
};

std::vector<Section> SectionsOf(const Run& r);

// How many beats of a section are kept, the most it may hold, and how many
// more may be missing inside the file.
struct SectionCount {
    int64_t kept = 1, most = 1, upTo = 0;
    bool fits = true;          // some count fits its length
    bool placementTold = true; // the count does not depend on an unclear placement
};

SectionCount CountSection(const Run& r, const Section& s, Placement p);

// Where each of a section's m beats begins in the RR column, and where the
// last ends: spread evenly over what the section measured, each as closely
// as the precision of the value allows. Shown: within what the file shows
// of the section, where a beat cut where the file begins or breaks off
// shows. Only: the section holds this one beat.
std::vector<Anchor> BeatBounds(const Run& r, const Section& s, int64_t m, Placement p,
                               bool shown = false, bool only = false);

// The placement the file's runs show: a run ended by the next value, whose
// last part fits the beats of one placement and not the other.
Placement FindPlacement(const std::vector<Run>& runs);

// The number of beats from one place where a beat begins to another, where
// the intervals the run's text allows fit only that many in a window
// narrower than NarrowPart of an interval; 0 where they fit none or more.
// End: b is the run's end.
int64_t NarrowBeats(const Run& r, const Anchor& a, const Anchor& b, bool end, Placement p);
// The most beats any window NarrowBeats takes may span, in ms.
double NarrowReach(const Run& r);

} // namespace qen::convert::chart
