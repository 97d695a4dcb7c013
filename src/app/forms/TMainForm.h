#pragma once
// The main window: an MDI frame whose children are the analysis windows;
// behind them, filling the client area, the time-domain view.
#include <QMainWindow>

class QMdiArea;

namespace qen {

class TimeDomainView;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdiArea_; }
    TimeDomainView* timeView() const { return timeView_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea* mdiArea_ = nullptr;
    TimeDomainView* timeView_ = nullptr;
};

} // namespace qen
