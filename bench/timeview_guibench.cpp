// Redraw speed of the time-domain view with a full-size recording
// (175,001 resampled samples), offscreen. Goals (median): a full redraw of
// both charts under 15 ms at full range and under 2 ms for a 300-s view;
// moving the cursor overlay never redraws the series.
#include <cmath>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"

namespace
{

using qen::platform::ChartAxisId;

// Shared by every benchmark so the full-size series and the widget are built once; each benchmark
// puts the time range back to the whole record with ShowTimes(0, 0).
std::unique_ptr<qen::TimeDomainView> view;

qen::TimeDomainView* View()
{
    // Built on the first call, which must come after the QApplication in main exists, since it
    // creates a widget.
    if (!view)
        view = [] {
            qen::ResetGlobals();
            qen::CurrentDesktop = 1;
            auto& p = qen::DesktopSettings[1];
            p[qen::timeview::RRIColour] = 0xFF0000;
            p[qen::timeview::Panel] = 0x8000000F;
            p[qen::timeview::PlotBack] = 0xFFFFFF;
            p[qen::timeview::SBPColour] = 0x0000FF;
            p[qen::timeview::MBPColour] = 0x008000;
            p[qen::timeview::DBPColour] = 0x800080;
            p[qen::timeview::PPColour] = 0x808000;
            p[qen::timeview::SegmentColour] = 0x808080;
            qen::CommonSettings[qen::common::SegmentLinesShown] = 1;
            qen::CommonSettings[qen::common::SegmentLength] = 300;
            qen::CommonSettings[qen::common::RRIAxisAutomatic] = 1;
            qen::CommonSettings[qen::common::TimeGridShown] = 1;
            qen::CommonSettings[qen::common::BPAxisAutomatic] = 1;
            auto& r = qen::Resampled;
            r.ResCount = qen::MaxResampled;
            for (int i = 0; i < r.ResCount; ++i) {
                // Sample i sits at (i + 1) steps, so the first sample is one step in. SampleStep
                // is whatever ResetGlobals left, since it is not set here.
                const double t = (i + 1) * r.SampleStep;
                const double sbp = 120 + 8 * std::sin(t / 1.6) + 5 * std::sin(t / 97);
                const double dbp = 75 + 5 * std::sin(t / 1.6 + 0.7);
                r.ResRRI[size_t(i)] = float(850 + 60 * std::sin(t / 1.6) + 20 * std::sin(t / 9.5));
                r.ResSBP[size_t(i)] = float(sbp);
                r.ResDBP[size_t(i)] = float(dbp);
                // Mean pressure is (SBP + 2·DBP) / 3 and pulse pressure is SBP − DBP. For example,
                // SBP 120 and DBP 75 give MBP 90 and PP 45.
                r.ResMBP[size_t(i)] = float((sbp + 2 * dbp) / 3);
                r.ResPP[size_t(i)] = float(sbp - dbp);
            }
            // The record spans ResCount × SampleStep seconds, and both the range end and the
            // selection end are set to the full span.
            qen::TimeRange.RecordDuration = r.ResCount * r.SampleStep;
            qen::TimeRange.RangeEnd = qen::TimeRange.SelEnd = qen::TimeRange.RecordDuration;
            auto v = std::make_unique<qen::TimeDomainView>();
            v->resize(1280, 900);
            v->LoadResampledSeries();
            v->SetRecordingShown(true);
            v->show();
            v->ApplyProfile();
            return v;
        }();
    return view.get();
}

// Keeps TimeRange in step with the bottom axes of both charts. When to > from, the axes are fixed
// to that interval. Otherwise, as with (0, 0), they go automatic and the range covers the whole
// record.
void ShowTimes(double from, double to)
{
    for (auto* c : {View()->Chart1, View()->Chart4}) {
        if (to > from)
            c->SetAxisLimits(ChartAxisId::Bottom, from, to);
        else
            c->SetAxisAutomatic(ChartAxisId::Bottom, true);
    }
    qen::TimeRange.RangeStart = from;
    qen::TimeRange.RangeEnd = to > from ? to : qen::TimeRange.RecordDuration;
}

void BM_RedrawFullRange(benchmark::State& state)
{
    ShowTimes(0, 0);
    for (auto _ : state)
        View()->Redraw();
}
BENCHMARK(BM_RedrawFullRange)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Redraw300s(benchmark::State& state)
{
    // A 300-s window from 43000 to 43300 s, with the full range restored afterwards so that later
    // benchmarks start unchanged.
    ShowTimes(43000, 43300);
    for (auto _ : state)
        View()->Redraw();
    ShowTimes(0, 0);
}
BENCHMARK(BM_Redraw300s)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CursorOverlayMove(benchmark::State& state)
{
    ShowTimes(0, 0);
    View()->Redraw();
    auto* c1 = View()->Chart1;
    auto* c4 = View()->Chart4;
    // Taken after the initial Redraw, so the counter reports only full redraws caused by overlay
    // moves. The stated goal for this number is zero.
    const int full = c1->FullRedrawCount() + c4->FullRedrawCount();
    const QRect plot = c1->PlotRect();
    int x = plot.left();
    for (auto _ : state) {
        // x moves one pixel per iteration and wraps back to the left edge, so every move stays
        // inside the plot rectangle.
        if (++x > plot.right())
            x = plot.left();
        c1->SetOverlayLine(0, x, Qt::black);
        c4->SetOverlayLine(0, x, Qt::black);
    }
    state.counters["full_redraws"] = c1->FullRedrawCount() + c4->FullRedrawCount() - full;
}
BENCHMARK(BM_CursorOverlayMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Overwrite flag 0 keeps a platform the caller already chose. This must run before the
    // QApplication is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    view.reset(); // before the application goes
    return 0;
}
