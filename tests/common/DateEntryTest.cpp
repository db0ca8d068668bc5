// Picking a date from the calendar popup into the date entry and the optional date, and
// date texts in and out.

#include "support/PlatewellTest.h"

#include "common/CW.h"
#include "common/CalendarDate.h"
#include "common/CalendarSelector.h"
#include "common/Dates.h"
#include "support/TimeZones.h"

#include <QTableView>
#include <QTest>
#include <set>

namespace {

class DateEntryTest : public PlatewellTest {
protected:
    // The next popup gets this click (an invalid date: closed by its close box).
    void nextPopup(QDate day, bool doubleClick = false)
    {
        prompts->onModal([this, day, doubleClick](QDialog* dialog) {
            auto* popup = qobject_cast<CW*>(dialog);
            ASSERT_NE(popup, nullptr);
            popupAt = popup->geometry().topLeft();
            if (!day.isValid())
                popup->close();
            else if (doubleClick)
                popup->CC->doubleClickDay(day);
            else
                popup->CC->clickDay(day);
        });
    }
    QPoint popupAt;
};

TEST_F(DateEntryTest, PopupGivesTheClickedDayWithoutLeadingZeros)
{
    nextPopup(QDate(2024, 3, 5));
    CW popup;
    EXPECT_EQ(popup.AssignDate(), QStringLiteral("2024-3-5"));
    EXPECT_EQ(popup.result(), QDialog::Accepted);

    nextPopup(QDate(2024, 11, 21), true);
    CW twice;
    EXPECT_EQ(twice.AssignDate(), QStringLiteral("2024-11-21"));

    nextPopup(QDate());
    CW closed;
    EXPECT_EQ(closed.AssignDate(), QString());
}

TEST_F(DateEntryTest, EveryWeekdayOfThePopupIsShownAndTakesAClick)
{
    CW popup;
    popup.show();
    auto* days = popup.CC->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    std::set<int> clicked;
    QObject::connect(popup.CC, &CalendarControl::DayClicked, [&](qint64 d, qint64 m, qint64 y) {
        clicked.insert(QDate(int(y), int(m), int(d)).dayOfWeek());
    });
    // Row 0 names the weekdays; row 3 is a week of the shown month.
    for (int column = 0; column < 7; ++column) {
        const QRect cell = days->visualRect(days->model()->index(3, column));
        const QRect shown(days->viewport()->mapTo(&popup, cell.topLeft()), cell.size());
        EXPECT_TRUE(popup.rect().contains(shown)) << column;
        popup.show();
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, cell.center());
    }
    EXPECT_EQ(clicked, std::set<int>({1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(DateEntryTest, DateEntryTakesThePickAndPadsMonthAndDay)
{
    QWidget window;
    window.setGeometry(300, 400, 400, 300);
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)); });
    auto* entry = new CalendarDate(&window);
    entry->move(50, 60);
    EXPECT_EQ(entry->GetDate(), QStringLiteral("2026-03-09"));

    nextPopup(QDate(2024, 3, 5));
    entry->BevelButton1->click();
    EXPECT_EQ(popupAt, QPoint(459, 443));
    EXPECT_EQ(entry->lastPick(), QStringLiteral("2024-3-5"));
    EXPECT_EQ(entry->NewDate->date(), QDate(2024, 3, 5));
    EXPECT_EQ(entry->GetDate(), QStringLiteral("2024-03-05"));

    // Closed without a pick: the date stays, the last pick is empty.
    nextPopup(QDate());
    entry->BevelButton1->click();
    EXPECT_EQ(entry->lastPick(), QString());
    EXPECT_EQ(entry->GetDate(), QStringLiteral("2024-03-05"));
}

// The control keeps its date in UTC: given the local date and time it showed the day in UTC,
// the day before at noon in Auckland and the day after at 20:30 in New York.
TEST_F(DateEntryTest, ANewEntryShowsTheLocalDayAndFollowsTheClockUntilADateIsSet)
{
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        QDateTime now(QDate(2026, 3, 10), z.at);
        Dates::setClock([&now] { return now; });
        CalendarDate entry;
        EXPECT_EQ(entry.GetDate(), QStringLiteral("2026-03-10")) << z.zone;
        EXPECT_EQ(entry.NewDate->date(), QDate(2026, 3, 10)) << z.zone;
        // Only "today": past midnight it is the new day.
        now = QDateTime(QDate(2026, 3, 11), QTime(0, 0, 5));
        EXPECT_EQ(entry.GetDate(), QStringLiteral("2026-03-11")) << z.zone;
        EXPECT_EQ(entry.NewDate->date(), QDate(2026, 3, 11)) << z.zone;
        // A date set on purpose stays as set, whatever the clock does.
        entry.SetDate(QStringLiteral("2026-03-09"));
        now = QDateTime(QDate(2026, 3, 12), QTime(8, 0));
        EXPECT_EQ(entry.GetDate(), QStringLiteral("2026-03-09")) << z.zone;
        entry.NewDate->setDate(QDate(2026, 2, 27)); // as typed into the control
        now = QDateTime(QDate(2026, 3, 13), QTime(8, 0));
        EXPECT_EQ(entry.GetDate(), QStringLiteral("2026-02-27")) << z.zone;
    }
}

// Without a set clock, today is the machine's local day, and a change of zone shows at once
// (these two zones are 25 hours apart: their days differ at every moment).
TEST_F(DateEntryTest, TodayWithoutASetClockFollowsTheZoneAtOnce)
{
    Dates::setClock({});
    for (const char* name : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "Pacific/Kiritimati"}) {
        const ScopedTimeZone zone(name);
        const QDate before = QDate::currentDate();
        const QDate today = Dates::today();
        const QDate again = Dates::today();
        const QDate after = QDate::currentDate();
        EXPECT_TRUE(today == before || today == after) << name;
        EXPECT_TRUE(again == today || again == after) << name; // unless midnight came between
    }
    const ScopedTimeZone east("Pacific/Kiritimati");
    const QDate eastDay = Dates::today();
    const ScopedTimeZone west("Pacific/Pago_Pago");
    EXPECT_NE(Dates::today(), eastDay);
}

TEST_F(DateEntryTest, DateTextsRoundTrip)
{
    CalendarDate entry;
    const std::pair<const char*, const char*> cases[] = {
        {"2024-7-4", "2024-07-04"}, {"2024-07-04", "2024-07-04"}, {"2024-11-21", "2024-11-21"},
        {"2023-9-7", "2023-09-07"}, {"2022-10-31", "2022-10-31"}, {"2024-02-29", "2024-02-29"},
    };
    for (const auto& [in, out] : cases) {
        entry.SetDate(QString::fromUtf8(in));
        EXPECT_EQ(entry.GetDate().toStdString(), out) << in;
    }
    EXPECT_EQ(CalendarDate::datePart(QStringLiteral("2024-07"), 2), 0);
    EXPECT_EQ(CalendarDate::datePart(QStringLiteral("2024-07x-1"), 1), 7);
}

TEST_F(DateEntryTest, OptionalDateHoldsAnyTextOrNothing)
{
    QWidget window;
    auto* selector = new CalendarSelector(&window);
    EXPECT_EQ(selector->Title->text(), QStringLiteral("Date"));
    EXPECT_EQ(selector->GetDate(), QString());
    EXPECT_EQ(selector->NewDate->placeholderText(), QStringLiteral("yyyy-mm-dd"));

    nextPopup(QDate(2024, 3, 5));
    selector->BevelButton1->click();
    EXPECT_EQ(selector->GetDate(), QStringLiteral("2024-3-5"));

    // A popup closed without a pick is a cancel: the date is kept.
    nextPopup(QDate());
    selector->BevelButton1->click();
    EXPECT_EQ(selector->GetDate(), QStringLiteral("2024-3-5"));

    selector->SetDate(QStringLiteral("2010-09-01"));
    EXPECT_EQ(selector->GetDate(), QStringLiteral("2010-09-01"));
    selector->BevelButton2->click();
    EXPECT_EQ(selector->GetDate(), QString());

    selector->NewDate->setText(QStringLiteral("sometime in May "));
    EXPECT_EQ(selector->GetDate(), QStringLiteral("sometime in May "));
    selector->Clear();
    EXPECT_EQ(selector->GetDate(), QString());
}

} // namespace
