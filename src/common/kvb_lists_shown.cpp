// The account lists of the windows, filled from the store's reads: the students or families a
// search finds, a class, the photo-link list and its teacher menu, the letter menu, and the log
// of a photo import. The store reads; filling the widgets is the display's.

#include "store/KVB.h"

#include "common/Collation.h"
#include "common/SortableListbox.h"
#include "common/TextControls.h"
#include "store/Records.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

void KVB::AppendAccounts(SortableListbox* list, ListModel::Rows rows)
{
    if (!list || rows.count() == 0)
        return;
    list->AddRows(std::move(rows));
    list->setCurrentRow(0);
}

void KVB::AppendAccounts(SortableListbox* list, const std::vector<QStringList>& rows)
{
    ListModel::Rows batch;
    for (const QStringList& cells : rows)
        batch.add(cells.mid(0, kListColumns));
    AppendAccounts(list, std::move(batch));
}

bool KVB::DisplayList(const QString& table, SortableListbox* list, const SqlQuery& condition,
                      bool /*includeAddrs: the rows are the same either way*/)
{
    auto rows = ListAccounts(table, condition);
    if (!rows || rows->count() == 0 || !list)
        return false;
    AppendAccounts(list, std::move(*rows));
    return true;
}

namespace {
// All columns (and the row handle) of the table's rows that meet the condition.
SqlQuery allColumnsWhere(const QString& table, const SqlQuery& condition)
{
    QString sql = QStringLiteral("Select rowid, * from ") + table;
    if (!condition.sql.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + condition.sql;
    return SqlQuery(sql, condition.params);
}

// The direction the list shows its last names in: ascending unless that column was sorted.
Qt::SortOrder lastNameOrder(SortableListbox* list)
{
    const QHeaderView* header = list ? list->header() : nullptr;
    return header && header->sortIndicatorSection() == 1 ? header->sortIndicatorOrder()
                                                         : Qt::AscendingOrder;
}

// Students (ID, Last, First) sorted on the last name as names collate, in that direction;
// sorted before the rows are added, so a whole school is placed in one step.
void sortByLastName(ListModel::Rows& students, Qt::SortOrder order)
{
    students.reorder(Collation::order(students.columns[1], order));
}

void showCount(QLabel* countLabel, qint64 count)
{
    if (countLabel)
        countLabel->setText(QString::number(count) + QStringLiteral(" Records Showing"));
}
} // namespace

void KVB::DisplayData(const SqlQuery& query, SortableListbox* list, QLabel* countLabel)
{
    ServerConnectCheck();
    // Read in one pass into the list's columns: the whole school is listed with one change
    // notice.
    auto students = readListColumns(
        query, {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    if (students)
        sortByLastName(*students, lastNameOrder(list));
    showStudents(std::move(students), list, countLabel);
}

void KVB::DisplayData(const NameIndex::Search& search, SortableListbox* list, QLabel* countLabel)
{
    ServerConnectCheck();
    // In the list's order already, from the names kept in memory; without a text, as the
    // reading in record order and the list's sort leave the whole list.
    showStudents(isOpen()
                     ? m_studentNames.list(*RBData, search,
                                           search.text.isEmpty() ? NameIndex::Listing::ByLastWhole
                                                                 : NameIndex::Listing::ByLast,
                                           lastNameOrder(list))
                     : std::nullopt,
                 list, countLabel);
}

void KVB::showStudents(std::optional<ListModel::Rows> students, SortableListbox* list,
                       QLabel* countLabel)
{
    if (!students) {
        CheckError(QStringLiteral("DisplayData"), 1);
        return;
    }
    showCount(countLabel, students->count());
    if (!list)
        return;
    const Qt::SortOrder order = lastNameOrder(list);
    // One change notice; hiding the list meanwhile would lay out and draw the window again.
    list->FillRows(std::move(*students));
    CheckError(QStringLiteral("DisplayData"), 1);
    list->header()->setSortIndicator(1, order);
}

void KVB::DisplayClassList(const SqlQuery& condition, bool balances, SortableListbox* list)
{
    ServerConnectCheck();
    const SqlQuery query = allColumnsWhere(QStringLiteral("Students"), condition);
    if (CountStudentCursor(query) <= 0 || !list)
        return;
    Records::BalanceCells money(QStringLiteral("Balance"));
    auto added = readListColumns(
        query, {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")},
        [&](const DbConnection::Row& row) {
            if (balances)
                money.add(row);
            return true;
        });
    if (!added)
        return;
    if (balances)
        added->columns.push_back(money.take(*added));
    list->hide();
    list->AddRows(std::move(*added));
    list->setCurrentRow(0);
    list->show();
}

void KVB::FamilyDisplay(const SqlQuery& query, SortableListbox* list)
{
    ServerConnectCheck();
    auto rows = readListColumns(
        query, {QStringLiteral("FamilyID"), QStringLiteral("Last"), QStringLiteral("First")});
    CheckError(QStringLiteral("FamilyDisplay"), 1);
    if (!rows || !list)
        return;
    list->FillRows(std::move(*rows));
    CheckError(QStringLiteral("FamilyDisplay"), 3);
}

void KVB::FamDisplayData(const SqlQuery& query, SortableListbox* list)
{
    ServerConnectCheck();
    FamDisplayData(readListColumns(query, {QStringLiteral("ID"), QStringLiteral("Last"),
                                           QStringLiteral("First")}),
                   list);
}

void KVB::FamDisplayData(const NameIndex::Search& search, SortableListbox* list)
{
    ServerConnectCheck();
    if (list && isOpen())
        FamDisplayData(m_studentNames.list(*RBData, search, NameIndex::Listing::Columns), list);
}

void KVB::FamDisplayData(std::optional<ListModel::Rows> students, SortableListbox* list)
{
    if (!students || !list)
        return;
    // One change notice: a type-ahead key refills the list with every student of the school.
    list->FillRows(std::move(*students));
    CheckError(QStringLiteral("DisplayData"), 1);
}

void KVB::TeacherGenerateSASLink(QMenu* menu)
{
    ServerConnectCheck();
    if (menu)
        menu->clear();
    if (!isOpen())
        return;
    // One entry for the accounts without a class, whether stored empty or never set; the lock
    // row is no account and has no class.
    const auto rows = RBData->select(QStringLiteral("Select Distinct coalesce(Teacher, '') from "
                                                    "Students where ID > 0 order by 1 "
                                                    "COLLATE NAMES"));
    if (rows && menu) {
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            menu->addAction(rows->text(0));
    }
    CheckError(QStringLiteral("TeachersGenerate"), 1);
}

void KVB::DisplaySASLinkData(const SqlQuery& condition, SortableListbox* list)
{
    ServerConnectCheck();
    const SqlQuery query(QStringLiteral("Select ID, First, Last from Students where ") +
                             condition.sql,
                         condition.params);
    if (CountStudentCursor(query) < 1 || !list)
        return;
    auto rows = readListColumns(
        query, {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    list->DeleteAllRows();
    if (!rows)
        return;
    list->hide();
    list->FillRows(std::move(*rows));
    list->setCurrentRow(0);
    list->show();
}

bool KVB::DBLoadLetterPop(QComboBox* menu, bool* readFailed)
{
    ServerConnectCheck();
    if (menu)
        menu->clear();
    if (readFailed)
        *readFailed = true;
    if (!isOpen())
        return false;
    const auto rows = RBData->select(QStringLiteral("Select * from Letters WHERE Active = 'YES'"));
    if (!rows) {
        showEngineMessage();
        return false;
    }
    if (readFailed)
        *readFailed = false;
    CheckError(QStringLiteral("LoadLetterPOP"), 1);
    if (rows->rowCount() == 0)
        return false;
    if (menu)
        menu->addItem(QStringLiteral("Choose a letter"));
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        CheckError(QStringLiteral("LoadLetterPOP"), 1);
        if (menu)
            menu->addItem(rows->text(QStringLiteral("Subject")));
    }
    if (menu)
        menu->setCurrentIndex(0);
    CheckError(QStringLiteral("LoadLetterPOP"), 99);
    return true;
}

void KVB::DBRemoveLetter(const QString& id, QComboBox* menu)
{
    if (!removeLetter(id))
        return;
    DBLoadLetterPop(menu);
    CheckError(QStringLiteral("DBUpdateUser"), 99);
}

void KVB::ImportPictures(const QString& folder, const std::function<TextLog*()>& logOf)
{
    // The log's window comes up with the first missing picture, as the user watches.
    ImportPictures(folder, std::function<void(const QString&)>([&logOf](const QString& line) {
                       if (TextLog* log = logOf ? logOf() : nullptr) {
                           log->prepend(line);
                           log->repaint();
                       }
                   }));
}
