// Meal-benefit application entries in the store: the record exchange, the status they give
// the account, the copy to a sibling, the questions about one student's entries and the reset
// of expired statuses.

#include "store/ApplicationFixture.h"

#include "common/Dates.h"
#include "common/SortableListbox.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidget>

namespace {

// Tests here talk to the store through the seven Application fields of App: they fill the fields,
// call the store, and read the fields or the tables back. The helpers turn fields, tables and list
// widgets into string lists, so that one comparison covers a whole record or file.
class ApplicationsTest : public ApplicationFixture {
protected:
    void SetUp() override
    {
        ApplicationFixture::SetUp();
        // The report of a failed read ends with this number, so the message expected in the
        // failed-read test depends on it.
        app().Installation.supportPhone = QStringLiteral("555-0100");
    }

    // Values come as date, method, link, notes, status, number, year. A short list clears the
    // rest: {"kept"} sets the date and empties the other six, and {} empties all seven.
    void setRecord(const QStringList& values)
    {
        class App& a = app();
        // The order must stay the same as in record(), or a list put in would not compare equal to
        // the list read back. Number comes before year here, while entry() takes the year first.
        QString* fields[] = {&a.ApplicationDate,  &a.ApplicationMethod, &a.ApplicationLink,
                             &a.ApplicationNotes, &a.ApplicationStatus, &a.ApplicationNumber,
                             &a.ApplicationYear};
        // QStringList::value answers an empty string past the end of the list, which is what lets
        // callers pass fewer than seven values.
        for (int i = 0; i < 7; ++i)
            *fields[i] = values.value(i);
    }

    QStringList record()
    {
        const class App& a = app();
        return {a.ApplicationDate,   a.ApplicationMethod, a.ApplicationLink, a.ApplicationNotes,
                a.ApplicationStatus, a.ApplicationNumber, a.ApplicationYear};
    }

    // Every row of the tables a write may touch, for "nothing changed" checks.
    QStringList snapshot()
    {
        // Entries are compared by handle, link, date and status, students by ID and status, and
        // history by its row count. Notes, method, year and number are not part of the comparison.
        QStringList all;
        // In SQL, joining text with NULL gives NULL, so without ifnull one empty column would
        // blank out its whole row.
        for (const char* sql :
             {"SELECT rowid || '|' || ifnull(ApplicationLink,'') || '|' || "
              "ifnull(ApplicationDate,'') || '|' || ifnull(ApplicationStatus,'') FROM "
              "Application ORDER BY rowid",
              "SELECT ID || '|' || ifnull(Status,'') FROM Students ORDER BY ID",
              "SELECT count(*) FROM History"})
            all << column(QLatin1String(sql));
        return all;
    }

    // The number of cells per row comes from the widget's column count, so a test has to set that
    // before it fills the list.
    static QStringList rowsOf(const QTreeWidget& list)
    {
        QStringList rows;
        for (int r = 0; r < list.topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list.columnCount(); ++c)
                cells << list.topLevelItem(r)->text(c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

// ---- Entries --------------------------------------------------------------------------------

TEST_F(ApplicationsTest, AddAndSaveKeepQuotesAndAMissingHandleNamesNoRow)
{
    student(101, QStringLiteral("Lee"), QStringLiteral("P1"));
    // Notes and number hold both kinds of quote. Either value would break the statement if it were
    // pasted into the SQL text instead of bound.
    setRecord({"2021-09-01", "11-Income", "101", "O'Brien \"x\"", "F", "No. 'B'", "2021-2022"});
    ASSERT_TRUE(store().ApplicationAddRecord());
    // The table holds a single row at this point, so the highest rowid is the handle of the entry
    // just added.
    const QString handle = value(QStringLiteral("SELECT max(rowid) FROM Application"));
    EXPECT_EQ(value(QStringLiteral("SELECT ApplicationNotes || ApplicationNumber FROM "
                                   "Application")),
              QStringLiteral("O'Brien \"x\"No. 'B'"));

    // Emptying the fields first means the comparison below can pass only if the read filled all
    // seven.
    setRecord({});
    ASSERT_TRUE(store().ApplicationGetRecord(handle));
    EXPECT_EQ(record(), QStringList({"2021-09-01", "11-Income", "101", "O'Brien \"x\"", "F",
                                     "No. 'B'", "2021-2022"}));
    // This copy of the texts has to be taken right after the read, before any field is edited. It
    // is what later saves compare with the stored row to notice changes made by others.
    const KVB::ApplicationTexts opened = KVB::CurrentApplication();
    // A save names the App members the user edited. Just those are compared with the opened texts
    // and written; with a vector passed, it also reports the columns that clash and their present
    // values.
    const auto save = [&](const QString& entry, const std::vector<QString App::*>& edited,
                          std::vector<KVB::ChangedMeanwhile>* changed = nullptr) {
        return store().ApplicationSaveRecord(entry, opened, edited, changed);
    };
    app().ApplicationLink = QStringLiteral("102"); // a save moves the entry with the link
    // Only the link is named as edited, so notes and number must come through unchanged.
    EXPECT_EQ(save(handle, {&App::ApplicationLink}), KVB::FiguresSaved::Saved);
    EXPECT_EQ(value(QStringLiteral("SELECT ApplicationLink || '|' || ApplicationNotes || '|' || "
                                   "ApplicationNumber FROM Application")),
              QStringLiteral("102|O'Brien \"x\"|No. 'B'"));

    // Another office changed the status and the notes meanwhile: a save that changed the notes
    // too stores nothing and says what they are now; one that did not keeps both.
    exec(QStringLiteral("UPDATE Application SET ApplicationStatus = 'R', ApplicationNotes = "
                        "'seen' WHERE rowid = ?"),
         {handle});
    // The record now differs from the file in three ways: its status is still F where the file has
    // R, its notes clash with 'seen', and its year is new.
    app().ApplicationNotes = QStringLiteral("income checked");
    app().ApplicationYear = QStringLiteral("2022-2023");
    std::vector<KVB::ChangedMeanwhile> changed;
    // The notes were opened as O'Brien "x" and are now 'seen', so the save is refused as a whole
    // and the new year is not stored either. The year is absent from the clashes because its
    // stored value is still the opened one.
    EXPECT_EQ(save(handle, {&App::ApplicationNotes, &App::ApplicationYear}, &changed),
              KVB::FiguresSaved::Stale);
    // An assert rather than an expect, because the next check reads the first element.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].column + QLatin1Char(' ') + changed[0].now,
              QStringLiteral("ApplicationNotes seen"));
    // With the notes left out of the edited members, "income checked" in App is ignored, and the
    // other office's R and 'seen' survive beside the new year.
    EXPECT_EQ(save(handle, {&App::ApplicationYear}), KVB::FiguresSaved::Saved);
    EXPECT_EQ(value(QStringLiteral("SELECT ApplicationStatus || '|' || ApplicationNotes || '|' || "
                                   "ApplicationYear FROM Application")),
              QStringLiteral("R|seen|2022-2023"));

    // Handles that name no entry: not there, not a whole number, a statement in disguise.
    const QStringList before = snapshot();
    // One entry still exists here, so "1 OR 1=1" would reach it if the handle were pasted into a
    // WHERE clause. The null string stands for no handle at all.
    for (const QString& missing :
         {QStringLiteral("999"), QStringLiteral("1 OR 1=1"), QStringLiteral("-1"), QString()}) {
        SCOPED_TRACE(missing.toStdString());
        // The marker in the date shows that a read which finds nothing leaves the App fields as
        // they were.
        setRecord({"kept"});
        const int beeps = prompts->beeps;
        EXPECT_FALSE(store().ApplicationGetRecord(missing));
        EXPECT_EQ(prompts->beeps, beeps + 1);
        EXPECT_EQ(app().ApplicationDate, QStringLiteral("kept"));
        prompts->onMessage(QStringLiteral(
            "The application entry was not saved: it is no longer in the data file."));
        EXPECT_EQ(save(missing, {&App::ApplicationDate}), KVB::FiguresSaved::Missing);
        // Deleting an entry that does not exist counts as success; the snapshot below proves that
        // no other row went with it.
        EXPECT_TRUE(store().ApplicationDeleteRecord(missing));
    }
    EXPECT_EQ(snapshot(), before);
    // A handle without a row gives a beep or a message. Only a read that fails in the database
    // ends the run, as the next test shows.
    EXPECT_FALSE(prompts->quitCode);

    EXPECT_TRUE(store().ApplicationDeleteRecord(handle));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Application")), QStringLiteral("0"));
}

TEST_F(ApplicationsTest, AFailedAddShowsTheEngineMessageAndAFailedReadEndsTheRun)
{
    // The first argument names a trigger that makes inserts into the table fail. The expected
    // message is the database's own text, not one worded by the store.
    failOn(QStringLiteral("noadd"), QStringLiteral("INSERT"), QStringLiteral("Application"));
    setRecord({"2021-09-01", "INCOME", "101", "", "F", "1", "2021-2022"});
    prompts->onMessage(QStringLiteral("disk I/O error"));
    EXPECT_FALSE(store().ApplicationAddRecord());

    // Without the table the query itself fails, which is a different path from a query that finds
    // no row.
    exec(QStringLiteral("DROP TABLE Application"));
    prompts->onMessage(QStringLiteral("Error happened in getting an application record. Please "
                                      "report exactly what was going on when this error occured "
                                      "to Ostrel:  555-0100"));
    store().ApplicationGetRecord(QStringLiteral("1"));
    EXPECT_EQ(prompts->quitCode, 1);
}

TEST_F(ApplicationsTest, DisplayListsOldestFirstWithHandlesAndSelectsTheFirst)
{
    // Entries are added out of date order, so the list can come out right only by sorting on the
    // date. The two of 2022-03-01 must then keep the order in which they were added.
    const qint64 march = entry(QStringLiteral("7"), QStringLiteral("2022-03-01"), "F");
    const qint64 sameDayLater = entry(QStringLiteral("7"), QStringLiteral("2022-03-01"), "X");
    const qint64 sept = entry(QStringLiteral("7"), QStringLiteral("2021-09-01"), "R");
    entry(QStringLiteral("8"), QStringLiteral("2021-09-01"), "R");
    QTreeWidget list;
    list.setColumnCount(4);
    // A leftover row checks that the list is emptied before it is filled.
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"old"}));
    store().ApplicationDisplay(QStringLiteral("7"), &list);
    EXPECT_EQ(rowsOf(list), QStringList({"2021-09-01|R|INCOME|A1", "2022-03-01|F|INCOME|A1",
                                         "2022-03-01|X|INCOME|A1"}));
    QStringList tags;
    // The handle travels in the user data of the first column, so the visible cells need not show
    // it.
    for (int r = 0; r < list.topLevelItemCount(); ++r)
        tags << list.topLevelItem(r)->data(0, Qt::UserRole).toString();
    EXPECT_EQ(tags, QStringList({QString::number(sept), QString::number(march),
                                 QString::number(sameDayLater)}));
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));

    // A student without entries gets an empty list, and that is no error: the rows of student 7 go
    // and nothing beeps.
    store().ApplicationDisplay(QStringLiteral("9"), &list);
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_EQ(prompts->beeps, 0);
}

// ---- The account's status and the sibling copy -----------------------------------------------

TEST_F(ApplicationsTest, StatusAndCaptionFollowTheLatestEntry)
{
    // One row per rule for which entry decides the account's status. The caption is the deciding
    // entry's date, or the fixed text when there is none.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries; // date, status, in order added
        const char* status;
        const char* caption;
    };
    const Case cases[] = {
        {"no entry keeps the stored status", {}, "P1", "Application Info"},
        {"a later-dated entry wins", {{"2021-09-01", "R"}, {"2022-01-10", "F"}}, "F", "2022-01-10"},
        {"an earlier entry added later changes nothing",
         {{"2022-01-10", "F"}, {"2021-09-01", "R"}},
         "F",
         "2022-01-10"},
        {"of one date the later added counts",
         {{"2022-01-10", "F"}, {"2022-01-10", "R"}},
         "R",
         "2022-01-10"},
        {"an empty status empties the account's", {{"2022-01-10", ""}}, "", "2022-01-10"},
    };
    qint64 id = 200;
    // A new ID for each case, starting at 201, keeps the entries of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        // Starting from P1, a status no case gives to an entry, shows whether the update wrote
        // anything.
        student(id, QStringLiteral("Lee"), QStringLiteral("P1"));
        for (const auto& [date, status] : c.entries)
            entry(QString::number(id), QLatin1String(date), QLatin1String(status));
        // The answer and the stored status are checked apart, since the call has to do both. For
        // two entries of 2022-01-10, first F and then R, both must be R.
        EXPECT_EQ(store().ApplicationStatusUpdate(QString::number(id)), QLatin1String(c.status));
        EXPECT_EQ(value(QStringLiteral("SELECT Status FROM Students WHERE ID = ?"), {id}),
                  QLatin1String(c.status));
        EXPECT_EQ(store().ApplicationButtonUpdate(QString::number(id)), QLatin1String(c.caption));
    }
}

TEST_F(ApplicationsTest, SiblingCopyWritesOnceAndNeverAStaleEntry)
{
    student(301, QStringLiteral("Lee"), QStringLiteral("F"));
    student(302, QStringLiteral("Lee"), QStringLiteral("P2"));
    const qint64 source = entry(QStringLiteral("301"), QStringLiteral("2021-09-01"), "F");
    entry(QStringLiteral("302"), QStringLiteral("2022-02-01"), "R"); // the sibling's own, later

    // A request is the handle of the entry to copy, two asterisks and the sibling's ID.
    const QString request = QString::number(source) + QStringLiteral("**302");
    // The copy gives the sibling the copied entry's status at once, F here, although the sibling's
    // own later entry says R. The status update further down brings R back.
    EXPECT_TRUE(store().ApplicationCheckAddSibs(request));
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM Students WHERE ID = 302")),
              QStringLiteral("F"));
    // The copy leaves its own record in the App fields, now linked to the sibling, so a caller
    // cannot count on finding the earlier record there.
    EXPECT_EQ(app().ApplicationLink, QStringLiteral("302"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Application WHERE ApplicationLink = "
                                   "'302' AND ApplicationDate = '2021-09-01' AND "
                                   "ApplicationNotes = 'n' AND ApplicationYear = '2021-2022'")),
              QStringLiteral("1"));
    // Its own latest entry sets it back.
    EXPECT_EQ(store().ApplicationStatusUpdate(QStringLiteral("302")), QStringLiteral("R"));

    // The same copy again, also with other notes and year: nothing is written.
    exec(QStringLiteral("UPDATE Application SET ApplicationNotes = 'other', ApplicationYear = "
                        "'1999-2000' WHERE ApplicationLink = '302'"));
    // The sibling stands at R by now. The snapshot therefore also shows that a refused copy does
    // not set the status to F again.
    const QStringList before = snapshot();
    prompts->onMessage(QStringLiteral("already exists"));
    EXPECT_FALSE(store().ApplicationCheckAddSibs(request));
    EXPECT_EQ(snapshot(), before);

    // Requests that name no entry or no sibling write nothing, whatever the record held.
    setRecord({"2020-01-01", "STALE", "301", "", "F", "9", "2019-2020"});
    // In turn: an unknown handle, a handle that is no number, no separator, an empty sibling,
    // three parts, and a sibling ID with SQL behind it. The STALE record left in App is linked to
    // 301, a student on file, so a copy that went on after a failed read would show up as a new
    // row.
    for (const char* bad : {"999**302", "x**302", "5", "5**", "1**302**303", "1**302 OR 1=1"}) {
        SCOPED_TRACE(bad);
        prompts->onMessage(QStringLiteral("Sibling not updated"));
        EXPECT_FALSE(store().ApplicationCheckAddSibs(QLatin1String(bad)));
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ApplicationsTest, AFailedSiblingCopyOrResetLeavesEveryTableAsItWas)
{
    student(401, QStringLiteral("Lee"), QStringLiteral("F"));
    student(402, QStringLiteral("Lee"), QStringLiteral("P2"));
    const qint64 source = entry(QStringLiteral("401"), QStringLiteral("2021-09-01"), "F");
    // Only the status update is made to fail, so an entry left behind in Application would show
    // that the two writes are not undone together.
    failOn(QStringLiteral("nostatus"), QStringLiteral("UPDATE"), QStringLiteral("Students"));
    const QStringList before = snapshot();

    // Two messages are expected in this order: the database's text, then the copy's own notice.
    prompts->onMessage(QStringLiteral("disk I/O error"))
        .onMessage(QStringLiteral("Sibling not updated"));
    EXPECT_FALSE(store().ApplicationCheckAddSibs(QString::number(source) + "**402"));
    // A sibling who is not on file gets no entry either.
    exec(QStringLiteral("DROP TRIGGER nostatus"));
    // The trigger is gone here, so the refusal comes from 499 not being a student and not from a
    // failing write.
    prompts->onMessage(QStringLiteral("Sibling not updated"));
    EXPECT_FALSE(store().ApplicationCheckAddSibs(QString::number(source) + "**499"));
    EXPECT_EQ(snapshot(), before);

    // The status and its history row go together or not at all.
    failOn(QStringLiteral("nohistory"), QStringLiteral("INSERT"), QStringLiteral("History"));
    prompts->onMessage(); // the history write's four-line report
    // The history insert fails, so student 401 must still have F in the snapshot below and not P2.
    EXPECT_FALSE(store().UPdateStatus(QStringLiteral("401"), QStringLiteral("P2"), "Lee, Kid"));
    EXPECT_FALSE(store().UPdateStatus(QStringLiteral("499"), QStringLiteral("P2"), "Nobody"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("there is an error in :"
                                                                   "AddHistoryRecord")));
}

TEST_F(ApplicationsTest, ResetWritesTheStatusWithOneHistoryRowAndTheFileStaysSound)
{
    student(501, QStringLiteral("Lee"), QStringLiteral("F"));
    student(502, QStringLiteral("Lee"), QStringLiteral("R"));
    const qint64 source = entry(QStringLiteral("501"), QStringLiteral("2021-09-01"), "F");
    EXPECT_TRUE(store().UPdateStatus(QStringLiteral("501"), QStringLiteral("P2"), "Lee, Kid"));
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM Students WHERE ID = 501")),
              QStringLiteral("P2"));
    // The new status is stored in Amount, and the time is the fixture's clock, 10:00 on 15 April
    // 2022. Unused columns must hold empty text: a NULL in one of them would turn the whole joined
    // row into NULL.
    EXPECT_EQ(column(QStringLiteral("SELECT HistoryID || '|' || Trans || '|' || Amount || '|' || "
                                    "Balance || '|' || MealDate || '|' || AlaCarte || '|' || "
                                    "TransNumber || '|' || Eligibility || '|' || TransDate "
                                    "FROM History")),
              QStringList({"501|Change Status|P2||||0||2022-04-15 10:00:00"}));
    // A second kind of write goes to the file before it is examined, so the check covers the reset
    // as well as the sibling copy.
    EXPECT_TRUE(store().ApplicationCheckAddSibs(QString::number(source) + "**502"));

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // The skip comes after the checks above, so those still run on a machine without the program.
    if (sqlite3.isEmpty())
        GTEST_SKIP() << "the sqlite3 program is not installed";
    QProcess check;
    check.start(sqlite3, {programFile(QStringLiteral("QZD2011.kvb")),
                          QStringLiteral("PRAGMA integrity_check")});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
}

// ---- Questions about one student's entries -----------------------------------------------------

TEST_F(ApplicationsTest, CurrentSchoolYearTurnsOnTheFirstOfJuly)
{
    // The small f checks that letter case does not matter when a status is asked for. Student 602
    // has an entry dated September 2021 but marked 2020-2021, which tells apart a choice by year
    // text from one by date.
    entry(QStringLiteral("601"), QStringLiteral("2022-03-01"), "f", "INCOME", "2021-2022");
    entry(QStringLiteral("601"), QStringLiteral("2022-07-05"), "R", "INCOME", "2022-2023");
    entry(QStringLiteral("602"), QStringLiteral("2021-09-01"), "F", "INCOME", "2020-2021");
    entry(QStringLiteral("603"), QStringLiteral("2021-09-01"), "F");
    entry(QStringLiteral("603"), QStringLiteral("2022-02-01"), "X");

    // The last minute of June still belongs to 2021-2022, so the July entry of 601, marked
    // 2022-2023, is passed over.
    at(QDate(2022, 6, 30), QTime(23, 59));
    EXPECT_TRUE(store().ApplicationAccountCheck(QStringLiteral("601"), QStringLiteral("F")));
    EXPECT_EQ(store().ApplicationDateCheck(QStringLiteral("601")), QStringLiteral("2022-03-01"));
    EXPECT_FALSE(store().ApplicationAccountCheck(QStringLiteral("602"), QStringLiteral("F")));
    EXPECT_EQ(store().ApplicationDateCheck(QStringLiteral("602")), QString());
    // The later X replaces the F of September: only the latest entry of the school year answers
    // the question.
    EXPECT_FALSE(store().ApplicationAccountCheck(QStringLiteral("603"), QStringLiteral("F")));

    // From midnight on 1 July the year is 2022-2023. The entry found is dated 5 July, after the
    // clock's day, so the year text decides and not whether the date has been reached.
    at(QDate(2022, 7, 1), QTime(0, 0));
    EXPECT_TRUE(store().ApplicationAccountCheck(QStringLiteral("601"), QStringLiteral("r")));
    EXPECT_EQ(store().ApplicationDateCheck(QStringLiteral("601")), QStringLiteral("2022-07-05"));
}

TEST_F(ApplicationsTest, CertChangeAndDateQualification)
{
    // Without an entry the answer is a lone colon. No student 701 is on file, so the answer rests
    // on the entries alone.
    EXPECT_EQ(store().ApplicationCertChange(QStringLiteral("701"), "2022-08-00"), ":");
    entry(QStringLiteral("701"), QStringLiteral("2021-08-20"), "F", "11-Income");
    // The answer is the first entry's date, then the date, method and status of the latest entry
    // before the bound. Day 00 sorts before any real day as text, so "2021-09-00" takes in entries
    // up to the end of August.
    EXPECT_EQ(store().ApplicationCertChange(QStringLiteral("701"), "2021-09-00"),
              QStringLiteral("2021-08-20:2021-08-20:11-Income:F"));
    entry(QStringLiteral("701"), QStringLiteral("2022-01-10"), "R", "INCOME");
    entry(QStringLiteral("701"), QStringLiteral("2022-02-01"), "X", "A:B");
    // The entry of 2022-02-01 is outside the bound "2022-02-00", so the latest is that of 10
    // January, while the first date stays 2021-08-20.
    EXPECT_EQ(store().ApplicationCertChange(QStringLiteral("701"), "2022-02-00"),
              QStringLiteral("2021-08-20:2022-01-10:INCOME:R"));
    EXPECT_EQ(store().ApplicationCertChange(QStringLiteral("701"), "2022-03-00"),
              QStringLiteral("2021-08-20:2022-02-01:A:B:X"));
    // The earliest entry, 20 August, lies after "2021-08-00", so the answer is the same as for a
    // student with no entries.
    EXPECT_EQ(store().ApplicationCertChange(QStringLiteral("701"), "2021-08-00"), ":");

    // With the February entry gone, 10 January is the latest date, and the cases below can test
    // the moments around it.
    exec(QStringLiteral("DELETE FROM Application WHERE ApplicationMethod = 'A:B'"));
    // The result is the entry's date, a caret and the method up to its dash, so 11-Income becomes
    // 11 and INCOME stays whole. An entry counts later on its own day but not at midnight exactly:
    // 09:30 on 10 January finds it, 00:00 still gives the August one.
    const struct {
        QDateTime when;
        const char* result;
    } cases[] = {
        {QDateTime(QDate(2022, 1, 9), QTime(12, 0)), "2021-08-20^11"},
        {QDateTime(QDate(2022, 1, 10), QTime(9, 30)), "2022-01-10^INCOME"},
        {QDateTime(QDate(2022, 1, 10), QTime(0, 0)), "2021-08-20^11"},
        {QDateTime(QDate(2021, 8, 1), QTime(12, 0)), "None"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store().ApplicationDateQualification(QStringLiteral("701"), c.when),
                  QLatin1String(c.result))
            << c.when.toString().toStdString();
    // No entries at all gives an empty string, unlike "None", which means that entries exist but
    // all come after the moment asked about.
    EXPECT_EQ(store().ApplicationDateQualification(QStringLiteral("702"), Dates::now()), QString());
}

// ---- The expired-status list -----------------------------------------------------------------

TEST_F(ApplicationsTest, ResetListShowsStudentsWithoutACurrentEntryInIdTextOrder)
{
    struct Student {
        qint64 id;
        const char* status;
        std::vector<std::pair<const char*, const char*>> entries; // date, year
    };
    // A student is listed when the account has the chosen status and no entry of the current
    // school year is dated on or after the cut-off. One such entry is enough: student 5 stays off
    // the list through the March entry despite the one of September.
    const Student students[] = {
        {100, "F", {}},                           // none at all
        {20, "F", {{"2021-09-01", "2020-2021"}}}, // only an old year
        {3, "F", {{"2022-01-31", "2021-2022"}}},  // the day before the cut-off
        {4, "F", {{"2022-02-01", "2021-2022"}}},  // on the cut-off
        {5, "F", {{"2021-09-01", "2021-2022"}, {"2022-03-01", "2021-2022"}}}, // a later one
        {6, "R", {}},
        {7, "R2", {}},
        {8, "f", {}}, // the query compares exactly, as the statuses are stored in capitals
    };
    for (const Student& s : students) {
        student(s.id, QStringLiteral("Last%1").arg(s.id), QLatin1String(s.status));
        // The entries carry X while the accounts have F, so the list must go by the account's
        // status and not the entry's.
        for (const auto& [date, year] : s.entries)
            entry(QString::number(s.id), QLatin1String(date), "X", "Admin", QLatin1String(year));
    }
    SortableListbox list;
    list.setColumnCount(4);
    // Fills the list and answers the IDs from column 1, joined in the order shown. Each row must
    // start with its box in column 0 unticked, so that no student is chosen beforehand.
    const auto listed = [&](const char* status, const char* cutoff) {
        store().StuffApplicaitonViolation(QLatin1String(status), &list, QLatin1String(cutoff));
        QStringList ids;
        for (qint64 r = 0; r < list.ListCount(); ++r) {
            ids << list.Cell(r, 1);
            EXPECT_EQ(list.CheckState(r, 0), Qt::Unchecked);
        }
        return ids.join(QLatin1Char(','));
    };
    // IDs sort as text, so 100 comes before 20 and 20 before 3; as numbers the order would be 3,
    // 20, 100.
    EXPECT_EQ(listed("Free", "2022-02-01"), QStringLiteral("100,20,3"));
    EXPECT_EQ(list.Cell(0, 2), QStringLiteral("Last100"));
    // The label may be written in any case, while the stored status must match exactly, which
    // keeps student 8 with the small f off the list.
    EXPECT_EQ(listed("free", "2022-02-01"), QStringLiteral("100,20,3"));
    EXPECT_EQ(listed("Reduced", "2022-02-01"), QStringLiteral("6"));
    // R and R2 are separate statuses: neither label brings in the students of the other.
    EXPECT_EQ(listed("Reduced 2", "2022-02-01"), QStringLiteral("7"));
    // A label that names no status, like an empty cut-off, must empty the list. Student 7 from the
    // call before would otherwise still show.
    EXPECT_EQ(listed("Choose Status Type", "2022-02-01"), QString());
    EXPECT_EQ(listed("Free", ""), QString());

    // A failed read lists no one and keeps what was there.
    listed("Free", "2022-02-01");
    // The call above filled the list again after the empty cut-off, so there are rows to keep when
    // the read fails.
    exec(QStringLiteral("ALTER TABLE Application RENAME TO Gone"));
    prompts->onMessage();
    EXPECT_EQ(listed("Free", "2022-02-01"), QStringLiteral("100,20,3"));
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :StuffApplicationViolation")));
}

} // namespace
