/*
 * Lays out and runs the column dialog shared by the converters: a read-only preview memo across
 * the top, then the offset and gain edits, column drop-downs, a data-format radio group and the
 * Continue and Back buttons. A subclass passes its Look to the constructor, adds any further lists
 * (DropDownDBPtxt is read by Run but created by the subclass), calls OrderTabs and FormCreate, and
 * supplies RadioGroup1Click and GainUsed. Run copies the settings and limits into the controls,
 * shows the dialog through the platform dialog runner and reads the choices into a copy of the
 * incoming settings. An out-of-range edit is reported when the focus moves to another control, and
 * again by done when Continue is pressed.
 */
#include "import/forms/ColumnListDialog.h"

#include <algorithm>
#include <vector>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/NumText.h"
#include "import/ConvertMessages.h"
#include "import/forms/EditLeaving.h"
#include "platform/NumericEdit.h"
#include "platform/Services.h"

namespace qen::convert
{

namespace
{

// Pixel layout: each row sits RowHeight below the one before. The offset and gain labels start at
// LabelX with their edits at EditX, and the column-list labels start at ListLabelX with their
// lists at ListX.
constexpr int RowHeight = 24;
constexpr int LabelX = 8;
constexpr int EditX = 92;
constexpr int ListLabelX = 160;
constexpr int ListX = 284;

// Moves the label 3 px below y so its text lines up with the 22 px high control placed at the same
// y. adjustSize gives it the width of its text, which move alone does not.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y + 3);
    l->adjustSize();
    return l;
}

} // namespace

// Example: a list of 16 items given 20 shows item 15 (Column 16), and given -1 shows item 0.
void SetListIndex(QComboBox* list, int index)
{
    list->setCurrentIndex(std::clamp(index, 0, list->count() - 1));
}

ColumnListDialog::ColumnListDialog(const Look& look, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(look.caption);
    setFixedSize(look.width, look.height);
    // The small dialog font the layout below is measured for.
    {
        QFont f = font();
        f.setPointSize(8);
        setFont(f);
    }

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(0, 0, look.width, look.memoHeight);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        QPalette pal = Memo1->palette();
        pal.setColor(QPalette::Base, QColor(255, 255, 225)); // tooltip background
        Memo1->setPalette(pal);
    }

    // The first control row starts 5 px below the memo; AddColumnList derives the same top from
    // Memo1's height.
    const int top = look.memoHeight + 5;
    Label1 = MakeLabel(this, QStringLiteral("Offset (lines) :"), LabelX, top);
    HeaderEdit = new platform::TFnpNumericEdit(this);
    HeaderEdit->setGeometry(EditX, top, 60, 22);
    Label2 = MakeLabel(this, QStringLiteral("RRI Gain :"), LabelX, top + RowHeight);
    GainEdit = new platform::TFnpNumericEdit(this);
    GainEdit->setGeometry(EditX, top + RowHeight, 60, 22);

    // AddColumnList also creates the row's label, storing it in Label12 or Label3 through its
    // reference parameter. Rows 0 and 1 sit beside the offset and gain edits.
    DropDownECGtxt =
        AddColumnList(Label12, QStringLiteral("RRI's are recorded in :"), 0, look.columnItems);
    DropDownSBPtxt =
        AddColumnList(Label3, QStringLiteral("SBP is recorded in :"), 1, look.columnItems);

    RadioGroup1 = new QGroupBox(look.formatCaption, this);
    // The box grows with the format count: 4 px, plus 22 per button, plus 16. Two formats give 64
    // px.
    RadioGroup1->setGeometry(378, top - 3, 142, 4 + 22 * int(look.formatItems.size()) + 16);
    RadioGroup1Buttons = new QButtonGroup(this);
    {
        auto* layout = new QVBoxLayout(RadioGroup1);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(0);
        for (int i = 0; i < look.formatItems.size(); ++i) {
            auto* b = new QRadioButton(look.formatItems[i], RadioGroup1);
            layout->addWidget(b);
            // The button id is its item index, so checkedId is the format index that Run stores as
            // EcgFormat.
            RadioGroup1Buttons->addButton(b, i);
        }
    }
    SetRadioGroup1ItemIndex(0);

    OKBtn = new QPushButton(QStringLiteral("Continue"), this);
    OKBtn->setGeometry(look.width - 78, top, 74, 25);
    // As the default button, Continue is pressed by Enter, and so goes through done and its range
    // checks.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Back"), this);
    CancelBtn->setGeometry(look.width - 78, top + 32, 74, 25);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(RadioGroup1Buttons, &QButtonGroup::idClicked, this,
            [this](int) { RadioGroup1Click(); });
    // ReportsLeavingEdit lets a report through only when the focus moves to another control of
    // this dialog that is neither Continue nor Back. Continue is checked in done instead, so one
    // bad value gives one message.
    HeaderEdit->OnInvalidEntry = [this](platform::TFnpNumericEdit&) {
        if (ReportsLeavingEdit(this, OKBtn, CancelBtn))
            OffsetEditInvalidEntry();
    };
    GainEdit->OnInvalidEntry = [this](platform::TFnpNumericEdit&) {
        if (ReportsLeavingEdit(this, OKBtn, CancelBtn))
            GainEditInvalidEntry();
    };
}

QComboBox* ColumnListDialog::AddColumnList(QLabel*& label, const QString& text, int row, int items)
{
    // Rows share the edits' vertical grid: with a 289 px memo, row 2 lies at 289 + 5 + 48 = 342.
    // Item k of the list is column k+1, so the current index is the 0-based column.
    const int y = Memo1->height() + 5 + row * RowHeight;
    label = MakeLabel(this, text, ListLabelX, y);
    auto* list = new QComboBox(this);
    list->setGeometry(ListX, y, 88, 22);
    for (int k = 1; k <= items; ++k)
        list->addItem(QStringLiteral("Column %1").arg(k));
    // Shows every column at once instead of scrolling.
    list->setMaxVisibleItems(items);
    return list;
}

void ColumnListDialog::OrderTabs(std::initializer_list<QWidget*> moreLists)
{
    // setTabOrder is chained pair by pair, so every widget listed must already exist; subclasses
    // therefore call this after adding their own lists.
    std::vector<QWidget*> order = {HeaderEdit, GainEdit, DropDownECGtxt, DropDownSBPtxt};
    order.insert(order.end(), moreLists.begin(), moreLists.end());
    for (QAbstractButton* b : RadioGroup1Buttons->buttons())
        order.push_back(b);
    order.push_back(OKBtn);
    order.push_back(CancelBtn);
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

int ColumnListDialog::RadioGroup1ItemIndex() const
{
    // Returns -1 when no button is checked; Run stores that as format 0.
    return RadioGroup1Buttons->checkedId();
}

void ColumnListDialog::SetRadioGroup1ItemIndex(int index)
{
    // An index with no button, such as a stored format beyond the items, leaves the current choice
    // as it is.
    if (QAbstractButton* b = RadioGroup1Buttons->button(index))
        b->setChecked(true);
}

void ColumnListDialog::FormCreate()
{
    // Brings the gain edit and the labels in line with the format selected when construction ends.
    RadioGroup1Click();
}

void ColumnListDialog::InvalidEntry(platform::TFnpNumericEdit* edit, const std::string& text)
{
    // The box takes the focus from the edit: that is no second entry.
    if (reporting_)
        return;
    // Beeps, shows a modal error with the allowed range and returns the focus to the edit so the
    // user can correct the value. The text itself is left unchanged.
    reporting_ = true;
    platform::prompts().Beep();
    platform::prompts().Show(
        {platform::MsgKind::Error, {}, QString::fromStdString(text), platform::BtnOk});
    edit->setFocus();
    reporting_ = false;
}

void ColumnListDialog::OffsetEditInvalidEntry()
{
    InvalidEntry(HeaderEdit, InvalidOffsetText(HeaderEdit->MinValue, HeaderEdit->MaxValue));
}

void ColumnListDialog::GainEditInvalidEntry()
{
    InvalidEntry(GainEdit, InvalidGainText(GainEdit->MinValue, GainEdit->MaxValue));
}

void ColumnListDialog::done(int r)
{
    // Only acceptance is checked; returning without calling QDialog::done keeps the dialog open.
    // The offset is always checked and the gain only when the chosen format uses it. The offset
    // comes first, so only one message appears.
    if (r == QDialog::Accepted) {
        if (!HeaderEdit->InRange()) {
            OffsetEditInvalidEntry();
            return;
        }
        if (GainUsed() && !GainEdit->InRange()) {
            GainEditInvalidEntry();
            return;
        }
    }
    QDialog::done(r);
}

std::optional<TImportSettings> ColumnListDialog::Run(const ColumnDialogSetup& setup)
{
    // The setup's caption replaces the one given in Look.
    setWindowTitle(QString::fromStdString(setup.caption));
    const TImportSettings& in = setup.columns;
    // Settings hold 0-based list items; SetListIndex clamps an item past the end of the list to
    // the last column.
    SetListIndex(DropDownECGtxt, in.ColRRI);
    SetListIndex(DropDownSBPtxt, in.ColSBP);
    SetListIndex(DropDownDBPtxt, in.ColDBP);
    FillExtra(in);

    // The offset is a whole line count from 0 to offsetMax; the gain's decimals and range come
    // from the setup.
    HeaderEdit->Decimals = 0;
    HeaderEdit->MaxValue = setup.offsetMax;
    HeaderEdit->MinValue = 0;
    HeaderEdit->SetValue(in.Offset);
    GainEdit->Decimals = setup.gainDecimals;
    GainEdit->MaxValue = setup.gainMax;
    GainEdit->MinValue = setup.gainMin;
    GainEdit->SetValue(in.Gain);

    QStringList lines;
    for (const std::string& line : setup.previewLines)
        lines << QString::fromStdString(line);
    // A closing line marks the preview as only the head of the file.
    lines << QStringLiteral("... etc. ...");
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    SetRadioGroup1ItemIndex(in.EcgFormat);
    // Called after the format is restored, so the gain edit and the labels match it.
    RadioGroup1Click();

    // Any result other than acceptance returns nullopt and leaves the settings untouched.
    if (platform::dialogRunner().Run(*this) != QDialog::Accepted)
        return std::nullopt;

    // Starting from a copy keeps every setting the dialog does not show.
    TImportSettings out = in;
    // The rounded edit value is clamped to 0..offsetMax, so 25 with an offsetMax of 20 is stored
    // as 20.
    out.Offset = static_cast<int32_t>(
        std::clamp<int64_t>(RoundHalfEven(HeaderEdit->Value()), 0, setup.offsetMax));
    // The gain is read even when the format hides its edit; done checked its range only for
    // formats that use it.
    out.Gain = GainEdit->Value();
    // currentIndex is -1 for a list with no selection, and that is stored as column 0.
    out.ColRRI = static_cast<uint8_t>(std::max(DropDownECGtxt->currentIndex(), 0));
    out.ColSBP = static_cast<uint8_t>(std::max(DropDownSBPtxt->currentIndex(), 0));
    out.ColDBP = static_cast<uint8_t>(std::max(DropDownDBPtxt->currentIndex(), 0));
    out.EcgFormat = static_cast<int16_t>(std::max(RadioGroup1ItemIndex(), 0));
    // ReadExtra runs last, so a subclass sees the common fields and may overwrite them.
    ReadExtra(out);
    return out;
}

} // namespace qen::convert
