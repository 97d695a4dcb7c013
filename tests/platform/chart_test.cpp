// ctest-labels: timeview
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include "platform/Chart.h"
#include "support/TestEnv.h"

namespace qen::platform
{
namespace
{

// 401 samples at (i+1)*0.5 s of a slow wave, 0.5..200.5 s.
std::vector<double> Keys()
{
    std::vector<double> x(401);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (double(i) + 1) * 0.5;
    return x;
}
double Wave(double t)
{
    // The wave swings 100 ± 30 with a period of about 157 s. Over 0.5..200.5 s it reaches near 130
    // (around t 39) and near 70 (around t 118).
    return 100 + 30 * std::sin(t / 25);
}

// The chart is shown and redrawn before each test, so PlotRect and the automatic limits are valid
// when a test starts.
struct ChartFixture : testing::Test {
    Chart chart;
    ChartSeries* s = nullptr;
    std::vector<double> x = Keys(), y;

    void SetUp() override
    {
        for (double t : x)
            y.push_back(Wave(t));
        s = &chart.AddSeries(SeriesKind::FastLine, QStringLiteral("Wave"));
        s->SetData(x, y);
        s->SetColor(Qt::blue);
        chart.resize(640, 350);
        chart.show();
        chart.Redraw();
    }

    // Sends a press carrying the button, then a release with no buttons held, at the same point.
    // The widget receives a complete click.
    static void Click(QWidget& w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w.mapToGlobal(QPointF(at)), b, b,
                          Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w.mapToGlobal(QPointF(at)), b,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &release);
    }
};

TEST_F(ChartFixture, AutomaticAxesSpanTheData)
{
    // The key axis spans the first and last key exactly, with no margin.
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Bottom), 0.5);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxisId::Bottom), 200.5);
    // The value axis with a small margin on both sides: no peak on the frame.
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    // With the data near 70..130, the span comes out near 67.6..132.4.
    const auto [bottom, top] = platform::AutomaticValueSpan(*lo, *hi);
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Left), bottom);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxisId::Left), top);
    EXPECT_NEAR(top - *hi, 0.04 * (*hi - *lo), 1e-9);
    EXPECT_NEAR(*lo - bottom, 0.04 * (*hi - *lo), 1e-9);
    // Data that is never below 0 gets no axis below 0.
    EXPECT_EQ(platform::AutomaticValueSpan(0, 100), std::make_pair(0.0, 104.0));
    EXPECT_EQ(platform::AutomaticValueSpan(1, 101), std::make_pair(0.0, 105.0));
    EXPECT_EQ(platform::AutomaticValueSpan(-100, 0), std::make_pair(-104.0, 4.0));
}

TEST_F(ChartFixture, PixelsAndValuesAgreeWithinOnePixel)
{
    const QRect plot = chart.PlotRect();
    ASSERT_GT(plot.width(), 300);
    // The plot is over 300 px wide for a 200 s span, so one pixel is worth less than 0.67 s.
    const double secondsPerPixel = (200.5 - 0.5) / plot.width();
    // The plot rectangle's edges are the axis limits.
    EXPECT_NEAR(chart.PixelToValue(ChartAxisId::Bottom, plot.left()), 0.5, secondsPerPixel);
    EXPECT_NEAR(chart.PixelToValue(ChartAxisId::Bottom, plot.right()), 200.5, secondsPerPixel);
    for (double t : {0.5, 1.0, 33.3, 100.0, 150.25, 200.5}) {
        SCOPED_TRACE(t);
        // A time goes to a pixel, the pixel is rounded and mapped back. The result must land
        // within one pixel and within one pixel's worth of seconds of where it began.
        const double px = chart.ValueToPixel(ChartAxisId::Bottom, t);
        const int pixel = int(std::lround(px));
        const double back = chart.PixelToValue(ChartAxisId::Bottom, pixel);
        EXPECT_LE(std::abs(chart.ValueToPixel(ChartAxisId::Bottom, back) - px), 1.0);
        EXPECT_LE(std::abs(back - t), secondsPerPixel);
        // Linear in between: the pixel lies at the time's share of the width.
        EXPECT_NEAR(px, plot.left() + (t - 0.5) / (200.5 - 0.5) * (plot.right() - plot.left()),
                    1.0);
    }
    const double mmHgPerPixel =
        (chart.AxisMaximum(ChartAxisId::Left) - chart.AxisMinimum(ChartAxisId::Left)) /
        plot.height();
    for (double v : {75.0, 100.0, 125.0}) {
        const int pixel = int(std::lround(chart.ValueToPixel(ChartAxisId::Left, v)));
        EXPECT_NEAR(chart.PixelToValue(ChartAxisId::Left, pixel), v, mmHgPerPixel);
    }
}

TEST_F(ChartFixture, ManualLimitsAndIncrement)
{
    // The increment of 30 is the 150 mmHg span cut into five steps.
    chart.SetAxisLimits(ChartAxisId::Left, 40, 190, (190 - 40) / 5.0);
    chart.Redraw();
    EXPECT_FALSE(chart.AxisAutomatic(ChartAxisId::Left));
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Left), 40);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxisId::Left), 190);
    EXPECT_DOUBLE_EQ(chart.AxisIncrement(ChartAxisId::Left), 30);
    chart.SetAxisAutomatic(ChartAxisId::Left, true);
    chart.Redraw();
    // Turning automatic back on clears the increment to 0. The limits return to the data span of
    // about 67.6..132.4, which is above 40.
    EXPECT_DOUBLE_EQ(chart.AxisIncrement(ChartAxisId::Left), 0);
    EXPECT_GT(chart.AxisMinimum(ChartAxisId::Left), 40);
}

TEST_F(ChartFixture, CursorOverlayNeverRedrawsTheSeries)
{
    const int full = chart.FullRedrawCount();
    const int overlay = chart.OverlayRepaintCount();
    const QRect plot = chart.PlotRect();
    // The overlay line moves 100 times. Each move repaints only the overlay and never the series.
    for (int i = 0; i < 100; ++i)
        chart.SetOverlayLine(0, plot.left() + 10 + i * 3, Qt::red);
    EXPECT_EQ(chart.FullRedrawCount(), full);
    EXPECT_EQ(chart.OverlayRepaintCount(), overlay + 100);
    const int lastX = plot.left() + 10 + 99 * 3;
    EXPECT_EQ(chart.OverlayLineX(0), lastX);

    // The line shows on screen, but not in an exported picture.
    const QImage screen = chart.grab().toImage();
    EXPECT_EQ(QColor(screen.pixel(lastX, plot.center().y())), QColor(Qt::red));
    // Three pixels to the left, where the line stood before the last move, must no longer be pure
    // red.
    EXPECT_EQ(QColor(screen.pixel(lastX - 3, plot.center().y())).red() == 255 &&
                  QColor(screen.pixel(lastX - 3, plot.center().y())).green() == 0,
              false)
        << "the previous cursor line was not erased";
    // ToImage leaves out the overlay, so exports carry no cursor.
    const QImage exported = chart.ToImage();
    EXPECT_NE(QColor(exported.pixel(lastX, plot.center().y())), QColor(Qt::red));

    // A redraw removes the transient lines.
    chart.Redraw();
    EXPECT_FALSE(chart.OverlayLineX(0).has_value());
    EXPECT_EQ(chart.FullRedrawCount(), full + 1);
}

TEST_F(ChartFixture, VerticalLinesSurviveRedrawsWithoutForcingOne)
{
    const int full = chart.FullRedrawCount();
    // Vertical lines in set 1 keep their keys through redraws. Setting them does not force a full
    // redraw, but after the next one they appear in exports as well.
    chart.SetVerticalLines(1, {60, 120, 180}, QColor(0, 160, 0));
    EXPECT_EQ(chart.FullRedrawCount(), full);
    chart.Redraw();
    const QImage img = chart.ToImage();
    const int y = chart.PlotRect().top() + 5;
    for (double t : {60.0, 120.0, 180.0}) {
        const int px = int(std::lround(chart.ValueToPixel(ChartAxisId::Bottom, t)));
        EXPECT_EQ(QColor(img.pixel(px, y)), QColor(0, 160, 0)) << t;
    }
    // Outside the axis: clipped unless asked otherwise.
    chart.SetVerticalLines(2, {500}, QColor(200, 0, 200));
    // Key 500 lies past the axis end of 200.5 and key -5 lies before its start of 0.5. Only the
    // line with false as its last argument draws outside the axis.
    chart.SetVerticalLines(3, {-5}, QColor(0, 0, 200), 1, false);
    chart.Redraw();
    const QImage img2 = chart.ToImage();
    bool magenta = false, blue = false;
    for (int px = 0; px < img2.width(); ++px) {
        magenta |= QColor(img2.pixel(px, y)) == QColor(200, 0, 200);
        blue |= QColor(img2.pixel(px, y)) == QColor(0, 0, 200);
    }
    EXPECT_FALSE(magenta);
    EXPECT_TRUE(blue);
    EXPECT_EQ(chart.VerticalLines(1), (std::vector<double>{60, 120, 180}));
}

TEST_F(ChartFixture, LinesWithoutBuffersOfTheirOwnStillShow)
{
    // Without buffers of their own, the vertical and overlay lines draw together with the series.
    // Each change of either one then costs a full redraw.
    chart.SetOwnLineBuffers(false, false);
    chart.Redraw();
    const int full = chart.FullRedrawCount();
    const QRect plot = chart.PlotRect();
    const int x = plot.left() + 40;
    chart.SetVerticalLines(1, {60}, QColor(0, 160, 0));
    chart.SetOverlayLine(0, x, Qt::red);
    // Drawn with the series, every change of the lines redraws the chart.
    EXPECT_GT(chart.FullRedrawCount(), full);
    const QImage screen = chart.grab().toImage();
    EXPECT_EQ(QColor(screen.pixel(x, plot.center().y())), QColor(Qt::red));
    const int px = int(std::lround(chart.ValueToPixel(ChartAxisId::Bottom, 60)));
    EXPECT_EQ(QColor(screen.pixel(px, plot.top() + 5)), QColor(0, 160, 0));
    // Even drawn with the series, the overlay line stays out of the export.
    EXPECT_NE(QColor(chart.ToImage().pixel(x, plot.center().y())), QColor(Qt::red));

    // Buffers of their own again: the overlay repaints alone.
    chart.SetOwnLineBuffers(true, true);
    chart.Redraw();
    const int again = chart.FullRedrawCount();
    chart.SetOverlayLine(0, x + 3, Qt::red);
    EXPECT_EQ(chart.FullRedrawCount(), again);
    EXPECT_EQ(QColor(chart.grab().toImage().pixel(x + 3, plot.center().y())), QColor(Qt::red));
}

TEST_F(ChartFixture, BitmapExportHasTheOnScreenSize)
{
    test::TempDir dir;
    // Each format is saved under its own name, so the folder ends with exactly two files.
    for (const char* format : {"BMP", "PNG"}) {
        SCOPED_TRACE(format);
        const QString name =
            QString::fromStdString(dir.str()) + "/chart." + QString::fromLatin1(format).toLower();
        ASSERT_TRUE(chart.SaveImage(name, format));
        const QImage img(name);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), chart.size());
        // The series colour is in the picture.
        const int px = int(std::lround(chart.ValueToPixel(ChartAxisId::Bottom, 100.5)));
        const int py = int(std::lround(chart.ValueToPixel(ChartAxisId::Left, Wave(100.5))));
        bool found = false;
        for (int dy = -2; dy <= 2; ++dy)
            found |= QColor(img.pixel(px, py + dy)) == QColor(Qt::blue);
        EXPECT_TRUE(found);
    }
    // Nothing is left behind but the file itself; an unwritable place fails.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    // The missing folder makes SaveImage return false instead of creating the folder.
    EXPECT_FALSE(chart.SaveImage(QString::fromStdString(dir.str()) + "/no/such/folder/x.bmp"));
}

TEST_F(ChartFixture, AFailedBitmapExportSaysWhyNamingTheFileOnce)
{
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.str());
    struct Case {
        const char* name;
        QString file;
        const char* format;
        QSize size;
    };
    // There are three ways to fail: a folder that does not exist, a format with no encoder, and a
    // chart with no size.
    const Case cases[] = {
        {"no folder", folder + "/no/such/folder/x.bmp", "BMP", chart.size()},
        {"no encoder", folder + "/x.xyz", "XYZ", chart.size()},
        {"no size", folder + "/x.bmp", "BMP", QSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart.resize(c.size);
        QString why;
        EXPECT_FALSE(chart.SaveImage(c.file, c.format, &why));
        // The reason names the file exactly once, and no partial file is left in the folder.
        EXPECT_EQ(why.count(c.file), 1) << why.toStdString();
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST_F(ChartFixture, ClipboardImageKeepsTheChartSize)
{
    chart.CopyToClipboard();
    const QImage img = QGuiApplication::clipboard()->image();
    // Headless platforms may have no clipboard. An empty image there skips the test instead of
    // failing it.
    if (img.isNull())
        GTEST_SKIP() << "no clipboard on this platform";
    EXPECT_EQ(img.size(), chart.size());
}

TEST_F(ChartFixture, PagingShowsOnePageAtATime)
{
    chart.SetPointsPerPage(120);
    // 401 points in pages of 120 give three full pages and a fourth with 41 points.
    EXPECT_EQ(chart.PageCount(), 4); // 401 points
    chart.SetPage(2);
    chart.Redraw();
    EXPECT_EQ(chart.Page(), 2);
    // Pages count from 1, so page 2 holds points 120..239.
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Bottom), x[120]);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxisId::Bottom), x[239]);
    // The automatic value axis spans the page's values only.
    const auto [lo, hi] = std::minmax_element(y.begin() + 120, y.begin() + 240);
    const auto [bottom, top] = platform::AutomaticValueSpan(*lo, *hi);
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Left), bottom);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxisId::Left), top);

    // The last page keeps a full page's scale.
    chart.SetPage(99);
    // A page past the end is held at the last page.
    EXPECT_EQ(chart.Page(), 4);
    chart.Redraw();
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Bottom), x[360]);
    // The last page starts at x[360], which is 180.5, and keeps the width of 120 points: 180.5 +
    // 59.5 = 240. That runs past the last key of 200.5.
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxisId::Bottom), x[360] + 119 * 0.5);

    // Zero points per page turns paging off: there is one page, and the axis spans all the data
    // again.
    chart.SetPointsPerPage(0);
    EXPECT_EQ(chart.PageCount(), 1);
    EXPECT_EQ(chart.Page(), 1);
    chart.Redraw();
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxisId::Bottom), 200.5);
}

TEST_F(ChartFixture, ZoomToAPixelRectangleAndBack)
{
    const QRect plot = chart.PlotRect();
    const int x1 = int(std::lround(chart.ValueToPixel(ChartAxisId::Bottom, 50)));
    const int x2 = int(std::lround(chart.ValueToPixel(ChartAxisId::Bottom, 100)));
    const double leftMin = chart.AxisMinimum(ChartAxisId::Left);
    const double leftMax = chart.AxisMaximum(ChartAxisId::Left);
    const double secondsPerPixel = 200.0 / plot.width();
    // Right to left gives the same span.
    chart.ZoomToPixelRect(QRect(QPoint(x2, plot.bottom()), QPoint(x1, plot.top())));
    chart.Redraw();
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_NEAR(chart.AxisMinimum(ChartAxisId::Bottom), 50, secondsPerPixel);
    EXPECT_NEAR(chart.AxisMaximum(ChartAxisId::Bottom), 100, secondsPerPixel);
    const double mmHgPerPixel = (leftMax - leftMin) / plot.height();
    // The rectangle covers the plot's full height, so the value axis stays within about a pixel of
    // its old limits.
    EXPECT_NEAR(chart.AxisMinimum(ChartAxisId::Left), leftMin, 1.01 * mmHgPerPixel);
    EXPECT_NEAR(chart.AxisMaximum(ChartAxisId::Left), leftMax, 1.01 * mmHgPerPixel);
    chart.UndoZoom();
    chart.Redraw();
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Bottom), 0.5);
}

TEST_F(ChartFixture, MouseDragZoomsAndReverseDragUndoes)
{
    chart.SetMouseZoomPan(true);
    int requests = 0;
    // The chart asks for a redraw through RedrawRequested rather than redrawing on its own. The
    // handler counts these requests and redraws.
    QObject::connect(&chart, &Chart::RedrawRequested, [&] {
        ++requests;
        chart.Redraw();
    });
    const QRect plot = chart.PlotRect();
    auto drag = [&](QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), chart.mapToGlobal(QPointF(from)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), chart.mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), chart.mapToGlobal(QPointF(to)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &release);
    };
    // Point a is up and left of point b. Dragging a to b zooms, and dragging from b back to a
    // undoes the zoom.
    const QPoint a(plot.left() + 100, plot.top() + 20), b(plot.left() + 300, plot.bottom() - 20);
    const double t1 = chart.PixelToValue(ChartAxisId::Bottom, a.x());
    drag(a, b);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_NEAR(chart.AxisMinimum(ChartAxisId::Bottom), t1, 1.0);
    drag(b, a);
    EXPECT_EQ(requests, 2);
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Bottom), 0.5);

    // The right button pans: dragging 60 pixels right shows earlier times.
    const double perPixel = (200.5 - 0.5) / (plot.right() - plot.left());
    const QPoint from(plot.center()), to(plot.center() + QPoint(60, 0));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), chart.mapToGlobal(QPointF(from)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), chart.mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), chart.mapToGlobal(QPointF(to)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &release);
    EXPECT_EQ(requests, 3);
    // Both limits shift by the same 60 pixels' worth of seconds, so the width of the span is kept.
    EXPECT_NEAR(chart.AxisMinimum(ChartAxisId::Bottom), 0.5 - 60 * perPixel, perPixel);
    EXPECT_NEAR(chart.AxisMaximum(ChartAxisId::Bottom), 200.5 - 60 * perPixel, perPixel);
}

TEST(ChartLegend, CheckBoxHidesItsSeries)
{
    Chart chart;
    const std::vector<double> x{1, 2, 3}, high{200, 210, 205}, low{60, 70, 65};
    ChartSeries& a = chart.AddSeries(SeriesKind::FastLine, QStringLiteral("SBP"));
    ChartSeries& b = chart.AddSeries(SeriesKind::FastLine, QStringLiteral("DBP"));
    a.SetData(x, high);
    b.SetData(x, low);
    a.SetColor(Qt::red);
    b.SetColor(Qt::darkGreen);
    chart.SetLegendCheckBoxes(true);
    chart.SetLegendVisible(true);
    chart.resize(500, 300);
    chart.Redraw();
    const QRect item = chart.LegendItemRect(a);
    ASSERT_FALSE(item.isEmpty());
    EXPECT_GT(item.top(), chart.PlotRect().bottom()); // below the plot
    // Both series are visible, so the axis spans 60..210 and its top is 216 after the 4% margin.
    EXPECT_EQ(chart.AxisMaximum(ChartAxisId::Left), platform::AutomaticValueSpan(60, 210).second);

    const int full = chart.FullRedrawCount();
    // A click 6 px into the legend item lands on its check box.
    ChartFixture::Click(chart, QPoint(item.left() + 6, item.center().y()));
    EXPECT_FALSE(a.Visible());
    EXPECT_TRUE(b.Visible());
    EXPECT_GT(chart.FullRedrawCount(), full);
    // Hidden series leave the axis.
    EXPECT_EQ(chart.AxisMaximum(ChartAxisId::Left), platform::AutomaticValueSpan(60, 70).second);

    // Still in the legend, and a second click brings it back; the values stay readable.
    EXPECT_FALSE(chart.LegendItemRect(a).isEmpty());
    EXPECT_EQ(a.YValue(1), 210);
    ChartFixture::Click(chart, QPoint(item.left() + 6, item.center().y()));
    EXPECT_TRUE(a.Visible());
}

TEST(ChartRender, DrawsIntoAReportPageAsVectors)
{
    Chart chart;
    std::vector<double> x, y;
    for (int i = 0; i < 2000; ++i) {
        x.push_back(i);
        y.push_back(std::sin(i / 50.0));
    }
    chart.AddSeries(SeriesKind::Line, QStringLiteral("s")).SetData(x, y);
    chart.SetAxisTitle(ChartAxisId::Left, QStringLiteral("RR Interval (ms)"));
    chart.SetGradient({true, Qt::yellow, Qt::white, 0});
    chart.resize(700, 300);
    chart.Redraw();
    const double before = chart.ValueToPixel(ChartAxisId::Bottom, 1000);

    test::TempDir dir;
    const QString pdf = QString::fromStdString(dir.str()) + "/page.pdf";
    {
        QPdfWriter writer(pdf);
        // At 96 dpi the PDF's units match the form pixels of the target rectangle.
        writer.setResolution(96);
        QPainter painter(&writer);
        chart.Render(painter, QRectF(82, 176, 640, 348));
    }
    const std::string text = test::ReadWholeFile(pdf.toStdString());
    EXPECT_GT(text.size(), 1000u);
    // A bitmap would show up in the PDF as an image object. A chart drawn as vectors leaves none.
    EXPECT_EQ(text.find("/Subtype /Image"), std::string::npos) << "the chart went in as a bitmap";

    // Into an image: only the target rectangle is painted, and the screen
    // geometry is back afterwards.
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::black);
    {
        QPainter painter(&page);
        chart.Render(painter, QRectF(100, 50, 640, 348));
    }
    EXPECT_EQ(QColor(page.pixel(50, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(page.pixel(780, 580)), QColor(Qt::black));
    EXPECT_NE(QColor(page.pixel(105, 55)), QColor(Qt::black));
    // The same key maps to the same screen pixel as before, so Render put the widget's own
    // geometry back after drawing.
    EXPECT_DOUBLE_EQ(chart.ValueToPixel(ChartAxisId::Bottom, 1000), before);
}

TEST(ChartSeriesKinds, EveryKindHoldsAndDrawsItsData)
{
    Chart chart;
    chart.resize(400, 300);
    const std::vector<double> x{1, 2, 3, 4}, y{5, 7, 6, 8};
    for (SeriesKind k : {SeriesKind::Line, SeriesKind::FastLine, SeriesKind::Area, SeriesKind::Bar,
                         SeriesKind::Point, SeriesKind::ErrorBar}) {
        ChartSeries& s = chart.AddSeries(k, QStringLiteral("k%1").arg(int(k)));
        s.SetData(x, y);
        s.SetColor(Qt::darkCyan);
        s.SetPenWidth(2);
        // The error-bar kind takes one error per point, so it is given four.
        if (k == SeriesKind::ErrorBar)
            s.SetErrors(std::vector<double>{0.5, 0.5, 0.5, 0.5});
        EXPECT_EQ(s.Count(), 4);
        EXPECT_EQ(s.XValue(3), 4);
        EXPECT_EQ(s.YValue(1), 7);
        EXPECT_EQ(s.Color(), QColor(Qt::darkCyan));
        EXPECT_EQ(s.PenWidth(), 2);
        // AddXY appends to the data set at once, so the count goes from 4 to 5.
        s.AddXY(5, 9);
        EXPECT_EQ(s.Count(), 5);
    }
    ChartSeries& right =
        chart.AddSeries(SeriesKind::Line, QStringLiteral("right"), ChartAxisId::Right);
    right.SetData(x, std::vector<double>{1000, 2000, 3000, 4000});
    chart.Redraw();
    EXPECT_EQ(right.ValueAxis(), ChartAxisId::Right);
    EXPECT_EQ(chart.AxisMaximum(ChartAxisId::Right),
              platform::AutomaticValueSpan(1000, 4000).second);
    EXPECT_LE(chart.AxisMaximum(ChartAxisId::Left), 9.5); // 9 plus the error bars, not 4000
    // Series 0 is the Line series. Clearing it empties only that series.
    chart.Series(0).Clear();
    EXPECT_EQ(chart.Series(0).Count(), 0);
    EXPECT_EQ(chart.FindSeries(QStringLiteral("right")), &right);
}

// A day's spectrum set at once draws as the same points added one by one.
// Changes, and copies for a report, take points of their own, which stay
// when the series is filled again.
TEST(ChartSeriesKinds, LongSeriesDrawAsAddedPointsAndCopiesOutliveThem)
{
    constexpr size_t N = 40000;
    std::vector<double> x(N), y(N);
    for (size_t i = 0; i < N; ++i) {
        x[i] = double(i) / N;
        y[i] = 50 + 40 * std::sin(double(i) / 300) * std::exp(-double(i) / 20000);
    }
    for (SeriesKind k : {SeriesKind::Line, SeriesKind::Area, SeriesKind::Bar}) {
        SCOPED_TRACE(int(k));
        // Three charts of the same size: one filled with the whole block at once, one point by
        // point, and one that copies the first chart's series.
        Chart block, heap, copy;
        for (Chart* c : {&block, &heap, &copy})
            c->resize(500, 300);
        ChartSeries& s = block.AddSeries(k, QStringLiteral("S"));
        ChartSeries& h = heap.AddSeries(k, QStringLiteral("S"));
        ChartSeries& c = copy.AddSeries(k, QStringLiteral("S"));
        for (ChartSeries* each : {&s, &h, &c})
            each->SetColor(Qt::darkGreen);
        s.SetData(x, y);
        for (size_t i = 0; i < N; ++i)
            h.AddXY(x[i], y[i]);
        // Setting the whole block at once must draw pixel for pixel like 40,000 single AddXY
        // calls.
        EXPECT_EQ(block.toPixmap().toImage(), heap.toPixmap().toImage());

        // The series holds its own points, not the arrays it was given.
        const double y5 = y[5];
        std::vector<double> again(y.rbegin(), y.rend());
        ASSERT_EQ(s.Count(), int(N));
        EXPECT_EQ(s.YValue(5), y5);

        // A copy keeps its points when the series is filled again and
        // when it goes.
        c.Assign(s);
        s.SetData(x, again);
        EXPECT_EQ(s.YValue(5), again[5]);
        ASSERT_EQ(c.Count(), int(N));
        EXPECT_EQ(c.YValue(5), y5);
        EXPECT_EQ(c.YValue(int(N) - 1), y[N - 1]);
        EXPECT_EQ(copy.toPixmap().toImage(), heap.toPixmap().toImage());

        s.AddXY(2, 7);
        ASSERT_EQ(s.Count(), int(N) + 1);
        EXPECT_EQ(s.YValue(5), again[5]);
        EXPECT_EQ(s.YValue(int(N)), 7);
        s.SetData(x, y);
        s.Clear();
        EXPECT_EQ(s.Count(), 0);
        // Span overloads take only the first 10 keys and values.
        s.SetData(std::span(x).first(10), std::span(y).first(10));
        EXPECT_EQ(s.Count(), 10);
        EXPECT_EQ(c.YValue(5), y5);
    }
}

// The rectangles an area's columns are filled with: together exactly the
// columns' pixels, none painted twice (a translucent brush would show it),
// no more rectangles than columns.
TEST(ChartColumnRects, FillEachColumnOnceAndNothingElse)
{
    // A fixed seed keeps the noise case the same on every run.
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> row(0, 60);
    std::vector<int> noise(300);
    for (int& t : noise)
        t = row(gen);
    // Each entry is a column's top row. Rows grow downward, so a column fills its rows from top up
    // to, but not including, Bottom, and a top at or past Bottom fills nothing.
    const struct {
        const char* name;
        std::vector<int> top;
    } cases[] = {
        {"none", {}},
        {"all at or under the bottom", {50, 60, 50}},
        {"flat", {20, 20, 20, 20}},
        {"rising", {40, 30, 20, 10}},
        {"falling", {10, 20, 30, 40}},
        {"valley", {10, 30, 45, 30, 10}},
        {"peaks", {30, 5, 30, 5, 30, 50, 5}},
        {"noise", noise},
    };
    constexpr int Left = 7, Bottom = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRect> rects = ColumnRects(Left, c.top, Bottom);
        EXPECT_LE(rects.size(), c.top.size());
        // Per column, each row counts how many rectangles cover it. Ten rows past Bottom, reached
        // through the clamp, catch any paint below the baseline.
        std::vector<std::vector<int>> painted(c.top.size(), std::vector<int>(Bottom + 10, 0));
        for (const QRect& r : rects) {
            ASSERT_FALSE(r.isEmpty());
            ASSERT_GE(r.left(), Left);
            ASSERT_LE(r.right(), Left + int(c.top.size()) - 1);
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    ++painted[size_t(x - Left)][size_t(std::clamp(y, 0, Bottom + 9))];
        }
        for (size_t i = 0; i < c.top.size(); ++i)
            for (int y = 0; y < Bottom + 10; ++y)
                ASSERT_EQ(painted[i][size_t(y)], y >= c.top[i] && y < Bottom ? 1 : 0)
                    << "column " << i << " row " << y;
    }
}

// An area over many more points than pixel columns (a spectrum's band of
// thousands of lines, spiky as a periodogram): each column shows filled from
// the zero line up to the highest point of the line there, and nothing
// beside the band's keys or above its points.
TEST(ChartSeriesKinds, DenseAreaFillsEachColumnUpToItsHighestPoint)
{
    Chart chart;
    chart.resize(500, 300);
    // Fixed limits make the pixel positions independent of the random data.
    chart.SetAxisLimits(ChartAxisId::Bottom, 0, 1, 0.1);
    chart.SetAxisLimits(ChartAxisId::Left, 0, 10, 2);
    std::vector<double> x, y;
    std::mt19937 gen(7);
    std::exponential_distribution<double> spread(0.8);
    for (int i = 0; i < 30000; ++i) {
        // The 30,000 keys fill 0.25..0.75, the middle half of the axis. The values are exponential
        // with a mean of 1.25 and are capped at 9.5 so they stay on the axis.
        x.push_back(0.25 + 0.5 * i / 30000.0);
        y.push_back(std::min(9.5, spread(gen)));
    }
    ChartSeries& area = chart.AddSeries(SeriesKind::Area, QStringLiteral("band"));
    area.SetData(x, y);
    const QColor colour(0, 160, 0);
    area.SetColor(colour);
    chart.show();
    chart.Redraw();
    const QImage img = chart.ToImage();
    const QRect plot = chart.PlotRect();
    const auto row = [&](double v) {
        return int(std::lround(chart.ValueToPixel(ChartAxisId::Left, v)));
    };
    const int zero = row(0);
    // The highest point of each column, by the columns the keys fall in.
    std::vector<double> high(size_t(plot.right() + 2), -1);
    for (size_t i = 0; i < x.size(); ++i) {
        const auto col = size_t(std::floor(chart.ValueToPixel(ChartAxisId::Bottom, x[i])));
        high[col] = std::max(high[col], y[i]);
    }
    int filled = 0;
    for (int col = plot.left() + 1; col < plot.right(); ++col) {
        SCOPED_TRACE(col);
        const double own = high[size_t(col)];
        // A column with no key and with no keys beside it lies outside the band, so none of its
        // rows may carry the fill colour.
        if (own < 0 && high[size_t(col - 1)] < 0 && high[size_t(col + 1)] < 0) {
            for (int r = plot.top(); r < zero; ++r)
                ASSERT_NE(QColor(img.pixel(col, r)), colour) << "beside the band, row " << r;
            continue;
        }
        if (own < 0)
            continue; // the band's first and last column
        // Up to its own highest point at least, never above its neighbours'
        // (the bottom axis' ticks stand in the lowest rows).
        const int top = row(own);
        // The highest of the column and its two neighbours sets the limit, since the line between
        // points can reach a neighbour's peak. Rows above it must stay unfilled.
        const int highest = row(std::max({own, high[size_t(col - 1)], high[size_t(col + 1)]}));
        // The six rows above the zero line are skipped, since the axis ticks are drawn there.
        for (int r = top + 1; r < zero - 6; ++r)
            ASSERT_EQ(QColor(img.pixel(col, r)), colour) << "row " << r;
        for (int r = plot.top() + 1; r < highest - 1; ++r)
            ASSERT_NE(QColor(img.pixel(col, r)), colour) << "row " << r;
        ++filled;
    }
    // The band covers half the key axis, so well over a third of the columns must have passed the
    // fill check.
    EXPECT_GT(filled, plot.width() / 3);
}

TEST(ChartColours, PanelGradientAndBackWall)
{
    Chart chart;
    chart.resize(300, 200);
    chart.SetPanelColor(QColor(10, 20, 30));
    chart.SetBackWallColor(QColor(250, 250, 200));
    chart.Redraw();
    QImage img = chart.ToImage();
    // Pixel (2, 2) is in the panel, outside the plot.
    EXPECT_EQ(QColor(img.pixel(2, 2)), QColor(10, 20, 30));
    const QPoint inside = chart.PlotRect().center();
    EXPECT_EQ(QColor(img.pixel(inside)), QColor(250, 250, 200));

    chart.SetBackWallTransparent(true);
    chart.SetGradient(
        {true, QColor(255, 0, 0), QColor(0, 0, 255), int(GradientDirection::TopBottom)});
    chart.Redraw();
    img = chart.ToImage();
    const QColor top(img.pixel(2, 1)), bottom(img.pixel(2, img.height() - 2));
    EXPECT_GT(top.red(), 240);
    EXPECT_GT(bottom.blue(), 240);
    // With the back wall transparent, the plot's centre shows the gradient instead of the wall
    // colour.
    EXPECT_NE(QColor(img.pixel(inside)), QColor(250, 250, 200)); // back wall see-through

    // The setting's low byte is red, so 0x0000FF reads as pure red.
    EXPECT_EQ(ColorFromSetting(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromSetting(0x8000000F), QColor(240, 240, 240));
}

// A profile's look in one step: what is drawn and what the chart keeps.
TEST(ChartColours, ApplyLookSetsEveryPart)
{
    Chart chart;
    chart.resize(300, 200);
    ChartLook look;
    look.panel = 0x1E140A;    // RGB 10, 20, 30
    look.plotBack = 0xC8FAFA; // 250, 250, 200
    look.grid = 0x0000FF;
    look.axis = 0x00FF00;
    look.title = 0xFF0000;
    look.cursor = 0x808080;
    look.gradientStart = 0x00FFFF;
    look.gradientEnd = look.panel;
    look.gradientDirection = int(GradientDirection::LeftRight);
    chart.SetTitle(QStringLiteral("T"));
    chart.ApplyLook(look);
    chart.Redraw();
    QImage img = chart.ToImage();
    // The look leaves gradientVisible off, so the panel shows its flat colour.
    EXPECT_EQ(QColor(img.pixel(2, 2)), QColor(10, 20, 30)); // no gradient: the panel colour
    EXPECT_EQ(QColor(img.pixel(chart.PlotRect().center())), QColor(250, 250, 200));
    EXPECT_EQ(chart.PanelColor(), QColor(10, 20, 30));
    EXPECT_EQ(chart.BackWallColor(), QColor(250, 250, 200));
    // Grid 0x0000FF reads as red and title 0xFF0000 as blue, because the low byte is red.
    EXPECT_EQ(chart.xAxis->grid()->pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(chart.AxisTextColor(), QColor(0, 255, 0));
    EXPECT_EQ(chart.CursorColor(), QColor(128, 128, 128));
    EXPECT_EQ(chart.TitleColor(), QColor(0, 0, 255));
    EXPECT_FALSE(chart.BackWallTransparent());
    EXPECT_FALSE(chart.Gradient().visible);

    look.backTransparent = true;
    look.gradientVisible = true;
    look.title.reset(); // a page without a title colour leaves it
    chart.ApplyLook(look);
    EXPECT_TRUE(chart.BackWallTransparent());
    EXPECT_EQ(chart.TitleColor(), QColor(0, 0, 255));
    EXPECT_TRUE(chart.Gradient().visible);
    // gradientStart 0x00FFFF reads as yellow, and the end reuses the panel colour (10, 20, 30).
    EXPECT_EQ(chart.Gradient().start, QColor(255, 255, 0));
    EXPECT_EQ(chart.Gradient().end, QColor(10, 20, 30));
    EXPECT_EQ(chart.Gradient().direction, int(GradientDirection::LeftRight));
    chart.Redraw();
    img = chart.ToImage();
    const QColor left(img.pixel(1, 2)), right(img.pixel(img.width() - 2, 2));
    EXPECT_GT(left.green(), 240); // yellow on the left, the panel colour on the right
    EXPECT_LT(right.green(), 40);

    // Report charts take the look over with the other settings.
    Chart copy;
    // AssignSettings carries over the look together with the other settings.
    copy.AssignSettings(chart);
    EXPECT_EQ(copy.CursorColor(), QColor(128, 128, 128));
    EXPECT_EQ(copy.AxisTextColor(), QColor(0, 255, 0));
}

// Charts given the same samples draw one set of points; a change to one
// chart's points, or new values in the samples' memory, never reaches the
// others.
TEST(ChartSamples, SameSamplesShareTheirPointsAndChangesStayApart)
{
    std::vector<float> y(2000);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = float(800 + 50 * std::sin(double(i) / 40));
    y[7] = std::nanf(""); // a gap shares as well
    Chart a, b, c;
    ChartSeries& sa = a.AddSeries(SeriesKind::FastLine, QStringLiteral("A"));
    ChartSeries& sb = b.AddSeries(SeriesKind::FastLine, QStringLiteral("B"));
    ChartSeries& sc = c.AddSeries(SeriesKind::FastLine, QStringLiteral("C"));
    // Gives the address of the series' point container. Equal addresses mean two charts share one
    // set of points.
    auto points = [](const ChartSeries& s) {
        return qobject_cast<QCPGraph*>(s.Plottable())->data().data();
    };
    // Each sample gets the key start + i × step, so sample 1 is at 1.0 here and at 0.5 in chart d
    // with start 0.
    sa.SetSamples(y, 0.5, 0.5);
    sb.SetSamples(y, 0.5, 0.5);
    sc.SetSamples(y, 0.5, 0.5);
    EXPECT_EQ(points(sa), points(sb));
    EXPECT_EQ(points(sa), points(sc));

    // Spaced otherwise: points of its own.
    Chart d;
    ChartSeries& sd = d.AddSeries(SeriesKind::FastLine, QStringLiteral("D"));
    sd.SetSamples(y, 0, 0.5);
    EXPECT_NE(points(sd), points(sa));
    EXPECT_DOUBLE_EQ(sd.XValue(1), 0.5);

    // Adding to or clearing one shared series gives that series points of its own. Chart a keeps
    // its 2000 points.
    sb.AddXY(1001, 700);
    sc.Clear();
    ASSERT_EQ(sa.Count(), 2000);
    EXPECT_EQ(sb.Count(), 2001);
    EXPECT_EQ(sc.Count(), 0);
    EXPECT_DOUBLE_EQ(sb.YValue(2000), 700);

    // The same memory filled again: the new values, and the charts that
    // drew the old ones keep them.
    const float old = y[100];
    // The same buffer now holds new values. SetSamples must read those values rather than reuse
    // the points built from the old ones.
    std::fill(y.begin(), y.end(), 1234.0f);
    Chart e;
    ChartSeries& se = e.AddSeries(SeriesKind::FastLine, QStringLiteral("E"));
    se.SetSamples(y, 0.5, 0.5);
    EXPECT_NE(points(se), points(sa));
    EXPECT_DOUBLE_EQ(se.YValue(100), 1234.0);
    EXPECT_DOUBLE_EQ(sa.YValue(100), double(old));
    EXPECT_DOUBLE_EQ(sb.YValue(100), double(old));

    // The first chart's new samples leave the points another chart shares.
    sb.SetSamples(y, 0.5, 0.5); // shares e's
    const std::vector<float> other(2000, 5.0f);
    se.SetSamples(other, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(sb.YValue(100), 1234.0);
    EXPECT_DOUBLE_EQ(se.YValue(100), 5.0);
}

} // namespace
} // namespace qen::platform
