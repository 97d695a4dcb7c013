// ctest-labels: fft-window spectral-output data-fixes spectral-fixes view-fixes simple
// The FFT window used as a user uses it: opened with the main window's
// button and menu item on a loaded recording, its commands through their
// buttons, menus and combo boxes, the choices kept in the settings, the
// cursor read-out, the Axis Scale dialog, the results files (against golden
// files and an independent long-double periodogram), the report on A4 and
// Letter, and recordings with missing or without pressures.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "mainwindow/TMainForm.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "platform/NumericEdit.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "spectra/FftSpectra.h"
#include "spectra/SpectralInput.h"
#include "spectra/forms/FFTAnQR.h"
#include "spectra/forms/SpectrumWindowTest.h"
#include "spectra/forms/TFFTAnForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "state/WindowInputs.h"
#include "support/FftComponentLines.h"
#include "support/GoldenFile.h"
#include "support/PdfTools.h"
#include "support/TestEnv.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
namespace w = common::fftwindow;
using LD = long double;

using test::ARButton;
using test::FFTButton;
using test::PrinterToFile;

// Builds the path of a recording or golden file in the "spectra" folder of the test data
// directory; Load copies recordings from here and the results test compares its saved files
// against golden files found here.
fs::path Data(const char* name)
{
    return test::TestDataDir() / "spectra" / name;
}

// Each test calls Load before it opens the window, so the recording and the choices written below
// are in place when the window first computes; dir is the fixture's own directory, where
// recordings are copied and results files and reports are written.
class FFTWindow : public test::WindowTest
{
  protected:
    // Loads a recording, and the choices the golden files were made with.
    void Load(const char* name)
    {
        // The recording is copied into the fixture's directory, so the test data file stays
        // untouched; overwrite_existing keeps the copy from failing when a file of that name is
        // already there.
        const fs::path vor = dir.path() / name;
        fs::copy_file(Data(name), vor, fs::copy_options::overwrite_existing);
        form->LoadCommandLine({QString::fromStdString(vor.string())});
        // The window tests expect a 64-point transform with 32 lines, so the loaded recording must
        // give more than 64 resampled samples.
        ASSERT_GT(Resampled.ResCount, 64);
        // Band 0 (0 to 0.003 Hz) is switched off and the other four are on; the command test
        // relies on this when it expects area 0 to stay hidden.
        const double lo[5] = {0, 0.003, 0.04, 0.15, 0.4}, hi[5] = {0.003, 0.04, 0.15, 0.4, 1.0};
        for (size_t b = 0; b < 5; ++b) {
            BandLimits.BandEnabled[b] = b != 0;
            BandLimits.BandMin[b] = lo[b];
            BandLimits.BandMax[b] = hi[b];
        }
        // These choices are written after the recording has loaded, so they replace whatever the
        // load set; the golden files only match with exactly these values.
        CommonRecord& c = CommonSettings;
        c[w::SpectrumType] = 3;
        c[w::WindowIndex] = 0;
        c[w::ShowBars] = 1;
        c[w::ShowLine] = 0;
        c[common::SpectrumAreasShown] = 0;
        c[w::Smoothing] = 0;
        c[common::FFTSmoothingIndex] = 2;
        c[w::AreaSource] = 0;
        c[w::ShowResults] = 1;
        c[w::NormalizedUnits] = 0;
        c[common::NuLowLimit] = 4000; // 0.04 Hz
        c[w::LogType] = 1;
        c[w::LogSpan] = 2;
        // The frequency axis starts out automatic; the Axis Scale test turns this off through the
        // dialog.
        c[common::fftscale::Frequency.automatic] = 1;
    }

    // Queues the file name and filter for the file dialog's test double, then presses Save As and
    // returns what was written. Filter 1 writes the density file, 2 the area file and 3 the area
    // file without its header, and the window stores the filter in the settings.
    std::string Save(TFFTAnForm* win, int filter, const char* name)
    {
        const std::string file = File(name);
        tp.files.Pick(QString::fromStdString(file), filter);
        Click(win->toolButton("sbSaveAs"));
        return test::ReadWholeFile(file);
    }
};

// The power density of the selection's first samples by a direct DFT in
// long double: the block's mean removed, rectangular window, the one-sided
// periodogram 2 |X_k|^2 step / N, the samples times scale.
std::vector<LD> ReferencePower(std::span<const float> samples, LD scale, LD step)
{
    // A direct O(N squared) DFT, written independently of the window's transform. With the test's
    // N of 64 and step 0.5, the lines are 1/32 Hz apart, which is what the density check expects.
    const size_t N = samples.size();
    // The mean is taken over the scaled samples. Subtracting it removes the zero-frequency offset,
    // as the description above says.
    LD mean = 0;
    for (float v : samples)
        mean += scale * v;
    mean /= LD(N);
    std::vector<LD> out(N / 2);
    for (size_t k = 0; k < N / 2; ++k) {
        LD re = 0, im = 0;
        for (size_t i = 0; i < N; ++i) {
            // Reducing k*i modulo N before scaling keeps the angle in [0, 2 pi), so cos and sin
            // never receive large arguments. For example, k = 31 and i = 63 give 1953, which
            // reduces to 33.
            const LD a = 2 * std::numbers::pi_v<LD> * LD((k * i) % N) / LD(N);
            re += (scale * samples[i] - mean) * std::cos(a);
            im -= (scale * samples[i] - mean) * std::sin(a);
        }
        out[k] = 2 * (re * re + im * im) * step / LD(N);
    }
    return out;
}

TEST_F(FFTWindow, OpensFromTheButtonAndTheMenuItem)
{
    Load("fft_fixture.VOR");
    // Button 7 of the main window has to be enabled once a recording is loaded; OpenWithButton
    // then presses FFTButton.
    ASSERT_TRUE(form->windowButton(7)->isEnabled());
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->windowTitle(), "FFT");
    // Filled before it is shown, drawn once at the size it is shown at.
    EXPECT_EQ(win->ChartFFT->FullRedrawCount(), 1);
    EXPECT_EQ(win->Chart2->FullRedrawCount(), 1);
    // The FFT window's own button 7 is checked, so the button row marks which window is showing.
    EXPECT_TRUE(win->windowButton(7)->isChecked());
    EXPECT_TRUE(win->result().Computable);
    // 64 transform points give 32 lines, half as many, and the bar series holds one bar for each
    // line.
    EXPECT_EQ(win->result().FFTPoints, 64);
    EXPECT_EQ(win->result().Length, 32);
    EXPECT_EQ(win->rriSeries.bars->Count(), 32);
    EXPECT_EQ(win->FFTStringGrid->Cell(0, 1), "  Range (Hz) ");
    EXPECT_EQ(win->FFTStringGrid->Cell(5, 0), "Total");
    // The means of the range, the denominators of CCV.
    EXPECT_GT(win->result().RRI.Ratios.Mean, 700);
    // Button 0 leaves the FFT window, after which no FFT window is current; the menu item "FFT1"
    // must then open it again.
    Click(win->windowButton(0));
    EXPECT_EQ(Current<TFFTAnForm>(), nullptr);

    QAction* item = form->findChild<QAction*>("FFT1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_NE(Current<TFFTAnForm>(), nullptr);
}

TEST_F(FFTWindow, CommandsChangeTheChoicesAndKeepThemInTheSettings)
{
    Load("fft_fixture.VOR");
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    // Each command is reached from two places, a tool button and a menu item. Whichever one is
    // used, the other has to follow it, and the result and the settings both have to hold the new
    // value.
    Click(win->sbA);
    EXPECT_EQ(win->result().FFTSpectrumType, 1);
    EXPECT_EQ(CommonSettings[w::SpectrumType], 1);
    EXPECT_TRUE(win->action("Amplitude1")->isChecked());
    win->action("RMS1")->trigger();
    EXPECT_TRUE(win->sbR->isChecked());
    EXPECT_EQ(win->result().FFTSpectrumType, 2);

    // setCurrentIndex does not emit activated, since Qt sends that signal only for a user's
    // choice. The test emits it itself, so the window reacts as it would to a pick.
    win->ComboBox1->setCurrentIndex(1);
    emit win->ComboBox1->activated(1);
    EXPECT_EQ(win->result().FFTWindowIndex, 1);
    EXPECT_TRUE(win->action("W1")->isChecked());
    // Window functions 7 and above are reached through "w" items rather than "W" ones; here index
    // 11 shows up in the combo box as Kaiser.
    win->action("w11")->trigger();
    EXPECT_EQ(CommonSettings[w::WindowIndex], 11);
    EXPECT_EQ(win->ComboBox1->currentText(), "Kaiser");

    win->action("Both1")->trigger();
    EXPECT_TRUE(win->sbBarPlot->isChecked());
    EXPECT_TRUE(win->sbLinePlot->isChecked());
    EXPECT_EQ(CommonSettings[w::ShowBars], 1);
    EXPECT_EQ(CommonSettings[w::ShowLine], 1);
    EXPECT_EQ(win->rriSeries.line->Count(), 32);
    // Switching the bars off empties their series rather than hiding it, and the menu moves to
    // Line1.
    Click(win->sbBarPlot);
    EXPECT_EQ(win->rriSeries.bars->Count(), 0);
    EXPECT_TRUE(win->action("Line1")->isChecked());

    Click(win->sbSmootPlot);
    EXPECT_TRUE(win->action("Smooth1")->isChecked());
    // Smoothing index 3 leaves 32 - 2*3 = 26 smoothed lines, because SmoothIndex lines are dropped
    // at each end.
    win->SpinEdit1->stepUp(); // 2 -> 3
    EXPECT_EQ(CommonSettings[common::FFTSmoothingIndex], 3);
    EXPECT_EQ(win->result().SmoothIndex, 3);
    EXPECT_EQ(win->rriSeries.smoothed->Count(), 32 - 6);

    // In the area plot the Grid1 item is disabled and the frequency read-out is hidden; only the
    // areas of enabled bands are visible.
    Click(win->sbAreaPlot);
    EXPECT_FALSE(win->action("Grid1")->isEnabled());
    EXPECT_FALSE(win->freqLabel->isVisible());
    EXPECT_TRUE(win->rriSeries.areas[2]->Visible());
    EXPECT_FALSE(win->rriSeries.areas[0]->Visible()); // ULF is off
    win->ComboCalc->setCurrentIndex(1);
    emit win->ComboCalc->activated(1);
    EXPECT_EQ(win->result().AreaSource, 1);
    EXPECT_TRUE(win->action("Smoothed1")->isChecked());

    Click(win->sbNU);
    EXPECT_EQ(CommonSettings[w::NormalizedUnits], 1);
    EXPECT_EQ(win->ChartFFT->AxisTitle(platform::ChartAxisId::Left), "Normalized RMS SD (n.u.)");
    // isVisibleTo(win) checks the grid's visibility relative to the window, whether or not the
    // window itself is on screen.
    Click(win->sbRes);
    EXPECT_FALSE(win->FFTStringGrid->isVisibleTo(win));
    EXPECT_EQ(CommonSettings[w::ShowResults], 0);

    // A profile change and a new window keep every choice.
    auto same = [](const TFFTAnForm::Choices& a, const TFFTAnForm::Choices& b) {
        // All ten user choices are compared one field at a time.
        return a.FFTSpectrumType == b.FFTSpectrumType && a.FFTWindowIndex == b.FFTWindowIndex &&
               a.ShowBars == b.ShowBars && a.ShowLine == b.ShowLine && a.ShowAreas == b.ShowAreas &&
               a.Smoothing == b.Smoothing && a.SmoothIndex == b.SmoothIndex &&
               a.AreaSource == b.AreaSource && a.ShowResults == b.ShowResults &&
               a.NormalizedUnits == b.NormalizedUnits;
    };
    // This snapshot is compared after the Presentation2 profile is applied and again after the
    // window is closed and reopened.
    const TFFTAnForm::Choices before = win->chosen();
    win->action("Presentation2")->trigger();
    EXPECT_TRUE(same(win->chosen(), before));
    Click(win->windowButton(0));
    TFFTAnForm* again = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(same(again->chosen(), before));
    // Bars off and line on, as set by the clicks above, survive the reopening.
    EXPECT_TRUE(again->sbLinePlot->isChecked());
    EXPECT_FALSE(again->sbBarPlot->isChecked());
}

TEST_F(FFTWindow, BloodPressureButtonsChooseTheSeries)
{
    Load("fft_fixture.VOR");
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    // The pressure channel's absolute power in band 2 before the switch; it must change once
    // another pressure series is chosen.
    const double sbpLF = win->result().BP.BandPowerAbs[2];
    // Pressure button 3 chooses DBP, and the labels and the chart title follow it.
    Click(win->bpButton(3));
    EXPECT_EQ(CommonSettings[common::SelectedBP], 3);
    EXPECT_EQ(win->Label12->text(), "DBP");
    EXPECT_EQ(win->Label6->text(), "DBP Sp. Density:");
    EXPECT_NE(win->result().BP.BandPowerAbs[2], sbpLF);
    EXPECT_TRUE(win->ChartFFT->Title().startsWith("RR and DBP Power Spectrum of fft_fixture.VOR"));
}

TEST_F(FFTWindow, CursorReadOutStaysWithinTheSpectrum)
{
    Load("fft_fixture.VOR");
    // Smoothing is switched on so that the smoothed read-out holds values rather than staying
    // empty.
    CommonSettings[w::Smoothing] = 1;
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    // The window is resized, then events are processed and the chart is redrawn, so that PlotRect
    // and PixelToValue reflect the new size before the mouse positions are computed.
    win->resize(1000, 700);
    QApplication::processEvents();
    platform::Chart* chart = win->ChartFFT;
    chart->Redraw();
    const QRect plot = chart->PlotRect();
    ASSERT_TRUE(plot.isValid());
    const FftResult& r = win->result();
    // The cursor is swept across the plot every 7 pixels, at mid-height, and each read-out is
    // checked against a value computed directly from the result.
    for (int x = plot.left(); x <= plot.right(); x += 7) {
        SCOPED_TRACE(x);
        const QPoint pos(x, plot.center().y());
        win->ChartFFTMouseMove(chart, pos);
        const double f = chart->PixelToValue(platform::ChartAxisId::Bottom, x);
        EXPECT_EQ(win->freqLabel->text().toStdString(), FormatFixed(f, 3));
        const long long k = std::llround(std::trunc(f * r.Length / r.Calibration.FrequencySpan));
        const double expected =
            f <= r.Calibration.FrequencySpan && k >= 0 && k < r.Length ? r.RRI.Shown(size_t(k)) : 0;
        EXPECT_EQ(win->SpectrumLabel->text().toStdString(), FormatFixed(expected, 6));
        const auto s = static_cast<long long>(
            std::trunc(f * r.Length / r.Calibration.FrequencySpan - r.SmoothIndex));
        const double smooth =
            f <= r.Calibration.FrequencySpan && s >= 0 && s < r.Length - 2 * r.SmoothIndex
                ? r.RRI.ShownSmoothed(size_t(s + r.SmoothIndex))
                : 0;
        EXPECT_EQ(win->SmoothLabel->text().toStdString(), FormatFixed(smooth, 6));
        EXPECT_TRUE(chart->OverlayLineX(1).has_value());
    }
    // Outside the plot every read-out goes back to "cursor" and the overlay line disappears.
    win->ChartFFTMouseMove(chart, QPoint(plot.left() - 3, plot.top() - 3));
    EXPECT_EQ(win->freqLabel->text(), "cursor");
    EXPECT_EQ(win->bSmoothLabel->text(), "cursor");
    EXPECT_FALSE(chart->OverlayLineX(1).has_value());
}

TEST_F(FFTWindow, ResultsFilesEqualTheGoldenFilesAndAnIndependentPeriodogram)
{
    Load("fft_fixture.VOR");
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    struct Case {
        int filter;
        const char* golden;
    };
    // The three filters are saved one after another, and each one has to be remembered as the
    // results filter in the settings.
    for (const Case c : {Case{1, "fft_fixture.density.txt"}, Case{2, "fft_fixture.area.txt"},
                         Case{3, "fft_fixture.area-noheader.txt"}}) {
        SCOPED_TRACE(c.golden);
        const std::string text = Save(win, c.filter, c.golden);
        EXPECT_EQ(CommonSettings[w::ResultsFilter], c.filter);
        EXPECT_TRUE(test::MatchesGoldenFile(text, Data(c.golden)));
    }
    // The density file's values against a direct DFT of the same samples.
    const std::string text = test::ReadWholeFile((dir.path() / "fft_fixture.density.txt").string());
    std::istringstream lines(text);
    std::string line;
    // The first six lines of the density file are its header; the line-count check for the
    // recordings without pressures counts these same six lines.
    for (int i = 0; i < 6; ++i)
        std::getline(lines, line);
    // The reference is computed from the same 64 resampled samples the window used, starting at
    // the selection's first sample.
    const auto first = size_t(TimeRange.SelFirst);
    // RRI in s^2/Hz, SBP in mmHg^2/Hz.
    const std::vector<LD> rri =
        ReferencePower(std::span<const float>(Resampled.ResRRI).subspan(first, 64), 0.001L, 0.5L);
    const std::vector<LD> sbp =
        ReferencePower(std::span<const float>(Resampled.ResSBP).subspan(first, 64), 1.0L, 0.5L);
    int k = 0;
    // The data rows end at the first blank line or at the end of the file.
    while (std::getline(lines, line) && !line.empty()) {
        std::istringstream in(line);
        double f = 0, a = 0, b = 0;
        in >> f >> a >> b;
        // The tolerance of 5e-6 allows for the frequencies being written with five decimals, as in
        // "0.06250".
        EXPECT_NEAR(f, k / 32.0, 5e-6) << k;
        // The tolerance combines an absolute and a relative part, so that lines of nearly zero
        // power and large ones are both held to about a millionth.
        EXPECT_NEAR(a, double(rri[size_t(k)]), 1e-6 + 1e-6 * double(rri[size_t(k)])) << k;
        EXPECT_NEAR(b, double(sbp[size_t(k)]), 1e-6 + 1e-6 * double(sbp[size_t(k)])) << k;
        ++k;
    }
    EXPECT_EQ(k, 32);
    // LF band power of RRI in ms^2: trapezoid over 0.04..0.15 Hz x 1000000.
    LD lf = 0;
    for (int j = 2; j < 4; ++j) // lines 2..4: 0.0625 .. 0.125 Hz
        lf += (rri[size_t(j)] + rri[size_t(j + 1)]) / 2 / 32;
    EXPECT_NEAR(win->result().RRI.BandPowerAbs[2], double(lf * 1000000), 1e-6 * double(lf * 1e6));
}

TEST_F(FFTWindow, AxisScaleLimitsTheChartsAndTheDensityFile)
{
    Load("fft_fixture.VOR");
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    // The dialog's test double runs this script when the Axis Scale dialog opens: it turns off
    // both automatic ranges, enters 0.04 to 0.4 Hz and 0 to 2, and presses OK.
    tp.dialogs.Then([](QDialog& dlg) {
        auto& d = static_cast<TYScale3dForm&>(dlg);
        d.CheckXAuto->setChecked(false);
        d.minEdit->setText("0.04");
        d.maxEdit->setText("0.4");
        d.CheckPYAuto->setChecked(false);
        d.PminEdit->setText("0");
        d.PmaxEdit->setText("2");
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        return d.result();
    });
    Click(win->sbYscale);
    // Frequency limits are stored in hundredths of a hertz, so 0.04 is stored as 4 and 0.4 as 40.
    EXPECT_EQ(CommonSettings[common::fftscale::Frequency.minimum], 4);
    EXPECT_EQ(CommonSettings[common::fftscale::Frequency.maximum], 40);
    EXPECT_DOUBLE_EQ(win->ChartFFT->AxisMaximum(platform::ChartAxisId::Bottom), 0.4);
    EXPECT_DOUBLE_EQ(win->Chart2->AxisMinimum(platform::ChartAxisId::Bottom), 0.04);
    EXPECT_DOUBLE_EQ(win->ChartFFT->AxisMaximum(platform::ChartAxisId::Left), 2);
    // Lines 0.0625 .. 0.375 Hz (0.03125 apart), both limits inside.
    const std::string text = Save(win, 1, "limited.txt");
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    // There are six header rows and 11 lines, from 0.0625 to 0.375 Hz in steps of 0.03125. The
    // line at 0.03125 lies below 0.04 and the one at 0.40625 lies above 0.4, so neither is
    // written.
    ASSERT_EQ(rows.size(), 6u + 11u);
    EXPECT_EQ(rows[6].substr(0, 7), "0.06250");
    EXPECT_EQ(rows.back().substr(0, 7), "0.37500");
}

TEST_F(FFTWindow, ReportOnA4AndLetter)
{
    Load("fft_fixture.VOR");
    // The area source is set to 1 before opening, so that the report carries the note about power
    // from the smoothed spectrum that is looked for below.
    CommonSettings[w::AreaSource] = 1;
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    const FftResult& r = win->result();
    // Format 0 prints on A4 and format 1 on Letter; both reports must contain the same texts.
    for (auto [format, name] : {std::pair{0, "fft-A4.pdf"}, std::pair{1, "fft-Letter.pdf"}}) {
        SCOPED_TRACE(name);
        const QString pdf = PrintReport(win, format, name);
        // simplified() collapses runs of whitespace and line breaks in the extracted PDF text, so
        // phrases split across lines still match.
        const QString text = test::PdfText(pdf).simplified();
        for (const char* s :
             {"FFT Analysis", "fft_fixture.VOR", "Range (Hz)", "max. Freq. (Hz)",
              "Power is calculated from the Smoothed Spectrum", "Note:", "SBP", "Frequency (Hz)"})
            EXPECT_TRUE(text.contains(s)) << s;
        for (const std::string& s : FFTReportRatioTexts(r.RRI))
            EXPECT_TRUE(text.contains(QString::fromStdString(s))) << s;
        for (const std::string& s : FftReportBandLines(r.BP, BandLimits))
            EXPECT_TRUE(text.contains(QString::fromStdString(s).simplified())) << s;
    }
}

TEST_F(FFTWindow, TheSpectrumTypeChangesWhatIsShownNeverTheBandValues)
{
    Load("fft_fixture.VOR");
    CommonSettings[w::WindowIndex] = 1; // Hanning
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    // What a user reads of the bands: both tables, the ratio labels, the
    // area file and the report's ratios and band lines.
    struct Seen {
        std::vector<QString> screen;
        std::string area;
        QString report;
        std::string density;
        QString axis;
    };
    // Snapshots everything the user can read of the bands at the current choices: every cell of
    // both tables, the ten ratio labels, the area file, the report's texts found in the PDF, the
    // density file and the chart's axis title.
    const auto seen = [&](const char* name) {
        Seen s;
        for (const platform::TStringAlignGrid* g : {win->FFTStringGrid, win->BPStringAlignGrid})
            for (int row = 0; row < g->rowCount(); ++row)
                for (int col = 0; col < g->columnCount(); ++col)
                    s.screen.push_back(g->Cell(row, col));
        for (const QLabel* l :
             {win->LabelLFHF, win->Label13, win->Label19, win->LabelCCVLF2, win->LabelCCVHF2,
              win->LabelLFHF1, win->Label27, win->Label26, win->LabelCCVLF, win->LabelCCVHF})
            s.screen.push_back(l->text());
        s.area = Save(win, 2, "area.txt");
        s.density = Save(win, 1, "density.txt");
        const QString pdf = QString::fromStdString((dir.path() / name).string());
        {
            // The inner block ends the printer object before the PDF is read back.
            PrinterToFile printer(pdf);
            Click(win->toolButton("sbprint"));
        }
        const QString text = test::PdfText(pdf).simplified();
        // Only the expected texts found in the PDF are joined with "|", so two snapshots compare
        // equal exactly when the same texts were found.
        for (const FftChannel* ch : {&win->result().RRI, &win->result().BP}) {
            for (const std::string& t : FFTReportRatioTexts(*ch))
                if (text.contains(QString::fromStdString(t)))
                    s.report += QString::fromStdString(t) + "|";
            for (const std::string& t : FftReportBandLines(*ch, BandLimits))
                if (text.contains(QString::fromStdString(t).simplified()))
                    s.report += QString::fromStdString(t).simplified() + "|";
        }
        s.axis = win->ChartFFT->AxisTitle(platform::ChartAxisId::Left);
        return s;
    };
    // The check is repeated for both area sources, the original spectrum and the smoothed one.
    for (QAction* source : {win->action("Original1"), win->action("Smoothed1")}) {
        SCOPED_TRACE(source->objectName().toStdString());
        source->trigger();
        Click(win->sbP);
        const Seen power = seen("power.pdf");
        const ChannelBands rri = win->result().RRI;
        // A report with no texts found would make the equality checks below meaningless, so at
        // least one text must have been found.
        EXPECT_NE(power.report.count('|'), 0);
        EXPECT_NE(power.area.find("Power Spectrum of"), std::string::npos);
        // Amplitude and RMS are compared with the power snapshot. The band values and files must
        // stay identical, while the density file and the axis title must differ.
        for (QToolButton* type : {win->sbA, win->sbR}) {
            SCOPED_TRACE(type->objectName().toStdString());
            Click(type);
            const Seen other = seen("other.pdf");
            EXPECT_EQ(other.screen, power.screen);
            EXPECT_EQ(other.area, power.area);
            EXPECT_EQ(other.report, power.report);
            for (size_t b = 0; b < BandCount; ++b)
                EXPECT_EQ(win->result().RRI.BandPowerAbs[b], rri.BandPowerAbs[b]) << b;
            EXPECT_EQ(win->result().RRI.Ratios.CCVLF, rri.Ratios.CCVLF);
            // The chart, its axis title and the density file show the type.
            EXPECT_NE(other.density, power.density);
            EXPECT_NE(other.axis, power.axis);
        }
    }
}

TEST_F(FFTWindow, ReportsPrintedToFilesProposeTheirOwnNames)
{
    Load("fft_fixture.VOR");
    const auto file = [&](const char* name) { return (dir.path() / name).string(); };
    // The printer set up to print to a file the user named.
    PrinterToFile printer(QString::fromStdString(file("chosen.pdf")));
    auto* ar = OpenWithButton<TAnalysisWindow>(ARButton);
    ASSERT_NE(ar, nullptr);
    Click(ar->toolButton("sbprint"));
    const std::string chosen = test::ReadWholeFile(file("chosen.pdf"));
    ASSERT_EQ(chosen.substr(0, 4), "%PDF");
    Click(ar->windowButton(0));

    // The next report proposes its own title, in the preview's print dialog
    // and when printed.
    TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(win, nullptr);
    QString proposed;
    // The script records the file name the printer proposes while the preview's print dialog is
    // open, then rejects the dialog so that nothing is printed.
    tp.dialogs.Then([&](QDialog&) {
        proposed = platform::ReportPrinter().outputFileName();
        return int(QDialog::Rejected);
    });
    Click(win->toolButton("sbPreview"));
    // The proposed name is the report's title in the same directory as the file the user chose.
    EXPECT_EQ(proposed.toStdString(), file("FFT Analysis.pdf"));
    Click(win->toolButton("sbprint"));
    EXPECT_EQ(test::ReadWholeFile(file("FFT Analysis.pdf")).substr(0, 4), "%PDF");
    // The file did not exist yet, so it is written without asking.
    EXPECT_TRUE(tp.prompts.shown.empty());

    // An existing file is replaced only when the user says so.
    std::ofstream(file("FFT Analysis.pdf"), std::ios::binary) << "an earlier report";
    const std::string question =
        file("FFT Analysis.pdf") + " already exists.\r\nDo you want to replace it?";
    // Answering No leaves the earlier content as it was; answering Yes afterwards replaces it and
    // counts a second prompt.
    tp.prompts.Answer(platform::MsgResult::No);
    Click(win->toolButton("sbprint"));
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.kind, platform::MsgKind::Confirmation);
    EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(), question);
    EXPECT_EQ(test::ReadWholeFile(file("FFT Analysis.pdf")), "an earlier report");
    tp.prompts.Answer(platform::MsgResult::Yes);
    Click(win->toolButton("sbprint"));
    ASSERT_EQ(tp.prompts.shown.size(), 2u);
    EXPECT_EQ(test::ReadWholeFile(file("FFT Analysis.pdf")).substr(0, 4), "%PDF");

    // A third report takes neither name.
    Click(win->windowButton(ARButton));
    ar = Current<TAnalysisWindow>();
    ASSERT_NE(ar, nullptr);
    Click(ar->toolButton("sbprint"));
    EXPECT_EQ(test::ReadWholeFile(file("Autoregressive Analysis.pdf")).substr(0, 4), "%PDF");
    EXPECT_EQ(test::ReadWholeFile(file("chosen.pdf")), chosen);
    EXPECT_EQ(tp.prompts.shown.size(), 2u);
}

TEST_F(FFTWindow, RecordingsWithMissingOrWithoutPressuresOpen)
{
    for (const char* name : {"fft_missing_bp.VOR", "fft_no_bp.VOR"}) {
        SCOPED_TRACE(name);
        Load(name);
        // Normalised units are switched on, so that a channel with missing or absent pressures
        // goes through that computation too.
        CommonSettings[w::NormalizedUnits] = 1;
        TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
        ASSERT_NE(win, nullptr);
        EXPECT_TRUE(tp.prompts.shown.empty());
        EXPECT_TRUE(win->result().Computable);
        const std::string density = Save(win, 1, "density.txt");
        const std::string area = Save(win, 2, "area.txt");
        // Six header lines and 32 data lines, each ending in a newline.
        EXPECT_EQ(std::count(density.begin(), density.end(), '\n'), 6 + 32);
        EXPECT_NE(area.find("Power (PU*PU)"), std::string::npos);
        if (std::string(name) == "fft_no_bp.VOR") {
            // A constant channel has no normalised units: n/a, never garbage.
            EXPECT_NE(density.find("n/a"), std::string::npos);
            EXPECT_EQ(win->LabelLFHF1->text(), "n/a");
            EXPECT_EQ(density.find("nan"), std::string::npos);
        }
        // The window is closed before the next recording is loaded.
        Click(win->windowButton(0));
    }
}

// The window as the tests of both spectrum windows open it.
using test::Recording;
using SpectrumWindows = test::SpectrumWindowTest;

// The resolution under the blood-pressure chart has four decimals, more
// only where four would read 0.0000.
TEST_F(SpectrumWindows, TheResolutionHasFourDecimalsUnlessTheyReadZero)
{
    // With 2048 points the resolution reads 0.0010 at four decimals; that is not zero, so no
    // further decimals are added.
    LoadText("long.VOR", Recording(1100));
    auto* fft = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(fft, nullptr);
    ASSERT_EQ(fft->result().FFTPoints, 2048);
    EXPECT_TRUE(fft->Chart2->Foot().contains("res.=0.0010 Hz/line"))
        << fft->Chart2->Foot().toStdString();
}

TEST_F(SpectrumWindows, FftReadOutIsClearedWhenTheSpectrumTypeChanges)
{
    LoadFixture();
    // Areas are switched off because area mode hides the frequency read-out (see the command
    // test), and this test reads it.
    CommonSettings[common::SpectrumAreasShown] = 0;
    auto* w = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(w, nullptr);
    const QRect plot = w->ChartFFT->PlotRect();
    // The mouse is placed a fifth of the way across the plot, at mid-height, so the read-out shows
    // a value.
    QTest::mouseMove(w->ChartFFT, QPoint(plot.left() + plot.width() / 5, plot.center().y()));
    ASSERT_NE(w->SpectrumLabel->text(), "cursor");
    const QString power = w->SpectrumLabel->text();
    // Changing the spectrum type makes the old values meaningless, so all three read-outs must go
    // back to "cursor".
    Click(w->sbA);
    EXPECT_EQ(w->result().FFTSpectrumType, 1);
    for (QLabel* l : {w->freqLabel, w->SpectrumLabel, w->bSpectrumLabel})
        EXPECT_EQ(l->text(), "cursor");
}

TEST_F(SpectrumWindows, FftBandSourceShowsItsTextsWhole)
{
    LoadFixture();
    auto* w = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(w, nullptr);
    QComboBox* combo = w->ComboCalc;
    ASSERT_TRUE(combo->isVisibleTo(w));
    // As wide as the box needs for its longest text ("Smoothed").
    EXPECT_GE(combo->width(), combo->sizeHint().width());
    for (const int item : {0, 1}) {
        combo->setCurrentIndex(item);
        EXPECT_GE(combo->width(), combo->sizeHint().width()) << item;
    }
    // Chosen as a user does: the box opened with the mouse, the next item
    // taken with the keyboard.
    combo->setCurrentIndex(0);
    // The popup is opened with the mouse, and then Down and Return choose item 1. This takes the
    // user's path, which sends activated, unlike setCurrentIndex.
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(w->result().AreaSource, 1);
    EXPECT_EQ(combo->currentText(), "Smoothed");
}

TEST_F(SpectrumWindows, FftResetTablePositionGoesByTheScreen)
{
    LoadFixture();
    auto* w = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(w, nullptr);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    w->action("ResetTablePosition1")->trigger();
    // The tables are centred horizontally on the screen, with the BP table at a fortieth of the
    // screen height and the RRI table 20 pixels lower. On a 1920x1080 screen, a 400-pixel-wide
    // table gets x = 760, with y = 27 for the BP table and 47 for the RRI table.
    EXPECT_EQ(w->FFTStringGrid->pos(), QPoint(screen.width() / 2 - w->FFTStringGrid->width() / 2,
                                              screen.height() / 40 + 20));
    EXPECT_EQ(w->BPStringAlignGrid->pos(),
              QPoint(screen.width() / 2 - w->BPStringAlignGrid->width() / 2, screen.height() / 40));
    // After the reset the new positions are also written to the settings.
    EXPECT_EQ(CommonSettings[common::fftwindow::RRITableLeft], w->FFTStringGrid->x());
    EXPECT_EQ(CommonSettings[common::fftwindow::BPTableTop], w->BPStringAlignGrid->y());
}

} // namespace
} // namespace qen

namespace qen
{
namespace
{

// What the FFT window draws is the FFT analysis component's power spectrum
// of the selection, calibrated into a density, bit for bit: for every
// window function chosen in the FFT menu, both channels, both editions.
TEST_F(FFTWindow, ItsLinesAreTheFftAnalysisComponentsPowerLines)
{
    // Both editions are checked: each run restarts the application in that edition and loads the
    // recording again.
    for (const char flavour : {'c', 'h'}) {
        SCOPED_TRACE(flavour == 'h' ? "QZ edition" : "standard edition");
        Restart(flavour, formSize);
        Load("fft_fixture.VOR");
        TFFTAnForm* win = OpenWithButton<TFFTAnForm>(FFTButton);
        ASSERT_NE(win, nullptr);
        // The independent input uses SelectedBP 1, the same pressure series that Load leaves the
        // window showing.
        const SpectralInput in = SpectralInputOf(CurrentWindowInputs().analysis, 1);
        for (int window = 0; window < FftWindowCount; ++window) {
            SCOPED_TRACE(window);
            // The window function chosen in the FFT menu.
            const QString item = QString::fromLatin1(window < 7 ? "W%1" : "w%1").arg(window);
            QAction* choose = win->action(item);
            ASSERT_NE(choose, nullptr) << item.toStdString();
            choose->trigger();
            ASSERT_EQ(win->result().FFTWindowIndex, window);
            ASSERT_EQ(win->ComboBox1->currentIndex(), window);
            const FftResult& r = win->result();
            ASSERT_TRUE(r.Computable);
            // The reference lines come from a component built only from the transform's size,
            // sample time and window index; the window's own result does not feed into it.
            test::FftComponentLines component(r.FFTPoints, r.FFTSampleTime, window);
            const struct {
                const TFFTAnForm::ChartSeriesSet& series;
                bool pressure;
            } charts[] = {{win->rriSeries, false}, {win->bpSeries, true}};
            for (const auto& c : charts) {
                SCOPED_TRACE(c.pressure ? "BP" : "RRI");
                // Each sample is calibrated the same way the window does it: pressures through the
                // static BPSample and RR intervals through the result's calibration.
                const std::vector<double> lines = component.Lines([&](int i) {
                    return c.pressure ? FftCalibration::BPSample(in.BP[size_t(i)])
                                      : r.Calibration.RRISample(in.RRI[size_t(i)]);
                });
                ASSERT_EQ(c.series.bars->Count(), int(lines.size()));
                // ASSERT_EQ on doubles requires the lines to be identical bit for bit, not merely
                // close.
                for (size_t k = 0; k < lines.size(); ++k)
                    ASSERT_EQ(c.series.bars->YValue(int(k)), lines[k]) << k;
            }
        }
    }
}

} // namespace
} // namespace qen
