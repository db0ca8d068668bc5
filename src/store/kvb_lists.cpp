// The list fillers: searches over students or families put into the list controls that the
// windows hand over, and the export of a search to "ExportData.txt".

#include "store/KVB.h"

#include "common/Collation.h"
#include "common/ListControl.h"
#include "common/Paths.h"
#include "common/SavedText.h"
#include "common/SortableListbox.h"
#include "store/Records.h"
#include "store/StoreNotices.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>
#include <array>
#include <numeric>

namespace {
// All columns (and the row handle) of the table's rows that meet the condition.
SqlQuery allColumnsWhere(const QString& table, const SqlQuery& condition)
{
    QString sql = QStringLiteral("Select rowid, * from ") + table;
    if (!condition.sql.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + condition.sql;
    return SqlQuery(sql, condition.params);
}

constexpr int kExportColumns = 29;

// The 18 cells of a list row: the column of the table each one shows; nullptr leaves the
// cell empty. Cell 3 is the balance and cell 14 the kind of account.
constexpr const char* kStudentCells[KVB::kListColumns] = {
    "ID",    "Last",    "First", "Balance", "Teacher", "Status", "Track", "Last_Transaction_Date",
    "Phone", "Address", "City",  "State",   "Zip",     "Marked", nullptr, "Email",
    "Pin",   "FamilyID"};
constexpr const char* kFamilyCells[KVB::kListColumns] = {
    "FamilyID", "Last", "First", "Family_Amt", nullptr, "Status", nullptr, nullptr,     "Phone",
    "Address",  "City", "State", "Zip",        nullptr, nullptr,  "Email", "FamilyPIN", nullptr};
constexpr int kLastCell = 1;
constexpr int kFirstCell = 2;
constexpr int kBalanceCell = 3;
constexpr int kKindCell = 14;
constexpr qint64 kLockRowID = -1;

// A column of balances, formatted from their numbers as the rows are read.
class BalanceCells {
public:
    explicit BalanceCells(QString column) : m_column(std::move(column)) {}
    void add(const DbConnection::Row& row)
    {
        if (m_index < 0)
            m_index = row.columnIndex(m_column);
        m_cells.append(Records::moneyCell(row.value(m_index)));
    }
    std::vector<QString> take(ListModel::Rows& rows) { return m_cells.take(rows); }

private:
    QString m_column;
    int m_index = -1;
    ListModel::ColumnBuilder m_cells;
};
} // namespace

std::optional<ListModel::Rows> KVB::ListAccounts(const QString& table, const SqlQuery& condition,
                                                 ListOrder order)
{
    ServerConnectCheck();
    const bool students = table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0;
    const char* const* names = students ? kStudentCells : kFamilyCells;
    // Only the columns the list shows are read; the condition may test any column. The
    // balance is formatted from its number, and the kind is the same on every row: neither is
    // read as text.
    QStringList shown;
    QStringList cells;
    for (int c = 0; c < kListColumns; ++c) {
        const QString name = names[c] ? QString::fromLatin1(names[c]) : QString();
        if (!name.isEmpty())
            shown << name;
        cells << (c == kBalanceCell ? QString() : name);
    }
    QString sql = QStringLiteral("Select ") + shown.join(QStringLiteral(", ")) +
                  (students ? QStringLiteral(" from Students") : QStringLiteral(" from Families"));
    if (!condition.sql.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + condition.sql;
    const SqlQuery query(sql, condition.params);

    BalanceCells balances(QString::fromLatin1(names[kBalanceCell]));
    const auto keep = [&](const DbConnection::Row& row) {
        // The posting lock lives in a Students row (ID -1); it is no account to list or act
        // on.
        if (students && row.value(0).toLongLong() == kLockRowID)
            return false;
        balances.add(row);
        return true;
    };
    // One reading, straight into the list's columns: the rows found are the count.
    auto found = readListColumns(query, cells, keep);
    if (!found) {
        // A refused search has said so; a failed one shows the engine's error.
        if (query.readsOnly())
            CheckError(students ? QStringLiteral("Display List Students")
                                : QStringLiteral("Display List Families"),
                       1);
        return std::nullopt;
    }
    found->columns[kBalanceCell] = balances.take(*found);
    found->columns[kKindCell].assign(found->columns[0].size(),
                                     students ? QStringLiteral("S") : QStringLiteral("F"));
    // A district's list is put in name order here, in memory, rather than by the engine,
    // whose sort of so many rows of 18 cells goes through temporary files.
    if (order == ListOrder::ByName)
        found->reorder(Collation::order(found->columns[kLastCell], found->columns[kFirstCell]));
    return found;
}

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
    auto students =
        readListColumns(query, {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    if (students)
        sortByLastName(*students, lastNameOrder(list));
    showStudents(std::move(students), list, countLabel);
}

void KVB::DisplayData(const NameIndex::Search& search, SortableListbox* list, QLabel* countLabel)
{
    ServerConnectCheck();
    // In the list's order already, from the names kept in memory.
    showStudents(isOpen() ? m_studentNames.list(*RBData, search, NameIndex::Listing::ByLast,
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
    BalanceCells money(QStringLiteral("Balance"));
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

void KVB::ExportSearchCriteria(const SqlQuery& query)
{
    ServerConnectCheck();
    // The rows of students, in the program folder: its owner's alone.
    QFile file(Paths::programFile(QStringLiteral("ExportData.txt")));
    if (!SavedText::openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::Append)) {
        StoreNotices::message(QStringLiteral("there are no matches"));
        return;
    }
    const auto rows = selectReading(query);
    if (!rows)
        return;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (rows->columns().size() < kExportColumns) {
            StoreNotices::message(QStringLiteral("there are no matches"));
            return;
        }
        QStringList cells;
        for (int c = 0; c < kExportColumns; ++c)
            cells << rows->text(c);
        const QByteArray line = (cells.join(QChar(9)) + QStringLiteral("\r\n")).toUtf8();
        if (file.write(line) != line.size()) {
            StoreNotices::message(QStringLiteral("there are no matches"));
            return;
        }
    }
    file.close();
    StoreNotices::beep();
    StoreNotices::beep();
}
