/*
 * Drives Qt's print dialogs with simulated keys and clicks on the widgets a user would reach.
 * ChooseFileToPrint finds the dialog's controls by object name, picks the last printer entry and
 * types a file name. While Ok is being pressed, a timer answers the replace-file box. VisibleTexts
 * and PrintDialogOffers gather what a dialog shows once its Options part is open, for matching
 * against IgnoredChoices. PreviewPrintButton finds the preview's Print tool button.
 */
#include "support/PrintDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qen::test
{

void Press(QAbstractButton* b)
{
    // A null button is a fatal failure, which returns from Press only; the caller goes on.
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

int ChooseFileToPrint(QDialog& d, const QString& file, QString& question)
{
    auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* buttons = d.findChild<QDialogButtonBox*>();
    // Without any of the three controls there is nothing to work, so the test fails and the dialog
    // counts as rejected.
    if (!printers || !name || !buttons) {
        ADD_FAILURE() << "the print dialog has no printer list, file name or buttons";
        return QDialog::Rejected;
    }
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_End); // "Print to File (PDF)", the last
    EXPECT_TRUE(name->isEnabled());
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, file);
    // Qt's question comes up in a modal box of its own while Print is pressed.
    QTimer answer;
    // The message box runs its own event loop inside the Ok press below, so this 10 ms timer fires
    // there. Each time it looks for the active modal message box, and it stops when the local
    // timer is destroyed at return.
    answer.callOnTimeout([&question] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            Press(box->button(QMessageBox::Yes));
        }
    });
    answer.start(10);
    Press(buttons->button(QDialogButtonBox::Ok));
    return d.result();
}

QStringList VisibleTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog))
            continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            texts << b->text();
        else if (const auto* l = qobject_cast<const QLabel*>(w))
            texts << l->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(w))
            texts << g->title();
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        else if (const auto* t = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
    }
    for (const QAction* a : dialog.findChildren<QAction*>())
        if (a->isVisible())
            texts << a->text();
    // Drops the mnemonic markers, so "&Print" is compared as "Print"; a literal ampersand goes as
    // well.
    texts.replaceInStrings(QStringLiteral("&"), QString());
    return texts;
}

QStringList PrintDialogOffers(QDialog& d)
{
    // Pressing "&Options >>" shows the hidden part, so its controls are visible to the dialog when
    // the texts are gathered.
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->isVisibleTo(&d) && b->text().remove(QLatin1Char('&')).startsWith("Options"))
            Press(b);
    return VisibleTexts(d);
}

const QRegularExpression IgnoredChoices(
    QStringLiteral("propert|page setup|paper|page size|portrait|landscape|orientation|margin|"
                   "\\bA4\\b|letter|envelope|cop(y|ies)|colou?r|gr[ae]y|duplex|print range|"
                   "pages from|page set|current page|collate|reverse"),
    QRegularExpression::CaseInsensitiveOption);

QToolButton* PreviewPrintButton(QDialog& preview)
{
    for (auto* bar : preview.findChildren<QToolBar*>())
        for (auto* a : bar->actions())
            if (a->text() == QStringLiteral("Print"))
                return qobject_cast<QToolButton*>(bar->widgetForAction(a));
    return nullptr;
}

} // namespace qen::test
