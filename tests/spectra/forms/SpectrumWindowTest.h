#pragma once
// The AR and FFT windows opened from the main window on the test recordings,
// with the bands and choices their tests take, and the generated recordings
// some of those tests load.
#include <cstdint>
#include <string>
#include <vector>

#include <QAction>
#include <QImage>

#include <gtest/gtest.h>

#include "recording/ExampleRecording.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen::test
{

// The main window's buttons of the two windows.
inline constexpr int ARButton = 6, FFTButton = 7;

// A generated recording as VOR text; its pressures missing on the beats
// between gapFrom and gapTo s and on every `every`-th beat (0: none).
inline std::string Recording(double seconds, double gapFrom = 0, double gapTo = 0, int every = 0,
                             uint64_t seed = 4)
{
    ExampleRecordingParams p;
    p.seed = seed;
    p.durationSeconds = seconds;
    std::vector<ExampleBeat> beats = GenerateExampleRecording(p);
    for (size_t i = 0; i < beats.size(); ++i) {
        const double t = beats[i].time / 1000;
        if ((t > gapFrom && t < gapTo) || (every > 0 && i % size_t(every) == 3))
            beats[i].sbp = beats[i].mbp = beats[i].dbp = 0;
    }
    return FormatVorText(beats);
}

class SpectrumWindowTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Configure();
    }
    // The main window started afresh in an edition: 'c' standard, 'h' QZ.
    void StartEdition(char flavour, QSize size = {1100, 760})
    {
        Restart(flavour, size);
        Configure();
    }
    void Configure()
    {
        BandLimits.BandEnabled = {false, true, true, true, false};
        BandLimits.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
        BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, 1.0};
        CommonSettings[common::NuLowLimit] = 4000;
        CommonSettings[common::ARModelOrder] = 16;
        CommonSettings[common::SelectedBP] = 1;
        CommonSettings[common::ar::ResultsShown] = 1;
        CommonSettings[common::fftwindow::ShowResults] = 1;
    }
    // The window opened with the main window's button (after going back to
    // the time-domain view from an open one).
    template <class W> W* Open(int button)
    {
        W* w = OpenWithButton<W>(button);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Saves a chart through the File menu as a bitmap; the picture.
    QImage SaveBitmap(TAnalysisWindow* w, const char* action, const std::string& name)
    {
        QAction* item = w->action(QString::fromLatin1(action));
        EXPECT_NE(item, nullptr) << action;
        if (!item)
            return {};
        tp.files.Pick(QString::fromStdString(File(name)));
        item->trigger();
        QImage image(QString::fromStdString(File(name)));
        EXPECT_FALSE(image.isNull()) << name;
        return image;
    }
};

} // namespace qen::test
