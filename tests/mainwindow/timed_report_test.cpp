// ctest-labels: report
// The time-domain view's output: the Time Diagram report on A4 and Letter
// (read back from PDF with poppler's tools), chart copies for reports, print
// and preview through the report layer, and the two charts as bitmap files
// and on the clipboard.
#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "mainwindow/TimedQR.h"
#include "mainwindow/timeview_recording.h"
#include "platform/Chart.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "recording/LoadPipeline.h"
#include "settings/SettingsFiles.h"
#include "state/RangeSelection.h"
#include "state/RecordingState.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "support/PdfTools.h"

namespace qen
{
namespace
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ReportPaper;
using platform::SeriesKind;
namespace fs = std::filesystem;

// Returns the page count and page size that the tests compare, with width and height in points, as
// in the cases below (A4 is 595.3 by 841.9).
test::PdfInfo Info(const QString& pdf)
{
    return test::ReadPdfInfo(pdf);
}

// The page's words joined by single blanks.
QString Text(const QString& pdf)
{
    // The "-" output argument makes pdftotext write to standard output. simplified() folds line
    // breaks and runs of blanks into single blanks, so phrases that the tool splits over lines
    // still match a plain contains() or a regular expression.
    return test::RunTool("pdftotext", {pdf, "-"}).simplified();
}

// Three decimals, the precision the report prints durations and range bounds in: 300 gives
// "300.000".
QString Fixed(double v)
{
    return QString::fromStdString(FormatFixed(v, 3));
}

// Only the directory's direct entries are listed, by name and in the iterator's unspecified order.
// The callers therefore compare only against an empty list or a one-element list.
std::vector<std::string> FilesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

// Number of live chart widgets that have no parent (report copies).
int LooseCharts()
{
    // qobject_cast yields null for any top-level widget that is not a Chart, and the bool adds 1
    // for each one that is. Counting before and after building a report shows how many parentless
    // chart copies it holds.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<Chart*>(w) != nullptr;
    return n;
}

using test::PrinterToFile;

// The main window showing a recording with the shipped standard profile.
struct TimedReport : test::GlobalsTest {
    // Owns the main window. It is reset in TearDown, which leaves view dangling from then on.
    std::unique_ptr<TMainForm> form;
    // Borrowed from form, never owned here.
    TimeDomainView* view = nullptr;
    // Temporary folder used both as ResultsDir and as the place the tests write PDFs and bitmaps.
    test::TempDir dir;

    void SetUp() override
    {
        // These program globals make up the report's header line: with these values the page shows
        // "QEN - QEN Analysis / 2.0.1".
        GlobalsTest::SetUp();
        ProgramName = "QEN";
        ProgramTitle = "QEN Analysis";
        ProgramVersion = "2.0.1";
        const fs::path programDir = test::SourceProgramDir();
        ProgramDir = programDir.string();
        ResultsDir = dir.str();
        CurrentDesktop = 1;
        SlotFile profile, common;
        // Both setting files come from the source tree. The standard profile goes to desktop 1,
        // the desktop selected just above.
        ASSERT_TRUE(ReadSlotFile((programDir / "QENstandard.qwd").string(), profile));
        ASSERT_TRUE(ReadSlotFile((programDir / "QENcommon.qwd").string(), common));
        DesktopSettings[1].FileValues() = profile.values;
        CommonSettings.FileValues() = common.values;

        // The window gets a fixed size and is shown, giving its charts the on-screen sizes that
        // the bitmap and clipboard tests compare files against.
        form = std::make_unique<TMainForm>();
        form->resize(1100, 760);
        form->show();
        view = form->timeView();
    }

    void TearDown() override
    {
        // The window is destroyed before the base class tears down, the reverse of the order SetUp
        // built things in.
        form.reset();
        GlobalsTest::TearDown();
    }

    // A generated recording of `seconds` with the file data the report shows.
    void ShowSynthetic(double seconds)
    {
        // After the data is filled, the file-info globals are set to the exact strings the first
        // test looks for in the PDF. Only then are the series loaded, shown and given the profile.
        test::FillSyntheticRecording(seconds);
        DisplayFileName = "subject-07.VOR";
        SampleCountText = "412";
        FileDateText = "03.11.2025";
        FileTimeText = "14:05:09";
        view->LoadResampledSeries();
        view->SetRecordingShown(true);
        view->ApplyProfile();
    }

    // Writes the report into the temporary folder and returns the path, ready for Info and Text.
    QString Pdf(const platform::ReportForm& f, const std::string& name)
    {
        const QString file = QString::fromStdString((dir.path() / name).string());
        platform::WriteReportPdf(f, file);
        return file;
    }
};

TEST_F(TimedReport, OnePageOnTheFormOfTheReportFormatWithHeaderChartsAndFileInfo)
{
    // The range runs from 12.5 to 420 on a 300-second record, with the clipped end at 300. The
    // page must show "12.500" and "300.000" and never "420.000".
    ShowSynthetic(300);
    TimeRange.RangeStart = 12.5;
    TimeRange.RangeEnd = 420; // past the record's end: the report prints the clipped end
    TimeRange.RangeEndClipped = 300;
    struct Case {
        int32_t reportFormat;
        double width, height; // points
    };
    // Format 0 is A4 and format 1 is Letter. Format 7 is expected to come out on the Letter page
    // size as well.
    const Case cases[] = {{0, 595.3, 841.9}, {1, 612, 792}, {7, 612, 792}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportFormat);
        // Each format gets a fresh form.
        const platform::ReportForm report = TimedQRForm(*view, c.reportFormat);
        EXPECT_EQ(report.caption, "Time Diagram");

        // Everything lies inside the margins at (nearly) full size: the
        // Letter twin is laid out for its shorter page, not shrunk onto it.
        const platform::ReportRenderer renderer(report);
        const auto& layout = renderer.Layout();
        EXPECT_EQ(renderer.PageCount(), 1);
        // A scale above 0.985 allows at most about 1.5% shrinking to fit the page.
        EXPECT_GT(layout.scale, 0.985);
        // Map turns the content rectangle into page coordinates. The 0.01 tolerance absorbs
        // floating-point rounding at the margins.
        const QRectF placed = layout.Map(layout.content);
        EXPECT_LE(placed.bottom(), layout.printable.bottom() + 0.01);
        EXPECT_GE(placed.top(), layout.printable.top() - 0.01);

        const QString pdf = Pdf(report, "report-" + std::to_string(c.reportFormat) + ".pdf");
        const test::PdfInfo info = Info(pdf);
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.width, c.width, 0.5);
        EXPECT_NEAR(info.height, c.height, 0.5);

        const QString text = Text(pdf);
        for (const QString& expected :
             {QStringLiteral("QEN - QEN Analysis / 2.0.1"), QStringLiteral("quilmeria"),
              QStringLiteral("Time Diagram"), QStringLiteral("subject-07.VOR"),
              QStringLiteral("File Info"), QStringLiteral("Size"), QStringLiteral("412"),
              QStringLiteral("smpl."), QStringLiteral("Created -"), QStringLiteral("Date"),
              QStringLiteral("03.11.2025"), QStringLiteral("Time"), QStringLiteral("14:05:09"),
              QStringLiteral("Duration"), QStringLiteral("300.000"), QStringLiteral("Page"),
              QStringLiteral("Zoom"), QStringLiteral("from"), QStringLiteral("12.500"),
              QStringLiteral("to"),
              // the charts, drawn as vectors, keep their texts
              QStringLiteral("RR Interval (ms)"), QStringLiteral("Blood Pressure (mmHg)"),
              QStringLiteral("SBP"), QStringLiteral("PP")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                                 << text.toStdString();
        // The blanks around the slash are optional, because the extracted text may or may not keep
        // them.
        EXPECT_TRUE(text.contains(QRegularExpression("Page .*1 ?/ ?1"))) << "page of pages";
        EXPECT_FALSE(text.contains("420.000")) << "the range end is clipped to the record";
        // Cloned series get names ending in "copy" but keep their titles, as the ChartCopy test
        // checks, so the word must not reach the printed legend.
        EXPECT_FALSE(text.contains("copy")) << "copied series keep their legend titles";
        // Only the first eight characters of the current date-time text are compared with the
        // page, not the whole string.
        EXPECT_TRUE(
            text.contains(platform::ReportDateTimeText(QDateTime::currentDateTime()).left(8)))
            << "date of printing";
    }
}

TEST_F(TimedReport, ValuesAreFixedWithThreeDecimalsAndThePageIsTheRRIChartsPage)
{
    // With 50 points per page, 600 samples make 600 / 50 = 12 pages. Both charts are put on page
    // 3, so the report must print "3 / 12".
    ShowSynthetic(300); // 600 samples
    view->Chart1->SetPointsPerPage(50);
    view->Chart4->SetPointsPerPage(50);
    view->Chart1->SetPage(3);
    view->Chart4->SetPage(3);
    view->Redraw();
    TimeRange.RangeStart = 50;
    TimeRange.RangeEndClipped = 74.75;
    // The duration is rounded to three decimals and right-aligned in ten characters: 1234.5678
    // gives "  1234.568", and 50 gives "    50.000".
    TimeRange.RecordDuration = 1234.5678;
    const platform::ReportForm report = TimedQRForm(*view, 0);
    std::vector<QString> labels;
    // get_if skips chart elements and collects only label texts.
    for (const auto& e : report.elements)
        if (const auto* l = std::get_if<platform::ReportLabel>(&e.item))
            labels.push_back(l->text);
    auto has = [&](const QString& t) {
        return std::find(labels.begin(), labels.end(), t) != labels.end();
    };
    EXPECT_TRUE(has("  1234.568"));
    EXPECT_TRUE(has("    50.000"));
    EXPECT_TRUE(has("    74.750"));
    EXPECT_TRUE(has("3 / 12"));
    const QString text = Text(Pdf(report, "paged.pdf"));
    EXPECT_TRUE(text.contains(QRegularExpression("3 ?/ ?12")));
}

TEST_F(TimedReport, ChartCopiesShowWhatTheScreenShowsAndGoWithTheReport)
{
    ShowSynthetic(240);
    // Zooms the pressure chart to the lower-right quarter of its plot and hides one series, so the
    // copies must carry both the zoom and the visibility.
    view->Chart4->ZoomToPixelRect(
        QRect(view->Chart4->PlotRect().center(), view->Chart4->PlotRect().bottomRight()));
    view->Series6->SetVisible(false); // DBP unticked in the legend
    view->Redraw();

    // The inner block scopes the report, so its chart copies can be counted while it lives and
    // again after it is destroyed.
    const int before = LooseCharts();
    {
        for (Chart* screen : {view->Chart1, view->Chart4}) {
            SCOPED_TRACE(screen->objectName().toStdString());
            const QSize size(640, 348);
            auto draw = [&](const platform::ReportDrawFunction& f) {
                QImage image(size, QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter p(&image);
                f(p, QRectF(QPointF(0, 0), QSizeF(size)));
                return image;
            };
            // Both images use the same 640 by 348 white canvas. Equal pixels mean the copy's draw
            // function paints exactly what the screen chart's own Render paints.
            const QImage copied = draw(ReportChartCopy(QRectF(), *screen).draw);
            const QImage direct = draw([&](QPainter& p, const QRectF& r) { screen->Render(p, r); });
            EXPECT_EQ(copied, direct);
        }
        const platform::ReportForm report = TimedQRForm(*view, 1);
        // Three parentless charts: the logo strip and one copy of each chart.
        EXPECT_EQ(LooseCharts(), before + 3) << "logo strip and two charts";
    }
    EXPECT_EQ(LooseCharts(), before) << "the copies are freed with the report";
    // The copies have their own series: the screen chart still holds its four.
    EXPECT_EQ(view->Chart4->SeriesCount(), 4) << "the screen chart keeps its own series";
}

TEST_F(TimedReport, BannerPartsStandApartOnBothEditions)
{
    ShowSynthetic(300);
    // Runs through both build flavours and both paper formats. For each, the page-head rectangles
    // of the program line, the maker label and the logo chart are found.
    for (char flavour : {'c', 'h'}) {
        SCOPED_TRACE(flavour);
        ApplyBuildFlavour(flavour); // the QZ title is the longest
        ProgramVersion = "Ver. 1.0";
        for (int format : {0, 1}) {
            const platform::ReportForm f = TimedQRForm(*view, format);
            const platform::ReportRenderer r(f);
            QRectF program, maker, logo;
            // An index loop is used because ElementRect takes the element's position in the form.
            for (size_t i = 0; i < f.elements.size(); ++i) {
                if (f.elements[i].band != platform::ReportBand::PageHead)
                    continue;
                if (const auto* l = std::get_if<platform::ReportLabel>(&f.elements[i].item)) {
                    if (l->text == ReportProgramLine())
                        program = r.ElementRect(i);
                    if (l->text == "quilmeria")
                        maker = r.ElementRect(i);
                } else if (const auto* c = std::get_if<platform::ReportChart>(&f.elements[i].item);
                           c && c->box == Banner().logo) {
                    logo = r.ElementRect(i);
                }
            }
            // All three parts must be found. An empty rectangle never intersects anything, so a
            // missing part would otherwise pass the overlap checks.
            ASSERT_FALSE(program.isEmpty());
            ASSERT_FALSE(maker.isEmpty());
            ASSERT_FALSE(logo.isEmpty());
            EXPECT_FALSE(program.intersects(maker));
            EXPECT_FALSE(program.intersects(logo));
            EXPECT_FALSE(logo.intersects(maker));
            for (const QRectF& part : {program, maker, logo})
                EXPECT_TRUE(BannerRect.contains(part));

            // On the page: no red of the logo curve behind the program line.
            QImage page(r.Layout().pageSize.toSize(), QImage::Format_RGB32);
            // 3780 dots per metre is about 96 dots per inch (3780 / 39.37).
            page.setDotsPerMeterX(3780);
            page.setDotsPerMeterY(3780);
            page.fill(Qt::white);
            {
                QPainter p(&page);
                r.PaintPage(p, 0);
            }
            // Maps the program line into page pixels. toAlignedRect rounds outward, so the scan
            // covers every pixel the text could touch.
            const QRect text = r.Layout().Map(program).toAlignedRect();
            int red = 0;
            for (int y = text.top(); y <= text.bottom(); ++y)
                for (int x = text.left(); x <= text.right(); ++x) {
                    const QColor c = page.pixelColor(x, y);
                    // A pixel counts as red only when red is above 150 and green and blue are both
                    // below 90. Black or grey text never qualifies.
                    red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
                }
            EXPECT_EQ(red, 0);
        }
    }
    // The loop left flavour 'h' in effect; this puts 'c' back.
    ApplyBuildFlavour('c');
}

TEST_F(TimedReport, LegendsArePrintedWithoutCheckBoxes)
{
    ShowSynthetic(300);
    // The screen chart starts with legend check boxes on.
    ASSERT_TRUE(view->Chart4->LegendCheckBoxes());
    auto draw = [](Chart& chart) {
        QImage image(640, 344, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        chart.Render(p, QRectF(0, 0, 640, 344));
        return image;
    };
    const QImage withBoxes = draw(*view->Chart4);
    // Rendering with the boxes switched off must give the same pixels as rendering with them on,
    // which shows that Render never draws them. The setting is restored right after.
    view->Chart4->SetLegendCheckBoxes(false);
    const QImage without = draw(*view->Chart4);
    view->Chart4->SetLegendCheckBoxes(true);
    EXPECT_EQ(withBoxes, without);
    // On screen the boxes stay.
    EXPECT_TRUE(view->Chart4->LegendCheckBoxes());
    // The legend item still has a rectangle on screen.
    EXPECT_FALSE(view->Chart4->LegendItemRect(*view->Series4).isEmpty());
}

TEST(ChartCopy, CloneSeriesToChartCopiesEverySeriesInOrder)
{
    // The source mixes four series kinds and two value axes. The last series is both hidden and
    // left out of the legend, so the copy must keep those flags too.
    Chart source;
    auto& line = source.AddSeries(SeriesKind::Line, "Line");
    const std::vector<double> x{1, 2, 3}, y{10, 20, 15};
    line.SetData(x, y);
    line.SetColor(Qt::red);
    line.SetPenWidth(3);
    auto& bars = source.AddSeries(SeriesKind::Bar, "Bars", ChartAxisId::Right);
    bars.SetData(x, y);
    bars.SetBarWidth(0.5);
    auto& errors = source.AddSeries(SeriesKind::ErrorBar, "Errors");
    errors.SetData(x, y);
    errors.SetErrors(std::vector<double>{1, 2, 3});
    auto& hidden = source.AddSeries(SeriesKind::FastLine, "Hidden");
    hidden.SetVisible(false);
    hidden.SetShowInLegend(false);
    source.SetAxisLimits(ChartAxisId::Left, -5, 50, 5);
    source.SetAxisTitle(ChartAxisId::Bottom, "Time (s)");

    Chart target;
    // AssignSettings runs before the series are cloned. Between them the two calls carry over the
    // fixed left-axis limits and increment and the bottom-axis title checked after the loop.
    target.AssignSettings(source);
    platform::CloneSeriesToChart(target, source);
    ASSERT_EQ(target.SeriesCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& s = source.Series(i);
        const auto& c = target.Series(i);
        SCOPED_TRACE(s.Name().toStdString());
        // Names gain a "copy" suffix while titles stay the same, so legends read as on screen.
        EXPECT_EQ(c.Name(), s.Name() + "copy");
        EXPECT_EQ(c.Title(), s.Title()) << "the legend shows what the screen shows";
        EXPECT_EQ(c.Kind(), s.Kind());
        EXPECT_EQ(c.ValueAxis(), s.ValueAxis());
        EXPECT_EQ(c.Visible(), s.Visible());
        EXPECT_EQ(c.ShowInLegend(), s.ShowInLegend());
        EXPECT_EQ(c.Color(), s.Color());
        EXPECT_EQ(c.PenWidth(), s.PenWidth());
        ASSERT_EQ(c.Count(), s.Count());
        for (int k = 0; k < s.Count(); ++k) {
            EXPECT_EQ(c.XValue(k), s.XValue(k));
            EXPECT_EQ(c.YValue(k), s.YValue(k));
        }
    }
    EXPECT_FALSE(target.AxisAutomatic(ChartAxisId::Left));
    EXPECT_EQ(target.AxisIncrement(ChartAxisId::Left), 5);
    EXPECT_EQ(target.AxisTitle(ChartAxisId::Bottom), "Time (s)");

    // The copies are the target's own: changing them leaves the source alone.
    target.Series(0).Clear();
    EXPECT_EQ(source.Series(0).Count(), 3);
    EXPECT_EQ(source.SeriesCount(), 4);

    Chart empty, into;
    // Cloning from a chart with no series adds nothing.
    platform::CloneSeriesToChart(into, empty);
    EXPECT_EQ(into.SeriesCount(), 0);
}

TEST_F(TimedReport, PrintAndPreviewGoThroughTheReportLayer)
{
    ShowSynthetic(120);
    platform::TestPlatform tp;
    TimedQR commands(*view);

    const QString printed = QString::fromStdString((dir.path() / "printed.pdf").string());
    {
        // The printer helper is scoped, so it is destroyed before the file is checked.
        PrinterToFile printer(printed);
        // ReportFormat 1 selects Letter, hence the 792-point page height checked below.
        ReportFormat = 1;
        const int loose = LooseCharts();
        EXPECT_TRUE(commands.SbPrintClick());
        // Printing builds a report with chart copies; none may remain once the command returns.
        EXPECT_EQ(LooseCharts(), loose) << "the report's charts are freed after printing";
    }
    ASSERT_TRUE(fs::exists(printed.toStdString()));
    EXPECT_EQ(Info(printed).pages, 1);
    EXPECT_NEAR(Info(printed).height, 792, 0.5);
    EXPECT_TRUE(Text(printed).contains("Time Diagram"));

    ReportFormat = 0;
    int pages = -1;
    bool busyWhileShown = false, secondPreviewRefused = false;
    // The scripted dialog handler runs while the preview is open. It records the busy flag, checks
    // the title and modality, tries a second preview, which must be refused, and counts the
    // preview's pages. It then rejects the dialog to close it.
    tp.dialogs.Then([&](QDialog& d) {
        busyWhileShown = commands.PreviewBusy();
        EXPECT_EQ(d.windowTitle(), "Time Diagram");
        EXPECT_NE(d.windowModality(), Qt::NonModal);
        secondPreviewRefused = !commands.sbPreviewClick();
        if (auto* preview = d.findChild<QPrintPreviewWidget*>()) {
            preview->updatePreview();
            pages = preview->pageCount();
        }
        return int(QDialog::Rejected);
    });
    const int before = LooseCharts();
    EXPECT_TRUE(commands.sbPreviewClick());
    EXPECT_TRUE(busyWhileShown);
    EXPECT_TRUE(secondPreviewRefused);
    // Busy is cleared once the dialog returns.
    EXPECT_FALSE(commands.PreviewBusy());
    EXPECT_EQ(pages, 1);
    // Only one dialog was shown, because the refused second click opened none.
    EXPECT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(LooseCharts(), before);
    // No message box appeared in either path.
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(TimedReport, BitmapOfEachChartHasItsOnScreenSize)
{
    ShowSynthetic(200);
    platform::TestPlatform tp;
    TimedQR commands(*view);
    struct Case {
        const char* name;
        void (TimedQR::*command)();
        Chart* chart;
    };
    // Each case pairs a save command with the chart it must write.
    const Case cases[] = {{"rri.bmp", &TimedQR::SaveAsBMP1Click, view->Chart1},
                          {"bp.bmp", &TimedQR::SaveAsBMP2Click, view->Chart4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = (dir.path() / c.name).string();
        // The file dialog is scripted to answer with the target path. The dialog request is then
        // checked for its kind, title, filter, default suffix and starting folder.
        tp.files.Pick(QString::fromStdString(target));
        const int redraws = view->RedrawCount();
        (commands.*c.command)();
        ASSERT_FALSE(tp.files.asked.empty());
        const platform::FileDialogRequest& asked = tp.files.asked.back().second;
        EXPECT_EQ(tp.files.asked.back().first, platform::ScriptedFileDialogs::Kind::Save);
        EXPECT_EQ(asked.title, "Save to Bitmap");
        EXPECT_EQ(asked.filters, QStringList{"Bitmap Files (*.bmp)"});
        EXPECT_EQ(asked.defaultSuffix, "BMP");
        EXPECT_EQ(asked.initialDir.toStdString(), ResultsDir);

        // "BM" is the BMP file signature, so this checks the bytes on disk before Qt decodes them.
        EXPECT_EQ(test::ReadWholeFile(target).substr(0, 2), "BM");
        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString(target), "BMP"));
        // The bitmap has the widget's own size. The width check guards against a match between two
        // tiny sizes.
        EXPECT_EQ(image.size(), c.chart->size());
        EXPECT_GT(c.chart->width(), 300);
        EXPECT_GT(view->RedrawCount(), redraws) << "both charts repainted";
    }
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(TimedReport, ClipboardHoldsEachChartInItsProportions)
{
    ShowSynthetic(200);
    TimedQR commands(*view);
    struct Case {
        void (TimedQR::*command)();
        Chart* chart;
    };
    for (const Case& c : {Case{&TimedQR::CopytoClipboard1Click, view->Chart1},
                          Case{&TimedQR::CopytoClipboard2Click, view->Chart4}}) {
        SCOPED_TRACE(c.chart->objectName().toStdString());
        // Clearing first ensures any image found was put there by this command, not by the
        // previous case.
        QGuiApplication::clipboard()->clear();
        (commands.*c.command)();
        const QImage image = QGuiApplication::clipboard()->image();
        ASSERT_FALSE(image.isNull());
        // Aspect ratio and exact size are both checked. For a 1:1 copy the ratio must match within
        // 0.01.
        EXPECT_NEAR(double(image.width()) / image.height(),
                    double(c.chart->width()) / c.chart->height(), 0.01);
        EXPECT_EQ(image.size(), c.chart->size());
    }
}

TEST_F(TimedReport, CancelledOrUnwritableSaveLeavesNoFile)
{
    ShowSynthetic(100);
    platform::TestPlatform tp;
    TimedQR commands(*view);

    // A cancelled dialog must write nothing, show no message and cause no redraw.
    tp.files.Cancel();
    const int redraws = view->RedrawCount();
    commands.SaveAsBMP1Click();
    EXPECT_TRUE(FilesIn(dir.path()).empty());
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_EQ(view->RedrawCount(), redraws) << "cancel does nothing";

    // A folder named taken.bmp blocks writing a file of that name. A path inside a folder that
    // does not exist cannot be written either.
    fs::create_directory(dir.path() / "taken.bmp");
    const std::string missingFolder = (dir.path() / "no-such-folder" / "rri.bmp").string();
    const std::string isAFolder = (dir.path() / "taken.bmp").string();
    for (const std::string& target : {missingFolder, isAFolder}) {
        SCOPED_TRACE(target);
        tp.prompts.shown.clear();
        tp.files.Pick(QString::fromStdString(target));
        commands.SaveAsBMP2Click();
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.kind, platform::MsgKind::Error);
        const QString& text = tp.prompts.shown[0].request.text;
        // The message starts with the fixed text and a CRLF, and names the target path exactly
        // once.
        EXPECT_TRUE(text.startsWith("The file cannot be written:\r\n")) << text.toStdString();
        EXPECT_EQ(text.count(QString::fromStdString(target)), 1) << text.toStdString();
        // The only entry is the blocking folder, and it stays empty.
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"taken.bmp"});
        EXPECT_TRUE(fs::is_empty(dir.path() / "taken.bmp"));
    }
}

// The example recording loaded as the program loads it; with
// QEN_REPORT_EXAMPLE_DIR set (scripts/report-example) the PDFs go there.
TEST_F(TimedReport, ExampleRecordingReport)
{
    const fs::path samples = test::SourceProgramDir() / "QENsamples";
    LoadRequest request;
    request.vorFileName = (samples / "QEN-Quilmeria_example.VOR").string();
    request.eventMarkerFileName = (samples / "QEN-Quilmeria_example.ema").string();
    // The event-marker file is optional; the request only records whether it exists.
    request.eventMarkerFileExists = fs::exists(request.eventMarkerFileName);
    LoadResult loaded = LoadRecording(request);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    CommitRecording(loaded.recording);
    // Fills the sample count, date and time globals from the loaded data file, as the report
    // prints them.
    ASSERT_TRUE(GetFileInfo(DataFileName, SampleCountText, FileDateText, FileTimeText));
    view->LoadResampledSeries();
    for (Chart* c : {view->Chart1, view->Chart4}) {
        c->SetTitle(QString::fromStdString("Data File: " + DisplayFileName));
        c->SetTitleVisible(true);
    }
    // As the main window does: the range is published after every redraw.
    QObject::connect(view, &TimeDomainView::Redrawn, view, [] { PublishRange({}); });
    view->SetRecordingShown(true);
    view->ApplyProfile();
    // The whole record is shown, so the clipped end equals the record's duration.
    EXPECT_EQ(TimeRange.RangeEndClipped, TimeRange.RecordDuration);

    const QByteArray outDir = qgetenv("QEN_REPORT_EXAMPLE_DIR");
    // When the variable is unset or empty, the PDFs go to the temporary folder.
    const fs::path out = outDir.isEmpty() ? dir.path() : fs::path(outDir.toStdString());
    for (auto [format, name] :
         {std::pair{0, "time-diagram-A4.pdf"}, std::pair{1, "time-diagram-Letter.pdf"}}) {
        SCOPED_TRACE(name);
        const QString pdf = QString::fromStdString((out / name).string());
        platform::WriteReportPdf(TimedQRForm(*view, format), pdf);
        EXPECT_EQ(Info(pdf).pages, 1);
        const QString text = Text(pdf);
        EXPECT_TRUE(text.contains("QEN-Quilmeria_example.VOR"));
        EXPECT_TRUE(text.contains(Fixed(TimeRange.RecordDuration)));
        // The sample count is printed followed by " smpl.".
        EXPECT_TRUE(text.contains(QString::fromStdString(SampleCountText) + " smpl."));
    }
}

} // namespace
} // namespace qen
