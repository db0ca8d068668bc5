// "Application Information": opened for the account editor's student, its form checks, adding,
// saving, deleting and opening entries, the school years, re-targeting, and the siblings.

#include "store/ApplicationFixture.h"

#include "applications/ApplicationInfo.h"
#include "common/CW.h"
#include "common/Windows.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

// These tests work the Application Information window as the account editor would: four line edits
// stand in for the editor, and openFor loads a student, copies the record into them and hands them
// to the window. The helpers fill the form and double-click entries. Results are then checked in
// three places that can differ: the window's list, the database, and the editor's status field.
// The window works with the editor's fields, so it has to be gone before they are. The prompts
// fixture answers dialogs, and each answer is queued before the click that raises the dialog.
class ApplicationInfoTest : public ApplicationFixture {
protected:
    void SetUp() override
    {
        ApplicationFixture::SetUp();
        addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 5);
        addStudent(102, QStringLiteral("Bo"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 5);
        addStudent(103, QStringLiteral("Cy"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 5);
        addStudent(200, QStringLiteral("Di"), QStringLiteral("Solo"));
        // The family text is a member count followed by the IDs. Member 777 is deliberately given
        // no student record, so the tests can see how a member not on file is treated.
        addFamily(5, QStringLiteral("4:101:102:103:777:"));
        app().FamilyBalance = true;
        // The loop goes over the addresses of the QPointers so that it can set them. They only
        // watch the line edits; the vector owns them and keeps them alive until TearDown.
        for (QPointer<QLineEdit>* field :
             {&editor.ID, &editor.First, &editor.Last, &editor.Status}) {
            owned.push_back(std::make_unique<QLineEdit>());
            *field = owned.back().get();
        }
    }
    void TearDown() override
    {
        // An open window is deleted at once, ahead of the line edits it was given, and not left to
        // a deferred delete that would run after they are gone.
        if (auto* open = Windows::find<ApplicationInfo>())
            delete open;
        owned.clear();
        ApplicationFixture::TearDown();
    }

    // The account editor showing a student, then its application button.
    ApplicationInfo* openFor(qint64 id)
    {
        // This loads the student into app(), which the next four lines copy from, so it has to
        // come first.
        store().GetSingleRecord(QString::number(id));
        editor.ID->setText(app().ID);
        editor.First->setText(app().First);
        editor.Last->setText(app().Last);
        editor.Status->setText(app().Status);
        return ApplicationInfo::openFor(
            {editor.ID.data(), editor.First.data(), editor.Last.data(), editor.Status.data()});
    }

    // Fills the form as a user does: the date through the calendar, then the popups.
    void fill(ApplicationInfo& w, const QDate& day, const QString& status, const QString& method,
              const QString& number = QStringLiteral("N1"))
    {
        // The calendar is modal and holds up the click on BtnDate until it closes, so its handler
        // is queued beforehand. The handler picks the day through the calendar's own slot, which
        // takes day, month, year in that order.
        prompts->onModal([day](QDialog* dialog) {
            auto* calendar = qobject_cast<CW*>(dialog);
            ASSERT_NE(calendar, nullptr);
            calendar->CC_DayClicked(day.day(), day.month(), day.year());
        });
        w.BtnDate->click();
        // findText() gives -1 for a text that is not in the popup, which would leave nothing
        // selected. The school year is not touched here; a test that depends on it sets it
        // separately.
        w.PopStatus->setCurrentIndex(w.PopStatus->findText(status));
        w.PoPAppMethod->setCurrentIndex(w.PoPAppMethod->findText(method));
        w.EFNumber->setText(number);
    }

    void doubleClick(ApplicationInfo& w, int row)
    {
        QTreeWidgetItem* item = w.listAppEntries->topLevelItem(row);
        // Making the item current may scroll the list, so its position is read afterwards.
        w.listAppEntries->setCurrentItem(item);
        const QPoint at = w.listAppEntries->visualItemRect(item).center();
        QWidget* viewport = w.listAppEntries->viewport();
        // Item views take mouse input on their viewport, and visualItemRect() uses viewport
        // coordinates as well. The full sequence is sent: a click, a second press, the
        // double-click event and the release.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &twice);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }

    static QStringList dates(const ApplicationInfo& w)
    {
        QStringList cells;
        for (int row = 0; row < w.listAppEntries->topLevelItemCount(); ++row)
            cells << w.listAppEntries->topLevelItem(row)->text(0);
        return cells;
    }

    // This reads the stored status, which can differ from the text in editor.Status.
    QString status(qint64 id)
    {
        return value(QStringLiteral("SELECT Status FROM Students WHERE ID = ?"), {id});
    }

    struct {
        QPointer<QLineEdit> ID, First, Last, Status;
    } editor;
    std::vector<std::unique_ptr<QLineEdit>> owned;
};

TEST_F(ApplicationInfoTest, OpensForTheEditorsStudentWithItsEntriesAndSchoolYears)
{
    // With no student loaded and no editor fields given, openFor beeps once, returns null and
    // creates no window.
    app().ID = QStringLiteral("0");
    ApplicationInfo::Editor none;
    EXPECT_EQ(ApplicationInfo::openFor(none), nullptr);
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(Windows::find<ApplicationInfo>(), nullptr);

    // The later entry is stored first, so the order checked below comes from sorting by date and
    // not from the order of insertion.
    entry(QStringLiteral("101"), QStringLiteral("2022-01-10"), QStringLiteral("R"));
    entry(QStringLiteral("101"), QStringLiteral("2021-09-01"), QStringLiteral("F"));
    // The day is set before the window is built, because the list of school years is filled from
    // it at that point.
    at(QDate(2022, 6, 30));
    ApplicationInfo* w = openFor(101);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Application Information"));
    EXPECT_EQ(w->size(), QSize(414, 416));
    EXPECT_EQ(w->LabelFirst->text(), QStringLiteral("Ann"));
    EXPECT_EQ(w->EFApplicationLink->text(), QStringLiteral("101"));
    EXPECT_EQ(dates(*w), (QStringList{"2021-09-01", "2022-01-10"}));
    // The first row is selected, but that does not open it: the button still offers Add New.
    EXPECT_TRUE(w->listAppEntries->topLevelItem(0)->isSelected());
    EXPECT_EQ(w->BtnUpdate->text(), QStringLiteral("Add New"));
    EXPECT_EQ(w->PoPAppMethod->count(), 30);
    QStringList years;
    for (int row = 0; row < w->CBApplicationYear->count(); ++row)
        years << w->CBApplicationYear->itemText(row);
    EXPECT_EQ(years, (QStringList{"2021-2022", "2020-2021", "2019-2020", "2018-2019"}));
    EXPECT_EQ(w->CBApplicationYear->currentText(), QStringLiteral("2021-2022"));
    // The family's other members are offered; the one not on file gives an empty row.
    EXPECT_TRUE(w->POPSiblings->isVisible());
    EXPECT_EQ(w->POPSiblings->itemText(1), QStringLiteral("102 Bo Lee"));
    EXPECT_EQ(w->POPSiblings->itemText(2), QStringLiteral("103 Cy Lee"));
    // Row 0 is not a sibling. Rows 1 and 2 are Bo and Cy, and row 3 is the empty one for member
    // 777.
    EXPECT_EQ(w->POPSiblings->count(), 4);
    // Left open into July, Clear sets the new year though the list keeps June's.
    at(QDate(2022, 7, 1));
    w->BtnClear->click();
    EXPECT_EQ(w->CBApplicationYear->currentText(), QStringLiteral("2022-2023"));
    EXPECT_EQ(w->CBApplicationYear->itemText(0), QStringLiteral("2021-2022"));
    // Only a new window refills the year list, so the old one is deleted before opening again.
    delete w;
    w = openFor(101);
    EXPECT_EQ(w->CBApplicationYear->itemText(0), QStringLiteral("2022-2023"));
    EXPECT_EQ(w->CBApplicationYear->itemText(3), QStringLiteral("2019-2020"));
}

TEST_F(ApplicationInfoTest, AddSaveAndDeleteEntries)
{
    ApplicationInfo* w = openFor(200);
    ASSERT_NE(w, nullptr);
    const QString refused =
        QStringLiteral("This entry is not filled in correctly. Please review and try again.");
    // Each incomplete form is refused and kept.
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"no date", [&] { w->EFApplicationDate->clear(); }},
        {"short date", [&] { w->EFApplicationDate->setText(QStringLiteral("2022")); }},
        {"no status", [&] { w->PopStatus->setCurrentIndex(0); }},
        {"no method", [&] { w->PoPAppMethod->setCurrentIndex(0); }},
        {"short year", [&] { w->CBApplicationYear->setEditText(QStringLiteral("2016")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused form keeps its broken part, so the whole form is filled again for each case.
        fill(*w, QDate(2021, 9, 5), QStringLiteral("Free"), QStringLiteral("INCOME"));
        w->CBApplicationYear->setEditText(QStringLiteral("2021-2022"));
        // The form must pass before it is spoiled; this shows that the one change is what makes
        // the check fail.
        EXPECT_TRUE(w->CheckSave());
        c.spoil();
        EXPECT_FALSE(w->CheckSave());
        prompts->onMessage(refused);
        w->BtnUpdate->click();
        EXPECT_EQ(w->listAppEntries->topLevelItemCount(), 0);
    }

    // Adding sets the status from the latest entry, in the file and in the editor; an older
    // entry added later does not win.
    fill(*w, QDate(2021, 9, 5), QStringLiteral("Reduced"), QStringLiteral("30-Carryover"));
    EXPECT_EQ(w->EFApplicationDate->text(), QStringLiteral("2021-09-05"));
    // The last refused case left 2016 in the year box, and filling the form does not replace it.
    w->CBApplicationYear->setEditText(QStringLiteral("2021-2022"));
    w->BtnUpdate->click();
    EXPECT_EQ(status(200), QStringLiteral("R"));
    EXPECT_EQ(editor.Status->text(), QStringLiteral("R"));
    fill(*w, QDate(2021, 8, 1), QStringLiteral("Free"), QStringLiteral("DC"));
    w->BtnUpdate->click();
    // The latest date decides, not the latest addition: 2021-09-05 with R outranks 2021-08-01 with
    // F.
    EXPECT_EQ(status(200), QStringLiteral("R"));
    EXPECT_EQ(dates(*w), (QStringList{"2021-08-01", "2021-09-05"}));
    EXPECT_EQ(w->BtnUpdate->text(), QStringLiteral("Add New"));

    // A coded method opens as "Choose Method" and must be chosen again before a save.
    doubleClick(*w, 1);
    EXPECT_EQ(w->BtnUpdate->text(), QStringLiteral("Save"));
    EXPECT_EQ(w->PoPAppMethod->currentIndex(), 0);
    EXPECT_EQ(w->PopStatus->currentText(), QStringLiteral("Reduced"));
    prompts->onMessage(refused);
    w->BtnUpdate->click();
    w->PoPAppMethod->setCurrentIndex(w->PoPAppMethod->findText(QStringLiteral("40-W-2 Cash "
                                                                              "Benefits")));
    // The popup shows X-Enrolled, but the entry stores the code X, as the query below shows.
    w->PopStatus->setCurrentIndex(w->PopStatus->findText(QStringLiteral("X-Enrolled")));
    w->BtnUpdate->click();
    // Saving writes the entry but not the student's status.
    EXPECT_EQ(value(QStringLiteral("SELECT ApplicationMethod || ApplicationStatus FROM "
                                   "Application WHERE ApplicationDate = '2021-09-05'")),
              QStringLiteral("40-W-2 Cash BenefitsX"));
    EXPECT_EQ(status(200), QStringLiteral("R"));
    // After a save no entry counts as open, so the next press of the button would add a new one.
    EXPECT_TRUE(w->OpenRecord.isEmpty());

    // Delete with nothing opened only beeps; after opening and Clear it deletes that entry.
    const int beeps = prompts->beeps;
    // The confirmation comes before the check for an opened entry, so an answer is needed even
    // when there is nothing to delete.
    prompts->onQuestion(Prompt::Choice::Default);
    w->BtnDelete->click();
    EXPECT_EQ(prompts->beeps, beeps + 1);
    doubleClick(*w, 0);
    // DC is a method without a number in front and opens as itself, unlike the coded one above.
    EXPECT_EQ(w->PoPAppMethod->currentText(), QStringLiteral("DC"));
    w->BtnClear->click();
    // Cancel leaves both entries in place and the same one still marked for deletion, so the
    // second attempt needs no new double-click.
    prompts->onQuestion(Prompt::Choice::Cancel);
    w->BtnDelete->click();
    EXPECT_EQ(w->listAppEntries->topLevelItemCount(), 2);
    prompts->onQuestion(Prompt::Choice::Default);
    w->BtnDelete->click();
    // The list and the table are checked separately, since a row could vanish from one and stay in
    // the other.
    EXPECT_EQ(dates(*w), QStringList{"2021-09-05"});
    EXPECT_EQ(column(QStringLiteral("SELECT ApplicationDate FROM Application")),
              QStringList{"2021-09-05"});
    EXPECT_EQ(prompts->questions.back().explanation,
              QStringLiteral("Deleting will remove it permanantly from the list. "));

    // Leave and Update Status applies the rule and closes the window.
    w->btnLeaveUpdate->click();
    // The one entry left was saved with X while the student still had R; leaving through this
    // button is what brings the status up to date.
    EXPECT_EQ(status(200), QStringLiteral("X"));
    EXPECT_EQ(editor.Status->text(), QStringLiteral("X"));
}

// Another office changes the entry while this one has it open: a save keeps that office's
// change to another field, and one that changed the same field stores nothing and says so.
TEST_F(ApplicationInfoTest, ASaveWritesOnlyWhatTheFormChangedOverWhatItOpened)
{
    ApplicationInfo* w = openFor(200);
    ASSERT_NE(w, nullptr);
    fill(*w, QDate(2021, 9, 5), QStringLiteral("Reduced"), QStringLiteral("DC"));
    w->CBApplicationYear->setEditText(QStringLiteral("2021-2022"));
    w->BtnUpdate->click();
    ASSERT_EQ(dates(*w), QStringList{"2021-09-05"});

    doubleClick(*w, 0);
    // A direct update plays the other office. It runs after the double-click, so the window still
    // holds the entry as it was without the note.
    exec(QStringLiteral("UPDATE Application SET ApplicationNotes = 'income checked'"));
    w->PopStatus->setCurrentIndex(w->PopStatus->findText(QStringLiteral("Free")));
    w->BtnUpdate->click();
    // The two changes touch different fields, so no message appears and both survive: F from this
    // form and the note from the other office.
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT ApplicationStatus || '|' || ApplicationNotes FROM "
                                   "Application")),
              QStringLiteral("F|income checked"));

    // Opening again takes F as the starting status. The table then changes to R and the form to X,
    // so both sides have changed the same field.
    doubleClick(*w, 0);
    exec(QStringLiteral("UPDATE Application SET ApplicationStatus = 'R'"));
    w->PopStatus->setCurrentIndex(w->PopStatus->findText(QStringLiteral("X-Enrolled")));
    // The number does not conflict, yet it is not stored either: one conflicting field stops the
    // whole save, and the table keeps N1.
    w->EFNumber->setText(QStringLiteral("N2"));
    prompts->onMessage(QStringLiteral("The Status of the application entry changed to R after "
                                      "it was opened. Nothing was saved. Open the entry again "
                                      "and repeat the change."));
    w->BtnUpdate->click();
    // No queued prompt is left over, which shows that the expected message did appear.
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT ApplicationStatus || '|' || ApplicationNumber FROM "
                                   "Application")),
              QStringLiteral("R|N1"));
    // The entry stays open after the refusal, unlike after a successful save.
    EXPECT_FALSE(w->OpenRecord.isEmpty());
}

TEST_F(ApplicationInfoTest, LeaveWithoutEntriesKeepsTheStatus)
{
    // The status is changed before the window opens, because openFor reads the record into the
    // editor. With no entry to derive a status from, F has to survive the leave.
    exec(QStringLiteral("UPDATE Students SET Status = 'F' WHERE ID = 200"));
    ApplicationInfo* w = openFor(200);
    w->btnLeaveUpdate->click();
    EXPECT_EQ(editor.Status->text(), QStringLiteral("F"));
    EXPECT_EQ(status(200), QStringLiteral("F"));
    // Without a family the siblings stay hidden.
    w = openFor(200);
    EXPECT_TRUE(w->POPSiblings->isHidden());
    EXPECT_TRUE(w->BtnLeaveUpdateSiblings->isHidden());
}

TEST_F(ApplicationInfoTest, AnotherStudentClearsTheFormAndSiblingsFollow)
{
    // The fixture returns the entry's rowid, which the window keeps as text in OpenRecord.
    const qint64 handle =
        entry(QStringLiteral("101"), QStringLiteral("2021-09-01"), QStringLiteral("F"));
    ApplicationInfo* w = openFor(101);
    doubleClick(*w, 0);
    EXPECT_EQ(w->OpenRecord, QString::number(handle));

    // The siblings popup turns the window to Bo: the opened entry goes with the old student.
    w->POPSiblings->setCurrentIndex(1);
    EXPECT_EQ(w->EFApplicationLink->text(), QStringLiteral("102"));
    EXPECT_EQ(w->LabelFirst->text(), QStringLiteral("Bo"));
    EXPECT_TRUE(w->OpenRecord.isEmpty());
    EXPECT_EQ(w->BtnUpdate->text(), QStringLiteral("Add New"));
    // The popup is rebuilt round the new student: it goes back to row 0, and Ann takes a place
    // among the siblings now that Bo is shown.
    EXPECT_EQ(w->POPSiblings->currentIndex(), 0);
    EXPECT_EQ(w->POPSiblings->itemText(1), QStringLiteral("101 Ann Lee"));
    EXPECT_EQ(w->listAppEntries->topLevelItemCount(), 0);
    // Delete now has nothing to remove; Ann's entry stays.
    prompts->onQuestion(Prompt::Choice::Default);
    // Had the opened entry been carried over to Bo, this click would have deleted Ann's.
    w->BtnDelete->click();
    EXPECT_EQ(column(QStringLiteral("SELECT rowid FROM Application")),
              QStringList{QString::number(handle)});
    // An entry added for Bo sets Bo's status, not the editor's (which shows Ann).
    fill(*w, QDate(2021, 10, 1), QStringLiteral("Reduced"), QStringLiteral("INCOME"));
    w->BtnUpdate->click();
    EXPECT_EQ(status(102), QStringLiteral("R"));
    // The editor still shows Ann with her own P1, so a change for Bo must not reach its status
    // field.
    EXPECT_EQ(editor.Status->text(), QStringLiteral("P1"));
    // Turned to a student without a family, the siblings are emptied and the copy is off.
    exec(QStringLiteral("UPDATE Students SET Status = 'F' WHERE ID = 200"));
    // The window already open is turned to the new student, which is why the checks below can
    // still use w.
    openFor(200);
    EXPECT_TRUE(w->POPSiblings->isHidden());
    EXPECT_FALSE(w->BtnLeaveUpdateSiblings->isEnabled());
}

TEST_F(ApplicationInfoTest, CopiesTheLatestEntryToTheSiblings)
{
    // The later entry is stored first and carries its own number and year, so the copies can be
    // told from the 2023 one.
    entry(QStringLiteral("101"), QStringLiteral("2024-08-15"), QStringLiteral("R"),
          QStringLiteral("DC"), QStringLiteral("2024-2025"), QStringLiteral("77"));
    entry(QStringLiteral("101"), QStringLiteral("2023-09-01"), QStringLiteral("F"));
    ApplicationInfo* w = openFor(101);
    EXPECT_TRUE(w->BtnLeaveUpdateSiblings->isVisible());
    doubleClick(*w, 0); // the older one, opened: plays no part

    prompts->onQuestion(Prompt::Choice::Cancel);
    // Cancelling the question still leads to a message, so both have to be queued before the
    // click.
    prompts->onMessage(QStringLiteral("No sibling accounts were updated. "));
    w->BtnLeaveUpdateSiblings->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Application")), QStringLiteral("2"));
    const QString cr = QStringLiteral("\r");
    EXPECT_EQ(prompts->questions.back().message,
              QStringLiteral("All sibling accounts will be updated with the following "
                             "Application entry.") +
                  cr + cr + QStringLiteral("Application Number = 77") + cr +
                  QStringLiteral("ActiveDate = 2024-08-15") + cr + QStringLiteral("Method = DC") +
                  cr + QStringLiteral("Status= R") + cr);

    prompts->onQuestion(Prompt::Choice::Default);
    w->BtnLeaveUpdateSiblings->click();
    for (qint64 sibling : {102, 103}) {
        EXPECT_EQ(status(sibling), QStringLiteral("R"));
        // Year and number are joined without a space: 2024-2025 and 77 read as 2024-202577.
        EXPECT_EQ(value(QStringLiteral("SELECT ApplicationYear || ApplicationNumber FROM "
                                       "Application WHERE ApplicationLink = ?"),
                        {sibling}),
                  QStringLiteral("2024-202577"));
    }
    // The member not on file gets nothing; the shown student keeps its window and status.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Application")), QStringLiteral("4"));
    // The count of four is the two entries of Ann plus one each for Bo and Cy; member 777 adds
    // none.
    EXPECT_EQ(w->EFApplicationLink->text(), QStringLiteral("101"));
    // The copy does not apply the entry to the shown student: Ann keeps P1 although her latest
    // entry says R.
    EXPECT_EQ(status(101), QStringLiteral("P1"));
    EXPECT_FALSE(w->PostSiblings);

    // A second copy finds the entries there already: one message per sibling, no rows.
    prompts->onQuestion(Prompt::Choice::Default);
    // Bo and Cy each bring up one message, so two are queued.
    prompts->onMessage(QStringLiteral("already exists"));
    prompts->onMessage(QStringLiteral("already exists"));
    w->BtnLeaveUpdateSiblings->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Application")), QStringLiteral("4"));
}

} // namespace
