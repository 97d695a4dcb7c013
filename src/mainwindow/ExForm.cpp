/*
 * Keeps one "Information" dialog that is created on first use and lives until the program quits or
 * DestroyExForm drops it. ExMessage plays the warning sound and picks the example name for the
 * build flavour. It then clears and refills the four text labels and shows that same dialog
 * through the platform dialog runner. The picture beside the labels is decoded from example.jpg
 * once, when the dialog is built. Its layout puts the picture in column 0 over rows 0 to 5, the
 * labels in column 1 and the OK button in row 6 across both columns.
 */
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

// A function-local static holds the only form. After a reset, the next ExFormInstance call builds
// a fresh one.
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
    // The picture spans six rows so the label column and its stretch stay beside it, and the
    // button row below is free.
    grid->addWidget(Picture, 0, 0, 6, 1, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    Label1 = MakeLabel(this, "Label1");
    Label2 = MakeLabel(this, "Label2");
    Label3 = MakeLabel(this, "Label3");
    Label4 = MakeLabel(this, "Label4");
    for (QLabel* l : {Label1, Label2, Label3, Label4})
        column->addWidget(l);
    column->addStretch(1);
    grid->addLayout(column, 0, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 6, 0, 1, 2);

    // A missing or undecodable example.jpg leaves the picture label empty instead of failing the
    // construction.
    const QImage picture =
        platform::DecodeJpegFile(QString::fromStdString(ProgramFile("example.jpg")));
    if (!picture.isNull())
        Picture->setPixmap(QPixmap::fromImage(picture));
}

TExForm& ExFormInstance()
{
    auto& form = FormSlot();
    if (!form) {
        // The form has no parent, so the slot owns it. It must be destroyed on aboutToQuit because
        // a widget must not outlive the QApplication.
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
    // The example name depends on the build flavour. An empty name leads to the branches that say
    // the example file is not included.
    const std::string name = ExampleNameFor(examples, BuildFlavour);
    const std::string path = JoinPath(ProgramFile("QENsamples"), name);

    TExForm& f = ExFormInstance();
    for (QLabel* l : {f.Label1, f.Label2, f.Label3, f.Label4})
        l->clear();
    // An earlier placeholder call may have left Label3 bold, so it is set back to regular before
    // any text goes in.
    QFont regular = f.Label3->font();
    regular.setBold(false);
    f.Label3->setFont(regular);

    auto set = [](QLabel* l, const std::string& text) { l->setText(QString::fromStdString(text)); };
    if (isPlaceholder) {
        set(f.Label3, "The example file is not included in the downloaded package.");
        QFont bold = f.Label3->font();
        bold.setBold(true);
        f.Label3->setFont(bold);
    }
    // Case table. Not a placeholder with a name gives the full notice. A placeholder with a name
    // keeps the bold notice in Label3 and leaves Label1 empty. Not a placeholder without a name
    // gives short notices in Label2 and Label4. A placeholder without a name shows only the bold
    // notice.
    if (!isPlaceholder || !name.empty()) {
        if (!name.empty()) {
            if (!isPlaceholder)
                set(f.Label1, "Selected file is not " + formatName + " compatible file" +
                                  (extra.empty() ? "." : ""));
            set(f.Label2, extra);
            // A placeholder keeps its bold notice in Label3.
            QLabel* format = isPlaceholder ? nullptr : f.Label3;
            // If no readable file for the name lies in QENsamples, the path is not shown and the
            // "not included" sentence goes in Label4. A readable file has its path shown after the
            // colon.
            if (!FileReadable(path)) {
                if (format)
                    set(format,
                        "The file format should be identical to the format of the example file.");
                // No download lies behind an address: none is offered.
                set(f.Label4, "For technical reasons the full example file is not included in the "
                              "downloaded package.");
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
    // The same long-lived dialog is shown each time, and its labels keep their text afterwards,
    // which lets tests read them.
    platform::dialogRunner().Run(f);
}

} // namespace qen
