// ctest-labels: lean fft-window windows simple
// What a user meets when the FFT window opens on a day's recording: the
// results of a computation from nothing, whatever was opened before; each
// chart drawn and painted once; and, once the windows are closed and the
// program idle, the memory they held handed back to the system.
#include <cstddef>
#include <map>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "recording/ExampleRecording.h"
#include "spectra/FftSpectra.h"
#include "spectra/SpectralInput.h"
#include "spectra/forms/TFFTAnForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "state/WindowInputs.h"
#include "support/TestEnv.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

namespace w = common::fftwindow;
constexpr int FFTButton = 7;

class FFTWindowOpening : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        // A day: the spectra take 131,072 samples, 65,536 lines a chart.
        ExampleRecordingParams p;
        p.seed = 42;
        p.meanRRI = 842;
        p.durationSeconds = 86400;
        LoadText("day.VOR", FormatVorText(GenerateExampleRecording(p)), 900);
        CommonRecord& c = CommonSettings;
        c[w::SpectrumType] = 3;
        c[w::WindowIndex] = 1; // Hanning
        c[w::ShowBars] = 1;
        c[w::ShowLine] = 1;
        c[common::SpectrumAreasShown] = 1;
        c[w::Smoothing] = 1;
        c[common::FFTSmoothingIndex] = 10;
        c[w::AreaSource] = 0;
        c[w::ShowResults] = 1;
        c[w::NormalizedUnits] = 0;
        c[common::NuLowLimit] = 4000;
        c[common::SelectedBP] = 1;
        BandLimits.BandEnabled = {false, true, true, true, false};
        BandLimits.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
        BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, 1.0};
        Settle();
    }

    TFFTAnForm* OpenFFT()
    {
        auto* win = qobject_cast<TFFTAnForm*>(ClickWindowButton(FFTButton));
        EXPECT_NE(win, nullptr);
        Settle();
        return win;
    }

    // File > Close, back to the time-domain view.
    void Close()
    {
        auto* win = qobject_cast<TAnalysisWindow*>(CurrentWindow());
        ASSERT_NE(win, nullptr);
        win->action(QStringLiteral("Close1"))->trigger();
        Settle();
        ASSERT_EQ(OpenWindows(), 0);
    }

    // The spectra of the current selection and choices, computed from
    // nothing with components of their own.
    static FftResult ColdResult()
    {
        const WindowInputs in = CurrentWindowInputs();
        const CommonRecord& c = CommonSettings;
        FftParams p;
        p.Input = SpectralInputOf(in.analysis, int(c[common::SelectedBP]));
        p.Input.Edition = in.edition;
        p.Input.Bands = in.bands;
        p.Input.NuLowLimit = double(c[common::NuLowLimit]) / 100000.0;
        p.Input.NormalizedUnits = c[w::NormalizedUnits] != 0;
        p.FFTSpectrumType = int(c[w::SpectrumType]);
        p.FFTWindowIndex = int(c[w::WindowIndex]);
        p.SmoothIndex = int(c[common::FFTSmoothingIndex]);
        p.AreaSource = int(c[w::AreaSource]);
        p.LogType = int(c[w::LogType]);
        p.LogSpan = int(c[w::LogSpan]);
        return ComputeFftSpectra(p);
    }

    // The window shows what a computation from nothing gives: its band
    // tables and the lines of both charts.
    static void ExpectShowsColdResult(TFFTAnForm* win)
    {
        ASSERT_NE(win, nullptr);
        const FftResult cold = ColdResult();
        ASSERT_TRUE(cold.Computable);
        const struct {
            platform::TStringAlignGrid* table;
            platform::Chart* chart;
            const char* line;
            const FftChannel& channel;
        } shown[] = {{win->FFTStringGrid, win->ChartFFT, "Series2", cold.RRI},
                     {win->BPStringAlignGrid, win->Chart2, "Series9", cold.BP}};
        for (const auto& s : shown) {
            SCOPED_TRACE(s.chart->objectName().toStdString());
            int row = 1;
            for (size_t b = 0; b < BandCount; ++b) {
                if (!BandLimits.BandEnabled[b])
                    continue;
                EXPECT_EQ(s.table->Cell(row, 2), FixedText(s.channel.BandPeakFreq[b], 3)) << b;
                EXPECT_EQ(s.table->Cell(row, 3), FixedText(s.channel.BandPowerAbs[b], 3)) << b;
                EXPECT_EQ(s.table->Cell(row, 4), FixedText(s.channel.BandPowerNU[b], 3)) << b;
                ++row;
            }
            EXPECT_EQ(s.table->Cell(row, 3), FixedText(s.channel.BandPowerAbsTotal, 3));
            platform::ChartSeries* line = s.chart->FindSeries(QString::fromLatin1(s.line));
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(line->Count(), cold.Length);
            for (int i : {1, 100, 9000, cold.Length / 2, cold.Length - 1})
                EXPECT_EQ(line->YValue(i), s.channel.Shown(size_t(i))) << i;
        }
    }
};

// The first opening of a session, an opening again and one after another
// window function was chosen all show the spectra a computation from
// nothing gives: nothing computed before (by the load, another opening or
// another choice) stands in for them.
TEST_F(FFTWindowOpening, ShowsWhatAComputationFromNothingGives)
{
    {
        SCOPED_TRACE("first opening");
        ExpectShowsColdResult(OpenFFT());
    }
    Close();
    {
        SCOPED_TRACE("again");
        ExpectShowsColdResult(OpenFFT());
    }
    auto* win = Current<TFFTAnForm>();
    ASSERT_NE(win, nullptr);
    // The last window function, chosen with the keyboard in the combo box.
    QTest::keyClick(win->ComboBox1, Qt::Key_End);
    Settle();
    ASSERT_EQ(CommonSettings[w::WindowIndex], FftWindowCount - 1);
    {
        SCOPED_TRACE("another window function");
        ExpectShowsColdResult(win);
    }
    Close();
    {
        SCOPED_TRACE("opened with it");
        ExpectShowsColdResult(OpenFFT());
    }
}

// Counts the paints of the widgets with one of the given names.
class PaintCounter : public QObject
{
  public:
    explicit PaintCounter(std::map<QString, int> names) : paints(std::move(names))
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto it = paints.find(watched->objectName()); it != paints.end())
                ++it->second;
        return false;
    }
    std::map<QString, int> paints;
};

// The window's charts are filled before it shows: each is drawn once, at the
// size it shows at, and painted once; the bands' areas, lines and bars of
// 65,536 lines included.
TEST_F(FFTWindowOpening, EachChartIsDrawnAndPaintedOnce)
{
    for (const char* when : {"first opening", "again"}) {
        SCOPED_TRACE(when);
        PaintCounter counter({{QStringLiteral("ChartFFT"), 0}, {QStringLiteral("Chart2"), 0}});
        TFFTAnForm* win = OpenFFT();
        ASSERT_NE(win, nullptr);
        for (platform::Chart* chart : {win->ChartFFT, win->Chart2}) {
            SCOPED_TRACE(chart->objectName().toStdString());
            EXPECT_TRUE(chart->isVisible());
            EXPECT_EQ(chart->FullRedrawCount(), 1);
            EXPECT_EQ(counter.paints[chart->objectName()], 1);
        }
        Close();
    }
}

// The memory a closed window held stays for the next window while the
// program is busy: an opening keeps it, and it goes back to the system only
// once the program has been idle a while after the last window closed. Then
// the resident memory returns near where it was before the first of them
// opened, though the FFT window alone held tens of megabytes.
TEST_F(FFTWindowOpening, TheMemoryOfClosedWindowsGoesBackOnceIdle)
{
    auto* idle = form->findChild<QTimer*>(QStringLiteral("freeMemoryTimer"));
    ASSERT_NE(idle, nullptr) << "the load gives nothing back once idle";
    constexpr long MB = 1024;
    const long before = test::ResidentKb();
    ASSERT_GT(before, 0) << "no resident memory to read";
    long fftOpen = 0;
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(ClickWindowButton(k), nullptr);
        Settle();
        EXPECT_FALSE(idle->isActive()) << "memory given back while a window is open";
        if (k == FFTButton)
            fftOpen = test::ResidentKb();
        Close();
        EXPECT_TRUE(idle->isActive());
        EXPECT_EQ(idle->interval(), TMainForm::FreeMemoryIdleMs);
    }
    if (test::UnderSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
    // The idle time passes.
    idle->start(0);
    Settle();
    EXPECT_FALSE(idle->isActive());
    const long after = test::ResidentKb();
    // Some 22 MB for the day's spectra and charts: enough to see what stays.
    EXPECT_GT(fftOpen - before, 15 * MB) << "the FFT window held less than thought";
    // Slack for what the first windows of a process keep for good (fonts,
    // icons, the transform's plan and window) and for the allocator's own.
    EXPECT_LT(after - before, 12 * MB)
        << "kept after closing: " << (after - before) / MB << " MB of " << (fftOpen - before) / MB
        << " MB the FFT window held";
}

} // namespace
} // namespace qen
