#pragma once

// The summaries window on a fresh data file: summary, student, family and price rows seeded
// in SQL, a fixed "today", and helpers that read the window as a user sees it.

#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/RecordingGraphics.h"
#include "reports/ReportWindows.h"
#include "reports/SummariesWnd.h"
#include "reports/SummaryAdjustWnd.h"
#include "support/PlatewellTest.h"

#include "common/PlatformControls.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

class SummariesTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
        ReportWindows::provide();
        Dates::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); });
        app().SchoolName = QStringLiteral("Lincoln");
        app().Horizontal = 20;
        app().Verticle = 20;
    }
    void TearDown() override
    {
        Printing::setPageSink(nullptr);
        Dates::setClock({});
        PlatewellTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        ASSERT_TRUE(store().RBData->execute(sql, params)) << sql.toStdString();
    }
    // A Summaries row: the counts FW to Total (16 values, empty ones allowed).
    // `charged` is what its meals were charged (the Charged text); none for an older row.
    void addSummary(const QString& type, const QString& date, const QStringList& counts,
                    const QString& alaCarte = QStringLiteral("0"), int track = 0,
                    const QString& note = QStringLiteral(" "), const QVariant& charged = {})
    {
        QVariantList values{type, date};
        for (int i = 0; i < 16; ++i)
            values << counts.value(i);
        values << alaCarte << track << note << charged;
        exec(QStringLiteral("INSERT INTO Summaries (Type, Date, FW, RW, PW, AW, Free, Reduced, "
                            "R2, Pay1, Pay2, Pay3, Adult, CG, AG, Milk, Meals, Total, AlaCarte, "
                            "Track, Adjust, Charged) VALUES "
                            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             values);
    }
    void addStudent(int id, const QString& status, double balance, QVariant track = {})
    {
        exec(QStringLiteral("INSERT INTO Students (ID, Status, Balance, Track) VALUES (?,?,?,?)"),
             {id, status, balance, track});
    }
    void setPref(int key, const QString& value)
    {
        exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)"),
             {QString::number(key), value});
    }

    SummariesWnd* open() { return SummariesWnd::instance(); }
    // A Shift double-click on a listed row (after its hand-over message): the adjustment
    // window it filled.
    SummaryAdjustWnd* handOver(SummariesWnd* w, int row)
    {
        Keyboard::setShiftSource([] { return true; });
        prompts->onMessage();
        w->SumList->setCurrentItem(w->SumList->topLevelItem(row));
        w->SumList_DoubleClick();
        return qobject_cast<SummaryAdjustWnd*>(
            WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")));
    }
    void choose(SummariesWnd* w, const QString& type, const QString& month,
                const QString& year = QStringLiteral("2024"))
    {
        w->Type->setCurrentText(type);
        w->Month->setCurrentText(month);
        w->Year->setCurrentText(year);
    }
    static QStringList row(const SummariesWnd* w, int row)
    {
        QStringList cells;
        for (int column = 0; column < 20; ++column)
            cells << w->SumList->topLevelItem(row)->text(column);
        return cells;
    }
    static QStringList totals(const SummariesWnd* w)
    {
        QStringList texts;
        for (int column = 2; column <= 18; ++column)
            texts << w->Result[size_t(column)]->text();
        return texts;
    }
    // The texts drawn on one page at one baseline, left to right (empty ones left out).
    static QStringList line(const RecordingGraphics& g, int page, qint64 y)
    {
        return g.line(page, y);
    }
};
