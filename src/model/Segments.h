#pragma once
// Numbering of whole time segments. Segments lie on the grid of multiples
// of the segment length L from the start of the recording: segment i of a
// range is the absolute segment k0 + i, k0 being the smallest k >= 0 with
// k*L >= range start. The statistics engine, the segmented-statistics window
// and the trend window all number segments through this one helper.
#include <cstdint>
#include <vector>

namespace qen
{

struct SegmentGrid {
    int64_t k0 = 0;    // absolute number of the first segment of the range
    int64_t count = 0; // whole segments of the range
    double length = 0; // L in s

    // Absolute segment k0 + i spans [Start(i), End(i)] s from the recording start.
    double Start(int64_t i) const { return double(k0 + i) * length; }
    double End(int64_t i) const { return double(k0 + i + 1) * length; }
    // Where the segment is drawn and printed.
    double Centre(int64_t i) const { return double(k0 + i) * length + length / 2.0; }
};

// The whole segments of length L from the first multiple of L at or after
// rangeStart: count = round(rangeEnd - k0*L) div L, halves rounding to even
// (0 when L <= 0).
SegmentGrid SegmentsOfRange(double rangeStart, double rangeEnd, int64_t L);

// The same for the segment statistics: a range shorter than two segment
// lengths has none.
SegmentGrid WholeSegments(double rangeStart, double rangeEnd, int64_t L);

// The segment marks of a time diagram over the whole recording: 0, L, 2L,
// ... while not beyond recordDuration (the end itself when it is a multiple
// of L). None when L <= 0.
std::vector<double> SegmentMarkTimes(double recordDuration, int64_t L);

} // namespace qen
