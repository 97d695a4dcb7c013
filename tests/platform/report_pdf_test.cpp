// ctest-labels: report
// The report layer rendered to PDF and read back with poppler's tools:
// paper, page count, where texts land, tables running on over pages, and
// failures that leave no file behind.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "ReportSample.h"
#include "platform/ReportOutput.h"
#include "support/PdfTools.h"
#include "support/TestEnv.h"

using namespace qen::platform;
using qen::test::SampleFigures;
using qen::test::SampleReport;
using qen::test::SampleRowName;
namespace fs = std::filesystem;

namespace
{

// Page count and page size are read through the shared PDF helper. Sizes come back in points, as
// the checks below compare them.
qen::test::PdfInfo Info(const std::string& pdf)
{
    return qen::test::ReadPdfInfo(QString::fromStdString(pdf));
}

// The page's text is extracted with its layout kept and limited to that one page, so a search for
// a row name sees only the rows printed there.
QString PageText(const std::string& pdf, int page)
{
    const QString p = QString::number(page);
    return qen::test::RunTool("pdftotext",
                              {"-layout", "-f", p, "-l", p, QString::fromStdString(pdf), "-"});
}

struct Word {
    QString text;
    // Top-left origin with y growing downward, as pdftotext gives it, so top() is yMin.
    QRectF box; // points
};

// pdftotext is run with -bbox on one page, and each word element is parsed into its text and box.
// Text is taken as it appears between the tags, with no unescaping.
std::vector<Word> PageWords(const std::string& pdf, int page)
{
    const QString p = QString::number(page);
    const std::string html = qen::test::RunTool("pdftotext", {"-bbox", "-f", p, "-l", p,
                                                              QString::fromStdString(pdf), "-"})
                                 .toStdString();
    // The pattern expects the four coordinates in exactly this attribute order.
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
         it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        // QString reads numbers with a point whatever the process locale.
        auto num = [&](int i) { return QString::fromStdString(m[i]).toDouble(); };
        const double x0 = num(1), y0 = num(2), x1 = num(3), y1 = num(4);
        words.push_back({QString::fromStdString(m[5]), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return words;
}

// Returns the first word equal to text, or null if there is none. Words are split at blanks, so
// callers look up single words such as "Sample".
const Word* Find(const std::vector<Word>& words, const QString& text)
{
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// A fixed print time makes the date stamp in the head or foot predictable.
const QDateTime kPrintTime(QDate(2026, 3, 7), QTime(14, 35, 9));

// Form pixels are 1/96 inch and PDF points 1/72 inch, so 1 px = 0.75 pt and 1 mm ≈ 2.835 pt.
constexpr double kPtPerPx = 72.0 / 96.0;
constexpr double kPtPerMm = 72.0 / 25.4;

// Rows of the sample table on each page, worked out from its figures.
std::vector<std::pair<int, int>> ExpectedRowsPerPage()
{
    using F = SampleFigures;
    // The head takes one row plus the rule under it. The first page's room is counted from
    // tableTop and later pages from tableContinuedTop, with whole rows only.
    const double head = F::rowHeight + F::headRule;
    const int first = int((F::tableBottom - F::tableTop - head) / F::rowHeight);
    const int later = int((F::tableBottom - F::tableContinuedTop - head) / F::rowHeight);
    std::vector<std::pair<int, int>> pages;
    // The result holds 1-based inclusive row ranges, with the last one clipped to rowCount. For
    // example, 40 rows with 15 on the first page and 20 on later pages give 1-15, 16-35 and 36-40.
    int next = 1;
    for (int page = 0; next <= F::rowCount; ++page) {
        const int n = page == 0 ? first : later;
        pages.push_back({next, std::min(F::rowCount, next + n - 1)});
        next += n;
    }
    return pages;
}

struct PaperCase {
    const char* name;
    ReportPaper paper;
    double widthMm, heightMm;
};

// Paper sizes are in millimetres, converted with kPtPerMm to compare against the PDF's page size.
const PaperCase kPapers[] = {
    {"A4", ReportPaper::A4, 210.0, 297.0},
    {"Letter", ReportPaper::Letter, 215.9, 279.4},
};

} // namespace

TEST(ReportPdf, SampleFormOnA4AndLetter)
{
    const auto expectedPages = ExpectedRowsPerPage();
    // The page loop below checks three pages, so the form must need exactly three.
    ASSERT_EQ(expectedPages.size(), 3u); // the sample is meant to need three pages

    qen::test::TempDir dir;
    // When QEN_REPORT_SAMPLE_DIR is set, the PDFs are written there for inspection instead of to
    // the temporary folder.
    const char* keep = std::getenv("QEN_REPORT_SAMPLE_DIR");
    for (const PaperCase& c : kPapers) {
        SCOPED_TRACE(c.name);
        const std::string pdf =
            (keep ? fs::path(keep) : dir.path()) / (std::string("sample-") + c.name + ".pdf");
        std::vector<QRectF> chartRects;
        ReportRenderOptions options;
        options.printTime = kPrintTime;
        // The draw callback records each rectangle it is given, then writes a marker word. The
        // text extraction can find that word, which shows on which page the chart was drawn.
        const ReportForm form = SampleReport(c.paper, [&](QPainter& p, const QRectF& r) {
            chartRects.push_back(r);
            qen::test::SampleChart(p, r);
            p.setPen(Qt::darkGreen);
            p.drawText(QPointF(r.left() + 20, r.top() + 40), QStringLiteral("chartmark"));
        });
        WriteReportPdf(form, QString::fromStdString(pdf), options);

        const qen::test::PdfInfo info = Info(pdf);
        EXPECT_EQ(info.pages, 3);
        // Half a point of slack is allowed; A4's 210 mm is about 595.3 pt.
        EXPECT_NEAR(info.width, c.widthMm * kPtPerMm, 0.5);
        EXPECT_NEAR(info.height, c.heightMm * kPtPerMm, 0.5);

        ASSERT_EQ(chartRects.size(), 1u) << "the chart belongs to the first page only";
        EXPECT_EQ(chartRects[0], QRectF(SampleFigures::chartLeft, SampleFigures::chartTop,
                                        SampleFigures::chartWidth, SampleFigures::chartHeight));

        // The expected stamp comes from the same formatter the renderer uses, so its exact format
        // is not fixed here.
        const QString stamp = ReportDateTimeText(kPrintTime);
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const QString text = PageText(pdf, page);
            // Head and foot on every page.
            EXPECT_TRUE(text.contains("QEN - Analysis / 1.0.0"));
            EXPECT_TRUE(text.contains("quilmeria"));
            EXPECT_TRUE(text.contains("Sample Report"));
            EXPECT_TRUE(text.contains("recording.VOR"));
            EXPECT_TRUE(text.contains(stamp)) << stamp.toStdString();
            // The table's head is repeated.
            EXPECT_TRUE(text.contains("Std.Dev."));
            // The marker word and the Duration label belong to the first page only.
            EXPECT_EQ(text.contains("chartmark"), page == 1);
            EXPECT_EQ(text.contains("Duration"), page == 1);

            // Exactly the rows of this page, in order.
            const auto [first, last] = expectedPages[page - 1];
            int previous = -1;
            // Rows of this page must appear at rising text positions; all other rows must be
            // absent.
            for (int row = 1; row <= SampleFigures::rowCount; ++row) {
                const int at = text.indexOf(SampleRowName(row));
                if (row >= first && row <= last) {
                    EXPECT_GT(at, previous) << SampleRowName(row).toStdString();
                    previous = at;
                } else {
                    EXPECT_LT(at, 0) << SampleRowName(row).toStdString();
                }
            }
        }
        // 1234.500 is a figure that must print on the first page.
        EXPECT_TRUE(PageText(pdf, 1).contains("1234.500"));
        EXPECT_TRUE(PageText(pdf, 3).contains("6000.000")); // the last row's time
    }
}

TEST(ReportPdf, EverythingLiesInsideTheMarginsOfEitherPaper)
{
    qen::test::TempDir dir;
    for (const PaperCase& c : kPapers) {
        SCOPED_TRACE(c.name);
        const std::string pdf = dir.str() + "/margins.pdf";
        WriteReportPdf(SampleReport(c.paper), QString::fromStdString(pdf));
        const ReportMargins m;
        // The default margins in millimetres, converted into the printable rectangle in points.
        const QRectF printable(m.left * kPtPerMm, m.top * kPtPerMm,
                               (c.widthMm - m.left - m.right) * kPtPerMm,
                               (c.heightMm - m.top - m.bottom) * kPtPerMm);
        for (int page = 1; page <= 3; ++page) {
            const auto words = PageWords(pdf, page);
            ASSERT_FALSE(words.empty());
            // Half a point of slack covers rounding in the extracted boxes.
            for (const Word& w : words)
                EXPECT_TRUE(printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box))
                    << page << " " << w.text.toStdString();
        }
    }
}

TEST(ReportPdf, FormPixelsLandWhereTheLayoutPutsThem)
{
    using F = SampleFigures;
    qen::test::TempDir dir;
    for (const PaperCase& c : kPapers) {
        SCOPED_TRACE(c.name);
        // Independent figure of the fit: the content (the sample's frame, half
        // a pen outside it) against the paper less its margins.
        const ReportMargins m;
        // 96 px per inch over 25.4 mm per inch gives about 3.78 px per mm.
        const double mmPx = 96.0 / 25.4;
        const QRectF printable(m.left * mmPx, m.top * mmPx, (c.widthMm - m.left - m.right) * mmPx,
                               (c.heightMm - m.top - m.bottom) * mmPx);
        // The content is the frame plus half a pen width on each side. Uniting it with the
        // printable area means content that already fits gives scale 1 and no shift.
        const QRectF content = QRectF(QPointF(F::frameLeft - 0.5, F::frameTop - 0.5),
                                      QPointF(F::frameRight + 0.5, F::frameBottom + 0.5))
                                   .united(printable);
        // The scale only ever shrinks: it is the smallest of 1 and the width and height ratios.
        const double s = std::min(
            {1.0, printable.width() / content.width(), printable.height() / content.height()});
        // x0 centres the scaled content across the printable width, and y0 pins its top to the
        // printable top. When the content equals the printable area, s is 1 and x0 and y0 are both
        // 0.
        const double x0 =
            printable.left() - content.left() * s + (printable.width() - content.width() * s) / 2;
        const double y0 = printable.top() - content.top() * s;

        const std::string pdf = dir.str() + "/place.pdf";
        const ReportForm form = SampleReport(c.paper);
        const ReportRenderer renderer(form);
        // The renderer's scale must match this figure, worked out on its own from the same margins
        // and frame.
        EXPECT_NEAR(renderer.Layout().scale, s, 1e-9);
        if (c.paper == ReportPaper::A4) {
            EXPECT_EQ(renderer.Layout().scale, 1.0); // the sample fits A4 as laid out
            EXPECT_NEAR(renderer.Layout().offset.x(), 0.0, 1e-9);
        } else {
            EXPECT_LT(renderer.Layout().scale, 0.95); // Letter is shorter: shrunk to fit
        }
        WriteReportPdf(form, QString::fromStdString(pdf));
        const auto words = PageWords(pdf, 1);
        const Word* title = Find(words, "Sample");
        ASSERT_TRUE(title);
        // Each expected position is the form coordinate times s, shifted by x0 or y0, then turned
        // from pixels into points. The 1.5 pt tolerance absorbs font metrics.
        EXPECT_NEAR(title->box.left(), (x0 + F::titleLeft * s) * kPtPerPx, 1.5);
        // Below the top of the label's line, within a line's height.
        EXPECT_GT(title->box.top(), (y0 + F::titleTop * s) * kPtPerPx - 0.5);
        // 19 form pixels are allowed for the height of the title's line.
        EXPECT_LT(title->box.top(), (y0 + (F::titleTop + 19) * s) * kPtPerPx);
        // The right-aligned file name ends at its box's right edge.
        const Word* file = Find(words, "recording.VOR");
        ASSERT_TRUE(file);
        // 724 is the form's right edge of the file-name box, scaled and shifted like every other
        // form coordinate.
        EXPECT_NEAR(file->box.right(), (x0 + 724 * s) * kPtPerPx, 1.5);
        // The centred logo word sits around its box's centre.
        const Word* logo = Find(words, "quilmeria");
        ASSERT_TRUE(logo);
        // 541 + 165 / 2 is the centre of the logo box in form pixels.
        EXPECT_NEAR(logo->box.center().x(), (x0 + (541 + 165 / 2.0) * s) * kPtPerPx, 1.5);
    }
}

TEST(ReportPdf, MillimetreFormsMapOntoThePage)
{
    ReportForm form;
    // In a millimetre form, coordinates reach the page as millimetres at scale 1: 22 mm becomes
    // about 62.4 pt.
    form.unit = ReportUnit::Millimetre;
    form.margins = {18.0, 15.0, 20.0, 21.5};
    form.Add(ReportLabel{"Segmented", QRectF(22.0, 35.3, 0, 0),
                         ReportFont::Points("Arial", 14, true, true)});
    form.Add(
        ReportShape{ReportShapeKind::HorizontalLine, QRectF(21.7, 273.8, 160.0, 0), 4, Qt::red});
    const ReportRenderer renderer(form);
    EXPECT_EQ(renderer.Layout().scale, 1.0);

    qen::test::TempDir dir;
    const std::string pdf = dir.str() + "/mm.pdf";
    WriteReportPdf(form, QString::fromStdString(pdf));
    const auto words = PageWords(pdf, 1);
    const Word* w = Find(words, "Segmented");
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->box.left(), 22.0 * kPtPerMm, 1.5);
    EXPECT_GT(w->box.top(), 35.3 * kPtPerMm - 0.5);
    // A 14 pt line is about 4.9 mm tall, so a 6 mm allowance covers the word's top.
    EXPECT_LT(w->box.top(), (35.3 + 6) * kPtPerMm);
}

TEST(ReportPdf, PaperFollowsTheReportFormat)
{
    // Format 0 picks A4. Every other value tried, negative and out of range included, gives
    // Letter.
    const std::pair<int32_t, ReportPaper> cases[] = {{0, ReportPaper::A4},
                                                     {1, ReportPaper::Letter},
                                                     {2, ReportPaper::Letter},
                                                     {-1, ReportPaper::Letter},
                                                     {255, ReportPaper::Letter}};
    for (const auto& [format, paper] : cases) {
        SCOPED_TRACE(format);
        EXPECT_EQ(PaperForReportFormat(format), paper);
    }
}

TEST(ReportPdf, UnwritableTargetsFailAndLeaveNothing)
{
    qen::test::TempDir dir;
    const ReportForm form = SampleReport(ReportPaper::A4);
    const fs::path folderTarget = dir.path() / "already-a-folder";
    fs::create_directory(folderTarget);
    const fs::path fileAsFolder = dir.path() / "plain-file";
    std::ofstream(fileAsFolder) << "x";

    // There are three unwritable targets: a path inside a missing folder, a path that is already a
    // folder, and a path under a plain file. Each must throw a ReportError whose message contains
    // the path.
    const fs::path targets[] = {dir.path() / "missing" / "report.pdf", folderTarget,
                                fileAsFolder / "report.pdf"};
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.string());
        try {
            WriteReportPdf(form, QString::fromStdString(target.string()));
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
        }
    }
    // After the failures, no folder has been created, the existing folder is still empty, and the
    // plain file keeps its content.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_TRUE(fs::is_directory(folderTarget));
    EXPECT_TRUE(fs::is_empty(folderTarget));
    EXPECT_EQ(qen::test::ReadWholeFile(fileAsFolder.string()), "x");
}

TEST(ReportPdf, AFailureWhileDrawingKeepsTheOldFile)
{
    qen::test::TempDir dir;
    const std::string target = dir.write("report.pdf", "previous report");
    // The draw callback throws partway through the write. The old content must survive, and
    // nothing else may remain in the folder.
    const ReportForm form = SampleReport(ReportPaper::Letter, [](QPainter&, const QRectF&) {
        throw std::runtime_error("the chart could not be drawn");
    });
    // The callback's runtime_error leaves WriteReportPdf as that same exception type.
    EXPECT_THROW(WriteReportPdf(form, QString::fromStdString(target)), std::runtime_error);
    EXPECT_EQ(qen::test::ReadWholeFile(target), "previous report");
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(ReportPdf, TablesWithoutRoomAreRefused)
{
    ReportForm form;
    ReportTable table;
    table.box = QRectF(82, 500, 600, 10); // lower than one row
    table.columns = {{82, 600, Qt::AlignLeft}};
    table.rowHeight = 16;
    table.rows = {{"a"}, {"b"}};
    form.Add(table);
    // A box 10 units tall under a row 16 units high, with no continuedTop set, is refused when the
    // renderer is built.
    EXPECT_THROW(ReportRenderer{form}, ReportError);

    // Room on further pages is enough.
    form.elements.clear();
    table.continuedTop = 100;
    form.Add(table);
    const ReportRenderer renderer(form);
    // Only the page count is checked here, not which rows land on which page.
    EXPECT_EQ(renderer.PageCount(), 2);

    // An empty table is one page, its head only.
    form.elements.clear();
    // Even in a box too low for one row, a table with no rows builds without throwing and gives a
    // single page.
    table.rows.clear();
    form.Add(table);
    EXPECT_EQ(ReportRenderer(form).PageCount(), 1);
}
