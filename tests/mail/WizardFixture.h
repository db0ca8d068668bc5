#pragma once

// The letter writer's fixture: a fresh data file with the menubar bound, a few accounts and
// templates, a List Wizard list to hand over, and short ways to reach the window's controls.

#include "store/StoreFixture.h"

#include "app/Menu.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "lists/CurrentList.h"
#include "mail/EmailWizard.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <memory>

class WizardFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        App().MenuBar = Menu();
        App::_ApplicationAddMenuHandlers();
        list = std::make_unique<SortableListbox>();
        list->setColumnCount(16);
        SortableListbox* source = list.get();
        CurrentList::setSource([source] { return source; });
    }
    void TearDown() override
    {
        delete EmailWizard::find();
        CurrentList::setSource({});
        list.reset();
        StoreFixture::TearDown();
    }

    // A student with the columns the merge reads.
    void addAccount(qint64 id, const QString& first, const QString& last, const QString& balance,
                    const QString& email = {})
    {
        exec(QStringLiteral("Insert into Students (ID, First, Last, Balance, Email, Phone, "
                            "Status, Track, Deposit_Total) values (?, ?, ?, ?, ?, '555-0100', "
                            "'P1', 2, '12.5')"),
             {id, first, last, balance, email});
    }
    void addTemplate(const QString& subject, const QString& letter)
    {
        exec(QStringLiteral("Insert into Letters (Active, Subject, Letter) values ('YES', ?, ?)"),
             {subject, letter});
    }
    // A row of the List Wizard's list: ID, Last, First and, in column 15, the e-mail text.
    void listRow(const QString& id, const QString& last, const QString& first,
                 const QString& email = {})
    {
        QStringList cells(16);
        cells[0] = id;
        cells[1] = last;
        cells[2] = first;
        cells[15] = email;
        list->AddRow(cells);
    }

    static QStringList column(const QTreeWidget* rows, int c)
    {
        QStringList cells;
        for (int r = 0; r < rows->topLevelItemCount(); ++r)
            cells << rows->topLevelItem(r)->text(c);
        return cells;
    }
    static QStringList column(const SortableListbox* rows, int c)
    {
        QStringList cells;
        for (qint64 r = 0; r < rows->ListCount(); ++r)
            cells << rows->Cell(r, c);
        return cells;
    }
    using StoreFixture::column;

    // Chooses a template of the window's menu by its subject.
    static void choose(EmailWizard* w, const QString& subject)
    {
        const int row = w->LetterPop->findText(subject);
        ASSERT_GT(row, 0) << subject.toStdString();
        w->LetterPop->setCurrentIndex(row);
    }
    static QString pdfText(const QString& path)
    {
        QProcess pdf;
        pdf.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        pdf.waitForFinished();
        return QString::fromUtf8(pdf.readAllStandardOutput());
    }

    std::unique_ptr<SortableListbox> list;
};
