// The List Wizard's bulk changes over the current list: the Special menu with its backup-first
// question, status "P1", class and track (the picker, "Change All", the in-cell edit), the
// grade advance, PINs from phone numbers and deletion; and a run that fails part-way.

#include "ListsFixture.h"

#include "common/Dates.h"
#include "common/Progress.h"
#include "common/QZM.h"
#include "settings/PrefsWnd.h"
#include "settings/SettingsWindows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using Prompt::Choice;

// The helpers read the database with plain SQL after a change has run, so the tests compare what
// was stored as well as what the window shows.
class ListsChangesTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        // history() compares TransDate with this exact moment, written out as text in its SQL, so
        // the two literals have to change together.
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(23, 59, 59)); });
        // Rows 500 to 502 are the classes, which the cell edit counts from 1: 1 is O'Neil, 2 is
        // Smith, 3 is Jones. Rows 700 to 702 are the grade list, and their order is the order of
        // advance: K, 1, 2. The doubled quote is SQL's way of writing the one in O'Neil.
        exec(QStringLiteral("Insert into Prefs (PNumber, PValue) values ('500', 'O''Neil'), "
                            "('501', 'Smith'), ('502', 'Jones'), ('700', 'K'), ('701', '1'), "
                            "('702', '2')"));
        // The rows above went in by SQL behind the store's back, so it has to read the preferences
        // and the class names again before a window uses them.
        store().PerfsMassLoad();
        store().PrefsReadTeachers();
    }

    // Three student rows (100, 9, 101) and two family rows (10, whose number is also
    // student Baker's, and 7).
    Lists& openMixed()
    {
        Lists& w = open();
        choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
        // The search lists 100, 10, 9, 101, 102. Taking out 10 and 102 leaves two stored students
        // that a run must not touch, and frees the number 10 for the family row below.
        w.STable->RemoveRowsWhere([&w](qint64 row) {
            return w.STable->Cell(row, 0) == QLatin1String("10") ||
                   w.STable->Cell(row, 0) == QLatin1String("102");
        });
        for (const char* id : {"10", "7"}) {
            QStringList cells(KVB::kListColumns, QString());
            cells[0] = QLatin1String(id);
            cells[1] = QStringLiteral("Family");
            // Column 14 tells the kind of account: F for a family, S for a student. A run has to
            // go by it, since the number 10 alone would also match student Baker.
            cells[14] = QStringLiteral("F");
            w.STable->AddRow(cells);
        }
        return w;
    }

    // Gives one string for each row found, its fields joined with '|' in the order of the select,
    // so a whole result can be compared with a list of literals.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        const auto found = store().RBData->select(sql);
        // This function returns a value, and GoogleTest's ASSERT macros work only in functions
        // returning void. So the failure is recorded here and the early return below keeps the
        // null result from being used.
        EXPECT_NE(found, nullptr) << sql.toStdString();
        if (!found)
            return out;
        for (found->moveFirst(); !found->eof(); found->moveNext()) {
            QStringList cells;
            for (int c = 0; c < found->columns().size(); ++c)
                cells << found->field(c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The column name is pasted into the SQL as it stands, so it has to be a real column of
    // Students. In SQLite, joining text with a null gives null, so without ifnull a null value
    // would lose the ID as well.
    QStringList students(const char* column)
    {
        return rows(QStringLiteral("Select ID || ':' || ifnull(%1, '<null>') from Students "
                                   "where ID > 0 order by ID")
                        .arg(QLatin1String(column)));
    }
    // Every History row but its time: ID, kind, amount, balance, meal date, à la carte,
    // number, eligibility; and whether its time is the clock's.
    QStringList history()
    {
        // The last field is the result of the comparison, 1 when the time matches. So
        // "100|CS|P1||||0||1" reads: account 100, kind CS, amount P1, three empty fields, number
        // 0, no eligibility, stamped with the clock's time.
        return rows(QStringLiteral("Select HistoryID, Trans, Amount, Balance, MealDate, AlaCarte, "
                                   "TransNumber, Eligibility, TransDate = '2026-03-16 23:59:59' "
                                   "from History order by rowid"));
    }
    // Makes the store refuse a statement on one account.
    void failOn(const QString& when)
    {
        // The argument is the middle of the trigger, such as "before update of Grade on Students
        // when new.ID = 9". The name is fixed, so one such trigger can exist at a time, and a test
        // drops it by that name. The abort undoes the refused statement and hands its error to the
        // caller.
        exec(QStringLiteral("Create Trigger failing %1 begin select raise(abort, 'refused'); end")
                 .arg(when));
    }
    // SQLite answers with the single row "ok" when it finds nothing wrong, and with a row for each
    // problem otherwise.
    QString integrity() { return rows(QStringLiteral("PRAGMA integrity_check")).join(' '); }
    QString backupPath(const QString& name) { return QDir(documentsDir.path()).filePath(name); }
};

// Students 10 and 102 are stored but not listed as students, so they must keep R and f. Student 10
// is the telling one, because a family row with the same number is on the list.
TEST_F(ListsChangesTest, StatusP1ChangesTheListedStudentsWithAHistoryRowEach)
{
    Lists& w = openMixed();
    // A student no longer stored gets no history row.
    QStringList gone(KVB::kListColumns, QString());
    // Marked S below, so the run takes the row for a student and finds out only from the database
    // that there is none.
    gone[0] = QStringLiteral("555");
    gone[14] = QStringLiteral("S");
    w.STable->AddRow(gone);
    // The answer has to be queued before the menu choice, because the question comes up, and the
    // change runs, inside choose().
    prompts->onQuestion(Choice::Default);
    choose(w.BtnSpecial, QStringLiteral("Change Status to P1"));
    // An assertion and not an expectation, since front() of an empty container is undefined.
    ASSERT_EQ(prompts->questions.size(), 1u);
    const Prompt::Question& asked = prompts->questions.front();
    EXPECT_EQ(asked.icon, Prompt::Icon::Caution);
    EXPECT_EQ(asked.message, QStringLiteral("Completing this action will change the status of "
                                            "all students on the list to P1."));
    EXPECT_EQ(asked.defaultCaption, QStringLiteral("Change Status to P1"));
    EXPECT_EQ(asked.alternateCaption, QStringLiteral("Make Backkup First"));
    EXPECT_EQ(asked.cancelCaption, QStringLiteral("-"));

    EXPECT_EQ(students("Status"), QStringList({"9:P1", "10:R", "100:P1", "101:P1", "102:f"}));
    // The rows stand in list order, 100, 9, 101, and not in the ID order of students(). Neither
    // the family rows nor account 555 left one.
    EXPECT_EQ(history(),
              QStringList({"100|CS|P1||||0||1", "9|CS|P1||||0||1", "101|CS|P1||||0||1"}));
    // A finished run empties the list, so the tests that go on to another change search again
    // first.
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(w.BtnSpecial->Caption(), QStringLiteral("Special"));
    // The progress window and the disabled list belong to the run alone: both must be gone once it
    // is over.
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(prompts->messages.isEmpty());
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

TEST_F(ListsChangesTest, TheSpecialButtonShowsTheStartOfTheChangeItRuns)
{
    Lists& w = open();
    // The text is measured in the button's own font, as any other would give a width that says
    // nothing about whether the caption fits.
    const QFontMetrics metrics(w.BtnSpecial->font());
    // The caption while a status run works is wider than the button: its start shows.
    w.BtnSpecial->setCaption(QStringLiteral("Change Status to P1"));
    const QString shown = w.BtnSpecial->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Chan"))) << shown.toStdString();
    // U+2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(metrics.horizontalAdvance(shown), w.BtnSpecial->width());
    w.BtnSpecial->setCaption(QStringLiteral("Special"));
    EXPECT_EQ(w.BtnSpecial->shownText(), QStringLiteral("Special"));
}

TEST_F(ListsChangesTest, CancelOrABackupFirstChangesNothing)
{
    Lists& w = openMixed();
    // One snapshot serves all five ways out tried below: the cancel, two backups from the Special
    // menu, the backup from the delete question and the PIN window. It is compared once, at the
    // end.
    const QStringList before = dump();
    prompts->onQuestion(Choice::Cancel);
    choose(w.BtnSpecial, QStringLiteral("Move Grades Forward"));
    EXPECT_EQ(prompts->questions.back().defaultCaption, QStringLiteral("Advance Grades"));
    EXPECT_TRUE(prompts->questions.back().message.contains(QStringLiteral("the  correct order")));

    // The backup instead of the change; a cancelled save is passed over quietly.
    prompts->onQuestion(Choice::Alternate).onSaveFile(QString());
    choose(w.BtnSpecial, QStringLiteral("Change Status to P1"));
    EXPECT_TRUE(prompts->messages.isEmpty());

    const QString copy = backupPath(QStringLiteral("Backup-a.sqlite"));
    // The three expectations follow one another as the program asks: the question, the file to
    // save to, then the notice that the copy was made.
    prompts->onQuestion(Choice::Alternate)
        .onSaveFile(copy)
        .onMessage(QStringLiteral("BACUP File Created!"));
    choose(w.BtnSpecial, QStringLiteral("Change Class"));
    EXPECT_EQ(prompts->questions.back().alternateCaption, QStringLiteral("Make Backup First"));
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The backup takes the place of the change, so the class picker that "Change Class" would have
    // opened stays shut.
    EXPECT_FALSE(w.BtnClassList->isEnabled());
    EXPECT_EQ(Windows::find<Progress>(), nullptr);

    // The delete question's backup, its file chooser cancelled: nothing more is said.
    prompts->onQuestion(Choice::Alternate).onSaveFile(QString());
    w.BtnDelete->click();
    const Prompt::Question& asked = prompts->questions.back();
    EXPECT_EQ(asked.defaultCaption, QStringLiteral("Delete Records"));
    EXPECT_EQ(asked.message, QStringLiteral("Completing this action will permanently  delete all "
                                            "shown accounts from your program?"));
    EXPECT_TRUE(asked.explanation.contains(QStringLiteral("button. \r\rIf you make")));

    // The PIN generator opens as its own window and, closed, changes nothing.
    prompts->onModal([](QDialog* d) {
        // This runs while the dialog is open. reject() closes it again, so that choose() can
        // return.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("PIN Generator"));
        d->reject();
    });
    choose(w.BtnSpecial, QStringLiteral("Generate Random PINs"));

    EXPECT_EQ(dump(), before);
    EXPECT_EQ(w.STable->ListCount(), 5);
    EXPECT_EQ(w.BtnSpecial->Caption(), QStringLiteral("Special"));
}

TEST_F(ListsChangesTest, ChangeAllGivesTheListedStudentsThePickedClassOrTrack)
{
    // Tracks 1, 3 and 6 are the ones in use, so the picker has three rows. Its second row, index
    // 1, is "3 - South", and what a pick stores is the number 3, not the row or the name.
    app().TrackNo = {0, 1, 0, 1, 0, 0, 1};
    app().Tracks[1] = QStringLiteral("North");
    app().Tracks[3] = QStringLiteral("South");
    app().Tracks[6] = QStringLiteral("West");
    Lists& w = openMixed();
    EXPECT_FALSE(w.BtnClassList->isEnabled());

    // For a class or a track, agreeing to the question changes nothing yet. It opens the picker,
    // and the run starts with the click on BtnChangeClass, which a pick enables.
    prompts->onQuestion(Choice::Default);
    choose(w.BtnSpecial, QStringLiteral("Change Class"));
    EXPECT_TRUE(w.BtnClassList->isEnabled());
    EXPECT_EQ(w.ChangeWhich, QStringLiteral("Class"));
    EXPECT_FALSE(w.BtnChangeClass->isEnabled());
    choose(w.BtnClassList, QStringLiteral("Jones"));
    EXPECT_EQ(w.BtnClassList->Caption(), QStringLiteral("Jones"));
    ASSERT_TRUE(w.BtnChangeClass->isEnabled());
    prompts->onMessage(QStringLiteral("The class has been change."));
    w.BtnChangeClass->click();
    EXPECT_EQ(students("Teacher"),
              QStringList({"9:Jones", "10:Smith", "100:Jones", "101:Jones", "102:O'Neil"}));
    // The kind is CT here and the amount field carries the new class, as it carries the new status
    // in a CS row.
    EXPECT_EQ(history(),
              QStringList({"100|CT|Jones||||0||1", "9|CT|Jones||||0||1", "101|CT|Jones||||0||1"}));
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_FALSE(w.BtnClassList->isEnabled());
    EXPECT_FALSE(w.BtnChangeClass->isEnabled());
    EXPECT_EQ(w.BtnClassList->Caption(), QStringLiteral("Class List"));

    // The track picker offers the tracks in use; the track change writes no history.
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    // The list now comes straight from the search, so students 10 and 102 are on it too and all
    // five get the track.
    prompts->onQuestion(Choice::Default);
    choose(w.BtnSpecial, QStringLiteral("Change Track"));
    EXPECT_EQ(w.BtnClassList->Caption(), QStringLiteral("Choose A Track"));
    ASSERT_EQ(w.BtnClassList->RowCount(), 3);
    EXPECT_EQ(w.BtnClassList->RowText(1), QStringLiteral("3 - South"));
    EXPECT_FALSE(w.BtnPrintReport->isVisible());
    // "Change Track" also opens the class column for typing; the cell edit tests below choose it
    // for that reason.
    EXPECT_EQ(w.STable->columnType(4), SortableListbox::TypeEditable);
    choose(w.BtnClassList, QStringLiteral("3 - South"));
    w.BtnChangeClass->click();
    EXPECT_EQ(students("Track"), QStringList({"9:3", "10:3", "100:3", "101:3", "102:3"}));
    EXPECT_EQ(QZM::Track, QStringLiteral("3"));
    // Still the three rows of the class change above.
    EXPECT_EQ(history().size(), 3);

    // Nothing picked: no change and the list stays.
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    prompts->onQuestion(Choice::Default);
    choose(w.BtnSpecial, QStringLiteral("Change Track"));
    // Enabled by hand, since no pick has done it, to reach the click with nothing chosen.
    w.BtnChangeClass->setEnabled(true);
    w.BtnChangeClass->click();
    // The picker still showed its prompt, and that text is what the track variable holds. The full
    // list in the next check tells this case from a finished run, which would have emptied it.
    EXPECT_EQ(QZM::Track, QStringLiteral("Choose A Track"));
    EXPECT_EQ(w.STable->ListCount(), 5);
    EXPECT_EQ(w.BtnClassList->Caption(), QStringLiteral("Class List"));

    // Reset brings the report controls back and the class column is plain again.
    w.BevelButton2->click();
    EXPECT_TRUE(w.BtnPrintReport->isVisible());
    EXPECT_EQ(w.STable->columnType(4), SortableListbox::TypeDefault);
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

TEST_F(ListsChangesTest, AClassChangeOfNoStudentSaysSo)
{
    // Only families are listed here, so the run starts but has no account to work on. Unlike a
    // click with nothing picked, it still ends by emptying the list.
    Lists& w = open();
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    prompts->onQuestion(Choice::Default);
    choose(w.BtnSpecial, QStringLiteral("Change Class"));
    choose(w.BtnClassList, QStringLiteral("Smith"));
    const QStringList before = dump();
    prompts->onMessage(QStringLiteral("No class was changed: the list held no student account "
                                      "that could be changed."));
    w.BtnChangeClass->click();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(w.STable->ListCount(), 0);
}

TEST_F(ListsChangesTest, TheClassCellTakesAClassNumber)
{
    Lists& w = openMixed();
    prompts->onQuestion(Choice::Default);
    // Chosen only to make column 4 editable; no track is picked in this test.
    choose(w.BtnSpecial, QStringLiteral("Change Track"));
    struct Case {
        int row; // 0 to 2 students 100, 9, 101; 3 the family row 10
        const char* typed;
        const char* cell;   // what the cell shows afterwards
        const char* stored; // the student's teacher afterwards
        bool said;
    };
    // The cases run in order on the same list, so each starts from the cell the last one left. A
    // typed number loses its fraction: 2.9 counts as 2 and gives Smith, 0.5 counts as 0 and stays
    // as typed with nothing stored. "3 rd" counts as 3, Jones. 4 and -1 name no class, so a
    // message comes and the cell goes back to the "Jones" typed before, while the stored class is
    // still "Smith ".
    const Case cases[] = {
        {0, "2", "Smith", "Smith", false},      {1, "2.9", "Smith", "Smith", false},
        {2, "0", "0", "Smith ", false},         {2, "0.5", "0.5", "Smith ", false},
        {2, "Jones", "Jones", "Smith ", false}, {3, "2", "2", "Smith", false},
        {2, "4", "Jones", "Smith ", true},      {2, "-1", "Jones", "Smith ", true},
        {2, "3 rd", "Jones", "Jones", false},
    };
    qint64 written = 0;
    for (const Case& c : cases) {
        w.STable->EditCell(c.row, 4);
        // The table puts its editor into the viewport as a child, and only while a cell is being
        // edited.
        auto* editor = w.STable->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << c.typed;
        editor->setText(QLatin1String(c.typed));
        if (c.said)
            prompts->onMessage();
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits and goes
        QApplication::processEvents(); // the list acts on the edit
        settle();
        EXPECT_EQ(w.STable->Cell(c.row, 4), QLatin1String(c.cell)) << c.typed;
        // Row 3 is the family row 10. The student of that number is looked up to show that typing
        // there did not reach him.
        const QString id = c.row == 3 ? QStringLiteral("10") : w.STable->Cell(c.row, 0);
        EXPECT_EQ(rows(QStringLiteral("Select Teacher from Students where ID = ") + id),
                  QStringList{QLatin1String(c.stored)})
            << c.typed;
        // Counts the edits in which a class name took the place of the typed text: 2, 2.9 and "3
        // rd", three in all, matching the three history rows. Refused numbers also change the
        // cell, so they are left out by the flag.
        written += !c.said && QLatin1String(c.cell) != QLatin1String(c.typed);
    }
    EXPECT_EQ(history(),
              QStringList({"100|CT|Smith||||0||1", "9|CT|Smith||||0||1", "101|CT|Jones||||0||1"}));
    EXPECT_EQ(written, 3);
    // Nothing left over means that each message expected above did come.
    EXPECT_EQ(prompts->pending(), 0);
}

// Shows each message as the program does, in a real modal box with its own event loop, and
// answers it from there once the box has taken the focus from the window.
class ModalMessages : public ScriptedResponder {
public:
    void message(const QString& text, Prompt::Icon icon) override
    {
        // The scripted part comes first: it checks the text against the queue and keeps it in
        // messages, which the test counts.
        ScriptedResponder::message(text, icon);
        QTimer answer;
        int waited = 0;
        // The box is closed once it is the active window. Where the platform does not activate it,
        // the count lets it go after more than 50 ticks, so the test cannot hang.
        QObject::connect(&answer, &QTimer::timeout, &answer, [&waited] {
            QWidget* box = QApplication::activeModalWidget();
            if (box && (QApplication::activeWindow() == box || ++waited > 50))
                box->close();
        });
        // Started before the call below, which blocks until the box closes. With an interval of 0
        // the timer fires on each pass of the box's own event loop.
        answer.start(0);
        Prompt::DialogResponder().message(text, icon);
    }
};

TEST_F(ListsChangesTest, AClassNumberWithNoClassSaysSoOnceAndTheListGoesOn)
{
    Lists& w = openMixed();
    prompts->onQuestion(Choice::Default);
    choose(w.BtnSpecial, QStringLiteral("Change Track"));
    // The window and the editor need the focus first, so that the message box really takes it from
    // them while the edit is being handled.
    w.activateWindow();
    // The question above was answered by prompts; from here on the messages are expected on modal.
    ModalMessages modal;
    const auto type = [&w](int row, const char* text) {
        w.STable->EditCell(row, 4);
        auto* editor = w.STable->viewport()->findChild<QLineEdit*>();
        // Inside a lambda this leaves only the lambda, so the test itself runs on after a failure.
        ASSERT_NE(editor, nullptr) << text;
        editor->setFocus();
        editor->setText(QLatin1String(text));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits and goes
        QApplication::processEvents(); // the list acts on the edit
        settle();
    };
    modal.onMessage(QStringLiteral("There is no class number 9. Type the number of a class from "
                                   "1 to 3."));
    type(0, "9");
    // One message, although the editor also loses the focus when the box opens: that must not
    // submit the same number a second time.
    EXPECT_EQ(modal.messages.size(), 1);
    // Student 100's class from before the edit is back in the cell.
    EXPECT_EQ(w.STable->Cell(0, 4), QStringLiteral("O'Neil"));
    EXPECT_EQ(w.STable->viewport()->findChild<QLineEdit*>(), nullptr);
    // The next edit works as ever.
    type(1, "3");
    EXPECT_EQ(w.STable->Cell(1, 4), QStringLiteral("Jones"));
    EXPECT_EQ(rows(QStringLiteral("Select Teacher from Students where ID = 9")),
              QStringList{QStringLiteral("Jones")});
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(ListsChangesTest, GradesMoveToTheNextGradeOfTheGradeList)
{
    exec(QStringLiteral("Update Students set Grade = 'k' where ID = 100"));
    exec(QStringLiteral("Update Students set Grade = '2' where ID = 9"));
    exec(QStringLiteral("Update Students set Grade = '1 ' where ID = 101"));
    exec(QStringLiteral("Update Students set Grade = '1' where ID = 102"));
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    // Row 1 is Baker, as the search lists 100, 10, 9, 101, 102. His grade therefore has to stay 1.
    w.STable->setCell(1, 14, QStringLiteral("F")); // Baker's row as a family row
    prompts->onQuestion(Choice::Default);
    choose(w.BtnSpecial, QStringLiteral("Move Grades Forward"));
    // "k" is "K" in another case; the last grade leaves the list; "1 " is no grade name.
    EXPECT_EQ(students("Grade"), QStringList({"9:", "10:1", "100:1", "101:1 ", "102:2"}));
    // A grade advance leaves no history rows, unlike a change of status or class.
    EXPECT_EQ(history(), QStringList());
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
}

// The office's first grade list, made in Preferences and advanced at once, without a restart.
TEST_F(ListsChangesTest, GradesAdvanceByTheGradeListPreferencesJustSaved)
{
    // Takes away the grades that SetUp put in, leaving the classes.
    exec(QStringLiteral("Delete from Prefs where PNumber in ('700', '701', '702')"));
    exec(QStringLiteral("Update Students set Grade = '1' where ID = 9"));
    store().PerfsMassLoad(); // the data file as the program opened it: no grades
    store().PrefsReadTeachers();
    SettingsWindows::provide();
    About::instance()->PreferencesBtn->click();
    PrefsWnd* prefs = Windows::find<PrefsWnd>();
    ASSERT_NE(prefs, nullptr);
    prefs->BtnGenerateGrades->click();
    ASSERT_EQ(prefs->GradeList->rows(), QStringList({"", "", "1", "K"}));
    prefs->EFGrade->setText(QStringLiteral("2"));
    prefs->EFGrade->setFocus();
    // Return in the field adds the grade to the end of the list, which then runs 1, K, 2 after its
    // two blank rows.
    QTest::keyClick(prefs->EFGrade, Qt::Key_Return);
    // The pointer turns null when the window is destroyed, which shows that it is really gone and
    // not just hidden.
    QPointer<PrefsWnd> closing(prefs);
    prefs->close();
    // Delivers the pending deletion now, without waiting for the program's event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closing.isNull());

    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    prompts->onQuestion(Choice::Default);
    choose(w.BtnSpecial, QStringLiteral("Move Grades Forward"));
    // The order of the list decides, not what the names suggest: with 1, K, 2 student 9 goes from
    // 1 to K, and 102 from K to 2.
    EXPECT_EQ(students("Grade"), QStringList({"9:K", "10:K", "100:2", "101:", "102:2"}));
    EXPECT_TRUE(prompts->messages.isEmpty());

    // A run that changes nothing says so.
    exec(QStringLiteral("Update Students set Grade = '7'"));
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    prompts->onQuestion(Choice::Default)
        .onMessage(QStringLiteral("No grade was advanced: no student on the list has a grade of "
                                  "the grade list in Preferences."));
    choose(w.BtnSpecial, QStringLiteral("Move Grades Forward"));
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(prompts->pending(), 0);
}

TEST_F(ListsChangesTest, DeletionRemovesEachListedStudentWhole)
{
    // Each of the three accounts gets a history row, so the checks can tell whose rows went with
    // the student and whose stayed.
    exec(QStringLiteral("Insert into History (HistoryID, Trans, Amount) values (10, 'D', '5.00'), "
                        "(9, 'L', '-2.50'), (101, 'L', '-2.50')"));
    exec(QStringLiteral("Insert into Pictures (PictureID) values (9)"));
    exec(QStringLiteral("Insert into Meal (MealAmt, MealID, MealName, MealTrans, MealType) "
                        "values ('Meal', '101', 'Diaz', 1, 'L')"));
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    // Baker (10) is listed as a family row: the family number must not delete the student.
    w.STable->setCell(1, 14, QStringLiteral("F"));
    prompts->onQuestion(Choice::Default).onMessage();
    w.BtnDelete->click();
    // Diaz has a lunch not posted yet: kept, listed, and said.
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("1 listed student was not deleted: it has meal or deposit entries")));
    EXPECT_EQ(students("ID"), QStringList({"10:10", "101:101"}));
    // Cole's row is gone with him; those of Baker and Diaz, who were not deleted, remain.
    EXPECT_EQ(rows(QStringLiteral("Select HistoryID from History order by rowid")),
              QStringList({"10", "101"}));
    EXPECT_EQ(rows(QStringLiteral("Select count(*) from Pictures")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("Select MealID from Meal")), QStringList{"101"});
    // Only the refused account is left. Baker's row went too, although nothing of his was deleted.
    EXPECT_EQ(ids(w), QStringList{"101"});
    // Cole (9) left the Bakers' member list; Baker (10) was not deleted and stays in it.
    EXPECT_EQ(rows(QStringLiteral("Select Students from Families where FamilyID = 7")),
              QStringList{"1:10:"});
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(integrity(), QStringLiteral("ok"));

    // A family list is refused after the question.
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    // Kept to show that a refusal leaves the list as it was, where a finished run would shorten
    // it.
    const qint64 families = w.STable->ListCount();
    const QStringList before = dump();
    prompts->onQuestion(Choice::Default)
        .onMessage(QStringLiteral("You are unable to delete families in this manner. You will "
                                  "need to delete them one at a time. If you would like help "
                                  "clearing the family table, contact Ostrel for help."));
    w.BtnDelete->click();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(w.STable->ListCount(), families);
}

// A run that fails at an account stops there: each account is whole, the count is said, the
// list keeps the accounts not changed, and running again changes no one twice.
struct FailingRun {
    const char* item;      // Special menu row, or "Delete"
    const char* trigger;   // refuses the third listed student, Cole (9)
    const char* column;    // of Students
    QStringList afterStop; // that column after the stopped run
    // The same column after the trigger is dropped and the change is run again on the rows still
    // listed.
    QStringList afterRerun;
};

// Passes every prompt on to the scripted one, first looking at the window that asked.
class Peeking : public Prompt::Responder {
public:
    // install() puts this object in charge and gives back the responder it replaced, which the
    // destructor puts back. Objects of this class therefore have to go in the reverse order of
    // their making.
    Peeking(Prompt::Responder& inner, std::function<void()> look)
        : m_inner(inner), m_look(std::move(look)), m_previous(Prompt::install(this))
    {}
    ~Peeking() override { Prompt::install(m_previous); }
    void message(const QString& text, Prompt::Icon icon) override
    {
        // Looks before passing the message on, so at a moment when the run is still waiting for
        // its answer.
        m_look();
        m_inner.message(text, icon);
    }
    Choice question(const Prompt::Question& q) override { return m_inner.question(q); }
    QString saveFile(const Prompt::FileRequest& r) override { return m_inner.saveFile(r); }
    QString openFile(const Prompt::FileRequest& r) override { return m_inner.openFile(r); }
    QString chooseFolder(const Prompt::FileRequest& r) override { return m_inner.chooseFolder(r); }
    bool pageSetup(QPrinter* printer) override { return m_inner.pageSetup(printer); }
    bool printDialog(QPrinter* printer) override { return m_inner.printDialog(printer); }
    void beep() override { m_inner.beep(); }
    void openUrl(const QUrl& url) override { m_inner.openUrl(url); }
    void quit(int exitCode) override { m_inner.quit(exitCode); }
    int runModal(QDialog* dialog) override { return m_inner.runModal(dialog); }

private:
    // Only a reference, so the inner responder has to outlive this object.
    Prompt::Responder& m_inner;
    std::function<void()> m_look;
    Prompt::Responder* m_previous;
};

// Holds the one scenario that the three changes below share: stop at the third account, look at
// what is left, clear the obstacle and run again.
class ListsFailingRunTest : public ListsChangesTest {
protected:
    void check(const FailingRun& c)
    {
        exec(QStringLiteral("Update Students set Grade = 'K' where ID = 100"));
        exec(QStringLiteral("Update Students set Grade = '1' where ID = 9"));
        // A delete trigger on History fires only for rows that exist, so the deletion case needs
        // one for account 9. It has to go in before failOn(), because the status case refuses this
        // very insert.
        exec(QStringLiteral("Insert into History (HistoryID, Trans) values (9, 'L')"));
        Lists& w = open();
        choose(w.BtnStudentSearch, QStringLiteral("Show All Students")); // 100 10 9 101 102
        failOn(QLatin1String(c.trigger));
        const bool deleting = QLatin1String(c.item) == QLatin1String("Delete");
        // Starts the change and agrees to its question; the argument is the number of messages it
        // is expected to show.
        const auto run = [&](int messages) {
            prompts->onQuestion(Choice::Default);
            for (int i = 0; i < messages; ++i)
                prompts->onMessage();
            if (deleting)
                w.BtnDelete->click();
            else
                choose(w.BtnSpecial, QLatin1String(c.item));
        };
        // The store's own report of the refused statement, then where the run stopped. While
        // the run holds the list, the window takes no clicks and does not close.
        std::vector<bool> still;
        {
            // close() returns false when the window refuses. It is tried only while the window is
            // disabled, and one result is kept for each message.
            Peeking peek(*prompts, [&] { still.push_back(!w.isEnabled() && !w.close()); });
            // The block ends here so that Peeking is gone, and prompts answers directly again,
            // before the second run.
            run(2);
        }
        EXPECT_EQ(still, std::vector<bool>({true, true}));
        ASSERT_EQ(prompts->messages.size(), 2);
        EXPECT_TRUE(prompts->messages.last().startsWith(
            QStringLiteral("The run stopped at account 9: 2 listed accounts were ")))
            << prompts->messages.last().toStdString();
        EXPECT_EQ(students(c.column), c.afterStop);
        // Accounts 100 and 10 were done and have left the list. Account 9, where it stopped, and
        // the two not reached are still there for the next run.
        EXPECT_EQ(ids(w), QStringList({"9", "101", "102"}));
        EXPECT_EQ(integrity(), QStringLiteral("ok"));
        EXPECT_TRUE(w.isEnabled());

        exec(QStringLiteral("Drop Trigger failing"));
        // The messages add up over the test, so the two from the stopped run must go before the
        // second is checked.
        prompts->messages.clear();
        run(0);
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(' ').toStdString();
        EXPECT_EQ(students(c.column), c.afterRerun);
        EXPECT_EQ(w.STable->ListCount(), 0);
    }
};

TEST_F(ListsFailingRunTest, StatusChange)
{
    // Only the history insert is refused, yet 9 keeps its R2: the status and its history row go in
    // together or not at all. The cast lets the comparison hold whether the ID is stored as a
    // number or as text.
    check({"Change Status to P1",
           "before insert on History when cast(new.HistoryID as text) = '9'",
           "Status",
           {"9:R2", "10:P1", "100:P1", "101:P1", "102:f"},
           {"9:P1", "10:P1", "100:P1", "101:P1", "102:P1"}});
    // One status row per student: the refused one was undone with its change.
    EXPECT_EQ(rows(QStringLiteral("Select HistoryID from History where Trans = 'CS' order by "
                                  "rowid")),
              QStringList({"100", "10", "9", "101", "102"}));
}

TEST_F(ListsFailingRunTest, GradeAdvance)
{
    // The case where a repeated change would show: 100 went from K to 1 and 10 from 1 to 2 in the
    // stopped run, and both still stand there after the second.
    check({"Move Grades Forward",
           "before update of Grade on Students when new.ID = 9",
           "Grade",
           {"9:1", "10:2", "100:1", "101:", "102:K"},
           {"9:2", "10:2", "100:1", "101:", "102:1"}});
}

TEST_F(ListsFailingRunTest, Deletion)
{
    // Refusing one history row of account 9 is enough to keep the whole student, who is still
    // stored after the stop.
    check({"Delete",
           "before delete on History when cast(old.HistoryID as text) = '9'",
           "ID",
           {"9:9", "101:101", "102:102"},
           {}});
    // The member list starts with its count: it read "1:10:" in the deletion test above, where
    // Baker stayed, and is a bare 0 once both members are gone.
    EXPECT_EQ(rows(QStringLiteral("Select Students from Families where FamilyID = 7")),
              QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("Select count(*) from History")), QStringList{"0"});
}

TEST_F(ListsChangesTest, PhonePinsTakeTheLastFourCharacters)
{
    // The last four characters are taken as they are, not the last four digits: "x.1a " gives ".1a
    // " with its trailing space. Baker's "12 " has only three characters, and his PIN reads 0
    // afterwards.
    exec(QStringLiteral("Update Students set Phone = '555-0109' where ID = 9"));
    exec(QStringLiteral("Update Students set Phone = '12 ' where ID = 10"));
    exec(QStringLiteral("Update Students set Phone = 'x.1a ' where ID = 101"));
    exec(QStringLiteral("Update Families set Phone = '(518) 555-7777' where FamilyID = 7"));
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    const QStringList before = dump();
    prompts->onQuestion(Choice::Cancel);
    w.PhoneToPin();
    EXPECT_EQ(prompts->questions.back().defaultCaption, QStringLiteral("Change PINs"));
    // This question offers no backup, unlike those of the Special menu and of the delete button.
    EXPECT_TRUE(prompts->questions.back().alternateCaption.isEmpty());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(w.STable->ListCount(), 5);

    prompts->onQuestion(Choice::Default);
    w.PhoneToPin();
    EXPECT_EQ(students("PIN"), QStringList({"9:0109", "10:0", "100:0100", "101:.1a ", "102:5555"}));
    EXPECT_EQ(w.STable->ListCount(), 0);

    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    prompts->onQuestion(Choice::Default);
    w.PhoneToPin();
    EXPECT_EQ(rows(QStringLiteral("Select FamilyPIN from Families where FamilyID = 7")),
              QStringList{"7777"});
    // The family run writes the family's own PIN and leaves that of its member Cole as the first
    // run set it.
    EXPECT_EQ(students("PIN").at(0), QStringLiteral("9:0109"));
}

} // namespace
