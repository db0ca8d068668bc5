// What a final deposit run over the queue leaves behind, compared with the expected file: the
// accounts, families, history and summary rows, what stays queued, the run backup, the saved
// report and the printout, after deposits to students of every status (their balances and
// totals as a data file in use holds them), to families, to the bulk and milk-ticket accounts
// and to an account that is not there. A faster run must leave exactly these.

#include "DepositReportFixture.h"

#include "support/RecordedPage.h"
#include "support/StoredState.h"

namespace {

class DepositRunResultTest : public DepositReportTest {};

TEST_F(DepositRunResultTest, AFinalRunOverTheQueue)
{
    app().DepositInFamily = true;
    const char* const statuses[] = {"F", "R", "R2", "P1", "P2", "P3", "A", "CG", "AG", "f", "X"};
    exec(QStringLiteral("BEGIN"));
    for (int id = 1; id <= 60; ++id) {
        const QVariant balance = id == 13   ? QVariant(QStringLiteral("n/a"))
                                 : id == 14 ? QVariant()
                                            : QVariant(double((id * 37) % 900 - 300) / 100.0);
        exec(QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Deposit_Total, "
                            "Last_Deposit, Last_Deposit_Date, Status, FamilyID) VALUES (?, ?, ?, "
                            "?, ?, 1, '2026-01-01', ?, ?)"),
             {id, QStringLiteral("First%1").arg(id), QStringLiteral("Last%1").arg(id % 9), balance,
              id % 7 == 0 ? QVariant() : QVariant(double(id) * 1.25),
              QString::fromLatin1(statuses[id % 11]), id <= 12 ? (id + 1) / 4 : 0});
    }
    for (int family = 1; family <= 3; ++family)
        exec(QStringLiteral("INSERT INTO Families (FamilyID, First, Last, Family_Amt, Dep_Total, "
                            "Status) VALUES (?, 'Pat', ?, ?, ?, ?)"),
             {family, QStringLiteral("Family%1").arg(family),
              family == 2 ? QVariant() : QVariant(double(family) * 3.5),
              family == 3 ? QStringLiteral("n/a") : QStringLiteral("5.00"),
              family == 1 ? QStringLiteral("R") : QStringLiteral("p1")});
    exec(QStringLiteral("COMMIT"));
    const char* const references[] = {"Cash", "Check# 12", "", "Card"};
    for (int n = 1; n <= 150; ++n) {
        const QString id = n == 40   ? QStringLiteral("999")
                           : n == 41 ? QStringLiteral("-1")
                           : n == 42 ? QStringLiteral("-4")
                           : n == 43 ? QStringLiteral("Milk")
                           : n % 17 == 0 ? QStringLiteral("F%1").arg(1 + n % 3)
                                         : QString::number(1 + (n * 7) % 60);
        const QString amount = n % 10 == 0 ? QStringLiteral("-2.50")
                                           : QString::number(double(n % 23) * 1.75 + 0.05, 'f', 2);
        addPending(id, QStringLiteral("Name %1").arg(n), amount,
                   QStringLiteral("2026-12-16 %1:%2:00")
                       .arg(8 + n / 60, 2, 10, QLatin1Char('0'))
                       .arg(n % 60, 2, 10, QLatin1Char('0')),
                   QLatin1String(references[n % 4]), n);
    }
    RecordedPage page;
    Printing::setPageSink(&page);
    DepositReport* w = openReport();
    ASSERT_NE(w, nullptr);
    // The account that is not there: skipped.
    prompts->onQuestion(Prompt::Choice::Alternate)
        .onMessage(QStringLiteral("The deposit report was posted successfully."))
        .onPrintDialog(true)
        .onMessage(QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    w->Continue1->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app().MealPostError, 0);

    QString state = StoredState::tables(
        db(), {QStringLiteral("Students"), QStringLiteral("Families"), QStringLiteral("History"),
               QStringLiteral("Summaries"), QStringLiteral("Meal")});
    state += QStringLiteral("== messages\n") + prompts->messages.join(QLatin1Char('\n')) +
             QLatin1Char('\n');
    for (const char* name : {"RptBackup/Deposit-2026-12-17 14_30_12.txt",
                             "Deposit/2026-12-17 14_30_12"})
        state += QStringLiteral("== file ") + QLatin1String(name) + QLatin1Char('\n') +
                 file(QLatin1String(name));
    state += QStringLiteral("== printed\n") + page.text;
    StoredState::expectGolden(state, "reports/golden/deposit-run-result.txt");
}

} // namespace
