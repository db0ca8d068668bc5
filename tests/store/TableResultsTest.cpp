// What the table text restore and the upload file leave behind, compared with the expected
// files: the restored table (every value with its storage class, the indexes it has after),
// the copy the restore keeps of the rows it replaces, and every table of the upload file,
// after runs over rows holding what a data file in use holds (NULLs, reals, numbers in text
// columns and text in number columns, quotes, tabs and line breaks, names beyond ASCII). A
// faster run must leave exactly these.

#include "store/StoreFixture.h"

#include "common/Dates.h"
#include "support/StoredState.h"

#include <QDir>

namespace {

// Each test starts from the same 300 History rows and a fixed clock, runs a restore or an upload,
// dumps the resulting tables as text and compares that text with a golden file. Any change to the
// seeded values or their order therefore changes what the golden files must hold.
class TableResultsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The date has to agree with the _7-4-2022 ending that backup() puts together; with a
        // running clock the name would differ from day to day.
        Dates::setClock([] { return QDateTime(QDate(2022, 7, 4), QTime(9, 30, 5)); });
        // One transaction around the loop, so the 300 inserts are committed once and not row by
        // row.
        exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 300; ++i) {
            // The first divisor that matches decides: 221 is a multiple of both 17 and 13 and gets
            // NULL, 143 of both 13 and 11 and gets the real 145.5. Row 11 gets an integer, and row
            // 1 the text "0.25". The text amounts run from 0.25 to 9.75 and repeat every 40 rows.
            const QVariant amount = i % 17 == 0  ? QVariant()
                                    : i % 13 == 0 ? QVariant(2.5 + i)
                                    : i % 11 == 0 ? QVariant(qint64(i))
                                                  : QVariant(QString::number(i % 40 * 0.25, 'f', 2));
            // The divisors differ from column to column, so the odd values meet in changing
            // combinations. Account numbers run from 1 to 50 and repeat, with the text F12 in
            // every nineteenth row; days run from 01 to 28, which keeps each date within June.
            exec(QStringLiteral("INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, "
                                "TransNumber, AlaCarte, TransDate, Eligibility) VALUES (?, ?, ?, "
                                "?, ?, ?, ?, ?, ?)"),
                 {amount, i % 7 == 0 ? QVariant(0.1 * i) : QVariant(QString::number(-i * 0.5)),
                  i % 19 == 0 ? QVariant(QStringLiteral("F12")) : QVariant(qint64(1 + i % 50)),
                  QLatin1String(i % 3 ? "L" : "D"),
                  QStringLiteral("2022-06-%1 11:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                  i % 23 == 0 ? QVariant(QStringLiteral("n/a")) : QVariant(qint64(i % 500)),
                  i % 5 == 0   ? QStringLiteral("2:::A:*:Joe's Chips\t1")
                  : i % 5 == 1 ? QStringLiteral("line one\r\nline \\two")
                               : QStringLiteral("Gar\u00e7on \u6f22"),
                  QStringLiteral("2022-06-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                  i % 9 == 0 ? QVariant() : QVariant(QStringLiteral("F"))});
        }
        exec(QStringLiteral("COMMIT"));
    }
    // The clock is set through a static call and does not end with the fixture object, so it is
    // cleared here to keep the fixed time out of later tests.
    void TearDown() override
    {
        Dates::setClock({});
        StoreFixture::TearDown();
    }
    // The path is built here from the table name and the fixed date, not handed back by the store,
    // so this must run before a test moves the clock. EXPECT is used since gtest's ASSERT macros
    // cannot stand in a function that returns a value.
    QString backup(const QString& table)
    {
        const QString folder = documentsDir.filePath(QStringLiteral("text"));
        QDir().mkpath(folder);
        EXPECT_TRUE(store().BackupTablesToText(table, folder));
        return QDir(folder).filePath(table + QStringLiteral("_7-4-2022.txt"));
    }
    // Sorting by name keeps the text independent of the order in which a restore creates the
    // indexes again. A table with none gives the heading and an empty line.
    QString indexes(const QString& table)
    {
        return QStringLiteral("== indexes\n") +
               column(QStringLiteral("SELECT name || ': ' || sql FROM sqlite_master WHERE type = "
                                     "'index' AND tbl_name = ? ORDER BY name"),
                      {table})
                   .join(QLatin1Char('\n')) +
               QLatin1Char('\n');
    }
};

// A backup restored over the table (cleared first), then a file of the older kind, written by
// hand with its columns in another order and some left out, added to the rows there.
TEST_F(TableResultsTest, HistoryRestoredFromItsBackupAndFromAnOlderFile)
{
    const QString file = backup(QStringLiteral("History"));
    // Of rowids 1 to 300 this removes 75, and the update below then changes 45 of those left
    // (multiples of 5 that are not multiples of 4). The kept copy must show this altered state,
    // while the restored table must show the backup's.
    exec(QStringLiteral("DELETE FROM History WHERE rowid % 4 = 0"));
    exec(QStringLiteral("UPDATE History SET Amount = 'changed' WHERE rowid % 5 = 0"));
    QString kept;
    ASSERT_EQ(store().RestoreTablesFromText(QStringLiteral("History"), file, true, nullptr, &kept),
              KVB::Restored::Done);
    // The kept copy is read now because the second restore is given the same variable for its own
    // path.
    QString text = StoredState::tables(db(), {QStringLiteral("History")}) +
                   indexes(QStringLiteral("History")) + QStringLiteral("== kept ") +
                   QFileInfo(kept).fileName() + QLatin1Char('\n') +
                   QString::fromUtf8(StoredState::fileBytes(kept));

    const QString older = documentsDir.filePath(QStringLiteral("older.txt"));
    QFile out(older);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The line ends are mixed on purpose: CR LF, LF alone and CR alone. The second row has a date
    // and nothing else, and the others write numbers in awkward forms such as 8.0, 0009, .5, 1e3
    // and a 4 after a blank.
    out.write("TransDate\tHistoryID\tAmount\tTransNumber\tBalance\r\n"
              "2022-07-01\t7\t1.50\t12\t-3\r\n"
              "2022-07-01\t\t\t\t\n"
              "2022-07-02\t8.0\t2\tx\t1e3\r"
              "2022-07-03\t0009\t.5\t 4\t12.50\r\n");
    // Closing flushes the buffered bytes to disk before the store opens the file by its path.
    out.close();
    ASSERT_EQ(store().RestoreTablesFromText(QStringLiteral("History"), older, false, nullptr, &kept),
              KVB::Restored::Done);
    // Only the tail is dumped: the last rows of the first restore, already recorded in full above,
    // next to the ones just added.
    text += StoredState::table(db(), QStringLiteral("History"), QStringLiteral("rowid > 290"));
    StoredState::expectGolden(text, "store/golden/history-restore.txt");
}

TEST_F(TableResultsTest, StudentsRestoredFromTheirBackup)
{
    exec(QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status, Track, Lunches, "
                        "Ala_Carte, Note, Pin, FamilyID) VALUES (1, 'Se\u00e1n', 'O''Brien', 12.5, "
                        "'F', 1, 3, NULL, 'line one\nline \"two\"', '0042', 7), (2, NULL, '', "
                        "'n/a', NULL, '2', 2.5, 0.1, NULL, 17, NULL), (-1, NULL, NULL, 0, NULL, "
                        "0, NULL, NULL, NULL, NULL, NULL)"));
    const QString file = backup(QStringLiteral("Students"));
    // Every balance is overwritten, so a row the restore failed to replace would show 99.
    exec(QStringLiteral("UPDATE Students SET Balance = 99"));
    ASSERT_EQ(store().RestoreTablesFromText(QStringLiteral("Students"), file, true),
              KVB::Restored::Done);
    StoredState::expectGolden(StoredState::tables(db(), {QStringLiteral("Students")}) +
                                  indexes(QStringLiteral("Students")),
                              "store/golden/students-restore.txt");
}

TEST_F(TableResultsTest, TheUploadFile)
{
    app().KZPName = QStringLiteral("oakhill");
    exec(QStringLiteral("BEGIN"));
    // Students 1 to 8 belong to families 1 to 4 in pairs, (id + 1) / 2, and the rest have family
    // 0. Balances are spread between -3.00 and 5.99: student 1 gets (37 - 300) / 100 = -2.63.
    // Every fifth first name is 21 characters but 42 bytes in UTF-8, so cutting by bytes and
    // cutting by characters give different results.
    for (int id = 1; id <= 40; ++id)
        exec(QStringLiteral("INSERT INTO Students (ID, First, Last, Address, City, State, Zip, "
                            "Phone, Email, Teacher, Grade, Status, Balance, Deposit_Total, "
                            "Ala_Carte, Breakfasts, Lunches, Snacks, Milks, FamilyID, Pin) VALUES "
                            "(?, ?, ?, ?, 'Troy', ?, '12180', NULL, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, "
                            "?, ?, ?)"),
             {id,
              id % 5 == 0 ? QString(21, QChar(0xE5)) : QStringLiteral("First%1").arg(id),
              id % 4 == 0 ? QStringLiteral("O'Brien") : QStringLiteral("Last%1").arg(id % 7),
              id % 3 == 0 ? QStringLiteral("1234 Long Avenue Apartment 5B West Side")
                          : QStringLiteral("12 Elm"),
              id % 6 == 0 ? QVariant() : QVariant(QStringLiteral("NY")),
              QStringLiteral("k%1@example.org").arg(id), QStringLiteral("Mrs. D'Arcy"),
              id % 2 ? QVariant(qint64(id % 6)) : QVariant(QStringLiteral("K")),
              QLatin1String(id % 3 ? "F" : "p1"),
              id % 9 == 0 ? QVariant(QStringLiteral("n/a"))
                          : id % 8 == 0 ? QVariant() : QVariant(double(id * 37 % 900 - 300) / 100),
              id * 1.25, id % 2 ? QVariant(0.1 * id) : QVariant(), qint64(id % 4),
              id % 7 == 0 ? QVariant(2.5) : QVariant(qint64(id)), qint64(id % 3),
              id <= 8 ? QVariant(qint64((id + 1) / 2)) : QVariant(qint64(0)),
              id % 5 == 1 ? QStringLiteral(" 12 34") : QString::number(1000 + id)});
    exec(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)"));
    // The member text matches the pairs set above: family 2 lists "2:3:4", its count and then
    // students 3 and 4. Family 4 carries its number as the text 4.7, though its students say 4.
    for (int family = 1; family <= 4; ++family)
        exec(QStringLiteral("INSERT INTO Families (FamilyID, First, Last, Address, Students, "
                            "FamilyPIN, Status, Family_Amt, Dep_Total) VALUES (?, 'Pat', ?, '9 "
                            "Oak', ?, ?, 'F', ?, '5.00')"),
             {family == 4 ? QVariant(QStringLiteral("4.7")) : QVariant(qint64(family)),
              QStringLiteral("Fam'ly%1").arg(family),
              QStringLiteral("2:%1:%2").arg(2 * family - 1).arg(2 * family),
              family == 2 ? QStringLiteral(" 5 5") : QStringLiteral("77"),
              family == 3 ? QVariant() : QVariant(family * 2.5)});
    const std::pair<const char*, const char*> prefs[] = {
        {"1", "Oak Hill"}, {"351", "secret"}, {"411", "code"}, {"101", "2.75"}, {"7", nullptr}};
    // A null pointer becomes an invalid QVariant, which is bound as NULL and not as empty text.
    for (const auto& [key, value] : prefs)
        exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)"),
             {QLatin1String(key), value ? QVariant(QLatin1String(value)) : QVariant()});
    // Rows of the last 30 days go: made on 16 March 2026, the rows dated 2099 go, and those of
    // 2000 and the fixture's of June 2022 stay behind.
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(9, 30, 5)); });
    // Every third row has the old TransDate, giving 10 old and 20 late ones. MealDate varies
    // separately: row 3 has a meal in 2099 but a TransDate in 2000, so choosing rows by the wrong
    // column would change the result.
    for (int i = 0; i < 30; ++i)
        exec(QStringLiteral("INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, "
                            "TransNumber, AlaCarte, TransDate, Eligibility) VALUES (?, ?, ?, 'L', "
                            "?, ?, ?, ?, 'F')"),
             {i % 4 ? QVariant(QStringLiteral("2.50")) : QVariant(),
              i % 3 ? QVariant(1.5 * i) : QVariant(QStringLiteral("-1.00")), qint64(1 + i % 9),
              i % 2 ? QVariant(QStringLiteral("2099-01-0%1 11:00:00").arg(1 + i % 9)) : QVariant(),
              i % 5 ? QVariant(qint64(i)) : QVariant(QStringLiteral("7x")),
              i % 6 ? QVariant(QStringLiteral("A:*:Chips")) : QVariant(),
              i % 3 == 0 ? QStringLiteral("2000-01-01") : QStringLiteral("2099-02-01")});
    exec(QStringLiteral("COMMIT"));
    const QString file = store().CreateDataFile(QStringLiteral("UPLOAD"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(store().CreateUploadFile(file));
    // The finished file is opened through a connection of its own, so the dump shows what was
    // really written to it.
    const auto upload = connectTo(QFileInfo(file).fileName());
    ASSERT_TRUE(upload);
    StoredState::expectGolden(StoredState::tables(*upload, {QStringLiteral("Students"),
                                                            QStringLiteral("Families"),
                                                            QStringLiteral("Prefs"),
                                                            QStringLiteral("History")}),
                              "store/golden/upload-file.txt");
}

} // namespace
