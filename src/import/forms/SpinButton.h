#pragma once
// A pair of small arrow buttons that step a number shown beside them.
#include <QWidget>

class QToolButton;

namespace qen::convert
{

class SpinButton : public QWidget
{
    Q_OBJECT
  public:
    explicit SpinButton(QWidget* parent = nullptr);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

  signals:
    void upClicked();
    void downClicked();

  private:
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace qen::convert
