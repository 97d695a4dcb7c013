// ctest-labels: window-fixes spectral-fixes
// What a user sees of the AR and FFT windows' controls, in both editions and
// at the smallest, the usual and a large screen: every visible control, also
// with the read-out of a spectral peak, and every control of their dialogs
// reachable and its text whole (a walk over all of them); the toolbars' own
// controls side by side between the file commands and the window buttons;
// the FFT area mode greying the captions of what it hides only.
#include <cmath>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/Chart.h"
#include "spectra/forms/TARAnForm.h"
#include "spectra/forms/TFFTAnForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

using platform::Chart;
using platform::ChartAxisId;

constexpr int ARButton = 6, FFTButton = 7;

struct Size {
    const char* name;
    QSize size;
};
// The smallest and the largest size the windows were tried at, and the usual.
const Size Sizes[] = {
    {"900x650", {900, 650}}, {"1024x720", {1024, 720}}, {"1600x975", {1600, 975}}};
struct Edition {
    const char* name;
    char flavour;
};
const Edition Editions[] = {{"standard", 'c'}, {"QZ", 'h'}};

class SpectrumWindowControls : public test::WindowTest
{
  protected:
    // The main window started afresh in an edition ('c' standard, 'h' QZ)
    // at a size, on the test recording, with every read-out and table of the
    // windows shown.
    void Start(char flavour, QSize size)
    {
        Restart(flavour, size);
        LoadFixture();
        CommonRecord& c = CommonSettings;
        namespace w = common::fftwindow;
        c[common::ar::ResultsShown] = 1;
        c[w::ShowResults] = 1;
        c[w::Smoothing] = 1;
        c[common::SpectrumAreasShown] = 0;
    }
    static void ExpectNoFaults(QWidget* w)
    {
        const auto faults = test::FindControlFaults(w);
        EXPECT_TRUE(faults.empty()) << test::Describe(faults);
    }
};

TEST_F(SpectrumWindowControls, EveryControlOfBothWindowsIsReachableAndReadable)
{
    for (const Edition& e : Editions)
        for (const Size& s : Sizes) {
            SCOPED_TRACE(std::string(e.name) + " edition at " + s.name);
            Start(e.flavour, s.size);
            for (int k : {ARButton, FFTButton}) {
                auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k));
                ASSERT_NE(w, nullptr) << k;
                SCOPED_TRACE(w->windowTitle().toStdString());
                // No wider than the main window shows it.
                EXPECT_LE(w->width(), form->mdiArea()->viewport()->width());
                ExpectNoFaults(w);
                // The read-out of the LF and HF peaks: the largest values
                // the densities show.
                auto* fft = qobject_cast<TFFTAnForm*>(w);
                auto* ar = qobject_cast<TARAnForm*>(w);
                Chart* chart = fft ? fft->ChartFFT : ar->ChartAR;
                const ChannelBands& bands =
                    fft ? static_cast<const ChannelBands&>(fft->result().RRI) : ar->result().RRI;
                for (const size_t band : {size_t(2), size_t(3)}) {
                    SCOPED_TRACE(band);
                    ASSERT_TRUE(std::isfinite(bands.BandPeakFreq[band]));
                    const int x =
                        int(chart->ValueToPixel(ChartAxisId::Bottom, bands.BandPeakFreq[band]));
                    QTest::mouseMove(chart, QPoint(x, chart->PlotRect().center().y()));
                    ExpectNoFaults(w);
                }
            }
        }
}

// The dialogs of the toolbar and the menus: Area Limits, Axis Scale and the
// one-number dialog (model order, smoothing index).
TEST_F(SpectrumWindowControls, TheDialogsOfBothWindowsShowTheirFieldsWhole)
{
    struct Command {
        int window;
        const char* name; // a toolbar button, else a menu item
        bool button;
    };
    const Command commands[] = {{ARButton, "SpeedButton9", true}, {ARButton, "sbYscale", true},
                                {ARButton, "FFT2", false},        {FFTButton, "SpeedButton9", true},
                                {FFTButton, "sbYscale", true},    {FFTButton, "SeyIndex1", false}};
    for (const Edition& e : Editions) {
        SCOPED_TRACE(std::string(e.name) + " edition");
        Start(e.flavour, {1024, 720});
        for (const Command& c : commands) {
            SCOPED_TRACE(c.name);
            auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(c.window));
            ASSERT_NE(w, nullptr);
            int walked = 0;
            tp.dialogs.Then([&](QDialog& d) {
                d.show();
                SCOPED_TRACE(d.windowTitle().toStdString());
                ExpectNoFaults(&d);
                ++walked;
                d.hide();
                return int(QDialog::Rejected);
            });
            if (c.button)
                Click(w->toolButton(QString::fromLatin1(c.name)));
            else
                w->action(QString::fromLatin1(c.name))->trigger();
            EXPECT_EQ(walked, 1);
        }
    }
}

// The window's own controls stand side by side, none on another and no hole
// between them, from the file commands (which end at 139) to the window
// buttons (from 576 on), the SP..PP buttons right after them, and are
// reached where they are drawn.
TEST_F(SpectrumWindowControls, TheToolbarControlsSitTogetherBetweenTheFileAndWindowButtons)
{
    struct Toolbar {
        int window;
        std::vector<const char*> own; // in the order of the form
    };
    const Toolbar toolbars[] = {
        {ARButton, {"sbYscale", "sbNU", "SpeedButton9", "sbAreaPlot", "sbResults"}},
        {FFTButton,
         {"sbYscale", "sbNU", "sbBarPlot", "sbLinePlot", "sbSmootPlot", "SpinEdit1", "SpeedButton9",
          "sbAreaPlot", "sbRes"}},
    };
    Start('c', {1024, 720});
    for (const Toolbar& t : toolbars) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(t.window));
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->windowTitle().toStdString());
        std::vector<QWidget*> own;
        for (const char* name : t.own)
            own.push_back(w->toolStrip()->findChild<QWidget*>(QString::fromLatin1(name)));
        for (int bp = 1; bp <= 4; ++bp)
            own.push_back(w->bpButton(bp));
        ASSERT_NE(own.front(), nullptr);
        EXPECT_GE(own.front()->x(), 140);
        EXPECT_LE(own.back()->geometry().right(), 575);
        for (size_t i = 0; i < own.size(); ++i) {
            ASSERT_NE(own[i], nullptr) << i;
            SCOPED_TRACE(own[i]->objectName().toStdString());
            EXPECT_TRUE(own[i]->isVisible());
            const QWidget* hit = test::WidgetAtCentre(own[i]);
            EXPECT_TRUE(hit == own[i] || own[i]->isAncestorOf(hit));
            if (i == 0)
                continue;
            // A few pixels set the spin box and the SP..PP group apart; no more.
            const int gap = own[i]->x() - (own[i - 1]->geometry().right() + 1);
            EXPECT_GE(gap, 0);
            EXPECT_LE(gap, 6);
        }
    }
}

// Area mode hides the values under the mouse: their captions go grey; the
// ratios stay shown, and so do their captions.
TEST_F(SpectrumWindowControls, FFTAreaModeGreysTheCaptionsOfTheHiddenValuesOnly)
{
    Start('c', {1024, 720});
    auto* w = qobject_cast<TFFTAnForm*>(ClickWindowButton(FFTButton));
    ASSERT_NE(w, nullptr);
    const char* const ratioCaptions[] = {"Label3",  "Label10", "Label14", "Label11", "Label18",
                                         "Label20", "Label21", "Label22", "Label23", "Label25"};
    for (const bool areas : {false, true}) {
        SCOPED_TRACE(areas ? "areas" : "spectrum");
        if (w->sbAreaPlot->isChecked() != areas)
            Click(w->sbAreaPlot);
        ASSERT_EQ(w->chosen().ShowAreas, areas);
        for (const char* name : ratioCaptions) {
            const auto* caption = w->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(caption, nullptr) << name;
            EXPECT_TRUE(caption->isEnabled()) << name;
        }
        EXPECT_TRUE(w->LabelLFHF->isVisible());
        EXPECT_EQ(w->freqLabel->isVisible(), !areas);
        // Frequency, RRI density and smoothed, BP density and smoothed.
        for (const char* name : {"Label17", "Label7", "Label9", "Label6", "Label8"}) {
            const auto* caption = w->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(caption, nullptr) << name;
            EXPECT_EQ(caption->isEnabled(), !areas) << caption->text().toStdString();
        }
    }
}

} // namespace
} // namespace qen
