#pragma once
// A modal dialog answered as a user answers it: shown and active as the
// program's modal run shows it, its controls worked, ended with a button.
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/TestDoubles.h"

namespace qen::test
{

// The next dialog the program runs is a D; act works its controls and ends
// with a button (one that leaves it open counts as Cancel).
template <class D> void AnswerNextDialog(platform::TestPlatform& tp, std::function<void(D&)> act)
{
    tp.dialogs.Then([act](QDialog& dlg) {
        auto& d = static_cast<D&>(dlg);
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        act(d);
        const int result = d.isVisible() ? QDialog::Rejected : d.result();
        d.hide();
        return result;
    });
}

} // namespace qen::test
