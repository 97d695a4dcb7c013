// ctest-labels: readable windows
// Every report with a long recording name, on A4 and Letter: the title, the
// name (whole, or shortened in its middle) and the analysed time range stand
// on the page, and none of them runs over another word.
#include <string>
#include <vector>

#include <QFile>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "state/Variable.h"
#include "support/LongNames.h"
#include "support/PdfTools.h"
#include "support/Recordings.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

using test::PdfPage;
using test::PdfWord;
using test::RecordingName;
using test::ShowsName;

// Words overlap when their boxes share more than a sliver.
bool Overlap(const QRectF& a, const QRectF& b)
{
    // Boxes that only touch, or overlap by less than half a unit through rounding, do not count as
    // overlapping.
    const QRectF common = a.intersected(b);
    return common.width() > 0.5 && common.height() > 0.5;
}

struct Report {
    std::string what;
    // When set, the name must be followed by "from X to Y s"; when clear, no such range may follow
    // it.
    bool timeRange; // a "from .. to .. s" after the name (a chart's title, a range line)
};

// The parameter is the length of the recording name.
class ReportFileNames : public test::WindowTest, public ::testing::WithParamInterface<size_t>
{
  protected:
    void SetUp() override
    {
        formSize = {1100, 800};
        WindowTest::SetUp();
    }

    // Prints with button b on both papers and checks each page.
    void PrintAndCheck(QToolButton* b, const Report& r, const QString& caption)
    {
        // Format 0 is A4 and 1 is Letter, as the trace labels show.
        for (int format : {0, 1}) {
            SCOPED_TRACE(r.what + (format == 0 ? " A4" : " Letter"));
            ReportFormat = format;
            // printed_ counts prints across the whole test so every PDF gets a new name, such as
            // report-1.pdf, then report-2.pdf.
            const QString pdf =
                QString::fromStdString(File("report-" + std::to_string(++printed_) + ".pdf"));
            {
                // The inner scope ends the PrinterToFile before its PDF is read.
                test::PrinterToFile printer(pdf);
                Click(b);
            }
            CheckPage(test::PdfWords(pdf), r, caption);
            // Only when this environment variable is set is each PDF copied there, named by name
            // length and print count, for example 74-3.pdf.
            if (const QByteArray keep = qgetenv("QEN_REPORT_EXAMPLE_DIR"); !keep.isEmpty())
                QFile::copy(pdf, QString::fromLocal8Bit(keep) +
                                     QStringLiteral("/%1-%2.pdf").arg(name_.size()).arg(printed_));
        }
    }

    void CheckPage(const PdfPage& page, const Report& r, const QString& caption)
    {
        ASSERT_FALSE(page.words.empty());
        const QString name = QString::fromStdString(name_);
        const QStringList captionWords = caption.split(' ');
        std::vector<size_t> mine; // the words that must stand clear
        bool titled = false, ranged = false;
        int names = 0;
        for (size_t i = 0; i < page.words.size(); ++i) {
            const std::vector<PdfWord>& w = page.words;
            // Only the first run of consecutive page words equal to the caption's words counts as
            // the title; "Segmented Statistics" needs two neighbouring words.
            if (i + captionWords.size() <= w.size() && !titled) {
                bool all = true;
                for (qsizetype k = 0; k < captionWords.size(); ++k)
                    all = all && w[i + size_t(k)].text == captionWords[k];
                if (all) {
                    titled = true;
                    for (qsizetype k = 0; k < captionWords.size(); ++k)
                        mine.push_back(i + size_t(k));
                }
            }
            // Each word that shows the name, whole or shortened, is counted and must stand clear.
            if (!ShowsName(w[i].text, name))
                continue;
            ++names;
            mine.push_back(i);
            // The time range after the name: whole, with its unit.
            static const QRegularExpression number(QStringLiteral("^-?[0-9]+([.][0-9]+)?$"));
            // The range counts only as exactly five words, such as "from 0 to 400 s", with plain
            // or decimal numbers; a name among the last five words cannot have one.
            if (i + 5 < w.size() && w[i + 1].text == "from" &&
                number.match(w[i + 2].text).hasMatch() && w[i + 3].text == "to" &&
                number.match(w[i + 4].text).hasMatch() && w[i + 5].text == "s") {
                ranged = true;
                for (size_t k = 1; k <= 5; ++k)
                    mine.push_back(i + k);
            }
        }
        EXPECT_TRUE(titled) << caption.toStdString();
        EXPECT_GE(names, 1) << "the recording's name";
        EXPECT_EQ(ranged, r.timeRange) << "the time range after the name";
        const QRectF sheet(QPointF(0, 0), page.size);
        // Every word claimed above must lie inside the sheet and overlap no other word on the
        // page, including other claimed words.
        for (size_t i : mine) {
            const PdfWord& w = page.words[i];
            EXPECT_TRUE(sheet.contains(w.box)) << w.text.toStdString() << " off the page";
            for (size_t j = 0; j < page.words.size(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(Overlap(w.box, page.words[j].box))
                        << w.text.toStdString() << " over " << page.words[j].text.toStdString();
                }
            }
        }
    }

    std::string name_;
    int printed_ = 0;
};

TEST_P(ReportFileNames, EveryReportShowsTitleNameAndTimeRange)
{
    // The generated name must have exactly the requested length.
    name_ = RecordingName(GetParam());
    ASSERT_EQ(name_.size(), GetParam());
    test::GeneratedRecording g;
    g.seconds = 400;
    LoadText(name_, test::RecordingText(g), 60);

    // The main window's time diagram is printed first and must show no time range.
    PrintAndCheck(form->findChild<QToolButton*>(QStringLiteral("SbPrint")), {"time diagram", false},
                  QStringLiteral("Time Diagram"));
    struct Window {
        int button;
        const char* caption;
        bool timeRange;
        const char* second = nullptr; // a second report's print button
    };
    // Segmented Statistics and Trend also print a second report through SpeedButton3, which is
    // checked against the same caption with no time range.
    const Window windows[] = {{1, "Statistics", false},
                              {2, "Segmented Statistics", false, "SpeedButton3"},
                              {3, "Trend", false, "SpeedButton3"},
                              {4, "Histogram", true},
                              {5, "Poincare Analysis", true},
                              {6, "Autoregressive Analysis", true},
                              {7, "FFT Analysis", true}};
    for (const Window& k : windows) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k.button));
        ASSERT_NE(w, nullptr) << k.caption;
        PrintAndCheck(w->toolButton(QStringLiteral("sbprint")), {k.caption, k.timeRange},
                      QString::fromLatin1(k.caption));
        if (k.second)
            PrintAndCheck(w->toolButton(QString::fromLatin1(k.second)),
                          {std::string(k.caption) + " (second report)", false},
                          QString::fromLatin1(k.caption));
    }
}

// Three name lengths: 42, 74 and 200 characters.
INSTANTIATE_TEST_SUITE_P(Lengths, ReportFileNames, ::testing::Values(42, 74, 200));

} // namespace
} // namespace qen
