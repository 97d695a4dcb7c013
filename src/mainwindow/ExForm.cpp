#include "mainwindow/ExForm.h"

#include <memory>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/FileIO.h"
#include "platform/JpegImage.h"
#include "platform/Services.h"
#include "recording/OpenCheck.h"
#include "state/Variable.h"

namespace qen
{

namespace
{

std::unique_ptr<TExForm>& FormSlot()
{
    static std::unique_ptr<TExForm> form;
    return form;
}

QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

} // namespace

TExForm::TExForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExForm"));
    setWindowTitle(QStringLiteral("Information"));
    auto* grid = new QGridLayout(this);
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    grid->addWidget(Picture, 0, 0, 6, 1, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    Label1 = MakeLabel(this, "Label1");
    Label2 = MakeLabel(this, "Label2");
    Label3 = MakeLabel(this, "Label3");
    Label4 = MakeLabel(this, "Label4");
    Label5 = MakeLabel(this, "Label5");
    mxLinkLabel2 = MakeLabel(this, "mxLinkLabel2");
    mxLinkLabel2->setOpenExternalLinks(true);
    mxLinkLabel2->setTextFormat(Qt::RichText);
    for (QLabel* l : {Label1, Label2, Label3, Label4})
        column->addWidget(l);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(Label5);
    linkRow->addWidget(mxLinkLabel2);
    linkRow->addStretch(1);
    column->addLayout(linkRow);
    column->addStretch(1);
    grid->addLayout(column, 0, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 6, 0, 1, 2);

    const QImage picture =
        platform::DecodeJpegFile(QString::fromStdString(ProgramFile("example.jpg")));
    if (!picture.isNull())
        Picture->setPixmap(QPixmap::fromImage(picture));
    mxLinkLabel2->hide();
}

void TExForm::SetLink(const QString& address)
{
    linkAddress_ = address;
    mxLinkLabel2->setText(
        QStringLiteral("<a href=\"%1\">click here.</a>").arg(address.toHtmlEscaped()));
}

TExForm& ExFormInstance()
{
    auto& form = FormSlot();
    if (!form) {
        form = std::make_unique<TExForm>();
        // A widget must go before the application does.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { DestroyExForm(); });
    }
    return *form;
}

void DestroyExForm()
{
    FormSlot().reset();
}

void ExMessage(bool isPlaceholder, const std::string& formatName, const std::string& extra,
               const std::array<std::string, 4>& examples)
{
    platform::sound().Play(QStringLiteral("warning"));
    const std::string name = ExampleNameFor(examples, BuildFlavour);
    const std::string path = JoinPath(ProgramFile("QENsamples"), name);

    TExForm& f = ExFormInstance();
    for (QLabel* l : {f.Label1, f.Label2, f.Label3, f.Label4, f.Label5})
        l->clear();
    QFont regular = f.Label3->font();
    regular.setBold(false);
    f.Label3->setFont(regular);
    f.mxLinkLabel2->hide();
    f.SetLink({});

    auto set = [](QLabel* l, const std::string& text) { l->setText(QString::fromStdString(text)); };
    if (isPlaceholder) {
        set(f.Label3, "The example file is not included in the downloaded package.");
        QFont bold = f.Label3->font();
        bold.setBold(true);
        f.Label3->setFont(bold);
    }
    if (!isPlaceholder || !name.empty()) {
        if (!name.empty()) {
            if (!isPlaceholder)
                set(f.Label1, "Selected file is not " + formatName + " compatible file" +
                                  (extra.empty() ? "." : ""));
            set(f.Label2, extra);
            // A placeholder keeps its bold notice in Label3.
            QLabel* format = isPlaceholder ? nullptr : f.Label3;
            if (!FileReadable(path)) {
                if (format)
                    set(format,
                        "The file format should be identical to the format of the example file.");
                set(f.Label4, "For technical reasons the full example file is not included in the "
                              "downloaded package.");
                set(f.Label5, "To download this sample file ");
                f.SetLink(QString::fromLatin1(ExampleDownloadAddress) +
                          QString::fromStdString(name));
                f.mxLinkLabel2->show();
            } else {
                if (format)
                    set(format,
                        "The file format should be identical to the format of the example file:");
                set(f.Label4, path + ".");
            }
        } else {
            set(f.Label2, "Selected file is not " + formatName + " compatible file.");
            set(f.Label4, "The example file is not included in the downloaded package.");
        }
    }
    platform::dialogRunner().Run(f);
}

} // namespace qen
