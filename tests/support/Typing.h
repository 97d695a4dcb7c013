#pragma once
// Typing into an edit as a user does: focus it, clear it, type the text.
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace qen::test
{

inline void TypeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

} // namespace qen::test
