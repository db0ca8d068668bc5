#pragma once

// The meal report window's tests start from a data file with a few students, prices and
// items, the externals folder, a clock at 14:00 on a school day, and the report window
// provided to the launcher and the menus as the program provides it.

#include "support/PlatewellTest.h"

#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/BackupFile.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "launcher/About.h"
#include "reports/MealReport.h"
#include "reports/ReportWindows.h"

#include <QApplication>
#include <QTest>

class MealReportTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
        app().SetExternals();
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(14, 0)); });
        Keyboard::setShiftSource([this] { return shift; });
        ReportWindows::provide();
        store().RBData->execute(QStringLiteral("BEGIN"));
        // Prices by status row (F, R, R2, P1, P2, P3, A, CG, AG): lunch, breakfast, snack, milk.
        const char* lunch[] = {"0", ".40", ".40", "2.75", "2.75", "2.75", "3.50", "2.25", "4.00"};
        const char* breakfast[] = {"0",    ".30",  ".30",  "1.50", "1.50",
                                   "1.50", "2.00", "1.25", "2.50"};
        for (int row = 0; row < 9; ++row) {
            pref(101 + row, lunch[row]);
            pref(111 + row, breakfast[row]);
            pref(121 + row, ".50");
            pref(131 + row, "1.00");
        }
        const char* items[][2] = {{"Chips", "0.75"}, {"Cookie", ".50"}, {"Juice", "1.25"}};
        for (int i = 0; i < 3; ++i) {
            pref(201 + i, items[i][0]);
            pref(251 + i, items[i][1]);
        }
        store().RBData->execute(QStringLiteral("COMMIT"));
    }
    void TearDown() override
    {
        WorkWindows::clear();
        PlatewellTest::TearDown();
    }

    void pref(int key, const QString& value)
    {
        store().RBData->execute(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)"),
                                {QString::number(key), value});
    }

    // One pending entry; its rowid.
    qint64 add(const QString& kind, const QString& id, const QString& name, const QString& amount,
               qint64 trans, const QString& date, qint64 number, const QString& items = {})
    {
        qint64 rowid = 0;
        EXPECT_TRUE(
            store().AddMealRecord(kind, amount, id, name, trans, date, number, items, &rowid));
        return rowid;
    }
    // Recounts the pending entries, so the launcher's report buttons follow them.
    void recount()
    {
        store().CountMealType();
        app().MenuOn();
    }

    MealReport* report() { return Windows::find<MealReport>(); }
    // Closes the window through its close handling, as its close box does.
    void closeReport()
    {
        if (MealReport* open = report()) {
            ASSERT_TRUE(Windows::close(open));
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QStringList column(const QTreeWidget& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts << list.topLevelItem(row)->text(column);
        return texts;
    }
    static void doubleClickRow(QTreeWidget& list, int row)
    {
        untilInputIsTaken();
        QTreeWidgetItem* item = list.topLevelItem(row);
        list.setCurrentItem(item);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
    }
    static QStringList column(const SortableListbox& list, int column)
    {
        QStringList texts;
        for (qint64 row = 0; row < list.ListCount(); ++row)
            texts << list.Cell(row, column);
        return texts;
    }
    static void doubleClickRow(SortableListbox& list, int row)
    {
        untilInputIsTaken();
        list.setCurrentRow(row);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.CellRect(row).center());
    }

    // The rowids of the pending rows, as a separate connection reads the data file.
    std::vector<qint64> pendingRowids()
    {
        std::vector<qint64> rowids;
        auto rows = connectTo(QStringLiteral("QZD2011.kvb"))
                        ->select(QStringLiteral("SELECT rowid FROM Meal ORDER BY rowid"));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            rowids.push_back(rows->field(0).toLongLong());
        return rowids;
    }
    QString integrity()
    {
        return connectTo(QStringLiteral("QZD2011.kvb"))
            ->select(QStringLiteral("PRAGMA integrity_check"))
            ->text(0);
    }

    bool shift = false;
};
