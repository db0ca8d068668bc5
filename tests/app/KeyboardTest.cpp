// The program from the keyboard, as desktop users expect it: Tab through the launcher's tasks
// with the focus in sight, Return or Space on a focused button, Alt and a letter for every
// menu and item, F10 for the menubar, and every box answered without the mouse.

#include "MenuFixture.h"

#include "common/Answer.h"
#include "common/GeneralUtils.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class KeyboardTest : public MenuTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the windows these tests open are named; made
        // counts by name how often one was opened.
        MenuTest::SetUp();
        for (const char* name : {"History", "SummariesWnd", "LastReport", "Lists"})
            provide(QLatin1String(name));
    }
};

TEST_F(KeyboardTest, TabGoesDownTheLaunchersTasksWithTheFocusInSight)
{
    About* about = showLauncher();
    // Lets pending show and focus events run, as the focus may not be settled before that.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), about->BreakfastBtn);
    // Down the column as the tasks stand, those that cannot be used now passed over.
    QStringList expected;
    for (QPushButton* task : about->findChildren<QPushButton*>()) {
        if (task->isEnabled() && task->parentWidget() == about->Canvas1)
            expected << task->objectName();
    }
    // findChildren returns the buttons in the order of the object tree, so they are sorted by
    // height to match what the user sees.
    std::sort(expected.begin(), expected.end(), [about](const QString& a, const QString& b) {
        return about->findChild<QWidget*>(a)->y() < about->findChild<QWidget*>(b)->y();
    });
    QStringList reached;
    // The first task already has the focus, so n tasks take n - 1 Tabs. Each key goes to whichever
    // widget has the focus at that moment, as it would from a real keyboard.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (i > 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "after " << reached.join(' ').toStdString();
        reached << focused->objectName();
    }
    EXPECT_EQ(reached, expected);
    // Two empty lists would also be equal, so a minimum length is required.
    EXPECT_GE(expected.size(), 12);
    // The focused task is drawn otherwise than the others.
    about->BreakfastBtn->setFocus();
    // The same button is drawn with and without the focus; moving the focus to another task is
    // what takes it away.
    const QImage focused = about->BreakfastBtn->grab().toImage();
    about->LunchBtn->setFocus();
    EXPECT_NE(about->BreakfastBtn->grab().toImage(), focused);
}

TEST_F(KeyboardTest, ReturnOrSpaceOnAFocusedButtonPressesIt)
{
    About* about = showLauncher();
    about->SummariesBtn->setFocus();
    QTest::keyClick(about->SummariesBtn, Qt::Key_Return);
    EXPECT_EQ(made[QStringLiteral("SummariesWnd")], 1);
    // The launcher is shown again before the next key, and the pointer from the first call is used
    // throughout, so it must still be the same window.
    showLauncher();
    about->HistoryBtn->setFocus();
    // Qt gives the Enter key of the number pad a code of its own, separate from Return, so both
    // are tried.
    QTest::keyClick(about->HistoryBtn, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(made[QStringLiteral("History")], 1);
    showLauncher();
    about->LastReportMgrBtn->setFocus();
    QTest::keyClick(about->LastReportMgrBtn, Qt::Key_Space);
    EXPECT_EQ(made[QStringLiteral("LastReport")], 1);
}

TEST_F(KeyboardTest, EveryMenuAndItemHasItsAltKeyAndF10OpensTheMenubar)
{
    About* about = showLauncher();
    QMenuBar* bar = about->menuBar();
    QStringList menuKeys;
    for (QAction* top : bar->actions()) {
        if (!top->menu() || top->text().isEmpty())
            continue;
        // mnemonic() turns the letter marked with & into Alt and that letter, and gives an empty
        // sequence if none is marked.
        const QKeySequence key = QKeySequence::mnemonic(top->text());
        EXPECT_FALSE(key.isEmpty()) << top->text().toStdString();
        menuKeys << key.toString();
        QStringList itemKeys;
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator() || item->text().isEmpty())
                continue;
            const QKeySequence itemKey = QKeySequence::mnemonic(item->text());
            EXPECT_FALSE(itemKey.isEmpty()) << item->text().toStdString();
            itemKeys << itemKey.toString();
        }
        // A set drops duplicates, so equal sizes mean that no two items of this menu share a
        // letter. Different menus may use the same one.
        EXPECT_EQ(itemKeys.size(), QSet<QString>(itemKeys.begin(), itemKeys.end()).size())
            << top->text().toStdString() << ": " << itemKeys.join(' ').toStdString();
    }
    // In the order of the bar. File comes first here yet stands at index 1 below, because the
    // entry before it is passed over by the loop.
    EXPECT_EQ(menuKeys, (QStringList{"Alt+F", "Alt+E", "Alt+D", "Alt+R", "Alt+U"}));
    // The captions are the menus' own.
    EXPECT_EQ(static_cast<MenuItem*>(bar->actions().at(1))->Text(), QStringLiteral("File"));

    // The key is sent to a task button, not to the bar, to show that F10 works from wherever the
    // focus is.
    QTest::keyClick(about->BreakfastBtn, Qt::Key_F10);
    ASSERT_NE(bar->activeAction(), nullptr);
    EXPECT_EQ(bar->activeAction()->objectName(), QStringLiteral("FileMenu"));
}

TEST_F(KeyboardTest, ABoxIsAnsweredWithTheButtonTheKeyboardIsOn)
{
    showLauncher();
    for (const char* pressed : {"Cancel", "No", "OK"}) {
        // The handler is set beforehand because AnswerDlg does not return until the box is
        // answered; the handler presses the button in the meantime.
        prompts->onModal([pressed](QDialog* dialog) {
            auto* box = qobject_cast<Answer*>(dialog);
            ASSERT_NE(box, nullptr);
            // The captions are passed as No, Cancel, OK and land on Btn3, Btn2 and Btn1 in that
            // order. The call returns the caption of the button pressed, so a mix-up would show.
            QPushButton* button = QLatin1String(pressed) == QLatin1String("Cancel") ? box->Btn2
                                  : QLatin1String(pressed) == QLatin1String("No")   ? box->Btn3
                                                                                    : box->Btn1;
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
        });
        EXPECT_EQ(GeneralUtils::AnswerDlg(QStringLiteral("Save the changes?"), QStringLiteral("No"),
                                          QStringLiteral("Cancel"), QStringLiteral("OK")),
                  QLatin1String(pressed));
    }
}

} // namespace
