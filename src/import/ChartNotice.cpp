// The last step of the Chart pass: what the user is told of the places
// where beats may be missing and of the channels whose beats the file does
// not tell.
#include <algorithm>
#include <cmath>

#include "base/NumText.h"
#include "import/ChartBeats.h"

namespace qen::convert
{

namespace
{

// "0:05:12"; a time a hair below a whole second (its text read as a
// double) is that second.
std::string ClockText(double s)
{
    // The 1e-6 nudge reads a time like 311.9999999 as 312, so 312 s gives "0:05:12". The clamp
    // turns a negative time into 0:00:00 and keeps a huge one within int64 range.
    const auto whole = static_cast<int64_t>(std::floor(std::clamp(s, 0.0, 1e15) + 1e-6));
    std::string t = std::to_string(whole / 3600);
    // Minutes and seconds are padded to two digits, but hours are not, so 3725 s reads "1:02:05".
    for (const int64_t part : {whole / 60 % 60, whole % 60}) {
        t += part < 10 ? ":0" : ":";
        t += std::to_string(part);
    }
    return t;
}

// "0.04 s" under a second, "2.0 s" under ten, "299 s" above.
std::string DurationText(double s)
{
    return FormatFixed(s, s < 1 ? 2 : s < 10 ? 1 : 0) + " s";
}

// Only exactly one takes the singular, so 0 reads "0 beats".
std::string BeatsText(int64_t n)
{
    return std::to_string(n) + (n == 1 ? " beat" : " beats");
}

// "from 0:25:00 in the file (0:24:57 in the recording)"
std::string PlaceOf(const ChartDoubt& d)
{
    std::string t = "from " + ClockText(d.fileS);
    // Block 0 names no block; any later block is named by its number.
    t += d.block > 0 ? " in block " + std::to_string(d.block) + " of the file" : " in the file";
    return t + " (" + ClockText(d.startS) + " in the recording)";
}

std::string PlaceText(const ChartDoubt& d)
{
    // NoSamples and NoInterval return here. SameValue falls through to the text below, which also
    // tells how many beats were kept.
    switch (d.kind) {
    case ChartDoubt::Kind::NoSamples:
        return PlaceOf(d) + " the samples stop for " + DurationText(d.lengthS) + ": up to " +
               BeatsText(d.upTo) + " may be missing";
    case ChartDoubt::Kind::NoInterval:
        return PlaceOf(d) + " for " + DurationText(d.lengthS) +
               " the RR column holds no value: up to " + BeatsText(d.upTo) + " may be missing";
    case ChartDoubt::Kind::SameValue:
        break;
    }
    return PlaceOf(d) + " for " + DurationText(d.lengthS) +
           (d.heartRate ? " the heart rate stays " + FormatGeneral(d.value) + " bpm"
                        : " the RR interval stays " + FormatGeneral(d.value) + " ms") +
           (d.pressuresChange ? " and the pressures do not show its beats: "
                              : " and no pressure changes: ") +
           BeatsText(d.keptBeats) + " kept, up to " + std::to_string(d.upTo) + " may be missing";
}

} // namespace

std::string ChartNotice(const std::vector<ChartDoubt>& doubts, bool placementUnclear)
{
    // With no doubts the notice is empty even when placementUnclear is set, so the placement
    // sentence never shows alone.
    if (doubts.empty())
        return {};
    std::string notice;
    if (placementUnclear)
        notice = "The RR column does not show clearly whether it gives each interval before "
                 "its beat or from the beat on; where the two count a run of one value "
                 "differently, the fewer beats were kept.\r\n";
    notice += "Beats may be missing from the recording where the file does not show them for "
              "certain:";
    int64_t total = 0, beyond = 0;
    // Every doubt adds to the total, but only the first ChartNoticePlaces are listed. The rest are
    // summed into beyond and told as one closing line. A listed place ends with ";" whenever
    // another doubt follows, including the summary line.
    for (size_t k = 0; k < doubts.size(); ++k) {
        total += doubts[k].upTo;
        if (k < ChartNoticePlaces)
            notice += "\r\n- " + PlaceText(doubts[k]) + (k + 1 < doubts.size() ? ";" : ".");
        else
            beyond += doubts[k].upTo;
    }
    if (doubts.size() > ChartNoticePlaces)
        notice += "\r\n- at " + std::to_string(doubts.size() - ChartNoticePlaces) +
                  " more places up to " + BeatsText(beyond) + " may be missing.";
    // The total is told only for several places; with one place it would repeat that place's
    // count.
    if (doubts.size() > 1)
        notice += "\r\nIn all up to " + BeatsText(total) + " may be missing.";
    return notice;
}

std::string PairingNotice(const std::vector<std::string>& channels)
{
    if (channels.empty())
        return {};
    std::string names;
    for (size_t k = 0; k < channels.size(); ++k)
        names += (k == 0 ? "" : k + 1 == channels.size() ? " and " : ", ") + channels[k];
    return "The file does not show which beat each " + names +
           " value belongs to: each beat was given the value that begins to show after the beat "
           "begins in the RR column, or just before.";
}

std::string ChartNotice(const ChartBeats& beats)
{
    const std::string pairing = PairingNotice(beats.unclearPairing);
    const std::string doubts = ChartNotice(beats.doubts, beats.placementUnclear);
    // A line break goes between the two parts only when both hold text.
    return pairing + (!pairing.empty() && !doubts.empty() ? "\r\n" : "") + doubts;
}

} // namespace qen::convert
