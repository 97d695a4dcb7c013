// ctest-labels: foundation report-names
// The program's message boxes as Qt shows them: Enter presses the default
// button a question names.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/Prompts.h"

using namespace qen::platform;

TEST(QtPromptsBox, EnterPressesTheDefaultButton)
{
    // The two cases name opposite defaults, so an answer that ignores the request's default fails
    // one of them.
    struct Case {
        MsgButtons defaultButton;
        QMessageBox::StandardButton shown; // the box's default
        MsgResult enter;
    };
    for (const Case c : {Case{BtnNo, QMessageBox::No, MsgResult::No},
                         Case{BtnYes, QMessageBox::Yes, MsgResult::Yes}}) {
        SCOPED_TRACE(c.defaultButton);
        QtPrompts prompts;
        QMessageBox::StandardButton seen = QMessageBox::NoButton;
        // Show blocks in a modal loop, so the user's part runs from a 10 ms timer. The timer polls
        // until a message box is the active modal widget, then stops itself before pressing Return
        // so that it acts only once.
        QTimer user;
        user.callOnTimeout([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            user.stop();
            // The box's default button is read before the key press, because Return closes the
            // box.
            seen = box->standardButton(box->defaultButton());
            QTest::keyClick(box, Qt::Key_Return);
        });
        user.start(10);
        MessageRequest question{MsgKind::Confirmation,
                                {},
                                "/tmp/Trend.pdf already exists.\r\nDo you want to replace it?",
                                BtnYes | BtnNo};
        question.defaultButton = c.defaultButton;
        const MsgResult answer = prompts.Show(question);
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(answer, c.enter);
    }
}
