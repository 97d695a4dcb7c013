// ctest-labels: foundation stats-engine noqt
#include <gtest/gtest.h>

#include "model/Segments.h"

using namespace qen;

// Each case states where the whole segments of a range lie on a grid of length L. The grid starts
// at time 0, and the range end is rounded half to even. For example, 30..150 at 60 holds only the
// segment 60..120, which is grid index 1, so k0 is 1 and count is 1.
TEST(Segments, WholeSegmentsOfARange)
{
    struct Case {
        const char* name;
        double start, end;
        // L is the segment length in seconds; k0 is the grid index of the first whole segment,
        // counted from time 0, and count is how many follow.
        int64_t L;
        int64_t k0, count;
    };
    const Case cases[] = {
        {"0..179 at 60", 0, 179, 60, 0, 2},
        {"grid from time 0, not from the range start", 30, 150, 60, 1, 1},
        {"shorter than two lengths", 0, 119.9, 60, 0, 0},
        {"half rounds to even (120.5 -> 120)", 0, 120.5, 60, 0, 2},
        {"half rounds to even (179.5 -> 180)", 0, 179.5, 60, 0, 3},
        {"start on the grid", 120, 400, 60, 2, 4},
        {"1-s segments", 0, 10, 1, 0, 10},
        {"zero length", 0, 100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SegmentGrid g = WholeSegments(c.start, c.end, c.L);
        EXPECT_EQ(g.count, c.count);
        // An empty grid's k0 is left unchecked, so only grids that hold segments pin it.
        if (c.count > 0) {
            EXPECT_EQ(g.k0, c.k0);
        }
    }
}

TEST(Segments, TrendSegmentsHaveNoTwoLengthGate)
{
    // 0..100 s at 60 s: one whole segment for the trend fits, none for the
    // segment statistics (shorter than two lengths).
    EXPECT_EQ(SegmentsOfRange(0, 100, 60).count, 1);
    EXPECT_EQ(WholeSegments(0, 100, 60).count, 0);
    // The trend's count still needs a whole segment: 59 s is short of one length of 60, so it
    // holds none. 178.5 rounds to 178 for 2 segments, and 179.5 rounds to 180 for 3.
    EXPECT_EQ(SegmentsOfRange(0, 59, 60).count, 0);
    EXPECT_EQ(SegmentsOfRange(0, 178.5, 60).count, 2);
    EXPECT_EQ(SegmentsOfRange(0, 179.5, 60).count, 3);
}

TEST(Segments, SpanAndCentre)
{
    // For 30..300 at 60, k0 is 1. Segment 0 is therefore 60..120 and not 30..90, and segment 2 is
    // 180..240 with its centre at 210.
    const SegmentGrid g = WholeSegments(30, 300, 60);
    ASSERT_EQ(g.k0, 1);
    EXPECT_DOUBLE_EQ(g.Start(0), 60);
    EXPECT_DOUBLE_EQ(g.End(0), 120);
    EXPECT_DOUBLE_EQ(g.Centre(2), 210);
}
