// A table to a text file and back: what the file holds, round trips of awkward values, older
// unescaped files, and restores that fail leaving the table as it was.

#include "store/StoreFixture.h"

#include "common/Dates.h"
#include "store/TableBackupProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <bit>
#include <iomanip>
#include <limits>

namespace {

// Stands in for the program's progress display and keeps what it is told, so a test can check it
// afterwards. Status texts are appended, which leaves the latest one last; busy holds just the
// last value it was given and starts out false.
class RecordedProgress : public TableBackupProgress {
public:
    void showStatusLine() override { statusShown = true; }
    void setStatus(const QString& text) override { statuses << text; }
    void redraw() override { ++redraws; }
    void setBusy(bool on) override { busy = on; }

    bool statusShown = false;
    QStringList statuses;
    int redraws = 0;
    bool busy = false;
};

// Gives the backup and restore tests an output folder, a progress recorder and a clock that stands
// still. The tests put rows in through the base fixture, call the store, then compare the table,
// the file's bytes and the recorded prompts.
class TableTextTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Backup names carry the date and the copies kept before a restore carry the time to the
        // second. With the clock pinned, the tests can spell them out: 7-4-2022 and
        // 2022-07-04_09-30-05.
        Dates::setClock([] { return QDateTime(QDate(2022, 7, 4), QTime(9, 30, 5)); });
        folder = documentsDir.filePath(QStringLiteral("out"));
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        // The clock is set through Dates and not on this fixture, so the fixed time would
        // otherwise carry over into whatever test runs next.
        Dates::setClock({});
        StoreFixture::TearDown();
    }

    // Bytes go out as given, with no line-end translation, because the tests depend on exact CR
    // and LF. Opening for writing empties an existing file, so a name can be used again from case
    // to case. The file is closed when the function returns, so its contents are there for whoever
    // opens the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Reads in binary, so line ends stay visible to the comparison. An empty result can mean an
    // empty file or one that could not be opened.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every row of a table with typed values, in record order.
    QString dump(const QString& table)
    {
        // Reads the Notes column alone, so the table must have one. quote() puts text in quotes
        // and spells a null as NULL, which keeps an empty note and a null one apart.
        return column(QStringLiteral("SELECT quote(Notes) FROM ") + table).join('|');
    }

    QString folder;
    RecordedProgress progress;
};

TEST_F(TableTextTest, TheBackupFileIsNamedByTheUnpaddedDateAndHoldsEveryColumn)
{
    // The NULL in the second row has to reach the file as \N, where an empty text would leave an
    // empty field. The extra \escaped at the end of the header is no column: it marks the file as
    // one whose values are escaped and which ends with a counted closing line.
    exec(
        QStringLiteral("Insert into Prefs (PNumber, PValue) values ('1', 'Lincoln'), ('2', NULL)"));
    ASSERT_TRUE(store().BackupTablesToText(QStringLiteral("Prefs"), folder, &progress));
    const QString path = QDir(folder).filePath(QStringLiteral("Prefs_7-4-2022.txt"));
    // The closing line counts the rows.
    EXPECT_EQ(read(path), QByteArray("PNumber\tPValue\t\\escaped\r\n1\tLincoln\r\n2\t\\N\r\n"
                                     "\\end\t2\r\n"));
    // Masks out the read bits for the group and for others; both must be clear, so other accounts
    // cannot read the backed-up data.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(progress.statusShown);
    EXPECT_EQ(progress.statuses,
              QStringList({"Backing Up...Prefs Table", "Total Records Backed up = 2"}));
    EXPECT_FALSE(progress.busy);
    EXPECT_TRUE(prompts->messages.isEmpty());
}

TEST_F(TableTextTest, AnEmptyTableLeavesNoFileAndAnUnwritableFolderNoPartialFile)
{
    // Having nothing to write counts as success: the user is told, the result is true and no file
    // appears.
    prompts->onMessage(QStringLiteral("Nothing to Backup in Meal."));
    EXPECT_TRUE(store().BackupTablesToText(QStringLiteral("Meal"), folder, &progress));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    // The table needs a row here, since an empty one succeeds without writing a file and the
    // missing folder would never matter.
    addStudent(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    const QString missing = QDir(folder).filePath(QStringLiteral("no/such/folder"));
    prompts->onMessage();
    EXPECT_FALSE(store().BackupTablesToText(QStringLiteral("Students"), missing, &progress));
    EXPECT_FALSE(progress.busy);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(TableTextTest, AwkwardValuesComeBackExactly)
{
    // TAB, CR, LF and a backslash in a note, NULLs, a REAL whose usual text is not exact.
    addStudent(7, QStringLiteral("Ann\tMarie"), QStringLiteral("O'Lee\\"));
    // The note ends in a real backslash and N, the same two characters that stand for NULL in the
    // file, so it must come back as text while Email comes back as null. 0.1 + 0.2 is stored as
    // 0.30000000000000004; written with 15 digits it would return as 0.3, a different number.
    exec(QStringLiteral("Update Students set Note = ?, Balance = ?, Email = NULL where ID = 7"),
         {QStringLiteral("line one\r\nline two\rthree\n\\N"), 0.1 + 0.2});
    addStudent(8, QStringLiteral("Bo"), QString(), {}, QStringLiteral("12.5"));
    // quote() shows the stored type as well as the value, and turns a null into the word NULL.
    // Without it, one null column would make the whole joined text null and hide the other
    // columns.
    const QString typed = QStringLiteral(
        "SELECT quote(ID) || quote(First) || quote(Last) || quote(Note) || quote(Balance) || "
        "quote(Email) || quote(Track) FROM Students ORDER BY ID");
    const QStringList before = column(typed);
    ASSERT_TRUE(store().BackupTablesToText(QStringLiteral("Students"), folder));

    const QString file = QDir(folder).filePath(QStringLiteral("Students_7-4-2022.txt"));
    QString kept;
    ASSERT_TRUE(store().RestoreTablesFromText(QStringLiteral("Students"), file, true, &progress,
                                              &kept) == KVB::Restored::Done);
    EXPECT_EQ(column(typed), before);
    // Compares the balance as a number inside the database as well, so the check does not rest on
    // how quote() prints a REAL.
    EXPECT_EQ(
        db().select(QStringLiteral("SELECT 1 FROM Students WHERE Balance = 0.1 + 0.2"))->rowCount(),
        1);
    // The rows as they stood were kept first, in a file of their own.
    EXPECT_TRUE(kept.contains(QStringLiteral("StuffBackup/Students_before-restore_2022-07-04_"
                                             "09-30-05")))
        << kept.toStdString();
    // The table had not changed since the backup, so the copy kept before the restore must match
    // that backup byte for byte.
    EXPECT_EQ(read(kept), read(file));
    EXPECT_TRUE(progress.statuses.last().contains(QDir::toNativeSeparators(kept)));
    EXPECT_FALSE(progress.busy);

    // A second restore on the same second keeps another copy, never overwriting the first.
    QString second;
    // The pinned clock gives both restores the same time stamp, so the time alone cannot tell the
    // two copies apart. This call also shows that a restore runs with no progress object.
    ASSERT_TRUE(store().RestoreTablesFromText(QStringLiteral("Students"), file, true, nullptr,
                                              &second) == KVB::Restored::Done);
    EXPECT_NE(second, kept);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(column(typed), before);
}

TEST_F(TableTextTest, EveryFloatingPointValueComesBackToTheBit)
{
    // The list covers the edges of a double: a whole number that must stay REAL, values needing 17
    // digits, the smallest normal and smallest subnormal numbers, the largest finite one and both
    // infinities. NaN has no place here, because SQLite stores it as NULL.
    const double values[] = {0.1 + 0.2,
                             100.0,
                             -123.45,
                             1e-300,
                             -3.0000000000000004e-295,
                             2.2250738585072014e-308,
                             4.9406564584124654e-324,
                             1.2345678901234567e100,
                             9.8765432109876543e250,
                             1.7976931348623157e308,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    // Ids count up from 1 in array order, so sorting by FamilyID later lines up row i with
    // values[i].
    qint64 id = 0;
    for (const double value : values)
        exec(QStringLiteral("Insert into Families (FamilyID, Family_Amt) values (?, ?)"),
             {++id, value});
    ASSERT_TRUE(store().BackupTablesToText(QStringLiteral("Families"), folder));
    const QString file = QDir(folder).filePath(QStringLiteral("Families_7-4-2022.txt"));
    ASSERT_TRUE(store().RestoreTablesFromText(QStringLiteral("Families"), file, true) ==
                KVB::Restored::Done);

    const auto rows = db().select(QStringLiteral(
        "SELECT FamilyID, typeof(Family_Amt), Family_Amt FROM Families ORDER BY FamilyID"));
    ASSERT_TRUE(rows);
    // Must stop the test on a mismatch, because the loop below indexes the rows by the length of
    // values.
    ASSERT_EQ(rows->rows().size(), std::size(values));
    for (size_t i = 0; i < std::size(values); ++i) {
        const auto& row = rows->rows()[i];
        EXPECT_EQ(row[1].toString(), QStringLiteral("real")) << values[i];
        // Comparing the 64 bits accepts no neighbouring value. Seventeen digits in the failure
        // text are enough to tell any two doubles apart.
        EXPECT_EQ(std::bit_cast<quint64>(row[2].toDouble()), std::bit_cast<quint64>(values[i]))
            << std::setprecision(17) << values[i] << " came back as " << row[2].toDouble();
    }
}

TEST_F(TableTextTest, AnOlderFileReadsByHeaderNamesWithEveryLineEnd)
{
    // No mark and no closing line: values as written, columns by name in any order, missing
    // ones default; a lone CR ends a line as CR LF and LF do.
    const QString file = writeFile(
        QStringLiteral("old.txt"),
        QByteArray("Amount\tHistoryID\tTrans\r\n5.00\t12\tD\r\n-2.50\t13\t\rL\t\t\n\t14\t\n"));
    // The lone CR after "13" and its TAB ends that row with an empty Trans, and the L that follows
    // opens a new row as its Amount. The file therefore gives four rows: 5.00/12/D,
    // -2.50/13/empty, L/empty/empty and empty/14/empty.
    ASSERT_TRUE(store().RestoreTablesFromText(QStringLiteral("History"), file, true) ==
                KVB::Restored::Done);
    // The query prints HistoryID first although the file has Amount first, which shows that fields
    // go by header name. Empty fields arrive as '' and TransDate, absent from the header, stays
    // NULL.
    EXPECT_EQ(column(QStringLiteral("SELECT quote(HistoryID) || ' ' || quote(Amount) || ' ' || "
                                    "quote(Trans) || ' ' || quote(TransDate) FROM History")),
              QStringList(
                  {"12 '5.00' 'D' NULL", "13 '-2.50' '' NULL", "'' 'L' '' NULL", "14 '' '' NULL"}));

    // A text editor's byte-order mark is no part of the first name, and bytes that are not
    // UTF-8 (an older file in another code page) become replacement characters.
    const QString edited =
        writeFile(QStringLiteral("edited.txt"), QByteArray("\xEF\xBB\xBF"
                                                           "Amount\tTrans\r\n1.00\tCaf\xE9"
                                                           "\r\n"));
    // Passing true puts the file's rows in place of the table's, so the four rows restored above
    // are gone and one is left.
    ASSERT_TRUE(store().RestoreTablesFromText(QStringLiteral("History"), edited, true) ==
                KVB::Restored::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT Amount || ' ' || Trans FROM History")),
              QStringList({QStringLiteral("1.00 Caf\uFFFD")}));
}

TEST_F(TableTextTest, AnOlderMessageFileIsOneNote)
{
    exec(QStringLiteral("Insert into Message (Notes) values ('old')"));
    const QString file = writeFile(QStringLiteral("Message.txt"),
                                   "Notes\r\nDear family,\r\nplease pay.\r\n\r\nThanks\r\n");
    ASSERT_TRUE(store().RestoreTablesFromText(QStringLiteral("Message"), file, true) ==
                KVB::Restored::Done);
    // Lines of an unmarked note are joined with nothing between them, and an empty line becomes
    // two CRs: "Dear family," and "please pay." run together, then CR CR, then "Thanks". The last
    // line end adds nothing. The 'old' note is gone, and a second row would show up as a '|'.
    EXPECT_EQ(dump(QStringLiteral("Message")), QStringLiteral("'Dear family,please pay.") +
                                                   QString(2, QChar(13)) +
                                                   QStringLiteral("Thanks'"));

    // Only the header: one empty note is added.
    const QString header = writeFile(QStringLiteral("Header.txt"), "Notes\r\n");
    // This restore passes false, and the count looks for empty notes alone, so the note restored
    // above does not affect it.
    ASSERT_TRUE(store().RestoreTablesFromText(QStringLiteral("Message"), header, false) ==
                KVB::Restored::Done);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Message WHERE Notes = ''")), "1");

    // A note backed up now keeps its line breaks.
    exec(QStringLiteral("Delete from Message"));
    // A new backup carries the \escaped mark, so this note's line breaks and TAB must survive,
    // where the unmarked file above had its lines joined.
    exec(QStringLiteral("Insert into Message (Notes) values (?)"),
         {QStringLiteral("Line\r\n\r\nNext\tcol")});
    ASSERT_TRUE(store().BackupTablesToText(QStringLiteral("Message"), folder));
    ASSERT_TRUE(
        store().RestoreTablesFromText(QStringLiteral("Message"),
                                      QDir(folder).filePath(QStringLiteral("Message_7-4-2022.txt")),
                                      true) == KVB::Restored::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT Notes FROM Message")),
              QStringList({QStringLiteral("Line\r\n\r\nNext\tcol")}));
}

// A restore is given a file that is no plain file, or meets a full disk: it says what it found
// (the file, or the full disk and what to do), never waits on the file, and changes nothing.
TEST_F(TableTextTest, ARestoreOfNoPlainFileOrOnAFullDiskSaysWhatItFound)
{
    addFamily(3, QStringLiteral("5"));
    const QString families = QStringLiteral("SELECT FamilyID || Last FROM Families ORDER BY 1");
    const QStringList before = column(families);
    const QString pipe = QDir(folder).filePath(QStringLiteral("pipe.txt"));
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a restore that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zeros = QDir(folder).filePath(QStringLiteral("zeros.txt"));
    // Reading /dev/zero never reaches an end, and the path is a link, so the check has to look at
    // what the link leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeros));
    // The 2000 rows are there to need more room than the pages the database already has, so that
    // the page limit set below is met.
    const QString rows = writeFile(QStringLiteral("rows.txt"),
                                   "FamilyID\tLast\r\n" + QByteArray("9\tKim\r\n").repeated(2000));
    struct Case {
        const char* what;
        QString file;
        QString words;
        bool fullDisk = false;
    };
    // The full disk has to stay last: its page limit remains on the connection and would affect
    // any case placed after it.
    const Case cases[] = {
        {"a pipe", pipe,
         QStringLiteral("The file ") + pipe + QStringLiteral(" is not a plain file but a pipe")},
        {"a link to a device", zeros,
         QStringLiteral("The file ") + zeros + QStringLiteral(" is not a plain file but a device")},
        {"a full disk", rows,
         QStringLiteral("What happened: the disk that holds the database is "
                        "full, so what was being saved was not saved. What "
                        "to do: make room on that disk, then try again."),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fullDisk) {
            const qint64 pages =
                db().select(QStringLiteral("PRAGMA page_count"))->field(0).toLongLong();
            // Capping the database at its present page count makes SQLite report a full disk as
            // soon as it needs another page, without filling a real one.
            ASSERT_TRUE(db().select(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        }
        prompts->messages.clear();
        // Called without a text, this lets a message come whatever its wording; the words are
        // compared afterwards, so a failure can print what was really said.
        prompts->onMessage();
        EXPECT_EQ(
            store().RestoreTablesFromText(QStringLiteral("Families"), c.file, true, &progress),
            KVB::Restored::Refused);
        ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join('\n').toStdString();
        EXPECT_TRUE(prompts->messages.at(0).contains(c.words))
            << prompts->messages.at(0).toStdString();
        // The engine's error number and its text must not reach the user run together.
        EXPECT_FALSE(prompts->messages.at(0).contains(QStringLiteral("13database")));
        EXPECT_EQ(column(families), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(TableTextTest, AFailedRestoreLeavesTheTableAsItWas)
{
    addFamily(3, QStringLiteral("5"));
    addFamily(4, QStringLiteral("6"));
    const QString families = QStringLiteral("SELECT FamilyID || Last FROM Families ORDER BY 1");
    const QStringList before = column(families);

    struct Case {
        const char* name;
        QByteArray file; // empty: no such file
        QString message;
        bool lock = false;
    };
    // The messages name the file with the platform's own separators, so the expected text has to
    // be built the same way.
    const QString named = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("f.txt")));
    // Makes the database itself refuse a row in mid-restore. In the "bad row" case Kim goes in
    // first and Bad fails, hence "after 1 good records"; the table must still end up as it was.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Families WHEN NEW.Last = 'Bad' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const Case cases[] = {
        {"bad row", "FamilyID\tLast\r\n9\tKim\r\n10\tBad\r\n11\tPark\r\n",
         QStringLiteral("This error happened after 1 good records. The bad record was:") +
             QString(2, QChar(13)) + QStringLiteral("10\tBad")},
        {"unknown column", "FamilyID\tLast; DROP TABLE Families\r\n9\tKim\r\n",
         QStringLiteral("names columns that the table Families does not have")},
        {"unreadable", QByteArray(), QStringLiteral("could not be read. Nothing was restored.")},
        // A row must hold one field a column: a value cut short or run into the next row.
        {"short row", "FamilyID\tLast\r\n9\tKim\r\n10\r\n",
         QStringLiteral("Line 3 of ") + named +
             QStringLiteral(" has 1 field where the first line names 2 columns")},
        {"long row", "FamilyID\tLast\r\n9\tKim\tLee\r\n10\tPark\r\n",
         QStringLiteral("Line 2 of ") + named + QStringLiteral(" has 3 fields")},
        // A marked file must end with its closing line and count its rows there.
        {"cut inside a row", "FamilyID\tLast\t\\escaped\r\n9\tKim\r\n10\tPa",
         QStringLiteral("is incomplete: it does not end with its closing line")},
        {"cut at a line end", "FamilyID\tLast\t\\escaped\r\n9\tKim\r\n10\tPark\r\n",
         QStringLiteral("is incomplete: it does not end with its closing line")},
        {"cut in the closing line", "FamilyID\tLast\t\\escaped\r\n9\tKim\r\n\\end\t",
         QStringLiteral("is incomplete: it does not end with its closing line")},
        {"rows miscounted", "FamilyID\tLast\t\\escaped\r\n9\tKim\r\n\\end\t2\r\n",
         QStringLiteral("is incomplete: it holds 1 rows where its closing line counts 2")},
        {"two files in one",
         "FamilyID\tLast\t\\escaped\r\n9\tKim\r\n\\end\t1\r\n10\tPark\r\n\\end\t3\r\n",
         QStringLiteral("closes a file before its end")},
        {"posting lock", "FamilyID\tLast\r\n9\tKim\r\n",
         QStringLiteral("A meal or deposit report is being posted right now."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with no bytes points at none.txt, which is never created; the others overwrite
        // f.txt in turn.
        const QString file = c.file.isEmpty() ? QDir(folder).filePath(QStringLiteral("none.txt"))
                                              : writeFile(QStringLiteral("f.txt"), c.file);
        if (c.lock)
            holdPostingLock();
        prompts->messages.clear();
        // The bad row is reported by the store's checks first, then by the row message.
        for (int i = 0; i < (QByteArray(c.name) == "bad row" ? 3 : 1); ++i)
            prompts->onMessage();
        // Any result but Done will do here, since the cases fail at different stages; the message
        // tells them apart.
        EXPECT_FALSE(store().RestoreTablesFromText(QStringLiteral("Families"), file, true,
                                                   &progress) == KVB::Restored::Done);
        EXPECT_TRUE(prompts->messages.join('\n').contains(c.message))
            << prompts->messages.join('\n').toStdString();
        // The rows were read once before the loop, so a case that changed the table would show
        // here and in the cases after it.
        EXPECT_EQ(column(families), before);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_FALSE(progress.busy);
        // The posting lock lives in the Students row with ID -1. Deleting that row frees it, so a
        // case added after this one would not be refused for the lock.
        if (c.lock)
            exec(QStringLiteral("Delete from Students where ID = -1"));
    }
}

} // namespace
