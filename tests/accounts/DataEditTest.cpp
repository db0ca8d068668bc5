// The Account Manager's record form: its checks, adding and saving with their history rows,
// the figures handed back as loaded, failures that change nothing, deletion, the photo and the
// family members.

#include "DataFixture.h"

#include "support/FlakyConnection.h"

namespace {

// Adding and saving use almost the same words: this text says "our data entry" and the next one
// "data entry". The tests use the difference to tell which of the two paths refused.
const QString kAddError = QStringLiteral("There is an error in our data entry. All fields labeled "
                                         "in BLUE must be entered correctly.");
const QString kSaveError = QStringLiteral("There is an error in data entry. All fields labeled in "
                                          "BLUE must be entered correctly.");

// A refusal: its words, what the first field that fails needs, and the plea.
QString refusal(const QString& words, const QString& need)
{
    // Character 13 is the line break that the message boxes use. The result reads as three lines:
    // the general words, the need of one field, and the plea.
    return words + QChar(13) + need + QStringLiteral("\rPLEASE TRY AGAIN!!!");
}

// Works through the Account Manager's form and then reads the tables directly, so what is stored
// is checked apart from what the form shows.
class DataEditTest : public DataFixture {
protected:
    // Types a new account into the form.
    static void typeNew(Data* w, const QString& id, const QString& last, const QString& first,
                        const QString& status = QStringLiteral("f"),
                        const QString& teacher = QStringLiteral("Room 9"))
    {
        // The texts are set, not typed by key, so nothing here depends on the focus. The ID goes
        // in whether or not the field is read-only for the user.
        w->ID->setText(id);
        w->Last->setText(last);
        w->First->setText(first);
        w->Status->setText(status);
        w->Teacher->setCurrentText(teacher);
    }
    // Gives "Trans=Amount" for each row in the order of insertion, for example "CT=Room 7", so one
    // comparison checks the number, order and content of the rows.
    QStringList historyOf(qint64 id)
    {
        return column(QStringLiteral("SELECT Trans || '=' || Amount FROM History WHERE "
                                     "HistoryID = ? ORDER BY rowid"),
                      {id});
    }
};

// The ID must amount to a number above 0, though "12A" still passes. The status must be a known
// code in either letter case, and the three texts must merely not be empty.
TEST_F(DataEditTest, CheckSaveNeedsTheFiveBlueFields)
{
    student(1, QStringLiteral("Adams"), QStringLiteral("Ann"));
    Data* w = open();
    struct Case {
        const char *id, *last, *first, *teacher, *status;
        bool passes;
    } const cases[] = {
        {"12", "Lee", "Al", "Room 1", "F", true},   {"12A", "Lee", "Al", "Room 1", "r2", true},
        {"12", " ", " ", " ", "cg", true}, // blanks count as typed
        {"0", "Lee", "Al", "Room 1", "F", false},   {"-5", "Lee", "Al", "Room 1", "F", false},
        {"abc", "Lee", "Al", "Room 1", "F", false}, {"", "Lee", "Al", "Room 1", "F", false},
        {"12", "", "Al", "Room 1", "F", false},     {"12", "Lee", "", "Room 1", "F", false},
        {"12", "Lee", "Al", "", "F", false},        {"12", "Lee", "Al", "Room 1", "Z", false},
        {"12", "Lee", "Al", "Room 1", "FR", false}, {"12", "Lee", "Al", "Room 1", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + std::string("/") + c.status);
        // Each case sets all five fields again, so nothing carries over from the case before.
        typeNew(w, c.id, c.last, c.first, c.status, c.teacher);
        EXPECT_EQ(w->CheckSave(), c.passes);
    }
}

// The refusal names the first field, in the form's order, that does not pass, and the keyboard
// goes to it; a new data file's empty class list says where classes come from.
TEST_F(DataEditTest, TheRefusalNamesTheFirstFieldThatFails)
{
    Data* w = open();
    // The wording for a missing class depends on whether the list has entries, so the first cases
    // need it empty.
    ASSERT_EQ(w->Teacher->count(), 0) << "a new data file has no classes";
    const QString noClass = QStringLiteral("Class is empty: type the class. The list offers none "
                                           "until the classes are entered on the Teachers page "
                                           "of Preferences.");
    struct Case {
        const char *id, *last, *first, *teacher, *status;
        // A pointer to the member field lets the table name the control that should get the focus.
        // The null entry stands for the class, which is a combo box and not a line edit.
        QLineEdit* Data::*field;
        QString need;
    } const cases[] = {
        {"", "", "", "", "", &Data::ID, QStringLiteral("ID must be a number above 0.")},
        {"12", "", "", "", "", &Data::Last, QStringLiteral("Last is empty: type the last name.")},
        {"12", "Lee", "", "", "F", &Data::First,
         QStringLiteral("First is empty: type the first name.")},
        {"12", "Lee", "Al", "", "F", nullptr, noClass},
        {"12", "Lee", "Al", "Room 1", "Q", &Data::Status,
         QStringLiteral("Status must be one of F, R, R2, P1, P2, P3, A, AG, CG or X.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need.toStdString());
        typeNew(w, QLatin1String(c.id), QLatin1String(c.last), QLatin1String(c.first),
                QLatin1String(c.status), QLatin1String(c.teacher));
        // The beep counter runs on through the whole test, so each case looks at the difference.
        const int beeps = prompts->beeps;
        prompts->onMessage(refusal(kAddError, c.need));
        w->SaveNew->click();
        EXPECT_EQ(prompts->beeps - beeps, 2);
        // With an editable combo box the focus can sit on its inner line edit, whose parent is the
        // combo box; either one counts as the class field.
        QWidget* focused = QApplication::focusWidget();
        if (c.field)
            EXPECT_EQ(focused, w->*c.field);
        else
            EXPECT_TRUE(focused == w->Teacher || focused->parentWidget() == w->Teacher);
    }
    // The refused adds used the ID 12, and none of them may have left a row.
    EXPECT_TRUE(column(QStringLiteral("SELECT ID FROM Students WHERE ID = 12")).isEmpty());
    // With classes to choose from, it says to choose one.
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('500', 'Room 1')"));
    // A row put in by SQL is not known to the loaded preferences. They are read again first, and
    // then the combo box is filled from them.
    store().PerfsMassLoad();
    w->PopulateTeacher();
    ASSERT_EQ(w->Teacher->count(), 1);
    typeNew(w, QStringLiteral("12"), QStringLiteral("Lee"), QStringLiteral("Al"),
            QStringLiteral("F"), QString());
    prompts->onMessage(
        refusal(kAddError, QStringLiteral("Class is empty: choose a class or type one.")));
    w->SaveNew->click();
}

// An add ends with the row, the photo and the list all up to date and the form emptied for the
// next one. The name with an apostrophe also checks that such text reaches the table unchanged.
TEST_F(DataEditTest, AnAddStoresTheAccountWithItsPhotoAndListsItInOrder)
{
    // The small "a" matters: sorting by character code would put "adams" after "Young", while the
    // expected order 5, 40, 6 needs a comparison that ignores case.
    student(5, QStringLiteral("adams"), QStringLiteral("Zed"));
    student(6, QStringLiteral("Young"), QStringLiteral("Amy"));
    Data* w = open();
    typeNew(w, QStringLiteral("40"), QStringLiteral("O'Neil"), QStringLiteral("Pat"));
    w->Block_Lunch->setChecked(true);
    w->Block_Milk->setChecked(true);
    w->City->setText(QStringLiteral("Troy"));
    w->EFNotes->setPlainText(QStringLiteral("Nut \"allergy\""));
    const QByteArray photo = jpegBytes();
    // The answer of the file dialog must be waiting before the button is pressed.
    prompts->onOpenFile(fileOf(QStringLiteral("pat.jpg"), photo));
    w->GetPicture->click();
    EXPECT_FALSE(w->APicture->Backdrop().isNull());

    press(w->Last, Qt::Key_Return);
    EXPECT_EQ(studentColumn("Last", 40), QStringLiteral("O'Neil"));
    EXPECT_EQ(studentColumn("Status", 40), QStringLiteral("F"));
    // The four places each hold 1 or 0 followed by a star. Lunch is the first and milk the fourth,
    // so ticking these two gives "1*0*0*1*".
    EXPECT_EQ(studentColumn("Block_Activity", 40), QStringLiteral("1*0*0*1*"));
    EXPECT_EQ(studentColumn("Note", 40), QStringLiteral("Nut \"allergy\""));
    EXPECT_EQ(studentColumn("FamilyID", 40), QStringLiteral("0"));
    EXPECT_TRUE(studentColumn("Extra", 40).isEmpty());
    // The stored bytes equal those of the file, so the picture is not encoded anew on its way into
    // the table.
    EXPECT_EQ(photoOf(40), photo);
    // A new account has no earlier status or class to compare with, so adding it writes no change
    // rows.
    EXPECT_TRUE(historyOf(40).isEmpty());
    // After every equal or earlier last name, whatever the case; the form is ready again.
    EXPECT_EQ(listed(w), QStringList({"5", "40", "6"}));
    EXPECT_TRUE(w->ID->text().isEmpty());
    EXPECT_TRUE(w->CurrentImage.isEmpty());
    EXPECT_EQ(w->SaveNew->text(), QStringLiteral("Add New Record"));

    // Sorted insertion at both ends and into an empty list.
    typeNew(w, QStringLiteral("41"), QStringLiteral("Zurich"), QStringLiteral("Al"));
    w->SaveNew_Action();
    typeNew(w, QStringLiteral("42"), QStringLiteral("Aaron"), QStringLiteral("Al"));
    w->SaveNew_Action();
    EXPECT_EQ(listed(w), QStringList({"42", "5", "40", "6", "41"}));
    // This empties the list on the screen, not the table. The next add must therefore show a
    // single row, although the other accounts still exist.
    w->ListAccounts->DeleteAllRows();
    typeNew(w, QStringLiteral("43"), QStringLiteral("Moss"), QStringLiteral("Al"));
    w->SaveNew_Action();
    EXPECT_EQ(listed(w, 1), QStringList({"Moss"}));
}

// An ID is shared ground for students, families and the history left by deleted accounts. Reusing
// one would mix the records, so each use has its own refusal and exactly one message.
TEST_F(DataEditTest, AnIDInUseOrWithHistoryIsRefusedOnce)
{
    student(5, QStringLiteral("Adams"), QStringLiteral("Ann"));
    // The ID 5 belongs to a student and to a family at once; the student message is the one
    // expected, so that check comes first.
    addFamily(5, QStringLiteral("0"));
    addFamily(7, QStringLiteral("0"));
    addHistory(9, QStringLiteral("Deposit"), QStringLiteral("5"), QStringLiteral("2026-01-02"));
    Data* w = open();
    struct Case {
        const char* id;
        const char* message;
    } const cases[] = {
        {"5", "You have already used this ID for another student!"},
        {"7", "You have already used this ID for a family!"},
        {"9", "This ID still has the history of a deleted account!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        typeNew(w, c.id, QStringLiteral("Lee"), QStringLiteral("Al"), QStringLiteral("r"));
        const int beeps = prompts->beeps;
        prompts->onMessage(QLatin1String(c.message));
        w->SaveNew_Action();
        EXPECT_EQ(prompts->beeps - beeps, 2);
        // The form keeps its text after the refusal, so only the ID has to be typed anew.
        EXPECT_EQ(w->Last->text(), QStringLiteral("Lee"));
    }
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM Students")), QStringList({"5"}));

    // A free ID with a missing field: the add's own message, the status already upper-cased.
    typeNew(w, QStringLiteral("8"), QString(), QStringLiteral("Al"), QStringLiteral("r"));
    prompts->onMessage(refusal(kAddError, QStringLiteral("Last is empty: type the last name.")));
    w->SaveNew_Action();
    // An add puts the status in capitals before it checks the fields, so "r" is already "R"
    // although the add was refused. A refused save leaves it as typed.
    EXPECT_EQ(w->Status->text(), QStringLiteral("R"));
}

// The comparison is with the account as this window opened it, which has status P1 and class Room
// 4. A changed status writes its row before a changed class does.
TEST_F(DataEditTest, ASaveWritesHistoryForAChangedStatusOrClass)
{
    struct Case {
        const char *status, *teacher;
        QStringList history;
    } const cases[] = {
        {"P1", "Room 4", {}},
        {"p1", "room 4", {}}, // letter case alone is no change
        {"f", "Room 4", {"Change Status=F"}},
        {"P1", "Room 7", {"CT=Room 7"}},
        {"R", "Room 8", {"Change Status=R", "CT=Room 8"}},
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + std::string("/") + c.teacher);
        // Every case works on a new account, so its history begins empty.
        ++id;
        student(id, QStringLiteral("Lee"), QStringLiteral("Al"));
        Data* w = open();
        // Lists all accounts again, so the student just inserted can be found.
        w->ShowAll_Action();
        ASSERT_TRUE(openAccount(w, QString::number(id)));
        EXPECT_TRUE(w->ID->isReadOnly());
        // Another window loads another student meanwhile: the save still compares with and
        // writes the account this window opened.
        store().GetSingleRecord(QStringLiteral("101"));
        w->Status->setText(QLatin1String(c.status));
        w->Teacher->setCurrentText(QLatin1String(c.teacher));
        w->SaveNew->click();
        EXPECT_EQ(historyOf(id), c.history);
        // The status is stored in capitals even when the case alone differs, while the class keeps
        // its letters as typed: "room 4" is stored as such although no history row is written for
        // it.
        EXPECT_EQ(studentColumn("Status", id), QString(QLatin1String(c.status)).toUpper());
        EXPECT_EQ(studentColumn("Teacher", id), QLatin1String(c.teacher));
        // A finished save returns the window to adding: no account is open and the next ID can be
        // typed.
        EXPECT_EQ(w->Mode->text(), QStringLiteral("Data Entry Mode"));
        EXPECT_TRUE(w->OpenRecord.isEmpty());
        // The saved account is put back into the list; it must neither be missing nor appear
        // twice.
        EXPECT_EQ(listed(w).count(QString::number(id)), 1);
    }
}

// What the office types is what the account holds: apostrophes and quotes stay in names,
// addresses, the class and the note.
TEST_F(DataEditTest, ASaveStoresTheTextsAsTyped)
{
    student(120, QStringLiteral("OConnor"), QStringLiteral("Liam"));
    Data* w = open();
    w->ShowAll_Action();
    ASSERT_TRUE(openAccount(w, QStringLiteral("120")));
    // These fields are filled by key presses over the selected old text, so a filter on typing
    // that dropped quotes or apostrophes would show here. The remaining fields are set directly.
    for (const auto& [field, text] :
         {std::pair<QLineEdit*, QString>{w->Last, QStringLiteral("D'Angelo-Ruiz")},
          {w->First, QStringLiteral("Ana \"Annie\"")},
          {w->Address, QStringLiteral("The \"Old\" Farm")}}) {
        field->selectAll();
        typeKeys(field, text);
    }
    w->City->setText(QStringLiteral("Coeur d'Alene"));
    w->Teacher->setCurrentText(QStringLiteral("Mrs. O'Hara"));
    w->EFNotes->setPlainText(QStringLiteral("Won't eat \"red\" food"));
    w->SaveNew->click();
    EXPECT_EQ(column(QStringLiteral("SELECT Last || '|' || First || '|' || Address || '|' || City "
                                    "|| '|' || Teacher || '|' || Note FROM Students WHERE ID = "
                                    "120")),
              QStringList{"D'Angelo-Ruiz|Ana \"Annie\"|The \"Old\" Farm|Coeur d'Alene|Mrs. "
                          "O'Hara|Won't eat \"red\" food"});
    // The class changed from Room 4, so its row appears with the apostrophe intact. Changes of
    // name, address, city and note write no history.
    EXPECT_EQ(historyOf(120), QStringList{"CT=Mrs. O'Hara"});
}

// A save must write the edited address without handing back old figures. Two sources could do
// harm: the figures shown in the form, which are out of date, and those in App, which belong to
// whoever loaded last.
TEST_F(DataEditTest, FiguresComeBackAsLoadedSoAPostingMeanwhileSurvives)
{
    // The figures are stored in short forms and the block column as a lone "1", to check both how
    // they are shown and what a save does to them.
    exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Status, Teacher, Balance, "
                        "Ala_Carte, Last_Deposit, Deposit_Total, Lunches, Block_Activity, Extra, "
                        "Marked, BirthDate) VALUES (30, 'Lee', 'Al', 'F', 'Room 1', 12.5, 0, "
                        "'4', '20.5', '7', '1', 'x1', 'm1', '2015-03-04')"));
    Data* w = open();
    ASSERT_TRUE(openAccount(w, QStringLiteral("30")));
    EXPECT_EQ(w->Balance->text(), QStringLiteral("12.50"));
    // An amount of 0 is shown without a digit before the point.
    EXPECT_EQ(w->Ala_Carte->text(), QStringLiteral(".00"));
    EXPECT_EQ(w->Last_Deposit->text(), QStringLiteral("4.00"));
    EXPECT_EQ(w->Deposit_Total->text(), QStringLiteral("20.50"));
    EXPECT_TRUE(w->Block_Lunch->isChecked());
    EXPECT_FALSE(w->Block_Milk->isChecked());

    // Another station posts a lunch while the account is open here.
    auto other = connectTo(QStringLiteral("QZD2011.kvb"));
    // A second connection to the same data file plays the other station, so the change reaches the
    // table without this window knowing of it.
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Balance = 10, Lunches = 8, "
                                              "Extra = 'x2' WHERE ID = 30")));
    store().GetSingleRecord(QStringLiteral("30"));
    // No table holds 999. If it turned up in the deposit total afterwards, the save would have
    // taken the figure from App.
    app().Deposit_Total = QStringLiteral("999");
    w->Address->setText(QStringLiteral("9 Elm"));
    w->SaveNew->click();
    EXPECT_EQ(studentColumn("Address", 30), QStringLiteral("9 Elm"));
    // The posted 10 survives although the form still shows 12.50.
    EXPECT_EQ(studentColumn("Balance", 30), QStringLiteral("10"));
    EXPECT_EQ(studentColumn("Lunches", 30), QStringLiteral("8"));
    EXPECT_EQ(studentColumn("Deposit_Total", 30), QStringLiteral("20.5"));
    // Unlike the figures, the block switches are written from the form. The short "1" becomes the
    // full form with four places, and the other three are 0.
    EXPECT_EQ(studentColumn("Block_Activity", 30), QStringLiteral("1*0*0*0*"));
    EXPECT_EQ(studentColumn("Marked", 30), QStringLiteral("m1"));
    EXPECT_EQ(studentColumn("BirthDate", 30), QStringLiteral("2015-03-04"));
}

// A note of one unbroken megabyte shows at once: it is wrapped anywhere, where wrapping at
// word ends takes the layout minutes; an ordinary note wraps at its words.
TEST_F(DataEditTest, ANoteOfAnyShapeShowsAtOnce)
{
    student(31, QStringLiteral("Lee"), QStringLiteral("Al"));
    student(32, QStringLiteral("Lee"), QStringLiteral("Bo"));
    // The shift gives 1,048,576 characters without a blank, so there is no word end at which a
    // line could be broken.
    exec(QStringLiteral("UPDATE Students SET Note = ? WHERE ID = 31"), {QString(1 << 20, u'w')});
    exec(QStringLiteral("UPDATE Students SET Note = 'Nut allergy; pays by check' WHERE ID = 32"));
    Data* w = open();
    ASSERT_TRUE(openAccount(w, QStringLiteral("31")));
    EXPECT_EQ(w->EFNotes->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_TRUE(w->EFNotes->toPlainText().startsWith(QStringLiteral("wwww")));
    ASSERT_TRUE(openAccount(w, QStringLiteral("32")));
    // The mode is chosen anew for each account, so the long note of the one before does not leave
    // its wrapping behind.
    EXPECT_EQ(w->EFNotes->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(w->EFNotes->toPlainText(), QStringLiteral("Nut allergy; pays by check"));
}

// The form holds a new status, a new address and a new photo, which concern three tables. The
// failing UPDATE must leave none of them changed, and what was typed must stay for another try.
TEST_F(DataEditTest, AFailedSaveChangesNothingAndKeepsTheForm)
{
    student(30, QStringLiteral("Lee"), QStringLiteral("Al"));
    Data* w = open();
    ASSERT_TRUE(openAccount(w, QStringLiteral("30")));
    prompts->onOpenFile(fileOf(QStringLiteral("al.jpg"), jpegBytes()));
    w->GetPicture->click();
    w->Status->setText(QStringLiteral("F"));
    w->Address->setText(QStringLiteral("9 Elm"));
    // Any update of Students fails from here on. It is set after the account was opened, so
    // loading it is not affected.
    failOn(QStringLiteral("full"), QStringLiteral("UPDATE"), QStringLiteral("Students"));
    // One box, once the save is undone: the window's words, then the engine's.
    prompts->onMessage(std::nullopt, [this] { EXPECT_FALSE(db().inTransaction()); });
    w->SaveNew->click();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("The account 30 was not saved: nothing of it was changed.\r\r"
                       "there is an error in :")));
    EXPECT_TRUE(prompts->messages.at(0).endsWith(QStringLiteral("Message: disk I/O error")));
    // The new status would have brought a history row, and the chosen photo a picture row; neither
    // may outlive the undone save.
    EXPECT_TRUE(column(QStringLiteral("SELECT HistoryID FROM History")).isEmpty());
    EXPECT_TRUE(column(QStringLiteral("SELECT PictureID FROM Pictures")).isEmpty());
    EXPECT_EQ(studentColumn("Status", 30), QStringLiteral("P1"));
    EXPECT_EQ(w->Mode->text(), QStringLiteral("Browse Mode"));
    // The account is still open, so pressing Save again aims at 30 and not at adding a new record.
    EXPECT_EQ(w->OpenRecord, QStringLiteral("30"));
    EXPECT_TRUE(w->ID->isReadOnly());
    EXPECT_EQ(w->Address->text(), QStringLiteral("9 Elm"));
    EXPECT_FALSE(w->CurrentImage.isEmpty());

    // A required field left empty stops the save before anything is written.
    w->First->clear();
    w->Status->setText(QStringLiteral("r"));
    prompts->onMessage(refusal(kSaveError, QStringLiteral("First is empty: type the first name.")));
    w->SaveNew->click();
    EXPECT_EQ(QApplication::focusWidget(), w->First);
    // The small letter is still there: a refused save does not touch the status field, unlike a
    // refused add.
    EXPECT_EQ(w->Status->text(), QStringLiteral("r"));
}

TEST_F(DataEditTest, AnAddThatCannotStoreTheRowStoresNoPhotoAndKeepsTheForm)
{
    // The ID is taken between the check and the insert: the insert fails, and the photo the
    // other station has under that ID stays.
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (77, 'theirs')"));
    // The failure is tied to the ID 77, so the insert of account 5 below still works.
    failOn(QStringLiteral("taken"), QStringLiteral("INSERT"), QStringLiteral("Students"),
           QStringLiteral("NEW.ID = 77"));
    student(5, QStringLiteral("Adams"), QStringLiteral("Ann"));
    Data* w = open();
    typeNew(w, QStringLiteral("77"), QStringLiteral("Lee"), QStringLiteral("Al"));
    prompts->onOpenFile(fileOf(QStringLiteral("al.jpg"), jpegBytes()));
    w->GetPicture->click();
    // The callback runs while the box is showing. It checks that the transaction is already over,
    // so no lock is held while the user reads.
    prompts->onMessage(std::nullopt, [this] { EXPECT_FALSE(db().inTransaction()); });
    w->SaveNew->click();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("The account 77 was not added. The form is kept: check the ID and press "
                       "Add New Record again.\r\rthere is an error in :addRecordRdb\r")));
    EXPECT_EQ(value(QStringLiteral("SELECT Image FROM Pictures WHERE PictureID = 77")),
              QStringLiteral("theirs"));
    // The list takes up an account after it was stored, so the failed one must not be in it.
    EXPECT_EQ(listed(w), QStringList({"5"}));
    EXPECT_EQ(w->Last->text(), QStringLiteral("Lee"));
    // The chosen photo stays pending with the rest of the form, so a second try does not need the
    // file dialog.
    EXPECT_FALSE(w->CurrentImage.isEmpty());
}

// Deleting first refuses while a meal waits, then asks, and only then removes. It touches several
// tables: the student and the photo go, the family loses a member, and the history stays.
TEST_F(DataEditTest, DeleteKeepsHistoryAndRefusesWhilePostingsWait)
{
    student(20, QStringLiteral("Lee"), QStringLiteral("Al"));
    student(21, QStringLiteral("Lee"), QStringLiteral("Bo"));
    exec(QStringLiteral("UPDATE Students SET FamilyID = 3, Balance = -4.5 WHERE ID = 20"));
    // A family's member text starts with the number of members, followed by their IDs, with colons
    // between them. "2:20:21" thus means two members.
    addFamily(3, QStringLiteral("2:20:21"));
    addHistory(20, QStringLiteral("Deposit"), QStringLiteral("5"), QStringLiteral("2026-01-02"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealType) VALUES (20, 'L')"));
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (20, 'p')"));
    Data* w = open();
    ASSERT_TRUE(openAccount(w, QStringLiteral("20")));

    // Only a message is expected here and no question: the waiting meal stops the deletion before
    // the user is asked.
    prompts->onMessage(QStringLiteral("The record 20 has meals or deposits waiting to be "
                                      "posted. Post or delete them before deleting the record."));
    w->Delete->click();
    EXPECT_EQ(studentColumn("ID", 20), QStringLiteral("20"));
    exec(QStringLiteral("DELETE FROM Meal"));

    // Cancel leaves the record in place and the account open, so the next click asks again.
    prompts->onQuestion(Prompt::Choice::Cancel);
    w->Delete->click();
    EXPECT_EQ(studentColumn("ID", 20), QStringLiteral("20"));
    EXPECT_EQ(w->Mode->text(), QStringLiteral("Browse Mode"));
    // One question so far, which also shows that the earlier refusal asked nothing.
    ASSERT_EQ(prompts->questions.size(), 1u);
    const Prompt::Question& asked = prompts->questions.front();
    EXPECT_EQ(asked.message, QStringLiteral("You are about to delete the record \r20 Al Lee\r"));
    EXPECT_EQ(asked.defaultCaption, QStringLiteral("Delete Record"));
    EXPECT_TRUE(asked.explanation.contains(QStringLiteral("keeps its history")));
    EXPECT_TRUE(asked.explanation.contains(QStringLiteral("-4.50")));

    // Another window has loaded another family meanwhile; the student leaves its own.
    app().FamID = QStringLiteral("99");
    // The default button is the one that deletes.
    prompts->onQuestion(Prompt::Choice::Default);
    w->Delete->click();
    EXPECT_TRUE(studentColumn("ID", 20).isEmpty());
    EXPECT_TRUE(column(QStringLiteral("SELECT PictureID FROM Pictures")).isEmpty());
    // The history kept ends where the account's money went: its balance set to 0.
    EXPECT_EQ(historyOf(20), QStringList({"Deposit=5", "CBA=0"}));
    // The count falls from 2 to 1 and the 20 is gone. The text now ends with a colon, which the
    // reader of such lists has to accept.
    EXPECT_EQ(value(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 3")),
              QStringLiteral("1:21:"));
    EXPECT_EQ(listed(w), QStringList({"21"}));
    EXPECT_EQ(w->Mode->text(), QStringLiteral("Data Entry Mode"));
    EXPECT_TRUE(w->OpenRecord.isEmpty());

    // The last listed account going lists every account again.
    student(22, QStringLiteral("Moss"), QStringLiteral("Cy"));
    ASSERT_TRUE(openAccount(w, QStringLiteral("21")));
    prompts->onQuestion(Prompt::Choice::Default);
    w->Delete->click();
    // With 21 gone the list would be empty, so it is filled again from the table and the new
    // account appears.
    EXPECT_EQ(listed(w), QStringList({"22"}));
    EXPECT_TRUE(historyOf(21).isEmpty()) << "an account without money leaves no row";
    EXPECT_EQ(w->View->text(), QStringLiteral("1 Records Showing"));
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The lock is kept as a row of Students with the ID -1, so a search can list it and it can be
// opened like an account. Delete and Clear Picture must then do nothing to it.
TEST_F(DataEditTest, ThePostingLockRowIsNeverDeletedOrStripped)
{
    holdPostingLock();
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (-1, 'p')"));
    student(5, QStringLiteral("Adams"), QStringLiteral("Ann"));
    Data* w = open();
    // A key press in the empty search field makes the list show both rows, the lock included, so
    // that it can be opened.
    press(w->FindName, Qt::Key_Backspace);
    ASSERT_EQ(listed(w).size(), 2);
    ASSERT_TRUE(openAccount(w, QStringLiteral("-1")));
    // No answer to a question is prepared, as the deletion is expected to stop before asking.
    w->Delete->click();
    w->ClearPic->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1")),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Pictures")), QStringLiteral("1"));
}

// A chosen photo lives in CurrentImage until the save. The well only displays, so it can be empty
// while a photo is pending, or show one that will not be stored.
TEST_F(DataEditTest, ThePendingPhotoWaitsForTheSaveAndGoesWithAClearedForm)
{
    student(20, QStringLiteral("Lee"), QStringLiteral("Al"));
    student(21, QStringLiteral("Lee"), QStringLiteral("Bo"));
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (21, 'bo')"));
    Data* w = open();
    const QByteArray first = jpegBytes(30, 30);

    // Not a picture, or far too big: refused with a message, the well as it was.
    prompts->onOpenFile(fileOf(QStringLiteral("notes.txt"), "just some text"));
    prompts->onMessage(QStringLiteral("This file cannot be a student's photo. Choose a JPEG, BMP, "
                                      "PICT, JPEG 2000 or TIFF picture of at most 8 MB."));
    w->GetPicture->click();
    QByteArray huge = jpegBytes();
    // The file begins as a real JPEG and is then made longer than the limit, so it passes the
    // check of its type and is refused for its size.
    huge.append(QByteArray(Data::kMaxPhotoBytes, 'x'));
    prompts->onOpenFile(fileOf(QStringLiteral("huge.jpg"), huge));
    prompts->onMessage();
    w->GetPicture->click();
    EXPECT_TRUE(w->CurrentImage.isEmpty());

    // Chosen, then a cancelled second choice: the well empties, the first stays pending.
    ASSERT_TRUE(openAccount(w, QStringLiteral("20")));
    prompts->onOpenFile(fileOf(QStringLiteral("al.jpg"), first));
    w->GetPicture->click();
    // An empty path is how the dialog reports that it was cancelled.
    prompts->onOpenFile(QString());
    w->GetPicture->click();
    EXPECT_TRUE(w->APicture->Backdrop().isNull());
    w->SaveNew->click();
    // The well was empty at the time of the save, yet the first photo is stored: the pending bytes
    // decide, not the display.
    EXPECT_EQ(photoOf(20), first);

    // Loaded again it shows, unscaled.
    ASSERT_TRUE(openAccount(w, QStringLiteral("20")));
    EXPECT_EQ(w->APicture->Backdrop().size(), QSize(30, 30));

    // Chosen and then another account opened: nothing stored for either.
    prompts->onOpenFile(fileOf(QStringLiteral("b.jpg"), jpegBytes()));
    w->GetPicture->click();
    ASSERT_TRUE(openAccount(w, QStringLiteral("21")));
    // Opening 21 dropped the photo chosen for 20, so this save has none to write and the old
    // picture of 21 stays.
    w->SaveNew->click();
    EXPECT_EQ(value(QStringLiteral("SELECT Image FROM Pictures WHERE PictureID = 21")),
              QStringLiteral("bo"));

    // Clear Picture in entry mode only empties the well: the typed ID may be another's.
    w->ID->setText(QStringLiteral("21"));
    w->ClearPic->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID = 21")),
              QStringLiteral("1"));
    // On an open account it deletes the stored photo at once.
    ASSERT_TRUE(openAccount(w, QStringLiteral("21")));
    // No save follows: with an account open, the button works on the table directly.
    w->ClearPic->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID = 21")),
              QStringLiteral("0"));

    // A dropped file shows in the well and is not stored; other kinds are refused.
    EXPECT_FALSE(w->APicture_DropObject(fileOf(QStringLiteral("x.png"), jpegBytes())));
    EXPECT_TRUE(w->APicture_DropObject(fileOf(QStringLiteral("x.jpg"), jpegBytes(90, 90))));
    EXPECT_EQ(w->APicture->Backdrop().size(), QSize(90, 90));
    EXPECT_TRUE(w->CurrentImage.isEmpty());
}

// The kind of a file is told from its content, so a wrong ending of the name does not matter to
// this check. An empty file must be refused without reading past its end.
TEST_F(DataEditTest, PictureTypesAreKnownByTheirFirstBytes)
{
    QByteArray pict(530, '\0');
    // In this format the marker does not stand at the start but at offset 522, behind bytes that
    // are zero here. The array is 530 bytes long, so all four marker bytes lie within it.
    pict.replace(522, 4, QByteArray("\0\x11\x02\xFF", 4));
    // Samples with a zero byte inside are given with their length. A plain literal ends at its
    // first zero byte.
    const std::pair<QByteArray, bool> cases[] = {
        {jpegBytes(), true},
        {"BM\x36\0\0\0", true},
        {QByteArray("II*\0\x08", 5), true},
        {QByteArray("MM\0*\0", 5), true},
        {QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12), true},
        {pict, true},
        {"GIF89a", false},
        {"hello", false},
        {QByteArray(), false},
    };
    for (const auto& [bytes, offered] : cases)
        EXPECT_EQ(Data::isOfferedPicture(bytes), offered) << bytes.left(8).toHex().toStdString();
}

TEST_F(DataEditTest, SiblingsListTheOtherMembersAndOpenOne)
{
    student(101, QStringLiteral("Smith"), QStringLiteral("Ann"), QStringLiteral("F"));
    student(102, QStringLiteral("Smith"), QStringLiteral("Ben"));
    student(103, QStringLiteral("Smith"), QStringLiteral("Cal"), QStringLiteral("R"));
    // There is no WHERE, so all three students join family 8, matching the member text added next.
    exec(QStringLiteral("UPDATE Students SET FamilyID = 8"));
    addFamily(8, QStringLiteral("3:101:102:103"));
    Data* w = open();
    // Reads the combo box afresh at each call, since opening a sibling fills it again.
    const auto rows = [w] {
        QStringList texts;
        for (int i = 0; i < w->Siblings->count(); ++i)
            texts << w->Siblings->itemText(i);
        return texts;
    };
    ASSERT_TRUE(openAccount(w, QStringLiteral("102")));
    EXPECT_TRUE(w->Siblings->isVisibleTo(w));
    // Row 0 is a heading, and the open account is left out of its own list.
    EXPECT_EQ(rows(), QStringList({"...Siblings", "101 Ann Smith", "103 Cal Smith"}));
    EXPECT_EQ(w->Siblings->currentIndex(), 0);
    EXPECT_EQ(w->FamBal->text(), QStringLiteral("$10.00"));
    // The slots count the members from 0 and include the open account: 101, 102 and 103 take slots
    // 0, 1 and 2. A slot number is therefore not always the row number.
    EXPECT_EQ(w->Siblingstr[2], QStringLiteral("103"));

    // A photo chosen for 102 is not stored under the sibling opened after it.
    prompts->onOpenFile(fileOf(QStringLiteral("ben.jpg"), jpegBytes()));
    w->GetPicture->click();
    // Choosing row 2 opens the member shown there, 103. The list is then filled for 103, so 102
    // appears in it and 103 does not.
    w->Siblings->setCurrentIndex(2);
    EXPECT_EQ(w->OpenRecord, QStringLiteral("103"));
    EXPECT_EQ(w->StaticStatus->text(), QStringLiteral("Reduced"));
    EXPECT_EQ(rows(), QStringList({"...Siblings", "101 Ann Smith", "102 Ben Smith"}));
    EXPECT_EQ(w->Siblings->currentIndex(), 0);
    w->SaveNew->click();
    // A photo still pending from 102 would have been stored by this save under 103.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Pictures")), QStringLiteral("0"));
    // The saved sibling was never listed by its double-click: its one row is in place.
    EXPECT_EQ(listed(w).count(QStringLiteral("103")), 1);

    // Member lists longer than the slots, shorter than their count, or counted 0.
    app().ID = QStringLiteral("101");
    struct Case {
        const char* members;
        int rows;
    } const cases[] = {
        {"0", 1},
        {"", 1},
        {"2:101:102:103", 2},
        {"3:101:102", 3},
        {"14:1:2:3:4:5:6:7:8:9:10:11:12:13:14", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        app().FamStudents = QLatin1String(c.members);
        w->PopulateSiblings();
        EXPECT_EQ(w->Siblings->count(), c.rows);
    }
    // Slot 10 holds the eleventh member, and the list of 14 was shown in full beyond it.
    EXPECT_EQ(w->Siblingstr[10], QStringLiteral("11"));
}

// A server that stops, or a save whose answer is lost: the form stays as typed, the window
// says in one message whether the account was saved, and a second Save stores it.
TEST_F(DataEditTest, ALostServerKeepsTheFormAndSaysWhetherItWasSaved)
{
    // Puts a connection in the store's place that the test can stop or break at a chosen
    // statement.
    FlakyConnection* server = FlakyConnection::installIn(store());
    struct Case {
        const char* name;
        bool down;
        const char* said;
    } const cases[] = {
        {"server stopped", true, " was not saved. The form is kept"},
        {"answer lost", false, " may or may not have been saved. The form is kept"},
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        student(id, QStringLiteral("Lee"), QStringLiteral("Al"));
        Data* w = open();
        w->ShowAll_Action();
        ASSERT_TRUE(openAccount(w, QString::number(id)));
        w->Last->setText(QStringLiteral("Changed"));
        // The connection is broken only after the account was opened and edited, so the save is
        // the step that meets the failure.
        if (c.down)
            server->down();
        else
            server->breakAt(QStringLiteral("COMMIT TRANSACTION SaveAccount"), true);
        // The messages of the case before would otherwise be counted in the check for exactly one.
        prompts->messages.clear();
        prompts->onMessage();
        w->SaveNew->click();
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_TRUE(prompts->messages.at(0).contains(QLatin1String(c.said)));
        // Losing the server must not end the program, as the typed text would go with it.
        EXPECT_FALSE(prompts->quitCode.has_value());
        EXPECT_EQ(w->Last->text(), QStringLiteral("Changed"));
        EXPECT_EQ(w->OpenRecord, QString::number(id));
        server->up();
        // Nothing is typed again before this second save, so it works from the form that was kept.
        // It must also succeed when the first one may already have been stored.
        w->SaveNew->click();
        EXPECT_EQ(studentColumn("Last", id), QStringLiteral("Changed"));
        EXPECT_TRUE(w->OpenRecord.isEmpty());
    }
}

} // namespace
