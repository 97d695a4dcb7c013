/*
 * Builds and runs the CSV column dialog directly on QDialog. It has a preview grid of the file's
 * head (SGrid1), a list naming each column (SGrid2), number panels stepped by spin buttons for the
 * offset and each value column, and check boxes for recorded MBP and for markers. The panel
 * captions are the dialog's state: ReadState parses them into the CsvDlg values, StepOffset and
 * StepColumn rewrite them, and ColorGrid paints the grids from those values while preparing_ is
 * set. Run fills the captions, the grids and the hidden column count, shows the dialog modally and
 * reads the captions back into a copy of the incoming settings.
 */
#include "import/forms/TCSVFileDlgForm.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/NumText.h"
#include "import/CsvConvert.h"
#include "import/forms/EditLeaving.h"
#include "import/forms/SpinButton.h"
#include "platform/NumericEdit.h"
#include "platform/Services.h"

namespace qen::convert
{

namespace
{

constexpr int PreviewRows = 26; // heading row, lines 1..24, "... etc. ..."
// The highest offset StepOffset steps to.
constexpr int MaxOffset = 21;

// Unlike the column dialog's labels, these sit at y itself; bold marks a value's name.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->adjustSize();
    return l;
}

// A sunken panel with its number label and the spin button beside it.
QFrame* MakePanel(QWidget* parent, const QColor& colour, int x, int y, QLabel*& number,
                  SpinButton*& spin)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(x, y, 36, 22);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 0, 2, 0);
    // This label's text is the panel's value; CaptionNumber reads it back.
    number = new QLabel(QStringLiteral("0"), panel);
    QFont f = number->font();
    f.setBold(true);
    number->setFont(f);
    number->setAlignment(Qt::AlignCenter);
    layout->addWidget(number);
    // The spin button belongs to the dialog, not the panel, and sits 2 px right of the 36 px
    // panel. Hiding a panel therefore does not hide its spin button, so callers hide both.
    spin = new SpinButton(parent);
    spin->setGeometry(x + 38, y, 16, 22);
    return panel;
}

// Cells are created on demand as enabled-only items, so they can be neither selected nor edited.
void SetCell(QTableWidget* grid, int row, int col, const QString& text)
{
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, col, item);
    }
    item->setText(text);
}

void SetCellColour(QTableWidget* grid, int row, int col, const QColor& colour)
{
    // Cells outside the grid are ignored, so a column number beyond the grid paints nothing.
    if (row < 0 || row >= grid->rowCount() || col < 0 || col >= grid->columnCount())
        return;
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, col, item);
    }
    item->setBackground(colour);
}

QString Num(int v)
{
    return QString::number(v);
}

} // namespace

// Reads a caption as an integer, giving 0 when it is not one, and clamps it to ±1,000,000 so the
// cast to int cannot overflow; "7" gives 7.
int CaptionNumber(const QLabel* label)
{
    const auto v = TryParseInteger(label->text().toStdString());
    if (!v)
        return 0;
    return static_cast<int>(std::clamp<int64_t>(*v, -1000000, 1000000));
}

TCSVFileDlgForm::TCSVFileDlgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CSVFileDlgForm"));
    setWindowTitle(QStringLiteral("CSV Files"));
    setFixedSize(717, 420);
    // The small dialog font the layout below is measured for.
    {
        QFont f = font();
        f.setPointSize(8);
        setFont(f);
    }

    // Column list: it has 300 rows until Run sizes it to the file's column count. Its single
    // column is wider than the view.
    SGrid2 = new QTableWidget(300, 1, this);
    SGrid2->setGeometry(4, 6, 169, 298);
    SGrid2->horizontalHeader()->hide();
    SGrid2->verticalHeader()->hide();
    SGrid2->setColumnWidth(0, 299);
    SGrid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Preview: Run replaces this size with 26 rows and one column per file column, plus the narrow
    // line-number column 0.
    SGrid1 = new QTableWidget(300, 32, this);
    SGrid1->setGeometry(178, 6, 533, 298);
    SGrid1->horizontalHeader()->hide();
    SGrid1->verticalHeader()->hide();
    SGrid1->verticalHeader()->setDefaultSectionSize(18);
    SGrid1->horizontalHeader()->setDefaultSectionSize(64);
    SGrid1->setColumnWidth(0, 18);
    SGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Pickers, in three columns below the grids.
    Label1 = MakeLabel(this, QStringLiteral("Offset (lines) :"), 8, 318);
    // Offset picker. The panels' colours match the colours ColorGrid gives the same roles in the
    // grids.
    Panel3 = MakePanel(this, csvcolours::Offset, 110, 314, LabelOff, SpinButton1);

    Label9 = MakeLabel(this, QStringLiteral("RRI"), 8, 346, true);
    Label10 = MakeLabel(this, QStringLiteral("is recorded in Column:"), 70, 346);
    Panel4 = MakePanel(this, csvcolours::Ecg, 200, 342, LabelECG, SpinButton4);

    Label8 = MakeLabel(this, QStringLiteral("SBP"), 8, 374, true);
    Label12 = MakeLabel(this, QStringLiteral("is recorded in Column:"), 70, 374);
    Panel1 = MakePanel(this, csvcolours::Sbp, 200, 370, LabelSBP, SpinButton2);

    // When unchecked, MBP is calculated and its panel is hidden; when checked, the MBP column is
    // picked like the others.
    CBmbp = new QCheckBox(QStringLiteral("MBP"), this);
    {
        QFont f = CBmbp->font();
        f.setBold(true);
        CBmbp->setFont(f);
    }
    CBmbp->move(262, 316);
    Label7 = MakeLabel(this, QStringLiteral("will be calculated."), 336, 318);
    Label7->setFixedWidth(130);
    Panel6 = MakePanel(this, csvcolours::Mbp, 468, 314, LabelMBP, SpinButton6);

    Label11 = MakeLabel(this, QStringLiteral("DBP"), 262, 346, true);
    Label6 = MakeLabel(this, QStringLiteral("is recorded in Column:"), 336, 346);
    Panel2 = MakePanel(this, csvcolours::Dbp, 468, 342, LabelDBP, SpinButton3);

    CBmar = new QCheckBox(QStringLiteral("Markers"), this);
    {
        QFont f = CBmar->font();
        f.setBold(true);
        CBmar->setFont(f);
    }
    CBmar->move(262, 372);
    Label13 = MakeLabel(this, QStringLiteral("are recorded in Column:"), 336, 374);
    Panel5 = MakePanel(this, csvcolours::Markers, 468, 370, LabelMAR, SpinButton5);

    // The gain is the only typed value; the columns and the offset are only stepped.
    Label2 = MakeLabel(this, QStringLiteral("Gain* :"), 8, 400);
    GainEdit = new platform::TFnpNumericEdit(this);
    GainEdit->Decimals = 2;
    GainEdit->setGeometry(60, 396, 80, 22);
    Label3 = MakeLabel(this, QStringLiteral("* RRI or Running Time"), 146, 396);
    Label16 = MakeLabel(this, QStringLiteral("must be in 'msec'."), 146, 408);

    RadioGroup1 = new QGroupBox(QStringLiteral("Select ECG Data Format"), this);
    RadioGroup1->setGeometry(530, 310, 180, 78);
    RadioGroup1Buttons = new QButtonGroup(this);
    {
        auto* layout = new QVBoxLayout(RadioGroup1);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(0);
        // Ids equal the item index: 0 is RR intervals, 1 is heart rate and 2 is running time.
        const char* items[] = {"RR Intervals  (msec)", "Heart Rate  (bpm)", "Running Time (msec)"};
        for (int i = 0; i < 3; ++i) {
            auto* b = new QRadioButton(QString::fromLatin1(items[i]), RadioGroup1);
            layout->addWidget(b);
            RadioGroup1Buttons->addButton(b, i);
        }
    }
    SetRadioGroup1ItemIndex(0);

    OKBtn = new QPushButton(QStringLiteral("Continue"), this);
    OKBtn->setGeometry(540, 392, 80, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Back"), this);
    CancelBtn->setGeometry(628, 392, 80, 25);

    // Hidden label holding the file's column count as text, so ReadState reads CsvDlgColCount the
    // same way as the panel values; Run sets it.
    Label5 = new QLabel(QStringLiteral("1"), this);
    Label5->hide();

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(RadioGroup1Buttons, &QButtonGroup::idClicked, this,
            [this](int) { RadioGroup1Click(); });
    connect(CBmbp, &QCheckBox::toggled, this, [this](bool) { CBmbpClick(); });
    connect(CBmar, &QCheckBox::toggled, this, [this](bool) { CBmarClick(); });
    // Spin buttons 1 to 6 step the offset, SBP, DBP, RRI, markers and MBP, in that order.
    connect(SpinButton1, &SpinButton::downClicked, this, &TCSVFileDlgForm::SpinButton1DownClick);
    connect(SpinButton1, &SpinButton::upClicked, this, &TCSVFileDlgForm::SpinButton1UpClick);
    connect(SpinButton2, &SpinButton::downClicked, this, &TCSVFileDlgForm::SpinButton2DownClick);
    connect(SpinButton2, &SpinButton::upClicked, this, &TCSVFileDlgForm::SpinButton2UpClick);
    connect(SpinButton3, &SpinButton::downClicked, this, &TCSVFileDlgForm::SpinButton3DownClick);
    connect(SpinButton3, &SpinButton::upClicked, this, &TCSVFileDlgForm::SpinButton3UpClick);
    connect(SpinButton4, &SpinButton::downClicked, this, &TCSVFileDlgForm::SpinButton4DownClick);
    connect(SpinButton4, &SpinButton::upClicked, this, &TCSVFileDlgForm::SpinButton4UpClick);
    connect(SpinButton5, &SpinButton::downClicked, this, &TCSVFileDlgForm::SpinButton5DownClick);
    connect(SpinButton5, &SpinButton::upClicked, this, &TCSVFileDlgForm::SpinButton5UpClick);
    connect(SpinButton6, &SpinButton::downClicked, this, &TCSVFileDlgForm::SpinButton6DownClick);
    connect(SpinButton6, &SpinButton::upClicked, this, &TCSVFileDlgForm::SpinButton6UpClick);
    // Reported only when the focus moves to another control of the dialog other than Continue and
    // Back; done does the check on Continue.
    GainEdit->OnInvalidEntry = [this](platform::TFnpNumericEdit&) {
        if (ReportsLeavingEdit(this, OKBtn, CancelBtn))
            GainEditInvalidEntry();
    };

    // Sets the format-dependent captions and the MBP panel's visibility for the initial state.
    FormCreate();
}

int TCSVFileDlgForm::RadioGroup1ItemIndex() const
{
    // Returns -1 when no button is checked.
    return RadioGroup1Buttons->checkedId();
}

void TCSVFileDlgForm::SetRadioGroup1ItemIndex(int index)
{
    // An index with no button leaves the choice as it is.
    if (QAbstractButton* b = RadioGroup1Buttons->button(index))
        b->setChecked(true);
}

// Every value comes from a caption, so after any caption changes, this brings the CsvDlg values up
// to date.
void TCSVFileDlgForm::ReadState()
{
    CsvDlgOffset = CaptionNumber(LabelOff);
    CsvDlgColRRI = CaptionNumber(LabelECG);
    CsvDlgColSBP = CaptionNumber(LabelSBP);
    CsvDlgColMBP = CaptionNumber(LabelMBP);
    CsvDlgColDBP = CaptionNumber(LabelDBP);
    CsvDlgColCount = CaptionNumber(Label5);
    CsvDlgColMarkers = CaptionNumber(LabelMAR);
}

void TCSVFileDlgForm::FormCreate()
{
    // ReadState runs first so that ColorGrid, reached through CBmbpClick, sees the current values.
    // The marker controls are set up by Run instead.
    ReadState();
    RadioGroup1Click();
    CBmbpClick();
}

void TCSVFileDlgForm::RadioGroup1Click()
{
    const int item = RadioGroup1ItemIndex();
    // Heart rates use no gain, so the gain edit and its footnote show for formats 0 and 2 only.
    const bool gainUsed = item != 1;
    GainEdit->setVisible(gainUsed);
    Label2->setVisible(gainUsed);
    // The footnote's "must be in 'msec'." goes with the gain.
    for (QLabel* footnote : {Label3, Label16})
        footnote->setVisible(gainUsed);
    static const char* names[] = {"RRI", "HR", "Running Time"};
    // The name beside the first column picker follows the format; the clamp maps an unchecked
    // group (-1) to "RRI".
    Label9->setText(QString::fromLatin1(names[std::clamp(item, 0, 2)]));
    Label9->adjustSize();
}

void TCSVFileDlgForm::CBmbpClick()
{
    const bool on = CBmbp->isChecked();
    // The same label reads either as a note that MBP is calculated or as the lead-in to the MBP
    // panel.
    Label7->setText(on ? QStringLiteral("is recorded in Column:")
                       : QStringLiteral("will be calculated."));
    Panel6->setVisible(on);
    SpinButton6->setVisible(on);
    // Recolours so the MBP column appears in or disappears from the grids.
    ColorGrid();
}

void TCSVFileDlgForm::CBmarClick()
{
    const bool on = CBmar->isChecked();
    Label13->setVisible(on);
    Panel5->setVisible(on);
    SpinButton5->setVisible(on);
    ColorGrid();
}

void TCSVFileDlgForm::StepOffset(int delta)
{
    int n = CaptionNumber(LabelOff);
    // The offset stays within 0..MaxOffset: stepping down at 0 or up at 21 leaves it unchanged.
    if (delta < 0)
        n = n > 0 ? n - 1 : 0;
    else if (n < MaxOffset)
        n = n + 1;
    LabelOff->setText(Num(n));
    // CsvDlgOffset is also set directly, although ColorGrid re-reads it from the caption anyway.
    CsvDlgOffset = n;
    ColorGrid();
}

void TCSVFileDlgForm::StepColumn(QLabel* label, int delta)
{
    // Columns wrap round within 1..the file's column count. A number above
    // the count (kept from a wider file) steps down one by one, or wraps to 1
    // going up; 0 (never set) comes into the range either way.
    const int count = std::max(CsvDlgColCount, 1);
    // Example with a count of 5: up from 5 gives 1, down from 1 gives 5, down from 7 gives 6, up
    // from 7 gives 1, and down from 0 gives 5. The count is CsvDlgColCount as ReadState last read
    // it from Label5.
    int n = CaptionNumber(label);
    if (delta < 0)
        n = n - 1 < 1 ? count : n - 1;
    else
        n = n >= count ? 1 : n + 1;
    label->setText(Num(n));
    ColorGrid();
}

void TCSVFileDlgForm::SpinButton1DownClick()
{
    StepOffset(-1);
}
void TCSVFileDlgForm::SpinButton1UpClick()
{
    StepOffset(+1);
}
void TCSVFileDlgForm::SpinButton2DownClick()
{
    StepColumn(LabelSBP, -1);
}
void TCSVFileDlgForm::SpinButton2UpClick()
{
    StepColumn(LabelSBP, +1);
}
void TCSVFileDlgForm::SpinButton3DownClick()
{
    StepColumn(LabelDBP, -1);
}
void TCSVFileDlgForm::SpinButton3UpClick()
{
    StepColumn(LabelDBP, +1);
}
void TCSVFileDlgForm::SpinButton4DownClick()
{
    StepColumn(LabelECG, -1);
}
void TCSVFileDlgForm::SpinButton4UpClick()
{
    StepColumn(LabelECG, +1);
}
void TCSVFileDlgForm::SpinButton5DownClick()
{
    StepColumn(LabelMAR, -1);
}
void TCSVFileDlgForm::SpinButton5UpClick()
{
    StepColumn(LabelMAR, +1);
}
void TCSVFileDlgForm::SpinButton6DownClick()
{
    StepColumn(LabelMBP, -1);
}
void TCSVFileDlgForm::SpinButton6UpClick()
{
    StepColumn(LabelMBP, +1);
}

void TCSVFileDlgForm::GainEditInvalidEntry()
{
    // The box takes the focus from the edit: that is no second entry.
    if (reportingGain_)
        return;
    reportingGain_ = true;
    // Keeps the limits as whole-number text in CsvDlgGainMinText and CsvDlgGainMaxText before the
    // message is shown.
    CsvDlgGainMinText = QString::fromStdString(FormatFixed(GainEdit->MinValue, 0));
    CsvDlgGainMaxText = QString::fromStdString(FormatFixed(GainEdit->MaxValue, 0));
    // Beeps, shows a modal error with the range and gives the focus back to the gain edit; the
    // text is left as typed.
    platform::prompts().Beep();
    platform::prompts().Show(
        {platform::MsgKind::Error,
         {},
         QString::fromStdString(InvalidGainText(GainEdit->MinValue, GainEdit->MaxValue)),
         platform::BtnOk});
    GainEdit->setFocus();
    reportingGain_ = false;
}

void TCSVFileDlgForm::done(int r)
{
    // Enter or Continue confirm the dialog without leaving the gain box, so
    // its range is checked here too (not for heart rates, which use no gain).
    if (r == QDialog::Accepted && RadioGroup1ItemIndex() != 1 && !GainEdit->InRange()) {
        // Returning without calling QDialog::done keeps the dialog open; a rejection (Back) is
        // never checked.
        GainEditInvalidEntry();
        return;
    }
    QDialog::done(r);
}

void TCSVFileDlgForm::ColorGrid()
{
    // CsvDlgShowing mirrors preparing_; outside Run's preparation, nothing is repainted.
    CsvDlgShowing = preparing_;
    if (!CsvDlgShowing)
        return;
    // The captions are re-read because a stepper may have just changed one.
    ReadState();
    const int count = std::max(CsvDlgColCount, 0);
    // At most 20 lines are shaded as offset. Rows 1 to 25 are the preview lines plus the "etc."
    // row.
    const int offset = std::min(CsvDlgOffset, 20);
    const int ecg = std::min(CsvDlgColRRI, count);

    // Signals are blocked while the items change, and their previous state is restored afterwards.
    const bool signals1 = SGrid1->blockSignals(true);
    // Base pass over the data cells: rows up to the offset get the offset colour and the rest are
    // plain. Example: a count of 4 and an offset of 3 give rows 1 to 3 of columns 1 to 4 the
    // offset colour.
    for (int col = 1; col <= count; ++col)
        for (int row = 1; row <= 25; ++row)
            SetCellColour(SGrid1, row, col,
                          offset > 0 && row <= offset ? csvcolours::Offset : csvcolours::Cell);

    struct Role {
        int col;
        QColor colour;
        bool on;
    };
    // Roles are painted over the base in this order, so when two roles name the same column, the
    // later one shows. MBP and markers count only when their boxes are checked.
    const Role roles[] = {
        {ecg, csvcolours::Ecg, true},
        {CsvDlgColSBP, csvcolours::Sbp, true},
        {CsvDlgColMBP, csvcolours::Mbp, CBmbp->isChecked()},
        {CsvDlgColDBP, csvcolours::Dbp, true},
        {CsvDlgColMarkers, csvcolours::Markers, CBmar->isChecked()},
    };
    for (const Role& r : roles) {
        // Column numbers outside 1..count, 0 included, paint nothing. Example: ECG in column 2
        // with an offset of 3 paints rows 4 to 25 of column 2.
        if (!r.on || r.col < 1 || r.col > count)
            continue;
        for (int row = offset + 1; row <= 25; ++row)
            SetCellColour(SGrid1, row, r.col, r.colour);
    }
    SGrid1->blockSignals(signals1);

    const bool signals2 = SGrid2->blockSignals(true);
    // The list's row n-1 stands for column n. Every row returns to the list colour before the
    // roles are marked.
    for (int row = 0; row < count && row < SGrid2->rowCount(); ++row)
        SetCellColour(SGrid2, row, 0, csvcolours::ListRow);
    for (const Role& r : roles) {
        if (!r.on || r.col < 1 || r.col > count)
            continue;
        SetCellColour(SGrid2, r.col - 1, 0, r.colour);
    }
    SGrid2->blockSignals(signals2);
    SGrid1->viewport()->update();
    SGrid2->viewport()->update();
}

std::optional<TImportSettings> TCSVFileDlgForm::Run(const ColumnDialogSetup& setup)
{
    // Set first, so the ColorGrid calls made while the dialog is being filled paint the grids.
    preparing_ = true;
    setWindowTitle(QString::fromStdString(setup.caption));

    const TImportSettings& in = setup.columns;
    // Columns are shown as numbers counted from 1, the way StepColumn steps them; 0 means not set.
    LabelECG->setText(Num(in.ColRRI));
    LabelOff->setText(Num(in.Offset));
    LabelSBP->setText(Num(in.ColSBP));
    LabelMBP->setText(Num(in.ColMBP));
    LabelDBP->setText(Num(in.ColDBP));
    LabelMAR->setText(Num(in.ColMarkers));
    CBmbp->setChecked(in.MBPRecorded);

    // Without marker controls, the box is hidden and unchecked and its picker is hidden; the
    // marker settings then pass through unchanged from the input.
    CBmar->setVisible(setup.markerControls);
    if (setup.markerControls) {
        CBmar->setChecked(in.ShowMarkers);
        // Applies the saved state's visibility and colours, which FormCreate does not cover.
        CBmarClick();
    } else {
        CBmar->setChecked(false);
        Label13->hide();
        SpinButton5->hide();
        Panel5->hide();
    }

    GainEdit->Decimals = setup.gainDecimals;
    GainEdit->MaxValue = setup.gainMax;
    GainEdit->MinValue = setup.gainMin;
    GainEdit->SetValue(in.Gain);

    // Preview: the heading row and the line numbers are fixed cells.
    const int count = std::max(setup.columnCount, 1);
    SGrid1->clear();
    SGrid1->setColumnCount(count + 1);
    SGrid1->setRowCount(PreviewRows);
    SGrid1->setColumnWidth(0, 18);
    QFont fixedFont = SGrid1->font();
    fixedFont.setBold(true);
    for (int row = 0; row < PreviewRows; ++row)
        for (int col = 0; col <= count; ++col) {
            SetCell(SGrid1, row, col, QString());
            QTableWidgetItem* item = SGrid1->item(row, col);
            // Row 0 and column 0 are the fixed headings, shown in blue bold text on the fixed
            // colour.
            if (row == 0 || col == 0) {
                item->setBackground(csvcolours::Fixed);
                item->setForeground(Qt::blue);
                item->setFont(fixedFont);
            } else {
                item->setBackground(csvcolours::Cell);
            }
        }
    for (int row = 1; row < PreviewRows; ++row)
        SetCell(SGrid1, row, 0, Num(row));
    for (int col = 1; col <= count; ++col) {
        SetCell(SGrid1, 0, col, QStringLiteral("Column ") + Num(col));
        for (int line = 1; line <= 24; ++line) {
            const size_t i = static_cast<size_t>(line - 1);
            // Lines past the 24th are not shown, and a line with fewer fields than columns leaves
            // its remaining cells empty.
            if (i < setup.preview.size() && col <= static_cast<int>(setup.preview[i].size()))
                SetCell(SGrid1, line, col,
                        QString::fromStdString(setup.preview[i][static_cast<size_t>(col - 1)]));
        }
        SetCell(SGrid1, 25, col, QStringLiteral("... etc. ..."));
    }

    // Column list: the names the first line gives the columns.
    SGrid2->clear();
    // One row per column, named from the first preview line: "Col 3 = SBP" when that line's third
    // field reads SBP, and "Col 3 = " when the line has no third field.
    SGrid2->setRowCount(count);
    SGrid2->setColumnWidth(0, 299);
    for (int col = 1; col <= count; ++col) {
        QString name;
        if (!setup.preview.empty() && col <= static_cast<int>(setup.preview[0].size()))
            name = QString::fromStdString(setup.preview[0][static_cast<size_t>(col - 1)]);
        SetCell(SGrid2, col - 1, 0,
                QStringLiteral("Col ") + Num(col) + QStringLiteral(" = ") + name);
        SGrid2->item(col - 1, 0)->setBackground(csvcolours::ListRow);
    }

    // The hidden count bounds stepping and colouring once FormCreate runs ReadState.
    Label5->setText(Num(count));
    // A format with no button leaves the previous choice in place.
    SetRadioGroup1ItemIndex(in.EcgFormat);

    // As when the form is shown: picks up the new captions and colours.
    FormCreate();
    // When the dialog is not accepted, nullopt is returned and preparing_ stays set.
    const int result = platform::dialogRunner().Run(*this);
    if (result != QDialog::Accepted)
        return std::nullopt;

    // From here on, ColorGrid does nothing.
    preparing_ = false;
    const auto column = [](const QLabel* l) {
        // Column numbers are clamped to 0..255 to fit the byte fields, so 300 is stored as 255.
        return static_cast<uint8_t>(std::clamp(CaptionNumber(l), 0, 255));
    };
    TImportSettings out = in;
    // Only a negative offset is corrected, to 0; stepping has already kept it within 0..21.
    out.Offset = std::max(CaptionNumber(LabelOff), 0);
    out.Gain = GainEdit->Value();
    out.ColRRI = column(LabelECG);
    out.ColSBP = column(LabelSBP);
    out.ColMBP = column(LabelMBP);
    out.ColDBP = column(LabelDBP);
    out.EcgFormat = static_cast<int16_t>(std::max(RadioGroup1ItemIndex(), 0));
    out.MBPRecorded = CBmbp->isChecked();
    // Marker settings are read only when their controls were shown; otherwise the incoming ones
    // are kept.
    if (setup.markerControls) {
        out.ColMarkers = column(LabelMAR);
        out.ShowMarkers = CBmar->isChecked();
    }
    return out;
}

} // namespace qen::convert
