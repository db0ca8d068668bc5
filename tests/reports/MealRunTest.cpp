// Meal report runs driven from the CONTINUE button: what a final and a trial run leave in the
// data file, the files and on paper, the pricing rules, the bulk figures, and every way a run
// can fail leaving the tables as they were and the lock free.

#include "MealReportFixture.h"

#include "common/Printing.h"
#include "common/Progress.h"
#include "common/RecordingGraphics.h"
#include "reports/SummariesWnd.h"
#include "support/FlakyConnection.h"
#include "support/RefusedCommit.h"
#include "support/StoredState.h"
#include "support/TimeZones.h"
#include "support/UsualUmask.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

class MealRunTest : public MealReportTest {
protected:
    void SetUp() override
    {
        MealReportTest::SetUp();
        store().UpdateTables(); // as start-up does: Summaries gets its Adjust column
        day = QStringLiteral("2026-03-16 11:");
    }
    void exec(const QString& sql)
    {
        ASSERT_TRUE(store().RBData->execute(sql)) << sql.toStdString();
    }
    void student(int id, const QString& status, const QString& balance, int family = 0,
                 const QString& track = QStringLiteral("0"))
    {
        ASSERT_TRUE(store().RBData->execute(
            QStringLiteral("INSERT INTO Students (ID, First, Last, Status, Balance, Track, "
                           "FamilyID, Lunches, Milks) VALUES (?, 'Kim', 'Lee', ?, ?, ?, ?, 0, 0)"),
            {id, status, balance.toDouble(), track, family}));
    }
    qint64 lunch(int id, int minute, int code = 1, const QString& amount = QStringLiteral("Meal"),
                 const QString& items = {})
    {
        return add(QStringLiteral("L"), QString::number(id), QStringLiteral("Lee, Kim"), amount,
                   code, day + QString::number(minute).rightJustified(2, u'0') + ":00", minute,
                   items);
    }
    MealReport* open(bool trial = false)
    {
        if (trial)
            app()._ReportsTrialLunch_Action();
        else
            app()._ReportsLunchReport_Action();
        return report();
    }
    QString value(const QString& sql)
    {
        auto rows = connectTo(QStringLiteral("QZD2011.kvb"))->select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QString();
    }
    QStringList rows(const QString& sql)
    {
        QStringList out;
        auto set = connectTo(QStringLiteral("QZD2011.kvb"))->select(sql);
        for (set->moveFirst(); !set->eof(); set->moveNext()) {
            QStringList cells;
            for (int c = 0; c < int(set->columns().size()); ++c)
                cells << set->text(c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Everything a run may write, as another connection reads it.
    QStringList tables()
    {
        QStringList all;
        for (const char* table : {"Students", "Families", "History", "Summaries", "Meal"})
            all +=
                rows(QStringLiteral("SELECT rowid, * FROM ") + QLatin1String(table) +
                     QStringLiteral(" WHERE NOT (") +
                     (QLatin1String(table) == QLatin1String("Students") ? QStringLiteral("ID = -1)")
                                                                        : QStringLiteral("0)")));
        return all;
    }
    bool locked()
    {
        return value(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")) == "-1";
    }
    // Runs the report, printing to a PDF when it prints; the window closes at the end.
    void run(MealReport* w)
    {
        w->ContinueMealReport->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList lastReport(const QString& folder = QStringLiteral("Lunch"))
    {
        const QDir dir(app().ExternalsLocation + folder);
        const QStringList files = dir.entryList(QDir::Files);
        if (files.size() != 1)
            return {};
        QFile file(dir.filePath(files.first()));
        file.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    QString day;
};

const QString kPosted = QStringLiteral("The Meal Report was posted successfully.");

TEST_F(MealRunTest, AFinalRunChargesWritesHistorySummaryFilesAndPrints)
{
    student(7, QStringLiteral("P1"), QStringLiteral("4.00"));
    lunch(7, 1);
    lunch(7, 2);
    const UsualUmask umask;
    MealReport* w = open();
    ASSERT_NE(w, nullptr);
    w->FW->setText(QStringLiteral("2"));
    // Stored after the list was read: not on this report, so it stays pending.
    const qint64 late = lunch(7, 3);
    const QString pdf = programFile(QStringLiteral("run.pdf"));
    prompts->onMessage(kPosted).onPrintDialog(true, pdf);
    run(w);
    // The saved report lists students' names and balances: its owner's alone.
    const QDir lunchFolder(app().ExternalsLocation + "Lunch");
    ASSERT_EQ(lunchFolder.entryList(QDir::Files).size(), 1);
    EXPECT_EQ(
        QFileInfo(lunchFolder.filePath(lunchFolder.entryList(QDir::Files).first())).permissions() &
            (QFile::ReadGroup | QFile::ReadOther),
        0);
    EXPECT_EQ(report(), nullptr);
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance, Lunches, Last_Transaction_Date FROM Students "
                                  "WHERE ID = 7")),
              QStringList({"-1.5|2|2026-03-16"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT HistoryID, Trans, Amount, Balance, TransNumber, "
                                  "Eligibility, MealDate FROM History ORDER BY rowid")),
              QStringList({"7|L|2.75|1.25|1|P|2026-03-16 11:01:00",
                           "7|L|2.75|-1.50|2|P|2026-03-16 11:02:00"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Type, FW, Pay1, Meals, Total, Track, AlaCarte, Adjust "
                                  "FROM Summaries")),
              QStringList({"L|2|2|4|4|0|.00|"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT rowid FROM Meal")), QStringList({QString::number(late)}));
    EXPECT_FALSE(locked());
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
    EXPECT_EQ(QDir(app().ExternalsLocation + "RptBackup").entryList(QDir::Files),
              QStringList({"Lunch-2026-03-16 14_00_00.txt"}));
    const QStringList saved = lastReport();
    ASSERT_EQ(saved.size(), 192 + 4 * 2 + 2);
    EXPECT_EQ(saved.mid(200), QStringList({"PRINTED AS", Dates::longDate(QDate(2026, 3, 16)) +
                                                             "  " + Dates::longTime(QTime(14, 0))}))
        << "printed: when its listing was";
    EXPECT_EQ(saved.at(3), QStringLiteral("Lunch Report"));
    EXPECT_EQ(saved.at(15), QStringLiteral("4")); // tray count with the workers
    EXPECT_EQ(saved.at(67), QStringLiteral("1")); // one entry left its account below zero
    EXPECT_EQ(saved.mid(122, 4), QStringList({"7", "Lee, Kim", "Meal", "1.25"}));
    EXPECT_EQ(saved.at(129), QStringLiteral("-1.50"));
    const QString paper = pdfText(pdf);
    EXPECT_TRUE(paper.contains(QStringLiteral("2 Entries"))) << paper.toStdString();
    EXPECT_TRUE(paper.contains(QStringLiteral("Lee, Kim")));
    EXPECT_TRUE(paper.contains(QStringLiteral("-1.50")));
}

// A report run on the first of a month is dated with the local day, not with the day in UTC,
// which lies in another month at noon in Auckland and in the evening in New York: the date
// shown, the accounts, the history, the month's summary row and the paper.
TEST_F(MealRunTest, AFinalRunIsDatedWithTheLocalDay)
{
    int id = 7;
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        Dates::setClock([z] { return QDateTime(QDate(2026, 4, 1), z.at); });
        student(++id, QStringLiteral("P1"), QStringLiteral("4.00"));
        day = QStringLiteral("2026-04-01 11:");
        lunch(id, 1);
        MealReport* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->CalendarDate1->GetDate(), QStringLiteral("2026-04-01")) << z.zone;
        const QString pdf = programFile(QString::fromLatin1(z.zone).replace('/', '-') + ".pdf");
        prompts->onMessage(kPosted).onPrintDialog(true, pdf);
        run(w);
        const QString stamp =
            QStringLiteral("2026-04-01 ") + z.at.toString(QStringLiteral("HH:mm:ss"));
        const QString where = QStringLiteral(" WHERE HistoryID = ") + QString::number(id);
        EXPECT_EQ(rows(QStringLiteral("SELECT TransDate, MealDate FROM History") + where),
                  QStringList({stamp + "|2026-04-01 11:01:00"}))
            << z.zone;
        EXPECT_EQ(value(QStringLiteral("SELECT Last_Transaction_Date FROM Students WHERE ID = ") +
                        QString::number(id)),
                  QStringLiteral("2026-04-01"));
        EXPECT_EQ(value(QStringLiteral("SELECT Date FROM Summaries ORDER BY rowid DESC")), stamp)
            << z.zone;
        const QString paper = pdfText(pdf);
        EXPECT_TRUE(paper.contains(Dates::longDate(QDate(2026, 4, 1))))
            << z.zone << paper.toStdString();
    }
}

// Accounts are read many at a time: every entry still sees the charges of the entries before
// it, whether they name the account the same way, another way ("042" for 42), or lie in an
// earlier batch of the list.
TEST_F(MealRunTest, EachEntrySeesTheChargesBeforeIt)
{
    student(42, QStringLiteral("P1"), QStringLiteral("10.00"));
    student(8, QStringLiteral("P1"), QStringLiteral("0.00"));
    const qint64 first = lunch(42, 0);
    add(QStringLiteral("L"), QStringLiteral("042"), QStringLiteral("Lee, Kim"),
        QStringLiteral("Meal"), 1, day + QStringLiteral("00:30"), 1);
    // Enough other entries that the account's last one comes in a later batch.
    exec(QStringLiteral("WITH RECURSIVE k(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM k "
                        "WHERE n < %1) INSERT INTO Meal (MealType, MealAmt, MealID, MealName, "
                        "MealTrans, MealDate, TransNumber, AlaCarte) SELECT MealType, MealAmt, "
                        "'8', MealName, MealTrans, '%2', n, AlaCarte FROM Meal, k "
                        "WHERE Meal.rowid = %3")
             .arg(KVB::kBatchIDs + 1)
             .arg(day + QStringLiteral("01:00"))
             .arg(first));
    add(QStringLiteral("L"), QStringLiteral("42"), QStringLiteral("Lee, Kim"),
        QStringLiteral("Meal"), 1, day + QStringLiteral("59:00"), 9000);
    MealReport* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->cTable->ListCount(), 3 + KVB::kBatchIDs);
    prompts->onMessage(kPosted).onPrintDialog(false);
    run(w);
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance, Lunches FROM Students WHERE ID = 42")),
              QStringList({"1.75|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance FROM History WHERE HistoryID = 42 "
                                  "ORDER BY TransNumber")),
              QStringList({"7.25", "4.50", "1.75"}));
    EXPECT_EQ(value(QStringLiteral("SELECT Lunches FROM Students WHERE ID = 8")),
              QString::number(KVB::kBatchIDs));
}

// A balance beyond any amount of money is never charged onto: the run asks, as for a charge
// that failed, naming the account, and the account keeps the number it had.
TEST_F(MealRunTest, ABalanceBeyondTheRangeOfCentsIsNotCharged)
{
    student(42, QStringLiteral("P1"), QStringLiteral("10.00"));
    student(43, QStringLiteral("P1"), QStringLiteral("-100000000000000000"));
    lunch(42, 0);
    lunch(43, 1);
    MealReport* w = open();
    ASSERT_NE(w, nullptr);
    prompts->onQuestion(Prompt::Choice::Default).onMessage(kPosted).onPrintDialog(false);
    run(w);
    ASSERT_EQ(prompts->questions.size(), 1u);
    EXPECT_EQ(prompts->questions[0].message,
              QStringLiteral("The balance of student account 43 in the data file, "
                             "-100000000000000000, is beyond any amount of money the program "
                             "keeps (9,223,372,036,854,775.70 either way), so this entry was not "
                             "charged to it"));
    EXPECT_EQ(prompts->questions[0].alternateCaption, QStringLiteral("Abort Report"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, Balance, Lunches FROM Students WHERE ID > 0 "
                                  "ORDER BY ID")),
              QStringList({"42|7.25|1", "43|-100000000000000000|0"}));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 43")),
              QStringLiteral("0"));
}

TEST_F(MealRunTest, ATrialRunPricesAndPrintsButWritesNothing)
{
    student(7, QStringLiteral("P1"), QStringLiteral("4.00"));
    lunch(7, 1);
    lunch(7, 2);
    MealReport* w = open(true);
    const QStringList before = tables();
    prompts->onPrintDialog(false);
    run(w);
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(app().MealPostError, 3);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(QDir(app().ExternalsLocation + "RptBackup").entryList(QDir::Files).isEmpty());
    const QStringList saved = lastReport();
    ASSERT_EQ(saved.size(), 200);
    EXPECT_EQ(saved.at(3), QStringLiteral("Trial Lunch"));
    // Each line is the stored balance less that entry alone.
    EXPECT_EQ(saved.at(125), QStringLiteral("1.25"));
    EXPECT_EQ(saved.at(129), QStringLiteral("1.25"));
    EXPECT_EQ(saved.at(67), QStringLiteral("0"));
}

// The saved report and the run backup of a trial and a final lunch run, byte for byte: tracks
// in use, a status nobody is enrolled in, a Pay 2 ratio of 1 to 200, a name outside ASCII.
TEST_F(MealRunTest, SavedFilesMatchTheirExpectedBytes)
{
    app().trackYesNo = true;
    app().TrackNo[1] = 1;
    app().TrackNo[3] = 1;
    for (int id = 1; id <= 200; ++id)
        student(id, QStringLiteral("P2"), QStringLiteral("10"), 0, QStringLiteral("1"));
    student(301, QStringLiteral("P1"), QStringLiteral("5.00"), 0, QStringLiteral("3"));
    lunch(1, 1);
    add(QStringLiteral("L"), QStringLiteral("301"), QStringLiteral("N\u00fa\u00f1ez, Jos\u00e9"),
        QStringLiteral("Meal"), 1, day + QStringLiteral("02:00"), 2);
    const auto compare = [](const QString& written, const char* expected) {
        StoredState::expectGolden(StoredState::fileBytes(written),
                                  QStringLiteral("reports/golden/") + QLatin1String(expected));
    };
    const QString lunchFile =
        app().ExternalsLocation + QStringLiteral("Lunch/2026-03-16 14_00_00.txt");

    MealReport* w = open(true);
    w->FW->setText(QStringLiteral("2")); // two free workers, no student enrolled as free
    prompts->onPrintDialog(false);
    run(w);
    compare(lunchFile, "trial-lunch-report.txt");
    QFile::remove(lunchFile);

    w = open();
    w->FW->setText(QStringLiteral("2"));
    prompts->onMessage(kPosted).onPrintDialog(false);
    run(w);
    compare(lunchFile, "final-lunch-report.txt");
    compare(app().ExternalsLocation + QStringLiteral("RptBackup/Lunch-2026-03-16 14_00_00.txt"),
            "final-lunch-backup.txt");
    EXPECT_EQ(rows(QStringLiteral("SELECT Track, Pay1, Pay2, Milk FROM Summaries ORDER BY rowid")),
              QStringList({"0|1|1|0", "1|0|1| ", "3|1|0| "}));
}

// A run reloaded from its backup after it was committed passes its entries by, and so adds
// nothing to the summaries; an entry it does post is the only one its summary counts, and
// that summary is asked for first.
TEST_F(MealRunTest, AReloadedRunSummarisesOnlyWhatItPosts)
{
    student(7, QStringLiteral("P1"), QStringLiteral("10.00"));
    lunch(7, 1);
    lunch(7, 2);
    MealReport* w = open();
    ASSERT_NE(w, nullptr);
    prompts->onMessage(kPosted).onPrintDialog(false);
    run(w);
    const QString summaries =
        QStringLiteral("SELECT Type, Pay1, Meals, Total, Charged FROM Summaries");
    ASSERT_EQ(rows(summaries), QStringList({"L|2|2|2|0:0:0:5.5:0:0:0:0:0:0"}));
    const QString backup =
        app().ExternalsLocation + QStringLiteral("RptBackup/Lunch-2026-03-16 14_00_00.txt");
    const auto reload = [&] {
        app().Which = QStringLiteral("Lunch Report");
        app().loadingBackup = true;
        app().BackupPath = backup;
        WorkWindows::fetch(QStringLiteral("MealReport"));
        MealReport* reloaded = report();
        ASSERT_NE(reloaded, nullptr);
        ASSERT_EQ(reloaded->cTable->ListCount(), 2);
        run(reloaded);
    };

    prompts->onMessage(kPosted).onPrintDialog(false);
    reload();
    EXPECT_TRUE(prompts->questions.empty());
    EXPECT_EQ(rows(summaries), QStringList({"L|2|2|2|0:0:0:5.5:0:0:0:0:0:0"}));
    EXPECT_EQ(value(QStringLiteral("SELECT Lunches FROM Students WHERE ID = 7")), "2");

    // The second lunch's charge was lost: the reload posts it alone.
    exec(QStringLiteral("DELETE FROM History WHERE MealDate = '2026-03-16 11:02:00'"));
    prompts->onQuestion(Prompt::Choice::Default).onMessage(kPosted).onPrintDialog(false);
    reload();
    ASSERT_EQ(prompts->questions.size(), 1u);
    EXPECT_TRUE(prompts->questions.front().message.contains(QStringLiteral("post a summary")));
    EXPECT_EQ(rows(summaries),
              QStringList({"L|2|2|2|0:0:0:5.5:0:0:0:0:0:0", "L|1|1|1|0:0:0:2.75:0:0:0:0:0:0"}));
    EXPECT_EQ(value(QStringLiteral("SELECT Lunches FROM Students WHERE ID = 7")), "3");
}

// A price raised during the month: its Money Summary keeps what each day's report charged.
TEST_F(MealRunTest, TheMoneySummaryOfTheMonthIsWhatItsMealsWereCharged)
{
    exec(QStringLiteral("UPDATE Prefs SET PValue = '2.50' WHERE PNumber = '104'"));
    student(7, QStringLiteral("P1"), QStringLiteral("20.00"));
    student(8, QStringLiteral("P2"), QStringLiteral("20.00"));
    lunch(7, 1);
    lunch(7, 2);
    lunch(8, 3, 2, QStringLiteral("Milk")); // a Pay 2 milk at .50
    prompts->onMessage(kPosted).onPrintDialog(false);
    run(open());

    // The next day the Pay 1 lunch costs 2.75 and the Pay 1 milk .60.
    exec(QStringLiteral("UPDATE Prefs SET PValue = '2.75' WHERE PNumber = '104'"));
    exec(QStringLiteral("UPDATE Prefs SET PValue = '.60' WHERE PNumber = '124'"));
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 17), QTime(14, 0)); });
    day = QStringLiteral("2026-03-17 11:");
    lunch(7, 1);
    prompts->onMessage(kPosted).onPrintDialog(false);
    run(open());
    ASSERT_EQ(value(QStringLiteral("SELECT Balance FROM Students WHERE ID = 7")),
              QStringLiteral("12.25"));

    // The same figures from a file whose rows were written before they kept their charges:
    // History tells what each day charged.
    for (const bool upgraded : {false, true}) {
        if (upgraded)
            exec(QStringLiteral("UPDATE Summaries SET Charged = NULL"));
        RecordingGraphics page;
        Printing::setPageSink(&page);
        SummariesWnd* w = SummariesWnd::instance();
        w->Type->setCurrentText(QStringLiteral("All"));
        w->Month->setCurrentText(QStringLiteral("March"));
        w->Year->setCurrentText(QStringLiteral("2026"));
        prompts->onPrintDialog(true);
        w->MoneySummary->click();
        Printing::setPageSink(nullptr);
        const auto line = [&page](const char* label) {
            const Drawn* at = page.find(QLatin1String(label));
            return at ? page.line(at->page, at->y) : QStringList();
        };
        // 2 at 2.50 and 1 at 2.75, not 3 at 2.75; the milk at the Pay 2 price it was charged.
        EXPECT_EQ(line("Pay 1"), QStringList({"Pay 1", ".00", "-7.75", ".00", ".00", "-7.75"}))
            << upgraded;
        EXPECT_EQ(line("Milk"), QStringList({"Milk", ".00", "-.50", ".00", ".00", "-.50"}))
            << upgraded;
        EXPECT_TRUE(std::none_of(page.drawn.begin(), page.drawn.end(), [](const Drawn& d) {
            return d.text.startsWith(QStringLiteral("Priced at today's prices"));
        })) << upgraded;
    }
}

TEST_F(MealRunTest, AFamilyPaysForItsMembersMilk)
{
    app().FamilyBalance = true;
    exec(QStringLiteral("INSERT INTO Families (FamilyID, First, Last, Family_Amt) VALUES "
                        "(12, 'Pat', 'Lee', 10)"));
    student(8, QStringLiteral("r"), QStringLiteral("3.00"), 12);
    lunch(8, 1, 2, QStringLiteral("Milk"));
    MealReport* w = open();
    prompts->onMessage(kPosted).onPrintDialog(false);
    run(w);
    EXPECT_EQ(value(QStringLiteral("SELECT Family_Amt FROM Families")), QStringLiteral("9.5"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance, Milks FROM Students WHERE ID = 8")),
              QStringList({"3|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT HistoryID, Trans, Amount, Balance, TransNumber, "
                                  "Eligibility FROM History ORDER BY rowid")),
              QStringList({"8|M|.50||1|R", "12|M--Kim|.50|9.50|1|"}));
}

TEST_F(MealRunTest, SecondMealsAndMilksAreAdultPricedOnlyUnderTheirRules)
{
    struct Case {
        bool rule;
        QStringList amounts;
        const char* reduced;
        const char* adult;
    };
    const Case cases[] = {
        {false, {"2.75", "2.75", "2.75", ".50", ".50"}, "", ""},
        {true, {".40", "3.50", "3.50", ".50", ".50"}, "1", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM History"));
        exec(QStringLiteral("DELETE FROM Summaries"));
        app().Flag2Meal = app().Flag2Milk = c.rule;
        app().trackYesNo = true;
        app().TrackNo = {};
        app().TrackNo[1] = app().TrackNo[3] = 1;
        student(5, c.rule ? QStringLiteral("R") : QStringLiteral("p1"), QStringLiteral("20"), 0,
                QStringLiteral("3"));
        // Different days and letter case of the ID: still the same account.
        lunch(5, 1);
        add(QStringLiteral("L"), QStringLiteral("5"), QStringLiteral("Lee, Kim"),
            QStringLiteral("Meal"), 1, QStringLiteral("2026-03-13 11:00:00"), 9);
        lunch(5, 3);
        lunch(5, 4, 2, QStringLiteral("Milk"));
        lunch(5, 5, 2, QStringLiteral("Milk"));
        prompts->onMessage(); // two days on one list
        MealReport* w = open();
        prompts->onMessage(kPosted).onPrintDialog(false);
        QPointer<MealReport> alive = w;
        w->ContinueMealReport->click();
        EXPECT_EQ(w->ReducedQty, QString::fromLatin1(c.reduced));
        EXPECT_EQ(w->AdultQty, QString::fromLatin1(c.adult));
        EXPECT_EQ(w->accuCount[2][3], c.rule ? 1 : 0);
        EXPECT_EQ(w->accuCount[7][3], c.rule ? 2 : 0);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive, nullptr);
        EXPECT_EQ(rows(QStringLiteral("SELECT Amount FROM History ORDER BY TransNumber")),
                  c.amounts);
        // Overall row, then tracks 1 and 3 in order.
        // What each row's meals were charged: the nine statuses, then milk.
        EXPECT_EQ(rows(QStringLiteral("SELECT Track, Reduced, Adult, Milk, Charged FROM "
                                      "Summaries ORDER BY rowid")),
                  c.rule
                      ? QStringList({"0|1|2|2|0:0.4:0:0:0:0:7:0:0:1", "1|0|0| |0:0:0:0:0:0:0:0:0:0",
                                     "3|1|2| |0:0.4:0:0:0:0:7:0:0:0"})
                      : QStringList({"0|||2|0:0:0:8.25:0:0:0:0:0:1", "1|0|0| |0:0:0:0:0:0:0:0:0:0",
                                     "3|0|0| |0:0:0:8.25:0:0:0:0:0:0"}));
    }
}

TEST_F(MealRunTest, BulkFiguresBecomeDepositsTotalsAndItemCounts)
{
    student(5, QStringLiteral("F"), QStringLiteral("1"));
    struct Case {
        const char* mt;
        const char* gc;
        const char* ga;
        const char* itemA;
        QStringList deposits;
    };
    const Case cases[] = {
        {"3", "0", "0", "0", {"-1|1.5|Bulk MIlk Deposit|0|D"}},
        {"0",
         "2",
         "0",
         "4",
         {"-2|4.5|Bulk Guest Child Deposit|0|D", "-4|3|Bulk Ala Carte Deposit|0|D"}},
        {"0", "", "0", "10", {"-4|7.5|Bulk Ala Carte Deposit|0|D"}},
        {"4",
         "1",
         "1",
         "1",
         {"-1|2|Bulk MIlk Deposit|0|D", "-2|2.25|Bulk Guest Child Deposit|0|D",
          "-3|4|Bulk Guest Adult Deposit|0|D", "-4|0.75|Bulk Ala Carte Deposit|0|D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mt);
        exec(QStringLiteral("DELETE FROM Meal"));
        lunch(5, 1, 3, QStringLiteral("2.00"),
              QStringLiteral("2:::a:*:Chips:*:0.75:::c:*:Juice:*:1.25:::"));
        MealReport* w = open();
        w->AutoDeposit->setChecked(true);
        w->MT->setText(QString::fromLatin1(c.mt));
        w->GC->setText(QString::fromLatin1(c.gc));
        w->GA->setText(QString::fromLatin1(c.ga));
        w->aQty->setText(QString::fromLatin1(c.itemA));
        w->Qty_LostFocus(0);
        prompts->onMessage(kPosted).onPrintDialog(false);
        QPointer<MealReport> alive = w;
        w->ContinueMealReport->click();
        EXPECT_EQ(w->AlaCount[0], qint64(Money::readNumber(QString::fromLatin1(c.itemA))) + 1);
        EXPECT_EQ(w->AlaCount[2], 1);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rows(QStringLiteral("SELECT MealID, MealAmt, MealName, MealTrans, MealType "
                                      "FROM Meal ORDER BY rowid")),
                  c.deposits);
    }
}

TEST_F(MealRunTest, CountsThatAreNotWholeAreRefusedBeforeAnythingIsPosted)
{
    student(5, QStringLiteral("R"), QStringLiteral("1"));
    lunch(5, 1);
    const QStringList before = tables();
    struct Case {
        QLineEdit* MealReport::*field;
        const char* typed;
        const char* caption;
    };
    const Case cases[] = {
        {&MealReport::RW, "1.33", "Reduced Workers"},
        {&MealReport::GC, "1.35", "Guest Child"},
        {&MealReport::MT, "0.5", "(P1) Milk Tickets"},
        {&MealReport::GA, "-3", "Guest Adult"},
        {&MealReport::FW, "2 meals", "Free Workers"},
        {&MealReport::cQty, "1,5", "item C (Juice)"},
        {&MealReport::Zqty, "x", "item Z"},
    };
    app().AlaItem[2] = QStringLiteral("Juice");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MealReport* w = open();
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        QLineEdit* field = w->*c.field;
        field->setText(QString::fromLatin1(c.typed));
        prompts->onMessage(QStringLiteral("The ") + QLatin1String(c.caption) +
                           QStringLiteral(" count must be a whole number of 0 or more. Nothing "
                                          "was posted."));
        run(w);
        EXPECT_EQ(prompts->pending(), 0);
        // The window waits with the count to mend selected; nothing was taken or written.
        ASSERT_FALSE(w->isHidden());
        EXPECT_TRUE(w->ContinueMealReport->isVisible());
        EXPECT_EQ(w->focusWidget(), field);
        EXPECT_EQ(field->selectedText(), QLatin1String(c.typed));
        EXPECT_FALSE(locked());
        EXPECT_EQ(tables(), before);
        field->setText(QStringLiteral("0"));
    }
    // Blanks around a count, and a count left empty, are read as the whole numbers they are.
    MealReport* w = open();
    w->RW->setText(QStringLiteral(" 2 "));
    w->GC->clear();
    prompts->onMessage(kPosted).onPrintDialog(false);
    run(w);
    EXPECT_EQ(rows(QStringLiteral("SELECT RW, CG FROM Summaries")), QStringList{"2|0"});
}

TEST_F(MealRunTest, AlaCarteItemTextsCountByLetter)
{
    auto* w = open(true);
    ASSERT_NE(w, nullptr);
    w->aQty->setText(QStringLiteral("3"));
    w->bQty->setText(QString());
    w->cQty->setText(QStringLiteral("2.9"));
    w->dQty->setText(QStringLiteral("x"));
    w->eQty->setText(QStringLiteral("-1"));
    w->ReadAlaCarte();
    EXPECT_EQ((std::vector<qint64>(w->AlaCount.begin(), w->AlaCount.begin() + 5)),
              (std::vector<qint64>{3, 0, 2, 0, -1}));
    w->AlaAdd(QStringLiteral("2:::a:*:Chips:*:.75:::Cx:*:Juice:*:1:::"));
    w->AlaAdd(QStringLiteral("1:::b:::c:::"));
    w->AlaAdd(QStringLiteral("0:::a:::"));
    w->AlaAdd(QString());
    EXPECT_EQ((std::vector<qint64>(w->AlaCount.begin(), w->AlaCount.begin() + 4)),
              (std::vector<qint64>{4, 1, 3, 0}));
    // A digit, and a missing item, bring the message; the other items still count.
    const QString bad = QStringLiteral(
        "You entered an ala carte item that wasn't set up properly. Either it was a data entry "
        "error or your preferences are not set up properly. Please check the ala carte "
        "preferences.");
    prompts->onMessage(bad).onMessage(bad);
    w->AlaAdd(QStringLiteral("3:::1:*:x:*:1:::d:*:y:*:1:::"));
    EXPECT_EQ(w->AlaCount[3], 1);
    w->AlaAdd(QStringLiteral("1:::[:::"));
    EXPECT_EQ(w->AlaCount[26], 1);
    closeReport();
}

// Every way a run fails leaves the tables as they were, the lock free and no success message.
TEST_F(MealRunTest, EveryFailureLeavesTheTablesAsTheyWere)
{
    const auto prepare = [this] {
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Meal"));
        for (int id = 1; id <= 4; ++id) {
            student(id, QStringLiteral("P1"), QStringLiteral("10"));
            lunch(id, id);
        }
    };
    const QString locked_ = QStringLiteral(
        "The data file is locked at this time. Please try again in a few moments. If this "
        "problem persists, contact your Platewell administrator to see if the data file is in "
        "use or needs to be reset. An administrator can clear a lock left by a station that "
        "stopped, through Utilities > Reset Lock.");
    struct Case {
        const char* name;
        std::function<void(MealReport*)> arrange;
        bool windowStays;
    };
    const Case cases[] = {
        {"lock held",
         [&](MealReport*) {
             app().postgres = true;
             exec(QStringLiteral("INSERT OR REPLACE INTO Students (ID, Track) VALUES (-1, -1)"));
             prompts->onMessage(locked_);
         },
         true},
        {"begin fails",
         [&](MealReport*) {
             store().RBData->execute(QStringLiteral("BEGIN"));
             prompts->onMessage(); // the store's report of the refused BEGIN
         },
         true},
        {"abort report",
         [&](MealReport*) {
             exec(QStringLiteral("DELETE FROM Students WHERE ID = 2"));
             // The question names the number to write down.
             prompts->onQuestion(Prompt::Choice::Alternate, [&] {
                 EXPECT_EQ(prompts->questions.back().message,
                           QStringLiteral("Error happened while posting to student account 2. "
                                          "This student may not exist."));
             });
         },
         false},
        {"exit at the third entry",
         [&](MealReport*) {
             exec(QStringLiteral(
                 "CREATE TRIGGER NoHistory BEFORE INSERT ON History WHEN "
                 "CAST(NEW.HistoryID AS TEXT) = '3' BEGIN SELECT RAISE(ABORT, 'no'); END"));
             prompts->onMessage().onQuestion(Prompt::Choice::Cancel);
         },
         false},
        {"summary insert fails",
         [&](MealReport*) {
             exec(QStringLiteral("CREATE TRIGGER NoSummary BEFORE INSERT ON Summaries BEGIN "
                                 "SELECT RAISE(ABORT, 'no'); END"));
             prompts->onMessage().onMessage(
                 QStringLiteral("There was trouble saving the meal summary. Try posting again."));
         },
         false},
        {"commit refused",
         [&](MealReport*) {
             RefusedCommit::arrange(*store().RBData, QStringLiteral("Summaries"));
             prompts->onMessage(); // the store's "may not have been posted" message
         },
         false},
        {"backup unwritable",
         [&](MealReport*) {
             QDir(app().ExternalsLocation + "RptBackup").removeRecursively();
             prompts->onMessage();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        MealReport* w = open();
        ASSERT_NE(w, nullptr);
        prompts->messages.clear();
        c.arrange(w);
        const QStringList before = tables();
        QPointer<MealReport> alive = w;
        w->ContinueMealReport->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (store().RBData->inTransaction())
            store().RBData->execute(QStringLiteral("ROLLBACK"));
        if (std::string_view(c.name) == "lock held") {
            EXPECT_TRUE(locked());
            exec(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
            app().postgres = false;
        }
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(locked());
        EXPECT_FALSE(prompts->messages.contains(kPosted));
        EXPECT_EQ(integrity(), QStringLiteral("ok"));
        EXPECT_EQ(alive != nullptr, c.windowStays);
        if (alive && !app().quitRequested()) {
            EXPECT_TRUE(alive->ContinueMealReport->isVisible());
        }
        closeReport();
        // No saved report stands for a run that was not posted.
        EXPECT_TRUE(QDir(app().ExternalsLocation + "Lunch").entryList(QDir::Files).isEmpty());
        exec(QStringLiteral("DROP TRIGGER IF EXISTS NoHistory"));
        exec(QStringLiteral("DROP TRIGGER IF EXISTS NoSummary"));
        RefusedCommit::undo(*store().RBData);
        QDir().mkpath(app().ExternalsLocation + "RptBackup");
        QDir().mkpath(app().ExternalsLocation + "Lunch");
        Progress::closeIfOpen();
    }
}

// The saved report is written right after the commit: one that cannot be written is said,
// and the run stays posted and printed.
TEST_F(MealRunTest, ASavedReportThatCannotBeWrittenLeavesTheRunPosted)
{
    student(7, QStringLiteral("P1"), QStringLiteral("4.00"));
    lunch(7, 1);
    MealReport* w = open();
    QDir(app().ExternalsLocation + "Lunch").removeRecursively();
    prompts->onMessage()
        .onMessage(QStringLiteral("We were unable to create the Last Meal Report. Please report "
                                  "the error to Ostrel."))
        .onMessage(kPosted)
        .onPrintDialog(false);
    run(w);
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_TRUE(prompts->messages.value(0).startsWith(QStringLiteral("There was an error: ")));
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance FROM Students WHERE ID = 7")),
              QStringList({"1.25"}));
    EXPECT_FALSE(locked());
    QDir().mkpath(app().ExternalsLocation + "Lunch");
}

// The run's last message waits for OK with nothing held, whether the run was posted or its
// commit refused: no transaction is open, the lock is free for another station's report, and
// a posted run's report file is saved already.
TEST_F(MealRunTest, TheRunsMessageWaitsWithNothingHeld)
{
    app().postgres = true; // the lock is taken and checked as on a server
    student(7, QStringLiteral("P1"), QStringLiteral("4.00"));
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "commit refused" : "posted");
        QDir(app().ExternalsLocation + "Lunch").removeRecursively();
        QDir().mkpath(app().ExternalsLocation + "Lunch");
        lunch(7, 1);
        MealReport* w = open();
        ASSERT_NE(w, nullptr);
        if (refused)
            RefusedCommit::arrange(*store().RBData, QStringLiteral("Summaries"));
        bool heldNothing = false;
        bool otherStationTook = false;
        bool saved = false;
        const auto whileShown = [&] {
            heldNothing = !store().RBData->inTransaction() && !locked();
            // Another station's report takes the lock, and lets it go when done.
            auto other = connectTo(QStringLiteral("QZD2011.kvb"));
            otherStationTook =
                heldNothing &&
                other->execute(
                    QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1 AND Track = 0")) &&
                other->changes() == 1 &&
                other->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
            saved = !lastReport().isEmpty();
        };
        prompts->onMessage(refused ? std::nullopt : std::optional(kPosted), whileShown);
        if (!refused)
            prompts->onPrintDialog(false);
        run(w);
        EXPECT_EQ(prompts->pending(), 0);
        EXPECT_TRUE(heldNothing);
        EXPECT_TRUE(otherStationTook);
        EXPECT_EQ(saved, !refused);
        EXPECT_FALSE(locked());
        RefusedCommit::undo(*store().RBData);
    }
    app().postgres = false;
}

// A full disk at the commit is named after the Part's text; the engine rolled the run back
// itself, so no rollback error follows, and nothing of the run stays.
TEST_F(MealRunTest, AFullDiskAtTheCommitIsNamedOnce)
{
    student(7, QStringLiteral("P1"), QStringLiteral("4.00"));
    lunch(7, 1);
    FlakyConnection* server = FlakyConnection::installIn(store());
    MealReport* w = open();
    ASSERT_NE(w, nullptr);
    const QStringList before = tables();
    server->refuseAt(QStringLiteral("End Transaction PostMeal"), 13,
                     QStringLiteral("database or disk is full"), true);
    prompts->onMessage();
    run(w);
    ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->messages.first().startsWith(
        QStringLiteral("The Meal Report was not posted.\r\rWhat happened: ")));
    EXPECT_TRUE(prompts->messages.first().contains(
        u"the disk that holds the database is full (error 13: database or disk is full), so "
        u"the run was undone and nothing of it was posted"));
    EXPECT_EQ(tables(), before);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(lastReport().isEmpty());
}

// A statement after which the engine ended the run's transaction itself (a full disk, an I/O
// error) stops the run there, without Continue or Abort: anything written after would stand
// on its own beside an undone first part. The run says once that nothing of it was posted,
// lets go of the lock, and posts once when run again.
TEST_F(MealRunTest, ARunWhoseTransactionTheEngineEndedStopsWithNothingPosted)
{
    for (int id = 7; id <= 9; ++id)
        student(id, QStringLiteral("P1"), QStringLiteral("4.00"));
    FlakyConnection* engine = FlakyConnection::installIn(store());
    const QString full = QStringLiteral("database or disk is full");
    const struct {
        const char* name;
        const char* statement;
        int passing; // how many such statements of the run go through first
        qint64 code;
        QString engineText;
        bool server;
        bool bulk;    // milk tickets and guest meals become deposits first
        // With the run's own, the store's report of the refused statement where it gives
        // one: a full disk is said once, by the run.
        int messages;
        const char16_t* said;
    } cases[] = {
        {"a pending row's deletion", "DELETE FROM Meal", 1, 13, full, false, false, 1,
         u"What happened: the database ended the run's transaction itself because the disk that "
         u"holds the database is full (error 13: database or disk is full), so the run stopped "
         u"and nothing of it was posted. What to check: make room on that disk, then run the "
         u"report again."},
        {"the first bulk deposit", "INSERT INTO Meal", 0, 13, full, false, true, 1,
         u"the disk that holds the database is full (error 13"},
        {"the second charge", "UPDATE Students SET Balance", 1, 13, full, false, false, 1,
         u"the disk that holds the database is full (error 13"},
        {"the second history row", "INSERT INTO History", 1, 10, QStringLiteral("disk I/O error"),
         false, false, 2,
         u"What happened: the database ended the run's transaction itself after an error (error "
         u"10: disk I/O error), so the run stopped and nothing of it was posted."},
        {"the summary, on the server", "INSERT INTO Summaries", 0, 13, full, true, false, 1,
         u"the disk that holds the database is full (the database server's disk) (error 13"},
    };
    // The run is known to be undone: said plainly, before what happened.
    const QString failure = QStringLiteral("The Meal Report was not posted.\r\rWhat happened: ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app().postgres = c.server;
        exec(QStringLiteral("DELETE FROM Meal"));
        for (int id = 7; id <= 9; ++id)
            lunch(id, id);
        MealReport* w = open();
        ASSERT_NE(w, nullptr);
        if (c.bulk) {
            w->AutoDeposit->setChecked(true);
            w->MT->setText(QStringLiteral("3"));
            w->GC->setText(QStringLiteral("2"));
        }
        const QStringList before = tables();
        const qint64 had = value(QStringLiteral("SELECT count(*) FROM History")).toLongLong();
        prompts->messages.clear();
        engine->refuseAt(QLatin1String(c.statement), c.code, c.engineText, true, c.passing);
        for (int m = 0; m < c.messages; ++m)
            prompts->onMessage();
        run(w);
        EXPECT_EQ(prompts->pending(), 0);
        EXPECT_TRUE(prompts->questions.empty());
        ASSERT_EQ(prompts->messages.size(), c.messages)
            << prompts->messages.join(u'|').toStdString();
        const QString said = prompts->messages.last();
        EXPECT_TRUE(said.startsWith(failure)) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf16(c.said))) << said.toStdString();
        EXPECT_EQ(prompts->messages.filter(u"What happened").size(), 1);
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(store().RBData->inTransaction());
        EXPECT_FALSE(locked());
        EXPECT_EQ(report(), nullptr);
        EXPECT_TRUE(lastReport().isEmpty());
        // Run again, it posts the entries once.
        w = open();
        ASSERT_NE(w, nullptr);
        prompts->onMessage(kPosted).onPrintDialog(false);
        run(w);
        EXPECT_EQ(prompts->pending(), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")).toLongLong(), had + 3);
        QDir(app().ExternalsLocation + "Lunch").removeRecursively();
        QDir().mkpath(app().ExternalsLocation + "Lunch");
    }
    app().postgres = false;
}

// A run whose connection to the server is lost says once what became of it and quits nothing.
// The server undid a run it lost, which can simply be run again; a commit sent and never
// answered is looked for before anything is said, so the office never posts twice. The lock
// is let go when the server can be reached, and said to be possibly set when it cannot.
TEST_F(MealRunTest, ALostConnectionIsSaidOnceWithWhatBecameOfTheRun)
{
    app().postgres = true;
    student(7, QStringLiteral("P1"), QStringLiteral("4.00"));
    student(8, QStringLiteral("R"), QStringLiteral("4.00"));
    FlakyConnection* server = FlakyConnection::installIn(store());
    using Became = ReportRuns::LostRun;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Became became;
        bool lockMayStay;
        bool windowStays = false;
    };
    const QString commit = QStringLiteral("End Transaction PostMeal");
    const Case cases[] = {
        {"down before the run", [&] { server->down(); }, Became::NotPosted, false, true},
        {"stopped in the pass, back at once",
         [&] { server->stopAt(QStringLiteral("INSERT INTO History"), true); }, Became::NotPosted,
         false},
        // The lock goes with the run the server undid.
        {"stopped in the pass, still down",
         [&] { server->stopAt(QStringLiteral("INSERT INTO History"), false); }, Became::NotPosted,
         false},
        {"commit done, its answer lost", [&] { server->breakAt(commit, true, false); },
         Became::Posted, false},
        {"commit not done, its answer lost", [&] { server->loseUndoneAt(commit, false); },
         Became::NotPosted, false},
        {"commit unanswered, still down", [&] { server->breakAt(commit, true, true); },
         Became::Unknown, true},
    };
    const QString said[] = {QStringLiteral("The Meal Report was not posted."),
                            QStringLiteral("The Meal Report was posted."),
                            QStringLiteral("The Meal Report may or may not have been posted.")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Meal"));
        QDir(app().ExternalsLocation + "Lunch").removeRecursively();
        QDir().mkpath(app().ExternalsLocation + "Lunch");
        lunch(7, 1);
        lunch(8, 2);
        MealReport* w = open();
        ASSERT_NE(w, nullptr);
        const QStringList before = tables();
        prompts->messages.clear();
        c.arrange();
        prompts->onMessage();
        if (c.became == Became::Posted)
            prompts->onPrintDialog(false);
        run(w);
        EXPECT_EQ(prompts->pending(), 0);
        ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
        const QString& message = prompts->messages.first();
        EXPECT_TRUE(message.startsWith(said[int(c.became)])) << message.toStdString();
        EXPECT_EQ(message.contains(u"lock it took may still be set"), c.lockMayStay);
        EXPECT_FALSE(prompts->quitCode.has_value());
        EXPECT_EQ(report() != nullptr, c.windowStays);
        server->up();
        EXPECT_EQ(locked(), c.lockMayStay);
        // Only a run known to be posted leaves its report.
        EXPECT_EQ(tables() == before, c.became == Became::NotPosted);
        EXPECT_EQ(lastReport().isEmpty(), c.became != Became::Posted);
        if (c.lockMayStay)
            exec(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
        // A run that was not posted posts its entries once when run again.
        if (c.became == Became::NotPosted) {
            const qint64 histories =
                value(QStringLiteral("SELECT count(*) FROM History")).toLongLong();
            if (!report())
                w = open();
            prompts->onMessage(kPosted).onPrintDialog(false);
            run(w);
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")).toLongLong(),
                      histories + 2);
        }
    }
    app().postgres = false;
}

} // namespace
