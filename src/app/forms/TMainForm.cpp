/*
 * Builds the main window around an MDI area and keeps the time-domain view, a child of the area's
 * viewport, as large as that viewport by watching its resize events.
 */
#include "app/forms/TMainForm.h"

#include <QEvent>
#include <QMdiArea>

#include "app/Variable.h"
#include "app/forms/TimeDomainView.h"

namespace qen {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    setWindowTitle(QString::fromStdString(ProgramTitle));

    // The view lies on the MDI area's background, under any child window.
    timeView_ = new TimeDomainView(mdiArea_->viewport());
    mdiArea_->viewport()->installEventFilter(this);
    timeView_->NarisiLogo();

    resize(1024, 720);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only viewport resizes move the view, and every event still goes on to the base filter, so
    // nothing is swallowed.
    if (watched == mdiArea_->viewport() && event->type() == QEvent::Resize)
        timeView_->setGeometry(mdiArea_->viewport()->rect());
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qen
