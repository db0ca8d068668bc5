#pragma once

// The history viewer on a fresh data file: the menubar bound as at start-up, the window
// provided to the launcher and the menus, a fixed clock, and helpers that seed accounts and
// history rows in SQL and read what the window's lists show.

#include "accounts/AccountWindows.h"
#include "accounts/History.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "store/PostingFixture.h"

#include <QTest>

class HistoryFixture : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        App().MenuBar = Menu();
        App::_ApplicationAddMenuHandlers();
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 7), QTime(10, 30)); });
        AccountWindows::provide();
    }
    void TearDown() override
    {
        WorkWindows::clear();
        PostingFixture::TearDown();
    }

    void addAccount(qint64 id, const QString& first, const QString& last,
                    const QString& email = QString())
    {
        exec(QStringLiteral("INSERT INTO Students (ID, First, Last, email) VALUES (?, ?, ?, ?)"),
             {id, first, last, email});
    }
    void addFamilyAccount(qint64 id, const QString& first, const QString& last,
                          const QString& email = QString())
    {
        exec(QStringLiteral("INSERT INTO Families (FamilyID, First, Last, Email) VALUES (?, ?, ?, "
                            "?)"),
             {id, first, last, email});
    }
    // A posted row as the posting store writes it.
    void addRow(qint64 id, const QString& trans, const QString& transDate,
                const QString& amount = QStringLiteral("2.50"),
                const QString& balance = QStringLiteral("10.00"),
                const QString& alaCarte = QString(), qint64 number = 1,
                const QString& mealDate = QString())
    {
        exec(QStringLiteral("INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, "
                            "TransNumber, AlaCarte, TransDate, Eligibility) VALUES (?, ?, ?, ?, "
                            "?, ?, ?, ?, 'P')"),
             {amount, balance, id, trans, mealDate.isNull() ? transDate : mealDate, number,
              alaCarte.isNull() ? QStringLiteral("") : alaCarte, transDate});
    }

    History* open()
    {
        History* window = History::shared();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    // The rows of a list, the first `columns` cells joined by "|".
    static QStringList shown(SortableListbox* list, int columns)
    {
        return listed(SortableList(*list), columns);
    }

    // Picks a row and double-clicks it, as the user would.
    static void doubleClickRow(SortableListbox* list, int row)
    {
        ASSERT_TRUE(row >= 0 && row < list->ListCount());
        untilInputIsTaken();
        list->ScrollToRow(row);
        const QPoint at = list->CellRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static int rowOf(const SortableListbox* list, const QString& first)
    {
        for (qint64 r = 0; r < list->ListCount(); ++r) {
            if (list->Cell(r, 0) == first)
                return int(r);
        }
        return -1;
    }
    static void setDate(CalendarDate* entry, const QDate& day) { entry->NewDate->setDate(day); }
};
