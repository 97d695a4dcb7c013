/*
 * Builds the About dialog and the two memory captions it shows. The constructor creates every
 * label in a grid and then calls FormCreate, which fills them with the program name, title and
 * version, the memory figures and a picture read from the program folder. ShowAboutBox creates the
 * box on the stack over the active window and hands it to the platform dialog runner.
 */
#include "window/About.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "platform/JpegImage.h"
#include "platform/Services.h"
#include "settings/Startup.h"
#include "state/Variable.h"

namespace qen
{

QString PhysMemText()
{
    // The thousands separator is the locale's first group separator character, or a comma when the
    // locale has none.
    const MemoryStatus m = ReadMemoryStatus();
    const QChar sep =
        QLocale().groupSeparator().isEmpty() ? QChar(',') : QLocale().groupSeparator().at(0);
    // A separator with no Latin-1 form converts to 0, so the comma is used instead, since FormatKB
    // takes a single char.
    return QString::fromStdString(
        FormatKB(m.availableKB, char(sep.toLatin1() ? sep.toLatin1() : ',')));
}

QString FreeResText()
{
    // The load percentage, a space and a percent sign: 42 gives "42 %".
    return QStringLiteral("%1 %").arg(ReadMemoryStatus().loadPercent);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    auto* grid = new QGridLayout(this);
    Picture = new QLabel(this);
    // The picture spans rows 0 to 4 of column 0, and the text rows sit in columns 1 and 2.
    grid->addWidget(Picture, 0, 0, 5, 1);
    LabelPrgName = new QLabel(this);
    LabelPrgName->setObjectName(QStringLiteral("LabelPrgName"));
    QFont big = LabelPrgName->font();
    big.setBold(true);
    // The program name is bold and six points larger than the label's default font.
    big.setPointSize(big.pointSize() + 6);
    LabelPrgName->setFont(big);
    LabelPrg = new QLabel(this);
    LabelPrg->setObjectName(QStringLiteral("LabelPrg"));
    LabelVer = new QLabel(this);
    LabelVer->setObjectName(QStringLiteral("LabelVer"));
    grid->addWidget(LabelPrgName, 0, 1, 1, 2);
    grid->addWidget(LabelPrg, 1, 1, 1, 2);
    grid->addWidget(LabelVer, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Physical memory available: "), this), 3, 1);
    PhysMem = new QLabel(this);
    PhysMem->setObjectName(QStringLiteral("PhysMem"));
    grid->addWidget(PhysMem, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Memory in Use:"), this), 4, 1);
    FreeRes = new QLabel(this);
    FreeRes->setObjectName(QStringLiteral("FreeRes"));
    grid->addWidget(FreeRes, 4, 2);
    LinkLabel = new QLabel(this);
    LinkLabel->setObjectName(QStringLiteral("LinkLabel"));
    // The maker's address as text: no site behind it ships with the program.
    LinkLabel->setTextFormat(Qt::PlainText);
    LinkLabel->setText(QString::fromLatin1(MakerWebSite));
    grid->addWidget(LinkLabel, 5, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 6, 0, 1, 3);
    // Runs last because it writes into the labels created above.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    setWindowTitle(QStringLiteral("About %1").arg(QApplication::applicationName()));
    LabelPrgName->setText(QString::fromStdString(ProgramName));
    LabelPrg->setText(QString::fromStdString(ProgramTitle));
    LabelVer->setText(QString::fromStdString(ProgramVersion));
    PhysMem->setText(PhysMemText());
    FreeRes->setText(FreeResText());
    const QImage picture =
        platform::DecodeJpegFile(QString::fromStdString(ProgramFile("intro.jpg")));
    // A missing or undecodable picture gives a null image and leaves the label empty.
    if (!picture.isNull())
        Picture->setPixmap(QPixmap::fromImage(picture));
}

void ShowAboutBox()
{
    // The parent is null when no window is active, and the box lives only for this call.
    TAboutBox box(QApplication::activeWindow());
    platform::dialogRunner().Run(box);
}

} // namespace qen
