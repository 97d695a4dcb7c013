/*
 * Checks a widget tree for controls that are cut off, covered or too small for their text, and
 * drives menus and clicks through the same hit tests a user's pointer meets. FindControlFaults
 * visits each shown widget under a root, keeps the controls that stand on their own, measures the
 * part of each that its ancestors leave visible, probes it for widgets on top, then hands it to
 * the checker for its type; every checker appends faults to one shared list, which Describe turns
 * into text. ClickAt underlies ClickOnScreen and ChooseMenuItem: it clicks whatever widget really
 * lies under the point and records a test failure when that is not the intended control.
 */
#include "support/ControlWalker.h"

#include <algorithm>
#include <sstream>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/CompilerQuirks.h"

namespace qen::test
{

namespace
{

std::string NameOf(const QWidget* w)
{
    if (!w)
        return "(nothing)";
    // Unnamed widgets fall back to their class name; the parent is added only when it has a name,
    // e.g. "okButton in buttonRow".
    std::string name = w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                                 : w->objectName().toStdString();
    if (const QWidget* p = w->parentWidget(); p && !p->objectName().isEmpty())
        name += " in " + p->objectName().toStdString();
    return name;
}

QString Plain(const QString& text)
{
    QString t = text;
    // Every '&' goes, so the width measured is that of the label without its mnemonic markers.
    t.remove(QLatin1Char('&'));
    return t;
}

// Part of a composite control (the edit of a spin box, the viewport or the
// headers of a grid): checked with the control itself.
bool InsideComposite(const QWidget* w, const QWidget* root)
{
    // The walk stops below root, so a composite that is itself the root does not hide its own
    // children.
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

bool IsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QTableWidget*>(w);
}

// The part of w that its ancestors leave visible, in window coordinates,
// and the first ancestor that cuts it.
QRect VisibleRect(const QWidget* w, const QWidget* window, const QWidget** cutBy)
{
    // Starts from w's full rectangle in window coordinates and narrows it by each ancestor in
    // turn.
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    *cutBy = nullptr;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect pr(p->mapTo(window, QPoint(0, 0)), p->size());
        const QRect in = r.intersected(pr);
        // Only the nearest cutting ancestor is kept: once r is narrowed, farther ancestors compare
        // against the narrowed rectangle. A 100 px button at x=80 in a 150 px panel becomes
        // 80..149, cut by the panel.
        if (in != r && !*cutBy)
            *cutBy = p;
        r = in;
        if (p == window)
            break;
    }
    return r;
}

void CheckText(const QWidget* w, const QString& text, const QRect& room, int spare,
               std::vector<ControlFault>& faults)
{
    if (text.isEmpty())
        return;
    const QFontMetrics fm(w->font());
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Width is that of the widest line and height is one font height per line: two lines of 12 px
    // need 24 px.
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    const int height = int(lines.size()) * fm.height();
    // spare is the padding the control keeps around its text, counted only against the width.
    if (width + spare > room.width() || height > room.height()) {
        std::ostringstream s;
        s << "text \"" << text.toStdString() << "\" needs " << width + spare << "x" << height
          << " px, has " << room.width() << "x" << room.height();
        faults.push_back({NameOf(w), s.str()});
    }
}

void CheckLabel(const QLabel* l, std::vector<ControlFault>& faults)
{
    // Rich text is not measured, whether set explicitly or detected by AutoText.
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
        return;
    const QRect room = l->contentsRect().marginsRemoved(
        QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
    if (l->wordWrap()) {
        // The tall box leaves the height unbounded, so the wrapped text's real height is measured
        // against the room.
        const QRect need = QFontMetrics(l->font()).boundingRect(
            QRect(0, 0, room.width(), 100000), int(Qt::TextWordWrap | l->alignment()), l->text());
        if (need.height() > room.height() || need.width() > room.width())
            faults.push_back({NameOf(l), "wrapped text \"" + l->text().toStdString() +
                                             "\" does not fit its label"});
        return;
    }
    // An indent of -1 means the default, so negatives are clamped to no extra room.
    CheckText(l, l->text(), room, std::max(0, l->indent()), faults);
}

void CheckButton(const QAbstractButton* b, std::vector<ControlFault>& faults)
{
    const QString text = Plain(b->text());
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        // For check boxes and radio buttons the style's size hint, indicator included, is the
        // need.
        const QSize hint = b->sizeHint();
        if (hint.width() > b->width() || hint.height() > b->height())
            QEN_GCC12_STRING_COPY_BEGIN
        faults.push_back({NameOf(b), "\"" + text.toStdString() + "\" needs " +
                                         std::to_string(hint.width()) + " px, has " +
                                         std::to_string(b->width())});
        QEN_GCC12_STRING_COPY_END
        return;
    }
    const auto* tool = qobject_cast<const QToolButton*>(b);
    // An icon counts as shown unless a tool button is set to text only and has text to show.
    const bool icon =
        !b->icon().isNull() &&
        (!tool || tool->toolButtonStyle() != Qt::ToolButtonTextOnly || text.isEmpty());
    // Text is measured only when there is no icon, or on a tool button whose style shows text
    // beside the icon.
    const bool showsText =
        !text.isEmpty() && (!icon || (tool && tool->toolButtonStyle() != Qt::ToolButtonIconOnly));
    if (icon) {
        const QSize s = b->iconSize();
        // The icon needs two pixels of clearance on each side.
        if (s.width() + 4 > b->width() || s.height() + 4 > b->height())
            faults.push_back(
                {NameOf(b), "its icon of " + std::to_string(s.width()) + " px touches its edges"});
    }
    if (showsText)
        CheckText(b, text, b->rect(), qobject_cast<const QPushButton*>(b) ? 8 : 4, faults);
}

void CheckLineEdit(const QLineEdit* e, const QString& text, std::vector<ControlFault>& faults)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    // The option mirrors the edit's frame so the style reports the same contents rectangle it
    // paints into.
    opt.rect = e->contentsRect();
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    room = room.marginsRemoved(e->textMargins());
    // The edit keeps two pixels on either side of its text.
    CheckText(e, text, room, 4, faults);
}

void CheckSpinBox(const QAbstractSpinBox* s, std::vector<ControlFault>& faults)
{
    const auto* edit = s->findChild<QLineEdit*>();
    if (!edit)
        return;
    CheckLineEdit(edit, edit->displayText(), faults);
    // Beside the current text, the spin box must also fit its prefix, maximum and suffix, so
    // widening the range stays checked.
    if (const auto* spin = qobject_cast<const QSpinBox*>(s))
        CheckLineEdit(edit, spin->prefix() + QString::number(spin->maximum()) + spin->suffix(),
                      faults);
}

void CheckComboBox(const QComboBox* c, std::vector<ControlFault>& faults)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    const QRect room =
        c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    // Each item is checked against the edit field, so every item that does not fit adds its own
    // fault.
    for (int i = 0; i < c->count(); ++i)
        CheckText(c, c->itemText(i), room, 4, faults);
}

void CheckTextBox(const QAbstractScrollArea* box, std::vector<ControlFault>& faults)
{
    // A scroll bar with any range means the content exceeds the viewport.
    if (box->verticalScrollBar()->maximum() > 0 || box->horizontalScrollBar()->maximum() > 0)
        faults.push_back({NameOf(box), "its text does not fit: the box scrolls"});
}

void CheckGrid(const QTableWidget* g, std::vector<ControlFault>& faults)
{
    // The item delegate keeps three pixels on either side of a cell's text.
    constexpr int Spare = 6;
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->isRowHidden(r))
            continue;
        for (int c = 0; c < g->columnCount(); ++c) {
            const QTableWidgetItem* item = g->item(r, c);
            if (g->isColumnHidden(c) || !item || item->text().isEmpty())
                continue;
            const QFontMetrics fm(item->font());
            const int need = fm.horizontalAdvance(item->text()) + Spare;
            // The row may be one pixel shorter than the font's height before it counts as too
            // short.
            if (need > g->columnWidth(c) || fm.height() > g->rowHeight(r) + 1)
                faults.push_back({NameOf(g), "cell (" + std::to_string(r) + ", " +
                                                 std::to_string(c) + ") \"" +
                                                 item->text().toStdString() + "\" needs " +
                                                 std::to_string(need) + " px, has " +
                                                 std::to_string(g->columnWidth(c))});
        }
    }
    // A grid without scroll bars shows all its cells.
    auto span = [](const QHeaderView* h, int n) {
        int total = 0;
        for (int i = 0; i < n; ++i)
            total += h->isSectionHidden(i) ? 0 : h->sectionSize(i);
        return total;
    };
    // Column and row totals count only visible sections and are checked only where the scroll bar
    // is off for good, since otherwise scrolling reaches the rest.
    if (g->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
        span(g->horizontalHeader(), g->columnCount()) > g->viewport()->width())
        faults.push_back({NameOf(g), "its columns are wider than the grid"});
    if (g->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
        span(g->verticalHeader(), g->rowCount()) > g->viewport()->height())
        faults.push_back({NameOf(g), "its rows are taller than the grid"});
}

void CheckCovered(QWidget* w, QWidget* window, const QRect& visible,
                  std::vector<ControlFault>& faults)
{
    // Below 3 px there is no inset rectangle to probe.
    if (visible.width() < 3 || visible.height() < 3)
        return;
    // Probing one pixel inside keeps each point off the shared border with neighbours.
    const QRect in = visible.adjusted(1, 1, -1, -1);
    const QPoint points[5] = {in.center(), in.topLeft(), in.topRight(), in.bottomLeft(),
                              in.bottomRight()};
    for (const QPoint& p : points) {
        QWidget* hit = window->childAt(p);
        // Hits on w, its children or its ancestors are its own surface; the first other widget
        // found is reported once.
        if (!hit || hit == w || w->isAncestorOf(hit) || hit->isAncestorOf(w))
            continue;
        faults.push_back({NameOf(w), "covered by " + NameOf(hit)});
        return;
    }
}

} // namespace

QWidget* WidgetAtCentre(QWidget* control)
{
    if (!control || !control->isVisible())
        return nullptr;
    QWidget* window = control->window();
    QWidget* hit = window->childAt(control->mapTo(window, control->rect().center()));
    // An empty spot returns the window itself, as a click there would reach it.
    return hit ? hit : window;
}

namespace
{

// Clicks at point (in control's coordinates) in control's window, as
// ClickOnScreen does at the centre.
QWidget* ClickAt(QWidget* control, QPoint point, Qt::MouseButton button)
{
    if (!control || !control->isVisible()) {
        ADD_FAILURE() << (control ? NameOf(control) : std::string("a control")) << " is not shown";
        return nullptr;
    }
    QWidget* window = control->window();
    const QPoint at = control->mapTo(window, point);
    QWidget* hit = window->childAt(at);
    if (!hit)
        hit = window;
    // The click still goes to what lies under the point, so a covered control shows up both as a
    // failure and as a click on the wrong widget.
    if (hit != control && !control->isAncestorOf(hit))
        ADD_FAILURE() << "a click on " << NameOf(control) << " lands on " << NameOf(hit);
    // The event is delivered to the hit widget in its own coordinates, as a real pointer would
    // deliver it.
    QTest::mouseClick(hit, button, Qt::NoModifier, hit->mapFrom(window, at));
    return hit;
}

} // namespace

QWidget* ClickOnScreen(QWidget* control, Qt::MouseButton button)
{
    // A null control is passed on so ClickAt reports it.
    return ClickAt(control, control ? control->rect().center() : QPoint(), button);
}

void ChooseMenuItem(QAction* item)
{
    QMenu* menu = nullptr;
    QMenuBar* bar = nullptr;
    // The item's menu is found among the objects it is added to; with several menus the last one
    // wins.
    if (item)
        for (QObject* o : item->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o))
                menu = m;
    if (menu)
        for (QObject* o : menu->menuAction()->associatedObjects())
            if (auto* b = qobject_cast<QMenuBar*>(o))
                bar = b;
    if (!bar) {
        ADD_FAILURE() << "the item is in no menu of a menu bar";
        return;
    }
    // The menu is opened by clicking its title in the bar, not by showing it directly.
    if (!ClickAt(bar, bar->actionGeometry(menu->menuAction()).center(), Qt::LeftButton))
        return;
    // Waits up to one second for the menu to open.
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 1000)) {
        ADD_FAILURE() << NameOf(menu) << " does not open";
        return;
    }
    const QRect at = menu->actionGeometry(item);
    if (!item->isVisible() || !at.isValid()) {
        ADD_FAILURE() << item->text().toStdString() << " is not shown in its menu";
        // The opened menu is hidden again so it does not cover later checks.
        menu->hide();
        return;
    }
    // A disabled item is reported but still clicked, so the test sees what that click does.
    if (!item->isEnabled())
        ADD_FAILURE() << item->text().toStdString() << " is off";
    ClickAt(menu, at.center(), Qt::LeftButton);
}

std::vector<ControlFault> FindControlFaults(QWidget* root)
{
    // Pending layout and show events are handled first so geometry reflects what is on screen.
    QApplication::processEvents();
    std::vector<ControlFault> faults;
    QWidget* window = root->window();
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // The root is checked along with its descendants.
    all.prepend(root);
    for (QWidget* w : all) {
        if (!w->isVisible())
            continue;
        // A tool bar too narrow for its widgets hides them behind this button.
        if (w->objectName() == QLatin1String("qt_toolbar_ext_button")) {
            faults.push_back({NameOf(w), "the tool bar is too narrow for its controls"});
            continue;
        }
        // Parts of spin boxes, combo boxes and scroll areas, and Qt's own internal widgets, are
        // skipped; their owner is checked instead.
        if (!IsControl(w) || InsideComposite(w, root) || w->objectName().startsWith("qt_"))
            continue;
        const QWidget* cutBy = nullptr;
        const QRect visible = VisibleRect(w, window, &cutBy);
        if (cutBy)
            faults.push_back({NameOf(w), "cut off by " + NameOf(cutBy)});
        CheckCovered(w, window, visible, faults);
        // QTableWidget is a scroll area too, so it must be tested before the general scroll-area
        // case, which is left for text boxes.
        if (const auto* l = qobject_cast<const QLabel*>(w))
            CheckLabel(l, faults);
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            CheckButton(b, faults);
        else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
            CheckSpinBox(s, faults);
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            CheckComboBox(c, faults);
        else if (const auto* e = qobject_cast<const QLineEdit*>(w))
            CheckLineEdit(e, e->displayText(), faults);
        else if (const auto* g = qobject_cast<const QTableWidget*>(w))
            CheckGrid(g, faults);
        else if (const auto* t = qobject_cast<const QAbstractScrollArea*>(w))
            CheckTextBox(t, faults);
    }
    return faults;
}

std::string Describe(const std::vector<ControlFault>& faults)
{
    std::ostringstream s;
    for (const ControlFault& f : faults)
        s << "  " << f.control << ": " << f.what << "\n";
    return s.str();
}

} // namespace qen::test
