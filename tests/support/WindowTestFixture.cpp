/*
 * Runs the shared set-up of the window tests: each test starts from an emptied registry and reset
 * globals, a program folder laid out in its own TempDir and a shown main window. The helpers then
 * load recordings and open analysis windows from the main window's buttons. They click, save and
 * print through the real buttons while the test platform answers the file and print dialogs.
 * Helpers that look at windows first flush deferred deletes, so a closed window no longer counts.
 */
#include "support/WindowTestFixture.h"

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QTest>
#include <QToolButton>

#include "platform/Registry.h"
#include "platform/ReportOutput.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
#include "support/PdfTools.h"
#include "support/PrintDialogs.h"
#include "window/AnalysisWindow.h"

namespace qen::test
{

namespace fs = std::filesystem;

fs::path StatFixtureFile()
{
    return TestDataDir() / "statistics" / "stat_fixture.VOR";
}

void WindowTest::SetUp()
{
    platform::RegistryDeleteKey("Software");
    ResetGlobals();
    LayOutProgramFolder(dir.path());
    form = std::make_unique<TMainForm>();
    form->FormCreate('c', QString::fromStdString(dir.str()));
    form->resize(formSize);
    form->show();
    // Set after the window is started, so the tests find their results in the test's folder.
    ResultsDir = dir.str();
}

void WindowTest::Restart(char flavour, QSize size)
{
    // The old window is destroyed before the registry and globals are emptied for the new start.
    form.reset();
    platform::RegistryDeleteKey("Software");
    ResetGlobals();
    form = std::make_unique<TMainForm>();
    form->FormCreate(flavour, QString::fromStdString(dir.str()));
    form->resize(size);
    form->show();
    ResultsDir = dir.str();
}

void WindowTest::TearDown()
{
    form.reset();
    // Restart may have chosen another edition; the next test starts from the standard one.
    ApplyBuildFlavour('c');
    ResetGlobals();
}

void WindowTest::Load(const fs::path& source, int segmentLength)
{
    const fs::path vor = dir.path() / source.filename();
    // A file that LoadText wrote into the folder is loaded where it lies.
    if (vor != source)
        fs::copy_file(source, vor, fs::copy_options::overwrite_existing);
    // Both the stored setting and the global get the length. The load must then yield resampled
    // points, or the test stops here.
    CommonSettings[common::SegmentLength] = segmentLength;
    SegmentLength = segmentLength;
    form->LoadCommandLine({QString::fromStdString(vor.string())});
    ASSERT_GT(Resampled.ResCount, 0);
}

void WindowTest::LoadText(const std::string& name, const std::string& text, int segmentLength)
{
    const fs::path vor = dir.path() / name;
    std::ofstream(vor, std::ios::binary) << text;
    Load(vor, segmentLength);
}

QWidget* WindowTest::CurrentWindow()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto subs = form->mdiArea()->subWindowList();
    // Null for no window and for several.
    return subs.size() == 1 ? subs[0]->widget() : nullptr;
}

int WindowTest::OpenWindows()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(form->mdiArea()->subWindowList().size());
}

QWidget* WindowTest::ClickWindowButton(int k)
{
    // An open window covers the main window's buttons: a user goes back to
    // the time-domain view first.
    if (auto* open = qobject_cast<TAnalysisWindow*>(CurrentWindow())) {
        ClickOnScreen(open->windowButton(0));
        CurrentWindow(); // the released window goes
    }
    ClickOnScreen(form->windowButton(k));
    return CurrentWindow();
}

void WindowTest::Settle()
{
    // Events handled in one round can post more, so several rounds run.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void WindowTest::Click(QAbstractButton* b)
{
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // Where the user clicks: a button that another control covers fails.
    ClickOnScreen(b);
}

std::string WindowTest::SaveResults(TAnalysisWindow* w, const std::string& name)
{
    const std::string out = File(name);
    // The test platform gets the name to answer the Save As dialog with.
    tp.files.Pick(QString::fromStdString(out));
    Click(w->toolButton(QStringLiteral("sbSaveAs")));
    return ReadWholeFile(out);
}

QString WindowTest::PrintReport(TAnalysisWindow* w, int format, const std::string& name)
{
    ReportFormat = format;
    const QString pdf = QString::fromStdString(File(name));
    {
        PrinterToFile printer(pdf);
        Click(w->toolButton(QStringLiteral("sbprint")));
    }
    const PdfInfo info = ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    // 842 points is the A4 height, 792 the Letter height.
    EXPECT_NEAR(info.height, format == 0 ? 842.0 : 792.0, 1.0); // points
    if (const QByteArray keep = qgetenv("QEN_REPORT_EXAMPLE_DIR"); !keep.isEmpty())
        std::filesystem::copy_file(File(name), std::filesystem::path(keep.toStdString()) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    return pdf;
}

QString WindowTest::ChooseFileInPrinterSetup(QAction* setupItem, const std::string& file)
{
    QString question;
    // The handler works the next dialog the test platform is asked to show. It must be a print
    // dialog, it is shown so its controls take input, and its result is returned.
    tp.dialogs.Then([&](QDialog& d) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
        d.show();
        const int result = ChooseFileToPrint(d, QString::fromStdString(file), question);
        d.hide();
        return result;
    });
    ChooseMenuItem(setupItem);
    Settle();
    EXPECT_EQ(platform::ReportPrinter().outputFileName().toStdString(), file);
    return question;
}

} // namespace qen::test
