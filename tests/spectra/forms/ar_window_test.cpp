// ctest-labels: ar-window spectral-output spectral-fixes view-fixes
// The Autoregressive Spectrum window used as a user uses it: opened with the
// main window's button and menu item, its toolbar and menu commands, the
// band-limits and model-order dialogs, the cursor read-out and the tables,
// the results file in its three kinds (golden files and an independent
// long-double Burg computation), the reports on A4 and Letter, and
// recordings with missing or without pressures.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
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
#include "spectra/forms/SpectrumWindowTest.h"
#include "spectra/forms/TARAnForm.h"
#include "spectra/forms/TAreaDlgForm.h"
#include "spectra/forms/TSmDlgForm.h"
#include "spectra/forms/TYScARForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/GoldenFile.h"
#include "support/PdfTools.h"
#include "support/TestEnv.h"
#include "support/Typing.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using platform::MsgResult;

using test::ARButton;
using test::PrinterToFile;

// Reads a saved file back whole, so the tests can compare what a Save command wrote with golden
// files and the reference.
std::string Read(const std::string& file)
{
    return test::ReadWholeFile(file);
}

// Splits text at line ends and drops a trailing '\r' from each line, so CRLF and LF files give the
// same lines; "a\r\nb\r\n" gives {"a", "b"}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Splits a line at whitespace and parses each word, so the tests can pick a column by its
// position.
std::vector<double> Numbers(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> v;
    std::string word;
    while (in >> word)
        v.push_back(TryParseNumber(word).value_or(NotComputable()));
    return v;
}

// ---- Independent reference: Burg in long double, density on the grid,
// trapezoid band integrals.
struct RefChannel {
    // Point i holds the density at frequency (i + 1) / 5000, from 0.0002 up to 1.0 in steps of
    // 0.0002.
    std::vector<long double> psd; // grid point i + 1, i = 0..4999
    // Per band: power is the trapezoid integral times the factor, and peak is the grid frequency
    // with the largest density; a disabled band keeps both at 0.
    std::array<long double, BandCount> power{}, peak{};
};

// Removes the mean, fits a Burg autoregression of order m, evaluates its density on the 5000-point
// grid, then integrates each enabled band; step is the sampling interval that scales frequency and
// density, and factor converts the band powers' units.
RefChannel Reference(const std::vector<long double>& x0, int m, double step, long double factor,
                     const TBandLimits& bands)
{
    const size_t n = x0.size();
    // The mean is subtracted first, so the fit models only the fluctuations around it.
    long double mean = 0;
    for (long double v : x0)
        mean += v;
    mean /= n;
    std::vector<long double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = x0[i] - mean;
    // Burg: forward and backward prediction errors.
    std::vector<long double> f(x), b(x), a;
    // The starting prediction error power is the population variance of the centred samples (the
    // sum of squares over n).
    long double e = 0;
    for (long double v : x)
        e += v * v;
    e /= n;
    for (int k = 1; k <= m; ++k) {
        long double num = 0, den = 0;
        // Each order pairs the forward error at t with the backward error at t - 1, starting at t
        // = k.
        for (size_t t = size_t(k); t < n; ++t) {
            num += f[t] * b[t - 1];
            den += f[t] * f[t] + b[t - 1] * b[t - 1];
        }
        // The reflection coefficient is 2·Σfb / Σ(f² + b²); since |2fb| ≤ f² + b² term by term,
        // |r| stays at most 1, so e never turns negative.
        const long double r = 2 * num / den;
        std::vector<long double> na(static_cast<size_t>(k), 0.0L);
        // Levinson update: at k = 1 this loop is empty and the coefficients become {r}; at k = 2
        // the one old coefficient becomes a[0] - r·a[0], then r is appended.
        for (int i = 0; i < k - 1; ++i)
            na[size_t(i)] = a[size_t(i)] - r * a[size_t(k - 2 - i)];
        na[size_t(k - 1)] = r;
        a = na;
        // Each order shrinks the error power by (1 - r²).
        e *= 1 - r * r;
        // The new errors are computed from copies because nb[t] needs the old f[t] and both need
        // the old b[t - 1]; updating in place would mix this order's values with the last one's.
        std::vector<long double> nf(f), nb(b);
        for (size_t t = size_t(k); t < n; ++t) {
            nf[t] = f[t] - r * b[t - 1];
            nb[t] = b[t - 1] - r * f[t];
        }
        f = nf;
        b = nb;
    }
    RefChannel ch;
    const long double pi = 3.14159265358979323846264338327950288L;
    // Grid point i is frequency i / 5000 Hz.
    for (int i = 1; i <= 5000; ++i) {
        // Angular frequency per sample: at i = 2500 (0.5 Hz) with step 0.5 it is 2π·0.5·0.5 = π/2.
        const long double w = 2 * pi * (i / 5000.0L) * step;
        // re and im build 1 - Σ a_k e^(-iwk), whose squared magnitude divides the error power.
        long double re = 1, im = 0;
        for (int k = 1; k <= m; ++k) {
            re -= a[size_t(k - 1)] * std::cos(w * k);
            im += a[size_t(k - 1)] * std::sin(w * k);
        }
        // One-sided density: e / |A|² doubled and scaled by step; with no coefficients and step
        // 0.5 it is flat at e, so its integral from 0 to 1 Hz is e, the variance.
        ch.psd.push_back(e / (re * re + im * im) * 2 * step);
    }
    // Disabled bands are skipped and keep power and peak at 0.
    for (int bnd = 0; bnd < BandCount; ++bnd) {
        if (!bands.BandEnabled[size_t(bnd)])
            continue;
        long double sum = 0, best = 0;
        int prev = -1;
        for (int i = 1; i <= 5000; ++i) {
            // Both band edges are inclusive and compared in double, like the settings: LF
            // 0.04–0.15 takes grid points 200 to 750.
            const double fr = i / 5000.0;
            if (fr < bands.BandMin[size_t(bnd)] || fr > bands.BandMax[size_t(bnd)])
                continue;
            const long double v = ch.psd[size_t(i - 1)];
            // A strict comparison keeps the first of equal maxima as the peak.
            if (v > best) {
                best = v;
                ch.peak[size_t(bnd)] = fr;
            }
            // The first in-band point only sets prev, so LF's 551 points give 550 trapezoids of
            // width 0.0002, together 0.11 Hz.
            if (prev >= 0)
                sum += (ch.psd[size_t(prev)] + v) / 2 * 0.0002L;
            prev = i - 1;
        }
        ch.power[size_t(bnd)] = sum * factor;
    }
    return ch;
}

// Sets the band limits and the window's display settings before each test, so every recording
// loads and every window opens with them; three bands are enabled, ULF and VHF are off.
class ARWindow : public test::WindowTest
{
  protected:
    // The base fixture runs first, then the settings overwrite whatever it left.
    void SetUp() override
    {
        test::WindowTest::SetUp();
        BandLimits.BandEnabled = {false, true, true, true, false};
        BandLimits.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
        BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, 1.0};
        CommonSettings[common::NuLowLimit] = 4000;
        CommonSettings[common::ARModelOrder] = 16;
        CommonSettings[common::SpectrumAreasShown] = 1;
        CommonSettings[common::ar::ResultsShown] = 1;
        CommonSettings[common::ar::NormalizedUnits] = 0;
        CommonSettings[common::SpectrumGrid] = 1;
        CommonSettings[common::SelectedBP] = 1;
    }

    // The recording as the command line loads it, the segment length left
    // as the settings have it.
    void Load(const fs::path& source)
    {
        // The copy keeps the file's name, which the window title shows, e.g. "stat_fixture.VOR".
        const fs::path vor = dir.path() / source.filename();
        fs::copy_file(source, vor, fs::copy_options::overwrite_existing);
        form->LoadCommandLine({QString::fromStdString(vor.string())});
        // A load that produced no resampled points ends the test here.
        ASSERT_GT(Resampled.ResCount, 0);
    }
    void LoadFixture() { Load(test::StatFixtureFile()); }
    // The fixture with its pressures replaced: every one 0, or every
    // seventh beat's.
    void LoadWithPressures(bool none)
    {
        // Rewrites the fixture as five columns per beat (time, RRI, three pressures) with CRLF
        // line ends, zeroing all pressures, or only those of beats 3, 10, 17 and so on.
        std::ifstream in(test::StatFixtureFile());
        // Each variant gets its own file name, so the two loads in one test do not overwrite each
        // other.
        const fs::path out = dir.path() / (none ? "nopress.VOR" : "missing.VOR");
        std::ofstream o(out, std::ios::binary);
        std::string t, rri, s, m, d;
        int beat = 0;
        while (in >> t >> rri >> s >> m >> d) {
            const bool zero = none || beat++ % 7 == 3;
            o << t << ' ' << rri << ' ' << (zero ? "0" : s) << ' ' << (zero ? "0" : m) << ' '
              << (zero ? "0" : d) << "\r\n";
        }
        // Closing flushes the file before the main window reads it.
        o.close();
        form->LoadCommandLine({QString::fromStdString(out.string())});
    }

    // Pre-arms the file picker with the path and the filter index, clicks Save As and returns what
    // was written; the tests pass 1 for the density listing, 2 for the band table and 3 for the
    // bare rows.
    std::string Save(TARAnForm* w, int kind, const std::string& name)
    {
        const std::string out = File(name);
        tp.files.Pick(QString::fromStdString(out), kind);
        Click(w->toolButton("sbSaveAs"));
        return Read(out);
    }
    // The first n resampled values of the selected segment, starting at SelFirst, of RRI or of a
    // pressure series, widened to long double for the reference.
    std::vector<long double> Samples(SeriesId s, size_t n) const
    {
        const auto& all = s == SeriesId::RRI ? Resampled.ResRRI : Resampled.Series(int(s) + 1);
        std::vector<long double> v;
        for (size_t i = 0; i < n; ++i)
            v.push_back(all[size_t(TimeRange.SelFirst) + i]);
        return v;
    }
};

TEST_F(ARWindow, OpensFromTheButtonAndTheMenuItem)
{
    // The button stays disabled until a recording is loaded.
    EXPECT_FALSE(form->windowButton(ARButton)->isEnabled());
    LoadFixture();
    ASSERT_TRUE(form->windowButton(ARButton)->isEnabled());
    TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Autoregressive Spectrum");
    // Filled before it is shown, drawn once at the size it is shown at.
    EXPECT_EQ(w->ChartAR->FullRedrawCount(), 1);
    EXPECT_EQ(w->Chart2->FullRedrawCount(), 1);
    EXPECT_TRUE(tp.prompts.shown.empty());
    const ArResult& r = w->result();
    // 256 points are analysed at order 16, and the density series has one point per grid step
    // (5000).
    EXPECT_EQ(r.ARPoints, 256);
    EXPECT_EQ(r.ModelOrder, 16);
    EXPECT_EQ(w->Series1->Count(), 5000);
    EXPECT_EQ(w->SpinEdit1->value(), 16);
    EXPECT_EQ(w->Chart2->Foot(), "(256 data points,   order = 16   res.=0.0002 Hz)");
    EXPECT_TRUE(w->ChartAR->Title().startsWith("Autoregressive Spectrum of stat_fixture.VOR from"));
    // Three enabled bands, the header and the total.
    EXPECT_EQ(w->ARStringGrid->rowCount(), 5);
    // Row 0 is the header, rows 1 to 3 hold VLF, LF and HF, and row 4 holds the total, whose share
    // column reads 100.
    EXPECT_EQ(w->ARStringGrid->Cell(2, 0), " LF");
    EXPECT_EQ(w->ARStringGrid->Cell(2, 1), "0.040-0.150");
    EXPECT_EQ(w->ARStringGrid->Cell(4, 0), "Total");
    EXPECT_EQ(w->ARStringGrid->Cell(4, 5).trimmed(), "100");
    EXPECT_EQ(w->LabelLFHF->text().toStdString(), FormatFixed(r.RRI.Ratios.LFHF, 3));
    EXPECT_TRUE(w->RRIAreas[2]->Visible());
    EXPECT_FALSE(w->RRIAreas[0]->Visible()); // ULF disabled
    EXPECT_EQ(w->RRIAreas[2]->Count(), r.RRI.Lines[2].Count);

    // Window button 0 goes back to the time-domain view and closes the AR window; the AR1 menu
    // item then has to reopen it.
    Click(w->windowButton(0));
    EXPECT_EQ(Current<TARAnForm>(), nullptr);
    form->action("AR1")->trigger();
    ASSERT_NE(Current<TARAnForm>(), nullptr);
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(ARWindow, ToolbarAndMenuChoicesRoundTripThroughTheirSlots)
{
    LoadFixture();
    TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    // LF absolute power is kept here, to show that normalised units change only what is drawn.
    const double lf = w->result().RRI.BandPowerAbs[2];

    Click(w->toolButton("sbNU"));
    EXPECT_TRUE(w->NormalizedUnits);
    EXPECT_EQ(CommonSettings[common::ar::NormalizedUnits], 1);
    EXPECT_TRUE(w->action("Units1")->isChecked());
    EXPECT_EQ(w->ChartAR->AxisTitle(platform::ChartAxisId::Left), "RRI Normalized PSD");
    // In normalised units each drawn density is the PSD divided by NuBase.
    EXPECT_NEAR(w->Series1->YValue(100), w->result().RRI.Psd[100] / w->result().RRI.NuBase, 1e-9);
    EXPECT_DOUBLE_EQ(w->result().RRI.BandPowerAbs[2], lf); // the powers stay

    Click(w->toolButton("sbAreaPlot"));
    EXPECT_FALSE(w->ShowAreas);
    EXPECT_EQ(CommonSettings[common::SpectrumAreasShown], 0);
    EXPECT_FALSE(w->RRIAreas[2]->Visible());
    // The View2 menu item turns the areas back on, the same as the button.
    w->action("View2")->trigger();
    EXPECT_TRUE(w->RRIAreas[2]->Visible());

    w->action("Results1")->trigger();
    EXPECT_FALSE(w->ARStringGrid->isVisible());
    EXPECT_FALSE(w->toolButton("sbResults")->isChecked());
    EXPECT_EQ(CommonSettings[common::ar::ResultsShown], 0);

    w->action("Grid1")->trigger();
    EXPECT_EQ(CommonSettings[common::SpectrumGrid], 0);
    EXPECT_FALSE(w->ChartAR->GridVisible(platform::ChartAxisId::Left));

    // The BP buttons change the BP side only.
    const std::vector<double> rri(w->result().RRI.Psd.begin(), w->result().RRI.Psd.begin() + 50);
    Click(w->bpButton(3));
    EXPECT_EQ(w->Label2->text(), "DBP Sp. Density:");
    EXPECT_EQ(w->Label9->text(), "DBP");
    EXPECT_EQ(std::vector<double>(w->result().RRI.Psd.begin(), w->result().RRI.Psd.begin() + 50),
              rri);

    // A profile change keeps every choice.
    w->action("Presentation2")->trigger();
    EXPECT_TRUE(w->NormalizedUnits);
    EXPECT_TRUE(w->ShowAreas);
    EXPECT_FALSE(w->ShowResults);
    EXPECT_FALSE(w->SpectrumGrid);
    EXPECT_EQ(SelectedBP, 3);
}

TEST_F(ARWindow, ModelOrderFromTheSpinEditAndTheOrderDialog)
{
    // An order of 0 is stored, outside the spin edit's range.
    CommonSettings[common::ARModelOrder] = 0;
    LoadFixture();
    TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->SpinEdit1->value(), 1); // 0 is held to the spin edit's range
    EXPECT_EQ(w->result().ModelOrder, 1);
    EXPECT_EQ(CommonSettings[common::ARModelOrder], 1);

    // Focus makes the Up key reach the spin edit; one step from 1 to 2 is stored and computed at
    // once.
    w->SpinEdit1->setFocus();
    QTest::keyClick(w->SpinEdit1, Qt::Key_Up);
    EXPECT_EQ(w->ModelOrder, 2);
    EXPECT_EQ(CommonSettings[common::ARModelOrder], 2);
    EXPECT_EQ(w->result().ModelOrder, 2);

    // The queued handler answers the next dialog shown, and its return value stands for that
    // dialog's result.
    tp.dialogs.Then([](QDialog& dlg) {
        auto& d = static_cast<TSmDlgForm&>(dlg);
        EXPECT_EQ(d.windowTitle(), "Model Order");
        EXPECT_EQ(d.Label3->text(), "Order");
        EXPECT_EQ(d.IndexEdit->text(), "2");
        d.IndexEdit->setText("24");
        d.accept();
        return d.result();
    });
    // The FFT2 action opens the model order dialog.
    w->action("FFT2")->trigger();
    EXPECT_EQ(w->ModelOrder, 24);
    EXPECT_EQ(w->SpinEdit1->value(), 24);
    EXPECT_EQ(CommonSettings[common::ARModelOrder], 24);
    EXPECT_EQ(w->result().ModelOrder, 24);
    EXPECT_EQ(w->Chart2->Foot(), "(256 data points,   order = 24   res.=0.0002 Hz)");

    // Cancel changes nothing.
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    w->action("FFT2")->trigger();
    EXPECT_EQ(w->result().ModelOrder, 24);
}

TEST_F(ARWindow, AxisScaleFromTheButtonAndTheMenuItemLimitsTheChartsAndIsKept)
{
    using platform::ChartAxisId;
    namespace s = common::arscale;
    LoadFixture();
    TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->action("YAxisScale1"), nullptr);
    EXPECT_EQ(w->action("YAxisScale1")->text(), "&Axis Scale");
    EXPECT_EQ(w->toolButton("sbYscale")->toolTip(), "Axis Scale");

    // The button: a manual frequency range and RRI density range.
    tp.dialogs.Then([](QDialog& dlg) {
        auto& d = static_cast<TYScARForm&>(dlg);
        EXPECT_EQ(d.windowTitle(), "Axis Scale");
        d.CheckXAuto->setChecked(false);
        d.minEdit->setText("0.04");
        d.maxEdit->setText("0.5");
        d.CheckAYAuto->setChecked(false);
        d.AminEdit->setText("0.001");
        d.AmaxEdit->setText("0.25");
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        return d.result();
    });
    // As the expectations show, frequency limits are stored in hundredths (0.04 as 4, 0.5 as 50)
    // and RRI density limits in hundred-thousandths (0.001 as 100, 0.25 as 25000); the BP row
    // stays automatic.
    Click(w->toolButton("sbYscale"));
    EXPECT_EQ(CommonSettings[s::Frequency.automatic], 0);
    EXPECT_EQ(CommonSettings[s::Frequency.minimum], 4);
    EXPECT_EQ(CommonSettings[s::Frequency.maximum], 50);
    EXPECT_EQ(CommonSettings[s::RRI.automatic], 0);
    EXPECT_EQ(CommonSettings[s::RRI.minimum], 100);
    EXPECT_EQ(CommonSettings[s::RRI.maximum], 25000);
    EXPECT_EQ(CommonSettings[s::BP.automatic], 1);
    for (platform::Chart* c : {w->ChartAR, w->Chart2}) {
        EXPECT_DOUBLE_EQ(c->AxisMinimum(ChartAxisId::Bottom), 0.04);
        EXPECT_DOUBLE_EQ(c->AxisMaximum(ChartAxisId::Bottom), 0.5);
        // The tick step is the range 0.46 over 10.
        EXPECT_NEAR(c->AxisIncrement(ChartAxisId::Bottom), 0.046, 1e-12);
    }
    EXPECT_DOUBLE_EQ(w->ChartAR->AxisMinimum(ChartAxisId::Left), 0.001);
    EXPECT_DOUBLE_EQ(w->ChartAR->AxisMaximum(ChartAxisId::Left), 0.25);
    // The lower chart's left axis follows the BP row, which was left automatic.
    EXPECT_TRUE(w->Chart2->AxisAutomatic(ChartAxisId::Left));
    // In normalised units the n.u. row (automatic) holds.
    Click(w->toolButton("sbNU"));
    EXPECT_TRUE(w->ChartAR->AxisAutomatic(ChartAxisId::Left));
    Click(w->toolButton("sbNU"));

    // The menu item, ended with Cancel: nothing changes, the window is
    // drawn again.
    const int redraws = w->ChartAR->FullRedrawCount();
    // The dialog opens on the stored manual range, and ticking automatic before Cancel must not
    // stick.
    tp.dialogs.Then([](QDialog& dlg) {
        auto& d = static_cast<TYScARForm&>(dlg);
        EXPECT_FALSE(d.CheckXAuto->isChecked());
        EXPECT_EQ(d.minEdit->text(), "0.04");
        d.CheckXAuto->setChecked(true);
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        return d.result();
    });
    w->action("YAxisScale1")->trigger();
    EXPECT_EQ(CommonSettings[s::Frequency.automatic], 0);
    EXPECT_GT(w->ChartAR->FullRedrawCount(), redraws);
    EXPECT_DOUBLE_EQ(w->ChartAR->AxisMaximum(ChartAxisId::Bottom), 0.5);

    // The next window starts from the stored limits.
    Click(w->windowButton(0));
    TARAnForm* again = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(again, nullptr);
    EXPECT_DOUBLE_EQ(again->axisLimits()[TYScARForm::FrequencyRow].Maximum, 0.5);
    EXPECT_DOUBLE_EQ(again->Chart2->AxisMinimum(ChartAxisId::Bottom), 0.04);
    EXPECT_DOUBLE_EQ(again->ChartAR->AxisMaximum(ChartAxisId::Left), 0.25);
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(ARWindow, BandLimitsDialogChangesTheBandsAndRefusesInvertedOnes)
{
    LoadFixture();
    TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    // VHF on, HF from 0.15 to 0.35; then inverted LF with Retry, then Cancel.
    tp.dialogs.Then([](QDialog& dlg) {
        auto& d = static_cast<TAreaDlgForm&>(dlg);
        // Enables VHF, ends HF at 0.35 and starts VHF there, so the two bands meet.
        d.CheckInt[4]->setChecked(true);
        d.fMaxEdit[3]->setText("0.35");
        d.fMinEdit[4]->setText("0.35");
        d.accept();
        return d.result();
    });
    Click(w->toolButton("SpeedButton9"));
    // Four enabled bands now give six rows.
    EXPECT_EQ(w->ARStringGrid->rowCount(), 6);
    EXPECT_EQ(w->ARStringGrid->Cell(3, 1), "0.150-0.350");
    EXPECT_EQ(w->ARStringGrid->Cell(4, 0), "VHF");
    EXPECT_TRUE(w->RRIAreas[4]->Visible());
    EXPECT_TRUE(tp.prompts.shown.empty());

    // Dialogs and prompts are answered in queue order: the first dialog sets LF min 0.2 above its
    // max 0.15, the prompt answers Retry, and the reopened dialog is cancelled.
    tp.dialogs.Then([](QDialog& dlg) {
        auto& d = static_cast<TAreaDlgForm&>(dlg);
        d.fMinEdit[2]->setText("0.2");
        d.accept();
        return d.result();
    });
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    tp.prompts.Answer(MsgResult::Retry);
    w->action("AreaLimits")->trigger();
    // One refused entry gives exactly one prompt.
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid LF SCALE entry!   (max<min)");
    // Cancel after the Retry: the band in force before the command is
    // computed with, never the refused one.
    EXPECT_EQ(w->ARStringGrid->Cell(2, 1), "0.040-0.150");
    EXPECT_NE(w->ARStringGrid->Cell(2, 2).trimmed(), "n/a");
}

TEST_F(ARWindow, CursorReadsOutTheDrawnValuesAndTablesCanBeDragged)
{
    LoadFixture();
    TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    // A point a third of the way across the plot, at its vertical centre.
    const QRect plot = w->ChartAR->PlotRect();
    const QPoint p(plot.left() + plot.width() / 3, plot.center().y());
    QTest::mouseMove(w->ChartAR, p);
    const double f = w->ChartAR->PixelToValue(platform::ChartAxisId::Bottom, p.x());
    EXPECT_EQ(w->freqlabel->text().toStdString(), FormatFixed(f, 3));
    // The index is the frequency times 5000, truncated, and the label reads point idx - 1: f =
    // 0.3337 gives idx 1668 and point 1667.
    const int idx = int(f * 5000);
    EXPECT_EQ(w->spectrumlabel->text().toStdString(), FormatFixed(w->Series1->YValue(idx - 1), 6));
    EXPECT_EQ(w->Label4->text().toStdString(), FormatFixed(w->Series6->YValue(idx - 1), 6));
    EXPECT_TRUE(w->Chart2->OverlayLineX(1).has_value());
    // Outside the plot the label goes back to "cursor" and the lower chart's line goes away.
    QTest::mouseMove(w->ChartAR, QPoint(2, 2));
    EXPECT_EQ(w->freqlabel->text(), "cursor");
    EXPECT_FALSE(w->Chart2->OverlayLineX(1).has_value());

    QWidget* vp = w->ARStringGrid->viewport();
    const QPoint before = w->ARStringGrid->pos();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(10, 10));
    // The move is sent directly, so its buttons() carries the held left button, and a drag by (30,
    // 15) follows.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 25), vp->mapToGlobal(QPointF(40, 25)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    // The table has moved under the mouse: it is released where it was taken.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w->ARStringGrid->pos(), before + QPoint(30, 15));
    // The dragged position is stored in the settings.
    EXPECT_EQ(CommonSettings[common::ar::RRITableLeft], before.x() + 30);
    EXPECT_EQ(CommonSettings[common::ar::RRITableTop], before.y() + 15);
    // A resize puts it back.
    form->resize(form->width() - 60, form->height());
    QApplication::processEvents();
    EXPECT_NE(w->ARStringGrid->pos(), before + QPoint(30, 15));
}

TEST_F(ARWindow, ResultsFilesEqualTheGoldenFilesAndTheReference)
{
    LoadFixture();
    TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    // The results kind in the settings is the filter the picker proposes first, of the three it
    // offers.
    CommonSettings[common::ar::ResultsKind] = 2;
    const std::string table = Save(w, 2, "area.txt");
    ASSERT_FALSE(tp.files.asked.empty());
    EXPECT_EQ(tp.files.asked.back().second.filterIndex, 2);
    EXPECT_EQ(tp.files.asked.back().second.filters.size(), 3);
    const std::string bare = Save(w, 3, "bare.txt");
    // Saving as kind 3 makes that kind the one proposed next.
    EXPECT_EQ(CommonSettings[common::ar::ResultsKind], 3); // the next save proposes it
    const std::string density = Save(w, 1, "density.txt");
    // The band table and bare rows are checked against golden files; the density listing is
    // checked against the reference below.
    for (auto [text, name] :
         {std::pair{table, "ar_fixture.area.txt"}, std::pair{bare, "ar_fixture.bare.txt"}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(test::MatchesGoldenFile(text, test::TestDataDir() / "spectra" / name));
    }

    // Against the long-double Burg of the analysed samples.
    const TBandLimits& bands = BandLimits;
    const RefChannel rri =
        Reference(Samples(SeriesId::RRI, 256), 16, 0.5, 1.0L, bands); // samples in ms: ms^2
    const RefChannel sbp = Reference(Samples(SeriesId::SBP, 256), 16, 0.5, 1.0L, bands);
    const std::vector<std::string> bareLines = Lines(bare);
    // Six rows: VLF, LF and HF of RRI, then of the selected pressure; band index k % 3 + 1 skips
    // the disabled ULF.
    ASSERT_EQ(bareLines.size(), 6u); // three bands of each channel
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(bareLines[size_t(k)]);
        const RefChannel& ref = k < 3 ? rri : sbp;
        const size_t band = size_t(k % 3 + 1);
        const std::vector<double> v = Numbers(bareLines[size_t(k)]);
        ASSERT_EQ(v.size(), 6u);
        // Column 2 is the peak frequency and column 3 the band power, with the power allowed 0.005
        // absolute plus one part per million.
        EXPECT_NEAR(v[2], double(ref.peak[band]), 0.0005);
        EXPECT_NEAR(v[3], double(ref.power[band]), 0.005 + 1e-6 * double(ref.power[band]));
    }
    const std::vector<std::string> dl = Lines(density);
    ASSERT_EQ(dl.size(), 5006u);
    EXPECT_EQ(dl[3], "Freq.(Hz)    RRI-PSD (s*s/Hz)     SBP-PSD (mmHg*mmHg/Hz)");
    for (int i : {1, 250, 1000, 5000}) {
        const std::vector<double> v = Numbers(dl[size_t(5 + i)]);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_DOUBLE_EQ(v[0], i / 5000.0);
        // RRI in s: the reference in ms^2/Hz over 1e6.
        EXPECT_NEAR(v[1], double(rri.psd[size_t(i - 1)] / 1e6L),
                    0.5e-7 + 1e-9 * double(rri.psd[size_t(i - 1)] / 1e6L));
        EXPECT_NEAR(v[2], double(sbp.psd[size_t(i - 1)]),
                    0.5e-7 + 1e-9 * double(sbp.psd[size_t(i - 1)]));
    }
}

TEST_F(ARWindow, ReportOnA4AndLetter)
{
    LoadFixture();
    TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    const ArResult& r = w->result();
    for (auto [format, name] : {std::pair{0, "ar-A4.pdf"}, std::pair{1, "ar-Letter.pdf"}}) {
        SCOPED_TRACE(name);
        // Format 0 prints on A4 and 1 on Letter; pdftotext with -layout writes the text to
        // standard output.
        const QString pdf = PrintReport(w, format, name);
        const QString text = test::RunTool("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(text.contains("Autoregressive Analysis"));
        // pdftotext writes the "fi" of the name as a ligature.
        EXPECT_TRUE(text.contains("xture.VOR"));
        EXPECT_TRUE(
            text.contains(QString::fromStdString("LF/HF= " + FormatFixed(r.RRI.Ratios.LFHF, 4))));
        EXPECT_TRUE(text.contains(QString::fromStdString(FormatFixed(r.BP.BandPowerAbs[2], 3))));
        EXPECT_TRUE(text.contains("order = 16"));
        // With QEN_KEEP_REPORTS=1 the PDFs are copied to the temp directory for inspection.
        if (qgetenv("QEN_KEEP_REPORTS") == "1")
            fs::copy_file(pdf.toStdString(), fs::temp_directory_path() / name,
                          fs::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(ARWindow, RecordingsWithMissingOrWithoutPressuresOpen)
{
    // Each pass loads its own rewritten recording and opens a fresh window.
    for (bool none : {false, true}) {
        SCOPED_TRACE(none ? "without pressures" : "missing pressures");
        LoadWithPressures(none);
        TARAnForm* w = OpenWithButton<TARAnForm>(ARButton);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(tp.prompts.shown.empty());
        // RRI is analysed in both cases; only the pressure side can be non-computable.
        EXPECT_TRUE(w->result().RRI.Computable);
        if (none) {
            EXPECT_FALSE(w->result().BP.Computable);
            EXPECT_EQ(w->BPStringGrid->Cell(2, 3).trimmed(), "n/a");
            EXPECT_EQ(w->LabelLFHF1->text(), "n/a");
        }
        const std::string text = Save(w, 2, none ? "none.txt" : "missing.txt");
        const std::vector<std::string> lines = Lines(text);
        ASSERT_GE(lines.size(), 20u);
        // The last line of the table is the pressure HF row, which starts with its lower limit,
        // and reads n/a when there are no pressures.
        EXPECT_EQ(lines.back().substr(0, 5), "0.150"); // the HF row of BP is there
        if (none) {
            EXPECT_NE(lines.back().find("n/a"), std::string::npos);
        }
        const std::string density = Save(w, 1, "d.txt");
        // The density listing keeps its 5006 lines either way.
        EXPECT_EQ(Lines(density).size(), 5006u);
        // Going back to the time-domain view closes the window before the next pass opens one.
        Click(w->windowButton(0));
    }
}

// The window as the tests of both spectrum windows open it.
using SpectrumWindows = test::SpectrumWindowTest;

TEST_F(SpectrumWindows, ARBandReachingPastTheGridIsDrawnFromTheWholeGrid)
{
    LoadFixture();
    auto* w = Open<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    // Area Limits: VHF enabled up to 2 Hz, above the 1 Hz the grid is
    // computed to in the standard edition.
    tp.dialogs.Then([](QDialog& dlg) {
        auto& d = static_cast<TAreaDlgForm&>(dlg);
        // The dialog is shown so that clicks reach its widgets; the click at x = 4 lands on the
        // check box's indicator.
        d.show();
        QTest::mouseClick(d.CheckInt[4], Qt::LeftButton, {},
                          QPoint(4, d.CheckInt[4]->height() / 2));
        test::TypeInto(d.fMaxEdit[4], QStringLiteral("2"));
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        // A dialog still visible after OK refused the entry, so it counts as Rejected.
        const int result = d.isVisible() ? QDialog::Rejected : d.result();
        d.hide();
        return result;
    });
    Click(w->toolButton("SpeedButton9"));
    EXPECT_TRUE(tp.prompts.shown.empty());
    ASSERT_TRUE(BandLimits.BandEnabled[4]);
    EXPECT_EQ(BandLimits.BandMax[4], 2.0);
    const ArResult& r = w->result();
    for (const auto& [areas, ch] :
         {std::pair{&w->RRIAreas, &r.RRI}, std::pair{&w->BPAreas, &r.BP}}) {
        const platform::ChartSeries* vhf = (*areas)[4];
        // lines.First is the grid index of the band's first drawn point, so drawn point i is grid
        // point First + i.
        const BandLines lines = ch->Lines[4];
        ASSERT_EQ(vhf->Count(), lines.Count);
        // The last drawn point reaches the band's 2 Hz limit, past the grid's 1 Hz.
        EXPECT_NEAR(vhf->XValue(vhf->Count() - 1), 2.0, 1e-9);
        // Above the grid the density is 0, drawn as such.
        for (int i = 0; i < vhf->Count(); ++i) {
            const size_t k = size_t(lines.First + i);
            ASSERT_EQ(vhf->YValue(i), ch->Shown(k)) << i;
            if (vhf->XValue(i) > 1.0 + 1e-9) {
                ASSERT_EQ(vhf->YValue(i), 0) << i;
            }
        }
    }
    // The table shows the VHF band with its new upper limit.
    EXPECT_EQ(w->ARStringGrid->Cell(4, 1), "0.400-2.000");
}

TEST_F(SpectrumWindows, ARModelOrderAboveWhatTheBlockAllowsShowsTheOrderFitted)
{
    // 64 samples allow an order of 63 at most.
    Load(test::TestDataDir() / "spectra" / "fft_fixture.VOR");
    auto* w = Open<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    // The FFT fixture gives 64 analysed points.
    ASSERT_EQ(w->result().ARPoints, 64);
    tp.dialogs.Then([](QDialog& dlg) {
        auto& d = static_cast<TSmDlgForm&>(dlg);
        d.IndexEdit->setText(QStringLiteral("100"));
        d.accept();
        return d.result();
    });
    w->action("FFT2")->trigger();
    // The asked-for order of 100 is held to 63, one less than the 64 points, and that order is
    // shown and stored.
    EXPECT_EQ(w->result().ModelOrder, 63);
    EXPECT_EQ(w->SpinEdit1->value(), 63);
    EXPECT_EQ(CommonSettings[common::ARModelOrder], 63);
    EXPECT_TRUE(w->Chart2->Foot().contains(QStringLiteral("order = 63")));
}

} // namespace
} // namespace qen
