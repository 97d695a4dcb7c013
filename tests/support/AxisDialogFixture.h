#pragma once
// The fixture of a spectrum window's "Axis Scale" dialog D, used as the
// user meets it: the slots of its rows automatic with limits 7..9, and a
// run of the dialog as the program's modal run shows it.
#include <functional>
#include <initializer_list>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "support/ModalAnswer.h"
#include "support/Typing.h"

namespace qen::test
{

// Runs an Axis Scale dialog as the program's modal run shows it; act works
// its controls and ends with a button.
template <class D>
bool RunAxisDialog(platform::TestPlatform& tp, D& dialog, typename D::Limits& limits,
                   std::function<void(D&)> act)
{
    AnswerNextDialog<D>(tp, std::move(act));
    return dialog.Run(limits, CommonSettings);
}

template <class D> class AxisDialogTest : public GlobalsTest
{
  protected:
    // Every row of these slots automatic, its manual limits 7..9.
    static void AutomaticSlots(std::initializer_list<AxisScaleSlots> rows)
    {
        for (const AxisScaleSlots& r : rows) {
            CommonSettings[r.automatic] = 1;
            CommonSettings[r.minimum] = 7;
            CommonSettings[r.maximum] = 9;
        }
    }

    // Runs the dialog; `act` works its controls and ends with a button.
    bool Run(std::function<void(D&)> act) { return RunAxisDialog(tp, dialog, limits, act); }

    static void Type(platform::TFnpNumericEdit* e, const QString& text) { TypeInto(e, text); }

    platform::TestPlatform tp;
    D dialog;
    typename D::Limits limits;
};

} // namespace qen::test
