// The register window: opening for each kind from the launcher and the menus, its warnings,
// starting mode and layouts, the panel switch, and its close.

#include "RegisterFixture.h"

#include "app/Menu.h"
#include "common/ElasticCanvas.h"
#include "common/PlatformControls.h"
#include "launcher/About.h"
#include "register/AlaCarte.h"
#include "register/Design.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>

namespace {

TEST_F(RegisterTest, OpensForEachKindFromLauncherAndMenu)
{
    struct Case {
        const char* kind;
        BevelButton* About::*button; // nullptr: the Data Entry item
        const char* title;
        const char* meal;
        QTime at; // a time without a warning for the kind
    };
    const Case cases[] = {
        {"L", &About::LunchBtn, "Lunch Transactions", "Lunch", QTime(11, 0)},
        {"B", &About::BreakfastBtn, "Breakfast Transactions", "Breakfast", QTime(7, 30)},
        {"S", &About::SnackBtn, "Snack Transactions", "Snack", QTime(14, 0)},
        {"L", nullptr, "Lunch Transactions", "Lunch", QTime(11, 0)},
        {"B", nullptr, "Breakfast Transactions", "Breakfast", QTime(7, 30)},
        {"S", nullptr, "Snack Transactions", "Snack", QTime(14, 0)},
    };
    for (const Case& c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        setClock(c.at);
        store().AddMealRecord(kind, QStringLiteral("Meal"), QStringLiteral("1001"),
                              QStringLiteral("Adams, Ann"), 1,
                              QStringLiteral("2026-03-16 07:00:00"), 1, {});
        if (c.button)
            (About::instance()->*c.button)->click();
        else
            open(kind);
        Lunch* lunch = Windows::find<Lunch>();
        ASSERT_NE(lunch, nullptr) << c.title;
        EXPECT_TRUE(lunch->isVisible());
        EXPECT_EQ(lunch->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(lunch->Trans, kind);
        EXPECT_EQ(app().trans, kind);
        EXPECT_EQ(app().Transaction, QString::fromLatin1(c.meal));
        EXPECT_EQ(app().WhichWindow, 1);
        EXPECT_FALSE(DataEntryLunch()->isEnabled()) << "a working window is open";
        EXPECT_FALSE(lunch->MealPic->Backdrop().isNull());
        // Only lunch sounds its note.
        EXPECT_EQ(lunch->NotePlayer1->Instrument, kind == QLatin1String("L") ? 30 : 1);
        EXPECT_EQ(lunch->NotePlayer1->played.size(), kind == QLatin1String("L") ? 2u : 0u);
        EXPECT_EQ(lunch->transaction, 1);
        EXPECT_EQ(lunch->TransNumber, 0);
        EXPECT_EQ(lunch->TotalEntries->text(), QStringLiteral("1"));
        EXPECT_EQ(lunch->BufferList->Cell(0, 0), QStringLiteral("1001"));
        // All students but the lock row, by last name.
        EXPECT_EQ(column(*lunch->StudentList, 0),
                  (QStringList{"Adams, Ann", "Brown, Ben", "Cole, Cal"}));
        EXPECT_EQ(lunch->ShowClass->currentText(), QStringLiteral("Show All"));
        EXPECT_EQ(lunch->AlaCarte8->Item(QLatin1Char('A'))->text(), QStringLiteral("Chips"));
        EXPECT_EQ(lunch->AlaCarte24->Item(QLatin1Char('X'))->text(), QString());
        EXPECT_EQ(lunch->AlaCarte8->Item(QLatin1Char('I')), nullptr);
        EXPECT_TRUE(lunch->AlaCarte8->isVisibleTo(lunch));
        EXPECT_FALSE(lunch->AlaCarte15->isVisibleTo(lunch));
        EXPECT_EQ(lunch->size(), QSize(934, 700));
        // The entry backup of this opening, with its header alone.
        EXPECT_EQ(BackupFile::read(lunch->f), QList<QStringList>{BackupFile::header()});
        EXPECT_TRUE(lunch->f.startsWith(app().ExternalsLocation + QStringLiteral("StuffBackup/") +
                                        kind + QStringLiteral("-2026-03-16 ")));
        ASSERT_TRUE(lunch->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store().MealDeleteAll();
    }
    // Each opening had a backup file of its own, and none stored an entry: none is left.
    EXPECT_EQ(QDir(app().ExternalsLocation + QStringLiteral("StuffBackup")).entryList(QDir::Files),
              QStringList());
}

TEST_F(RegisterTest, AnIDScannedAsTheWindowShowsIsStored)
{
    About::instance()->LunchBtn->click();
    Lunch* lunch = Windows::find<Lunch>();
    ASSERT_NE(lunch, nullptr);
    ASSERT_TRUE(lunch->isVisible());
    // The scan reaches the window the moment it shows, before anything the opening may have
    // left waiting has run, and goes to whichever control has the focus.
    QWindow* window = lunch->windowHandle();
    ASSERT_NE(window, nullptr);
    for (const char key : {'1', '0', '0', '1'})
        QTest::keyClick(window, key);
    QTest::keyClick(window, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(lunch->ID->text(), QStringLiteral("1001"));
    EXPECT_EQ(lunch->StudentList->ListCount(), 3);
    lunch->Save->click();
    EXPECT_EQ(mealRows(), (std::vector<MealRow>{{"L", "Meal", "1001", "Adams, Ann", 1,
                                                 "2026-03-16 11:30:00", 1, ""}}));
}

TEST_F(RegisterTest, OnlyTheRegistersOwnBoxesKeepTheirScans)
{
    About* about = About::instance();
    about->show();
    about->LunchBtn->click();
    Lunch* lunch = Windows::find<Lunch>();
    ASSERT_NE(lunch, nullptr);
    ASSERT_TRUE(lunch->isVisible());
    ASSERT_TRUE(about->isVisible());
    struct Case {
        const char* what;
        QWidget* front; // the window the box stands over
        bool overNone;  // the box stands over no window; `front` is the window in front
        bool kept;
    };
    const Case cases[] = {
        {"the register's box", lunch, false, true},
        {"the launcher's box", about, false, false},
        {"a box over no window, the register in front", lunch, true, true},
        {"a box over no window, the launcher in front", about, true, false},
    };
    for (const Case& c : cases) {
        store().MealDeleteAll();
        lunch->EnterID->clear();
        lunch->ID->clear();
        Windows::toFront(c.front);
        QApplication::setActiveWindow(c.overNone ? nullptr : c.front);
        const int beeps = prompts->beeps;
        bool closedByScan = false;
        boxTypedInto(QStringLiteral("A message"), QStringLiteral("1002"), &closedByScan)();
        settle();
        // A scan into the register's box is kept with a beep and entered once the box closed;
        // in another window's box the keys are the box's, and its Return closes it.
        EXPECT_EQ(closedByScan, !c.kept) << c.what;
        EXPECT_EQ(prompts->beeps > beeps, c.kept) << c.what;
        EXPECT_EQ(lunch->ID->text(), c.kept ? QStringLiteral("1002") : QString()) << c.what;
        EXPECT_TRUE(lunch->EnterID->text().isEmpty()) << c.what;
        lunch->Save->click();
        EXPECT_EQ(mealRows().size(), c.kept ? 1u : 0u) << c.what;
    }
}

TEST_F(RegisterTest, MealTimeWarnings)
{
    struct Case {
        const char* kind;
        QTime at;
        bool warns;
    };
    const Case cases[] = {
        {"L", QTime(9, 59), true}, {"L", QTime(10, 0), false}, {"B", QTime(9, 59), false},
        {"B", QTime(10, 0), true}, {"B", QTime(23, 0), true},  {"S", QTime(6, 0), false},
    };
    for (const Case& c : cases) {
        setClock(c.at);
        if (c.warns)
            prompts->onMessage();
        Lunch& lunch = open(QString::fromLatin1(c.kind));
        EXPECT_EQ(prompts->pending(), 0) << c.kind << c.at.toString().toStdString();
        if (c.warns) {
            const QString hour = *c.kind == 'L' ? QStringLiteral("lunch at a time that is normally "
                                                                 "designated as the breakfast hour")
                                                : QStringLiteral("breakfast at a time that is "
                                                                 "normally designated as a time "
                                                                 "for lunch");
            EXPECT_EQ(prompts->messages.last(),
                      QStringLiteral("WARNING!!!\r\rYou are attempting to run ") + hour +
                          QStringLiteral(". This is just a warning in case you selected the "
                                         "wrong meal to run at this time!!"));
        }
        delete &lunch;
    }
}

TEST_F(RegisterTest, NoLunchDefaultStartsInALaCarteMode)
{
    app().NoLunchDefault = true;
    pref(347, QStringLiteral("1"));
    Lunch& lunch = open();
    EXPECT_TRUE(lunch.AlaBtn->isChecked());
    EXPECT_TRUE(lunch.AlaBtn2->isChecked());
    EXPECT_FALSE(lunch.MealBtn->isChecked());
    EXPECT_FALSE(lunch.MealBtn2->isChecked());
    EXPECT_TRUE(lunch.AlaBtn->font().bold());
    EXPECT_EQ(lunch.AlaBtn->font().pointSize(), Design::points(16));
    EXPECT_EQ(lunch.MealBtn->font().pointSize(), Design::points(12));
    EXPECT_EQ(lunch.transaction, 1);
    // A scan then counts nothing, and the mode returns to à la carte.
    enter(lunch, QStringLiteral("1001"));
    EXPECT_TRUE(lunch.Meals->text().isEmpty());
    lunch.MealBtn->click();
    enter(lunch, QStringLiteral("1002"));
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    EXPECT_TRUE(lunch.AlaBtn->isChecked());
}

TEST_F(RegisterTest, ModeButtonsKeepOnePressed)
{
    Lunch& lunch = open();
    lunch.Milkbtn->click();
    EXPECT_EQ(lunch.transaction, 2);
    lunch.Milkbtn->click(); // already pressed: stays pressed
    EXPECT_TRUE(lunch.Milkbtn->isChecked());
    EXPECT_FALSE(lunch.MealBtn->isChecked());
    EXPECT_TRUE(lunch.Milkbtn->font().bold());
    EXPECT_FALSE(lunch.MealBtn->font().bold());
    enter(lunch, QStringLiteral("1001"));
    EXPECT_EQ(lunch.Milk->text(), QStringLiteral("1"));
    EXPECT_TRUE(lunch.MealBtn->isChecked()) << "back to meal after the entry";
    // The panel selector.
    lunch.SegmentedControl1->segment(2)->click();
    EXPECT_TRUE(lunch.AlaCarte24->isVisibleTo(&lunch));
    EXPECT_FALSE(lunch.AlaCarte8->isVisibleTo(&lunch));
    lunch.SegmentedControl1_Action(3);
    EXPECT_TRUE(lunch.AlaCarte24->isVisibleTo(&lunch));
}

TEST_F(RegisterTest, SmallLayout)
{
    // The windows at their design size; the small window is 560 high, every control at 80%.
    const auto top = [](QWidget* control, QWidget* window) {
        return control->mapTo(window, QPoint()).y();
    };
    {
        Lunch& normal = open();
        EXPECT_EQ(normal.height(), 700);
        EXPECT_GE(top(normal.Rectangle3, &normal), 700);
        EXPECT_EQ(top(normal.MealBtn, &normal), 497);
        EXPECT_EQ(normal.BufferList->height(), 452);
        delete &normal;
    }
    app().smallWindow = true;
    pref(346, QStringLiteral("1"));
    Lunch& lunch = open();
    EXPECT_EQ(lunch.height(), 560);
    for (QWidget* hidden : std::initializer_list<QWidget*>{lunch.Rectangle1, lunch.Save,
                                                           lunch.AddMeal, lunch.AddMilk})
        EXPECT_FALSE(hidden->isVisibleTo(&lunch)) << hidden->objectName().toStdString();
    EXPECT_EQ(top(lunch.Rectangle3, &lunch), 489 * 80 / 100);
    EXPECT_EQ(top(lunch.Save1, &lunch), 497 * 80 / 100);
    EXPECT_EQ(top(lunch.MakeChange1, &lunch), 534 * 80 / 100);
    EXPECT_EQ(lunch.BufferList->height(), 312 * 80 / 100);
    // Text keeps its size in the smaller window.
    EXPECT_EQ(lunch.Save1->font().pointSize(), Design::points(16));

    // The small mode buttons set the mode without restyling; words change the small set.
    lunch.Milkbtn2->click();
    EXPECT_EQ(lunch.transaction, 2);
    EXPECT_TRUE(lunch.Milkbtn2->isChecked());
    EXPECT_FALSE(lunch.MealBtn2->isChecked());
    EXPECT_TRUE(lunch.MealBtn->isChecked()) << "the normal set is not touched";
    enter(lunch, QStringLiteral("1001"));
    EXPECT_EQ(lunch.Milk->text(), QStringLiteral("1"));
    EXPECT_TRUE(lunch.MealBtn2->isChecked());
    lunch.AddMeal1->click();
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    // A normal button clicked in the small layout hides itself.
    lunch.ShowBalance->click();
    EXPECT_FALSE(lunch.ShowBalance->isVisibleTo(&lunch));
}

TEST_F(RegisterTest, ClosingCommitsBacksUpAndGivesBackTheLauncher)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("AMK"));
    ASSERT_TRUE(lunch.close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows::find<Lunch>(), nullptr);
    EXPECT_EQ(mealRows().size(), 2u);
    const QList<QStringList> window = backupLines(QStringLiteral("LWBackup"));
    ASSERT_EQ(window.size(), 3);
    EXPECT_EQ(window[1].value(0), QStringLiteral("Milk"));
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_TRUE(app().trans.isEmpty());
    EXPECT_EQ(app().L, 2);
    EXPECT_TRUE(DataEntryLunch()->isEnabled());
    EXPECT_TRUE(About::instance()->LunchRptBtn->isEnabled());

    // The next opening is named by the close's time; one more with that name gets a suffix
    // rather than writing over it.
    delete &open();
    Lunch& again = open();
    EXPECT_TRUE(again.f.endsWith(QStringLiteral("L-2026-03-16 11_30_00-2.txt")))
        << again.f.toStdString();
    EXPECT_EQ(again.TotalEntries->text(), QStringLiteral("2"));
    // Without the externals folder there is no window backup, and the close goes on.
    QDir(app().ExternalsLocation).removeRecursively();
    prompts->onMessage(QStringLiteral("Unable to save backup for meal entries."));
    ASSERT_TRUE(again.close());
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_TRUE(DataEntryLunch()->isEnabled());
}

TEST_F(RegisterTest, CtrlWClosesTheRegisterInFrontAndKeepsTheLastEntry)
{
    app().MenuBar = Menu();
    App::_ApplicationAddMenuHandlers();
    About* about = About::instance();
    about->show();
    Lunch& lunch = open();
    const QPointer<Lunch> guard(&lunch);
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("1002"));
    QApplication::setActiveWindow(&lunch);
    lunch.EnterID->setFocus();
    // The key typed into the entry field, as a cashier would.
    QTest::keyClick(lunch.EnterID, Qt::Key_W, Qt::ControlModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    EXPECT_EQ(Windows::find<Lunch>(), nullptr);
    // The entry on screen was committed by the close: a pending row of its own.
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.back().id, QStringLiteral("1002"));
    EXPECT_EQ(rows.back().type, QStringLiteral("L"));
    // Close, not the List Wizard (nothing provides it here), and the launcher stays.
    EXPECT_TRUE(about->isVisible());
}

TEST_F(RegisterTest, AnotherKindClosesTheRegisterThroughItsClose)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    setClock(QTime(7, 30));
    About::instance()->BreakfastBtn->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Lunch* breakfast = Windows::find<Lunch>();
    ASSERT_NE(breakfast, nullptr);
    EXPECT_EQ(breakfast->Trans, QStringLiteral("B"));
    EXPECT_EQ(breakfast->windowTitle(), QStringLiteral("Breakfast Transactions"));
    // The lunch counted on screen was stored when its register closed.
    ASSERT_EQ(mealRows().size(), 1u);
    EXPECT_EQ(mealRows()[0].type, QStringLiteral("L"));
    EXPECT_EQ(breakfast->TotalEntries->text(), QStringLiteral("0"));
}

TEST_F(RegisterTest, RefreshCommitsAndReloadsWithoutRecounting)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("1003"),
                          QStringLiteral("Cole, Cal"), 1, QStringLiteral("2026-03-16 11:31:00"), 9,
                          {});
    lunch.BevelButton1->click();
    EXPECT_EQ(column(*lunch.BufferList, 0), (QStringList{"1001", "1003"}));
    EXPECT_EQ(lunch.TotalEntries->text(), QStringLiteral("1"));
    // The ID heading orders by number; another heading by text.
    lunch.BufferList->header()->sectionClicked(0);
    EXPECT_EQ(column(*lunch.BufferList, 0), (QStringList{"1001", "1003"}));
    lunch.BufferList->header()->sectionClicked(1);
    EXPECT_EQ(column(*lunch.BufferList, 1), (QStringList{"Adams, Ann", "Cole, Cal"}));
}

} // namespace

namespace {

// Under a dark style sheet every caption of the register stays in sight: drawn in the
// palette's light text over the dark boxes.
TEST_F(RegisterTest, ADarkStyleSheetLeavesEveryCaptionInSight)
{
    const QColor dark(0x20, 0x21, 0x24);
    qApp->setStyleSheet(QStringLiteral("QWidget { background-color: #202124; color: #e8eaed; }"));
    Lunch& lunch = open();
    QApplication::processEvents();
    const QImage shown = lunch.grab().toImage();
    for (QLabel* caption : {lunch.StaticText7, lunch.StaticText13, lunch.StaticText2,
                            lunch.StaticText9, lunch.StaticText11, lunch.Entry}) {
        const QRect place(caption->mapTo(&lunch, QPoint()), caption->size());
        int light = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x)
                light += QColor(shown.pixel(x, y)).lightness() > dark.lightness() + 60 ? 1 : 0;
        }
        EXPECT_GT(light, 10) << caption->text().toStdString();
    }
    qApp->setStyleSheet(QString());
}

} // namespace
