// The Family Manager driven as a user would: opening, family numbers, adding and saving with
// the member update, a posting made meanwhile, a failure mid-save, members, deletion,
// searches, letters and the default button.

#include "AccountWindowTest.h"

#include "support/FlakyConnection.h"

#include "common/Answer.h"
#include "launcher/About.h"
#include "mail/EmailWizard.h"

#include <QAction>

namespace {

// Joins a whole family row into one text, so that two snapshots of the table can be compared at
// once. SQLite's quote() keeps NULL, the number 5 and the text '5' apart, so even a change of type
// shows. Without it a single NULL would turn the joined text into NULL and hide the other columns.
const QString kEveryFamilyColumn = QStringLiteral(
    "Select quote(FamilyID) || quote(First) || quote(Last) || quote(Address) || quote(City) || "
    "quote(State) || quote(Zip) || quote(Phone) || quote(Email) || quote(Students) || "
    "quote(FamilyPIN) || quote(Status) || quote(Note) || quote(Family_Amt) || "
    "quote(Dep_Total) from Families");

// The tests fill in the form and press its buttons, then check the Families and Students tables
// along with the form. Both tables matter because a family's member list and the FamilyID of its
// students describe the same tie from two sides, and a save has to keep them in step.
class FamiliesWindowTest : public AccountWindowTest {
protected:
    // The menu is switched on first, then the launcher's button opens the window, which is fetched
    // by its name from WorkWindows.
    Families* open()
    {
        app().MenuOn();
        About::instance()->FamilyManagerBtn->click();
        return shown<Families>(WorkWindows::existing(QStringLiteral("Families")));
    }
    // The closed window is destroyed at once by delivering the deferred deletion, so the new one
    // loads its lists from the current tables. The pointer passed in is dead afterwards, and the
    // caller has to go on with the one returned.
    Families* reopen(Families* window)
    {
        window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return open();
    }
    // Prepares the answer to the next modal dialog, so it has to be called before the click that
    // opens it: that click does not return until the dialog is closed. The caption is copied into
    // the handler, which runs later. Hidden buttons are passed over, since they may carry a text
    // nobody can see.
    void answer(const QString& caption)
    {
        prompts->onModal([caption](QDialog* dialog) {
            auto* asked = qobject_cast<Answer*>(dialog);
            ASSERT_NE(asked, nullptr);
            for (QPushButton* button : {asked->Btn1, asked->Btn2, asked->Btn3}) {
                if (!button->isHidden() && button->text() == caption)
                    button->click();
            }
        });
    }
    // The column is placed in the SQL as text and the ID is bound as a value. For this reason the
    // similar helper for families also takes expressions, such as typeof(Family_Amt) or several
    // columns joined with ||.
    QString student(const QString& column, qint64 id)
    {
        return value(QStringLiteral("Select %1 from Students where ID = ?").arg(column), {id});
    }
    QString family(const QString& column, qint64 id)
    {
        return value(QStringLiteral("Select %1 from Families where FamilyID = ?").arg(column),
                     {id});
    }
    // Looks the row up by family number in the first column, because its position changes with
    // sorting, searching and saving. A number that is not listed gives -1, which is a double-click
    // beside the rows and loads nothing.
    void load(Families* w, const QString& number)
    {
        doubleClick(w->FamilyList, column(w->FamilyList, 0).indexOf(number));
    }
    // Types a member's ID into the group's field and leaves it with Tab.
    void addMember(Families* w, const QString& id)
    {
        typeInto(w->IDEnterEF, id);
        press(w->IDEnterEF, Qt::Key_Tab);
    }
};

TEST_F(FamiliesWindowTest, OpensFromTheLauncherAndTheMenuWithItsListsAndCount)
{
    addFamily(12, QStringLiteral("0:"), QStringLiteral("Lee"));
    addFamily(7, QStringLiteral("0:"), QStringLiteral("Adams"));
    // Family 0 and the posting row -1 are in the tables but must not appear in the lists as they
    // open, nor in the count of records.
    addFamily(0, QStringLiteral("0:"), QStringLiteral("Nobody"));
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(-1, QStringLiteral("Posting"), QStringLiteral("Lock"));

    Families* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Family Manager"));
    EXPECT_EQ(column(w->FamilyList, 0), QStringList({"7", "12"}));
    EXPECT_EQ(column(w->ListAccounts, 0), QStringList{"101"});
    EXPECT_EQ(w->view->text(), QStringLiteral("2 Records Entered"));
    // With no family loaded the form is ready for a new one: the button adds, and there is nothing
    // to delete.
    EXPECT_TRUE(w->addNew);
    EXPECT_TRUE(w->AddFamily->isEnabled());
    EXPECT_EQ(w->AddFamily->text(), QStringLiteral("Add Family"));
    EXPECT_FALSE(w->DeleteFamily->isEnabled());
    EXPECT_EQ(w->width(), 609);
    EXPECT_FALSE(DataEntryFamilyManager()->isEnabled());
    // The PIN shows only while its reveal button is down.
    EXPECT_EQ(w->FamilyPin->echoMode(), QLineEdit::Password);
    auto* reveal = w->FamilyPin->findChild<QAction*>(QStringLiteral("RevealPin"));
    ASSERT_NE(reveal, nullptr);
    reveal->trigger();
    EXPECT_EQ(w->FamilyPin->echoMode(), QLineEdit::Normal);
    reveal->trigger();
    EXPECT_EQ(w->FamilyPin->echoMode(), QLineEdit::Password);

    w->close();
    // The window is removed when its deferred deletion is delivered. Only then can the search for
    // it by name come back empty.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("Families")), nullptr);
    EXPECT_TRUE(DataEntryFamilyManager()->isEnabled());
    app().HandleMenuCommand(QStringLiteral("DataEntryFamilyManager"));
    EXPECT_NE(qobject_cast<Families*>(WorkWindows::existing(QStringLiteral("Families"))), nullptr);
}

// The number must be a whole positive one with nothing around it, and it must not belong to a
// student, another family or old history. A refusal leaves the number on the form as typed, while
// a family that is stored clears it.
TEST_F(FamiliesWindowTest, FamilyNumbersAreCheckedBeforeAnythingIsStored)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addFamily(7, QStringLiteral("0:"), QStringLiteral("Adams"));
    // No student or family has the number 1013, only this history row. A new family under it would
    // take over the history of somebody else.
    addHistory(1013, QStringLiteral("L"), QStringLiteral("2.50"),
               QStringLiteral("2022-03-01 11:00:00")); // a deleted account's
    Families* w = open();
    const QString assign = QStringLiteral("Please assign a family ID number.");
    // The text is not trimmed or cut to make it fit: a leading space, a letter at the end and a
    // decimal point are refused. Leading zeros are accepted, so 013 is stored as family 13.
    const struct {
        const char* typed;
        QString message;
        qint64 stored; // the family row made, 0 for none
    } cases[] = {
        {"12x", assign, 0},
        {" 12", assign, 0},
        {"1.5", assign, 0},
        {"0", assign, 0},
        {"", assign, 0},
        {"101", QStringLiteral("You have already used this ID for a student!"), 0},
        {"7", QStringLiteral("You have already used this ID for another family!"), 0},
        {"1013", QStringLiteral("This ID still has the history of a deleted account!"), 0},
        {"12", QString(), 12},
        {"013", QString(), 13},
    };
    for (const auto& c : cases) {
        const QString before = value(QStringLiteral("Select count(*) from Families"));
        // The form starts empty in every round, so a number refused in one round cannot affect the
        // next.
        w->ClearFields();
        w->FamilyIDEF->setText(QString::fromLatin1(c.typed));
        w->LastEf->setText(QStringLiteral("Baker"));
        if (!c.message.isEmpty())
            prompts->onMessage(c.message);
        w->AddFamily->click();
        // Shows that the announced message really came up. Without this, a refusal that says
        // nothing would go unnoticed.
        EXPECT_EQ(prompts->pending(), 0) << c.typed;
        if (c.stored) {
            EXPECT_EQ(family(QStringLiteral("count(*)"), c.stored), QStringLiteral("1"));
            EXPECT_TRUE(column(w->FamilyList, 0).contains(QString::number(c.stored)));
            // An empty number field is the sign that the form is ready for the next family.
            EXPECT_EQ(w->FamilyIDEF->text(), QString());
        } else {
            EXPECT_EQ(value(QStringLiteral("Select count(*) from Families")), before) << c.typed;
            EXPECT_EQ(w->FamilyIDEF->text(), QString::fromLatin1(c.typed));
        }
        EXPECT_FALSE(w->DeleteFamily->isEnabled());
    }
    // Family 7 was there at the start, and 12 and 13 were added.
    EXPECT_EQ(w->view->text(), QStringLiteral("3 Records Entered"));
}

// The family is stored twice, first with the box for contact data off and then with it on. The
// apostrophes in the last name and the quotation marks in the address have to arrive in the tables
// unchanged.
TEST_F(FamiliesWindowTest, AddingAndSavingStampTheMembersWithTheBoxOffAndOn)
{
    addContactStudent(101, QStringLiteral("Sean"), QStringLiteral("O'Brien"), 0);
    addContactStudent(102, QStringLiteral("Mary"), QStringLiteral("O'Brien"), 0);
    addFamily(5, QStringLiteral("0:"), QStringLiteral("Adams"));
    addFamily(6, QStringLiteral("0:"), QStringLiteral("Carter"));
    Families* w = open();
    // Another family's note in App must not reach the new family.
    app().FamNote = QStringLiteral("another family's note");

    w->FamilyIDEF->setText(QStringLiteral("20"));
    w->LastEf->setText(QStringLiteral("O'Brien"));
    w->FirstEF->setText(QStringLiteral("Pat"));
    w->AddressEF->setText(QStringLiteral("1 Main St"));
    w->CityEf->setText(QStringLiteral("Springfield"));
    w->StateEF->setText(QStringLiteral("IL"));
    w->ZipEF->setText(QStringLiteral("62701"));
    w->PhoneEF->setText(QStringLiteral("555-0100"));
    w->EmailEF->setText(QStringLiteral("pat@example.org"));
    addMember(w, QStringLiteral("101"));
    addMember(w, QStringLiteral("102"));
    EXPECT_EQ(column(w->ListStudents, 0), QStringList({"101", "102"}));
    EXPECT_EQ(w->IDEnterEF->text(), QString());
    EXPECT_TRUE(w->IDEnterEF->hasFocus());

    w->AddFamily->click();
    // The member list begins with the number of members, followed by their IDs, with a colon after
    // each figure: two members, 101 and 102.
    EXPECT_EQ(family(QStringLiteral("Students"), 20), QStringLiteral("2:101:102:"));
    // Both e-mail fields share one column with *|* between them. The second field was empty, so
    // the text ends with the separator.
    EXPECT_EQ(family(QStringLiteral("Email"), 20), QStringLiteral("pat@example.org*|*"));
    EXPECT_EQ(family(QStringLiteral("Note"), 20), QString());
    // The balance of a new family is left NULL and not set to zero, and typeof() tells the two
    // apart.
    EXPECT_EQ(family(QStringLiteral("typeof(Family_Amt)"), 20), QStringLiteral("null"));
    // Box off: only the family number reaches the members; nothing else of theirs changes.
    for (const qint64 id : {101, 102}) {
        EXPECT_EQ(student(QStringLiteral("FamilyID"), id), QStringLiteral("20"));
        EXPECT_EQ(student(QStringLiteral("Last"), id), QStringLiteral("O'Brien"));
        EXPECT_EQ(student(QStringLiteral("Teacher"), id), QStringLiteral("Mrs. O'Hara"));
        EXPECT_EQ(student(QStringLiteral("Status"), id), QStringLiteral("p1"));
        EXPECT_EQ(student(QStringLiteral("Address"), id), QStringLiteral("9 Elm"));
        EXPECT_EQ(student(QStringLiteral("Marked"), id), QString());
    }
    // The new family takes its place by last name in the list, without the window being opened
    // again.
    EXPECT_EQ(column(w->FamilyList, 1), QStringList({"Adams", "Carter", "O'Brien"}));
    EXPECT_EQ(w->AddFamily->text(), QStringLiteral("Add Family"));
    EXPECT_EQ(w->FamilyIDEF->text(), QString());
    EXPECT_EQ(w->CityEf->text(), QStringLiteral("Springfield")); // "Keep Common Data"
    // What differs from family to family, such as number, name and members, is emptied, while the
    // city is kept for the next entry.
    EXPECT_EQ(w->LastEf->text(), QString());
    EXPECT_EQ(w->ListStudents->topLevelItemCount(), 0);

    // Box on: the family's contact data, exactly as typed, and its e-mail text into Marked.
    load(w, QStringLiteral("20"));
    EXPECT_EQ(w->AddFamily->text(), QStringLiteral("Save Family"));
    // The number is the key of the loaded record, so it cannot be edited while that family is on
    // the form.
    EXPECT_TRUE(w->FamilyIDEF->isReadOnly());
    EXPECT_EQ(column(w->ListStudents, 2), QStringList({"O'Brien", "O'Brien"}));
    w->addressetc->setChecked(true);
    w->AddressEF->setText(QStringLiteral("2 Oak \"B\""));
    w->AddFamily->click();
    for (const qint64 id : {101, 102}) {
        EXPECT_EQ(student(QStringLiteral("FamilyID"), id), QStringLiteral("20"));
        EXPECT_EQ(student(QStringLiteral("Address"), id), QStringLiteral("2 Oak \"B\""));
        EXPECT_EQ(student(QStringLiteral("City"), id), QStringLiteral("Springfield"));
        EXPECT_EQ(student(QStringLiteral("State"), id), QStringLiteral("IL"));
        EXPECT_EQ(student(QStringLiteral("Zip"), id), QStringLiteral("62701"));
        EXPECT_EQ(student(QStringLiteral("Phone"), id), QStringLiteral("555-0100"));
        EXPECT_EQ(student(QStringLiteral("Marked"), id), QStringLiteral("pat@example.org*|*"));
        // The family's e-mail text goes into the Marked column, and the student's own address in
        // Email has to stay as it was.
        EXPECT_EQ(student(QStringLiteral("Email"), id), QStringLiteral("kid@example.org"));
        EXPECT_EQ(student(QStringLiteral("Last"), id), QStringLiteral("O'Brien"));
    }
    EXPECT_EQ(family(QStringLiteral("Address"), 20), QStringLiteral("2 Oak \"B\""));
}

// Deposits can be posted to a family while its form is open. The form still shows the old amounts
// then, so a save must not write them back.
TEST_F(FamiliesWindowTest, ASaveKeepsWhatWasPostedSinceTheFamilyWasLoaded)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 12);
    addStudent(-1, QStringLiteral("Posting"), QStringLiteral("Lock"));
    // A member list naming the posting-lock row, a missing student and one student twice.
    exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Email, Students, "
                        "Family_Amt, Dep_Total, Note) values (12, 'Pat', 'Lee', "
                        "'x@example.org', '4:101:-1:999:101:', 10.125, '5', 'keep me')"));
    Families* w = open();
    // Of the four members named, 101 is shown once although it is listed twice, -1 is left out
    // because it is the posting row, and 999 has no student.
    load(w, QStringLiteral("12"));
    EXPECT_EQ(w->OpenFamilyRecord, QStringLiteral("12"));
    EXPECT_EQ(w->EmailEF->text(), QStringLiteral("x@example.org"));
    EXPECT_EQ(w->EmailEF1->text(), QString());
    // 10.125 is shown rounded to 10.13. The rounded figure is for display and must not find its
    // way into the table.
    EXPECT_EQ(w->FamBalEF->text(), QStringLiteral("10.13"));
    EXPECT_EQ(w->StaticDepTotal->text(), QStringLiteral("5"));
    EXPECT_EQ(column(w->ListStudents, 0), QStringList{"101"});
    EXPECT_EQ(prompts->beeps, 2); // student 999 is gone
    EXPECT_TRUE(w->DeleteFamily->isEnabled());

    // The deposit report posts to the family while the form is open.
    exec(QStringLiteral("Update Families set Family_Amt = 40, Dep_Total = '35.00'"));
    w->FirstEF->setText(QStringLiteral("Robin"));
    w->AddFamily->click();
    // The form still shows 10.13 and 5 from the time it was loaded. Had the save written those,
    // the amounts posted since would be lost.
    EXPECT_EQ(family(QStringLiteral("Family_Amt"), 12), QStringLiteral("40"));
    EXPECT_EQ(family(QStringLiteral("Dep_Total"), 12), QStringLiteral("35.00"));
    EXPECT_EQ(family(QStringLiteral("Note"), 12), QStringLiteral("keep me"));
    EXPECT_EQ(family(QStringLiteral("First"), 12), QStringLiteral("Robin"));
    // The save writes the list anew from the members shown, so the count drops from 4 to 1 and the
    // doubled, missing and posting entries are gone.
    EXPECT_EQ(family(QStringLiteral("Students"), 12), QStringLiteral("1:101:"));
    // The old text had no separator and was read as the first address. The save writes it in the
    // two-part form.
    EXPECT_EQ(family(QStringLiteral("Email"), 12), QStringLiteral("x@example.org*|*"));
    // Saving stamps the family number on the members. The posting row was named in the old list,
    // and it must still have 0.
    EXPECT_EQ(student(QStringLiteral("FamilyID"), -1), QStringLiteral("0"));
    EXPECT_EQ(column(w->FamilyList, 2), QStringList{"Robin"});
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// Another office changes the family while this one has it open: a save keeps that office's
// changes to other fields (a member it added, the phone), and one that changed the same field
// stores nothing and says the field, its new value and to open the family again.
TEST_F(FamiliesWindowTest, ASaveWritesOnlyWhatTheFormChangedOverWhatItOpened)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 12);
    addStudent(102, QStringLiteral("Bo"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 12);
    addFamily(12, QStringLiteral("1:101:"), QStringLiteral("Lee"));
    Families* w = open();
    load(w, QStringLiteral("12"));
    // This change arrives after the form was loaded, so the form knows nothing of member 102 or of
    // the new phone number.
    exec(QStringLiteral("Update Families set Students = '2:101:102:', Phone = '555-0199' where "
                        "FamilyID = 12"));
    w->FirstEF->setText(QStringLiteral("Robin"));
    w->AddFamily->click();
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
    // The form changed the first name, and that is all the save writes. Its member list still
    // shows 101 alone, but since it was not touched there, 102 stays a member.
    EXPECT_EQ(family(QStringLiteral("First || ' ' || Phone || ' ' || Students"), 12),
              QStringLiteral("Robin 555-0199 2:101:102:"));

    // Loading again gives the form the current values to compare with, so the phone number it
    // starts from is now 555-0199.
    load(w, QStringLiteral("12"));
    exec(QStringLiteral("Update Families set Phone = '555-0123' where FamilyID = 12"));
    // Three values now meet in one field: 555-0199 as opened, 555-0123 in the table and 555-0100
    // on the form. Either office's number would be lost by writing, so the save has to stop.
    w->PhoneEF->setText(QStringLiteral("555-0100"));
    w->LastEf->setText(QStringLiteral("Leigh"));
    prompts->onMessage(QStringLiteral("The Phone of family 12 changed to 555-0123 after it was "
                                      "opened. Nothing was saved. Open the family again and "
                                      "repeat the change."));
    w->AddFamily->click();
    EXPECT_EQ(prompts->pending(), 0);
    // The last name was changed on the form alone and does not conflict, yet it is not stored
    // either. A save goes through as a whole or not at all.
    EXPECT_EQ(family(QStringLiteral("Last || ' ' || Phone"), 12), QStringLiteral("Lee 555-0123"));
    // The form stays as typed.
    EXPECT_EQ(w->PhoneEF->text(), QStringLiteral("555-0100"));
}

TEST_F(FamiliesWindowTest, AFailureMidSaveLeavesEveryTableTheListAndTheFormAsTheyWere)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(102, QStringLiteral("Bob"), QStringLiteral("Lee"));
    addFamily(12, QStringLiteral("2:101:102:"), QStringLiteral("Lee"));
    // The failure is tied to student 102, the second member. By then the family row and student
    // 101 have been written, which is the point from which everything has to be undone.
    failOn(QStringLiteral("stop"), QStringLiteral("UPDATE"), QStringLiteral("Students"),
           QStringLiteral("NEW.ID = 102"));
    Families* w = open();
    // Taken before the first attempt and compared at the very end, so it covers both the failed
    // save and the failed addition.
    const QString families = column(kEveryFamilyColumn).join(QLatin1Char('|'));

    // Saving: the family row and the first member were written before the second failed.
    load(w, QStringLiteral("12"));
    w->LastEf->setText(QStringLiteral("Changed"));
    prompts->onMessage();
    w->AddFamily->click();
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("there is an error in :")));
    EXPECT_EQ(family(QStringLiteral("Last"), 12), QStringLiteral("Lee"));
    // Student 101 was already stamped with family 12 when the failure came. The 0 shows that this
    // write was undone along with the family row.
    EXPECT_EQ(student(QStringLiteral("FamilyID"), 101), QStringLiteral("0"));
    EXPECT_EQ(column(w->FamilyList, 1), QStringList{"Lee"});
    EXPECT_EQ(w->LastEf->text(), QStringLiteral("Changed"));
    // The form still belongs to family 12, so the button keeps its caption and the same save can
    // be tried again.
    EXPECT_EQ(w->AddFamily->text(), QStringLiteral("Save Family"));
    EXPECT_EQ(w->ListStudents->topLevelItemCount(), 2);

    // Adding: no family row, no list row, the form as typed.
    w->ClearFields();
    w->FamilyIDEF->setText(QStringLiteral("30"));
    w->LastEf->setText(QStringLiteral("Able"));
    // Student 102 is the single member here, so the new family row is inserted first and the
    // failure comes with the member's update.
    addMember(w, QStringLiteral("102"));
    prompts->onMessage();
    w->AddFamily->click();
    EXPECT_EQ(family(QStringLiteral("count(*)"), 30), QStringLiteral("0"));
    EXPECT_EQ(column(w->FamilyList, 0), QStringList{"12"});
    EXPECT_EQ(w->FamilyIDEF->text(), QStringLiteral("30"));
    // The count of records must not have been raised for a family that was undone.
    EXPECT_EQ(w->view->text(), QStringLiteral("1 Records Entered"));
    EXPECT_EQ(column(kEveryFamilyColumn).join(QLatin1Char('|')), families);
}

// Whether a student may join depends on the form. Without a family number on it, a student of
// another family may join and fills in the form. With a number, such a student is refused and one
// without a family joins, leaving the form's data alone.
TEST_F(FamiliesWindowTest, MembersJoinByDoubleClickUnderTheRefusalRule)
{
    addContactStudent(101, QStringLiteral("Ann"), QStringLiteral("Able"), 0);
    addContactStudent(102, QStringLiteral("Bob"), QStringLiteral("Baker"), 7);
    addContactStudent(103, QStringLiteral("Cy"), QStringLiteral("Cole"), 7);
    addStudent(-1, QStringLiteral("Posting"), QStringLiteral("Lock"));
    Families* w = open();
    // The button widens the window from 609 to 848 and becomes the one that narrows it again.
    w->BevelButton1->click();
    EXPECT_EQ(w->width(), 848);
    EXPECT_EQ(w->BevelButton1->text(), QStringLiteral("Collapse"));
    // Finds a student's current row by ID, since the list changes with searches. It gives -1 for a
    // student who is not listed.
    const auto row = [&](const char* id) {
        return column(w->ListAccounts, 0).indexOf(QString::fromLatin1(id));
    };

    // No family number on the form: the student joins and the form takes its data.
    w->FirstEF->setText(QStringLiteral("Guardian"));
    doubleClick(w->ListAccounts, row("102"));
    EXPECT_EQ(column(w->ListStudents, 0), QStringList{"102"});
    EXPECT_EQ(w->LastEf->text(), QStringLiteral("Baker"));
    EXPECT_EQ(w->AddressEF->text(), QStringLiteral("9 Elm"));
    EXPECT_EQ(w->FamilyPin->text(), QStringLiteral("1111"));
    EXPECT_EQ(w->EmailEF->text(), QStringLiteral("kid@example.org"));
    // The student's data fill in the last name, address, PIN and e-mail, but the first name on the
    // form is the guardian's and is kept.
    EXPECT_EQ(w->FirstEF->text(), QStringLiteral("Guardian"));
    EXPECT_TRUE(w->FamilyIDEF->hasFocus());

    // A family number on the form: a student of another family is refused.
    w->FamilyIDEF->setText(QStringLiteral("12"));
    w->FindName->setText(QStringLiteral("x"));
    prompts->onMessage(
        QStringLiteral("This student already has a family assigned. Load the family first."));
    // Student 103 belongs to family 7 and the form says 12, hence the message. Student 101 has no
    // family and joins by the next double-click.
    doubleClick(w->ListAccounts, row("103"));
    doubleClick(w->ListAccounts, row("101"));
    EXPECT_EQ(column(w->ListStudents, 0), QStringList({"102", "101"}));
    // Student 101 has another last name. That the form keeps the old one shows that a joining
    // student no longer fills it in once it has a number.
    EXPECT_EQ(w->LastEf->text(), QStringLiteral("Baker"));
    EXPECT_EQ(w->FindName->text(), QString());

    // The posting-lock row, listed by a search, never becomes a member.
    press(w->FindStudent, Qt::Key_Backspace);
    // A row of -1 would mean a double-click beside the list, which beeps as well. The check makes
    // sure that the beep below is the refusal of the posting row itself.
    ASSERT_GE(row("-1"), 0);
    const int beeps = prompts->beeps;
    doubleClick(w->ListAccounts, row("-1"));
    EXPECT_EQ(prompts->beeps, beeps + 1);
    EXPECT_EQ(w->ListStudents->topLevelItemCount(), 2);

    // A member leaves by a double-click; beside the rows it only beeps.
    doubleClick(w->ListStudents, 0);
    EXPECT_EQ(column(w->ListStudents, 0), QStringList{"101"});
    doubleClick(w->ListStudents, -1);
    // One of the two beeps came from the posting row, the other from this double-click beside the
    // members.
    EXPECT_EQ(prompts->beeps, beeps + 2);
    EXPECT_EQ(w->ListStudents->topLevelItemCount(), 1);
}

TEST_F(FamiliesWindowTest, DeletingAFamilyDetachesOrDeletesItsMembersAllOrNothing)
{
    // Sets four tables back to the same start: family 12 with two members, families 3 and 9
    // without any, and a history row and a meal for student 101. The parts of this test delete
    // some of this, so it runs again before a new part. An open window does not learn of it, which
    // is why reopen() follows.
    const auto prepare = [&] {
        exec(QStringLiteral("Delete from Families"));
        exec(QStringLiteral("Delete from Students"));
        exec(QStringLiteral("Delete from History"));
        exec(QStringLiteral("Delete from Meal"));
        addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 12);
        addStudent(102, QStringLiteral("Bob"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 12);
        exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Students, Family_Amt) "
                            "values (12, 'Pat', 'Lee', '2:101:102:', 0), (3, 'Al', 'Zed', '0:', "
                            "0), (9, 'Bo', 'Ames', '0:', 0)"));
        exec(QStringLiteral("Insert into History (HistoryID, Amount) values (101, '5.00')"));
        exec(QStringLiteral("Insert into Meal (MealID, MealType, MealAmt) values (101, 'L', "
                            "'Meal')"));
    };
    const auto families = [&] {
        return column(QStringLiteral("Select FamilyID from Families "
                                     "order by FamilyID"));
    };

    prepare();
    Families* w = open();
    prompts->beeps = 0;
    // The button is disabled while no family is loaded, so the action is called directly to show
    // that it refuses by itself too.
    w->DeleteFamily_Action(); // no family loaded
    EXPECT_EQ(prompts->beeps, 1);

    // "No" changes nothing.
    load(w, QStringLiteral("12"));
    answer(QStringLiteral("No"));
    w->DeleteFamily->click();
    EXPECT_EQ(families(), QStringList({"3", "9", "12"}));
    // After a "No" the family is still loaded, so the next part can delete it without loading it
    // again.
    EXPECT_EQ(w->OpenFamilyRecord, QStringLiteral("12"));

    // Detach: the list re-sorted since the load still loses the deleted family's row.
    QTest::mouseClick(w->FamilyList->header()->viewport(), Qt::LeftButton, {},
                      QPoint(w->FamilyList->header()->sectionViewportPosition(0) + 5, 5));
    // By last name the list read 9, 12, 3, with family 12 at row 1. Sorted by number it reads 3,
    // 9, 12 and row 1 is now family 9. The deletion has to find its row by number, as a position
    // remembered from loading would remove the wrong family from the list.
    EXPECT_EQ(column(w->FamilyList, 0), QStringList({"3", "9", "12"}));
    prompts->onModal([](QDialog* dialog) {
        auto* asked = qobject_cast<Answer*>(dialog);
        EXPECT_EQ(asked->EditField1->toPlainText(),
                  QStringLiteral("You are about to delete the record \n12 Pat Lee\n"));
        asked->Btn1->click();
    });
    w->DeleteFamily->click();
    EXPECT_EQ(families(), QStringList({"3", "9"}));
    EXPECT_EQ(column(w->FamilyList, 0), QStringList({"3", "9"}));
    // Without the box for removing students, the members keep their accounts and their history and
    // merely lose the family number.
    EXPECT_EQ(column(QStringLiteral("Select FamilyID from Students")), QStringList({"0", "0"}));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from History")), QStringLiteral("1"));
    EXPECT_FALSE(w->DeleteFamily->isEnabled());
    EXPECT_EQ(w->FamilyIDEF->text(), QString());

    // Remove: the members' accounts go with everything that names them; no error shows.
    prepare();
    w = reopen(w);
    w->RemoveStudents->setChecked(true);
    load(w, QStringLiteral("12"));
    answer(QStringLiteral("Delete Now..."));
    w->DeleteFamily->click();
    EXPECT_EQ(families(), QStringList({"3", "9"}));
    // Student 101 had a history row and a meal, and both tables must be empty now. Rows left
    // behind would point to an account that no longer exists.
    for (const char* table : {"Students", "History", "Meal"})
        EXPECT_EQ(value(QStringLiteral("Select count(*) from %1").arg(QLatin1String(table))),
                  QStringLiteral("0"))
            << table;

    // A balance asks again, naming it; pending family deposits refuse the deletion.
    prepare();
    exec(QStringLiteral("Update Families set Family_Amt = 25.5 where FamilyID = 12"));
    w = reopen(w);
    load(w, QStringLiteral("12"));
    answer(QStringLiteral("Delete Now..."));
    // Two dialogs come one after the other: the usual question, answered with yes, and then this
    // one about the balance. The stored 25.5 is shown as 25.50.
    prompts->onModal([](QDialog* dialog) {
        auto* asked = qobject_cast<Answer*>(dialog);
        EXPECT_TRUE(asked->EditField1->toPlainText().contains(QStringLiteral("25.50")));
        asked->Btn2->click(); // "No"
    });
    w->DeleteFamily->click();
    // A "No" to the second question also takes back the yes given to the first.
    EXPECT_EQ(families(), QStringList({"3", "9", "12"}));
    exec(QStringLiteral("Insert into Meal (MealID, MealType, MealAmt) values ('F12', 'D', "
                        "'10.00')"));
    // No answer is prepared for a dialog this time, since the refusal comes as a plain message
    // without a question.
    prompts->onMessage();
    w->DeleteFamily->click();
    // The count is 1 although Meal also holds a row for member 101: that one is a meal and not a
    // deposit to account F12.
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("Family 12 has 1 pending")));
    EXPECT_EQ(families(), QStringList({"3", "9", "12"}));
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(FamiliesWindowTest, SearchesNarrowTheListsByTheBeginningOfTheLastName)
{
    exec(QStringLiteral("Insert into Families (FamilyID, Last) values (1, 'Smith'), (2, "
                        "'smythe'), (3, 'Adams'), (0, 'Sorrel')"));
    addStudent(101, QStringLiteral("Sean"), QStringLiteral("O'Brien"));
    addStudent(102, QStringLiteral("Olga"), QStringLiteral("Olsen"));
    Families* w = open();
    typeInto(w->FindName, QStringLiteral("sm"));
    EXPECT_EQ(w->FindName->text(), QStringLiteral("sm"));
    EXPECT_EQ(w->FindName->selectedText(), QStringLiteral("sm"));
    // Capitals make no difference, so "smythe" is found as well, and "Sorrel" is left out because
    // the second letter differs.
    EXPECT_EQ(column(w->FamilyList, 1), QStringList({"Smith", "smythe"}));
    // Tab empties the field; the keyboard goes on, as from any field.
    press(w->FindName, Qt::Key_Tab);
    EXPECT_EQ(w->FindName->text(), QString());
    EXPECT_FALSE(w->FindName->hasFocus());
    w->FindName->setFocus();
    // Leaving the field empties its text but does not load the list again, so it still shows the
    // two families found.
    EXPECT_EQ(w->FamilyList->ListCount(), 2);
    typeInto(w->FindName, QStringLiteral("q"));
    // A search that matches nothing shows an empty list, not the previous one.
    EXPECT_EQ(w->FamilyList->ListCount(), 0);
    press(w->FindName, Qt::Key_Backspace);
    EXPECT_EQ(w->FindName->text(), QString());
    // Backspace loads the full list by last name. Unlike the list at opening, it also shows the
    // row of family 0.
    EXPECT_EQ(column(w->FamilyList, 1), QStringList({"Adams", "Smith", "smythe", "Sorrel"}));

    typeInto(w->FindStudent, QStringLiteral("O'"));
    EXPECT_EQ(column(w->ListAccounts, 0), QStringList{"101"});

    // Case is ignored for every letter, accented ones too.
    exec(QStringLiteral("Insert into Families (FamilyID, Last) values (4, 'Åkesson')"));
    // Both the family and the student are added while the window is open, so the searches have to
    // read the tables again to find them.
    addStudent(103, QStringLiteral("Ida"), QStringLiteral("Åkesson"));
    press(w->FindName, Qt::Key_Backspace);
    typeInto(w->FindName, QStringLiteral("åk"));
    EXPECT_EQ(column(w->FamilyList, 1), QStringList{"Åkesson"});
    press(w->FindStudent, Qt::Key_Backspace);
    typeInto(w->FindStudent, QStringLiteral("åk"));
    EXPECT_EQ(column(w->ListAccounts, 0), QStringList{"103"});
}

TEST_F(FamiliesWindowTest, LettersGoToTheWizardWithTheFamilysSafeAddressesOnly)
{
    exec(QStringLiteral("Insert into Letters (Subject, Letter, Active) values ('Welcome', 'Hi', "
                        "'YES'), ('Old', 'Bye', 'NO')"));
    Families* w = open();
    // Two letters are stored but one is not active. The entries are therefore the prompt at 0 and
    // a single letter at 1.
    ASSERT_EQ(w->LetterPop->count(), 2);
    EXPECT_EQ(w->LetterPop->itemText(0), QStringLiteral("Choose a letter"));
    EXPECT_FALSE(app().WindowOpening);
    // This family is never saved. The wizard receives its number, name and addresses from the
    // form, not from the table.
    w->FamilyIDEF->setText(QStringLiteral("12"));
    w->FirstEF->setText(QStringLiteral("Pat"));
    w->LastEf->setText(QStringLiteral("Lee"));

    // The two fields are judged separately, and one that does not hold a single plain address is
    // dropped whole. A comma, a semicolon or a line break in it could carry a second recipient or
    // another mail header, so the text is not split to rescue a part of it.
    const struct {
        const char* first;
        const char* second;
        QStringList handed;
    } cases[] = {
        {"pat@example.org", "bo@example.org", {"pat@example.org", "bo@example.org"}},
        {"a@b.org", "ab@c.org", {"ab@c.org"}}, // seven characters are no address
        {"x@example.org,y@evil.org", "z@example.org\r\nBcc: q@evil.org", {}},
        {"p@example.org;q@evil.org", "", {}},
    };
    for (const auto& c : cases) {
        w->EmailEF->setText(QString::fromLatin1(c.first));
        w->EmailEF1->setText(QString::fromLatin1(c.second));
        // Choosing an entry is what hands the letter over; there is no further button.
        w->LetterPop->setCurrentIndex(1);
        const EmailWizard::HandedOver& handed = EmailWizard::LastHandOff();
        // The letter is handed over even when no address is left, as in the last two cases, and
        // the list of recipients is then empty.
        EXPECT_TRUE(handed.email);
        EXPECT_EQ(handed.searchType, QStringLiteral("Families"));
        QStringList addresses;
        for (const EmailWizard::Recipient& r : handed.recipients) {
            EXPECT_EQ(r.id, QStringLiteral("12"));
            EXPECT_EQ(r.name, QStringLiteral("Pat Lee"));
            addresses << r.address;
        }
        EXPECT_EQ(addresses, c.handed) << c.first;
        // The box goes back to its prompt. A combo box reports no change when the same entry is
        // set again, so without this the same letter could not be chosen twice in a row.
        EXPECT_EQ(w->LetterPop->currentIndex(), 0);
    }

    // A printed letter: one row without an address, whatever the e-mail fields hold.
    w->LetterPop1->setCurrentIndex(1);
    EXPECT_FALSE(EmailWizard::LastHandOff().email);
    // The next check reads the first recipient, so exactly one has to be there.
    ASSERT_EQ(EmailWizard::LastHandOff().recipients.size(), 1);
    EXPECT_EQ(EmailWizard::LastHandOff().recipients.at(0).address, QString());
    EXPECT_TRUE(app().EmailFromDataWnd);

    // The letters disappear after the box was filled, so entry 1 stands for one that can no longer
    // be read.
    exec(QStringLiteral("Delete from Letters"));
    prompts->onMessage(QStringLiteral("Could not retrieve letter."));
    w->LetterPop->setCurrentIndex(1);
    EXPECT_EQ(w->LetterPop->currentIndex(), 0);
}

TEST_F(FamiliesWindowTest, ReturnPressesAddFamilyOnlyWhileItIsEnabled)
{
    Families* w = open();
    w->FamilyIDEF->setText(QStringLiteral("40"));
    // Return in a field works through the button and has to respect its state. If it ran the
    // action directly, the family would be stored here.
    w->AddFamily->setEnabled(false);
    press(w->LastEf, Qt::Key_Return);
    EXPECT_EQ(family(QStringLiteral("count(*)"), 40), QStringLiteral("0"));
    w->AddFamily->setEnabled(true);
    press(w->LastEf, Qt::Key_Return);
    // The form was not touched in between, so the same key now stores the family. The number alone
    // is enough for that, as no name was entered.
    EXPECT_EQ(family(QStringLiteral("count(*)"), 40), QStringLiteral("1"));
}

TEST_F(FamiliesWindowTest, ResyncronizeAndCloseRebuildsTheFamilyNumbersAndCloses)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(102, QStringLiteral("Bob"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 12);
    // The two sides contradict each other on purpose: the family lists student 101, who has no
    // family number, and student 102 carries the number 12 without being listed.
    addFamily(12, QStringLiteral("1:101:"));
    Families* w = open();
    w->FirstEF->setText(QStringLiteral("unsaved"));
    w->ClearFamily1->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("Families")), nullptr);
    // The family's member list decides. Student 101 gets the number 12, and student 102, who is
    // not in the list, goes back to 0.
    EXPECT_EQ(student(QStringLiteral("FamilyID"), 101), QStringLiteral("12"));
    EXPECT_EQ(student(QStringLiteral("FamilyID"), 102), QStringLiteral("0"));
    // The name typed into the form was not saved by closing.
    EXPECT_EQ(family(QStringLiteral("First"), 12), QStringLiteral("Pat"));
}

// A server that stops, or a save whose answer is lost: the form stays as typed and one message
// says whether the family was saved; a second save stores it.
TEST_F(FamiliesWindowTest, ALostServerKeepsTheFormAndSaysWhetherItWasSaved)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addFamily(12, QStringLiteral("1:101:"), QStringLiteral("Lee"));
    FlakyConnection* server = FlakyConnection::installIn(store());
    Families* w = open();
    // The first round stops the server before the save, the second lets it fail at the commit. The
    // difference matters for the message, because after a lost commit the program cannot know
    // whether the family was stored.
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "server stopped" : "answer lost");
        load(w, QStringLiteral("12"));
        const QString last = down ? QStringLiteral("Stopped") : QStringLiteral("Unanswered");
        w->LastEf->setText(last);
        // The break is set on the commit of the save's own named transaction, so that the earlier
        // statements of the save still get through.
        if (down)
            server->down();
        else
            server->breakAt(QStringLiteral("COMMIT TRANSACTION StoreFamily"), true);
        // Messages of the round before are removed, so the size checked below counts this save
        // alone.
        prompts->messages.clear();
        prompts->onMessage();
        w->AddFamily->click();
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_TRUE(prompts->messages.at(0).contains(
            down ? QStringLiteral("Family 12 was not saved. The form is kept")
                 : QStringLiteral("Family 12 may or may not have been saved.")));
        // Losing the server must not end the program, as the form with the typed changes would go
        // with it.
        EXPECT_FALSE(prompts->quitCode.has_value());
        EXPECT_EQ(w->LastEf->text(), last);
        server->up();
        w->AddFamily->click();
        // If the unanswered commit did go through, the row already has this name and the second
        // save must end with the same result. If it did not, the second save is the one that
        // stores it.
        EXPECT_EQ(family(QStringLiteral("Last"), 12), last);
    }
}

} // namespace
