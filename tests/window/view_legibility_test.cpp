// ctest-labels: readable windows
// What a view shows can be read: the histogram's results table leaves a "no
// readings" note uncovered, automatic value axes keep the curve off the
// frame, the spectra's resolution reads within 5 %, and captions of what is
// off look off.
#include <algorithm>
#include <sstream>

#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/TimeDomainView.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "plots/forms/THistForm.h"
#include "spectra/forms/TFFTAnForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "statistics/forms/TTrendForm.h"
#include "support/Recordings.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

using platform::Chart;
using platform::ChartAxisId;

class ViewLegibility : public test::WindowTest
{
};

TEST_F(ViewLegibility, HistogramTableLeavesTheNoReadingsNoteUncovered)
{
    // RR intervals rising steadily: a flat histogram whose bars fill the RRI
    // chart, and no pressures.
    test::GeneratedRecording g;
    g.pressures = false;
    g.riseMs = 500;
    LoadText("holter.VOR", test::RecordingText(g), 60);
    CommonSettings[histogram::ShowResults] = 1;
    auto* w = OpenWithButton<THistForm>(4);
    ASSERT_NE(w, nullptr);
    Settle();
    ASSERT_TRUE(w->RGrid2->isVisible());
    const QRect note = w->Chart2->EmptyNoteRect();
    ASSERT_FALSE(note.isEmpty());
    const QRect table(w->RGrid2->mapTo(w, QPoint(0, 0)), w->RGrid2->size());
    EXPECT_FALSE(table.intersects(note.translated(w->Chart2->mapTo(w, QPoint(0, 0)))));
}

TEST_F(ViewLegibility, AutomaticValueAxesKeepTheCurveOffTheFrame)
{
    test::GeneratedRecording g;
    const std::string text = test::RecordingText(g);
    LoadText("beatscope.VOR", text, 60);
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9}; // RRI, SBP..DBP
    std::istringstream in(text);
    for (double t, rr, sbp, mbp, dbp; in >> t >> rr >> sbp >> mbp >> dbp;) {
        lo[0] = std::min(lo[0], rr), hi[0] = std::max(hi[0], rr);
        lo[1] = std::min({lo[1], sbp, mbp, dbp, sbp - dbp});
        hi[1] = std::max({hi[1], sbp, mbp, dbp, sbp - dbp});
    }
    TimeDomainView* view = form->timeView();
    int k = 0;
    for (Chart* c : {view->Chart1, view->Chart4}) {
        SCOPED_TRACE(c->objectName().toStdString());
        ASSERT_TRUE(c->AxisAutomatic(ChartAxisId::Left));
        const double span = hi[k] - lo[k];
        // A margin of a few per cent of the readings' span on both sides.
        EXPECT_GT(c->AxisMaximum(ChartAxisId::Left), hi[k] + 0.02 * span);
        EXPECT_LT(c->AxisMaximum(ChartAxisId::Left), hi[k] + 0.10 * span);
        EXPECT_LT(c->AxisMinimum(ChartAxisId::Left), lo[k] - 0.02 * span);
        EXPECT_GT(c->AxisMinimum(ChartAxisId::Left), lo[k] - 0.10 * span);
        ++k;
    }
}

TEST_F(ViewLegibility, SpectralResolutionReadsWithinFivePerCent)
{
    // A block of 32768 half-second samples: 0.000061 Hz a line.
    test::GeneratedRecording g;
    g.seconds = 17000;
    LoadText("long.VOR", test::RecordingText(g), 60);
    auto* w = OpenWithButton<TFFTAnForm>(7);
    ASSERT_NE(w, nullptr);
    const double spacing = w->result().LineSpacing;
    ASSERT_LT(spacing, 1e-4);
    const QString foot = w->Chart2->Foot();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("res\\.=([0-9.]+) Hz")).match(foot);
    ASSERT_TRUE(m.hasMatch()) << foot.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), spacing, 0.05 * spacing) << foot.toStdString();
}

// Pixels of a label drawn in a colour rather than a grey.
int ColouredPixels(QLabel* l)
{
    const QImage image = l->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += QColor(image.pixel(x, y)).hsvSaturation() > 90;
    return n;
}

TEST_F(ViewLegibility, TrendCaptionsOfWhatIsOffLookOff)
{
    LoadFixture();
    auto* w = OpenWithButton<TTrendForm>(3);
    ASSERT_NE(w, nullptr);
    Settle();
    // Unzoomed and outside measurement mode: the zoomed and the measured
    // captions and the nearest point's number are off and grey.
    const char* off[] = {"LabelAAZ", "LabelSEEz", "LabelAS", "LabelSEEs", "LabelNear"};
    for (const char* name : off) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_FALSE(l->isEnabled()) << name;
        EXPECT_EQ(ColouredPixels(l), 0) << name;
    }
    // The whole record's captions stay in their colour.
    EXPECT_GT(ColouredPixels(w->findChild<QLabel*>(QStringLiteral("Label8"))), 0);
    // In measurement mode the measured captions take their colour.
    Click(w->measurementButton());
    Settle();
    for (const char* name : {"LabelAS", "LabelNear"})
        EXPECT_GT(ColouredPixels(w->findChild<QLabel*>(QString::fromLatin1(name))), 0) << name;
}

} // namespace
} // namespace qen
