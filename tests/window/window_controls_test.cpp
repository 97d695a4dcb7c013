// ctest-labels: window-fixes view-fixes
// What a user sees of the analysis windows' controls at the smallest, the
// usual and a large screen: every visible control of every window, also in
// their modes, and of their dialogs reachable and its text in full (a walk
// over all of them), the toolbars as icons from the bundled set with their
// hints as tooltips, a command looking the same in every window, and the
// clicks of the tests landing where the user clicks.
#include <cmath>
#include <map>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "platform/Chart.h"
#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "plots/forms/TBarDlgForm.h"
#include "statistics/forms/TSegStatForm.h"
#include "statistics/forms/TStatDlgForm.h"
#include "statistics/forms/TTrendForm.h"
#include "support/ControlWalker.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

class WindowControls : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        formSize = {1024, 720};
        WindowTest::SetUp();
    }
};

// The five windows of the statistics and plot subsystems, by their main
// window button.
constexpr int FiveWindows[] = {1, 2, 3, 4, 5};

struct Size {
    const char* name;
    QSize size;
};
// The smallest and the largest size the windows were tried at, and the
// usual. The five windows lay out alike in both editions.
const Size Sizes[] = {
    {"900x650", {900, 650}}, {"1024x720", {1024, 720}}, {"1600x975", {1600, 975}}};

void ExpectNoFaults(QWidget* w)
{
    const auto faults = test::FindControlFaults(w);
    EXPECT_TRUE(faults.empty()) << test::Describe(faults);
}

TEST_F(WindowControls, EveryControlOfTheFiveWindowsIsReachableAndReadable)
{
    LoadFixture();
    for (const Size& s : Sizes) {
        SCOPED_TRACE(s.name);
        form->resize(s.size);
        for (int k : FiveWindows) {
            QWidget* w = ClickWindowButton(k);
            ASSERT_NE(w, nullptr) << k;
            SCOPED_TRACE(w->windowTitle().toStdString());
            // No wider than the main window shows it.
            EXPECT_LE(w->width(), form->mdiArea()->viewport()->width());
            ExpectNoFaults(w);
            Click(static_cast<TAnalysisWindow*>(w)->windowButton(0));
            ASSERT_EQ(OpenWindows(), 0);
        }
    }
}

// The t-test and measurement modes of Segmented and the measurement mode of
// Trend show read-outs the window hides otherwise.
TEST_F(WindowControls, TheModesOfSegmentedAndTrendKeepTheirControlsReadable)
{
    LoadFixture();
    for (const Size& s : Sizes) {
        SCOPED_TRACE(s.name);
        form->resize(s.size);
        auto* seg = OpenWithButton<TSegStatForm>(2);
        ASSERT_NE(seg, nullptr);
        // The t-test panel with its instruction, and the measurement read-outs.
        Click(seg->sbtTest);
        ExpectNoFaults(seg);
        EXPECT_TRUE(seg->Memo1->isVisible());
        Click(seg->sbtTest);
        Click(seg->measurementButton());
        ExpectNoFaults(seg);
        Click(seg->measurementButton());

        auto* trend = OpenWithButton<TTrendForm>(3);
        ASSERT_NE(trend, nullptr);
        Click(trend->measurementButton());
        ASSERT_TRUE(trend->labels[1][TTrendForm::MeasuredGroup].value[3]->isVisible());
        ExpectNoFaults(trend);
        Click(trend->measurementButton());
        Click(trend->windowButton(0));
        ASSERT_EQ(OpenWindows(), 0);
    }
}

TEST_F(WindowControls, TheDialogsOfTheWindowsShowTheirFieldsWhole)
{
    LoadFixture();
    // Set Class Interval with its widths in use, and Decimal Places.
    ClickWindowButton(4);
    auto* hist = Current<TAnalysisWindow>();
    ASSERT_NE(hist, nullptr);
    int walked = 0;
    tp.dialogs.Then([&](QDialog& d) {
        d.show();
        auto& dlg = static_cast<TBarDlgForm&>(d);
        EXPECT_EQ(dlg.BarEdit->text(), "20.0000");
        const auto faults = test::FindControlFaults(&d);
        EXPECT_TRUE(faults.empty()) << test::Describe(faults);
        ++walked;
        d.hide();
        return int(QDialog::Rejected);
    });
    hist->action(QStringLiteral("SetBarWidth1"))->trigger();
    hist->sbTDClick();
    ASSERT_EQ(OpenWindows(), 0);

    ClickWindowButton(1);
    auto* stat = Current<TAnalysisWindow>();
    ASSERT_NE(stat, nullptr);
    tp.dialogs.Then([&](QDialog& d) {
        d.show();
        const auto faults = test::FindControlFaults(&d);
        EXPECT_TRUE(faults.empty()) << test::Describe(faults);
        ++walked;
        d.hide();
        return int(QDialog::Rejected);
    });
    stat->action(QStringLiteral("DecimalPlaces1"))->trigger();
    EXPECT_EQ(walked, 2);
}

// Ticks stand at round values (1, 2, 2.5 or 5 times a power of ten apart)
// and read as whole numbers ("###0"; the Poincare plots "#,##0"), with
// decimals only where the step itself has them.
TEST_F(WindowControls, AxisLabelsStandAtRoundValues)
{
    LoadFixture();
    const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})*$"));
    auto roundStep = [](double step) {
        const double power = std::pow(10.0, std::floor(std::log10(step)));
        const double m = step / power;
        return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 2.5) < 1e-6 ||
               std::fabs(m - 5) < 1e-6;
    };
    for (int k : {2, 3, 4, 5}) {
        QWidget* w = ClickWindowButton(k);
        ASSERT_NE(w, nullptr) << k;
        SCOPED_TRACE(w->windowTitle().toStdString());
        const bool poincare = k == 5;
        for (platform::Chart* c : w->findChildren<platform::Chart*>()) {
            if (!c->isVisible())
                continue;
            c->replot();
            for (QCPAxis* axis : {c->yAxis, c->xAxis}) {
                SCOPED_TRACE(c->objectName().toStdString() + (axis == c->xAxis ? " x" : " y"));
                const QVector<double> ticks = axis->tickVector();
                const QVector<QString> labels = axis->tickVectorLabels();
                ASSERT_GE(ticks.size(), 2);
                const double step = ticks[1] - ticks[0];
                EXPECT_TRUE(roundStep(step)) << step;
                for (const QString& label : labels) {
                    if (step >= 1) {
                        EXPECT_TRUE((poincare ? grouped : whole).match(label).hasMatch())
                            << label.toStdString();
                    }
                }
            }
        }
    }
}

// The toolbar of every window: icons of the bundled set, each with its hint
// as tooltip, well inside its button; the same command (the same hint) has
// the same icon in every window; a text only where the window's caption is
// the command's name (SP, MP, DP, PP, All).
TEST_F(WindowControls, ToolbarsAreIconsWithTheirHintsAndLookAlikeInEveryWindow)
{
    LoadFixture();
    std::map<QString, QImage> iconOfHint;
    const QStringList captions = {QStringLiteral("SP"), QStringLiteral("MP"), QStringLiteral("DP"),
                                  QStringLiteral("PP"), QStringLiteral("All")};
    for (int k = 1; k <= 7; ++k) {
        QWidget* opened = ClickWindowButton(k);
        auto* w = qobject_cast<TAnalysisWindow*>(opened);
        ASSERT_NE(w, nullptr) << k;
        SCOPED_TRACE(w->windowTitle().toStdString());
        for (QToolButton* b : w->toolStrip()->findChildren<QToolButton*>()) {
            if (!b->isVisible())
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_FALSE(b->toolTip().isEmpty());
            if (captions.contains(b->text())) {
                EXPECT_TRUE(b->icon().isNull());
                continue;
            }
            ASSERT_FALSE(b->icon().isNull()) << "a text button: " << b->text().toStdString();
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
            EXPECT_LE(b->iconSize().width() + 4, b->width());
            EXPECT_LE(b->iconSize().height() + 4, b->height());
            // The pixels decide: the same hint, the same picture.
            const QImage image = b->icon().pixmap(QSize(18, 18)).toImage();
            const auto [it, inserted] = iconOfHint.emplace(b->toolTip(), image);
            if (!inserted) {
                EXPECT_TRUE(it->second == image) << b->toolTip().toStdString();
            }
        }
        w->sbTDClick();
        ASSERT_EQ(OpenWindows(), 0);
    }
    // Each printout a look of its own: the reports of Segmented and Trend do
    // not share the icons of the graphics report's Print and Preview.
    const auto icon = [&](const char* hint) { return iconOfHint[QString::fromLatin1(hint)]; };
    EXPECT_FALSE(icon("Print") == icon("Print Segm. Statistics"));
    EXPECT_FALSE(icon("Print Preview") == icon("Print Preview Trend Statistics"));
    EXPECT_TRUE(icon("Print Segm. Statistics") == icon("Print Trend Statistics"));
    EXPECT_FALSE(icon("Print").isNull());
}

// The buttons of the spectrum windows' toolbars are the family's too:
// reachable, their icons inside them.
TEST_F(WindowControls, TheSpectrumWindowsToolbarButtonsAreReachable)
{
    LoadFixture();
    for (int k : {6, 7}) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k));
        ASSERT_NE(w, nullptr) << k;
        SCOPED_TRACE(w->windowTitle().toStdString());
        for (QToolButton* b : w->toolStrip()->findChildren<QToolButton*>()) {
            const auto faults = test::FindControlFaults(b);
            EXPECT_TRUE(faults.empty()) << test::Describe(faults);
        }
        w->sbTDClick();
        ASSERT_EQ(OpenWindows(), 0);
    }
}

// A click goes to what lies at the control's place: a control covered by
// another gets none.
TEST_F(WindowControls, AClickOnACoveredControlLandsOnWhatCoversIt)
{
    QWidget window;
    window.resize(200, 100);
    auto* under = new QToolButton(&window);
    under->setGeometry(10, 10, 40, 25);
    auto* over = new QCheckBox(QStringLiteral("over"), &window);
    over->setGeometry(20, 5, 80, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicked = 0;
    QObject::connect(under, &QToolButton::clicked, [&] { ++clicked; });
    EXPECT_EQ(test::WidgetAtCentre(under), over);
    const auto faults = test::FindControlFaults(&window);
    ASSERT_EQ(faults.size(), 1u) << test::Describe(faults);
    EXPECT_NE(faults[0].what.find("covered by"), std::string::npos);
    over->move(60, 5);
    EXPECT_EQ(test::WidgetAtCentre(under), under);
    test::ClickOnScreen(under);
    EXPECT_EQ(clicked, 1);
}

// Previews open at a readable size: nearly the screen's height, wide enough
// for the page, which fills the view's width.
TEST_F(WindowControls, ReportPreviewsOpenLargeWithThePageFittingTheWidth)
{
    LoadFixture();
    for (int k : FiveWindows) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k));
        ASSERT_NE(w, nullptr) << k;
        SCOPED_TRACE(w->windowTitle().toStdString());
        tp.dialogs.Then([&](QDialog& d) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&d);
            EXPECT_NE(preview, nullptr);
            const QRect screen = d.screen()->availableGeometry();
            EXPECT_GE(d.height(), int(screen.height() * 0.85));
            EXPECT_GE(d.width(), std::min(int(screen.width() * 0.9), 794));
            auto* view = d.findChild<QPrintPreviewWidget*>();
            EXPECT_NE(view, nullptr);
            if (view) {
                EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::FitToWidth);
            }
            return int(QDialog::Rejected);
        });
        Click(w->toolButton(QStringLiteral("sbPreview")));
        EXPECT_EQ(tp.dialogs.shownClasses.size(), size_t(k));
        w->sbTDClick();
        ASSERT_EQ(OpenWindows(), 0);
    }
}

// How much a button's icon stands out from the button's face: the sum of
// the colour differences of the pixels where the icon is drawn.
double Ink(QToolButton* b)
{
    const QImage image = b->grab().toImage();
    QRect icon(QPoint(0, 0), b->iconSize());
    icon.moveCenter(image.rect().center());
    const QRgb back = image.pixel(icon.left() - 1, icon.top() - 1);
    double sum = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(back)) + std::abs(qGreen(p) - qGreen(back)) +
                   std::abs(qBlue(p) - qBlue(back));
        }
    return sum;
}

// A command that is off looks off: its icon fades to well under half of
// its ink, in the modes of Segmented and Trend and on the main window.
TEST_F(WindowControls, DisabledToolbarButtonsLookDisabled)
{
    LoadFixture();
    for (int k : {2, 3}) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k));
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->windowTitle().toStdString());
        std::map<QToolButton*, double> enabled;
        for (QToolButton* b : w->toolStrip()->findChildren<QToolButton*>())
            if (b->isVisible() && b->isEnabled() && !b->icon().isNull())
                enabled[b] = Ink(b);
        Click(w->measurementButton());
        int off = 0;
        for (auto [b, ink] : enabled) {
            if (b->isEnabled())
                continue;
            ++off;
            EXPECT_LT(Ink(b), 0.5 * ink) << b->toolTip().toStdString();
        }
        // The file commands and both printouts' buttons among them.
        EXPECT_GE(off, 8);
        for (const char* name :
             {"sbSaveAs", "sbprint", "sbPreview", "SpeedButton3", "SpeedButton4"})
            EXPECT_FALSE(w->toolButton(QString::fromLatin1(name))->isEnabled()) << name;
        Click(w->measurementButton());
        Click(w->windowButton(0));
    }
    // The page buttons of the time view are off until paging.
    auto* first = form->findChild<QToolButton*>(QStringLiteral("Firstbt"));
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->isEnabled());
    const double off = Ink(first);
    Click(form->findChild<QToolButton*>(QStringLiteral("sbPaging")));
    ASSERT_TRUE(first->isEnabled());
    EXPECT_LT(off, 0.5 * Ink(first));
}

// Each window's File menu names Printer Setup as its form does: with an
// ellipsis in the Segmented and the two spectrum windows.
TEST_F(WindowControls, PrinterSetupReadsAsEachWindowNamesIt)
{
    LoadFixture();
    const char* const captions[8] = {"",
                                     "P&rinter Setup",
                                     "P&rinter Setup...",
                                     "P&rinter Setup",
                                     "P&rinter Setup",
                                     "P&rinter Setup",
                                     "P&rinter Setup...",
                                     "P&rinter Setup..."};
    for (int k = 1; k <= 7; ++k) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k));
        ASSERT_NE(w, nullptr) << k;
        QAction* item = w->action(QStringLiteral("FilePrintSetupItem"));
        ASSERT_NE(item, nullptr) << k;
        EXPECT_EQ(item->text().toStdString(), captions[k]) << w->windowTitle().toStdString();
    }
}

} // namespace
} // namespace qen
