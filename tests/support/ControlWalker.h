#pragma once
// What a user sees of a window's controls: a click that lands where the
// control is drawn (so a control that another covers gets no click), and a
// walk over every visible control that lists the ones another control
// covers, the ones their parent cuts off, and the ones whose text does not
// fit their rectangle in the font they are drawn with.
#include <string>
#include <vector>

#include <Qt>

class QAction;
class QWidget;

namespace qen::test
{

// Clicks at the centre of control in its window: the widget under that
// point gets the click, as under a real mouse. Returns that widget; a
// test failure when it is neither the control nor a part of it.
QWidget* ClickOnScreen(QWidget* control, Qt::MouseButton button = Qt::LeftButton);

// Chooses item as a user does: clicks its menu's title where the menu bar
// shows it, then the item where the open menu shows it (a failure when
// either is not shown or covered, or the item is off).
void ChooseMenuItem(QAction* item);

// The widget a user reaches at the centre of control (the one a click there
// goes to), or null when the control is not shown.
QWidget* WidgetAtCentre(QWidget* control);

struct ControlFault {
    std::string control; // object name (or class) and where it sits
    std::string what;
};

// Every visible control below root (buttons, check boxes, labels, edits,
// spin and combo boxes, text boxes, grids), checked as drawn: covered by
// another widget, cut by an ancestor, or its text wider or taller than the
// room it has.
std::vector<ControlFault> FindControlFaults(QWidget* root);

// The faults, one a line, for a test's failure message.
std::string Describe(const std::vector<ControlFault>& faults);

} // namespace qen::test
