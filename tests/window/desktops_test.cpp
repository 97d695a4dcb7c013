// ctest-labels: profiles
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "base/DisplayColor.h"
#include "platform/TestDoubles.h"
#include "settings/SystemSettings.h"
#include "state/SettingsSlots.h"
#include "state/SlotNumber.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "window/Desktops.h"

using namespace qen;
using platform::TestPlatform;

namespace
{

// Distinct valid values in all three profiles.
void FillProfiles()
{
    // Gives every slot of every profile a number unique to that profile and slot, so a write into
    // the wrong profile or slot shows up as a changed value; for example, profile 2 slot 7 becomes
    // 200007.
    for (int p = 1; p <= ProfileCount; ++p)
        for (int s = 1; s <= SettingsSlots; ++s)
            DesktopSettings[p].FileValues()[s] = 100000 * p + s;
    // Then overwrites each slot bound to a flag or index control on any profile page with a small
    // value, 0..1 or 0..4, so that these slots hold values their checkbox or combo can show.
    for (int page = 1; page <= ProfilePageCount; ++page)
        for (const SlotBinding& b : ProfilePageSlots(page))
            for (int p = 1; p <= ProfileCount; ++p) {
                // Adding p makes neighbouring profiles differ: slot number 4 gives (4+1)%2 = 1 in
                // profile 1 and (4+2)%2 = 0 in profile 2.
                if (b.kind == SlotKind::Flag)
                    DesktopSettings[p][b.slot] = (SlotNumber::Of(b.slot) + p) % 2;
                // Index slots are filled the same way with modulus 5; for example, slot 4 in
                // profile 3 gives 7 % 5 = 2.
                if (b.kind == SlotKind::Index)
                    DesktopSettings[p][b.slot] = (SlotNumber::Of(b.slot) + p) % 5;
            }
}

// Logs each preview call as "name=value" in call order, so a test can compare the whole sequence
// with one vector.
struct RecordingPreview : ProfilePreview {
    std::vector<std::string> calls;
    void Add(const std::string& what, int64_t v)
    {
        // Bool arguments arrive through the int64_t parameter, so they are logged as 1 or 0.
        calls.push_back(what + "=" + std::to_string(v));
    }
    // The series or marker index is folded into the name, so "series1=..." and "series2=..." stay
    // apart.
    void PreviewSeriesColour(int s, int64_t c) override { Add("series" + std::to_string(s), c); }
    void PreviewPanelColour(int64_t c) override { Add("panel", c); }
    void PreviewGradientStart(int64_t c) override { Add("start", c); }
    void PreviewGradientVisible(bool v) override { Add("gradient", v); }
    void PreviewGradientDirection(int d) override { Add("direction", d); }
    void PreviewGridColour(int64_t c) override { Add("grid", c); }
    void PreviewAxisColour(int64_t c) override { Add("axis", c); }
    void PreviewMarkerColour(int m, int64_t c) override { Add("marker" + std::to_string(m), c); }
    void PreviewCursorColour(int64_t c) override { Add("cursor", c); }
    void PreviewSegmentColour(int64_t c) override { Add("segment", c); }
    void PreviewRRIPenWidth(int w) override { Add("pen", w); }
};

// Changes every control of a page: colours through the colour dialog,
// flags toggled, combos moved on by one.
void EditPage(TDesktopForm& form, TestPlatform& tp, int page)
{
    for (const SlotBinding& b : ProfilePageSlots(page)) {
        QWidget* w = form.control(b.control);
        switch (b.kind) {
        case SlotKind::Colour:
            // The colour is queued on the test platform before the click so the colour dialog
            // opened by ColourButtonClick can return it; its red channel comes from the slot
            // number, so slot 300 gives red 44.
            tp.files.colours.push_back(QColor(SlotNumber::Of(b.slot) % 256, 7, 9));
            form.ColourButtonClick(b);
            break;
        case SlotKind::Flag:
            // A toggle always flips the stored 0 or 1.
            static_cast<QCheckBox*>(w)->toggle();
            break;
        case SlotKind::Index: {
            auto* c = static_cast<QComboBox*>(w);
            // Moving on by one with wrap-around changes the index whenever the combo has more than
            // one entry; index 4 of 5 goes to 0.
            c->setCurrentIndex((c->currentIndex() + 1) % c->count());
            break;
        }
        }
    }
}

// Clicks the OK button by its object name and returns the dialog's result, which the scripted
// dialog step hands back as its own result.
int PressOK(QDialog& d)
{
    d.findChild<QPushButton*>("ButtonOK")->click();
    return d.result();
}

int PressCancel(QDialog& d)
{
    d.findChild<QPushButton*>("ButtonCancel")->click();
    return d.result();
}

// Each test starts with the profiles filled and profile 3 current, with a fresh test platform and
// form.
class DesktopsTest : public test::GlobalsTest
{
  protected:
    void SetUp() override
    {
        // The base set-up runs first, so the values filled next are the ones each test starts
        // from.
        GlobalsTest::SetUp();
        FillProfiles();
        // Profile 3 is the one the tests call Custom, the only profile under which OK is enabled
        // on a profile page.
        CurrentDesktop = 3;
    }
    TestPlatform tp;
    TDesktopForm form;
};

} // namespace

TEST_F(DesktopsTest, OkWritesExactlyThePageShown)
{
    // Every profile page except the system page is checked twice: once with no edits and once with
    // every control edited.
    for (int page = 1; page <= ProfilePageCount; ++page) {
        if (page == SystemPage)
            continue;
        SCOPED_TRACE(page);
        // Refilled on each pass, because the edit on the previous page changed profile 3.
        FillProfiles();
        CurrentDesktop = 3;
        const auto before = DesktopSettings;

        // Untouched controls: OK writes back the same valid values.
        tp.dialogs.Then(PressOK);
        int applied = 0, redrawn = 0;
        // OK is expected to make RunPreferences return 1 and to call the apply and redraw
        // callbacks once each.
        EXPECT_EQ(RunPreferences(
                      page, [&] { ++applied; }, [&] { ++redrawn; }),
                  1);
        EXPECT_EQ(DesktopSettings, before);
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(redrawn, 1);

        // Edited controls: exactly this page's slots of the Custom profile change.
        tp.dialogs.Then([&](QDialog& d) {
            EditPage(form, tp, page);
            return PressOK(d);
        });
        RunPreferences(page, {}, {});
        std::set<int> pageSlots;
        for (const SlotBinding& b : ProfilePageSlots(page))
            pageSlots.insert(SlotNumber::Of(b.slot));
        for (int p = 1; p <= ProfileCount; ++p)
            for (int s = 1; s <= SettingsSlots; ++s) {
                // Only profile 3's slots on this page may change; the same slots in profiles 1 and
                // 2 and every other slot must keep their values.
                const bool shouldChange = (p == 3 && pageSlots.count(s));
                const int64_t now = DesktopSettings[p].FileValues()[s];
                const int64_t was = before[p].FileValues()[s];
                if (shouldChange)
                    EXPECT_NE(now, was) << "slot " << s;
                else
                    EXPECT_EQ(now, was) << "profile " << p << " slot " << s;
            }
    }
}

TEST_F(DesktopsTest, CancelChangesNothingButStillRedraws)
{
    const auto before = DesktopSettings;
    CurrentDesktop = 1;
    tp.dialogs.Then([&](QDialog& d) {
        EditPage(form, tp, 5);
        return PressCancel(d);
    });
    int applied = 0, redrawn = 0;
    // Cancel is expected to return 2, skip apply and still call redraw once.
    EXPECT_EQ(RunPreferences(
                  5, [&] { ++applied; }, [&] { ++redrawn; }),
              2);
    EXPECT_EQ(DesktopSettings, before);
    EXPECT_EQ(CurrentDesktop, 1);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(redrawn, 1);

    // Closing the window counts as Cancel.
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(RunPreferences(2, {}, {}), 2);
    EXPECT_EQ(DesktopSettings, before);
}

TEST_F(DesktopsTest, OkEnabledUnderCustomOrOnTheSystemPage)
{
    struct Case {
        uint8_t desktop;
        int page;
        bool enabled;
        const char* caption;
    };
    // On profile pages OK is enabled only under profile 3; page 4, captioned System Settings,
    // enables it under any profile.
    const Case cases[] = {
        {1, 1, false, "Standard Settings"}, {2, 9, false, "Presentation Settings"},
        {3, 6, true, "Custom Settings"},    {1, 4, true, "System Settings"},
        {3, 4, true, "System Settings"},
    };
    auto* ok = form.findChild<QPushButton*>("ButtonOK");
    auto* tabs = form.findChild<QTabWidget*>("PageControl1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        CurrentDesktop = c.desktop;
        PreferencesPage = c.page;
        // FormCreate is run again for each case so it picks up the new CurrentDesktop and
        // PreferencesPage.
        form.FormCreate();
        EXPECT_EQ(ok->isEnabled(), c.enabled);
        EXPECT_EQ(form.windowTitle(), c.caption);
        // Tab index i belongs to page i+1, so page 6 must show only tab 5.
        for (int i = 0; i < ProfilePageCount; ++i)
            EXPECT_EQ(tabs->isTabVisible(i), i == c.page - 1);
    }
}

TEST_F(DesktopsTest, SystemPageStoresSettingsAndKeepsTheProfile)
{
    CurrentDesktop = 1;
    ResultsDir = "/data/results";
    SaveSettingsMode = 2;
    ReportFormat = 0;
    TextFormatExt = "TXT";
    FinometerExt = "OUT";
    const auto before = DesktopSettings;
    tp.dialogs.Then([&](QDialog& d) {
        // When it opens, the system page shows the current globals.
        EXPECT_EQ(form.ReadSystemPage().resultsDir, "/data/results");
        EXPECT_EQ(form.ReadSystemPage().saveSettingsMode, 2);
        // Queues the folder that the browse button's folder dialog will return.
        tp.files.folders.push_back("/data/new");
        form.ResultsDirButton1Click();
        SystemPageValues v = form.ReadSystemPage();
        v.saveSettingsMode = 1;
        v.reportFormat = 1;
        // The saved extensions come back upper-cased, without the asterisk and cut to four
        // characters: "dat*x" becomes "DATX" and "bsout" becomes "BSOU".
        v.textExt = "dat*x";
        v.finometerExt = "bsout";
        form.FillSystemPage(v);
        return PressOK(d);
    });
    EXPECT_TRUE(RunSystemPage());
    EXPECT_EQ(ResultsDir, "/data/new");
    EXPECT_EQ(SaveSettingsMode, 1);
    EXPECT_EQ(ReportFormat, 1);
    EXPECT_EQ(TextFormatExt, "DATX");
    EXPECT_EQ(FinometerExt, "BSOU");
    EXPECT_EQ(CurrentDesktop, 1);
    EXPECT_EQ(DesktopSettings, before);
    // Beyond the globals, the values are also read back from the system INI under these sections
    // and keys.
    IniDocument& ini = SystemIni();
    EXPECT_EQ(ini.ReadString("settings", "savesett.", ""), "1");
    EXPECT_EQ(ini.ReadString("System", "Results directory", ""), "/data/new");
    EXPECT_EQ(ini.ReadString("System", "Report format", ""), "1");
    EXPECT_EQ(ini.ReadString("Text Format", "file exstension", ""), "DATX");
    EXPECT_EQ(ini.ReadString("Finometer Format", "file extension", ""), "BSOU");

    // Cancel makes RunSystemPage return false and leaves the stored folder unchanged.
    tp.dialogs.Then(PressCancel);
    EXPECT_FALSE(RunSystemPage());
    EXPECT_EQ(ResultsDir, "/data/new");
}

TEST_F(DesktopsTest, LivePreviewOnlyUnderCustomOnTheTimeDiagramPage)
{
    RecordingPreview preview;
    form.setPreview(&preview);
    // Opening page 1 under profile 3 should preview these three values, in the order start, panel,
    // direction.
    DesktopSettings[3][timeview::EndColour] = 0x112233;
    DesktopSettings[3][timeview::Panel] = 0x445566;
    DesktopSettings[3][timeview::GradientDirection] = 4;
    tp.dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(preview.calls,
                  (std::vector<std::string>{"start=" + std::to_string(0x112233),
                                            "panel=" + std::to_string(0x445566), "direction=4"}));
        preview.calls.clear();
        // A cancelled colour dialog still applies the (unchanged) colour.
        form.ColourButtonClick(*FindSlot(1, timeview::RRIColour));
        // Of the three colour clicks, only the RRI colour is expected in the log.
        form.ColourButtonClick(*FindSlot(1, timeview::PlotBack));   // no immediate effect
        form.ColourButtonClick(*FindSlot(5, histogram::BarColour)); // other pages never preview
        // The click toggles the stored flag. The log expects pen 1 when the flag was 1 before the
        // click and pen 2 when it was 0, so a checked box gives width 2.
        static_cast<QCheckBox*>(form.control("CheckWiderPen"))->click();
        return PressCancel(d);
    });
    // Taken before the run, so Cancel must leave the values set above, and everything else, as
    // they were.
    const auto before = DesktopSettings;
    RunPreferences(1, {}, {});
    const auto rri = DesktopSettings[3][timeview::RRIColour];
    const bool wider = DesktopSettings[3][timeview::WiderPen] == 1;
    EXPECT_EQ(preview.calls, (std::vector<std::string>{"series1=" + std::to_string(rri),
                                                       std::string("pen=") + (wider ? "1" : "2")}));
    EXPECT_EQ(DesktopSettings, before);

    // Under Standard nothing is previewed.
    preview.calls.clear();
    // Under profile 1 the same colour click records no preview call.
    CurrentDesktop = 1;
    tp.dialogs.Then([&](QDialog& d) {
        form.ColourButtonClick(*FindSlot(1, timeview::RRIColour));
        return PressCancel(d);
    });
    RunPreferences(1, {}, {});
    EXPECT_TRUE(preview.calls.empty());
}

TEST_F(DesktopsTest, RectGradientDisablesThePattern)
{
    DesktopSettings[3][histogram::RectGradient] = 1;
    // With RectGradient set, filling page 5 disables the pattern combo; clicking the checkbox
    // clears the flag and enables the combo again.
    form.FillPage(5, DesktopSettings[3]);
    EXPECT_FALSE(form.control("ComboPattern")->isEnabled());
    static_cast<QCheckBox*>(form.control("CheckRG"))->click();
    EXPECT_TRUE(form.control("ComboPattern")->isEnabled());
}
