#pragma once

// A data file of students with meal-benefit application entries and posted summaries, and
// the clock on a day of the 2021-2022 school year.

#include "store/StoreFixture.h"

#include "app/WorkWindows.h"
#include "common/Dates.h"

class ApplicationFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store().UpdateTables();
        at(QDate(2022, 4, 15));
        class App& a = app();
        a.Horizontal = 20;
        a.Verticle = 20;
        a.SchoolName = QStringLiteral("Maple Grove Elementary");
        a.SchoolAddrs = QStringLiteral("12 School Lane");
        a.CSZ = QStringLiteral("Springfield, IL 62701");
        a.PhNumber = QStringLiteral("217-555-0100");
    }
    void TearDown() override
    {
        WorkWindows::clear();
        StoreFixture::TearDown();
    }

    static void at(const QDate& day, const QTime& time = QTime(10, 0))
    {
        Dates::setClock([day, time] { return QDateTime(day, time); });
    }

    void student(qint64 id, const QString& last, const QString& status, qint64 track = 1,
                 const QString& teacher = QStringLiteral("Ms. Park"),
                 const QString& grade = QStringLiteral("03"))
    {
        addStudent(id, QStringLiteral("Kid"), last, teacher);
        exec(QStringLiteral("UPDATE Students SET Status = ?, Track = ?, Grade = ? WHERE ID = ?"),
             {status, track, grade, id});
    }

    // An entry with the notes "n"; answers its handle.
    qint64 entry(const QString& link, const QString& date, const QString& status,
                 const QString& method = QStringLiteral("INCOME"),
                 const QString& year = QStringLiteral("2021-2022"),
                 const QString& number = QStringLiteral("A1"))
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationDate, ApplicationMethod, "
                            "ApplicationLink, ApplicationNotes, ApplicationStatus, "
                            "ApplicationYear, ApplicationNumber) VALUES (?, ?, ?, 'n', ?, ?, ?)"),
             {date, method, link, status, year, number});
        return db().lastInsertRowId();
    }

    // One summary row: FW, Free, RW, Reduced, R2, PW, Pay1, Pay2, Pay3; adult meals of no
    // category beside them.
    void summary(const QString& type, const QString& date, qint64 track, const QStringList& counts)
    {
        exec(QStringLiteral("INSERT INTO Summaries (Type, Date, Track, FW, Free, RW, Reduced, R2, "
                            "PW, Pay1, Pay2, Pay3, AW, Adult) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?, '50', '50')"),
             {type, date, track, counts.value(0), counts.value(1), counts.value(2), counts.value(3),
              counts.value(4), counts.value(5), counts.value(6), counts.value(7), counts.value(8)});
    }

    // The March 2022 roster's students: Avery free all year; Brook free, then reduced in
    // March; Cole reduced since last school year, again in March; Dale exited in March; Eve
    // free from April; 999 reduced but no longer on file; Finn free on track 2.
    void seedRoster()
    {
        student(101, QStringLiteral("Avery"), QStringLiteral("F"), 1, QStringLiteral("Ms. Park"),
                QStringLiteral("03"));
        student(102, QStringLiteral("Brook"), QStringLiteral("R"), 1, QStringLiteral("Mr. Oak"),
                QStringLiteral("05"));
        student(103, QStringLiteral("Cole"), QStringLiteral("R"), 1);
        student(104, QStringLiteral("Dale"), QStringLiteral("P1"), 1);
        student(105, QStringLiteral("Eve"), QStringLiteral("F"), 1);
        student(106, QStringLiteral("Finn"), QStringLiteral("F"), 2);
        student(107, QStringLiteral("Gray"), QStringLiteral("P2"), 2);
        entry(QStringLiteral("101"), QStringLiteral("2021-09-01"), "F");
        entry(QStringLiteral("102"), QStringLiteral("2021-09-01"), "F");
        entry(QStringLiteral("102"), QStringLiteral("2022-03-10"), "R", "DC");
        entry(QStringLiteral("103"), QStringLiteral("2020-10-01"), "R", "INCOME", "2020-2021");
        entry(QStringLiteral("103"), QStringLiteral("2022-03-05"), "R", "CATEGORICALLY");
        entry(QStringLiteral("104"), QStringLiteral("2022-03-02"), "X", "Admin");
        entry(QStringLiteral("105"), QStringLiteral("2022-04-02"), "F");
        entry(QStringLiteral("999"), QStringLiteral("2021-10-01"), "R");
        entry(QStringLiteral("106"), QStringLiteral("2021-12-01"), "F");

        summary("L", "2022-03-01", 0, {"1", "40", "0", "12", "3", "2", "30", "0", "0"});
        summary("L", "2022-03-02", 0, {"0", "38", "1", "11", "2", "1", "31", "0", "1"});
        summary("L", "2022-03-02", 2, {"0", "10", "0", "0", "0", "0", "5", "0", "0"});
        summary("B", "2022-03-01", 0, {"0", "20", "0", "6", "0", "0", "9", "0", "0"});
        summary("L", "2022-04-01", 0, {"9", "9", "9", "9", "9", "9", "9", "9", "9"});
    }
};
