#pragma once

// The fixture of the account windows: a fresh data file, the menubar bound to the
// application, the externals folders, the real windows in place of their stand-ins, and the
// ways a user reaches their controls: typing, Tab, Return, double-clicks and focus moves.

#include "store/StoreFixture.h"

#include "accounts/Deposit.h"
#include "accounts/Families.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/SortableListbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

class AccountWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        App().MenuBar = Menu();
        App::_ApplicationAddMenuHandlers();
        app().SetExternals();
        app().FamilyBalance = true;
        WorkWindows::provide(QStringLiteral("Families"), [] { return new Families; });
        WorkWindows::provide(QStringLiteral("Deposit"), [] { return new Deposit; });
    }
    void TearDown() override
    {
        WorkWindows::clear();
        StoreFixture::TearDown();
    }

    // Shows the window and makes it the active one, so focus moves as a user's would.
    template <class W> static W* shown(QWidget* window)
    {
        auto* w = qobject_cast<W*>(window);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        return w;
    }

    static void typeInto(QWidget* field, const QString& text)
    {
        field->setFocus();
        typeKeys(field, text);
    }
    static void press(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        pressKey(field, key, modifiers);
    }
    // A double-click on a row of the list, or below its rows with -1, once clicks are taken.
    static void doubleClick(QTreeWidget* list, int row)
    {
        untilInputIsTaken();
        QPoint at(5, list->viewport()->height() - 3);
        if (row >= 0) {
            list->scrollToItem(list->topLevelItem(row));
            at = list->visualItemRect(list->topLevelItem(row)).center();
        }
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static void doubleClick(SortableListbox* list, int row)
    {
        untilInputIsTaken();
        QPoint at(5, list->viewport()->height() - 3);
        if (row >= 0) {
            list->ScrollToRow(row);
            at = list->CellRect(row).center();
        }
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static QStringList column(const SortableListbox* list, int column)
    {
        QStringList cells;
        for (qint64 row = 0; row < list->ListCount(); ++row)
            cells << list->Cell(row, column);
        return cells;
    }
    static QStringList column(const QTreeWidget* list, int column)
    {
        QStringList cells;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            cells << list->topLevelItem(row)->text(column);
        return cells;
    }
    using StoreFixture::column;

    // A student with the contact columns a family can take over.
    void addContactStudent(qint64 id, const QString& first, const QString& last, qint64 family)
    {
        exec(QStringLiteral("Insert into Students (ID, First, Last, Address, City, State, Zip, "
                            "Phone, Email, Marked, Pin, Status, FamilyID, Balance, Teacher, "
                            "Track) values (?, ?, ?, '9 Elm', 'Oakton', 'OR', '97001', "
                            "'555-0199', 'kid@example.org', '', '1111', 'p1', ?, 3.5, "
                            "'Mrs. O''Hara', 1)"),
             {id, first, last, family});
    }
};
