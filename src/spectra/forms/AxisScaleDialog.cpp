/*
 * Implements the axis-scale dialog both spectrum windows build on. A derived dialog lays out a
 * header, coloured panels, rows and buttons through the protected Add methods and may reorder the
 * rows with ProcessInOrder. Run then fills the edits from the window's limits and the Automatic
 * slots, shows the dialog and writes the answers back, looping while the user chooses Retry. Row i
 * always pairs with limits[i], so the row order is the processing order. FormCreate ties each
 * row's edits to its Automatic box, and accept keeps the dialog open while a frequency limit is
 * out of range.
 */
#include "spectra/forms/AxisScaleDialog.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/NumText.h"
#include "platform/NumericEdit.h"
#include "platform/Services.h"
#include "spectra/forms/EditWidth.h"

namespace qen
{

namespace
{

// The decimals a limit needs to read back as its setting keeps it (scale
// slot units per display unit), at least `least`.
int DecimalsToReadBack(double v, int least, double scale)
{
    // The most decimals is round(log10(scale)), at least least: 5 for the default scale 100000, 2
    // for a frequency row's 100. The first d from least upward whose rounded value lies within
    // half a slot unit of v wins. Example: v = 0.0123, least 3, scale 100000: d = 3 gives 0.012,
    // off by 30 units; d = 4 gives 0.0123, off by about 0, so 4. When least is not below most the
    // loop does not run and most is returned.
    const int most = std::max(least, int(std::lround(std::log10(scale))));
    for (int d = least; d < most; ++d) {
        const double step = std::pow(10.0, d);
        if (std::abs(std::nearbyint(v * step) / step - v) * scale < 0.5)
            return d;
    }
    return most;
}

// Shows a limit with the decimals it needs; the field is made long and wide
// enough for it to show whole.
void ShowLimit(platform::TFnpNumericEdit& e, double v, const AxisScaleRow& row)
{
    e.Decimals = DecimalsToReadBack(v, row.Decimals, row.Scale);
    // At least 10 characters, more when the formatted value is longer, so SetValue's text is never
    // cut.
    e.setMaxLength(std::max(10, int(FormatFixed(v, e.Decimals).size())));
    ShowWholeEntries(&e);
    e.SetValue(v);
}

platform::TFnpNumericEdit* LimitEdit(QWidget* parent, const char* name, int decimals,
                                     double maxValue)
{
    // Entries below 0 are out of range; AddRow passes 100000000 as the bound, and frequency rows
    // lower it to 10000.
    auto* e = new platform::TFnpNumericEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->Decimals = decimals;
    e->MinValue = 0;
    e->MaxValue = maxValue;
    e->setMaxLength(10);
    e->setAlignment(Qt::AlignRight);
    ShowWholeEntries(e);
    return e;
}

QLabel* Caption(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignCenter)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(align);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TAxisScaleDialog::TAxisScaleDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Axis Scale"));
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(4);
    layout_->setContentsMargins(6, 6, 6, 6);
}

void TAxisScaleDialog::AddHeader()
{
    auto* head = new QFrame(this);
    head->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(head);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->addWidget(Caption(QStringLiteral("SPECTRAL DENSITY"), head), 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Automatic"), head), 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Minimum"), head), 1, 3, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Maximum"), head), 1, 4, Qt::AlignCenter);
    // Columns 0, 1, 3 and 4 stretch equally while the Automatic column 2 does not; the panels use
    // the same stretches, so the header's captions stand over the panels' columns.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(4, 2);
    layout_->addWidget(head);
}

QGridLayout* TAxisScaleDialog::AddPanel(const QColor& colour, const QStringList& caption)
{
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pal);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    // The caption takes two grid rows of column 0, its lines joined by a newline.
    grid->addWidget(Caption(caption.join(QLatin1Char('\n')), panel), 0, 0, 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(4, 2);
    layout_->addWidget(panel);
    return grid;
}

void TAxisScaleDialog::AddRow(QGridLayout* panel, const QString& unit, const char* automaticName,
                              const char* minimumName, const char* maximumName,
                              AxisScaleSlots rowSlots, int decimals, const QString& message)
{
    QWidget* owner = panel->parentWidget();
    // The first row added to a panel goes to grid row 0 and any later one to grid row 1.
    const int r = panel->itemAtPosition(0, 1) ? 1 : 0; // absolute units above, n.u. below
    AxisScaleRow row;
    row.Automatic = new QCheckBox(owner);
    row.Automatic->setObjectName(QString::fromLatin1(automaticName));
    row.Minimum = LimitEdit(owner, minimumName, decimals, 100000000);
    row.Maximum = LimitEdit(owner, maximumName, decimals, 100000000);
    row.Slots = rowSlots;
    row.Decimals = decimals;
    row.Message = message;
    row.Unit = new QLabel(unit, owner);
    panel->addWidget(row.Unit, r, 1);
    panel->addWidget(row.Automatic, r, 2, Qt::AlignCenter);
    panel->addWidget(row.Minimum, r, 3);
    panel->addWidget(row.Maximum, r, 4);
    // Toggling any Automatic box re-runs FormCreate over every row.
    connect(row.Automatic, &QCheckBox::toggled, this, &TAxisScaleDialog::FormCreate);
    rows_.push_back(row);
}

void TAxisScaleDialog::SetRowUnit(size_t row, const QString& unit)
{
    rows_.at(row).Unit->setText(QStringLiteral("[%1]").arg(unit));
}

void TAxisScaleDialog::AddFrequencyRow(const char* automaticName, const char* minimumName,
                                       const char* maximumName, AxisScaleSlots rowSlots)
{
    QGridLayout* panel = AddPanel(FrequencyPanelColour, {QStringLiteral("FREQUENCY")});
    AddRow(panel, QStringLiteral("[Hz]"), automaticName, minimumName, maximumName, rowSlots, 2,
           QString::fromLatin1(InvalidXScaleText));
    // A frequency row's slots hold hundredths of a hertz (scale 100), its limits show at least two
    // decimals and go up to 10000; the two messages set here are what accept shows.
    AxisScaleRow& row = rows_.back();
    row.Scale = 100;
    row.Decimals = 2;
    row.Frequency = true;
    row.Minimum->MaxValue = 10000;
    row.Maximum->MaxValue = 10000;
    row.Minimum->OnInvalidEntry =
        platform::InvalidEntryMessage(QString::fromLatin1(InvalidFrequencyMinimumText));
    row.Maximum->OnInvalidEntry =
        platform::InvalidEntryMessage(QString::fromLatin1(InvalidFrequencyMaximumText));
}

void TAxisScaleDialog::AddButtons()
{
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TAxisScaleDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TAxisScaleDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    layout_->addStretch();
    layout_->addLayout(buttons);
    platform::CheckEditsOnConfirm(this);
}

void TAxisScaleDialog::accept()
{
    for (const AxisScaleRow& row : rows_) {
        if (!row.Frequency)
            continue;
        // Only enabled edits are checked, so a row on Automatic passes whatever its edits hold;
        // the first failing edit shows its message and the dialog stays open.
        for (platform::TFnpNumericEdit* e : {row.Minimum, row.Maximum})
            if (e->isEnabled() && !e->InRange()) {
                e->OnInvalidEntry(*e);
                return;
            }
    }
    QDialog::accept();
}

void TAxisScaleDialog::ProcessInOrder(const QStringList& automaticNames)
{
    std::vector<AxisScaleRow> ordered;
    for (const QString& name : automaticNames)
        for (const AxisScaleRow& row : rows_)
            if (row.Automatic->objectName() == name)
                ordered.push_back(row);
    // The new order is kept only when as many rows were collected as there are; otherwise the
    // order of addition stays.
    if (ordered.size() == rows_.size())
        rows_ = std::move(ordered);
}

void TAxisScaleDialog::FormCreate()
{
    for (const AxisScaleRow& row : rows_) {
        const bool manual = !row.Automatic->isChecked();
        row.Minimum->setEnabled(manual);
        row.Maximum->setEnabled(manual);
    }
}

bool TAxisScaleDialog::Run(std::span<AxisLimits> limits, CommonRecord& common)
{
    // A row whose entry is rejected goes back to its state before the
    // command (a Retry may have passed over it already), and Cancel puts
    // every row back: nothing refused is ever drawn with.
    const std::vector<AxisLimits> startLimits(limits.begin(), limits.end());
    struct RowSlots {
        int64_t automatic, minimum, maximum;
    };
    std::vector<RowSlots> startSlots;
    for (const AxisScaleRow& row : rows_)
        startSlots.push_back(
            {common[row.Slots.automatic], common[row.Slots.minimum], common[row.Slots.maximum]});
    auto restore = [&](size_t i) {
        limits[i] = startLimits[i];
        common[rows_[i].Slots.automatic] = startSlots[i].automatic;
        common[rows_[i].Slots.minimum] = startSlots[i].minimum;
        common[rows_[i].Slots.maximum] = startSlots[i].maximum;
    };
    for (;;) {
        // Bounded by both sizes: a row without a matching limit is neither filled nor stored.
        for (size_t i = 0; i < rows_.size() && i < limits.size(); ++i) {
            const AxisScaleRow& row = rows_[i];
            if (row.Frequency) {
                // The frequency edits' bounds are set back to 0..10000 on every pass.
                for (auto* e : {row.Minimum, row.Maximum}) {
                    e->MinValue = 0;
                    e->MaxValue = 10000;
                }
            }
            ShowLimit(*row.Minimum, limits[i].Minimum, row);
            ShowLimit(*row.Maximum, limits[i].Maximum, row);
            // The box is checked only when the slot holds exactly 1.
            row.Automatic->setChecked(common[row.Slots.automatic] == 1);
        }
        // toggled fires only on a change, so this call covers boxes whose state stayed as it was.
        FormCreate();
        if (platform::dialogRunner().Run(*this) != QDialog::Accepted) {
            // Cancel restores every row, including rows already stored on an earlier Retry pass.
            for (size_t i = 0; i < rows_.size() && i < limits.size(); ++i)
                restore(i);
            return false;
        }

        bool again = false;
        for (size_t i = 0; i < rows_.size() && i < limits.size(); ++i) {
            const AxisScaleRow& row = rows_[i];
            if (row.Automatic->isChecked()) {
                common[row.Slots.automatic] = 1;
                // In the FFT window an automatic frequency row ends the pass: the rows after it
                // keep their limits and slots untouched.
                if (row.Frequency && stopAtAutomaticFrequency_)
                    break;
                continue;
            }
            common[row.Slots.automatic] = 0;
            // The limits are taken before the check; a refused pair is undone by restore or, on
            // Retry, shown again as entered.
            limits[i] = {row.Minimum->Value(), row.Maximum->Value()};
            if (!(limits[i].Minimum < limits[i].Maximum)) {
                platform::prompts().Beep();
                const platform::MsgResult r =
                    platform::prompts().Show({platform::MsgKind::Error, QStringLiteral("Error"),
                                              row.Message, platform::BtnRetry});
                // Rows before this one are already stored; rows after it are not stored in this
                // pass. The loop refills every row from limits, which now holds what was entered
                // here.
                if (r == platform::MsgResult::Retry) {
                    again = true;
                    break;
                }
                // Stored, these limits would give the axis no range.
                restore(i);
                continue;
            }
            // Rounded to whole slot units: a frequency maximum of 0.45 Hz at scale 100 is stored
            // as 45, an RRI limit of 0.0123 at scale 100000 as 1230.
            common[row.Slots.minimum] =
                static_cast<int64_t>(std::nearbyint(limits[i].Minimum * row.Scale));
            common[row.Slots.maximum] =
                static_cast<int64_t>(std::nearbyint(limits[i].Maximum * row.Scale));
        }
        if (!again)
            return true;
    }
}

} // namespace qen
