// Two offices of a district open the same account on the server. The one that saves second
// writes only what it changed: the first office's changes to other fields stay, and a change of
// both to the same field is refused, named with its new value, and nothing of it is stored.
// Two offices adding the same new ID: the second is told once, in the words of the ID check.

#include "StationFixture.h"

#include "accounts/AccountWindows.h"
#include "accounts/Data.h"
#include "app/WorkWindows.h"
#include "common/SortableListbox.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace {

class TwoOfficesSaveTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        AccountWindows::provide();
        ASSERT_TRUE(server.start());
        ASSERT_NO_FATAL_FAILURE(openOn(server));
        app().SetExternals();
        ASSERT_NO_FATAL_FAILURE(addPricesAndTwoStudents(*store().RBData));
        check = server.client();
        ASSERT_TRUE(check->execute(QStringLiteral(
            "UPDATE Students SET Teacher = 'Room 4', Phone = '' "
            "WHERE ID > 0")));
        // The other office: a station of its own on the same server.
        other = std::make_unique<KVB>();
        other->RBData = server.client();
    }
    void TearDown() override
    {
        WorkWindows::clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().Event_Close();
        StationFixture::TearDown();
    }

    QString value(const QString& sql)
    {
        const auto rows = check->select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
    }
    // The other office opens the account, changes what `change` changes and saves it.
    void otherOfficeSaves(const std::function<void(class App&)>& change)
    {
        std::swap(app().RDB, other);
        store().GetSingleRecord(QStringLiteral("1003"));
        change(app());
        EXPECT_TRUE(store().SaveOpenRecord(QStringLiteral("1003")));
        std::swap(app().RDB, other);
    }
    Data* openInAccountManager(const QString& id)
    {
        Data* w = Data::shared();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        w->show();
        w->ShowAll_Action();
        const bool opened = StationFixture::openAccount(*w, id);
        EXPECT_TRUE(opened) << w->ListAccounts->ListCount() << " listed";
        return opened ? w : nullptr;
    }
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    TestServer server;
    std::unique_ptr<ServerClient> check;
    std::unique_ptr<KVB> other;
};

TEST_F(TwoOfficesSaveTest, TheSecondSaveKeepsTheFirstOfficesChangesToOtherFields)
{
    // This office opens the account first.
    Data* w = openInAccountManager(QStringLiteral("1003"));
    ASSERT_NE(w, nullptr);
    // The other office sets the status to free and blocks lunches; a register counts the
    // account's scan meanwhile.
    otherOfficeSaves([](class App& app) {
        app.Status = QStringLiteral("F");
        app.Blocked = QStringLiteral("1*0*0*0*");
    });
    std::swap(app().RDB, other);
    EXPECT_GE(store().GetSingleLunch(QStringLiteral("1003")), 0);
    std::swap(app().RDB, other);
    const QString counted = value(QStringLiteral("SELECT Extra FROM Students WHERE ID = 1003"));
    ASSERT_FALSE(counted.isEmpty());

    // This office types only a phone number and saves.
    type(w->Phone, QStringLiteral("555-0100"));
    w->SaveNew->click();
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
    EXPECT_TRUE(w->OpenRecord.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT Status || ' ' || Block_Activity || ' ' || Phone || ' ' "
                                   "|| Extra FROM Students WHERE ID = 1003")),
              QStringLiteral("F 1*0*0*0* 555-0100 ") + counted);
}

TEST_F(TwoOfficesSaveTest, TheSameFieldChangedByBothRefusesTheSecondSaveWhole)
{
    Data* w = openInAccountManager(QStringLiteral("1003"));
    ASSERT_NE(w, nullptr);
    otherOfficeSaves([](class App& app) { app.Phone = QStringLiteral("555-0199"); });

    // This office changes the phone too, and the status.
    type(w->Phone, QStringLiteral("555-0100"));
    type(w->Status, QStringLiteral("R"));
    prompts->onMessage(QStringLiteral("The Phone of account 1003 changed to 555-0199 after it was "
                                      "opened. Nothing was saved. Open the account again and "
                                      "repeat the change."));
    w->SaveNew->click();
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Status || ' ' || Phone FROM Students WHERE ID = 1003")),
              QStringLiteral("P1 555-0199"));
    // Nothing of it: not its status's history row either.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("0"));
    // The form stays as typed, for the office to open the account again.
    EXPECT_EQ(w->OpenRecord, QStringLiteral("1003"));
    EXPECT_EQ(w->Phone->text(), QStringLiteral("555-0100"));

    // Opened again, the change is made over what the other office stored.
    w = openInAccountManager(QStringLiteral("1003"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Phone->text(), QStringLiteral("555-0199"));
    type(w->Phone, QStringLiteral("555-0100"));
    w->SaveNew->click();
    EXPECT_EQ(value(QStringLiteral("SELECT Phone FROM Students WHERE ID = 1003")),
              QStringLiteral("555-0100"));
}

TEST_F(TwoOfficesSaveTest, TheSecondOfficeAddingTheSameIDIsToldOnceInPlainWords)
{
    Data* w = Data::shared();
    ASSERT_NE(w, nullptr);
    w->show();
    untilInputIsTaken();
    type(w->ID, QStringLiteral("2001"));
    type(w->Last, QStringLiteral("Lee"));
    type(w->First, QStringLiteral("Al"));
    type(w->Status, QStringLiteral("F"));
    w->Teacher->setCurrentText(QStringLiteral("Room 4"));
    // The other office stores the same ID after this office checked it, as this office's
    // write begins: the insert meets the other office's row.
    bool added = false;
    store().RBData->setWriteCondition([&]() -> std::optional<DbConnection::WriteRefusal> {
        if (!added) {
            added = true;
            EXPECT_TRUE(other->RBData->execute(
                QStringLiteral("INSERT INTO Students (ID, Last, First, Status) VALUES "
                               "(2001, 'Moss', 'Kim', 'P1')")));
        }
        return std::nullopt;
    });
    prompts->onMessage(QStringLiteral("You have already used this ID for another student!"),
                       [this] { EXPECT_FALSE(store().RBData->inTransaction()); });
    w->SaveNew->click();
    store().RBData->setWriteCondition({});
    EXPECT_TRUE(added);
    EXPECT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) || ' ' || Last FROM Students WHERE ID = 2001")),
              QStringLiteral("1 Moss"));
    // The form is kept for the office to give the account another ID.
    EXPECT_EQ(w->ID->text(), QStringLiteral("2001"));
    EXPECT_EQ(w->Last->text(), QStringLiteral("Lee"));
}

} // namespace
