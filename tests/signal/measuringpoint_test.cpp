// ctest-labels: dsp noqt
#include <gtest/gtest.h>

#include "signal/MeasuringPoint.h"
#include "signal/SignalErrors.h"

using namespace qen;

// Each requested length rounds up to a power of two, and the spectrum gets half as many lines
// except at length 1, where it keeps one line. For example, asking for 100 samples gives 128
// samples and 64 lines.
TEST(SpectrumPoint, LengthIsTheNextPowerOfTwo)
{
    struct Case {
        int asked, length;
    };
    const Case cases[] = {{1, 1}, {3, 4}, {5, 8}, {100, 128}, {1024, 1024}, {1025, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TSpectrumPoint p;
        p.SetLength(c.asked);
        EXPECT_EQ(p.Length(), c.length);
        EXPECT_EQ(p.TimeSignal->Length, c.length);
        EXPECT_EQ(p.Spectrum->Length, c.length == 1 ? 1 : c.length / 2);
    }
}

// A length of zero is ignored without reallocating, so the buffer pointers captured at 512 must
// still match afterwards.
TEST(SpectrumPoint, ZeroAndNegativeLengths)
{
    TSpectrumPoint p;
    p.SetLength(512);
    const double* re = p.TimeSignal->Re.data();
    const double* data = p.Spectrum->Data.data();
    p.SetLength(0);
    EXPECT_EQ(p.Length(), 512);
    EXPECT_EQ(p.TimeSignal->Re.data(), re);
    EXPECT_EQ(p.Spectrum->Data.data(), data);

    // A negative length throws EFloatingPointErr and leaves the earlier 512 samples in place, on
    // the point and on its time signal alike.
    EXPECT_THROW(p.SetLength(-4), EFloatingPointErr);
    EXPECT_EQ(p.Length(), 512);
    EXPECT_EQ(p.TimeSignal->Length, 512);
}

// Setting the flag on an empty point only marks it and its time signal, and the length stays 0.
TEST(SpectrumPoint, ComplexFlag)
{
    TSpectrumPoint empty;
    empty.SetComplex(true);
    EXPECT_TRUE(empty.Complex());
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_TRUE(empty.TimeSignal->Complex);

    TSpectrumPoint p;
    p.SetLength(100);
    EXPECT_EQ(p.Spectrum->Length, 64);
    EXPECT_TRUE(p.TimeSignal->Im.empty());
    // In complex mode the spectrum covers every sample, not half of them. The 128 samples rounded
    // from 100 go from 64 lines to 128, and the imaginary samples get allocated.
    p.SetComplex(true);
    EXPECT_EQ(p.Length(), 128);
    EXPECT_EQ(p.Spectrum->Length, 128);
    EXPECT_GE(p.TimeSignal->Im.size(), 128u);

    TSpectrumPoint q;
    q.SetLength(64);
    q.SetComplex(true);
    EXPECT_EQ(q.Spectrum->Length, 64);
    EXPECT_FALSE(q.TimeSignal->Im.empty());
}

TEST(SpectrumPoint, SampleTime)
{
    TSpectrumPoint p;
    p.SetLength(256);
    // With 256 samples over 128 s, the sample rate is 256 / 128 = 2 and the frequency span is half
    // of it, 1.
    p.SetSampleTime(128);
    EXPECT_DOUBLE_EQ(p.TimeSignal->SampleTime, 128);
    EXPECT_DOUBLE_EQ(p.Spectrum->FrequencySpan, 1);
    EXPECT_DOUBLE_EQ(p.TimeSignal->SampleRate, 2);

    p.SetSampleTime(0); // the time signal keeps its time base
    // A zero sample time reaches the point and its spectrum, whose span drops to 0.
    EXPECT_EQ(p.SampleTime(), 0);
    EXPECT_EQ(p.Spectrum->SampleTime, 0);
    EXPECT_EQ(p.Spectrum->FrequencySpan, 0);
    EXPECT_DOUBLE_EQ(p.TimeSignal->SampleTime, 128);
}

TEST(SpectrumPoint, AssignAndCopyData)
{
    TSpectrumPoint src;
    src.SetLength(1024);
    src.SetSampleTime(512);
    src.SensorUnits = "ms";
    src.Active = false;
    src.TimeSignal->Re[10] = 5;
    src.Spectrum->Data[3] = 2;

    TSpectrumPoint p;
    p.SetLength(1024);
    p.TimeSignal->Re[10] = -1;
    // Assign takes over length, sample time, units and the active flag, so the spectrum of 1024
    // samples over 512 s gets 512 lines and a span of 1.
    p.Assign(src);
    EXPECT_EQ(p.Length(), 1024);
    EXPECT_EQ(p.SampleTime(), 512);
    EXPECT_DOUBLE_EQ(p.Spectrum->FrequencySpan, 1);
    EXPECT_EQ(p.Spectrum->Length, 512);
    EXPECT_EQ(p.SensorUnits, "ms");
    EXPECT_FALSE(p.Active);
    EXPECT_EQ(p.TimeSignal->Re[10], -1); // sizes only

    // Only CopyData moves sample and spectrum values across.
    p.CopyData(&src);
    EXPECT_EQ(p.TimeSignal->Re[10], 5);
    EXPECT_EQ(p.Spectrum->Data[3], 2);

    TSpectrumPoint shorter;
    shorter.SetLength(8);
    shorter.CopyData(&src); // up to the shorter length
    // Copying from a longer point does not grow the destination.
    EXPECT_EQ(shorter.TimeSignal->Length, 8);
}

namespace
{
// Records the last point reported as destroyed, so the test can compare it with the address the
// point had while alive.
struct Watcher : TPointObserver {
    TMeasuringPoint* gone = nullptr;
    void PointDestroyed(TMeasuringPoint* p) override { gone = p; }
};
} // namespace

TEST(SpectrumPoint, TellsItsObserversWhenDestroyed)
{
    Watcher w, removed;
    TMeasuringPoint* address;
    {
        TSpectrumPoint p;
        address = &p;
        p.FreeNotification(&w);
        p.FreeNotification(&removed);
        // The second observer is unregistered before the point leaves scope, so only the first may
        // hear of the destruction.
        p.RemoveFreeNotification(&removed);
    }
    EXPECT_EQ(w.gone, address);
    EXPECT_EQ(removed.gone, nullptr);
}
