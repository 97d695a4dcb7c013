// The Chart conversion pass (the steps are mapped in ChartBeats.h): the
// runs of the RR column, each counted into beats that take their readings,
// written as VOR lines with the doubts the file leaves.
#include "import/ChartBeats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "import/ChartConvert.h"
#include "import/ChartMoments.h"
#include "import/ChartProofs.h"
#include "import/ChartRuns.h"
#include "import/ChartSamples.h"
#include "import/ConvertProgress.h"
#include "import/NumberFields.h"
#include "import/TextLines.h"
#include "import/VorOutput.h"

namespace qen::convert::chart
{

namespace
{

using Pressures = std::array<std::optional<double>, ChannelCount>;

// A run counted into sections, each with its beats.
struct CountedRun {
    Run run;
    std::vector<Section> sections;
    std::vector<SectionCount> counts;
};

class BeatWriter
{
  public:
    BeatWriter(ChartSamples& samples, ChartBeats& out, bool heartRate)
        : in_(samples), out_(out), heartRate_(heartRate)
    {
    }

    void Write()
    {
        runs_ = BuildRuns(in_.rr, in_);
        std::vector<RRStretch>().swap(in_.rr);
        for (size_t c = 0; c < ChannelCount; ++c) {
            moments_[c] = LearnMoment(in_, Channel(c), runs_);
            if (moments_[c].unclear && ChannelChangesInRuns(c))
                out_.unclearPairing.emplace_back(ChannelNames[c]);
        }
        for (Run& r : runs_)
            FindProven(r, Placement::Unclear, in_, moments_);
        placement_ = FindPlacement(runs_);
        // Once the placement is known, the last beat of a run lasts one
        // value's intervals only.
        for (Run& r : runs_)
            FindProven(r, placement_, in_, moments_);
        for (const Run& r : runs_)
            WriteRun(r);
        CloseStretch();
    }

  private:
    // Whether a beat channel shows more than one value while the RR column
    // shows beats: where it never changes, every beat has its one value.
    bool ChannelChangesInRuns(size_t c) const
    {
        const std::vector<Level>& levels = in_.pressures[c];
        if (!moments_[c].beatChannel)
            return false;
        for (size_t i = 1; i < levels.size(); ++i)
            if (IsChange(levels, i))
                return true;
        return false;
    }

    Pressures BeatPressures(const Run& r, const BeatPlace& beat, const ShownTime& shown) const
    {
        Pressures p;
        for (size_t c = 0; c < ChannelCount; ++c)
            p[c] = BeatValue(in_.pressures[c], r.block, moments_[c], r.step, beat, shown);
        return p;
    }

    // After a pause or a new block with the same RR text, the run's first
    // beat may be the one before going on: shown from the beat on always,
    // shown before it where the break is shorter than the value; and only
    // where its pressures agree with that beat's, or where the beat before
    // leaves no room for another one before the first ends (an update
    // inside it may have changed them).
    bool MayGoOn(const Run& r, const Anchor& firstEnd, const Pressures& first) const
    {
        if (!r.sameAsBefore || (placement_ == Placement::BeforeBeat && r.breakMs >= r.value.hi))
            return false;
        if (placement_ == Placement::BeforeBeat && lastStart_ &&
            lastStart_->lo + 2 * r.value.lo > firstEnd.hi + Tiny)
            return true;
        // Only a channel the file pairs with its beats tells them apart.
        for (size_t c = 0; c < ChannelCount; ++c)
            if (moments_[c].beatChannel && !moments_[c].unclear && first[c] && lastPressures_[c] &&
                *first[c] != *lastPressures_[c])
                return false;
        return true;
    }

    // Whether a pressure channel changes in a section, other than at its
    // beats' moments.
    bool PressuresChange(const Run& r, const Section& s) const
    {
        const double from = s.openStart ? r.first : s.from.hi;
        const double to = s.end == Section::End::Open ? r.last : s.to.lo;
        for (size_t c = 0; c < ChannelCount; ++c)
            if (ChangesWithin(in_.pressures[c], r.block, moments_[c], r.step, from, to))
                return true;
        return false;
    }

    std::vector<SectionCount> Counts(const Run& r, const std::vector<Section>& sections) const
    {
        std::vector<SectionCount> counts;
        counts.reserve(sections.size());
        for (const Section& s : sections)
            counts.push_back(Recurs(r) ? CountSection(r, s, placement_) : SectionCount{});
        return counts;
    }

    // The beats kept never exceed the most the run's length allows, nor fall
    // below the fewest; where its proven beats say otherwise, they are not
    // taken.
    CountedRun Count(const Run& original) const
    {
        CountedRun c{original, SectionsOf(original), {}};
        c.counts = Counts(c.run, c.sections);
        if (c.run.proven.empty())
            return c;
        Run whole = c.run;
        whole.proven.clear();
        whole.provenUnanchored = false;
        const SectionCount all = Counts(whole, SectionsOf(whole)).front();
        int64_t kept = 0;
        bool fits = true;
        for (const SectionCount& n : c.counts) {
            kept += n.kept;
            fits = fits && n.fits;
        }
        if (kept > all.most || kept < all.kept || !fits) {
            c.run = std::move(whole);
            c.sections = SectionsOf(c.run);
            c.counts = Counts(c.run, c.sections);
        }
        return c;
    }

    void WriteRun(const Run& original)
    {
        if (original.pauseBefore) {
            stretch_.pauseMs += original.pauseBefore->ms;
            if (!stretch_.place) {
                stretch_.place = original.pauseBefore->at;
                stretch_.kind = original.pauseBefore->kind;
                stretch_.block = original.block;
            }
        }
        if (original.kind == ValueKind::NoBeat) {
            out_.pass.skipped.Add(original.line);
            return;
        }
        const CountedRun c = Count(original);
        for (size_t i = 0; i < c.sections.size(); ++i)
            WriteSection(c.run, c.sections[i], c.counts[i], i == 0);
    }

    void WriteSection(const Run& r, const Section& s, SectionCount n, bool firstSection)
    {
        // A section cut where the file begins to show it, but ended, is laid
        // out as if it held the most beats, and the beats kept are its last:
        // each has its own pressures either way, and a first beat that may
        // be the one before a break going on is left out.
        const bool keepLast = s.openStart && s.end != Section::End::Open;
        const int64_t laidOut = keepLast ? n.most : n.kept;
        const std::vector<Anchor> at =
            BeatBounds(r, s, laidOut, placement_, false, laidOut == 1 && n.most == 1);
        auto skip = static_cast<size_t>(laidOut - n.kept);
        const ShownTime shown{s.openStart ? r.first - r.step / 2 : -Infinite,
                              s.end == Section::End::Open ? r.samplesUntil + r.step / 2 : Infinite};
        // Where the first beat laid out is left out already, it is told.
        if (firstSection && skip == 0 &&
            MayGoOn(r, at[1], BeatPressures(r, Place(r, s, at, 0), shown))) {
            --n.kept;
            // The beat after a new block is not told: the break lies beyond
            // the file's blocks.
            if (!s.edgeStart)
                ++n.upTo;
            skip = 1;
        }
        const bool afterPause = firstSection && s.openStart && !s.edgeStart;
        const bool beforePause = s.end == Section::End::Open && !s.edgeEnd;
        if (!afterPause)
            CloseStretch();
        if ((afterPause || beforePause) && !stretch_.open) {
            stretch_.open = true;
            stretch_.firstBeat = out_.pass.linesWritten;
        }
        const int64_t first = out_.pass.linesWritten;
        // Where the placement is unclear, the beats are shown in the file as
        // if before the beat, and read for either.
        const Placement bounds =
            placement_ == Placement::Unclear ? Placement::BeforeBeat : placement_;
        if (n.kept > 0) {
            const std::vector<Anchor> where = BeatBounds(r, s, laidOut, bounds, true);
            const bool placed = !(s.openStart && s.end == Section::End::Open && n.most > 1);
            for (size_t j = skip; j < skip + static_cast<size_t>(n.kept); ++j) {
                BeatPlace beat = Place(r, s, at, j);
                beat.placed = placed;
                WriteBeat(r, beat, where[j], shown, bounds);
            }
        }
        if (afterPause || beforePause) {
            stretch_.kept += n.kept;
            stretch_.upTo += n.upTo;
            stretch_.placementTold = stretch_.placementTold && n.placementTold;
            if (!beforePause)
                CloseStretch();
        } else if (n.upTo > 0) {
            TellSection(r, s, n, first);
        }
    }

    // Beat j of a section laid out at these bounds, with how long the beat
    // after it lasts. Where the section may hold several beats between
    // breaks, no change places them.
    BeatPlace Place(const Run& r, const Section& s, const std::vector<Anchor>& at, size_t j) const
    {
        double nextMs = r.value.ms;
        if (j + 2 < at.size())
            nextMs = at[j + 2].Mid() - at[j + 1].Mid();
        else if (s.end == Section::End::RunEnd && r.next)
            nextMs = r.next->ms;
        return {at[j], at[j + 1], nextMs, true};
    }

    void TellSection(const Run& r, const Section& s, const SectionCount& n, int64_t first)
    {
        ChartDoubt d;
        d.firstBeat = first;
        d.keptBeats = n.kept;
        d.upTo = n.upTo;
        const double place = s.openStart ? r.first : s.from.Mid();
        d.startS = RecordingS(place);
        d.fileS = FileS(place, r.block);
        d.block = BlockNumber(r.block);
        d.lengthS = (std::max(0.0, s.to.lo - s.from.hi) + (s.to.hi - s.from.lo)) / 2000;
        d.value = heartRate_ ? r.shown : std::nearbyint(r.value.ms * 100) / 100;
        d.heartRate = heartRate_;
        d.pressuresChange = PressuresChange(r, s);
        out_.doubts.push_back(d);
        out_.placementUnclear = out_.placementUnclear || !n.placementTold;
    }

    // A beat with the pressures shown for it (in its whole time, which a
    // cut beat has partly outside the file), and where the file shows it.
    void WriteBeat(const Run& r, const BeatPlace& beat, const Anchor& shownStart,
                   const ShownTime& shown, Placement p)
    {
        const Pressures pressures = BeatPressures(r, beat, shown);
        const double ms = r.value.ms;
        const auto mbp = CalculatedMBP(pressures[SBP], pressures[DBP]);
        runningTime_ += ms;
        if (out_.pass.linesWritten == 0)
            firstTime_ = runningTime_;
        out_.pass.vor += VorLine(runningTime_, ms, PressureOrMissing(pressures[SBP]),
                                 PressureOrMissing(mbp), PressureOrMissing(pressures[DBP]));
        ++out_.pass.linesWritten;
        lastPressures_ = pressures;
        lastStart_ = beat.from;
        // Where the beat lies in the file and in the recording: shown before
        // the beat, its interval is the one the file shows it over.
        shown_.push_back(
            {shownStart.Mid(), p == Placement::FromBeat ? runningTime_ : runningTime_ - ms, ms});
    }

    // Where a place of the file lies in the recording: s after its first
    // beat, through the beat shown there.
    double RecordingS(double place) const
    {
        const auto k = std::partition_point(shown_.begin(), shown_.end(),
                                            [&](const Shown& b) { return b.start <= place; });
        if (k == shown_.begin())
            return 0;
        const Shown& b = *std::prev(k);
        const double ms = b.running + std::clamp(place - b.start, 0.0, b.ms);
        return std::max(0.0, ms - firstTime_) / 1000;
    }

    // The time column's value at a place, in s.
    double FileS(double place, int block) const
    {
        return (place - in_.bases[static_cast<size_t>(block)]) / 1000;
    }

    int BlockNumber(int block) const { return in_.bases.size() > 1 ? block + 1 : 0; }

    // A stretch around pauses, told once: the part of the run before the
    // first that the file shows, the pauses, and the part of the run after
    // the last.
    void CloseStretch()
    {
        // The beats the pauses may hide whole (as short as a pause can be:
        // one the RR column leaves empty may be shorter than any it shows),
        // and those of the runs beside them the file does not show for
        // certain.
        const int64_t upTo =
            stretch_.upTo +
            static_cast<int64_t>(std::min(
                1e9, std::max(std::floor(stretch_.pauseMs / (in_.shortest * limit::RRJoinPart)),
                              stretch_.pauseMs >= ShortestHidden(in_) ? 1.0 : 0.0)));
        if (stretch_.open && stretch_.place && upTo > 0) {
            ChartDoubt d;
            d.kind = stretch_.kind;
            d.firstBeat = stretch_.firstBeat;
            d.keptBeats = stretch_.kept;
            d.upTo = upTo;
            d.startS = RecordingS(*stretch_.place);
            d.fileS = FileS(*stretch_.place, stretch_.block);
            d.block = BlockNumber(stretch_.block);
            d.lengthS = stretch_.pauseMs / 1000;
            out_.doubts.push_back(d);
            out_.placementUnclear = out_.placementUnclear || !stretch_.placementTold;
        }
        stretch_ = {};
    }

    struct Stretch {
        bool open = false;
        int64_t firstBeat = 0, kept = 0, upTo = 0;
        double pauseMs = 0;
        std::optional<double> place; // where the samples stop
        int block = 0;
        ChartDoubt::Kind kind = ChartDoubt::Kind::NoSamples;
        bool placementTold = true;
    };

    // A written beat: where it is shown, and the recording's time there.
    struct Shown {
        double start = 0, running = 0, ms = 0;
    };

    ChartSamples& in_;
    ChartBeats& out_;
    bool heartRate_;
    std::vector<Run> runs_;
    ChannelMoments moments_;
    Placement placement_ = Placement::Unclear;
    double runningTime_ = 0, firstTime_ = 0;
    Pressures lastPressures_;
    std::optional<Anchor> lastStart_; // where the last beat written begins
    std::vector<Shown> shown_;
    Stretch stretch_;
};

void WriteBeats(ChartSamples& samples, ChartBeats& out, bool heartRate)
{
    BeatWriter(samples, out, heartRate).Write();
}

// The first fields of the head lines that are no numbers: where one comes
// again, a new block begins.
std::set<std::string, std::less<>> HeadFields(std::string_view text, int columnCount, int offset)
{
    std::set<std::string, std::less<>> heads;
    TextLines head(text);
    for (int k = 0; k < offset && !head.AtEnd(); ++k) {
        const RowFields fields = SplitChartLine(head.Next(), columnCount);
        const std::string& first = ChartField(fields, 1);
        if (!first.empty() && !IsNumberField(first))
            heads.insert(first);
    }
    return heads;
}

} // namespace

} // namespace qen::convert::chart

namespace qen::convert
{

ChartBeats ReadChartBeats(std::string_view text, int columnCount, const TImportSettings& s,
                          int64_t lineEstimate, const std::function<void(int)>& progress)
{
    ChartBeats out;
    chart::ChartSampleReader reader(s, chart::HeadFields(text, columnCount, s.Offset),
                                    chart::ChartTimeUnitMs(text, columnCount, s));
    chart::ChartRowCutter cutter(s, columnCount);
    PassProgress pass(lineEstimate, progress);
    TextLines rows(text);
    rows.Skip(s.Offset);
    while (!rows.AtEnd()) {
        const std::string_view line = rows.Next();
        pass.LineRead();
        reader.Row(cutter.Cut(line), int64_t(s.Offset) + pass.LinesRead());
    }
    pass.Finish();
    out.pass.linesRead = pass.LinesRead();
    chart::WriteBeats(reader.Samples(), out, chart::ChartEcgRules(s).format == EcgHeartRate);
    out.pass.notice = ChartNotice(out);
    return out;
}

} // namespace qen::convert
