// ctest-labels: dsp speed noqt
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "signal/TimeWindows.h"
#include "signal/WindowFunction.h"

using namespace qen;

namespace
{

// A window function reuses the window computed last when asked for the
// same one again (both channels of the FFT window, each opening of it): a
// request that differs in window, length or attenuation still gets its own
// values, the same bits as a computation of its own, and its own gain.
TEST(WindowReuse, EachRequestGetsTheValuesOfItsOwnWindow)
{
    using W = TTimeWindow;
    struct Request {
        W window;
        int n;
        double attenuation;
    };
    const Request requests[] = {
        {W::wtHanning, 4096, 40},  {W::wtHanning, 4096, 40},        {W::wtHamming, 4096, 40},
        {W::wtHanning, 4096, 40},  {W::wtHanning, 2048, 40},        {W::wtHanning, 4096, 40},
        {W::wtKaiser, 4096, 40},   {W::wtKaiser, 4096, 60},         {W::wtKaiser, 4096, 40},
        {W::wtChebyshev, 512, 40}, {W::wtChebyshev, 512, 90},       {W::wtChebyshev, 512, 90},
        {W::wtExponent, 1000, 40}, {W::wtCosineTappered, 1000, 40}, {W::wtExponent, 1000, 40},
    };
    TWindowFunction shared; // one component asked in turn
    for (const Request& r : requests) {
        SCOPED_TRACE(testing::Message() << int(r.window) << " n " << r.n << " " << r.attenuation);
        TWindowFunction own; // a component of its own
        for (TWindowFunction* wf : {&shared, &own}) {
            wf->StoreSidelobeAtt(r.attenuation);
            wf->Compute(r.window, r.n, "x");
        }
        std::vector<double> expected(size_t(r.n) + 1);
        double gain = 0;
        ASSERT_TRUE(ComputeWindow(r.window, r.n, KaiserBeta(ClampSidelobeAtt(r.attenuation)),
                                  ClampSidelobeAtt(r.attenuation), expected.data(), gain));
        for (const TWindowFunction* wf : {&shared, &own}) {
            ASSERT_TRUE(wf->IsCurrent(r.window, r.n));
            EXPECT_EQ(std::memcmp(wf->Coefficients.Re.data(), expected.data(),
                                  sizeof(double) * size_t(r.n)),
                      0);
            if (HasComputedGain(r.window)) {
                EXPECT_EQ(wf->Gain(), gain);
            }
        }
    }
}

} // namespace
