/*
 * Gives each test its own data file and list widget, then turns what the store left behind into
 * plain strings that compare in one line. The add helpers insert rows by SQL on the store's own
 * connection, so a test can shape a row without going through the code it checks. The query
 * helpers read back over that same connection, while the list helpers read cells from the widget
 * the list wraps. The SQL helpers work only after openStore has run, which is why set-up opens the
 * store before its first statement.
 */
#pragma once

// A fresh data file with the full schema, open in the store, and small helpers to put
// accounts and pending rows into it and read rows back exactly (NULL shown as "<null>").

#include "common/ListControl.h"
#include "support/PlatewellTest.h"

#include <QTableWidget>
#include <memory>

class PostingFixture : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
        // Test files need no protection against power loss; this keeps each test fast.
        exec(QStringLiteral("PRAGMA synchronous = OFF"));
        table = std::make_unique<QTableWidget>(0, 9);
        table->setObjectName(QStringLiteral("cTable"));
        list = std::make_unique<TableWidgetList>(*table);
    }
    void TearDown() override
    {
        // The list was built on the table's reference, so it goes first; the other order would
        // leave it pointing at a destroyed widget.
        list.reset();
        table.reset();
        PlatewellTest::TearDown();
    }

    // Sharing the store's connection means rows written in a transaction still open are visible
    // here too.
    DbConnection& db() { return *store().RBData; }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        // A fatal assertion in a void helper leaves only the helper: the test is marked failed but
        // runs on after a refused statement.
        ASSERT_TRUE(db().execute(sql, params))
            << db().errorMessage().toStdString() << " in " << sql.toStdString();
    }

    void addStudent(qint64 id, const QString& first, const QString& last, double balance,
                    const QString& status, const QVariant& familyId = {})
    {
        exec(QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status, FamilyID) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {id, first, last, balance, status, familyId});
    }

    void addFamily(qint64 id, const QString& members, double balance = 0,
                   const QString& last = QStringLiteral("Family"),
                   const QString& first = QStringLiteral("The"))
    {
        exec(QStringLiteral("INSERT INTO Families (FamilyID, Students, Family_Amt, Last, First) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {id, members, balance, last, first});
    }

    // A pending row as a writer of another window would leave it.
    void addPending(const QString& type, const QString& id, const QString& amount,
                    const QString& date = QStringLiteral("2022-04-07 11:00:00"),
                    const QVariant& number = qint64(1), const QString& name = QStringLiteral("N"),
                    const QVariant& alaCarte = QStringLiteral(""))
    {
        // MealTrans is fixed at 1; a test that needs another value has to write it with exec.
        exec(QStringLiteral("INSERT INTO Meal (MealAmt, AlaCarte, MealID, MealName, MealTrans, "
                            "MealDate, TransNumber, MealType) VALUES (?, ?, ?, ?, 1, ?, ?, ?)"),
             {amount, alaCarte, id, name, date, number, type});
    }

    static QString show(const QVariant& v)
    {
        // Only an invalid value becomes the marker. An empty text stays empty, so the two can be
        // told apart in a comparison.
        return v.isValid() ? v.toString() : QStringLiteral("<null>");
    }

    // Rows of a query, cells joined by "|".
    QStringList rows(const QString& sql, const QVariantList& params = {})
    {
        QStringList out;
        const auto set = db().select(sql, params);
        EXPECT_TRUE(set) << db().errorMessage().toStdString();
        // A failed query yields an empty list, the same as no rows, but the expectation above has
        // already failed the test.
        if (!set)
            return out;
        for (set->moveFirst(); !set->eof(); set->moveNext()) {
            QStringList cells;
            for (int c = 0; c < set->columns().size(); ++c)
                cells << show(set->field(c));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QString one(const QString& sql, const QVariantList& params = {})
    {
        const QStringList r = rows(sql, params);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }

    // The list's rows, cells 0..columns-1 joined by "|".
    QStringList listed(int columns) const { return listed(*list, columns); }
    static QStringList listed(const ListControl& rows, int columns)
    {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << rows.cell(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    std::unique_ptr<QTableWidget> table;
    std::unique_ptr<TableWidgetList> list;
};

// Lets a QString be streamed straight into an assertion's message, as UTF-8.
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}
inline std::ostream& operator<<(std::ostream& os, const QStringList& s)
{
    return os << s.join(QStringLiteral(" ; ")).toStdString();
}
