#pragma once

// The data of a school in use, for backup tests: rows in every table of a data file that went
// through start-up, and every table read back whole so a copy can be compared with it.

#include "store/DbConnection.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <map>

namespace BackupTables {

inline void run(DbConnection& db, const QString& sql, const QVariantList& params = {})
{
    ASSERT_TRUE(db.execute(sql, params))
        << sql.toStdString() << ": " << db.errorMessage().toStdString();
}

// A row in every table, with what a copy most easily gets wrong: a quote in a name, a
// picture's bytes, NULLs, negative and non-consecutive record numbers, a counter of
// AUTOINCREMENT keys above the highest key, the columns start-up adds (Summaries.Adjust,
// Application.ApplicationNotes), and a table and a column that the creating script lacks.
inline void fillEveryTable(DbConnection& db)
{
    run(db, QStringLiteral("BEGIN"));
    run(db,
        QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Track, Status, "
                       "Note, FamilyID, Pin) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {1001, QStringLiteral("Seán"), QStringLiteral("O'Brien"), 12.5, 1, QStringLiteral("F"),
         QStringLiteral("line one\nline \"two\""), 7, QStringLiteral("0042")});
    run(db, QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Track) VALUES "
                           "(1002, 'Bo', 'Lee', -3.25, 2)"));
    run(db, QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)"));
    run(db, QStringLiteral("INSERT INTO Families (FamilyID, Last, Students, Family_Amt, "
                           "Dep_Total) VALUES (7, 'O''Brien', '1:1001', 20.1, '40.00')"));
    run(db, QStringLiteral("INSERT INTO Application (ApplicationDate, ApplicationLink, "
                           "ApplicationNotes, ApplicationStatus, ApplicationYear) VALUES "
                           "('2023-08-21', '1001', 'Income form; \"signed\"', 'F', "
                           "'2023-2024')"));
    for (int i = 0; i < 25; ++i)
        run(db,
            QStringLiteral("INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, "
                           "TransNumber, AlaCarte, TransDate, Eligibility) VALUES (?, ?, ?, "
                           "'L', ?, ?, ?, '2023-09-01', ?)"),
            {QStringLiteral("-2.85"), QString::number(30 - i * 2.85, 'f', 2), 1001,
             QStringLiteral("2023-09-01 11:%1:00").arg(i, 2, 10, QLatin1Char('0')), i,
             i % 2 ? QVariant() : QVariant(QStringLiteral("J:*:Joe's Chips")),
             i == 3 ? QVariant() : QVariant(QStringLiteral("F"))});
    for (const char* subject : {"Welcome", "Low balance", "Year end"})
        run(db,
            QStringLiteral("INSERT INTO Letters (Active, Subject, Letter) VALUES ('1', ?, "
                           "'Dear <<First>>,')"),
            {QString::fromLatin1(subject)});
    run(db, QStringLiteral("DELETE FROM Letters WHERE Subject = 'Year end'"));
    for (int i = 0; i < 4; ++i)
        run(db,
            QStringLiteral("INSERT INTO Meal (MealAmt, MealID, MealName, MealTrans, "
                           "MealDate, TransNumber, MealType) VALUES ('Meal', '1001', "
                           "'O''Brien, Seán', 1, '2023-09-02 11:30:00', ?, 'L')"),
            {i});
    run(db, QStringLiteral("DELETE FROM Meal WHERE TransNumber = 1"));
    run(db, QStringLiteral("INSERT INTO Message (Notes) VALUES ('Pay by Friday.\r\nThanks')"));
    run(db, QStringLiteral("INSERT INTO ParentCheck (Date, Who, Location) VALUES "
                           "('2023-09-01', 'office', 'A''s desk')"));
    QByteArray photo(70000, '\0');
    QRandomGenerator bytes(7);
    for (char& b : photo)
        b = char(bytes.bounded(256));
    run(db, QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (1001, ?)"), {photo});
    run(db, QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('12', '2.85')"));
    run(db, QStringLiteral("INSERT INTO Summaries (Type, Date, Free, Meals, Total, Track, "
                           "Adjust) VALUES ('L', '2023-09-01', '25', '25', '71.25', 1, "
                           "'Snow day: 3 meals added')"));
    run(db, QStringLiteral("ALTER TABLE Students ADD COLUMN Locker Text"));
    run(db, QStringLiteral("UPDATE Students SET Locker = 'B-12' WHERE ID = 1001"));
    run(db, QStringLiteral("CREATE TABLE \"Station Log\" (Station integer, Note Text, Amount "
                           "NUMERIC(10,2))"));
    run(db, QStringLiteral("INSERT INTO \"Station Log\" VALUES (3, 'opened', 1.5)"));
    // The least record number there can be is a row like any other.
    run(db, QStringLiteral("INSERT INTO \"Station Log\" (rowid, Station, Note) VALUES "
                           "(-9223372036854775808, 4, 'first of all')"));
    run(db, QStringLiteral("COMMIT"));
}

// A cell with its storage class, so that 5, 5.0 and '5' are told apart.
inline QString cellText(const QVariant& value)
{
    switch (DbConnection::storageOf(value)) {
    case DbConnection::Storage::Null:
        return QStringLiteral("null");
    case DbConnection::Storage::Integer:
        return QStringLiteral("int ") + QString::number(value.toLongLong());
    case DbConnection::Storage::Real:
        return QStringLiteral("real ") + QString::number(value.toDouble(), 'g', 17);
    case DbConnection::Storage::Blob:
        return QStringLiteral("blob %1 ").arg(value.toByteArray().size()) +
               QString::fromLatin1(
                   QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Sha256)
                       .toHex());
    case DbConnection::Storage::Text:
        break;
    }
    return QStringLiteral("text ") + value.toString();
}

// Every table of the data file (not a temporary one of its connection): its column names, then
// one line per row (record number first), in record number order. The key counters are read
// by table name.
inline std::map<QString, QStringList> readTables(DbConnection& db)
{
    std::map<QString, QStringList> tables;
    const auto names = db.tableList();
    EXPECT_TRUE(names) << db.errorMessage().toStdString();
    if (!names)
        return tables;
    for (const auto& name : names->rows()) {
        const QString table = name[0].toString();
        const bool counters = table == QLatin1String("sqlite_sequence");
        const auto rows =
            db.select(counters ? QStringLiteral("SELECT * FROM main.sqlite_sequence ORDER BY name")
                               : QStringLiteral("SELECT rowid, * FROM main.%1 ORDER BY rowid")
                                     .arg(DbConnection::quotedName(table)));
        EXPECT_TRUE(rows) << table.toStdString();
        if (!rows)
            continue;
        QStringList& lines = tables[table];
        lines << rows->columns().mid(counters ? 0 : 1).join(QLatin1Char('|'));
        for (const auto& row : rows->rows()) {
            QStringList cells;
            for (const QVariant& cell : row)
                cells << cellText(cell);
            lines << cells.join(QLatin1Char('|'));
        }
    }
    return tables;
}

// The copy holds every table of the data, each with the same columns and rows.
inline void expectSameTables(DbConnection& data, DbConnection& copy)
{
    const auto original = readTables(data);
    const auto copied = readTables(copy);
    QStringList originalNames;
    QStringList copiedNames;
    for (const auto& [name, lines] : original)
        originalNames << name;
    for (const auto& [name, lines] : copied)
        copiedNames << name;
    EXPECT_EQ(copiedNames, originalNames);
    for (const auto& [name, lines] : original) {
        const auto found = copied.find(name);
        if (found != copied.end()) {
            EXPECT_EQ(found->second, lines) << "table " << name.toStdString();
        }
    }
}

} // namespace BackupTables
