#pragma once
// The report's print dialogs worked as a user works them: the printer set-up
// and the print dialog of the preview, what they offer, a file chosen in
// them and confirmed, and Qt's own question whether to replace it.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QDialog;
class QToolButton;
class QWidget;

namespace qen::test
{

// Clicks a button of a dialog where the user sees it.
void Press(QAbstractButton* b);

// In a shown print dialog: picks printing to a PDF file, types its name and
// presses Print. Qt's question whether to replace an existing file is
// answered Yes and its text kept in question. The dialog's result.
int ChooseFileToPrint(QDialog& d, const QString& file, QString& question);

// Every text a visible control of the dialog shows: captions, labels, the
// items of its lists, its tabs, its visible actions.
QStringList VisibleTexts(const QWidget& dialog);

// What a shown print dialog offers: the texts of its visible controls (their
// captions, labels, list items and actions) after the user opened every part
// it lets open (its "Options >>").
QStringList PrintDialogOffers(QDialog& d);

// A choice the reports do not follow: paper, orientation, margins, the
// printer's properties, copies, colour mode, page range, duplex, page order.
extern const QRegularExpression IgnoredChoices;

// The button of the print preview's Print action.
QToolButton* PreviewPrintButton(QDialog& preview);

} // namespace qen::test
