#pragma once

// The List Wizard on a seeded data file, opened from the launcher's button as a user opens it.
//
// Students (by last name): 100 Adams, 10 Baker, 9 Cole, 101 Diaz, 102 Evans, and the posting
// lock row (ID -1). Families (by last name): 10 Adams (no members), 7 Baker (10 and 9),
// 8 Diaz (101), 9 Ghost (its one member, 555, is no student), 0 Zero.

#include "support/PlatewellTest.h"

#include "app/WorkWindows.h"
#include "common/Windows.h"
#include "launcher/About.h"
#include "lists/ListWindows.h"
#include "lists/Lists.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

class ListsFixture : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
        seed();
        ListWindows::provide();
    }
    void TearDown() override
    {
        WorkWindows::clear();
        PlatewellTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        ASSERT_TRUE(store().RBData->execute(sql, params))
            << sql.toStdString() << ": " << store().RBData->errorMessage().toStdString();
    }

    void seed()
    {
        const QString student =
            QStringLiteral("Insert into Students (ID, Last, First, Balance, Teacher, Status, "
                           "Track, Email, Pin, FamilyID, Grade, Note, Phone) values "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QVariant null;
        exec(student, {100, "Adams", "Ann", 12.5, "O'Neil", "F", 1, "ann@x.org", "1234", 0, "K",
                       "allergy", "555-0100"});
        exec(student, {10, "Baker", "Bo", 0, "Smith", "R", 2, "", "0", 7, "1", "", null});
        exec(student, {9, "Cole", "Cy", -0.5, "smith", "R2", 2, null, null, 7, null, null, null});
        exec(student, {101, "Diaz", "Di", -5.01, "Smith ", "P1", 3, "di@x.org, mom@y.org", "", 8,
                       "", null, null});
        exec(student,
             {102, "Evans", "Ed", -5, "O'Neil", "f", 1, "none", "5555", 0, "K", null, null});
        exec(QStringLiteral("Insert into Students (ID, Track) values (-1, 0)"));
        const QString family = QStringLiteral("Insert into Families (FamilyID, Last, First, "
                                              "Students, Family_Amt, Email, FamilyPIN, Status) "
                                              "values (?, ?, ?, ?, ?, ?, ?, ?)");
        exec(family, {10, "Adams", "Al", "", 0, "", "", "P2"});
        exec(family, {7, "Baker", "Pat", "2:10:9:", -12.5, "bakers@x.org", "0", "R"});
        exec(family, {8, "Diaz", "Dee", "1:101:", 20, null, null, "P1"});
        exec(family, {9, "Ghost", "Gil", "1:555:", -0.01, "ghost", "0000", "F"});
        exec(family, {0, "Zero", "Zed", "0", -1, "", "", "A"});
    }

    // The List Wizard from the launcher's button.
    Lists& open()
    {
        About::instance()->show();
        About::instance()->ListWizardBtn->click();
        Lists* window = Windows::find<Lists>();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // Column c of every row of the list.
    static QStringList column(const Lists& w, int c)
    {
        QStringList cells;
        for (qint64 row = 0; row < w.STable->ListCount(); ++row)
            cells << w.STable->Cell(row, c);
        return cells;
    }
    static QStringList ids(const Lists& w) { return column(w, 0); }

    // Chooses the menu row with this text, as a user does.
    static void choose(MenuButton* button, const QString& text)
    {
        for (qint64 row = 0; row < button->RowCount(); ++row) {
            if (button->RowText(row) == text && !button->IsSeparator(row)) {
                button->Choose(row);
                return;
            }
        }
        ADD_FAILURE() << "no row " << text.toStdString();
    }

    // Every row of every table, to show that the store was left as it was.
    QStringList dump()
    {
        QStringList lines;
        const auto tables = store().RBData->select(
            QStringLiteral("Select name from sqlite_master where type = 'table' order by name"));
        for (tables->moveFirst(); !tables->eof(); tables->moveNext()) {
            const QString table = tables->text(0);
            const auto rows = store().RBData->select(
                QStringLiteral("Select * from \"%1\" order by rowid").arg(table));
            for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
                QStringList cells;
                for (int c = 0; c < rows->columns().size(); ++c)
                    cells << rows->field(c).toString();
                lines << table + QLatin1Char('|') + cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};
