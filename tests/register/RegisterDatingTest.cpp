// How the register dates what it stores: the local day wherever the school is, the moment of
// each entry's own scan, the new day for a register left open past midnight, and scans that
// come while a box is up. Every case runs under a zone ahead of UTC and one behind it.

#include "RegisterFixture.h"

#include "common/CalendarDate.h"
#include "support/TimeZones.h"

#include <QApplication>

namespace {

class RegisterDatingTest : public RegisterTest {
protected:
    void SetUp() override
    {
        RegisterTest::SetUp();
        Dates::setClock([this] { return now; });
    }
    // The clock at this local day and time.
    void at(const QDate& day, const QTime& time) { now = QDateTime(day, time); }

    QStringList storedDates()
    {
        QStringList dates;
        for (const MealRow& row : mealRows())
            dates << row.id + QLatin1Char(' ') + row.date;
        return dates;
    }

    QDateTime now;
};

TEST_F(RegisterDatingTest, EntriesAreDatedWithTheLocalDay)
{
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        store().MealDeleteAll();
        at(QDate(2026, 3, 10), z.at);
        Lunch& lunch = open();
        EXPECT_EQ(lunch.CalendarDate1->GetDate(), QStringLiteral("2026-03-10")) << z.zone;
        enter(lunch, QStringLiteral("1001"));
        enter(lunch, QStringLiteral("1002"));
        ASSERT_TRUE(lunch.close());
        const QString time = z.at.toString(QStringLiteral("HH:mm:ss"));
        EXPECT_EQ(storedDates(),
                  QStringList({"1001 2026-03-10 " + time, "1002 2026-03-10 " + time}))
            << z.zone;
        // The day counter of the scanned account counts the local day too.
        auto extra = connectTo(QStringLiteral("QZD2011.kvb"))
                         ->select(QStringLiteral("SELECT Extra FROM Students WHERE ID = 1002"));
        EXPECT_TRUE(extra->text(0).startsWith(QStringLiteral("10:"))) << z.zone;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RegisterDatingTest, EachEntryKeepsTheMomentOfItsOwnScan)
{
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        store().MealDeleteAll();
        const QDate day(2026, 3, 10);
        at(day, z.at);
        Lunch& lunch = open();
        at(day, z.at.addSecs(14));
        enter(lunch, QStringLiteral("1001"));
        // A milk and cash added to the entry later are still of that scan.
        at(day, z.at.addSecs(20));
        enter(lunch, QStringLiteral("AMK"));
        lunch.Dep->setText(QStringLiteral("5.00"));
        // The line pauses: the next student comes twenty seconds later.
        at(day, z.at.addSecs(34));
        enter(lunch, QStringLiteral("1002"));
        at(day, z.at.addSecs(90));
        lunch.Save->click();
        const auto time = [&](int seconds) {
            return QStringLiteral("2026-03-10 ") +
                   z.at.addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
        };
        EXPECT_EQ(storedDates(), QStringList({"1001 " + time(14), "1001 " + time(14),
                                              "1001 " + time(14), "1002 " + time(34)}))
            << z.zone;
        // The list shows each entry's scan time.
        EXPECT_EQ(column(*lunch.BufferList, 3), QStringList({time(34), time(14), time(14)}));
        delete &lunch;
    }
}

TEST_F(RegisterDatingTest, ARegisterOpenPastMidnightDatesWithTheNewDayAndSaysSo)
{
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        store().MealDeleteAll();
        at(QDate(2026, 12, 18), QTime(23, 59, 30));
        Lunch& lunch = open();
        enter(lunch, QStringLiteral("1001"));
        at(QDate(2026, 12, 19), QTime(0, 0, 1));
        enter(lunch, QStringLiteral("1002"));
        EXPECT_TRUE(
            lunch.Warning->text().contains(QStringLiteral("A new day: entries are now dated ") +
                                           Dates::longDate(QDate(2026, 12, 19))))
            << lunch.Warning->text().toStdString();
        EXPECT_EQ(lunch.CalendarDate1->NewDate->date(), QDate(2026, 12, 19));
        at(QDate(2026, 12, 19), QTime(11, 30, 1));
        enter(lunch, QStringLiteral("1003"));
        lunch.Save->click();
        EXPECT_EQ(storedDates(),
                  QStringList({"1001 2026-12-18 23:59:30", "1002 2026-12-19 00:00:01",
                               "1003 2026-12-19 11:30:01"}))
            << z.zone;
        // Said once: the scan after is dated as quietly as any.
        EXPECT_FALSE(lunch.Warning->text().contains(QStringLiteral("A new day")));
        delete &lunch;
    }
}

TEST_F(RegisterDatingTest, AScanTypedWhileTheBreakfastWarningIsUpIsEntered)
{
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        store().MealDeleteAll();
        at(QDate(2026, 3, 10), QTime(9, 45));
        const int beeps = prompts->beeps;
        prompts->onMessage(std::nullopt,
                           boxTypedInto(QStringLiteral("WARNING!!!"), QStringLiteral("1001")));
        Lunch& lunch = open();
        EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("WARNING!!!")));
        // Kept with a beep while the box was up, and entered once it has closed.
        EXPECT_EQ(prompts->beeps, beeps + 1) << z.zone;
        at(QDate(2026, 3, 10), QTime(9, 46));
        settle();
        EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001")) << z.zone;
        EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
        lunch.Save->click();
        EXPECT_EQ(storedDates(), QStringList({"1001 2026-03-10 09:45:00"})) << z.zone;
        delete &lunch;
    }
}

TEST_F(RegisterDatingTest, ScansTheClosingRegisterCannotTakeAreRefusedAloudByTheirIDs)
{
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        store().MealDeleteAll();
        at(QDate(2026, 3, 10), QTime(11, 0));
        Lunch& lunch = open();
        enter(lunch, QStringLiteral("1001"));
        // The close's own box is up when the next student is scanned.
        const QString externals = app().ExternalsLocation;
        app().ExternalsLocation = programFile(QStringLiteral("gone/"));
        prompts
            ->onMessage(std::nullopt,
                        boxTypedInto(QStringLiteral("Unable to save backup for meal entries."),
                                     QStringLiteral("1002")))
            .onMessage();
        const int beeps = prompts->beeps;
        ASSERT_TRUE(lunch.close());
        app().ExternalsLocation = externals;
        EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral(": 1002.")))
            << prompts->messages.last().toStdString();
        EXPECT_EQ(prompts->beeps, beeps + 3) << "kept, then refused twice";
        EXPECT_EQ(storedDates(), QStringList({"1001 2026-03-10 11:00:00"})) << z.zone;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
