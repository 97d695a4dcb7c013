// ctest-labels: speed windows first-use
#include <cstddef>

#include <QAction>

#include <gtest/gtest.h>

#include "base/Memory.h"
#include "recording/ExampleRecording.h"
#include "spectra/FftSpectra.h"
#include "spectra/SpectralInput.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "state/WindowInputs.h"
#include "support/TestEnv.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

#if defined(__SANITIZE_ADDRESS__)
#define QEN_OWN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_OWN_MALLOC 1
#endif
#endif

#if defined(QEN_OWN_MALLOC)
// The sanitizer's runtime counts its own allocations (its header is not
// installed with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qen
{
namespace
{

// Bytes the process has allocated and not freed.
size_t AllocatedBytes()
{
#if defined(QEN_OWN_MALLOC)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

constexpr double MB = 1024.0 * 1024.0;

class WindowMemory : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        // A day: the spectra take 131,072 samples, and the FFT window's
        // components some 16 MB of buffers.
        ExampleRecordingParams p;
        p.seed = 42;
        p.meanRRI = 842;
        p.durationSeconds = 86400;
        LoadText("day.VOR", FormatVorText(GenerateExampleRecording(p)), 900);
        // What the load prepares for the windows is made a step a turn of
        // the event loop.
        for (int turn = 0; turn < 4; ++turn)
            Settle();
    }

    void Close()
    {
        auto* w = qobject_cast<TAnalysisWindow*>(CurrentWindow());
        ASSERT_NE(w, nullptr);
        w->action(QStringLiteral("Close1"))->trigger();
        Settle();
        ASSERT_EQ(OpenWindows(), 0);
    }
};

// What the FFT window computes with goes when it closes (before, its
// components kept some 17 MB for the rest of the run); what stays for the
// next opening is the window function's coefficients and the transform's
// plan, about 2.4 MB for a day.
TEST_F(WindowMemory, TheFFTWindowLeavesItsBuffersWhenItCloses)
{
#if !defined(QEN_OWN_MALLOC) && !defined(__GLIBC__)
    GTEST_SKIP() << "no count of allocated bytes";
#endif
    // The AR window first: what a spectrum window's first opening keeps for
    // good (fonts, icons, the table's styles) is kept before counting.
    ASSERT_NE(ClickWindowButton(6), nullptr);
    Settle();
    Close();

    const size_t before = AllocatedBytes();
    ASSERT_NE(ClickWindowButton(7), nullptr);
    Settle();
    const size_t open = AllocatedBytes();
    Close();
    const size_t after = AllocatedBytes();
    EXPECT_GT(double(open) - double(before), 16 * MB) << "the spectra took less than thought";
    EXPECT_LT(double(after) - double(before), 6 * MB)
        << "kept after closing: " << (double(after) - double(before)) / MB << " MB";
}

#if defined(__linux__)
// Freed memory stays for reuse, as the program sets it at its start.
class PreparedWindowMemory : public WindowMemory
{
  protected:
    void SetUp() override
    {
        KeepFreedMemoryForReuse();
        WindowMemory::SetUp();
    }
};

// Once a load's view has been painted, the FFT window's computation runs
// unseen, so that the window's first opening finds the transform's plan, its
// window and the memory of its arrays as an opening after it does: its
// computation of the loaded day touches hardly any fresh memory (before,
// some 11 MB).
TEST_F(PreparedWindowMemory, TheLoadPreparesTheFFTWindowsFirstComputation)
{
#if defined(QEN_OWN_MALLOC)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
    const WindowInputs in = CurrentWindowInputs();
    FftParams p;
    p.Input = SpectralInputOf(in.analysis, 1);
    p.Input.Bands = in.bands;
    p.FFTWindowIndex = CommonSettings[common::fftwindow::WindowIndex];
    ASSERT_EQ(AnalysedPoints(p.Input.SampleCount()), 131072);
    const long faults = test::MinorFaults();
    const FftResult r = ComputeFftSpectra(p);
    const long fresh = test::MinorFaults() - faults;
    ASSERT_TRUE(r.Computable);
    EXPECT_LT(fresh, 640) << fresh << " fresh pages";
}

// After a load, the heap also has room for the first window a user opens:
// the FFT window's first opening, its paint buffers and chart data included,
// lands on pages the process already has (before, some 2,700 fresh pages at
// full screen).
TEST_F(PreparedWindowMemory, TheFirstWindowOfASessionFindsRoomInTheHeap)
{
#if defined(QEN_OWN_MALLOC)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
    const long faults = test::MinorFaults();
    ASSERT_NE(ClickWindowButton(7), nullptr);
    Settle();
    const long fresh = test::MinorFaults() - faults;
    EXPECT_LT(fresh, 1200) << fresh << " fresh pages";
}
#endif

} // namespace
} // namespace qen
