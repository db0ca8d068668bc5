// The List Wizard's "Application Info" menu and the Application Range dialog, on a list of the
// test's own given as the List Wizard's current list.

#include "store/ApplicationFixture.h"

#include "applications/ApplicationInfoMenu.h"
#include "applications/ApplicationRange.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

namespace {

// These tests run the application searches of the List Wizard against a small set of students and
// check the IDs left in the list and the two labels. Choosing a method opens a dialog whose month
// menu starts the search, while the last two menu choices search directly. A search replaces what
// the list held and closes the dialog if there was one. The list reaches the searches through the
// CurrentList source, which is set before each test and cleared before the fixture destroys the
// widgets.
class ApplicationRangeTest : public ApplicationFixture {
protected:
    void SetUp() override
    {
        ApplicationFixture::SetUp();
        list.setColumnCount(18);
        // The searches ask this source for the list to fill. The lambda captures the test object,
        // so it must not outlast the test.
        CurrentList::setSource([this] { return &list; });
        // Free, reduced and others, with entries of every kind.
        student(1, QStringLiteral("Ames"), QStringLiteral("F"));
        // Together the students cover the filters: 2 and 3 have reduced codes R and R2, 4 has an
        // entry but status P1, 5 has another method, and 6 is free without an entry.
        student(2, QStringLiteral("Bell"), QStringLiteral("R"));
        student(3, QStringLiteral("Cruz"), QStringLiteral("R2"));
        student(4, QStringLiteral("Diaz"), QStringLiteral("P1"));
        student(5, QStringLiteral("Egan"), QStringLiteral("F"));
        student(6, QStringLiteral("Ford"), QStringLiteral("F"));
        entry(QStringLiteral("1"), QStringLiteral("2021-08-20"), "F", "INCOME");
        entry(QStringLiteral("2"), QStringLiteral("2020-08-11"), "R", "INCOME");
        entry(QStringLiteral("3"), QStringLiteral("2022-07-05"), "R", "INCOME");
        entry(QStringLiteral("4"), QStringLiteral("2021-08-20"), "F", "INCOME");
        entry(QStringLiteral("5"), QStringLiteral("2021-08-20"), "F", "DC");
        // The list held a family search before.
        addFamily(70, QStringLiteral("1:1:"));
        // This old row with ID 70 would show up in ids() if a search added to the list instead of
        // replacing it.
        list.AddRow(QStringList{"70", "Lee", "Pat"});
    }
    void TearDown() override
    {
        // The source is cleared first, because the fixture's teardown closes the list it returns.
        CurrentList::setSource({});
        ApplicationFixture::TearDown();
    }

    QStringList ids() const
    {
        QStringList all;
        for (int r = 0; r < list.ListCount(); ++r)
            all << list.Cell(r, 0);
        return all;
    }

    static void choose(QMenu& menu, const QString& text)
    {
        // A text that matches no item triggers nothing; the mistake then shows in the checks that
        // follow the call.
        for (QAction* item : menu.actions()) {
            if (item->text() == text)
                item->trigger();
        }
    }

    // The List Wizard's list and labels; the fixture's end closes every window.
    SortableListbox& list = *new SortableListbox;
    // The labels are created on the heap because the fixture disposes of them as windows; as plain
    // members they would be destroyed twice.
    QLabel& searchType = *new QLabel;
    QLabel& display = *new QLabel;
};

TEST_F(ApplicationRangeTest, MenuOpensTheRangeDialogWhoseMonthSearchReplacesTheList)
{
    QMenu menu;
    ApplicationInfoMenu::attach(&menu, &searchType, &display);
    QStringList items;
    for (QAction* item : menu.actions())
        items << item->text();
    EXPECT_EQ(items, QStringList({"INCOME", "DC", "CATEGORICALLY", "Any",
                                  "All Free or Reduced without Applications"}));

    choose(menu, QStringLiteral("INCOME"));
    ApplicationRange* dialog = Windows::find<ApplicationRange>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Since the dialog is not modal, choosing the menu item returns at once and the test can work
    // on the dialog directly.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Application Range"));
    EXPECT_EQ(dialog->ApplicationType->text(), QStringLiteral("INCOME"));
    EXPECT_TRUE(dialog->ApplicationType->isReadOnly());
    QStringList months;
    // Separators have no text of their own, so they are written as a dash to keep their places in
    // the comparison.
    for (QAction* item : dialog->BTNApplicationSearch->menu()->actions())
        months << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(months,
              QStringList({"08-August", "09-September", "10-October", "11-November", "12-December",
                           "01-January", "02-February", "03-March", "04-April", "05-May", "06-June",
                           "07-July", "-", "Entire Database", "-"}));

    // August of any year; the family row and the paid student are gone.
    choose(*dialog->BTNApplicationSearch->menu(), QStringLiteral("08-August"));
    // Students 1 and 2 applied in August of 2021 and 2020. Student 3 applied in July, 4 is not
    // free or reduced, and 5 applied by DC.
    EXPECT_EQ(ids(), QStringList({"1", "2"}));
    EXPECT_EQ(searchType.text(), QStringLiteral("Students"));
    EXPECT_EQ(display.text(), QStringLiteral("Application by INCOME for August"));
    // The closed dialog waits for a deferred delete, which is flushed here so that the lookup
    // below finds nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows::find<ApplicationRange>(), nullptr); // closed after its search

    // The next opening is a new dialog; the method present when the item is picked counts.
    choose(menu, QStringLiteral("DC"));
    dialog = Windows::find<ApplicationRange>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ApplicationType->text(), QStringLiteral("DC"));
    // A second choice while the dialog is open reuses it and changes its method from DC to INCOME.
    // The July search then finds student 3, whose status R2 counts as reduced.
    ApplicationInfoMenu::choose(QStringLiteral("INCOME"), &searchType, &display);
    EXPECT_EQ(Windows::find<ApplicationRange>(), dialog);
    choose(*dialog->BTNApplicationSearch->menu(), QStringLiteral("07-July"));
    EXPECT_EQ(ids(), QStringList({"3"}));
    EXPECT_EQ(display.text(), QStringLiteral("Application by INCOME for July"));

    // The action is called directly with the menu text. Entire Database drops the month but keeps
    // the method, so student 5 alone matches DC.
    ApplicationRange::open(QStringLiteral("DC"), &searchType, &display)
        ->BTNApplicationSearch_Action(QStringLiteral("Entire Database"));
    EXPECT_EQ(ids(), QStringList({"5"}));
    EXPECT_EQ(display.text(), QStringLiteral("All Application by DC"));

    // No matching student: an empty list under the chosen caption.
    ApplicationRange::open(QStringLiteral("CATEGORICALLY"), &searchType, &display)
        ->BTNApplicationSearch_Action(QStringLiteral("03-March"));
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(display.text(), QStringLiteral("Application by CATEGORICALLY for March"));
}

TEST_F(ApplicationRangeTest, AnyAndWithoutApplications)
{
    ApplicationInfoMenu::choose(QStringLiteral("Any"), &searchType, &display);
    // Any looks at neither method nor status: student 4 with P1 is included here, though the
    // INCOME search left that student out. Student 6 has no entry and is missing.
    EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(searchType.text(), QStringLiteral("Students"));
    EXPECT_EQ(display.text(), QStringLiteral("Any Application"));

    ApplicationInfoMenu::choose(QStringLiteral("All Free or Reduced without Applications"),
                                &searchType, &display);
    // Student 6 is the one with a free or reduced status and no entry; the rest each have one.
    EXPECT_EQ(ids(), QStringList({"6"}));
    EXPECT_EQ(display.text(), QStringLiteral("All Free or Reduced without Applications"));
    // Both choices filled the list without opening the range dialog.
    EXPECT_EQ(Windows::find<ApplicationRange>(), nullptr);
}

} // namespace
