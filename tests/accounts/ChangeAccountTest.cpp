// The edit account window: its form, and the protocol of default button and focus that its
// search and save follow.

#include "support/PlatewellTest.h"

#include "accounts/AccountWindows.h"
#include "accounts/ChangeAccount.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"

#include <QTest>

namespace {

class ChangeAccountTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        AccountWindows::provide();
        window = qobject_cast<ChangeAccount*>(WorkWindows::fetch(QStringLiteral("ChangeAccount")));
        WorkWindows::show(window);
    }
    void TearDown() override
    {
        WorkWindows::clear();
        PlatewellTest::TearDown();
    }

    ChangeAccount* window = nullptr;
};

TEST_F(ChangeAccountTest, OpensEmptyWithNoDefaultButton)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ChangeAccount"));
    EXPECT_EQ(window->size(), QSize(298, 435));
    EXPECT_EQ(window->EditBalance->geometry(), QRect(168, 303, 99, 22));
    EXPECT_EQ(window->StaticText8->text(), QStringLiteral("Last Transaction Date"));
    for (QLineEdit* field : window->figureFields())
        EXPECT_EQ(field->text(), QString()) << field->objectName().toStdString();
    EXPECT_FALSE(window->SearchEdit->isDefault());
    EXPECT_FALSE(window->SaveEdit->isDefault());
    // Return in the ID field starts nothing.
    window->EditField1->setText(QStringLiteral("101"));
    QTest::keyClick(window->EditField1, Qt::Key_Return);
    EXPECT_TRUE(prompts->messages.isEmpty());

    // Resizing moves no control.
    window->resize(500, 600);
    EXPECT_EQ(window->EditBalance->geometry(), QRect(168, 303, 99, 22));
}

TEST_F(ChangeAccountTest, SearchAndSaveAreNotBuiltYet)
{
    prompts->onMessage(QStringLiteral("This feature is not available yet."))
        .onMessage(QStringLiteral("This feature is not available yet."));
    window->SearchEdit->click();
    window->SaveEdit->click();
}

TEST_F(ChangeAccountTest, ReturnFollowsTheFormsState)
{
    window->showLoaded();
    EXPECT_TRUE(window->SaveEdit->isDefault());
    EXPECT_FALSE(window->SearchEdit->isDefault());
    prompts->onMessage(QStringLiteral("This feature is not available yet."));
    QTest::keyClick(window->EditBalance, Qt::Key_Return); // saves

    window->EditID->setText(QStringLiteral("101 Ann Lee"));
    window->EditBalance->setText(QStringLiteral("12.50"));
    window->StaticStatus->setText(QStringLiteral("P"));
    window->showCleared();
    EXPECT_EQ(window->EditID->text(), QString());
    EXPECT_EQ(window->EditBalance->text(), QString());
    EXPECT_EQ(window->StaticStatus->text(), QString());
    EXPECT_EQ(window->focusWidget(), window->EditField1);
    EXPECT_TRUE(window->SearchEdit->isDefault());
    EXPECT_FALSE(window->SaveEdit->isDefault());
}

TEST_F(ChangeAccountTest, ClosingTurnsTheMenusBackOn)
{
    App().menuOff();
    ASSERT_FALSE(ReportsLists()->isEnabled());
    window->close();
    EXPECT_TRUE(ReportsLists()->isEnabled());
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("ChangeAccount")), nullptr);
}

} // namespace
