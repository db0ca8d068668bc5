// "Reset Application Status": opened from the Utilities menu, its listing of students without a
// current application, the ticks, the reset run (all or nothing per student) and the backup.

#include "store/ApplicationFixture.h"

#include "applications/ApplicationWindows.h"
#include "applications/ResetApplicationStatus.h"
#include "common/Windows.h"
#include "store/SqliteConnection.h"

#include <QFile>
#include <QTest>

namespace {

// Checks the reset window from its menu action through listing, ticking and resetting to the
// backup, against a small set of students whose entries lie around one cut-off date. open()
// expects this warning and returns the window, list() fills it for a cut-off date and a status,
// and tick() marks rows by ID. The reset tests then compare the list on screen with the Students,
// History and Application tables, since one reset touches them together. Messages are queued in
// the prompts object before the click that brings them up.
const QString kWarning = QStringLiteral(
    "Please do not attempt this process without having previously made a backup. If you have "
    "not made a backup, use the backup button at the bottom of this page.");

class ResetApplicationStatusTest : public ApplicationFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, as the students and entries below go into the store it
        // prepares.
        ApplicationFixture::SetUp();
        // The current date is fixed because it shows up in results: as the window's first cut-off
        // date and as the date of the entries a reset writes.
        at(QDate(2025, 3, 3));
        ApplicationWindows::provide();
        // 99 and 105: free, no entry at all. 120: free, entry of last school year only.
        // 130: free, latest entry of this year dated 2025-03-01. 140: free, entries before and
        // after that date. 150: reduced, no entry. 160: reduced 2, no entry.
        for (const auto& [id, name, status] :
             std::initializer_list<std::tuple<qint64, const char*, const char*>>{
                 {99, "Nine", "F"},
                 {105, "Five", "F"},
                 {120, "Old", "F"},
                 {130, "Edge", "F"},
                 {140, "Both", "F"},
                 {150, "Red", "R"},
                 {160, "Red2", "R2"}})
            student(id, QLatin1String(name), QLatin1String(status));
        entry(QStringLiteral("120"), QStringLiteral("2024-06-01"), QStringLiteral("F"),
              QStringLiteral("INCOME"), QStringLiteral("2023-2024"));
        entry(QStringLiteral("130"), QStringLiteral("2025-03-01"), QStringLiteral("F"),
              QStringLiteral("INCOME"), QStringLiteral("2024-2025"));
        // Two entries on either side of 2025-03-01: the September one alone would make 140
        // outdated, the one of 2025-03-02 keeps it current up to that day.
        entry(QStringLiteral("140"), QStringLiteral("2024-09-01"), QStringLiteral("F"),
              QStringLiteral("INCOME"), QStringLiteral("2024-2025"));
        entry(QStringLiteral("140"), QStringLiteral("2025-03-02"), QStringLiteral("F"),
              QStringLiteral("INCOME"), QStringLiteral("2024-2025"));
    }

    ResetApplicationStatus& open()
    {
        // The expected message is queued first, because the warning appears while the menu action
        // is still running.
        prompts->onMessage(kWarning);
        EXPECT_TRUE(app()._UtilitiesResetApplicationStatus_Action());
        auto* window = Windows::find<ResetApplicationStatus>();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // The date goes in first, since choosing a status starts the listing. Items 1, 2 and 3 stand
    // for F, R and R2. The pop-up returns to item 0 afterwards, so choosing the same status again
    // is a change once more and lists anew.
    static void list(ResetApplicationStatus& w, const QDate& cutoff, int item)
    {
        w.ViolationDate->SetDate(cutoff.toString(Qt::ISODate));
        w.StatusViolationPOP->setCurrentIndex(item);
    }

    // Column 0 holds the tick and column 1 the student's ID. The order of the rows is kept, so
    // sorting is checked too.
    static QStringList ids(const ResetApplicationStatus& w)
    {
        QStringList cells;
        for (qint64 row = 0; row < w.LIstViolators->ListCount(); ++row)
            cells << w.LIstViolators->Cell(row, 1);
        return cells;
    }

    // Sets the tick directly, without passing through the click handler, so that a partial tick
    // can be given as well. An ID that is not listed changes nothing.
    static void tick(ResetApplicationStatus& w, const QString& id, Qt::CheckState state)
    {
        for (qint64 row = 0; row < w.LIstViolators->ListCount(); ++row)
            if (w.LIstViolators->Cell(row, 1) == id)
                w.LIstViolators->setCheckState(int(row), 0, state);
    }

    // Every row of the tables a reset writes.
    QStringList written()
    {
        // One string per row, with a letter for its table. Equal lists mean that nothing was
        // written, and the difference in length counts added rows, as a changed status adds none.
        return column(QStringLiteral("SELECT 'S' || ID || Status FROM Students UNION ALL "
                                     "SELECT 'H' || HistoryID || Trans || Amount FROM History "
                                     "UNION ALL SELECT 'A' || ApplicationLink || ApplicationDate "
                                     "FROM Application"));
    }
};

TEST_F(ResetApplicationStatusTest, ListsStudentsWithoutACurrentApplication)
{
    ResetApplicationStatus& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Reset Application Status"));
    EXPECT_TRUE(w.CBUnenroll->isChecked());
    // The window starts with the current date as its cut-off.
    EXPECT_EQ(w.ViolationDate->NewDate->date(), QDate(2025, 3, 3));

    // On the entry's date it is current; a day later it is not. Only the latest entry counts.
    list(w, QDate(2025, 3, 1), 1);
    EXPECT_EQ(ids(w), (QStringList{"105", "120", "99"})); // ID order as text
    EXPECT_EQ(w.EFAnalyzeWhich->text(), QStringLiteral("Free"));
    EXPECT_EQ(w.LabelCount->text(), QStringLiteral("3"));
    // Back on item 0 after listing; the status in use is shown by the text field instead.
    EXPECT_EQ(w.StatusViolationPOP->currentIndex(), 0);
    list(w, QDate(2025, 3, 2), 1);
    // 130, with its entry of 2025-03-01, is now a day too old. 140 is still missing from the list
    // because its latest entry is dated 2025-03-02.
    EXPECT_EQ(ids(w), (QStringList{"105", "120", "130", "99"}));
    list(w, QDate(2025, 3, 3), 1);
    EXPECT_EQ(ids(w), (QStringList{"105", "120", "130", "140", "99"}));
    // R and R2 are different statuses.
    list(w, QDate(2025, 3, 3), 2);
    EXPECT_EQ(ids(w), QStringList{"150"});
    list(w, QDate(2025, 3, 3), 3);
    EXPECT_EQ(ids(w), QStringList{"160"});
    EXPECT_EQ(w.EFAnalyzeWhich->text(), QStringLiteral("Reduced 2"));

    // A click anywhere on a row flips its tick once; Check All and Un Check All.
    list(w, QDate(2025, 3, 3), 1);
    w.LIstViolators_CellClick(0);
    EXPECT_EQ(w.LIstViolators->CheckState(0, 0), Qt::Checked);
    w.LIstViolators_CellClick(0);
    EXPECT_EQ(w.LIstViolators->CheckState(0, 0), Qt::Unchecked);
    // A partial tick counts as not ticked when clicked: it becomes a full tick instead of being
    // cleared.
    w.LIstViolators->setCheckState(0, 0, Qt::PartiallyChecked);
    w.LIstViolators_CellClick(0);
    EXPECT_EQ(w.LIstViolators->CheckState(0, 0), Qt::Checked);
    // From the keyboard: Space flips the tick of the row it is on.
    w.LIstViolators->setFocus();
    // Starting on row 0, the Down key must move to row 1, so that Space is seen to act on the
    // current row and leave the tick of row 0 alone.
    w.LIstViolators->setListIndex(0);
    QTest::keyClick(w.LIstViolators, Qt::Key_Down);
    ASSERT_EQ(w.LIstViolators->ListIndex(), 1);
    QTest::keyClick(w.LIstViolators, Qt::Key_Space);
    EXPECT_EQ(w.LIstViolators->CheckState(1, 0), Qt::Checked);
    QTest::keyClick(w.LIstViolators, Qt::Key_Space);
    EXPECT_EQ(w.LIstViolators->CheckState(1, 0), Qt::Unchecked);
    EXPECT_EQ(w.LIstViolators->CheckState(0, 0), Qt::Checked);
    w.CheckAll->click();
    for (qint64 row = 0; row < w.LIstViolators->ListCount(); ++row)
        EXPECT_EQ(w.LIstViolators->CheckState(int(row), 0), Qt::Checked);
    w.UnCheckAll->click();
    EXPECT_EQ(w.LIstViolators->CheckState(2, 0), Qt::Unchecked);

    // Shown again from the menu, the same window keeps its list and warns no more.
    w.hide();
    // No message is queued this time, as the warning belongs to the first opening.
    EXPECT_TRUE(app()._UtilitiesResetApplicationStatus_Action());
    EXPECT_EQ(Windows::find<ResetApplicationStatus>(), &w);
    // Five rows are those of the last listing, status F with the cut-off 2025-03-03.
    EXPECT_EQ(w.LIstViolators->ListCount(), 5);
}

TEST_F(ResetApplicationStatusTest, ResetsTheTickedStudents)
{
    ResetApplicationStatus& w = open();
    list(w, QDate(2025, 3, 3), 1);
    tick(w, QStringLiteral("105"), Qt::Checked);
    // Rows leave the list once they are reset. With two ticked neighbours, a loop that stepped on
    // after removing 105 would pass over 120.
    tick(w, QStringLiteral("120"), Qt::Checked); // next to 105
    // A partial tick does not select a student for the reset, so 130 must come through unchanged.
    tick(w, QStringLiteral("130"), Qt::PartiallyChecked);
    tick(w, QStringLiteral("99"), Qt::Checked);

    // No reset status: only the message.
    const QStringList before = written();
    // Item 0 of the reset pop-up is no choice. The run stops at this message, with tables and list
    // as they were.
    prompts->onMessage(QStringLiteral("Please choose a status for the reset!"));
    w.BevelButton1->click();
    EXPECT_EQ(written(), before);
    EXPECT_EQ(w.LIstViolators->ListCount(), 5);

    w.StatusResetPOP->setCurrentIndex(2); // Reset to Pay2-P2
    w.BevelButton1->click();
    // What remains is 130, partly ticked, and 140, not ticked. The count label follows the list.
    EXPECT_EQ(ids(w), (QStringList{"130", "140"}));
    EXPECT_EQ(w.LabelCount->text(), QStringLiteral("2"));
    for (const char* id : {"105", "120", "99"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(value(QStringLiteral("SELECT Status FROM Students WHERE ID = ?"), {id}),
                  QStringLiteral("P2"));
        // The history row keeps the new status in its Amount column and has transaction number 0.
        EXPECT_EQ(value(QStringLiteral("SELECT Trans || '|' || Amount || '|' || TransNumber "
                                       "FROM History WHERE HistoryID = ?"),
                        {id}),
                  QStringLiteral("Change Status|P2|0"));
        // The administrative entry carries the current date and the school year around it: March
        // 2025 lies in 2024-2025. Filtering by method is needed for 120, which also has an INCOME
        // entry from the year before.
        EXPECT_EQ(value(QStringLiteral("SELECT ApplicationDate || '|' || ApplicationYear || '|' "
                                       "|| ApplicationMethod || '|' || ApplicationStatus || '|' "
                                       "|| ApplicationNumber FROM Application WHERE "
                                       "ApplicationLink = ? AND ApplicationMethod = 'Admin'"),
                        {id}),
                  QStringLiteral("2025-03-03|2024-2025|Admin|X|None"));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM Students WHERE ID = 130")),
              QStringLiteral("F"));

    // Without "Make Application Un-enrolled": status and history, no entry.
    w.CBUnenroll->setChecked(false);
    w.StatusResetPOP->setCurrentIndex(1);
    // Check All also turns the partial tick of 130 into a full one, so both remaining students are
    // reset and the list ends up empty.
    w.CheckAll->click();
    w.BevelButton1->click();
    EXPECT_EQ(w.LIstViolators->ListCount(), 0);
    EXPECT_EQ(w.LabelCount->text(), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM Students WHERE ID = 140")),
              QStringLiteral("P1"));
    // The two entries are those from the set-up; with the box cleared, the reset adds no third
    // one.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Application WHERE ApplicationLink = "
                                   "140")),
              QStringLiteral("2"));
}

TEST_F(ResetApplicationStatusTest, AFailedStudentKeepsEverythingAndItsTick)
{
    ResetApplicationStatus& w = open();
    list(w, QDate(2025, 3, 3), 1);
    // The administrative entry of 120 cannot be written.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Application WHEN "
                        "NEW.ApplicationLink = '120' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger makes SQLite abort the insert for 120 alone, so one student of the five fails in
    // the middle of the run.
    w.CheckAll->click();
    w.StatusResetPOP->setCurrentIndex(3);
    const QStringList before = written();
    // Two messages are expected: first the engine's, then the window's own, which must name the
    // student.
    prompts->onMessage(); // the engine's message
    prompts->onMessage();
    w.BevelButton1->click();
    // The failed student stays listed and ticked, so the run can be repeated for just that one.
    // The other four have left the list.
    EXPECT_EQ(ids(w), QStringList{"120"});
    EXPECT_EQ(w.LIstViolators->CheckState(0, 0), Qt::Checked);
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("120")));
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM Students WHERE ID = 120")),
              QStringLiteral("F"));
    // Status and history are unchanged although the refused statement was the entry: the three
    // writes for a student succeed or fail together.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 120")),
              QStringLiteral("0"));
    // 99 sorts after 120 in the list, so its new status shows that the run goes on after a
    // failure.
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM Students WHERE ID = 99")),
              QStringLiteral("P3"));
    // 105, 130, 140 and 99 add two rows each, 4 * 2 = 8, and 120 adds none.
    EXPECT_EQ(written().size(), before.size() + 8); // four students: a history and an entry
}

TEST_F(ResetApplicationStatusTest, BackupMakesAFileOrSaysWhyNot)
{
    ResetApplicationStatus& w = open();
    const QString existing = documentsDir.filePath(QStringLiteral("Backup-2025-03-03.sqlite"));
    {
        // Opening for writing creates an empty file under the name. The block closes it before the
        // backup is tried.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    prompts->onSaveFile(existing);
    prompts->onMessage(); // the refusal of an existing name
    // Choosing an existing name gives two messages, the refusal and then this general one, and no
    // backup is made.
    prompts->onMessage(QStringLiteral("The BACKUP File was not created. Try again."));
    w.BackupBtn->click();
    prompts->onSaveFile(QString()); // cancelled: nothing to say
    w.BackupBtn->click();

    const QString made = documentsDir.filePath(QStringLiteral("Backup-2025-03-03a.sqlite"));
    prompts->onSaveFile(made);
    prompts->onMessage(QStringLiteral("BACUP File Created!"));
    w.BackupBtn->click();
    // The copy is opened through a connection of its own and queried, which shows that it is a
    // readable database. The seven students are those from the set-up.
    SqliteConnection copy;
    ASSERT_TRUE(copy.open(made));
    const auto rows = copy.select(QStringLiteral("SELECT count(*) FROM Students"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->text(0), QStringLiteral("7"));
}

} // namespace
