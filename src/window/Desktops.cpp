/*
 * Builds and runs the modal Preferences dialog: one tab for each display-profile page plus the
 * System page, of which only the requested page is shown. Profile pages are generated from the
 * page's slot bindings (a colour swatch with a picker button, a check box, or a labelled combo),
 * and FillPage and PageValues walk the same binding list in the same order, so value i always
 * belongs to control i. RunPreferences and RunSystemPage are the entry points: they set
 * PreferencesPage and fill the page, then ShowModal runs FormCreate before the dialog runs; OK on
 * a profile page stores it into the Custom profile (desktop 3). The first dialog constructed
 * becomes DesktopForm, which both entry points need, and under Custom the Time Diagram controls
 * also drive preview_ live.
 */
#include "window/Desktops.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/DisplayColor.h"
#include "platform/Chart.h"
#include "platform/Services.h"
#include "settings/SystemSettings.h"
#include "state/Variable.h"

namespace qen
{

// The dialog the entry points use. It stays null until a TDesktopForm is constructed and is
// cleared when that one is destroyed; while it is null, RunPreferences only redraws and
// RunSystemPage returns false.
TDesktopForm* DesktopForm = nullptr;

namespace
{

QColor ToQColor(int64_t value)
{
    // A stored colour setting becomes a QColor through ColorSetting and the platform conversion,
    // for swatches and the colour picker.
    return platform::ColorFromSetting(ColorSetting(value));
}

} // namespace

// A 20x20 sunken swatch that keeps the raw setting value and shows it as its background, so
// PageValues returns exactly the value that was stored or picked.
TColourEdit::TColourEdit(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(20, 20);
    // Without auto-fill the palette's Window colour set in setColour would not be painted.
    setAutoFillBackground(true);
    setColour(clMenu);
}

void TColourEdit::setColour(int64_t value)
{
    value_ = value;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(value));
    setPalette(p);
}

TDesktopForm::TDesktopForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DesktopForm"));
    setWindowTitle(QStringLiteral("Custom Preferences"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // Page p becomes tab p - 1, which FormCreate relies on when it hides every tab but one.
    for (int page = 1; page <= ProfilePageCount; ++page) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(page));
        if (page == SystemPage)
            BuildSystemPage(sheet);
        else
            BuildProfilePage(page, sheet);
        PageControl1->addTab(sheet, QString::fromLatin1(ProfilePageTitle(page).data(),
                                                        qsizetype(ProfilePageTitle(page).size())));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    // Cancel ends with 2, the code ShowModal and both entry points treat as not confirmed.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });

    // Only the first form registers itself; a later one does not take the global over.
    if (!DesktopForm)
        DesktopForm = this;
}

TDesktopForm::~TDesktopForm()
{
    if (DesktopForm == this)
        DesktopForm = nullptr;
}

void TDesktopForm::BuildProfilePage(int page, QWidget* sheet)
{
    auto* outer = new QVBoxLayout(sheet);
    auto* group = new QGroupBox(QStringLiteral("Colors"), sheet);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    int row = 0, col = 0;
    constexpr int columns = 3;
    // Fills the grid row by row, three cells to a row: the fourth control lands in row 1, column
    // 0.
    auto place = [&](QWidget* a, QWidget* b) {
        auto* cell = new QHBoxLayout;
        cell->addWidget(a);
        if (b)
            cell->addWidget(b, 1);
        grid->addLayout(cell, row, col);
        if (++col == columns) {
            col = 0;
            ++row;
        }
    };

    for (const SlotBinding& b : ProfilePageSlots(page)) {
        const QString caption = QString::fromUtf8(b.caption);
        switch (b.kind) {
        case SlotKind::Colour: {
            auto* edit = new TColourEdit(group);
            edit->setObjectName(QString::fromLatin1(b.control));
            auto* button = new QPushButton(caption, group);
            button->setObjectName(QString::fromLatin1(b.button));
            // The lambda keeps the binding by reference; ColourButtonClick compares its address
            // with FindSlot to tell whether it is a Time Diagram binding.
            connect(button, &QPushButton::clicked, this, [this, &b] { ColourButtonClick(b); });
            controls_[b.control] = edit;
            controls_[b.button] = button;
            place(edit, button);
            break;
        }
        case SlotKind::Flag: {
            auto* box = new QCheckBox(caption, group);
            box->setObjectName(QString::fromLatin1(b.control));
            controls_[b.control] = box;
            // Ticking the rectangle-gradient box switches the pattern combo on or off at once.
            if (b.slot == histogram::RectGradient)
                connect(box, &QCheckBox::clicked, this, [this] { CheckRGClick(); });
            if (b.slot == timeview::GradientVisible)
                connect(box, &QCheckBox::clicked, this, [this](bool on) {
                    // Live previews run only under the Custom profile and only when a preview
                    // target is set.
                    if (LivePreview && preview_)
                        preview_->PreviewGradientVisible(on);
                });
            if (b.slot == timeview::WiderPen)
                connect(box, &QCheckBox::clicked, this, [this](bool on) {
                    if (LivePreview && preview_)
                        preview_->PreviewRRIPenWidth(on ? 2 : 1);
                });
            place(box, nullptr);
            break;
        }
        case SlotKind::Index: {
            auto* label = new QLabel(caption, group);
            auto* combo = new QComboBox(group);
            combo->setObjectName(QString::fromLatin1(b.control));
            for (const char* item : ListItems(b.list))
                combo->addItem(QString::fromUtf8(item));
            // Named so CheckRGClick can find this label and disable it together with its combo.
            if (b.slot == histogram::Pattern)
                label->setObjectName(QStringLiteral("Label8"));
            label->setBuddy(combo);
            controls_[b.control] = combo;
            if (b.slot == timeview::GradientDirection)
                connect(combo, &QComboBox::activated, this, [this](int index) {
                    if (LivePreview && preview_)
                        preview_->PreviewGradientDirection(index);
                });
            place(label, combo);
            break;
        }
        }
    }
    // Pages 3 and 7 get the note on the legend back colour below their controls.
    if (page == 3 || page == 7) {
        auto* note =
            new QLabel(QStringLiteral("Note: Legend Back Color is identical with PlotBack"), sheet);
        outer->addWidget(note);
    }
    outer->addStretch();
}

void TDesktopForm::BuildSystemPage(QWidget* sheet)
{
    auto* layout = new QVBoxLayout(sheet);

    auto* results = new QGroupBox(QStringLiteral("Results"), sheet);
    auto* rl = new QGridLayout(results);
    rl->addWidget(new QLabel(QStringLiteral("Results File Path"), results), 0, 0, 1, 2);
    ResultsDirEdit = new QLineEdit(results);
    ResultsDirEdit->setObjectName(QStringLiteral("ResultsDirEdit"));
    auto* modify = new QPushButton(QStringLiteral("Modify"), results);
    modify->setObjectName(QStringLiteral("ResultsDirButton"));
    connect(modify, &QPushButton::clicked, this, [this] { ResultsDirButton1Click(); });
    rl->addWidget(ResultsDirEdit, 1, 0);
    rl->addWidget(modify, 1, 1);
    layout->addWidget(results);

    // Button ids are the item positions, so checkedId is the 0-based choice; the first item starts
    // checked so a group never begins empty.
    auto radioGroup = [&](const QString& name, const QString& title, const QStringList& items) {
        auto* box = new QGroupBox(title, sheet);
        box->setObjectName(name);
        auto* bl = new QHBoxLayout(box);
        auto* group = new QButtonGroup(box);
        for (int i = 0; i < items.size(); ++i) {
            auto* r = new QRadioButton(items[i], box);
            group->addButton(r, i);
            bl->addWidget(r);
        }
        group->button(0)->setChecked(true);
        layout->addWidget(box);
        return group;
    };
    // Ids 0 Yes, 1 No, 2 Ask me!, as saveSettingsMode holds them.
    RadioGroup3 =
        radioGroup(QStringLiteral("RadioGroup3"), QStringLiteral("Save Settings on Exit"),
                   {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Ask me!")});

    auto* files = new QGroupBox(QStringLiteral("File Settings"), sheet);
    auto* fl = new QGridLayout(files);
    TXTextEdit = new QLineEdit(QStringLiteral("TXT"), files);
    TXTextEdit->setObjectName(QStringLiteral("TXTextEdit"));
    OUTTextEdit = new QLineEdit(QStringLiteral("OUT"), files);
    OUTTextEdit->setObjectName(QStringLiteral("OUTTextEdit"));
    fl->addWidget(new QLabel(QStringLiteral("Text File Extension:"), files), 0, 0);
    fl->addWidget(TXTextEdit, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("Finometer File Extension:"), files), 1, 0);
    fl->addWidget(OUTTextEdit, 1, 1);
    layout->addWidget(files);

    // Ids 0 A4 and 1 Letter, matching reportFormat.
    RadioGroup1 = radioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Report Format"),
                             {QStringLiteral("A4"), QStringLiteral("Letter")});
    layout->addStretch();
}

QWidget* TDesktopForm::control(const char* name) const
{
    auto it = controls_.find(name);
    // Callers cast the result directly, so every name they pass must belong to a control built on
    // some page.
    return it == controls_.end() ? nullptr : it->second;
}

void TDesktopForm::FillPage(int page, const ProfileRecord& profile)
{
    const auto rows = ProfilePageSlots(page);
    // One value per binding, in binding order, so values[i] belongs to rows[i].
    const auto values = ReadProfilePage(profile, page);
    for (size_t i = 0; i < rows.size(); ++i) {
        QWidget* w = control(rows[i].control);
        switch (rows[i].kind) {
        case SlotKind::Colour:
            static_cast<TColourEdit*>(w)->setColour(values[i]);
            break;
        case SlotKind::Flag:
            // Only exactly 1 ticks the box; 0, 2 or any other value leaves it clear.
            static_cast<QCheckBox*>(w)->setChecked(values[i] == 1);
            break;
        case SlotKind::Index:
            static_cast<QComboBox*>(w)->setCurrentIndex(int(values[i]));
            break;
        }
    }
    // setChecked emits no clicked signal, so the pattern combo's enabled state is brought in line
    // with the freshly set box by hand.
    if (page == 5)
        CheckRGClick();
}

// Reads the controls back in the order FillPage wrote them; a flag comes back as 1 or 0 only.
std::vector<int64_t> TDesktopForm::PageValues(int page) const
{
    std::vector<int64_t> values;
    for (const SlotBinding& b : ProfilePageSlots(page)) {
        QWidget* w = control(b.control);
        switch (b.kind) {
        case SlotKind::Colour:
            values.push_back(static_cast<TColourEdit*>(w)->colour());
            break;
        case SlotKind::Flag:
            values.push_back(static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0);
            break;
        case SlotKind::Index:
            values.push_back(static_cast<QComboBox*>(w)->currentIndex());
            break;
        }
    }
    return values;
}

void TDesktopForm::FillSystemPage(const SystemPageValues& v)
{
    ResultsDirEdit->setText(QString::fromStdString(v.resultsDir));
    // An out-of-range mode has no button, and the previous selection stays.
    if (auto* b = RadioGroup3->button(v.saveSettingsMode))
        b->setChecked(true);
    TXTextEdit->setText(QString::fromStdString(v.textExt));
    OUTTextEdit->setText(QString::fromStdString(v.finometerExt));
    // Any non-zero format shows Letter.
    if (auto* b = RadioGroup1->button(v.reportFormat != 0 ? 1 : 0))
        b->setChecked(true);
}

SystemPageValues TDesktopForm::ReadSystemPage() const
{
    SystemPageValues v;
    v.resultsDir = ResultsDirEdit->text().toStdString();
    // checkedId is -1 when nothing is checked, which reads as the first choice.
    v.saveSettingsMode = RadioGroup3->checkedId() < 0 ? 0 : RadioGroup3->checkedId();
    v.textExt = TXTextEdit->text().toStdString();
    v.finometerExt = OUTTextEdit->text().toStdString();
    v.reportFormat = RadioGroup1->checkedId() < 0 ? 0 : RadioGroup1->checkedId();
    return v;
}

void TDesktopForm::FormCreate()
{
    // The Finometer extension is reloaded from FinometerExt on every opening, after FillSystemPage
    // has written its own value.
    OUTTextEdit->setText(QString::fromStdString(FinometerExt));
    PageControl1->setTabText(0, QStringLiteral("Time Diagram"));
    // An out-of-range page falls back to 1: both 0 and ProfilePageCount + 1 open the first page.
    const int page =
        (PreferencesPage >= 1 && PreferencesPage <= ProfilePageCount) ? PreferencesPage : 1;
    // Only the requested page's tab is visible, so the dialog edits one page at a time.
    for (int i = 0; i < ProfilePageCount; ++i)
        PageControl1->setTabVisible(i, i == page - 1);
    PageControl1->setCurrentIndex(page - 1);

    CurrentDesktop = ValidDesktop(CurrentDesktop);
    // Live preview is on only when the Custom profile is in use.
    LivePreview = (CurrentDesktop == 3);
    // Under Standard or Presentation a profile page can be viewed but not confirmed; the System
    // page can always be confirmed.
    ButtonOK->setEnabled(LivePreview || page == SystemPage);

    if (LivePreview && preview_) {
        // Seeds the preview with the Custom profile's gradient start, panel colour and gradient
        // direction.
        const ProfileRecord& p = DesktopSettings[CurrentDesktop];
        preview_->PreviewGradientStart(p[timeview::EndColour]);
        preview_->PreviewPanelColour(p[timeview::Panel]);
        auto* combo = static_cast<QComboBox*>(control("ComboBox1"));
        const ProfileSlot& direction = timeview::GradientDirection;
        // The stored direction value is turned into a combo index through the Time Diagram page's
        // binding for that slot.
        combo->setCurrentIndex(int(ControlValueFromSlot(*FindSlot(1, direction), p[direction])));
        preview_->PreviewGradientDirection(combo->currentIndex());
    }

    // Indexed by CurrentDesktop - 1: desktop 2 gives "Presentation Settings".
    static const char* const captions[] = {"Standard Settings", "Presentation Settings",
                                           "Custom Settings"};
    setWindowTitle(page == SystemPage ? QStringLiteral("System Settings")
                                      : QString::fromLatin1(captions[CurrentDesktop - 1]));
}

int TDesktopForm::ShowModal()
{
    FormCreate();
    const int r = platform::dialogRunner().Run(*this);
    // Any result other than 1, such as a dialog closed without a button, counts as 2.
    return r == 1 ? 1 : 2;
}

void TDesktopForm::ButtonOKClick()
{
    // A profile page is confirmed only under Custom; the System page stores
    // no look and leaves the profile in use as it is.
    if (PreferencesPage != SystemPage)
        CurrentDesktop = 3;
    // The page is stored before the dialog closes, so the caller finds the new values once
    // ShowModal returns.
    InicializirajCl();
    done(1);
}

void TDesktopForm::InicializirajCl()
{
    if (PreferencesPage == SystemPage)
        return;
    const auto values = PageValues(PreferencesPage);
    // Stored into the profile CurrentDesktop names, which for a profile page OK has just set to 3
    // (Custom).
    StoreProfilePage(DesktopSettings[ValidDesktop(CurrentDesktop)], PreferencesPage, values);
}

void TDesktopForm::ColourButtonClick(const SlotBinding& binding)
{
    auto* edit = static_cast<TColourEdit*>(control(binding.control));
    // A cancelled picker leaves the swatch's colour as it was.
    if (auto picked = platform::fileDialogs().Colour(ToQColor(edit->colour())))
        edit->setColour(
            RgbToColor(uint8_t(picked->red()), uint8_t(picked->green()), uint8_t(picked->blue())));
    // Only the Time Diagram page previews, and the colour is applied changed or not.
    if (FindSlot(1, binding.slot) == &binding && LivePreview && preview_)
        ApplyPreview(binding, edit->colour());
}

void TDesktopForm::ApplyPreview(const SlotBinding& binding, int64_t colour)
{
    const ProfileSlot& slot = binding.slot;
    const ProfileSlot series[] = {timeview::RRIColour, timeview::SBPColour, timeview::MBPColour,
                                  timeview::DBPColour, timeview::PPColour};
    // Series colours map to preview series 1 to 5: RRI 1, SBP 2, MBP 3, DBP 4, PP 5.
    for (int k = 0; k < 5; ++k)
        if (slot == series[k])
            preview_->PreviewSeriesColour(k + 1, colour);
    if (slot == timeview::Panel)
        preview_->PreviewPanelColour(colour);
    else if (slot == timeview::EndColour)
        preview_->PreviewGradientStart(colour);
    else if (slot == timeview::Grid)
        preview_->PreviewGridColour(colour);
    else if (slot == timeview::Axis)
        preview_->PreviewAxisColour(colour);
    else if (slot == timeview::Marker1Colour)
        preview_->PreviewMarkerColour(1, colour);
    else if (slot == timeview::Marker2Colour)
        preview_->PreviewMarkerColour(2, colour);
    else if (slot == timeview::Cursor)
        preview_->PreviewCursorColour(colour);
    else if (slot == timeview::SegmentColour)
        preview_->PreviewSegmentColour(colour);
    // PlotBack, event markers: no immediate effect
}

void TDesktopForm::CheckRGClick()
{
    auto* rect = static_cast<QCheckBox*>(control("CheckRG"));
    auto* pattern = control("ComboPattern");
    // The pattern combo is usable only while the rectangle gradient is off.
    const bool enable = !rect->isChecked();
    pattern->setEnabled(enable);
    if (auto* label = findChild<QLabel*>(QStringLiteral("Label8")))
        label->setEnabled(enable);
}

void TDesktopForm::ResultsDirButton1Click()
{
    const QString folder =
        platform::fileDialogs().Folder(QStringLiteral("Results File Path"), ResultsDirEdit->text());
    // An empty answer means the folder dialog was cancelled; the path stays.
    if (!folder.isEmpty())
        ResultsDirEdit->setText(folder);
}

int RunPreferences(int page, const std::function<void()>& applyProfile,
                   const std::function<void()>& redraw)
{
    // Stays 2 unless the dialog ran and was confirmed.
    int r = 2;
    if (DesktopForm) {
        PreferencesPage = page;
        CurrentDesktop = ValidDesktop(CurrentDesktop);
        // Filled from the profile in use, so under Standard the page shows the Standard values.
        DesktopForm->FillPage(page, DesktopSettings[CurrentDesktop]);
        r = DesktopForm->ShowModal();
        // A confirmed page switches the display to the Custom profile, where OK stored it, and
        // applies it.
        if (r != 2) {
            CurrentDesktop = 3;
            if (applyProfile)
                applyProfile();
        }
    }
    // Redraw runs whether the dialog was confirmed, cancelled or never shown.
    if (redraw)
        redraw();
    return r;
}

bool RunSystemPage()
{
    if (!DesktopForm)
        return false;
    PreferencesPage = SystemPage;
    DesktopForm->FillSystemPage(CurrentSystemPage());
    // Cancel leaves the stored system settings untouched.
    if (DesktopForm->ShowModal() == 2)
        return false;
    // The whole System page is stored at once from the confirmed controls.
    StoreSystemPage(DesktopForm->ReadSystemPage());
    return true;
}

} // namespace qen
