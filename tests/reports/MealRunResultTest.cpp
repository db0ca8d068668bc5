// What a final lunch, breakfast or snack run leaves behind, compared with the expected files:
// the accounts, families, history and summary rows, the queue, the saved report and the run
// backup, and the printout, after a run over entries of every kind (meals, milks, a la carte
// items, a second meal, a missing account, an unknown code) for students of every status,
// family accounts and tracks, and bulk deposits. A faster run must leave exactly these.

#include "MealReportFixture.h"

#include "common/Printing.h"
#include "support/RecordedPage.h"
#include "support/StoredState.h"

#include <QDir>

namespace {

class MealRunResultTest : public MealReportTest {
protected:
    void SetUp() override
    {
        MealReportTest::SetUp();
        store().UpdateTables(); // as start-up does: Summaries gets its Adjust column
        Printing::setPageSink(&page);
    }
    void TearDown() override
    {
        Printing::setPageSink(nullptr);
        MealReportTest::TearDown();
    }
    void exec(const QString& sql, const QVariantList& params = {})
    {
        ASSERT_TRUE(store().RBData->execute(sql, params))
            << sql.toStdString() << ": " << store().RBData->errorMessage().toStdString();
    }
    RecordedPage page;

    // A final run of the kind's report over every kind of entry; what it leaves, as text.
    QString finalRun(const QString& kind, bool (App::*open)(), const char* reportFolder);
};

QString MealRunResultTest::finalRun(const QString& kind, bool (App::*open)(),
                                     const char* reportFolder)
{
    app().FamilyBalance = true;
    app().trackYesNo = true;
    app().TrackNo[1] = 1;
    app().TrackNo[2] = 1;
    app().Flag2Meal = true;
    app().Flag2Milk = true;
    const char* const statuses[] = {"F", "R", "R2", "P1", "P2", "P3", "A", "CG", "AG", "p1", "X"};
    exec(QStringLiteral("BEGIN"));
    for (int id = 1; id <= 80; ++id) {
        const QVariant balance = id == 13   ? QVariant(QStringLiteral("n/a"))
                                 : id == 14 ? QVariant()
                                            : QVariant(double((id * 37) % 900 - 300) / 100.0);
        exec(QStringLiteral("INSERT INTO Students (ID, First, Last, Status, Balance, Track, "
                            "FamilyID, Lunches, Milks, Breakfasts, Snacks, Ala_Carte, "
                            "Deposit_Total, Extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 10, "
                            "'')"),
             {id, QStringLiteral("First%1").arg(id), QStringLiteral("Last%1").arg(id % 9),
              QString::fromLatin1(statuses[id % 11]), balance, id % 4, id <= 20 ? (id + 1) / 4 : 0,
              id % 3 == 0 ? QVariant(qint64(id)) : QVariant(), id % 5, id % 2 ? 1.5 : 0.0});
    }
    for (int family = 1; family <= 5; ++family)
        exec(QStringLiteral("INSERT INTO Families (FamilyID, First, Last, Family_Amt, Dep_Total) "
                            "VALUES (?, 'Pat', ?, ?, '5.00')"),
             {family, QStringLiteral("Family%1").arg(family),
              family == 3 ? QVariant() : QVariant(double(family * 250 - 500) / 100.0)});
    exec(QStringLiteral("COMMIT"));
    // Entries: every student several times (the batches of accounts are tested on their own).
    const QString day = QStringLiteral("2026-03-16 ");
    const qint64 entries = 400;
    exec(QStringLiteral("BEGIN"));
    for (qint64 n = 1; n <= entries; ++n) {
        const qint64 id = n == 17 ? 999 : 1 + (n * 7) % 80;
        const qint64 code = n == 23 ? 4 : n % 9 == 0 ? 2 : n % 13 == 0 ? 3 : 1;
        const QString amount = code == 3   ? QStringLiteral("1.25")
                               : code == 2 ? QStringLiteral("Milk")
                                           : QStringLiteral("Meal");
        const QString items =
            code == 3 ? QStringLiteral("2:::A:*:Chips:*:0.75:::C:*:Juice:*:1.25") : QString();
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg(7 + n / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(n % 60, 2, 10, QLatin1Char('0'));
        add(kind, QString::number(id), QStringLiteral("Last%1, First%2").arg(id % 9).arg(id),
            amount, code, day + time, n, items);
    }
    exec(QStringLiteral("COMMIT"));

    (app().*open)();
    MealReport* w = report();
    if (!w)
        return QStringLiteral("no report window");
    EXPECT_EQ(w->cTable->ListCount(), entries);
    w->FW->setText(QStringLiteral("2"));
    w->GC->setText(QStringLiteral("3"));
    w->AutoDeposit->setChecked(true);
    // The missing account is asked about (and passed over); the unknown code is told.
    prompts->onQuestion(Prompt::Choice::Default)
        .onMessage()
        .onMessage(QStringLiteral("The Meal Report was posted successfully."))
        .onPrintDialog(true);
    w->ContinueMealReport->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app().MealPostError, 0);

    QString state = StoredState::tables(
        *store().RBData, {QStringLiteral("Students"), QStringLiteral("Families"),
                          QStringLiteral("History"), QStringLiteral("Summaries"),
                          QStringLiteral("Meal")});
    state += QStringLiteral("== messages\n") + prompts->messages.join(QLatin1Char('\n')) +
             QLatin1Char('\n');
    for (const char* folder : {reportFolder, "RptBackup"}) {
        const QDir dir(app().ExternalsLocation + QLatin1String(folder));
        for (const QString& name : dir.entryList(QDir::Files))
            state += QStringLiteral("== file ") + QLatin1String(folder) + QLatin1Char('/') +
                     name + QLatin1Char('\n') +
                     QString::fromUtf8(StoredState::fileBytes(dir.filePath(name)));
    }
    state += QStringLiteral("== printed\n") + page.text;
    return state;
}

// The report kinds, each with its saved report's folder and its expected file.
struct RunKind {
    const char* kind;
    bool (App::*open)();
    const char* folder;
    const char* golden;
};

class MealRunKindTest : public MealRunResultTest, public ::testing::WithParamInterface<RunKind> {};

TEST_P(MealRunKindTest, AFinalRunOverEveryKindOfEntry)
{
    const RunKind& c = GetParam();
    const QString state = finalRun(QString::fromLatin1(c.kind), c.open, c.folder);
    StoredState::expectGolden(state, QString::fromLatin1(c.golden));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MealRunKindTest,
    ::testing::Values(
        RunKind{"L", &App::_ReportsLunchReport_Action, "Lunch",
                "reports/golden/meal-run-result.txt"},
        RunKind{"B", &App::_ReportsBreakfastReport_Action, "Breakfast",
                "reports/golden/meal-run-result-breakfast.txt"},
        RunKind{"S", &App::_ReportsSnackReport_Action, "Snack",
                "reports/golden/meal-run-result-snack.txt"}),
    [](const ::testing::TestParamInfo<RunKind>& info) { return std::string(info.param.folder); });

} // namespace
