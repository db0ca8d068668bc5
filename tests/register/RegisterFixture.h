#pragma once

// The register's tests start from a data file with a few students, prices and items, the
// externals folder, a clock at 11:30 on a school day, and the register provided to the
// launcher and the menus as the program provides it. They drive the window as a cashier does.

#include "support/PlatewellTest.h"

#include "app/WorkWindows.h"
#include "common/BackupFile.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "register/Lunch.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

struct MealRow {
    QString type, amount, id, name;
    qint64 trans;
    QString date;
    qint64 number;
    QString items;
    bool operator==(const MealRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const MealRow& r)
{
    return out << '{' << r.type.toStdString() << ' ' << r.amount.toStdString() << ' '
               << r.id.toStdString() << ' ' << r.name.toStdString() << ' ' << r.trans << ' '
               << r.date.toStdString() << ' ' << r.number << ' ' << r.items.toStdString() << '}';
}

class RegisterTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
        app().SetExternals();
        app().TodaysDate = QDateTime(QDate(2026, 3, 16), QTime(7, 45, 0));
        setClock(QTime(11, 30, 0));
        Keyboard::setCtrlSource([this] { return ctrl; });
        Keyboard::setShiftSource([this] { return shift; });
        Lunch::provide();
        // One transaction for the whole setting-up.
        store().RBData->execute(QStringLiteral("BEGIN"));
        // Prices by status row (F, R, R2, P1 ...): lunch, breakfast, milk, snack.
        const char* lunch[] = {"0", ".40", ".40", "2.75", "2.75", "2.75", "3.50"};
        const char* breakfast[] = {"0", ".30", ".30", "1.50", "1.50", "1.50", "2.00"};
        for (int row = 0; row < 7; ++row) {
            pref(101 + row, lunch[row]);
            pref(111 + row, breakfast[row]);
            pref(121 + row, ".50");
            pref(131 + row, "1.00");
        }
        const char* items[][2] = {
            {"Chips", "0.75"}, {"Cookie", ".50"}, {"Juice", "1.25"}, {"Apple", ""}};
        for (int i = 0; i < 4; ++i) {
            pref(201 + i, items[i][0]);
            pref(251 + i, items[i][1]);
        }
        pref(330, "2"); // low-balance flag: two meals
        pref(338, "3"); // no balance line unless asked
        student(1001, "Ann", "Adams", "20.00", "P1");
        student(1002, "Ben", "Brown", "1.00", "P1");
        student(1003, "Cal", "Cole", "0", "F");
        // The posting lock row, which is no student.
        store().RBData->execute(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)"));
        store().RBData->execute(QStringLiteral("COMMIT"));
    }
    void TearDown() override
    {
        WorkWindows::clear();
        PlatewellTest::TearDown();
    }

    void setClock(QTime time)
    {
        const QDateTime at(QDate(2026, 3, 16), time);
        Dates::setClock([at] { return at; });
    }
    void pref(int key, const QString& value)
    {
        store().RBData->execute(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)"),
                                {QString::number(key), value});
    }
    void student(qint64 id, const QString& first, const QString& last, const QString& balance,
                 const QString& status, const QString& blocked = {}, qint64 family = 0,
                 const QString& teacher = {}, qint64 track = 0)
    {
        ASSERT_TRUE(store().RBData->execute(
            QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status, "
                           "Block_Activity, FamilyID, Teacher, Track, Extra) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '')"),
            {id, first, last, balance.toDouble(), status, blocked, family, teacher, track}));
    }

    // Opens the register of a kind as the Data Entry menu does.
    Lunch& open(const QString& kind = QStringLiteral("L"))
    {
        if (kind == QLatin1String("B"))
            app()._DataEntryBreakfast_Action();
        else if (kind == QLatin1String("S"))
            app()._DataEntrySnack_Action();
        else
            app()._DataEntryLunch_Action();
        Lunch* lunch = Windows::find<Lunch>();
        EXPECT_NE(lunch, nullptr);
        return *lunch;
    }

    // Types or scans a text into the entry field and ends it with a key.
    static void enter(Lunch& lunch, const QString& text, Qt::Key end = Qt::Key_Return)
    {
        lunch.EnterID->clear();
        QTest::keyClicks(lunch.EnterID, text);
        QTest::keyClick(lunch.EnterID, end);
    }

    std::vector<MealRow> mealRows()
    {
        std::vector<MealRow> rows;
        auto set = connectTo(QStringLiteral("QZD2011.kvb"))
                       ->select(QStringLiteral("SELECT MealType, MealAmt, MealID, MealName, "
                                               "MealTrans, MealDate, TransNumber, AlaCarte "
                                               "FROM Meal ORDER BY rowid"));
        for (set->moveFirst(); !set->eof(); set->moveNext())
            rows.push_back({set->text(0), set->text(1), set->text(2), set->text(3),
                            set->field(4).toLongLong(), set->text(5), set->field(6).toLongLong(),
                            set->text(7)});
        return rows;
    }

    static QStringList column(const QTreeWidget& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts << list.topLevelItem(row)->text(column);
        return texts;
    }
    static QStringList column(const SortableListbox& list, int column)
    {
        QStringList texts;
        for (qint64 row = 0; row < list.ListCount(); ++row)
            texts << list.Cell(row, column);
        return texts;
    }

    // The lines of the only backup file in an externals subfolder (header first).
    QList<QStringList> backupLines(const QString& sub)
    {
        const QStringList files =
            QDir(app().ExternalsLocation + sub).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files.size(), 1) << sub.toStdString();
        if (files.isEmpty())
            return {};
        return BackupFile::read(app().ExternalsLocation + sub + QLatin1Char('/') + files.first());
    }

    static void doubleClickRow(QTreeWidget& list, int row)
    {
        untilInputIsTaken();
        QTreeWidgetItem* item = list.topLevelItem(row);
        list.setCurrentItem(item);
        const QPoint at = list.visualItemRect(item).center();
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    }
    static void doubleClickRow(SortableListbox& list, int row)
    {
        untilInputIsTaken();
        list.setCurrentRow(row);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.CellRect(row).center());
    }

    // The prompt shown as a real box (over the window in front), into which a scanner types
    // while it is up; then the cashier presses Return to close it, unless the scan already
    // did, which `closedByScan` tells.
    static std::function<void()> boxTypedInto(const QString& text, const QString& typed,
                                              bool* closedByScan = nullptr)
    {
        return [text, typed, closedByScan] {
            QTimer::singleShot(0, [typed, closedByScan] {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_NE(box, nullptr);
                QWidget* at = box->focusWidget() ? box->focusWidget() : box;
                QTest::keyClicks(at, typed);
                QTest::keyClick(at, Qt::Key_Return);
                if (closedByScan)
                    *closedByScan = !box->isVisible();
                if (box->isVisible())
                    QTest::keyClick(at, Qt::Key_Return);
            });
            // A box that nothing closes would hold the test for good.
            QTimer::singleShot(5000, [] {
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close();
            });
            Prompt::DialogResponder().message(text, Prompt::Icon::Note);
        };
    }
    // What the register has left waiting runs, as after any turn of the event loop.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    bool ctrl = false;
    bool shift = false;
};
