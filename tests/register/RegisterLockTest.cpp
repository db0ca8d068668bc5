// Another office's program on the same data file (a shared folder) holds the file's lock for
// longer than the register waits, as a long import, restore or year-end there does: the
// register stays open, keeps the entry on screen, says in plain words who holds it up, and
// stores every entry once when the file is free again.

#include "RegisterFixture.h"

#include "store/SqliteConnection.h"
#include "support/RealBoxes.h"
#include "support/TakenOrNamed.h"
#include "support/WindowKeys.h"

#include <QWindow>
#include <future>
#include <map>
#include <thread>

namespace {

// Another program's connection to the data file, holding its lock (a write lock, which keeps
// readers out too, or a read lock, which keeps a commit out) from its making for `holdMs`.
class OtherOffice {
public:
    OtherOffice(const QString& path, const QString& begin, const QString& read, int holdMs)
        : m_holder([path, begin, read, holdMs, this] {
              SqliteConnection other;
              const bool held = other.open(path) && other.execute(begin) &&
                                (read.isEmpty() || other.select(read) != nullptr);
              m_holding.set_value(held);
              if (!held)
                  return;
              std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
              other.execute(QStringLiteral("COMMIT"));
          })
    {
        held = m_holding.get_future().get();
    }
    ~OtherOffice() { letGo(); }
    OtherOffice(const OtherOffice&) = delete;
    OtherOffice& operator=(const OtherOffice&) = delete;

    // Waits until the other office is done.
    void letGo()
    {
        if (m_holder.joinable())
            m_holder.join();
    }

    bool held = false;

private:
    std::promise<bool> m_holding;
    std::thread m_holder;
};

class RegisterLockTest : public RegisterTest {};

TEST_F(RegisterLockTest, AnEntryHeldUpByAnotherOfficesLockIsKeptAndStoredOnce)
{
    struct Case {
        const char* name;
        const char* begin;
        const char* read;
    } cases[] = {
        {"write lock", "BEGIN EXCLUSIVE", ""},
        {"read lock", "BEGIN", "SELECT count(*) FROM Students"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().MealDeleteAll();
        prompts->messages.clear();
        Lunch& lunch = open();
        enter(lunch, QStringLiteral("1001"));
        ASSERT_EQ(lunch.name->text(), QStringLiteral("Adams, Ann"));

        {
            // Held past the register's wait of five seconds.
            OtherOffice office(programFile(QStringLiteral("QZD2011.kvb")),
                               QString::fromLatin1(c.begin), QString::fromLatin1(c.read), 7000);
            ASSERT_TRUE(office.held);
            prompts->onMessage();
            enter(lunch, QStringLiteral("1002"));
            ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
            const QString said = prompts->messages.at(0);
            // Plain words first, and no routine's name or engine's code at all.
            EXPECT_TRUE(said.startsWith(u"Another office or program is writing the data file"))
                << said.toStdString();
            EXPECT_FALSE(said.contains(u"GetSingleLunch") || said.contains(u"error number") ||
                         said.contains(u"NilException"))
                << said.toStdString();
            EXPECT_TRUE(said.contains(u"1002 was not taken")) << said.toStdString();
            EXPECT_TRUE(lunch.Warning->text().contains(u"Data file busy"))
                << lunch.Warning->text().toStdString();
            EXPECT_FALSE(prompts->quitCode.has_value());
            EXPECT_EQ(Windows::find<Lunch>(), &lunch);
            EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
            office.letGo();
        }

        // The file is free: the next scan stores the entry on screen and takes its own.
        enter(lunch, QStringLiteral("1002"));
        EXPECT_EQ(lunch.name->text(), QStringLiteral("Brown, Ben"));
        lunch.Save->click();
        std::vector<QString> ids;
        for (const MealRow& row : mealRows())
            ids.push_back(row.id);
        EXPECT_EQ(ids, (std::vector<QString>{"1001", "1002"}));
        EXPECT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
        EXPECT_FALSE(prompts->quitCode.has_value());
        lunch.close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A cashier scans on, and presses Ctrl+W, while another office holds the shared file's write
// lock past the register's wait: the wait ends in a real box over the register. Every scan
// typed meanwhile is stored once or named as not taken, by its ID, and the Ctrl+W is acted on.
TEST_F(RegisterLockTest, ScansAndACloseTypedBehindTheLocksBoxAreTakenOrNamed)
{
    for (int id = 2001; id <= 2004; ++id)
        student(id, "Kid", "Number", "20.00", "P1");
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch.name->text(), QStringLiteral("Adams, Ann"));
    TakenOrNamed outcome(lunch);
    RealBoxes boxes;
    QWindow* window = lunch.windowHandle();
    ASSERT_NE(window, nullptr);
    const QStringList typed{"2001", "2003", "2004"};
    {
        OtherOffice office(programFile(QStringLiteral("QZD2011.kvb")),
                           QStringLiteral("BEGIN EXCLUSIVE"), QString(), 8000);
        ASSERT_TRUE(office.held);
        std::thread cashier([window, typed] {
            for (const QString& id : typed) {
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                WindowKeys::scan(window, id);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            WindowKeys::close(window);
        });
        enter(lunch, QStringLiteral("2002"));
        cashier.join();
        office.letGo();
    }
    outcome.untilClosedOrKeptOpen(boxes, 60000);
    std::map<QString, qint64> stored;
    for (const MealRow& row : mealRows())
        ++stored[row.id];
    EXPECT_EQ(stored[QStringLiteral("1001")], 1);
    outcome.expect(QStringList{"2002"} + typed, stored, boxes);
    EXPECT_FALSE(boxes.quitCode.has_value());
}

// A look-up the data file refuses (a table it lacks its columns of) is one scan not taken: the
// register says so in plain words, keeps the entry on screen and stays open.
TEST_F(RegisterLockTest, ALookUpTheDataFileRefusesLeavesTheRegisterOpen)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch.name->text(), QStringLiteral("Adams, Ann"));
    ASSERT_TRUE(connectTo(QStringLiteral("QZD2011.kvb"))
                    ->execute(QStringLiteral("ALTER TABLE Students DROP COLUMN Note")));
    prompts->onMessage();
    enter(lunch, QStringLiteral("1002"));
    ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    const QString said = prompts->messages.at(0);
    EXPECT_TRUE(said.startsWith(u"The account 1002 could not be looked up")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"no such column: Note")) << said.toStdString();
    EXPECT_FALSE(prompts->quitCode.has_value());
    EXPECT_EQ(Windows::find<Lunch>(), &lunch);
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
    EXPECT_TRUE(lunch.Warning->text().contains(u"1002 not taken"))
        << lunch.Warning->text().toStdString();
}

} // namespace
