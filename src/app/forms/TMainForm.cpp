#include "app/forms/TMainForm.h"

#include <QMdiArea>

#include "app/Variable.h"

namespace qen {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    setWindowTitle(QString::fromStdString(ProgramTitle));
    resize(1024, 720);
}

} // namespace qen
