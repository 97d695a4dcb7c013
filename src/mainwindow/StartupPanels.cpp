/*
 * Builds the two start-up frames from named labels, each with its font grown by a point delta and
 * optionally bold, and fills them on request. WriteIntro writes the program's name, title, version
 * and memory figures and sets the intro picture on the first panel. Fill writes the module hint
 * and sets an example picture on the second. Both read their pictures from the program folder and
 * size the frame to its contents after filling.
 */
#include "mainwindow/StartupPanels.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/JpegImage.h"
#include "state/Variable.h"
#include "window/About.h"

namespace qen
{

namespace
{

// The object name lets other code find the label by name. pointDelta is added to the default point
// size, so 10 makes the text ten points larger.
QLabel* NamedLabel(QWidget* parent, const char* name, int pointDelta = 0, bool bold = false)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(f.pointSize() + pointDelta);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

void SetPicture(QLabel* label)
{
    const QImage picture =
        platform::DecodeJpegFile(QString::fromStdString(ProgramFile("intro.jpg")));
    // A damaged picture only leaves the panel without it.
    label->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

} // namespace

QString ModuleHintText()
{
    // The edition's program name goes into a fixed sentence.
    return QStringLiteral("This is the correct ") + QString::fromLatin1(ProgramNames[Edition]) +
           QStringLiteral(" module if you use lists of R-to-R intervals and SBP/DBP values.");
}

TIntroPanel::TIntroPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("IntroPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    // The picture spans rows 0 to 5 of column 0, the texts use columns 1 and 2, and the address
    // row at the bottom spans all three columns.
    Picture = NamedLabel(this, "Image1");
    grid->addWidget(Picture, 0, 0, 6, 1);
    LabelPrgName = NamedLabel(this, "LabelPrgName", 10, true);
    LabelLogo = NamedLabel(this, "LabelLogo", 6, true);
    LabelPrg = NamedLabel(this, "LabelPrg");
    LabelVer = NamedLabel(this, "LabelVer");
    grid->addWidget(LabelPrgName, 0, 1, 1, 2);
    grid->addWidget(LabelLogo, 1, 1, 1, 2);
    grid->addWidget(LabelPrg, 2, 1, 1, 2);
    grid->addWidget(LabelVer, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Physical memory available: "), this), 4, 1);
    PhysMem = NamedLabel(this, "PhysMem");
    grid->addWidget(PhysMem, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Memory in Use:"), this), 5, 1);
    FreeRes = NamedLabel(this, "FreeRes");
    grid->addWidget(FreeRes, 5, 2);
    auto* link = NamedLabel(this, "mxLinkLabel1");
    // The maker's address as text: no site behind it ships with the program.
    link->setTextFormat(Qt::PlainText);
    link->setText(QString::fromLatin1(MakerWebSite));
    grid->addWidget(link, 6, 0, 1, 3);
}

void TIntroPanel::WriteIntro()
{
    LabelPrgName->setText(QString::fromStdString(ProgramName));
    LabelPrg->setText(QString::fromStdString(ProgramTitle));
    LabelLogo->setText(QStringLiteral("quilmeria"));
    LabelVer->setText(QString::fromStdString(ProgramVersion));
    PhysMem->setText(PhysMemText());
    FreeRes->setText(FreeResText());
    SetPicture(Picture);
    // adjustSize comes after the labels and picture are set, so the frame fits what was just
    // written.
    adjustSize();
}

TIntroHintPanel::TIntroHintPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("IntroHintPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    Picture = NamedLabel(this, "Image2");
    layout->addWidget(Picture);
    Label49 = NamedLabel(this, "Label49", 0, true);
    layout->addWidget(Label49);
    layout->addWidget(new QLabel(
        QStringLiteral("If your files are recordings describing the complete ECG  and BP signal, "),
        this));
    layout->addWidget(new QLabel(
        QStringLiteral("please close this module and start the ZT File Preparation module. "),
        this));
}

void TIntroHintPanel::Fill()
{
    Label49->setText(ModuleHintText());
    // A picture that fails to decode leaves an empty pixmap, as in SetPicture.
    const QImage picture =
        platform::DecodeJpegFile(QString::fromStdString(ProgramFile("example.jpg")));
    Picture->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    adjustSize();
}

} // namespace qen
