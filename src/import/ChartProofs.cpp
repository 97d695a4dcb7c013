#include "import/ChartProofs.h"

#include <algorithm>
#include <cmath>

namespace qen::convert::chart
{

namespace
{

// A place of a run where a beat begins: its start, a proven beat, its end.
struct Node {
    Anchor at;
    bool fixed = false; // a change of the RR text
    bool end = false;   // the run's end
};

// The channels whose changes prove beats: those whose moment the file
// tells, those it pairs with their beats first; where it tells none, those
// of beat values, taken to show from the beat's start (unanchored: the beats
// they prove may all lie up to an interval earlier).
std::vector<size_t> ProofChannels(const ChannelMoments& moments, bool& unanchored)
{
    std::vector<size_t> clear, learned, others;
    for (size_t c = 0; c < ChannelCount; ++c) {
        if (!moments[c].beatChannel)
            continue;
        (!moments[c].learned ? others : moments[c].unclear ? learned : clear).push_back(c);
    }
    unanchored = clear.empty() && learned.empty();
    return !clear.empty() ? clear : !learned.empty() ? learned : others;
}

// Where the changes of the proof channels inside the run put a beat's
// start, in order. Where the run begins or ends unseen, a proven beat shows
// in more than a sample of it.
std::vector<Anchor> ChangeAnchors(const Run& r, const ChartSamples& samples,
                                  const ChannelMoments& moments,
                                  const std::vector<size_t>& channels)
{
    const double from = r.start             ? r.start->hi
                        : r.startByPressure ? r.startByPressure->hi
                                            : r.first + r.step;
    const double to = r.end ? r.end->lo : r.last - r.step;
    std::vector<Anchor> found;
    for (const size_t c : channels) {
        const std::vector<Level>& levels = samples.pressures[c];
        const Moment m = moments[c].Near(r.first);
        const double stray = limit::ReadSpreads * m.spread;
        for (size_t i = LevelFrom(levels, from + m.at - 2 * stray - r.step);
             i < levels.size() && levels[i].first - m.at - 2 * stray <= to; ++i) {
            if (levels[i].block != r.block || !IsCleanChange(levels, i, r.step))
                continue;
            // The change lies between the two samples; the moment strays
            // beyond what a sample blurs.
            const Moment here = moments[c].Near(levels[i].first);
            const double s = limit::ReadSpreads * std::max(0.0, here.spread - r.step / 2);
            const Anchor a{levels[i - 1].last - here.at - s, levels[i].first - here.at + s};
            if (a.lo > from && a.hi < to)
                found.push_back(a);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Anchor& a, const Anchor& b) { return a.Mid() < b.Mid(); });
    return found;
}

// Where the RR column was empty before a run, a beat begins with its first
// sample where a channel the file pairs with its beats changes there, at its
// moment: the empty cells were the beats' before.
std::optional<Anchor> StartByPressure(const Run& r, const ChartSamples& samples,
                                      const ChannelMoments& moments)
{
    if (r.start || !r.pauseBefore || r.pauseBefore->kind != ChartDoubt::Kind::NoInterval)
        return std::nullopt;
    for (size_t c = 0; c < ChannelCount; ++c) {
        const ChannelMoment& m = moments[c];
        if (!m.beatChannel || !m.learned || m.unclear)
            continue;
        const std::vector<Level>& levels = samples.pressures[c];
        const Moment at = m.Near(r.first);
        const double s = limit::ReadSpreads * at.spread;
        for (size_t i = LevelFrom(levels, r.first + at.at - s - r.step);
             i < levels.size() && levels[i].first <= r.first + at.at + s + r.step; ++i)
            if (levels[i].block == r.block && IsCleanChange(levels, i, r.step))
                return Anchor{r.first - r.step, r.first};
    }
    return std::nullopt;
}

// The run's start, the changes (those of the channels at one place merged
// into one), its end.
std::vector<Node> NodesOf(const Run& r, const std::vector<Anchor>& found)
{
    std::vector<Node> nodes;
    if (const std::optional<Anchor> start = r.start ? r.start : r.startByPressure)
        nodes.push_back({*start, true, false});
    for (const Anchor& a : found) {
        if (!nodes.empty() && !nodes.back().fixed && a.lo <= nodes.back().at.hi) {
            Anchor& b = nodes.back().at;
            if (std::max(a.lo, b.lo) <= std::min(a.hi, b.hi))
                b = {std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
            continue;
        }
        nodes.push_back({a, false, false});
    }
    if (r.end)
        nodes.push_back({*r.end, true, true});
    return nodes;
}

// A walk through a run's nodes from its start (forward) or from its end: the
// k-th node on the way, and how one on the way (i) lies to one met before it
// (j), which are taken in time order.
struct NodeWalk {
    const Run& r;
    const std::vector<Node>& nodes;
    Placement p;
    bool forward;
    double reach = NarrowReach(r);

    size_t At(size_t k) const { return forward ? k : nodes.size() - 1 - k; }
    // Near enough for a narrow window to span.
    bool Within(size_t i, size_t j) const
    {
        const Node &a = nodes[forward ? j : i], &b = nodes[forward ? i : j];
        return b.at.lo - a.at.hi <= reach;
    }
    // A whole number of intervals apart, in a narrow window.
    bool Narrow(size_t i, size_t j) const
    {
        const Node &a = nodes[forward ? j : i], &b = nodes[forward ? i : j];
        return NarrowBeats(r, a.at, b.at, b.end, p) > 0;
    }
};

// Which nodes a narrow window of whole intervals reaches from the run's
// start (forward) or from its end (backward).
std::vector<char> Reached(const NodeWalk& w)
{
    std::vector<char> reached(w.nodes.size());
    for (size_t k = 0; k < w.nodes.size(); ++k) {
        const size_t i = w.At(k);
        if (w.nodes[i].fixed) {
            reached[i] = w.forward ? !w.nodes[i].end : w.nodes[i].end;
            continue;
        }
        for (size_t m = k; m-- > 0 && w.Within(i, w.At(m));)
            if (const size_t j = w.At(m); reached[j] && w.Narrow(i, j)) {
                reached[i] = 1;
                break;
            }
    }
    return reached;
}

// The longest chains of whole intervals through the nodes neither end
// reaches: ending at each (forward) or beginning at each.
std::vector<size_t> Chains(const NodeWalk& w, const std::vector<char>& free)
{
    std::vector<size_t> length(w.nodes.size(), 1);
    for (size_t k = 0; k < w.nodes.size(); ++k) {
        const size_t i = w.At(k);
        if (!free[i])
            continue;
        for (size_t m = k; m-- > 0 && w.Within(i, w.At(m));)
            if (const size_t j = w.At(m); free[j] && w.Narrow(i, j))
                length[i] = std::max(length[i], length[j] + 1);
    }
    return length;
}

// Proven, each a whole number of intervals from the one before; where two
// are not, the one a run's end fixes stays, else neither.
std::vector<Anchor> KeepProofs(const Run& r, const std::vector<Node>& nodes,
                               const std::vector<char>& fixedBy, const std::vector<size_t>& chain)
{
    struct Proof {
        Anchor at;
        bool fixedBy;
    };
    std::vector<Proof> kept;
    const Node* first = r.start || r.startByPressure ? &nodes.front() : nullptr;
    const Node* last = r.end ? &nodes.back() : nullptr;
    const double lastLo = std::min(r.value.lo, r.next ? r.next->lo : r.value.lo);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        if (node.fixed || (!fixedBy[i] && chain[i] < limit::ChainMin) ||
            (first && node.at.hi - first->at.lo < r.value.lo - Tiny) ||
            (last && last->at.hi - node.at.lo < lastLo - Tiny))
            continue;
        // Room for a whole number of beats since the one before.
        const auto fits = [&](const Anchor& a) {
            const double dlo = node.at.lo - a.hi, dhi = node.at.hi - a.lo;
            return std::floor(dhi / r.value.lo + Tiny) >=
                   std::max(1.0, std::ceil(dlo / r.value.hi - Tiny));
        };
        if (kept.empty() || fits(kept.back().at))
            kept.push_back({node.at, fixedBy[i] != 0});
        else if (fixedBy[i] && !kept.back().fixedBy)
            kept.back() = {node.at, true};
        else if ((fixedBy[i] != 0) == kept.back().fixedBy)
            kept.pop_back();
    }
    std::vector<Anchor> proven;
    proven.reserve(kept.size());
    for (const Proof& q : kept)
        proven.push_back(q.at);
    return proven;
}

} // namespace

void FindProven(Run& r, Placement p, const ChartSamples& samples, const ChannelMoments& moments)
{
    r.proven.clear();
    r.provenUnanchored = false;
    r.startByPressure = StartByPressure(r, samples, moments);
    bool unanchored = false;
    const std::vector<size_t> channels = ProofChannels(moments, unanchored);
    if (!Recurs(r) || channels.empty())
        return;
    const std::vector<Node> nodes = NodesOf(r, ChangeAnchors(r, samples, moments, channels));
    const NodeWalk forward{r, nodes, p, true}, backward{r, nodes, p, false};
    const std::vector<char> fromStart = Reached(forward);
    const std::vector<char> fromEnd = Reached(backward);
    std::vector<char> fixedBy(nodes.size()), free(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        fixedBy[i] = !nodes[i].fixed && (fromStart[i] || fromEnd[i]) ? 1 : 0;
        free[i] = !nodes[i].fixed && !fixedBy[i] ? 1 : 0;
    }
    const std::vector<size_t> before = Chains(forward, free);
    const std::vector<size_t> after = Chains(backward, free);
    std::vector<size_t> chain(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        chain[i] = before[i] + after[i] - 1;
    r.proven = KeepProofs(r, nodes, fixedBy, chain);
    r.provenUnanchored = unanchored && !r.proven.empty();
}

} // namespace qen::convert::chart
