// ctest-labels: opening first-use
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "base/NumText.h"
#include "mainwindow/ExForm.h"
#include "mainwindow/FileOpening.h"
#include "mainwindow/ProgramRegistry.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/TestDoubles.h"
#include "recording/OpenCheck.h"
#include "settings/SettingsFiles.h"
#include "settings/SystemSettings.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using platform::MsgKind;
using platform::ScriptedFileDialogs;

// n beats of rr ms each (time of the first = rr), pressures that vary a little.
std::string VorText(int n, double rr = 1000)
{
    // Builds n VOR lines of time, interval, systolic, mean and diastolic pressure, each ending in
    // CRLF. For n = 3 and rr = 1000 the times are 1000, 2000 and 3000, every interval is 1000, and
    // the three pressures start at 120, 90 and 75. They then cycle with periods 7, 5 and 3
    // (120..126, 90..94, 75..77), so no two neighbouring beats are identical.
    std::string s;
    double t = 0;
    for (int i = 0; i < n; ++i) {
        // The time is advanced before it is written, so the first beat sits at rr rather than at
        // 0, and beat i sits at (i + 1) * rr.
        t += rr;
        s += FormatFixed(t, 2) + " " + FormatFixed(rr, 2) + " " + FormatFixed(120 + i % 7, 4) +
             " " + FormatFixed(90 + i % 5, 4) + " " + FormatFixed(75 + i % 3, 4) + "\r\n";
    }
    return s;
}

// Splits text into its non-empty lines. It accepts LF and CRLF ends and keeps a last line that has
// no line end. For "a\r\n\r\nb" it returns {"a", "b"}. A line of only blanks such as "   " is
// kept, because it is not empty.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // No LF is left, so the rest of the text is the last line.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Only one trailing CR is removed. A bare CR in the middle of a line stays part of that
        // line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Empty lines are dropped, so the counts the tests compare against ignore blank lines
        // between beats.
        if (!line.empty())
            out.push_back(line);
        // When end was set to text.size(), pos moves past the end and the loop stops, even though
        // the text did not end in LF.
        pos = end + 1;
    }
    return out;
}

// Fixture for tests that drive a real main window and its FileOpening through a scripted test
// platform. Globals such as ProgramDir, DefaultFormat and the recent-file list are set here, so
// every test starts from the same state.
struct Opening : test::GlobalsTest {
    test::TempDir dir;
    // Created before the form and the FileOpening, which are built after it in SetUp and reset
    // before it in TearDown.
    std::unique_ptr<platform::TestPlatform> platform;
    std::unique_ptr<TMainForm> form;
    FileOpening* op = nullptr;
    // A disabled Statistics action owned by the form. Tests read its enabled state as the sign of
    // a loaded recording: a good load enables it, and a failed start or a cancel leaves it
    // disabled.
    QAction* sbStatistics = nullptr;

    void SetUp() override
    {
        GlobalsTest::SetUp();
        // Converters, the shared example form and the stored recent list are global. They are
        // cleared here and again in TearDown so that no test sees what an earlier one registered,
        // showed or opened.
        ClearConverters();
        DestroyExForm();
        SaveRecentFileList({});
        // The program and results folders live inside the temporary directory, so settings written
        // during a test and any redirected output stay there.
        fs::create_directories(dir.path() / "prog");
        ProgramDir = (dir.path() / "prog").string();
        ResultsDir = (dir.path() / "results").string();
        fs::create_directories(ResultsDir);
        // Fixed extensions for the Finometer and text formats. The filter test replaces them to
        // show that the dialog texts follow these settings.
        FinometerExt = "OUT";
        TextFormatExt = "DAT";
        // Format 1 is the VOR format; the file dialog opens on this filter index unless a test
        // changes it.
        DefaultFormat = 1;
        platform = std::make_unique<platform::TestPlatform>();
        form = std::make_unique<TMainForm>();
        sbStatistics = new QAction(QStringLiteral("Statistics"), form.get());
        sbStatistics->setObjectName(QStringLiteral("sbStatistics"));
        sbStatistics->setEnabled(false);
        // Built on the form and its time view after the Statistics action exists, so the action is
        // already among the form's children when FileOpening is made.
        op = new FileOpening(form.get(), form->timeView());
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the form goes first, then the example form,
        // then the platform it was built on.
        form.reset();
        DestroyExForm();
        platform.reset();
        ClearConverters();
        SaveRecentFileList({});
        GlobalsTest::TearDown();
    }

    ScriptedFileDialogs& files() { return platform->files; }
    // Counts only Open requests among everything the scripted dialogs were asked. Save-as requests
    // are left out, so the count shows how often the open dialog came back.
    size_t OpenDialogsShown() const
    {
        size_t n = 0;
        for (const auto& a : platform->files.asked)
            n += a.first == ScriptedFileDialogs::Kind::Open;
        return n;
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        return dir.write(name, text);
    }
    // Loads through HistoryListClick, the path the recent-files menu uses. It asks no file dialog,
    // so a test can load a recording without scripting a pick.
    bool LoadedOk(const std::string& name)
    {
        return op->HistoryListClick(QString::fromStdString(name));
    }
    // Collects the texts of Error prompts in the order they were shown. Information notices, such
    // as the beat-limit message, are not included.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const auto& r : platform->prompts.shown)
            if (r.request.kind == MsgKind::Error)
                out.push_back(r.request.text.toStdString());
        return out;
    }
};

TEST_F(Opening, FiltersFollowTheFormatsAndTheExtensionSettings)
{
    // Unusual extensions show that both the filter list and the captions take the extensions from
    // these settings and not from fixed text.
    FinometerExt = "BSO";
    TextFormatExt = "TX2";
    // The six formats are joined into one text of caption|pattern pairs. The VOR entry filters on
    // *.BR*, while its caption from InputFormatCaption names *.VOR.
    EXPECT_EQ(OpenDialogFilterText({FinometerExt, TextFormatExt}),
              "Quilmeria™  VOR Format (*.BR*)|*.BR*|BMEYE™ Nexfin™ files (*.CSV)|*.CSV|"
              "Finometer™ Format - Beatscope™ files (*.BSO)|*.BSO|MS-Excel™ files(*.CSV)|*.CSV|"
              "PowerLab™ Chart text files (*.TXT)|*.TXT|Text Format - (*.TX2)|*.TX2");
    // Caption indexes are the 1-based format numbers: 1 is VOR, 3 Finometer and 6 Text.
    EXPECT_EQ(InputFormatCaption(3, {FinometerExt, TextFormatExt}),
              "Finometer™ Format - Beatscope™ files (*.BSO)");
    EXPECT_EQ(InputFormatCaption(6, {FinometerExt, TextFormatExt}), "Text Format (*.TX2)");
    EXPECT_EQ(InputFormatCaption(1, {FinometerExt, TextFormatExt}),
              "Quilmeria™  VOR Format (*.VOR)");

    // Each filter index opens the dialog on its own filter; the pick's index
    // becomes the default format, stored and ticked.
    for (int format = 1; format <= 6; ++format) {
        // For each format 1..6 a cancel is queued, so FileOpen returns false. The request it
        // recorded must carry six filters, a filterIndex equal to that DefaultFormat, no proposed
        // file name, and DataDir as the folder.
        SCOPED_TRACE(format);
        DefaultFormat = uint8_t(format);
        files().Cancel();
        EXPECT_FALSE(op->FileOpen());
        const auto& req = files().asked.back().second;
        ASSERT_EQ(req.filters.size(), 6);
        EXPECT_EQ(req.filterIndex, format);
        EXPECT_TRUE(req.fileName.isEmpty());
        EXPECT_EQ(req.initialDir.toStdString(), DataDir);
    }
    // Taken from the last request in the loop; filter position 0 is format 1 and position 5 is
    // format 6.
    const auto& req = files().asked.back().second;
    EXPECT_TRUE(req.filters[0].contains(QStringLiteral("*.VOR")));
    EXPECT_TRUE(req.filters[0].contains(QStringLiteral("*.BR*")));
    EXPECT_TRUE(req.filters[2].endsWith(QStringLiteral("(*.BSO)")));
    EXPECT_TRUE(req.filters[5].endsWith(QStringLiteral("(*.TX2)")));

    // The menu items w(0)..w(5) are counted from 0, while formats are counted from 1, so w(2)
    // shows format 3 and w(5) shows format 6.
    op->ShowInputFormats();
    EXPECT_EQ(op->w(2)->text().toStdString(), "Finometer™ Format - Beatscope™ files (*.BSO)");
    EXPECT_EQ(op->w(5)->text().toStdString(), "Text Format (*.TX2)");
    // w2 ticks the Finometer format and opens the dialog on its filter.
    files().Cancel();
    // A cancel is queued first because w2Click opens the file dialog as soon as it has made format
    // 3 the default.
    op->w2Click();
    EXPECT_EQ(DefaultFormat, 3);
    EXPECT_EQ(files().asked.back().second.filterIndex, 3);
    // The choice is also written to the system settings under DefaultFormat, so it outlasts the
    // window.
    EXPECT_EQ(SystemIni().ReadInteger(syskey::SystemSection, syskey::DefaultFormat, 0), 3);
    // Exactly one item is ticked: the one of the chosen format.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(op->w(i)->isChecked(), i == 2) << i;
}

// VorCheckPasses needs ten non-blank lines, and the tenth decides. Runs of blanks pass, but a TAB,
// fewer than five fields or a line without any number character fail. Nine lines or an empty file
// fail as well.
TEST(OpenCheck, VorCheckCases)
{
    test::TempDir dir;
    const std::string good = VorText(9);
    struct Case {
        const char* name;
        std::string text;
        bool passes;
    } cases[] = {
        {"nine lines", VorText(9), false},
        {"ten lines", VorText(10), true},
        {"double blanks in the tenth", good + "10000.00  1000.00 120.0000   90.0000 75.0000\r\n",
         true},
        {"TAB in the tenth", good + "10000.00\t1000.00 120.0000 90.0000 75.0000\r\n", false},
        {"tenth of four fields", good + "10000.00 1000.00 120.0000 90.0000\r\n", false},
        {"tenth without a number character", good + "a b c d e\r\n", false},
        {"blank lines do not count", "\r\n" + good + "   \r\n" + "10000 1000 120 90 75\n", true},
        {"LF line ends",
         "1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n"
         "1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5",
         true},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VorCheckPasses(dir.write("f.VOR", c.text)), c.passes);
    }
    // A folder and a path that does not exist both fail instead of passing as empty files.
    EXPECT_FALSE(VorCheckPasses(dir.str()));
    EXPECT_FALSE(VorCheckPasses(dir.str() + "/missing.VOR"));
}

// The cases show that a note file is one whose name, before its last dot, ends in "NOTE" in
// capitals. "exampleNote" fails on case, "NOTE" fails because it has no dot, and "NOTE.x.VOR"
// fails because "NOTE.x" is the part checked. A dot in a folder name is ignored, and "NOTE."
// passes with an empty extension.
TEST(OpenCheck, NoteFilesAndExampleNamesByFlavour)
{
    struct NoteCase {
        const char* name;
        bool note;
    } notes[] = {{"/d/QEN-Quilmeria_exampleNOTE.VOR", true},
                 {"/d/exampleNote.VOR", false},
                 {"/d/example.VOR", false},
                 {"NOTE", false},
                 {"NOTE.x.VOR", false},
                 {"/a.NOTE/xNOTE.csv", true},
                 {"NOTE.", true}};
    for (const NoteCase& c : notes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsNoteFile(c.name), c.note);
    }
    // Each edition flavour picks its own example name; a flavour with no entry yields an empty
    // name.
    struct FlavourCase {
        char flavour;
        const char* name;
    } flavours[] = {{'c', "QEN-Quilmeria_example.VOR"},
                    {'d', "TAL-Quilmeria_example.VOR"},
                    {'h', "QZ QEN-Quilmeria_example.VOR"},
                    {'i', "QZ TAL-Quilmeria_example.VOR"},
                    {'x', ""}};
    for (const FlavourCase& c : flavours) {
        SCOPED_TRACE(c.flavour);
        EXPECT_EQ(ExampleNameFor(VorExampleNames(), c.flavour), c.name);
    }
}

// After 14 adds the list is at its limit. With the newest first, f13 in front and f4 at the back,
// it holds only the ten newest entries and drops the oldest.
TEST(OpenCheck, RecentListKeepsTheMostRecentFirstWithoutDuplicates)
{
    std::vector<std::string> list;
    for (int i = 0; i < 14; ++i)
        AddRecentFile(list, "/d/f" + std::to_string(i) + ".VOR");
    ASSERT_EQ(list.size(), size_t(RecentFilesMax));
    EXPECT_EQ(list.front(), "/d/f13.VOR");
    EXPECT_EQ(list.back(), "/d/f4.VOR");
    // Adding a name already present moves it to the front and removes its old place. The size
    // stays at the limit and the name appears once.
    AddRecentFile(list, "/d/f8.VOR");
    EXPECT_EQ(list.size(), size_t(RecentFilesMax));
    EXPECT_EQ(list[0], "/d/f8.VOR");
    EXPECT_EQ(list[1], "/d/f13.VOR");
    EXPECT_EQ(std::count(list.begin(), list.end(), "/d/f8.VOR"), 1);
    // Removing the entry at index 0 moves every other entry up one place, so f12 becomes index 1.
    RemoveRecentFile(list, "/d/f13.VOR");
    EXPECT_EQ(list[1], "/d/f12.VOR");
}

TEST_F(Opening, ExMessageNamesTheExampleOfTheEdition)
{
    const fs::path samples = fs::path(ProgramDir) / "QENsamples";
    fs::create_directories(samples);
    // Only the QEN example is written, so flavour 'c' finds its example, while flavour 'h' looks
    // for the QZ name and does not.
    std::ofstream(samples / "QEN-Quilmeria_example.VOR") << VorText(10);
    struct Case {
        const char* name;
        char flavour;
        bool placeholder;
        std::string extra;
        std::string l1, l2, l3, l4;
        bool bold;
    } cases[] = {
        {"example present", 'c', false, "",
         "Selected file is not a Quilmeria VOR format compatible file.", "",
         "The file format should be identical to the format of the example file:",
         (samples / "QEN-Quilmeria_example.VOR").string() + ".", false},
        {"example missing (QZ): no download offered", 'h', false, "",
         "Selected file is not a Quilmeria VOR format compatible file.", "",
         "The file format should be identical to the format of the example file.",
         "For technical reasons the full example file is not included in the downloaded package.",
         false},
        {"extra text drops the full stop", 'c', false, "Extra words",
         "Selected file is not a Quilmeria VOR format compatible file", "Extra words",
         "The file format should be identical to the format of the example file:",
         (samples / "QEN-Quilmeria_example.VOR").string() + ".", false},
        {"placeholder", 'c', true, "", "", "",
         "The example file is not included in the downloaded package.",
         (samples / "QEN-Quilmeria_example.VOR").string() + ".", true},
        {"unknown flavour", 'z', false, "", "",
         "Selected file is not a Quilmeria VOR format compatible file.", "",
         "The example file is not included in the downloaded package.", false},
    };
    // Each case sets the flavour and calls ExMessage once. It must show exactly one dialog of
    // class qen::TExForm, and its four labels must match the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With extra text, the first line loses its full stop and the extra text fills the second
        // line. The placeholder form leaves the first two lines empty and sets the third in bold.
        BuildFlavour = c.flavour;
        const size_t before = platform->dialogs.shownClasses.size();
        ExMessage(c.placeholder, VorFormatName, c.extra, VorExampleNames());
        ASSERT_EQ(platform->dialogs.shownClasses.size(), before + 1);
        EXPECT_EQ(platform->dialogs.shownClasses.back(), QStringLiteral("qen::TExForm"));
        // A single shared instance is reused between the cases, so each call rewrites all four
        // labels.
        const TExForm& f = ExFormInstance();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Information"));
        EXPECT_EQ(f.Label1->text().toStdString(), c.l1);
        EXPECT_EQ(f.Label2->text().toStdString(), c.l2);
        EXPECT_EQ(f.Label3->text().toStdString(), c.l3);
        EXPECT_EQ(f.Label4->text().toStdString(), c.l4);
        EXPECT_EQ(f.Label3->font().bold(), c.bold);
        // No link to an address where nothing can be downloaded.
        for (const QLabel* l : f.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains(QStringLiteral("href")))
                << l->objectName().toStdString();
    }
    // The picture comes from the program folder's example.jpg.
    EXPECT_TRUE(ExFormInstance().Picture->pixmap().isNull());
    // The form is destroyed first so that the next ExFormInstance call gives a form made after
    // example.jpg exists in the program folder.
    DestroyExForm();
    fs::copy_file(test::SourceProgramDir() / "example.jpg", ProgramFile("example.jpg"));
    EXPECT_FALSE(ExFormInstance().Picture->pixmap().isNull());
}

TEST_F(Opening, AFileFailingTheCheckShowsTheNoticeThenTheDialogAgainAndAGoodFileLoads)
{
    // Nine lines fail the check, while 300 lines pass it. The two picks are served in order: the
    // bad one, then the good one.
    const std::string bad = Write("short.VOR", VorText(9));
    const std::string good = Write("rec01.VOR", VorText(300));
    // Upper-case EMA for a recording whose name ends in .VOR, to show that the marker lookup
    // ignores case.
    Write("rec01.EMA", "12500\tStart of tilt\r\n");
    EventMarkers.EventMarkersShown = true;
    files().Pick(QString::fromStdString(bad), 1);
    files().Pick(QString::fromStdString(good), 1);
    // The window keeps painting during the load: a timer fires inside it and
    // sees the bar at the bottom and the busy cursor.
    int barsDuringLoad = -1, barBottom = -1, busyDuringLoad = -1;
    // A zero-delay timer can only fire while FileOpen processes events during the load. The values
    // it stores show what the window looked like at that moment; if the timer never ran, they stay
    // -1.
    QTimer::singleShot(0, form.get(), [&] {
        const auto bars = form->findChildren<QProgressBar*>();
        barsDuringLoad = int(bars.size());
        if (!bars.isEmpty())
            barBottom = bars[0]->geometry().bottom() + 1;
        busyDuringLoad = platform::BusyCursor::Depth();
    });
    ASSERT_TRUE(op->FileOpen());
    EXPECT_EQ(barsDuringLoad, 1);
    // The bar's bottom edge plus one equals the form height, so the bar spans down to the bottom
    // of the window.
    EXPECT_EQ(barBottom, form->height());
    EXPECT_EQ(busyDuringLoad, 1);

    // Two open dialogs and one example notice: the failed check showed the notice and then
    // reopened the dialog.
    EXPECT_EQ(OpenDialogsShown(), 2u);
    ASSERT_EQ(platform->dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(ExFormInstance().Label1->text().toStdString(),
              "Selected file is not a Quilmeria VOR format compatible file.");

    EXPECT_EQ(DataFileName, good);
    EXPECT_EQ(DisplayFileName, "rec01.VOR");
    EXPECT_EQ(DataDir, dir.str());
    EXPECT_EQ(form->windowTitle().toStdString(), ProgramTitle + " - rec01.VOR");
    EXPECT_TRUE(sbStatistics->isEnabled());
    // After the load the bar is gone and the busy cursor depth is back to 0.
    EXPECT_EQ(form->findChildren<QProgressBar*>().size(), 0);
    EXPECT_EQ(platform::BusyCursor::Depth(), 0);
    TimeDomainView* v = form->timeView();
    EXPECT_FALSE(v->Chart1->isHidden());
    EXPECT_FALSE(v->Chart4->isHidden());
    EXPECT_FALSE(v->SpeedBar->isHidden());
    // Both charts hold one point per resampled sample. At 0.5 s per sample, as RecordDuration =
    // ResCount * 0.5 shows, 300 beats of 1 s give about 600 samples, well above 500.
    EXPECT_EQ(v->Series1->Count(), Resampled.ResCount);
    EXPECT_EQ(v->Series7->Count(), Resampled.ResCount);
    EXPECT_GT(Resampled.ResCount, 500);
    EXPECT_EQ(BeatSeries.BeatLast, 299);
    EXPECT_DOUBLE_EQ(TimeRange.RecordDuration, Resampled.ResCount * 0.5);
    EXPECT_EQ(TimeRange.SelLastClipped, Resampled.ResCount - 1);
    // The upper time label shows SelEnd with three decimals.
    EXPECT_EQ(v->Label(QStringLiteral("LTmax"))->text().toStdString(),
              FormatFixed(TimeRange.SelEnd, 3));
    EXPECT_EQ(v->Chart1->Title(), QStringLiteral("Data File: rec01.VOR"));
    // The marker file is found whatever the case of its extension.
    EXPECT_TRUE(EventMarkers.EventMarkerFileExists);
    // A marker at 12500 ms becomes 12.5 s; the marker arrays are read from index 1.
    ASSERT_EQ(EventMarkers.EventMarkerCount, 1);
    EXPECT_DOUBLE_EQ(EventMarkers.EventMarkerTime[1], 12.5);
    EXPECT_TRUE(v->sbShowMar->isChecked());
    EXPECT_FALSE(v->SpeedBarMar->isHidden());
    EXPECT_EQ(op->RecentFiles().front(), good);
    EXPECT_EQ(LoadRecentFileList().front().toStdString(), good);
}

TEST_F(Opening, TheYAxesFollowTheScaleSettings)
{
    using platform::ChartAxisId;
    const std::string rec = Write("y.VOR", VorText(80));
    // The RRI axis gets a fixed scale of 400..1400. The chart then uses 200 as its step, so six
    // steps span the range.
    CommonSettings[common::RRIAxisAutomatic] = 0; // fixed RRI scale
    RRIScaleMin = 400;
    RRIScaleMax = 1400;
    // With a fixed BP scale but no limits set, the chart still scales automatically, as the check
    // below shows.
    CommonSettings[common::BPAxisAutomatic] = 0; // fixed but never set: automatic
    ASSERT_TRUE(LoadedOk(rec));
    platform::Chart* rri = form->timeView()->Chart1;
    platform::Chart* bp = form->timeView()->Chart4;
    EXPECT_FALSE(rri->AxisAutomatic(ChartAxisId::Left));
    EXPECT_DOUBLE_EQ(rri->AxisMinimum(ChartAxisId::Left), 400);
    EXPECT_DOUBLE_EQ(rri->AxisMaximum(ChartAxisId::Left), 1400);
    EXPECT_DOUBLE_EQ(rri->AxisIncrement(ChartAxisId::Left), 200);
    EXPECT_TRUE(bp->AxisAutomatic(ChartAxisId::Left));
    EXPECT_DOUBLE_EQ(bp->AxisMinimum(ChartAxisId::Bottom), 0);
    EXPECT_DOUBLE_EQ(bp->AxisMaximum(ChartAxisId::Bottom), TimeRange.SelEnd);

    // Reloading with the automatic flag set returns the RRI axis to automatic, so each load
    // applies the settings anew.
    CommonSettings[common::RRIAxisAutomatic] = 1;
    ASSERT_TRUE(LoadedOk(rec));
    EXPECT_TRUE(rri->AxisAutomatic(ChartAxisId::Left));
}

TEST_F(Opening, CancelChangesNothing)
{
    const std::string good = Write("a.VOR", VorText(100));
    ASSERT_TRUE(LoadedOk(good));
    const int count = Resampled.ResCount;
    const QString title = form->windowTitle();
    // DataDir is changed by hand. Because it is still "/somewhere" after the cancel, a cancelled
    // dialog writes nothing back to it.
    DataDir = "/somewhere";
    files().Cancel();
    EXPECT_FALSE(op->FileOpen());
    EXPECT_EQ(DataFileName, good);
    EXPECT_EQ(DataDir, "/somewhere");
    EXPECT_EQ(Resampled.ResCount, count);
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_FALSE(form->timeView()->Chart1->isHidden());
    // A cancel shows no prompt of any kind.
    EXPECT_TRUE(platform->prompts.shown.empty());
}

TEST_F(Opening, AFailedLoadKeepsThePreviousRecording)
{
    const std::string good = Write("good.VOR", VorText(120));
    ASSERT_TRUE(LoadedOk(good));
    const int count = Resampled.ResCount;
    const float first = Resampled.ResRRI[0];
    const QString title = form->windowTitle();
    // Passes the check, but no line has a positive RR interval.
    std::string zeros;
    for (int i = 0; i < 12; ++i)
        zeros += "0 0 0 0 0\r\n";
    const std::string bad = Write("zeros.VOR", zeros);
    files().Pick(QString::fromStdString(bad), 1);
    // The cancel ends the second dialog, the one that returns after the error message.
    files().Cancel();
    EXPECT_FALSE(op->FileOpen());

    EXPECT_EQ(OpenDialogsShown(), 2u); // the dialog came back after the message
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The message names the rejected file, and the recording loaded before it stays in every
    // global, in the window and in the recent list.
    EXPECT_NE(errors[0].find("zeros.VOR could not be loaded"), std::string::npos);
    EXPECT_EQ(DataFileName, good);
    EXPECT_EQ(DisplayFileName, "good.VOR");
    EXPECT_EQ(Resampled.ResCount, count);
    EXPECT_EQ(Resampled.ResRRI[0], first);
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_FALSE(form->timeView()->Chart1->isHidden());
    EXPECT_FALSE(form->timeView()->SpeedBar->isHidden());
    // Even after a failed load no progress bar is left and the busy cursor is fully released.
    EXPECT_EQ(form->findChildren<QProgressBar*>().size(), 0);
    EXPECT_EQ(platform::BusyCursor::Depth(), 0);
    EXPECT_EQ(op->RecentFiles().front(), good);
}

TEST_F(Opening, ConvertersDecideBetweenTheDialogAgainAndTheLoad)
{
    const std::string csv = Write("beats.CSV", "whatever\r\n");
    const std::string vor = dir.str() + "/beats.VOR";
    std::vector<std::string> seen;
    int calls = 0;
    // The converter for format 2 answers Back on its first call. On its second call it writes a
    // VOR file, points DataFileName at it and returns false, which lets the load go on with that
    // file.
    RegisterConverter(2, [&] {
        seen.push_back(DataFileName);
        if (++calls == 1)
            return true; // Back
        std::ofstream(vor) << VorText(60);
        DataFileName = vor;
        return false;
    });
    EXPECT_TRUE(HasConverter(2));
    EXPECT_FALSE(HasConverter(3));

    // A format without a converter: a message and the dialog again.
    files().Pick(QString::fromStdString(csv), 3);
    files().Pick(QString::fromStdString(csv), 2); // Back
    files().Pick(QString::fromStdString(csv), 2); // converted and loaded
    ASSERT_TRUE(op->FileOpen());
    EXPECT_EQ(OpenDialogsShown(), 3u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Finometer"), std::string::npos);
    // Both calls saw the CSV file, so DataFileName already holds the pick when a converter runs.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], csv);
    EXPECT_EQ(seen[1], csv);
    EXPECT_EQ(DataFileName, vor);
    // The format of the successful pick becomes the default, replacing format 3 from the refused
    // pick.
    EXPECT_EQ(DefaultFormat, 2);
    EXPECT_EQ(files().asked[1].second.filterIndex, 3); // after the refusal
    EXPECT_EQ(files().asked[2].second.filterIndex, 2);
    EXPECT_EQ(form->windowTitle().toStdString(), ProgramTitle + " - beats.VOR");
}

TEST_F(Opening, BackFromAConverterLeavesTheRecordingAndMarkersAsTheyWere)
{
    const std::string good = Write("good.VOR", VorText(100));
    Write("good.ema", "1000\tone\n");
    ASSERT_TRUE(LoadedOk(good));
    ASSERT_EQ(EventMarkers.EventMarkerCount, 1);
    // Changes the marker count and then answers Back, as a converter does that read part of a file
    // before the user gave up.
    RegisterConverter(3, [] {
        EventMarkers.EventMarkerCount = 7; // a marker column read before the user gave up
        return true;
    });
    files().Pick(QString::fromStdString(Write("x.OUT", "x")), 3);
    files().Cancel();
    EXPECT_FALSE(op->FileOpen());
    EXPECT_EQ(DataFileName, good);
    // After Back and the cancel, the count and text of the markers are those of the recording
    // loaded before, not the 7 the converter set.
    EXPECT_EQ(EventMarkers.EventMarkerCount, 1);
    EXPECT_EQ(EventMarkers.EventMarkerText[1], "one");
}

TEST_F(Opening, RecentFilesLoadDirectlyAndForgetMissingFiles)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(Write("r" + std::to_string(i) + ".VOR", VorText(40 + i)));
    for (const auto& n : names)
        ASSERT_TRUE(LoadedOk(n));
    // Loading r0 again moves it to the front without a duplicate, which gives the order r0, r2,
    // r1.
    ASSERT_TRUE(LoadedOk(names[0]));
    const std::vector<std::string> expected = {names[0], names[2], names[1]};
    EXPECT_EQ(op->RecentFiles(), expected);
    QStringList stored = LoadRecentFileList();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[1].toStdString(), names[2]);
    ASSERT_EQ(op->RecentFilesMenu()->actions().size(), 3);
    // Each menu action carries its full path in its data, in the same order as the list.
    EXPECT_EQ(op->RecentFilesMenu()->actions()[0]->data().toString().toStdString(), names[0]);

    // Picking from the menu loads directly; DataDir stays.
    DataDir = "/elsewhere";
    // Triggering the third action loads r1 without any file dialog, and DataDir keeps the value
    // set by hand.
    op->RecentFilesMenu()->actions()[2]->trigger();
    EXPECT_EQ(DataFileName, names[1]);
    EXPECT_EQ(DataDir, "/elsewhere");
    EXPECT_TRUE(platform->files.asked.empty());

    // A file that has gone: a message, and it leaves the list.
    fs::remove(names[2]);
    // A missing file gives the "does not exist" error. It is removed from the list and from the
    // stored copy, and the loaded recording stays.
    EXPECT_FALSE(op->HistoryListClick(QString::fromStdString(names[2])));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("does not exist"), std::string::npos);
    EXPECT_EQ(DataFileName, names[1]);
    EXPECT_EQ(op->RecentFiles().size(), 2u);
    EXPECT_EQ(LoadRecentFileList().size(), 2);

    // A new window reads the stored list.
    FileOpening again(form.get(), form->timeView());
    EXPECT_EQ(again.RecentFiles(), op->RecentFiles());
}

TEST_F(Opening, ReadOnlyFolderIsTheCdRomCase)
{
    const std::string ro = (dir.path() / "cd").string();
    fs::create_directories(ro);
    // Paths under this root count as read-only for the test platform.
    platform->storage.readOnlyRoots << QString::fromStdString(ro);
    // A file on the read-only root is sent to ResultsDir under the same name. With the second
    // argument false, no prompt is shown.
    EXPECT_EQ(RedirectFromCdRom(ro + "/rec.CSV", false), ResultsDir + "/rec.CSV");
    EXPECT_TRUE(platform->prompts.shown.empty());
    // With the second argument true, the same path also brings one information prompt and one
    // beep.
    EXPECT_EQ(RedirectFromCdRom(ro + "/rec.CSV", true), ResultsDir + "/rec.CSV");
    ASSERT_EQ(platform->prompts.shown.size(), 1u);
    EXPECT_EQ(
        platform->prompts.shown[0].request.text.toStdString(),
        "A data file from the CD-ROM drive was selected!\r\nThe VOR file will be written on " +
            ResultsDir +
            "\r\n(The Results File Path can be modified in the Options/System/Results menu)");
    EXPECT_EQ(platform->prompts.beeps, 1);
    const std::string rw = dir.str() + "/rec.CSV";
    // A path on a writable folder comes back unchanged and shows no prompt.
    EXPECT_EQ(RedirectFromCdRom(rw, true), rw);
    EXPECT_EQ(platform->prompts.shown.size(), 1u);

    // A recording there finds its marker file in the results folder.
    const std::string rec = (fs::path(ro) / "cd.VOR").string();
    std::ofstream(rec) << VorText(50);
    std::ofstream(ResultsDir + "/cd.ema") << "2000\tfrom results\n";
    EventMarkers.EventMarkersShown = true;
    files().Pick(QString::fromStdString(rec), 1);
    ASSERT_TRUE(op->FileOpen());
    // The recording sits on the read-only root, but its marker file is read from the results
    // folder.
    EXPECT_EQ(EventMarkers.EventMarkerFileName, ResultsDir + "/cd.ema");
    EXPECT_EQ(EventMarkers.EventMarkerText[1], "from results");
}

TEST_F(Opening, CommandLineLoadsDirectlyOrSaysWhy)
{
    fs::create_directories(dir.path() / "My data");
    const std::string rec = Write("My data/rec.VOR", VorText(10));
    // The arguments arrive split at the blank in "My data". They are joined with a blank into the
    // full path, and DataDir becomes its folder.
    EXPECT_TRUE(op->LoadFromCommandLine(
        {QString::fromStdString(dir.str() + "/My"), QStringLiteral("data/rec.VOR")}));
    EXPECT_EQ(DataFileName, rec);
    EXPECT_EQ(DataDir, dir.str() + "/My data");
    EXPECT_TRUE(platform->dialogs.shownClasses.empty());

    // An empty list, or a single empty argument, returns false without a message.
    EXPECT_FALSE(op->LoadFromCommandLine({}));
    EXPECT_FALSE(op->LoadFromCommandLine({QString()}));
    EXPECT_TRUE(platform->prompts.shown.empty());

    const std::string fifo = dir.str() + "/pipe.VOR";
    // A named pipe exists but is not a regular file, so it is rejected like a folder.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        const char* says;
    } cases[] = {{dir.str() + "/none.VOR", "does not exist"},
                 {dir.str() + "/My data", "is not a recording file"},
                 {fifo, "is not a recording file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts are cleared per case so that each case is checked for exactly one error of its
        // own.
        platform->prompts.shown.clear();
        EXPECT_FALSE(op->LoadFromCommandLine({QString::fromStdString(c.name)}));
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find(c.says), std::string::npos);
        EXPECT_EQ(DataFileName, rec);
    }
}

TEST_F(Opening, TheEmptyWindowStaysEmptyAfterAFailedStart)
{
    // A failed start with nothing loaded leaves the charts hidden, Statistics disabled and the
    // bare program title.
    EXPECT_FALSE(op->LoadFromCommandLine({QString::fromStdString(dir.str() + "/none.VOR")}));
    EXPECT_TRUE(DataFileName.empty());
    EXPECT_TRUE(form->timeView()->Chart1->isHidden());
    EXPECT_FALSE(sbStatistics->isEnabled());
    EXPECT_EQ(form->windowTitle().toStdString(), ProgramTitle);
}

TEST_F(Opening, CancelBeforeAnyRecordingLeavesTheWindowEmpty)
{
    QWidget intro(form.get()), introHint(form.get());
    // The startup panels are hidden as soon as the dialog runs, even when it is cancelled and no
    // recording follows.
    op->SetStartupPanels({&intro, &introHint});
    files().Cancel();
    EXPECT_FALSE(op->FileOpen());
    EXPECT_TRUE(intro.isHidden());
    EXPECT_TRUE(introHint.isHidden());
    EXPECT_TRUE(form->timeView()->Chart1->isHidden());
    EXPECT_FALSE(sbStatistics->isEnabled());
    EXPECT_TRUE(DataFileName.empty());
}

TEST_F(Opening, ARecordingCutAtTheBeatLimitLoadsAndSaysSo)
{
    // MaxBeats + 5 beats of 400 ms each. The load keeps the first MaxBeats, so BeatLast is
    // MaxBeats - 1.
    const std::string big = Write("big.VOR", VorText(MaxBeats + 5, 400));
    ASSERT_TRUE(LoadedOk(big));
    EXPECT_EQ(BeatSeries.BeatLast, MaxBeats - 1);
    ASSERT_EQ(platform->prompts.shown.size(), 1u);
    const auto& notice = platform->prompts.shown[0].request;
    // The cut is reported as information and not as an error, and the title still names the file.
    EXPECT_EQ(notice.kind, MsgKind::Information);
    EXPECT_NE(notice.text.toStdString().find(std::to_string(MaxBeats)), std::string::npos);
    EXPECT_EQ(form->windowTitle().toStdString(), ProgramTitle + " - big.VOR");
}

TEST_F(Opening, SaveAsInTheQzEditionCoversTheSameSeconds)
{
    // The QZ edition resamples every 0.1 s instead of every 0.5 s.
    ApplyBuildFlavour('h');
    const std::string src = Write("qz.VOR", VorText(60));
    ASSERT_TRUE(LoadedOk(src));
    EXPECT_DOUBLE_EQ(Resampled.SampleStep, 0.1);
    // Zoomed to samples 100..199, 10.1 s .. 20 s (the redraw publishes it).
    ApplySetZoom(10.1, 20.0);
    const std::string part = dir.str() + "/qzpart.VOR";
    files().Pick(QString::fromStdString(part), 1);
    op->FileSaveAs();
    const auto lines = Lines(test::ReadWholeFile(part));
    ASSERT_EQ(lines.size(), 10u);
    // The saved times are in ms with three decimals: the first kept beat is at 11000 and the last
    // at 20000.
    EXPECT_EQ(lines.front().substr(0, lines.front().find(' ')), "11000.000");
    EXPECT_EQ(lines.back().substr(0, lines.back().find(' ')), "20000.000");
}

TEST_F(Opening, SaveAsWritesTheWholeRecordOrTheShownRange)
{
    // Beats every 1000 ms from 1 s: the grid index of a beat is 2 * its second.
    const std::string src = Write("whole.VOR", VorText(60));
    ASSERT_TRUE(LoadedOk(src));
    const auto srcLines = Lines(test::ReadWholeFile(src));

    const std::string all = dir.str() + "/all.VOR";
    files().Pick(QString::fromStdString(all), 1);
    op->FileSaveAs();
    // The save dialog offers only the VOR filter and suffix, proposes the loaded file's name and
    // starts in DataDir.
    const auto& req = files().asked.back().second;
    EXPECT_EQ(req.filters, QStringList{QStringLiteral("VOR Format (*.VOR)")});
    EXPECT_EQ(req.defaultSuffix, QStringLiteral("VOR"));
    EXPECT_EQ(req.fileName, QStringLiteral("whole.VOR"));
    EXPECT_EQ(req.initialDir.toStdString(), DataDir);
    EXPECT_EQ(Lines(test::ReadWholeFile(all)).size(), srcLines.size());

    // Zoomed to samples 20..39, i.e. 10.5 s .. 20 s; with the first beat
    // at 1 s the beats of seconds 11..20 are written.
    ApplySetZoom(10.5, 20.0);
    const std::string part = dir.str() + "/part.VOR";
    files().Pick(QString::fromStdString(part), 1);
    op->FileSaveAs();
    const auto lines = Lines(test::ReadWholeFile(part));
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find(' ')),
                  FormatFixed(11000.0 + 1000.0 * double(i), 3));

    // Cancel writes nothing; the loaded recording stays the source.
    files().Cancel();
    // The cancel is queued on the line above. It writes no file, leaves no whole.VOR.tmp beside
    // the source and keeps the loaded recording as DataFileName.
    op->FileSaveAs();
    EXPECT_EQ(DataFileName, src);
    EXPECT_FALSE(fs::exists(dir.str() + "/whole.VOR.tmp"));

    // A target that cannot be written: a message, nothing half-written.
    const std::string blocked = dir.str() + "/no/such/folder/x.VOR";
    files().Pick(QString::fromStdString(blocked), 1);
    op->FileSaveAs();
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_FALSE(fs::exists(blocked));
}

TEST_F(Opening, TheShippedExamplePassesTheCheckAndLoadsWithItsMarkersAndPatient)
{
    const std::string example =
        (test::SourceProgramDir() / "QENsamples" / "QEN-Quilmeria_example.VOR").string();
    ASSERT_TRUE(VorCheckPasses(example));
    files().Pick(QString::fromStdString(example), 1);
    ASSERT_TRUE(op->FileOpen());
    EXPECT_TRUE(platform->dialogs.shownClasses.empty());
    EXPECT_TRUE(platform->prompts.shown.empty());
    EXPECT_EQ(form->windowTitle().toStdString(), ProgramTitle + " - QEN-Quilmeria_example.VOR");
    // Lines drops blank lines, so every non-blank line of the example's marker file must become
    // one marker.
    EXPECT_EQ(EventMarkers.EventMarkerCount,
              Lines(test::ReadWholeFile(test::SourceProgramDir() / "QENsamples" /
                                        "QEN-Quilmeria_example.ema"))
                  .size());
    EXPECT_EQ(EventMarkers.EventMarkerText[1], "Baseline");
    // The patient record is read from index 1, like the markers.
    EXPECT_EQ(PatientRecord[1], "Example Patient");
    EXPECT_FALSE(SampleCountText.empty());
}

// The line count a load shows (the time-domain report's "smpl.") counts the
// lines of the whole file as before, blank ones and every kind of line end
// included, also of a file longer than the program keeps.
TEST_F(Opening, TheLoadCountsTheLinesOfTheWholeFile)
{
    // Inserts a CRLF line and a blanks-only LF line after the first line end past byte 2000.
    std::string odd = VorText(300);
    odd.insert(odd.find('\n', 2000) + 1, "\r\n   \n");
    // At five places, from byte 3000 on, a CRLF becomes a blank followed by a bare CR. The file
    // then mixes CRLF, LF and CR line ends.
    for (size_t at = 3000; at < 6000; at += 700)
        odd[odd.find("\r\n", at)] = ' ', odd[odd.find("\n", at)] = '\r';
    const std::string cases[][2] = {
        {"odd.VOR", odd + "400000 1000 120 90 75"},
        {"long.VOR", VorText(200000, 600) + "\r\n\r\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string file = dir.write(name, text);
        std::string count, date, time;
        // GetFileInfo supplies the reference count, date and time for the file as written, and the
        // load must show the same three texts.
        ASSERT_TRUE(GetFileInfo(file, count, date, time));
        files().Pick(QString::fromStdString(file), 1);
        ASSERT_TRUE(op->FileOpen());
        EXPECT_EQ(SampleCountText, count);
        EXPECT_EQ(FileDateText, date);
        EXPECT_EQ(FileTimeText, time);
    }
}

} // namespace
} // namespace qen
