// The Account Manager's list side: the name search key by key, the filters and their prefix
// matching, the marking of free and reduced students whose application does not back them,
// opening a listed account, the status and track names, the hand-offs and the printed sheet.

#include "DataFixture.h"

#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/RecordingGraphics.h"
#include "mail/EmailWizard.h"
#include "mail/MailWindows.h"

#include <QAction>
#include <QHeaderView>
#include <QPainter>

namespace {

class DataListTest : public DataFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need its data file.
        DataFixture::SetUp();
        // The names are chosen to overlap: Smith and smalls share "sm" in different case, and
        // O'Neil's first name Smitty begins the same way, so a search of the wrong column gives a
        // different list.
        student(1, QStringLiteral("Smith"), QStringLiteral("Ann"), QStringLiteral("F"));
        student(2, QStringLiteral("smalls"), QStringLiteral("Sam"), QStringLiteral("R"));
        student(3, QStringLiteral("O'Neil"), QStringLiteral("Smitty"), QStringLiteral("R2"));
        student(4, QStringLiteral("Moss"), QStringLiteral("Ola"), QStringLiteral("AG"));
        student(5, QStringLiteral("100%"), QStringLiteral("Odd"), QStringLiteral("A"));
        // Gives grades 1, 10, 12, 2, 2 and tracks 1, 2, 3, 0, 1 to IDs 1 to 5. Grade 1 is thereby
        // a prefix of two others, and student 4 alone is on track 0.
        exec(QStringLiteral("UPDATE Students SET Grade = CASE ID WHEN 1 THEN '1' WHEN 2 THEN "
                            "'10' WHEN 3 THEN '12' ELSE '2' END, Track = ID % 4"));
        // The lock adds a row of its own, which is why an emptied search counts 6 rows while the
        // full listings count 5. It is taken after the update, so that statement does not touch
        // it.
        holdPostingLock();
    }
    // Takes the list by value and sorts the copy as text, so "10" comes before "9". It serves the
    // checks where only the set of students matters, not their order.
    static QStringList sorted(QStringList ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Stores one application for a student. A student may have several in one year, told apart by
    // their dates, which are written year first so that text order is date order.
    void application(qint64 id, const QString& year, const QString& date, const QString& status)
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationYear, "
                            "ApplicationDate, ApplicationStatus) VALUES (?, ?, ?, ?)"),
             {QString::number(id), year, date, status});
    }
    // Collects the IDs, in list order, of the rows whose tag is "X"; column 0 of the list holds
    // the ID.
    static QStringList marked(Data* w)
    {
        QStringList ids;
        for (int row = 0; row < w->ListAccounts->ListCount(); ++row) {
            if (w->ListAccounts->RowTag(row).toString() == "X")
                ids << w->ListAccounts->Cell(row, 0);
        }
        return ids;
    }
};

TEST_F(DataListTest, TheNameSearchListsKeyByKey)
{
    Data* w = open();
    press(w->FindName, Qt::Key_S);
    EXPECT_EQ(sorted(listed(w)), QStringList({"1", "2"}));
    press(w->FindName, Qt::Key_M);
    EXPECT_EQ(w->FindName->text(), QStringLiteral("sm"));
    EXPECT_EQ(w->FindName->selectedText(), QStringLiteral("sm"));
    EXPECT_EQ(w->View->text(), QStringLiteral("2 Records Showing"));
    // The text is fully selected at this point, and in a plain line edit the next key would
    // replace it. Here the key must extend the search to "smi", which leaves Smith alone; a search
    // for "i" would find no last name.
    typeInto(w->FindName, QStringLiteral("i"));
    EXPECT_EQ(listed(w), QStringList({"1"}));

    // Backspace empties the search and lists every row, the posting lock's too.
    press(w->FindName, Qt::Key_Backspace);
    EXPECT_TRUE(w->FindName->text().isEmpty());
    EXPECT_EQ(listed(w).size(), 6);

    // An apostrophe, and a "%" that matches only itself.
    typeInto(w->FindName, QStringLiteral("o'"));
    // The apostrophe is part of the searched text and has to reach the query as data, not end a
    // quoted string there.
    EXPECT_EQ(listed(w), QStringList({"3"}));
    press(w->FindName, Qt::Key_Backspace);
    typeInto(w->FindName, QStringLiteral("100%"));
    EXPECT_EQ(listed(w), QStringList({"5"}));

    // Tab empties the field and leaves the list, and the keyboard goes on (Shift+Tab back);
    // Return and arrows type nothing.
    press(w->FindName, Qt::Key_Tab);
    EXPECT_TRUE(w->FindName->text().isEmpty());
    EXPECT_FALSE(w->FindName->hasFocus());
    QWidget* next = QApplication::focusWidget();
    // The Shift+Tab has to go to whichever widget took the focus, so the test stops here if there
    // is none.
    ASSERT_NE(next, nullptr);
    press(next, Qt::Key_Backtab);
    EXPECT_TRUE(w->FindName->hasFocus());
    EXPECT_EQ(listed(w), QStringList({"5"}));
    press(w->FindName, Qt::Key_Left);
    press(w->FindName, Qt::Key_Return);
    EXPECT_TRUE(w->FindName->text().isEmpty());

    // The column switch lists the school and the next key searches first names.
    w->Srch->click();
    EXPECT_EQ(w->Srch->text(), QStringLiteral("First"));
    // Switching the column lists the five students without the posting lock's row, unlike
    // Backspace, which showed six.
    EXPECT_EQ(listed(w).size(), 5);
    typeInto(w->FindName, QStringLiteral("sm"));
    // Only O'Neil's first name, Smitty, begins with "sm"; Smith and smalls would be listed if last
    // names were still searched.
    EXPECT_EQ(listed(w), QStringList({"3"}));
    w->Srch->click();
    EXPECT_EQ(w->Srch->text(), QStringLiteral("Last"));

    // Case is ignored for every letter, accented ones too.
    student(6, QStringLiteral("Åberg"), QStringLiteral("Zoë"), QStringLiteral("F"));
    typeInto(w->FindName, QStringLiteral("åb"));
    // Student 6 was stored after the window opened, so the search has to read the table again
    // rather than filter rows loaded earlier.
    EXPECT_EQ(listed(w), QStringList({"6"}));

    // From the keyboard alone: Down goes into the list, Return opens the student there.
    press(w->FindName, Qt::Key_Down);
    EXPECT_TRUE(w->ListAccounts->hasFocus());
    press(w->ListAccounts, Qt::Key_Return);
    EXPECT_EQ(app().ID, QStringLiteral("6"));
    EXPECT_EQ(w->Last->text(), QStringLiteral("Åberg"));
}

// The students a key finds run by last name without regard to case, in the direction the
// last name's heading shows.
TEST_F(DataListTest, TheNameSearchKeepsTheLastNameHeadingsDirection)
{
    Data* w = open();
    student(7, QStringLiteral("SMALL"), QStringLiteral("Bo"), QStringLiteral("F"));
    typeInto(w->FindName, QStringLiteral("s"));
    // Without case the order is small, smalls, smith, hence 7, 2, 1. An order by character code
    // would put Smith before smalls and give 7, 1, 2.
    EXPECT_EQ(listed(w), QStringList({"7", "2", "1"}));
    // The direction is changed between two searches, so the second one shows whether a fresh
    // listing keeps the heading's order or falls back to ascending.
    w->ListAccounts->header()->setSortIndicator(1, Qt::DescendingOrder);
    press(w->FindName, Qt::Key_Backspace);
    typeInto(w->FindName, QStringLiteral("s"));
    EXPECT_EQ(listed(w), QStringList({"1", "2", "7"}));
    EXPECT_EQ(w->ListAccounts->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(w->View->text(), QStringLiteral("3 Records Showing"));
}

TEST_F(DataListTest, FiltersArePrefixTests)
{
    // The preference values and track names go in before the window opens, since its menus are
    // checked right after opening.
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('500', 'Room'), "
                        "('501', 'Room 4'), ('700', '1'), ('701', '2')"));
    store().PerfsMassLoad();
    app().Tracks[1] = QStringLiteral("North");
    app().Tracks[3] = QStringLiteral("South");
    Data* w = open();
    // The rows are track 0 and the two named tracks. A row's position is therefore not its track
    // number: row 2 is track 3.
    EXPECT_EQ(w->BevelButton5->RowCount(), 3);
    EXPECT_EQ(w->BevelButton5->RowText(2), QStringLiteral("3-South"));
    // "Room 12" does not begin with "Room 4", so student 4 drops out of the class listing below
    // while the other four stay.
    exec(QStringLiteral("UPDATE Students SET Teacher = 'Room 12' WHERE ID = 4"));
    struct Case {
        // A pointer to member lets the table name a menu without a window; the loop binds it to
        // the open one.
        MenuButton* Data::*menu;
        int item;
        QStringList ids;
    } const cases[] = {
        {&Data::ShowStatus, 0, {"1"}},          // Free
        {&Data::ShowStatus, 1, {"2", "3"}},     // Reduced lists R2 too
        {&Data::ShowStatus, 2, {"3"}},          // Reduced 2
        {&Data::ShowStatus, 6, {"4", "5"}},     // Adult lists AG too
        {&Data::ShowStatus, 7, {}},             // X-ed Out
        {&Data::ShowGrade, 0, {"1", "2", "3"}}, // grade 1 lists 10 to 12
        {&Data::ShowClass, 1, {"1", "2", "3", "5"}},
        {&Data::BevelButton5, 0, {"4"}}, // Track 0
        {&Data::BevelButton5, 2, {"3"}}, // 3-South
    };
    for (const Case& c : cases) {
        MenuButton* menu = w->*c.menu;
        SCOPED_TRACE(menu->objectName().toStdString() + " " + std::to_string(c.item));
        menu->Choose(c.item);
        EXPECT_EQ(sorted(listed(w)), c.ids);
    }
    w->ShowAll->click();
    EXPECT_EQ(w->View->text(), QStringLiteral("5 Records Showing"));
}

// A student is marked when the latest application of the current school year does not back the
// listed status. The year turns on 1 July, so the same rows give different marks on two
// neighbouring days.
TEST_F(DataListTest, UnbackedFreeAndReducedStudentsAreMarkedByTheSchoolYear)
{
    student(6, QStringLiteral("Reed"), QStringLiteral("Al"), QStringLiteral("F"));
    student(7, QStringLiteral("Reed"), QStringLiteral("Bo"), QStringLiteral("F"));
    // On 30 June 2026 the year is 2025-2026: student 1 is backed by this F, 6 has a later R and 7
    // has nothing for that year, so 6 and 7 are marked. A day later only 7's application counts,
    // so 1 and 6 are marked.
    application(1, QStringLiteral("2025-2026"), QStringLiteral("2025-09-01"), QStringLiteral("F"));
    application(6, QStringLiteral("2025-2026"), QStringLiteral("2025-09-01"), QStringLiteral("F"));
    application(6, QStringLiteral("2025-2026"), QStringLiteral("2025-10-01"), QStringLiteral("R"));
    application(7, QStringLiteral("2026-2027"), QStringLiteral("2026-07-01"), QStringLiteral("F"));
    application(2, QStringLiteral("2025-2026"), QStringLiteral("2025-09-01"), QStringLiteral("R"));
    struct Case {
        const char* day;
        int item;
        QStringList marked;
    } const cases[] = {
        {"2026-06-30", 0, {"6", "7"}}, // 6's latest is R; 7's is next year's
        {"2026-07-01", 0, {"1", "6"}},
        {"2026-06-30", 1, {"3"}}, // R2 is tested against R
        {"2026-06-30", 3, {}},    // Pay 1 never marks
    };
    Data* w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + std::to_string(c.item));
        const QDate day = QDate::fromString(QLatin1String(c.day), Qt::ISODate);
        // The clock is set before the menu choice because the marks are worked out while the list
        // is being filled. The lambda holds its own copy of the day.
        Dates::setClock([day] { return QDateTime(day, QTime(9, 0)); });
        w->ShowStatus->Choose(c.item);
        EXPECT_EQ(sorted(marked(w)), c.marked);
    }
    Dates::setClock({});

    // Marks stay with their students through the ID heading's sort, 9 before 10.
    student(10, QStringLiteral("Abel"), QStringLiteral("Cy"), QStringLiteral("F"));
    student(9, QStringLiteral("Zane"), QStringLiteral("Di"), QStringLiteral("F"));
    Dates::setClock([] { return QDateTime(QDate(2026, 6, 30), QTime(9, 0)); });
    // Lists the Free students again to take in 9 and 10. Neither has an application, so the marked
    // set is now 6, 7, 9 and 10, with 1 unmarked.
    w->ShowStatus->Choose(0);
    Dates::setClock({});
    const QStringList before = sorted(marked(w));
    for (int click = 0; click < 2; ++click)
        w->ListAccounts->header()->sectionClicked(0);
    // After two clicks the order is ascending by number; as text it would run 1, 10, 6, 7, 9. The
    // marks are compared as a set because the rows have moved.
    EXPECT_EQ(listed(w), QStringList({"1", "6", "7", "9", "10"}));
    EXPECT_EQ(sorted(marked(w)), before);

    // A marked row is painted dark red, an unmarked one as the list paints it.
    QImage picture(10, 10, QImage::Format_RGB32);
    QPainter painter(&picture);
    // The row is looked up by ID since sorting has moved it. The handler returns true when it
    // painted the text itself and false to leave the cell to the list, as for student 1 in row 0.
    const int markedRow = int(listed(w).indexOf(QStringLiteral("9")));
    EXPECT_TRUE(w->ListAccounts_CellTextPaint(&painter, markedRow, 1, QRect(0, 0, 10, 10),
                                              QStringLiteral("Zane")));
    EXPECT_FALSE(w->ListAccounts_CellTextPaint(&painter, 0, 1, QRect(0, 0, 10, 10),
                                               QStringLiteral("Smith")));
    // The next listing drops every mark.
    w->ShowAll->click();
    EXPECT_TRUE(marked(w).isEmpty());
}

TEST_F(DataListTest, ADoubleClickOpensTheAccountWithItsNames)
{
    app().Tracks[1] = QStringLiteral("North");
    exec(QStringLiteral("UPDATE Students SET FamilyID = 4 WHERE ID = 1"));
    Data* w = open();
    // Narrows the list to Smith, so the opened student is in row 0. Opening empties the search
    // field but must leave this one-row list as it is.
    typeInto(w->FindName, QStringLiteral("smi"));
    ASSERT_TRUE(openAccount(w, QStringLiteral("1")));
    EXPECT_EQ(w->Mode->text(), QStringLiteral("Browse Mode"));
    EXPECT_EQ(w->StaticStatus->text(), QStringLiteral("Free"));
    EXPECT_EQ(w->StaticTrack->text(), QStringLiteral("North"));
    EXPECT_TRUE(w->FindName->text().isEmpty());
    EXPECT_EQ(listed(w), QStringList({"1"}));
    EXPECT_EQ(w->ClickedRow, 0);
    // A family ID naming no family shows no balance.
    EXPECT_TRUE(w->FamBal->text().isEmpty());

    // Below the rows with none selected: a beep, browse mode, an empty form.
    w->ListAccounts->clearSelection();
    // Clearing the selection leaves the current cell where it was, so that is dropped separately.
    w->ListAccounts->setCurrentRow(-1);
    const int beeps = prompts->beeps;
    w->ListAccounts_DoubleClick();
    EXPECT_EQ(prompts->beeps, beeps + 1);
    EXPECT_TRUE(w->ID->text().isEmpty());
    EXPECT_EQ(w->SaveNew->text(), QStringLiteral("Save Current Record"));
}

TEST_F(DataListTest, StatusAndTrackNames)
{
    app().Tracks[1] = QStringLiteral("North");
    Data* w = open();
    struct Rate {
        const char* code;
        const char* name;
        int beeps;
    } const rates[] = {
        {"f", "Free", 0},
        {"r2", "Reduced2", 0},
        {"cg", "Child Guest", 0},
        {"x", "X-ed out", 0},
        {"AG", "Adult Guest", 0},
        {"", "", 2},
        {"P0", "", 2},
        {" F", "", 2},
    };
    for (const Rate& r : rates) {
        SCOPED_TRACE(r.code);
        // A leftover text shows whether ShowRate writes the name even when the code is unknown:
        // the last three codes must blank it and beep twice. Case is ignored, a leading space is
        // not, and the code itself stays as typed.
        w->StaticStatus->setText(QStringLiteral("was"));
        w->Status->setText(QLatin1String(r.code));
        const int beeps = prompts->beeps;
        w->ShowRate();
        EXPECT_EQ(w->StaticStatus->text(), QLatin1String(r.name));
        EXPECT_EQ(prompts->beeps - beeps, r.beeps);
        EXPECT_EQ(w->Status->text(), QLatin1String(r.code));
    }
    struct Track {
        const char* track;
        bool inUse;
        const char* name;
        const char* left;
        bool focused;
    } const tracks[] = {
        {"1", false, "North", "1", false},     {"4", true, "", "4", false},
        {"0", true, "Track Zero", "0", false}, {"7", true, "was", "7", true},
        {"7", false, "was", "", false},        {" 1", false, "was", "", false},
    };
    // Tracks 1, 4 and 0 are accepted whether or not tracks are in use, an unnamed one showing an
    // empty name. A refused entry leaves the old name standing: with tracks in use the field keeps
    // its text and takes the focus, otherwise it is emptied.
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.track);
        app().trackYesNo = t.inUse;
        w->StaticTrack->setText(QStringLiteral("was"));
        w->Track->setText(QLatin1String(t.track));
        // The focus starts on another field, so finding it on Track afterwards means ShowTrack
        // moved it there.
        w->First->setFocus();
        w->ShowTrack();
        EXPECT_EQ(w->StaticTrack->text(), QLatin1String(t.name));
        EXPECT_EQ(w->Track->text(), QLatin1String(t.left));
        EXPECT_EQ(w->Track->hasFocus(), t.focused);
    }
}

TEST_F(DataListTest, TemplatesHandTheShownStudentToTheWizard)
{
    exec(QStringLiteral("INSERT INTO Letters (Subject, Letter, Active) VALUES ('Low balance', "
                        "'Dear', 'YES')"));
    Data* w = open();
    EXPECT_FALSE(app().WindowOpening);
    // One stored template makes two entries, entry 0 being the resting position; with no template
    // the pop-up is empty.
    ASSERT_EQ(w->LetterPop->count(), 2);
    ASSERT_TRUE(openAccount(w, QStringLiteral("1")));
    struct Case {
        const char* email;
        bool mail;
        QStringList addresses;
        const char* message;
    } const cases[] = {
        {"a@x.org, b@x.org", true, {"a@x.org", " b@x.org"}, nullptr},
        {"", true, {}, nullptr},
        {"a@x.org\r\nRCPT TO:<c@evil>",
         true,
         {},
         "The e-mail address of this account holds a character that cannot be sent: no "
         "recipient was added."},
        {"a@x.org", false, {""}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        w->email->setText(QString::fromLatin1(c.email));
        if (c.message)
            prompts->onMessage(QLatin1String(c.message));
        QComboBox* popup = c.mail ? w->LetterPop : w->LetterPop1;
        popup->setCurrentIndex(1);
        // The pop-up returns to entry 0 after each choice. Otherwise choosing entry 1 again in the
        // next case would be no change, and Qt would signal nothing.
        EXPECT_EQ(popup->currentIndex(), 0);
        const EmailWizard::HandedOver& handed = EmailWizard::LastHandOff();
        EXPECT_EQ(handed.searchType, QStringLiteral("Students"));
        QStringList addresses;
        for (const EmailWizard::Recipient& r : handed.recipients) {
            EXPECT_EQ(r.id, QStringLiteral("1"));
            EXPECT_EQ(r.name, QStringLiteral("Ann Smith"));
            addresses << r.address;
        }
        EXPECT_EQ(addresses.mid(addresses.size() - c.addresses.size()), c.addresses);
    }

    // The e-mail button beeps without an address and opens the "Send Email" window otherwise.
    w->email->clear();
    const int beeps = prompts->beeps;
    w->EmailBtn->click();
    EXPECT_EQ(prompts->beeps, beeps + 1);
    w->email->setText(QStringLiteral("  "));
    MailWindows::provide();
    w->EmailBtn->click();
    auto* send = qobject_cast<QWidget*>(WorkWindows::fetch(QStringLiteral("SingleEmailWnd")));
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(send->isVisible());
    send->close();
}

TEST_F(DataListTest, ThePINIsHiddenAndNoTemplateLeavesTheGuardDown)
{
    Data* w = open();
    // No template to list: the pop-ups' guard is down all the same.
    EXPECT_EQ(w->LetterPop->count(), 0);
    EXPECT_FALSE(app().WindowOpening);
    EXPECT_EQ(w->PIN->echoMode(), QLineEdit::Password);
    // The action is found by its object name. Each trigger flips the echo mode, so the second one
    // hides the PIN again.
    auto* reveal = w->PIN->findChild<QAction*>(QStringLiteral("RevealPIN"));
    ASSERT_NE(reveal, nullptr);
    reveal->trigger();
    EXPECT_EQ(w->PIN->echoMode(), QLineEdit::Normal);
    reveal->trigger();
    EXPECT_EQ(w->PIN->echoMode(), QLineEdit::Password);
}

TEST_F(DataListTest, TheSheetPrintsWhatTheFormShows)
{
    app().SchoolName = QStringLiteral("Hill School");
    app().PhNumber = QStringLiteral("555-0100");
    app().trackYesNo = false;
    // The coordinates expected below hold for these two offsets.
    app().Horizontal = 20;
    app().Verticle = 20;
    Data* w = open();
    ASSERT_TRUE(openAccount(w, QStringLiteral("1")));
    w->Phone->setText(QStringLiteral("555-0199")); // edited, not saved
    // Setting the text alone does not renew the track's name; ShowTrack fills in "Track Zero",
    // which the sheet then prints.
    w->Track->setText(QStringLiteral("0"));
    w->ShowTrack();
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(10, 5, 6)); });
    // The recorder is a local object, so the sink is set back to null once printing is done and
    // does not outlive it.
    RecordingGraphics page;
    Printing::setPageSink(&page);
    // The answer to the print dialog is given beforehand, because the dialog is asked for during
    // the print call.
    prompts->onPrintDialog(true);
    w->PrintWindow_Action();
    Printing::setPageSink(nullptr);
    Dates::setClock({});
    // Looks a text up on the recorded page and returns its place and style. A text that was not
    // drawn gives -1, -1, so the comparison fails instead of reading through a null pointer.
    const auto at = [&page](const QString& text) {
        const Drawn* d = page.find(text);
        return d ? std::tuple(d->x, d->y, d->bold, d->size)
                 : std::tuple(qint64(-1), qint64(-1), false, 0);
    };
    EXPECT_EQ(at(QStringLiteral("Account Information for Ann Smith")),
              std::tuple(qint64(30), qint64(45), true, 14));
    EXPECT_EQ(at(QStringLiteral("Hill School")), std::tuple(qint64(30), qint64(62), true, 10));
    EXPECT_EQ(at(QStringLiteral("555-0100")), std::tuple(qint64(30), qint64(98), false, 10));
    EXPECT_EQ(at(QStringLiteral("Last Deposit ")), std::tuple(qint64(30), qint64(252), false, 10));
    EXPECT_EQ(at(QStringLiteral("555-0199")), std::tuple(qint64(220), qint64(180), false, 10));
    EXPECT_EQ(at(QStringLiteral("Track Zero")), std::tuple(qint64(220), qint64(168), false, 10));
    EXPECT_EQ(at(QStringLiteral("Free")), std::tuple(qint64(220), qint64(156), false, 10));
    EXPECT_EQ(at(QStringLiteral("Ala Carte")), std::tuple(qint64(30), qint64(348), false, 10));
    // The expected date is built with the default locale, so the check does not depend on the
    // machine's language.
    EXPECT_NE(page.find(QStringLiteral("Date: ") +
                        QLocale().toString(QDate(2026, 3, 4), QLocale::LongFormat)),
              nullptr);
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(w->Phone->text(), QStringLiteral("555-0199"));

    // Cancelled: nothing printed.
    RecordingGraphics none;
    // A second, empty recorder keeps the first sheet's texts out of this check.
    Printing::setPageSink(&none);
    prompts->onPrintDialog(false);
    w->PrintAccountInfo();
    Printing::setPageSink(nullptr);
    EXPECT_TRUE(none.drawn.empty());
}

} // namespace
