// ctest-labels: spectral-fixes
// The results files of both spectrum windows against golden files: the AR
// density file, and every file of both windows in the QZ edition, whose RRI
// spectra are in milliseconds and whose files say so. QEN_WRITE_GOLDEN=1
// writes the files anew (look at them before committing). The FFT values of
// the QZ edition are also checked against a direct DFT of the samples.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "spectra/FftResults.h"
#include "spectra/forms/TARAnForm.h"
#include "spectra/forms/TFFTAnForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/GoldenFile.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using LD = long double;
constexpr int ARButton = 6, FFTButton = 7;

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

class SpectralGoldenFiles : public test::WindowTest
{
  protected:
    // The main window in an edition ('c' standard, 'h' QZ) with the choices
    // the golden files were made with.
    void Start(char flavour)
    {
        Restart(flavour, formSize);
        const double top = flavour == 'h' ? 5.0 : 1.0;
        BandLimits.BandEnabled = {false, true, true, true, true};
        BandLimits.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
        BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, top};
        CommonRecord& c = CommonSettings;
        c[common::NuLowLimit] = 4000;
        c[common::SelectedBP] = 1;
        c[common::ARModelOrder] = 16;
        c[common::ar::NormalizedUnits] = 0;
        namespace w = common::fftwindow;
        c[w::SpectrumType] = 3;
        c[w::WindowIndex] = 1;
        c[w::Smoothing] = 0;
        c[w::AreaSource] = 0;
        c[w::NormalizedUnits] = 0;
        c[common::fftscale::Frequency.automatic] = 1;
    }
    // Saves the window's results file of a kind (filter index) and compares
    // it with the golden file.
    std::string Golden(TAnalysisWindow* win, int kind, const char* golden)
    {
        SCOPED_TRACE(golden);
        tp.files.Pick(QString::fromStdString(File(golden)), kind);
        Click(win->toolButton("sbSaveAs"));
        const std::string text = test::ReadWholeFile(File(golden));
        EXPECT_TRUE(test::MatchesGoldenFile(text, test::TestDataDir() / "spectra" / golden));
        return text;
    }
};

TEST_F(SpectralGoldenFiles, ARDensityFile)
{
    Start('c');
    LoadFixture();
    auto* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    const std::vector<std::string> lines = Lines(Golden(w, 1, "ar_fixture.density.txt"));
    ASSERT_EQ(lines.size(), 5006u);
    EXPECT_EQ(lines[3], "Freq.(Hz)    RRI-PSD (s*s/Hz)     SBP-PSD (mmHg*mmHg/Hz)");
}

TEST_F(SpectralGoldenFiles, ARFilesOfTheQZEdition)
{
    Start('h');
    LoadFixture();
    auto* w = OpenWithButton<TARAnForm>(ARButton);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Resampled.SampleStep, 0.1);
    const std::vector<std::string> density = Lines(Golden(w, 1, "ar_fixture_qz.density.txt"));
    ASSERT_EQ(density.size(), 5006u); // to 1.0 Hz in both editions
    // The RRI density of the QZ edition is in ms^2/Hz: its head says so.
    EXPECT_EQ(density[3], "Freq.(Hz)    RRI-PSD (ms*ms/Hz)     SBP-PSD (mmHg*mmHg/Hz)");
    Golden(w, 2, "ar_fixture_qz.area.txt");
}

TEST_F(SpectralGoldenFiles, FFTFilesOfTheQZEditionAgreeWithADirectDFT)
{
    Start('h');
    Load(test::TestDataDir() / "spectra" / "fft_fixture.VOR");
    auto* w = OpenWithButton<TFFTAnForm>(FFTButton);
    ASSERT_NE(w, nullptr);
    const FftResult& r = w->result();
    ASSERT_EQ(r.FFTPoints, 512);
    const std::vector<std::string> density = Lines(Golden(w, 1, "fft_fixture_qz.density.txt"));
    Golden(w, 2, "fft_fixture_qz.area.txt");
    EXPECT_EQ(density[3], "Freq.(Hz)    RRI-PowerSD (ms*ms/Hz)     SBP-PowerSD (mmHg*mmHg/Hz)");
    // Hanning-windowed periodogram of the RRI samples in ms: the one-sided
    // density 2 |X_k|^2 step / sum w^2.
    const size_t N = 512, first = size_t(TimeRange.SelFirst);
    std::vector<LD> x(N);
    LD mean = 0, power = 0;
    for (size_t i = 0; i < N; ++i)
        mean += Resampled.ResRRI[first + i];
    mean /= N;
    for (size_t i = 0; i < N; ++i) {
        const LD wi = 0.5L * (1 - std::cos(2 * std::numbers::pi_v<LD> * LD(i) / LD(N)));
        x[i] = (Resampled.ResRRI[first + i] - mean) * wi;
        power += wi * wi;
    }
    for (const size_t k : {size_t(5), size_t(51), size_t(120)}) {
        LD re = 0, im = 0;
        for (size_t i = 0; i < N; ++i) {
            const LD a = 2 * std::numbers::pi_v<LD> * LD((k * i) % N) / LD(N);
            re += x[i] * std::cos(a);
            im -= x[i] * std::sin(a);
        }
        const double expected = double(2 * (re * re + im * im) * 0.1L / power);
        std::istringstream line(density[6 + k]);
        double f = 0, rri = 0;
        line >> f >> rri;
        EXPECT_NEAR(f, double(k) / (N * 0.1), 5e-6) << k;
        EXPECT_NEAR(rri, expected, 1e-6 * expected + 5e-8) << k;
    }
}

TEST_F(SpectralGoldenFiles, ResolutionOfADaysBlockShowsItsDigits)
{
    // 131072 samples of 0.5 s: lines 1/65536 Hz apart.
    FftResult r;
    r.FFTPoints = 131072;
    r.FFTWindowIndex = 1;
    r.LineSpacing = 1.0 / 65536;
    EXPECT_EQ(FftFootLine(r), "(131072 data points, Hanning Window, res.=0.000015 Hz/line)");
    r.FFTPoints = 64;
    r.LineSpacing = 1.0 / 32;
    EXPECT_EQ(FftFootLine(r), "(64 data points, Hanning Window, res.=0.0312 Hz/line)");
}

} // namespace
} // namespace qen
