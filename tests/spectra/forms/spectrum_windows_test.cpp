// ctest-labels: spectral-fixes view-fixes
// The AR and FFT windows as a researcher uses them: bands beyond the
// computed grid, blood-pressure blocks with missing readings, the means of
// CCV, the model order a short block allows, the results tables, the charts'
// plot areas, axes, feet and bitmaps, the read-out, the table places and the
// reports, in both editions.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "model/AnalysisInput.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "platform/NumericEdit.h"
#include "platform/Registry.h"
#include "platform/ReportForm.h"
#include "recording/ExampleRecording.h"
#include "settings/ProfileSlots.h"
#include "spectra/forms/ARQR.h"
#include "spectra/forms/FFTAnQR.h"
#include "spectra/forms/SpectrumWindowTest.h"
#include "spectra/forms/TARAnForm.h"
#include "spectra/forms/TAreaDlgForm.h"
#include "spectra/forms/TFFTAnForm.h"
#include "spectra/forms/TSmDlgForm.h"
#include "spectra/forms/TYScARForm.h"
#include "spectra/forms/TYScale3dForm.h"
#include "state/CurrentInput.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/PdfTools.h"
#include "support/Recordings.h"
#include "support/Typing.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using platform::Chart;
using platform::ChartAxisId;
using platform::TStringAlignGrid;

using test::ARButton;
using test::FFTButton;
using test::Recording;

// Zooms to from..to s as the main window's Set Zoom does, and publishes it.
void Zoom(double from, double to)
{
    // Sets the zoom first and publishes the range afterwards with a default PageInfo, so the new
    // limits are already in place when they are published and the windows opened next see the
    // zoomed block.
    ApplySetZoom(from, to);
    PublishRange(PageInfo{});
}

// The means of the five series over the readings of the range's beats.
std::array<double, 6> ReadingMeans()
{
    // Index 0 of the result stays 0, and series 1 to 5 fill indices 1 to 5, so a caller indexes
    // the means by the same number that SeriesOfNumber takes.
    const AnalysisInput in = CurrentAnalysisInput();
    std::array<double, 6> mean{};
    for (int k = 1; k <= 5; ++k) {
        double sum = 0;
        int n = 0;
        for (int32_t i = in.rangeBeats.first; i <= in.rangeBeats.last; ++i) {
            const auto b = size_t(i);
            const double sbp = in.beats.values[SeriesId::SBP][b];
            const double dbp = in.beats.values[SeriesId::DBP][b];
            const double v = in.beats.values[SeriesOfNumber(k)][b];
            // Series 1 counts every beat. Series 5 counts a beat only when SBP, DBP and its own
            // value are all above 0. Every other series counts only its positive values. For
            // example, SBP readings of 120, 0 and 118 give a mean of 119 rather than the 79.3 that
            // counting the 0 would give.
            const bool reading = k == 1 || (k == 5 ? sbp > 0 && dbp > 0 && v > 0 : v > 0);
            if (reading) {
                sum += v;
                ++n;
            }
        }
        // If no beat in the range is a reading, n is 0 and the division yields the double 0/0,
        // which is NaN.
        mean[size_t(k)] = sum / n;
    }
    return mean;
}

// Pixels of an image near a colour.
int PixelsOf(const QImage& image, const QColor& colour)
{
    // A pixel counts when each of its channels lies within 39 of the colour's channel; the bool
    // adds 1. For example, (230, 20, 250) counts as magenta (255, 0, 255) because its differences
    // are 25, 20 and 5.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 40 &&
                 std::abs(c.green() - colour.green()) < 40 &&
                 std::abs(c.blue() - colour.blue()) < 40;
        }
    return n;
}

using SpectrumWindows = test::SpectrumWindowTest;

// ---- Bands, readings, means, order

TEST_F(SpectrumWindows, BothWindowsTakeCCVOverTheMeansOfTheReadings)
{
    // About 8 % of the beats miss their pressures.
    LoadText("missing.VOR", Recording(900, 0, 0, 12));
    // The means come from the same current input the windows analyse, taken before either window
    // opens.
    const std::array<double, 6> means = ReadingMeans();
    for (const int button : {ARButton, FFTButton}) {
        SCOPED_TRACE(button);
        // The two form types have no shared accessor here, so each branch repeats the check. The
        // label must equal 100·√(LF power)/mean SBP to three decimals. For example, a power of 4
        // and a mean of 125 give 100·2/125, shown as "1.600".
        if (button == ARButton) {
            auto* w = Open<TARAnForm>(button);
            ASSERT_NE(w, nullptr);
            const double lf = w->result().BP.BandPowerAbs[2];
            EXPECT_EQ(w->LabelCCVLF->text().toStdString(),
                      FormatFixed(100 * std::sqrt(lf) / means[2], 3));
        } else {
            auto* w = Open<TFFTAnForm>(button);
            ASSERT_NE(w, nullptr);
            const double lf = w->result().BP.BandPowerAbs[2];
            EXPECT_EQ(w->LabelCCVLF->text().toStdString(),
                      FormatFixed(100 * std::sqrt(lf) / means[2], 3));
        }
    }
}

TEST_F(SpectrumWindows, BothWindowsTakeTheSameMeansOfTheReadings)
{
    // Four beats miss their pressures: counted as 0 they would lower the
    // blood-pressure mean by some 6 %.
    Load(test::TestDataDir() / "spectra" / "fft_missing_bp.VOR");
    const std::array<double, 6> means = ReadingMeans();
    auto* ar = Open<TARAnForm>(ARButton);
    ASSERT_NE(ar, nullptr);
    // The AR result and its label text are copied before the FFT window opens, so both windows'
    // values can be compared afterwards.
    const ArResult arResult = ar->result();
    const std::string arCCV = ar->LabelCCVLF->text().toStdString();
    auto* fft = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(fft, nullptr);
    const FftResult& f = fft->result();
    // Exact equality: the two windows must arrive at identical means, not merely close ones.
    EXPECT_EQ(f.RRI.Ratios.Mean, arResult.RRI.Ratios.Mean);
    EXPECT_EQ(f.BP.Ratios.Mean, arResult.BP.Ratios.Mean);
    // The tolerance is relative, a billionth of the expected mean.
    EXPECT_NEAR(f.RRI.Ratios.Mean, means[1], 1e-9 * means[1]);
    EXPECT_NEAR(f.BP.Ratios.Mean, means[2], 1e-9 * means[2]); // SBP, the series chosen
    // Each window shows its CCV over that mean.
    EXPECT_EQ(arCCV, FormatFixed(100 * std::sqrt(arResult.BP.BandPowerAbs[2]) / means[2], 3));
    EXPECT_EQ(fft->LabelCCVLF->text().toStdString(),
              FormatFixed(100 * std::sqrt(f.BP.BandPowerAbs[2]) / means[2], 3));
}

TEST_F(SpectrumWindows, ABloodPressureBlockWithoutReadingsShowsNothingButNa)
{
    // Pressures missing from 200 to 330 s; the selection from 220 to 320 s.
    LoadText("gap.VOR", Recording(900, 200, 330));
    // 220 to 320 s lies wholly inside the 200 to 330 s gap, so no beat of the block has a pressure
    // reading.
    Zoom(220, 320);
    {
        auto* w = Open<TARAnForm>(ARButton);
        ASSERT_NE(w, nullptr);
        // Only the blood-pressure channel fails; the RRI spectrum is still computed and drawn.
        EXPECT_FALSE(w->result().BP.Computable);
        EXPECT_TRUE(w->result().RRI.Computable);
        EXPECT_EQ(w->Series6->Count(), 0);
        EXPECT_GT(w->Series1->Count(), 0);
        // Rows 1 to 4 of column 3 hold the blood-pressure values, and each must read n/a.
        for (int row = 1; row <= 4; ++row)
            EXPECT_EQ(w->BPStringGrid->Cell(row, 3).trimmed(), "n/a") << row;
        for (QLabel* l : {w->LabelLFHF1, w->LabelCCVLF, w->LabelCCVHF, w->Label15, w->Label16})
            EXPECT_EQ(l->text(), "n/a");
        const QRect plot = w->Chart2->PlotRect();
        // With the cursor over the blood-pressure plot, its read-out gives n/a while spectrumlabel
        // still shows something else.
        w->CursorAt(w->Chart2, plot.center());
        EXPECT_EQ(w->Label4->text(), "n/a");
        EXPECT_NE(w->spectrumlabel->text(), "n/a");
        EXPECT_TRUE(w->Chart2->Foot().contains(QStringLiteral("no readings")));
    }
    {
        auto* w = Open<TFFTAnForm>(FFTButton);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->result().BP.Computable);
        // Neither the bar series nor the line series of the blood-pressure spectrum holds any
        // point.
        EXPECT_EQ(w->bpSeries.bars->Count() + w->bpSeries.line->Count(), 0);
        EXPECT_GT(w->rriSeries.bars->Count() + w->rriSeries.line->Count(), 0);
        for (int row = 1; row <= 4; ++row)
            EXPECT_EQ(w->BPStringAlignGrid->Cell(row, 3).trimmed(), "n/a") << row;
        EXPECT_EQ(w->BPStringAlignGrid->Cell(4, 5).trimmed(), "n/a");
        for (QLabel* l : {w->LabelLFHF1, w->LabelCCVLF, w->LabelCCVHF, w->Label27, w->Label26})
            EXPECT_EQ(l->text(), "n/a");
        w->ChartFFTMouseMove(w->Chart2, w->Chart2->PlotRect().center());
        EXPECT_EQ(w->bSpectrumLabel->text(), "n/a");
        EXPECT_TRUE(w->Chart2->Foot().contains(QStringLiteral("no readings")));
    }
    // Part of the block bridged: a spectrum, and a word on it under the chart.
    Zoom(100, 240);
    auto* w = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->result().BP.Computable);
    const int bridged = w->result().BP.BridgedSamples;
    EXPECT_GT(bridged, 0);
    EXPECT_LT(bridged, w->result().FFTPoints);
    EXPECT_TRUE(w->Chart2->Foot().endsWith(
        QStringLiteral("%1 of %2 samples bridged").arg(bridged).arg(w->result().FFTPoints)));
}

// ---- Results tables

TEST_F(SpectrumWindows, ResultsTablesAlignEveryRowAlikeAndShowEveryValueWhole)
{
    LoadFixture();
    // All five bands, and an n.u. base of the little power above 0.9 Hz:
    // normalised powers in the hundreds of thousands.
    BandLimits.BandEnabled = {true, true, true, true, true};
    // With all five bands enabled and this n.u. base, the normalised powers become large enough to
    // test whether the widest numbers fit.
    CommonSettings[common::NuLowLimit] = 90000;
    auto check = [](TStringAlignGrid* g) {
        SCOPED_TRACE(g->objectName().toStdString());
        // Row 0 is the header; rows 1 to 6 and columns 1 to 5 are the value cells checked below.
        ASSERT_EQ(g->rowCount(), 7);
        const QFontMetrics fm(g->font());
        for (int row = 1; row < g->rowCount(); ++row)
            for (int col = 1; col <= 5; ++col) {
                const QTableWidgetItem* item = g->item(row, col);
                ASSERT_NE(item, nullptr);
                // Masking with the horizontal mask ignores any vertical alignment bits, so only
                // right alignment is required.
                EXPECT_EQ(Qt::Alignment(item->textAlignment()) & Qt::AlignHorizontal_Mask,
                          Qt::AlignRight)
                    << row << ", " << col;
                // Each cell's text plus a 6-pixel margin must fit its column, so no value is
                // clipped.
                EXPECT_LE(fm.horizontalAdvance(g->Cell(row, col)) + 6, g->columnWidth(col))
                    << g->Cell(row, col).toStdString();
            }
        // The table shows all its columns.
        int width = 0;
        // The sum includes column 0, so the widget must be wide enough for every column, labels
        // included.
        for (int col = 0; col < g->columnCount(); ++col)
            width += g->columnWidth(col);
        EXPECT_GE(g->width(), width);
    };
    auto* ar = Open<TARAnForm>(ARButton);
    ASSERT_NE(ar, nullptr);
    // Guards the premise: without normalised powers above 10000, the width checks below would not
    // exercise large values.
    EXPECT_GT(ar->result().RRI.BandPowerNU[2], 10000);
    check(ar->ARStringGrid);
    check(ar->BPStringGrid);
    auto* fft = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(fft, nullptr);
    check(fft->FFTStringGrid);
    check(fft->BPStringAlignGrid);
}

// ---- Charts

TEST_F(SpectrumWindows, PlotAreasLineUpSoTheCursorMarksOneFrequency)
{
    // Each pass restarts in edition 'c' or 'h' and reloads the same 600-s recording.
    for (const char edition : {'c', 'h'}) {
        SCOPED_TRACE(edition);
        StartEdition(edition);
        LoadText("ten.VOR", Recording(600));
        // Equal left and right edges alone do not prove equal scales, so the lambda also converts
        // a pixel a third of the way across and requires both charts to give the same frequency
        // there.
        auto line = [](Chart* a, Chart* b) {
            const QRect pa = a->PlotRect(), pb = b->PlotRect();
            EXPECT_EQ(pa.left(), pb.left());
            EXPECT_EQ(pa.right(), pb.right());
            const int x = pa.left() + pa.width() / 3;
            EXPECT_DOUBLE_EQ(a->PixelToValue(ChartAxisId::Bottom, x),
                             b->PixelToValue(ChartAxisId::Bottom, x));
        };
        auto* fft = Open<TFFTAnForm>(FFTButton);
        ASSERT_NE(fft, nullptr);
        // Processing events lets the layout settle before the plot rectangles are read.
        QApplication::processEvents();
        line(fft->ChartFFT, fft->Chart2);
        // Normalised units give the two axes labels of other widths.
        Click(fft->sbNU);
        QApplication::processEvents();
        line(fft->ChartFFT, fft->Chart2);
        auto* ar = Open<TARAnForm>(ARButton);
        ASSERT_NE(ar, nullptr);
        QApplication::processEvents();
        line(ar->ChartAR, ar->Chart2);
    }
}

// The density axes tick at round values in both editions, and every label
// reads its tick: no "0.169725", no "0 0 1 1" on a small range.
TEST_F(SpectrumWindows, AutomaticAxesTickAtRoundValues)
{
    // replot recomputes the ticks. The step between the first two ticks must already be what
    // RoundTickStep returns. Each label must parse back to its tick within a millionth of the
    // step, so a label such as "0.15" must sit on a tick at 0.15.
    auto roundTicks = [](Chart* c) {
        SCOPED_TRACE(c->objectName().toStdString());
        c->replot();
        const QVector<double> ticks = c->yAxis->tickVector();
        const QVector<QString> labels = c->yAxis->tickVectorLabels();
        ASSERT_GE(ticks.size(), 3);
        const double step = ticks[1] - ticks[0];
        EXPECT_NEAR(platform::RoundTickStep(step), step, step * 1e-9);
        for (int i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ParseFloat(labels[i].toStdString()), ticks[i], step * 1e-6)
                << labels[i].toStdString();
    };
    for (const char edition : {'c', 'h'}) {
        SCOPED_TRACE(edition);
        StartEdition(edition);
        LoadText("ten.VOR", Recording(600));
        // The Nyquist frequency is half the resampling rate. For example, a step of 0.5 gives 1
        // Hz, so the bottom axes run to 1 Hz in steps of 0.1.
        const double nyquist = 0.5 / Resampled.SampleStep;
        auto* fft = Open<TFFTAnForm>(FFTButton);
        ASSERT_NE(fft, nullptr);
        for (Chart* c : {fft->ChartFFT, fft->Chart2}) {
            EXPECT_DOUBLE_EQ(c->AxisIncrement(ChartAxisId::Bottom), nyquist / 10);
            EXPECT_DOUBLE_EQ(c->AxisMaximum(ChartAxisId::Bottom), nyquist);
            EXPECT_TRUE(c->AxisAutomatic(ChartAxisId::Left));
            roundTicks(c);
        }
        auto* ar = Open<TARAnForm>(ARButton);
        ASSERT_NE(ar, nullptr);
        // In the AR window only ChartAR's bottom increment is checked; both AR charts are checked
        // for automatic round ticks.
        EXPECT_DOUBLE_EQ(ar->ChartAR->AxisIncrement(ChartAxisId::Bottom), nyquist / 10);
        for (Chart* c : {ar->ChartAR, ar->Chart2}) {
            EXPECT_TRUE(c->AxisAutomatic(ChartAxisId::Left));
            roundTicks(c);
        }
    }
}

// The Axis Scale dialogs name the units of the axes their rows set, in both
// editions (the QZ edition shows the RRI in milliseconds).
TEST_F(SpectrumWindows, AxisScaleDialogsNameTheUnitsOfTheirAxes)
{
    // The unit in the axis title's parentheses, in brackets.
    auto unitOf = [](Chart* c) {
        // Takes the last pair of parentheses in the title, so "Power (ms²/Hz)" gives "[ms²/Hz]".
        const QString title = c->AxisTitle(ChartAxisId::Left);
        const auto open = title.lastIndexOf('('), close = title.lastIndexOf(')');
        return "[" + title.mid(open + 1, close - open - 1) + "]";
    };
    for (const char edition : {'c', 'h'}) {
        SCOPED_TRACE(edition);
        StartEdition(edition);
        LoadText("ten.VOR", Recording(600));
        // The closing bracket is left off, so this is a prefix: "[ms" matches "[ms²/Hz]", while
        // "[s" does not match any unit that begins with "ms".
        const QString rriUnit = edition == 'h' ? QStringLiteral("[ms") : QStringLiteral("[s");
        auto* ar = Open<TARAnForm>(ARButton);
        ASSERT_NE(ar, nullptr);
        int shown = 0;
        // The handler is queued before the click that opens the dialog. It checks the rows and
        // returns Rejected, so nothing is stored.
        tp.dialogs.Then([&](QDialog& d) {
            const auto& rows = static_cast<TYScARForm&>(d).Rows();
            EXPECT_EQ(rows[TYScARForm::RRIRow].Unit->text(), unitOf(ar->ChartAR));
            EXPECT_EQ(rows[TYScARForm::BPRow].Unit->text(), unitOf(ar->Chart2));
            ++shown;
            return int(QDialog::Rejected);
        });
        Click(ar->toolButton("sbYscale"));
        auto* fft = Open<TFFTAnForm>(FFTButton);
        ASSERT_NE(fft, nullptr);
        tp.dialogs.Then([&](QDialog& d) {
            const auto& rows = static_cast<TYScale3dForm&>(d).Rows();
            // The rows compared are those of the spectrum type currently shown. SpectralRow takes
            // the channel (0 for RRI, 1 for BP), the type and the normalised-units flag.
            const int type = fft->result().FFTSpectrumType;
            EXPECT_EQ(rows[TYScale3dForm::SpectralRow(0, type, false)].Unit->text(),
                      unitOf(fft->ChartFFT));
            EXPECT_EQ(rows[TYScale3dForm::SpectralRow(1, type, false)].Unit->text(),
                      unitOf(fft->Chart2));
            // Every non-normalised RRI row of types 1 to 3 carries the edition's RRI unit.
            for (int t = 1; t <= 3; ++t)
                EXPECT_TRUE(
                    rows[TYScale3dForm::SpectralRow(0, t, false)].Unit->text().startsWith(rriUnit));
            ++shown;
            return int(QDialog::Rejected);
        });
        Click(fft->toolButton("sbYscale"));
        // Two calls prove that both dialogs actually appeared and both handlers ran.
        EXPECT_EQ(shown, 2);
    }
}

// The ratio lines of the spectral reports on either paper and in both
// editions: each value ends before the next caption begins.
TEST_F(SpectrumWindows, ReportRatiosStandApart)
{
    struct Word {
        double x0, y, x1;
        QString text;
    };
    // Words of a PDF with their boxes, line by line from the top, each line
    // from the left (the text tool's own reading order may take two short
    // lines as a column).
    auto wordsOf = [](const QString& pdf) {
        const QString html = test::RunTool("pdftotext", {"-bbox", pdf, "-"});
        // Captures the word's left edge, top and right edge plus its text; the bottom edge is
        // matched but not kept.
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                           "yMax=\"[0-9.]+\">([^<]*)</word>"));
        std::vector<Word> words;
        for (auto m = word.globalMatch(html); m.hasNext();) {
            const auto w = m.next();
            words.push_back({w.captured(1).toDouble(), w.captured(2).toDouble(),
                             w.captured(3).toDouble(), w.captured(4)});
        }
        // Sorting by top first lets the loop below group words whose tops lie within 2 points of
        // the first word of their line. For example, tops of 100.0, 100.8 and 101.5 all become
        // 100.0, while 103.1 starts a new line.
        std::sort(words.begin(), words.end(),
                  [](const Word& a, const Word& b) { return a.y < b.y; });
        double lineTop = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            if (i == 0 || words[i].y - lineTop > 2)
                lineTop = words[i].y;
            words[i].y = lineTop; // the line's top stands for its words
        }
        // The stable sort orders the words by line, then from left to right within each line.
        std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
        });
        return words;
    };
    for (const char edition : {'c', 'h'}) {
        StartEdition(edition);
        LoadText("ten.VOR", Recording(600));
        for (int button : {ARButton, FFTButton}) {
            auto* w = Open<TAnalysisWindow>(button);
            ASSERT_NE(w, nullptr);
            for (int format : {0, 1}) {
                SCOPED_TRACE(std::string(1, edition) + " " + w->windowTitle().toStdString() +
                             (format ? " Letter" : " A4"));
                // Format 0 prints A4 and format 1 prints Letter, as the trace label shows.
                ReportFormat = format;
                const QString pdf = QString::fromStdString(File("spectrum.pdf"));
                {
                    // The printer object lives only for the print click; its scope closes before
                    // the PDF is read.
                    test::PrinterToFile printer(pdf);
                    Click(w->toolButton("sbprint"));
                }
                const std::vector<Word> words = wordsOf(pdf);
                int pairs = 0;
                for (size_t i = 0; i + 1 < words.size(); ++i) {
                    const Word& a = words[i];
                    const Word& b = words[i + 1];
                    // The next word is a ratio caption, or a "CCV" that does not follow another
                    // "CCV" word, so the value before it ends a preceding entry.
                    const bool next = b.text == "LF/(LF+HF)=" || b.text == "HF/(LF+HF)=" ||
                                      (b.text == "CCV" && !a.text.startsWith("CCV"));
                    // Only pairs on the same grouped line are compared; a caption that starts a
                    // new line cannot collide with the value before it.
                    if (!next || std::abs(a.y - b.y) > 2)
                        continue;
                    ++pairs;
                    // Each value must end more than 2 points before the next caption begins.
                    EXPECT_LT(a.x1 + 2, b.x0)
                        << a.text.toStdString() << " | " << b.text.toStdString();
                }
                // At least six pairs must have been found, so the check above cannot pass only
                // because no caption matched.
                EXPECT_GE(pairs, 6);
            }
        }
    }
}

// 22 hours of RR intervals with a 7.5-s pause and the swing from day to
// night, the whole record in one block: the lines next to 0 Hz are hundreds
// of times higher than the bands; the automatic axes span the bands.
TEST_F(SpectrumWindows, LongBlocksShowTheirBandsOnTheDensityAxis)
{
    test::GeneratedRecording g;
    // 22 hours is 79200 s of generated RR intervals, without pressures.
    g.seconds = 22 * 3600;
    g.pauseMs = 7500;
    g.swingMs = 250;
    g.pressures = false;
    LoadText("holter.VOR", test::RecordingText(g));
    // The highest line of VLF to HF stands in the upper half of the plot.
    auto bandsHigh = [](Chart* c, const platform::ChartSeries& s) {
        double top = 0;
        for (int i = 0; i < s.Count(); ++i)
            if (s.XValue(i) >= BandLimits.BandMin[1] && s.XValue(i) <= BandLimits.BandMax[3])
                top = std::max(top, s.YValue(i));
        const QRect plot = c->PlotRect();
        EXPECT_LT(c->ValueToPixel(ChartAxisId::Left, top), plot.center().y())
            << top << " on an axis to " << c->AxisMaximum(ChartAxisId::Left);
    };
    auto* fft = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(fft, nullptr);
    // 131072 is 2^17 points, the length the whole record must be analysed in.
    ASSERT_EQ(fft->result().FFTPoints, 131072);
    fft->ChartFFT->replot();
    bandsHigh(fft->ChartFFT, *fft->rriSeries.line);
    EXPECT_TRUE(fft->Chart2->Foot().contains("res.=0.000015 Hz/line"));
    auto* ar = Open<TARAnForm>(ARButton);
    ASSERT_NE(ar, nullptr);
    ar->ChartAR->replot();
    bandsHigh(ar->ChartAR, *ar->Series1);
}

TEST_F(SpectrumWindows, EveryChartSavesAsABitmapWithItsFootInTheFootColour)
{
    LoadFixture();
    const QColor magenta(255, 0, 255);
    // The magenta colour value is written to the foot-colour slots of desktops 1 to 3 for both
    // windows.
    const int64_t slot = int64_t(RgbToColor(255, 0, 255));
    for (int d = 1; d <= 3; ++d) {
        DesktopSettings[d][ar::Foot] = slot;
        DesktopSettings[d][fft::FootColour] = slot;
    }
    auto* ar = Open<TARAnForm>(ARButton);
    ASSERT_NE(ar, nullptr);
    const QImage arRRI = SaveBitmap(ar, "SaveAsBMP1", "ar-rri.bmp");
    const QImage arBP = SaveBitmap(ar, "SaveBPasBMP1", "ar-bp.bmp");
    // The clipboard copy of the blood-pressure chart is checked like the saved files.
    ar->action("CopyBPtoClipboard1")->trigger();
    const QImage arClip = QGuiApplication::clipboard()->image();
    // The AR chart sizes are kept before the FFT window opens, for comparison with the bitmaps.
    const QSize arSizes[2] = {ar->ChartAR->size(), ar->Chart2->size()};
    auto* fft = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(fft, nullptr);
    const QImage fftRRI = SaveBitmap(fft, "SaveAsBMP1", "fft-rri.bmp");
    const QImage fftBP = SaveBitmap(fft, "SaveBPasBMP1", "fft-bp.bmp");
    struct Case {
        const char* name;
        QImage image;
        QSize size;
        bool foot;
    };
    // Only the blood-pressure charts are expected to carry a foot line, so only they should show
    // magenta.
    const Case cases[] = {
        {"AR RRI", arRRI, arSizes[0], false},
        {"AR BP", arBP, arSizes[1], true},
        {"AR BP on the clipboard", arClip, arSizes[1], true},
        {"FFT RRI", fftRRI, fft->ChartFFT->size(), false},
        {"FFT BP", fftBP, fft->Chart2->size(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.image.isNull());
        EXPECT_EQ(c.image.size(), c.size);
        // A drawn chart, not a plain panel.
        const int panel = PixelsOf(c.image, c.image.pixelColor(1, 1));
        EXPECT_GT(c.image.width() * c.image.height() - panel, 1000);
        // The line of the block under the blood-pressure chart, in its colour.
        EXPECT_EQ(PixelsOf(c.image, magenta) > 20, c.foot);
    }
}

TEST_F(SpectrumWindows, AtTheSmallestWindowTheTablesCoverNeitherTheLFNorTheHFPeak)
{
    // Edition 'c' on a 1024×720 screen gives the smallest window the test covers.
    StartEdition('c', QSize(1024, 720));
    LoadText("ten.VOR", Recording(600));
    auto uncovered = [](Chart* chart, TStringAlignGrid* table, const ChannelBands& ch) {
        // For bands 2 and 3, a 1-pixel-wide strip runs from the peak's value down to the plot's
        // bottom edge, and the table must not overlap it.
        for (const size_t band : {size_t(2), size_t(3)}) {
            SCOPED_TRACE(band);
            // The line from the axis up to the peak.
            const int x = int(chart->ValueToPixel(ChartAxisId::Bottom, ch.BandPeakFreq[band]));
            const int top = int(chart->ValueToPixel(ChartAxisId::Left, ch.BandPeakValue[band]));
            const QRect peak(x, top, 1, chart->PlotRect().bottom() - top);
            EXPECT_FALSE(table->geometry().intersects(peak));
        }
    };
    auto* fft = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(fft, nullptr);
    QApplication::processEvents();
    uncovered(fft->ChartFFT, fft->FFTStringGrid, fft->result().RRI);
    uncovered(fft->Chart2, fft->BPStringAlignGrid, fft->result().BP);
    auto* ar = Open<TARAnForm>(ARButton);
    ASSERT_NE(ar, nullptr);
    QApplication::processEvents();
    uncovered(ar->ChartAR, ar->ARStringGrid, ar->result().RRI);
    uncovered(ar->Chart2, ar->BPStringGrid, ar->result().BP);
}

// ---- Reports

TEST_F(SpectrumWindows, ReportsKeepTheirTextsInsideTheRulesAndUnderTheirHeads)
{
    LoadFixture();
    auto* fft = Open<TFFTAnForm>(FFTButton);
    ASSERT_NE(fft, nullptr);
    FFTAnQRContent content;
    // The report content is built from the FFT window's own result, file information and charts.
    content.result = &fft->result();
    content.info = fft->fileInfo();
    content.rriChart = fft->ChartFFT;
    content.bpChart = fft->Chart2;
    for (const auto paper : {platform::ReportPaper::A4, platform::ReportPaper::Letter}) {
        SCOPED_TRACE(paper == platform::ReportPaper::A4 ? "A4" : "Letter");
        const platform::ReportForm form = FFTAnQRForm(content, paper);
        const platform::ReportRenderer renderer(form);
        // Returns the rectangle of the first label whose text starts with the given prefix. If
        // none matches, it records a failure and returns an empty rectangle.
        auto textRect = [&](const QString& start) {
            for (size_t i = 0; i < form.elements.size(); ++i)
                if (const auto* l = std::get_if<platform::ReportLabel>(&form.elements[i].item))
                    if (l->text.startsWith(start))
                        return renderer.ElementRect(i);
            ADD_FAILURE() << start.toStdString();
            return QRectF();
        };
        // The rules: under the heads and at the bottom.
        std::vector<QRectF> rules;
        // Horizontal lines are collected in element order, and the first is taken as the rule
        // under the heads.
        for (size_t i = 0; i < form.elements.size(); ++i)
            if (const auto* s = std::get_if<platform::ReportShape>(&form.elements[i].item))
                if (s->kind == platform::ReportShapeKind::HorizontalLine)
                    rules.push_back(renderer.ElementRect(i));
        ASSERT_GE(rules.size(), 2u);
        const QRectF headRule = rules.front();
        const double right = headRule.right();
        // Each head's text must end above the head rule's top edge.
        for (const char* head : {"Range (Hz)", "max. Freq. (Hz)", "Power", "%"})
            EXPECT_LT(textRect(QString::fromLatin1(head)).bottom(), headRule.top()) << head;
        // Each ratio label may reach the rule's right end plus half a unit of rounding, but no
        // further.
        for (const char* ratio : {"CCV HF= ", "CCV LF= ", "HF/(LF+HF)= "})
            EXPECT_LE(textRect(QString::fromLatin1(ratio)).right(), right + 0.5) << ratio;
        // The total line ends where the band lines do: under their columns.
        const std::vector<std::string> lines =
            FftReportBandLines(fft->result().RRI, content.info.bands);
        // The first line is a band and the last is the total. Their right edges must lie within 1
        // unit of each other.
        ASSERT_GE(lines.size(), 2u);
        const QRectF band = textRect(QString::fromStdString(lines.front()));
        const QRectF total = textRect(QString::fromStdString(lines.back()));
        EXPECT_NEAR(total.right(), band.right(), 1.0);
    }
    auto* ar = Open<TARAnForm>(ARButton);
    ASSERT_NE(ar, nullptr);
    ARQRContent arContent;
    arContent.result = &ar->result();
    arContent.info = ar->fileInfo();
    arContent.rriChart = ar->ChartAR;
    arContent.bpChart = ar->Chart2;
    for (const auto paper : {platform::ReportPaper::A4, platform::ReportPaper::Letter}) {
        const platform::ReportForm form = ARQRForm(arContent, paper);
        const platform::ReportRenderer renderer(form);
        // For the AR report, the right limit is the furthest right edge among all shapes, not only
        // the first rule.
        double right = 0;
        for (size_t i = 0; i < form.elements.size(); ++i)
            if (std::holds_alternative<platform::ReportShape>(form.elements[i].item))
                right = std::max(right, renderer.ElementRect(i).right());
        for (size_t i = 0; i < form.elements.size(); ++i) {
            const auto* l = std::get_if<platform::ReportLabel>(&form.elements[i].item);
            if (l && l->text.startsWith(QStringLiteral("CCV HF= "))) {
                EXPECT_LE(renderer.ElementRect(i).right(), right + 0.5);
            }
        }
    }
}

} // namespace
} // namespace qen
