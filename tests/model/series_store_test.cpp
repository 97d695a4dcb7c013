// ctest-labels: load-speed foundation noqt
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "state/Variable.h"
#include "support/TestEnv.h"

using namespace qen;

namespace
{

// A fresh series reads 0 everywhere, its last entry included; copies are
// deep; a moved-from series is still usable.
TEST(SeriesStore, FreshReadsZeroCopiesAreDeepMovesKeepBothUsable)
{
    auto beats = std::make_unique<TBeatSeries>();
    for (size_t i : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(MaxBeats - 1)}) {
        EXPECT_EQ(beats->BeatTime[i], 0.0f) << i;
        for (int k = 1; k <= SeriesCount; ++k)
            EXPECT_EQ(beats->Series(k)[i], 0.0f) << k << " " << i;
    }
    EXPECT_EQ(beats->BeatRRI.size(), size_t(MaxBeats));

    beats->BeatRRI[7] = 812.5f;
    beats->BeatPP[MaxBeats - 1] = 41.0f;
    auto copy = std::make_unique<TBeatSeries>(*beats);
    EXPECT_EQ(copy->BeatRRI[7], 812.5f);
    EXPECT_EQ(copy->Series(5)[MaxBeats - 1], 41.0f);
    copy->BeatRRI[7] = 1.0f;
    EXPECT_EQ(beats->BeatRRI[7], 812.5f);

    TBeatSeries moved(std::move(*beats));
    EXPECT_EQ(moved.BeatRRI[7], 812.5f);
    beats->BeatRRI[7] = 3.0f; // the source still holds room of its own
    EXPECT_EQ(moved.BeatRRI[7], 812.5f);

    auto res = std::make_unique<TResampledSeries>();
    res->ResSBP[100] = 120.0f;
    *res = TResampledSeries{};
    EXPECT_EQ(res->ResSBP[100], 0.0f);
}

#ifdef __linux__
// Fresh series take memory only where they are written: twenty pairs of
// full-size beat and resampled series, with a short recording's worth
// written into each, stay far below the 150 MB their capacity spans.
TEST(SeriesStore, MemoryFollowsWhatIsWritten)
{
    const long before = test::ResidentKb();
    ASSERT_GT(before, 0);
    std::vector<std::unique_ptr<TBeatSeries>> beats;
    std::vector<std::unique_ptr<TResampledSeries>> res;
    for (int n = 0; n < 20; ++n) {
        beats.push_back(std::make_unique<TBeatSeries>());
        res.push_back(std::make_unique<TResampledSeries>());
        for (size_t i = 0; i < 700; ++i) {
            beats.back()->BeatRRI[i] = 800.0f;
            res.back()->ResRRI[i] = 800.0f;
        }
    }
    EXPECT_LT(test::ResidentKb() - before, 20 * 1024);
}
#endif

} // namespace
