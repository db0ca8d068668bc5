#pragma once

// The older import window's tests start from a data file with four students, the posting lock
// row and named tracks, a clock at a known moment, and drive the window as the office does:
// Find Import File, a double-click per mapped column, Change Data.

#include "store/StoreFixture.h"

#include "common/Dates.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "common/TextControls.h"
#include "common/Windows.h"
#include "import/Import.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

class ImportTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(10, 5, 7)); });
        exec(QStringLiteral("BEGIN"));
        account(1001, "Ann", "Adams", "20.5", "P1", 1);
        account(1002, "Ben", "Brown", "-3.25", "F", 2);
        account(1003, "Cal", "Cole", "0", "R", 3);
        account(1004, "Dee", "Dunn", "7", "A", 0);
        exec(QStringLiteral("Insert into Students (ID, Track, Balance) values (-1, 0, 0)"));
        const char* tracks[] = {"Blue", "Green", "Red", "", "Gold", "Gold"};
        for (int n = 0; n < 6; ++n)
            exec(QStringLiteral("Insert into Prefs (PNumber, PValue) values (?, ?)"),
                 {QString::number(311 + n), QString::fromLatin1(tracks[n])});
        exec(QStringLiteral("COMMIT"));
    }

    // An account with counters, dates, a family and a teacher of its own.
    void account(qint64 id, const char* first, const char* last, const char* balance,
                 const char* status, qint64 track)
    {
        exec(QStringLiteral(
                 "Insert into Students (ID, First, Last, Balance, Status, Track, Teacher, City, "
                 "Lunches, Milks, Breakfasts, Snacks, Ala_Carte, Deposit_Total, Last_Deposit, "
                 "Last_Deposit_Date, FamilyID, Extra) values (?, ?, ?, ?, ?, ?, 'Ames', 'Troy', "
                 "12, 3, 4, 1, 2.5, 40, 10, '2026-02-01', 9, '')"),
             {id, QString::fromLatin1(first), QString::fromLatin1(last),
              QString::fromLatin1(balance).toDouble(), QString::fromLatin1(status), track});
    }

    // Writes an import file of these bytes.
    QString importFile(const QByteArray& bytes, const QString& name = QStringLiteral("in.txt"))
    {
        const QString path = programFile(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // The window, with the file's header read through Find Import File and its columns mapped
    // to these fields (an empty name leaves a column unmapped).
    Import& mapped(const QString& path, const QStringList& fields)
    {
        Import& window = *Import::shared();
        prompts->onOpenFile(path);
        window.GetFile->click();
        for (int column = 0; column < fields.size(); ++column) {
            if (!fields[column].isEmpty())
                mapColumn(window, column, fields[column]);
        }
        return window;
    }

    // Selects a file column and double-clicks a field name, as the office maps a column.
    static void mapColumn(Import& window, int column, const QString& field)
    {
        untilInputIsTaken();
        window.DataList->setListIndex(column);
        SortableListbox& names = *window.FieldsList;
        for (qint64 row = 0; row < names.ListCount(); ++row) {
            if (names.Cell(row, 0) == field) {
                names.setCurrentRow(row);
                QTest::mouseDClick(names.viewport(), Qt::LeftButton, {},
                                   names.CellRect(row).center());
                return;
            }
        }
        ADD_FAILURE() << "no field " << field.toStdString();
    }

    // A column of one account, as stored.
    QString stored(qint64 id, const char* column)
    {
        return value(
            QStringLiteral("Select %1 from Students where ID = ?").arg(QString::fromLatin1(column)),
            {id});
    }

    // The log's dated heading of a run started now.
    static QString dated()
    {
        const QDateTime at = Dates::now();
        const QString cr(QChar(13));
        return QLocale().toString(at.date(), QLocale::LongFormat) + cr +
               QLocale().toString(at.time(), QLocale::LongFormat) + cr +
               QStringLiteral("-------------------------") + cr;
    }
};
