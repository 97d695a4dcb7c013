/*
 * Stacks an up arrow button and a down arrow button that fill the widget and repeat while held,
 * passing their clicks on as upClicked and downClicked. The widget holds no number; its owner
 * keeps the number and steps it.
 */
#include "import/forms/SpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace qen::convert
{

SpinButton::SpinButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, &SpinButton::upClicked);
    connect(down_, &QToolButton::clicked, this, &SpinButton::downClicked);
}

} // namespace qen::convert
