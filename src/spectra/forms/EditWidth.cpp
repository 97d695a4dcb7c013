#include "spectra/forms/EditWidth.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace qen
{

void ShowWholeEntries(QLineEdit* edit)
{
    const QFontMetrics fm(edit->font());
    const QMargins text = edit->textMargins();
    constexpr int EditMargin = 2; // a line edit keeps two pixels free either side of its text
    const int width = fm.horizontalAdvance(QString(edit->maxLength(), QLatin1Char('0'))) +
                      2 * EditMargin + text.left() + text.right() + 1; // and the cursor
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    const QSize size =
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(width, fm.height()), edit);
    edit->setMinimumWidth(size.width());
}

} // namespace qen
