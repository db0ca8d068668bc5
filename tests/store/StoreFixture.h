#pragma once

// A fresh data file opened as the store, with short ways to put rows in and read them back.

#include "support/PlatewellTest.h"

#include <QVariantList>

class StoreFixture : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
    }

    DbConnection& db() { return *store().RBData; }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        ASSERT_TRUE(db().execute(sql, params))
            << sql.toStdString() << ": " << db().errorMessage().toStdString();
    }

    // The first column of every row of a query, as text.
    QStringList column(const QString& sql, const QVariantList& params = {})
    {
        QStringList values;
        const auto rows = db().select(sql, params);
        EXPECT_TRUE(rows) << sql.toStdString();
        if (!rows)
            return values;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            values << rows->text(0);
        return values;
    }

    QString value(const QString& sql, const QVariantList& params = {})
    {
        const QStringList values = column(sql, params);
        return values.isEmpty() ? QString() : values.first();
    }

    // A student row with the columns given; the rest stay empty.
    void addStudent(qint64 id, const QString& first, const QString& last,
                    const QString& teacher = {}, const QString& balance = QStringLiteral("0"),
                    qint64 family = 0)
    {
        exec(QStringLiteral("Insert into Students (ID, First, Last, Teacher, Balance, FamilyID, "
                            "Status, Track) values (?, ?, ?, ?, ?, ?, 'P1', 1)"),
             {id, first, last, teacher, balance, family});
    }

    void addFamily(qint64 id, const QString& members, const QString& last = QStringLiteral("Lee"))
    {
        exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Students, Family_Amt) "
                            "values (?, 'Pat', ?, ?, 10)"),
             {id, last, members});
    }

    // A posted history row of an account.
    void addHistory(qint64 id, const QString& trans, const QString& amount,
                    const QString& transDate, const QString& mealDate = {},
                    const QString& alaCarte = {})
    {
        exec(QStringLiteral("Insert into History (HistoryID, Trans, Amount, TransDate, MealDate, "
                            "AlaCarte) values (?, ?, ?, ?, ?, ?)"),
             {id, trans, amount, transDate, mealDate, alaCarte});
    }

    // The posting lock as a running report holds it.
    void holdPostingLock()
    {
        exec(QStringLiteral("Insert or replace into Students (ID, Track) values (-1, -1)"));
    }

    // Makes the next matching write fail inside the engine, as a full disk or a lock would.
    void failOn(const QString& name, const QString& event, const QString& table,
                const QString& when = QStringLiteral("1"))
    {
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT "
                            "RAISE(ABORT, 'disk I/O error'); END")
                 .arg(name, event, table, when));
    }
};
