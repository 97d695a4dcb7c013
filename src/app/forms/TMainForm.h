#pragma once
// The main window: an MDI frame whose children are the analysis windows.
#include <QMainWindow>

class QMdiArea;

namespace qen {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdiArea_; }

private:
    QMdiArea* mdiArea_ = nullptr;
};

} // namespace qen
