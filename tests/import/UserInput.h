#pragma once
// A user's clicks on a form: at the place of a control in its window, on
// whatever widget lies there (so a covered control is not reached), and the
// choice of an item from a drop-down list.
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qen::test
{

inline void ClickAtPlace(QWidget* control)
{
    ASSERT_NE(control, nullptr);
    QWidget* window = control->window();
    const QPoint at = control->mapTo(window, control->rect().center());
    QWidget* hit = window->childAt(at);
    ASSERT_TRUE(hit && (hit == control || control->isAncestorOf(hit)))
        << control->objectName().toStdString() << " is covered";
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
}

// Opens the list and moves to the item with the arrow keys.
inline void ChooseItem(QComboBox* list, const QString& item)
{
    const int index = list->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    ClickAtPlace(list);
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible()) << "the list did not open";
    const int from = view->currentIndex().row();
    for (int k = from; k != index; k += index > from ? 1 : -1)
        QTest::keyClick(view, index > from ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(list->currentText().toStdString(), item.toStdString());
}

} // namespace qen::test
