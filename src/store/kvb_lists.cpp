// The list fillers: searches over students or families put into the list controls that the
// windows hand over, and the export of a search to "ExportData.txt".

#include "store/KVB.h"

#include "common/ListControl.h"
#include "common/SortableListbox.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/SavedText.h"
#include "store/Records.h"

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
constexpr int kBalanceCell = 3;
constexpr int kKindCell = 14;
constexpr qint64 kLockRowID = -1;
} // namespace

std::optional<ListModel::Rows> KVB::ListAccounts(const QString& table, const SqlQuery& condition)
{
    ServerConnectCheck();
    const bool students = table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0;
    const char* const* names = students ? kStudentCells : kFamilyCells;
    // Only the columns the list shows are read; the condition may test any column.
    QStringList shown;
    std::array<int, kListColumns> columns{};
    for (int c = 0; c < kListColumns; ++c) {
        columns[size_t(c)] = names[c] ? int(shown.size()) : -1;
        if (names[c])
            shown << QString::fromLatin1(names[c]);
    }
    QString sql = QStringLiteral("Select ") + shown.join(QStringLiteral(", ")) +
                  (students ? QStringLiteral(" from Students") : QStringLiteral(" from Families"));
    if (!condition.sql.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + condition.sql;
    const SqlQuery query(sql, condition.params);
    // One reading: the rows found are the count.
    const auto rows = selectReading(query);
    if (!rows) {
        // A refused search has said so; a failed one shows the engine's error.
        if (query.readsOnly())
            CheckError(students ? QStringLiteral("Display List Students")
                                : QStringLiteral("Display List Families"),
                       1);
        return std::nullopt;
    }
    const QString kind = students ? QStringLiteral("S") : QStringLiteral("F");

    // The posting lock lives in a Students row (ID -1); it is no account to list or act on.
    const int id = students ? columns[0] : -1;
    const auto& read = rows->rows();
    std::vector<size_t> listed;
    listed.reserve(read.size());
    for (size_t row = 0; row < read.size(); ++row)
        if (id < 0 || read[row][size_t(id)].toLongLong() != kLockRowID)
            listed.push_back(row);
    // Read column by column straight into the list's columns.
    ListModel::Rows found;
    found.columns.resize(kListColumns);
    for (int c = 0; c < kListColumns; ++c) {
        std::vector<QString>& cells = found.columns[size_t(c)];
        const int column = columns[size_t(c)];
        if (c == kKindCell) {
            cells.assign(listed.size(), kind);
            continue;
        }
        cells.reserve(listed.size());
        for (const size_t row : listed) {
            if (c == kBalanceCell)
                cells.push_back(Records::moneyCell(read[row][size_t(column)]));
            else
                cells.push_back(column < 0 ? QString() : read[row][size_t(column)].toString());
        }
    }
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
    const auto rows = ListAccounts(table, condition);
    if (!rows || rows->count() == 0 || !list)
        return false;
    AppendAccounts(list, std::move(*rows));
    return true;
}

void KVB::DisplayData(const SqlQuery& query, SortableListbox* list, QLabel* countLabel)
{
    ServerConnectCheck();
    DisplayData(selectReading(query).get(), list, countLabel);
}

void KVB::DisplayData(RecordSet* rows, SortableListbox* list, QLabel* countLabel)
{
    if (!rows) {
        CheckError(QStringLiteral("DisplayData"), 1);
        return;
    }
    if (countLabel)
        countLabel->setText(QString::number(rows->rowCount()) + QStringLiteral(" Records Showing"));
    if (!list)
        return;
    list->hide();
    // Read in one pass into the list's columns: the whole school is listed with one change
    // notice.
    ListModel::Rows students =
        Records::columnTexts(*rows, {rows->columnIndex(u"ID"), rows->columnIndex(u"Last"),
                                     rows->columnIndex(u"First")});
    // Sorted on the last name without regard to case, in the direction that column already
    // shows; sorted before the rows are added, so a whole school is placed in one step.
    QHeaderView* header = list->header();
    const Qt::SortOrder order =
        header->sortIndicatorSection() == 1 ? header->sortIndicatorOrder() : Qt::AscendingOrder;
    const std::vector<QString>& last = students.columns[1];
    const auto before = [order, &last](int a, int b) {
        const int sign =
            QString::compare(last[size_t(a)], last[size_t(b)], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? sign < 0 : sign > 0;
    };
    std::vector<int> sorted(last.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    // A select ordered by the name already is left as it came.
    if (!std::is_sorted(sorted.begin(), sorted.end(), before)) {
        std::stable_sort(sorted.begin(), sorted.end(), before);
        students.reorder(sorted);
    }
    list->FillRows(std::move(students));
    list->show();
    CheckError(QStringLiteral("DisplayData"), 1);
    header->setSortIndicator(1, order);
}

void KVB::DisplayClassList(const SqlQuery& condition, bool balances, SortableListbox* list)
{
    ServerConnectCheck();
    const SqlQuery query = allColumnsWhere(QStringLiteral("Students"), condition);
    if (CountStudentCursor(query) <= 0 || !list)
        return;
    const auto rows = selectReading(query);
    if (!rows)
        return;
    list->hide();
    ListModel::Rows added =
        Records::columnTexts(*rows, {rows->columnIndex(u"ID"), rows->columnIndex(u"Last"),
                                     rows->columnIndex(u"First")});
    if (balances) {
        const int balance = rows->columnIndex(u"Balance");
        std::vector<QString> money;
        money.reserve(rows->rows().size());
        for (const auto& row : rows->rows())
            money.push_back(Records::moneyCell(balance < 0 ? QVariant() : row[size_t(balance)]));
        added.columns.push_back(std::move(money));
    }
    list->AddRows(std::move(added));
    list->setCurrentRow(0);
    list->show();
}

void KVB::ExportSearchCriteria(const SqlQuery& query)
{
    ServerConnectCheck();
    // The rows of students, in the program folder: its owner's alone.
    QFile file(Paths::programFile(QStringLiteral("ExportData.txt")));
    if (!SavedText::openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::Append)) {
        Prompt::message(QStringLiteral("there are no matches"));
        return;
    }
    const auto rows = selectReading(query);
    if (!rows)
        return;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (rows->columns().size() < kExportColumns) {
            Prompt::message(QStringLiteral("there are no matches"));
            return;
        }
        QStringList cells;
        for (int c = 0; c < kExportColumns; ++c)
            cells << rows->text(c);
        const QByteArray line = (cells.join(QChar(9)) + QStringLiteral("\r\n")).toUtf8();
        if (file.write(line) != line.size()) {
            Prompt::message(QStringLiteral("there are no matches"));
            return;
        }
    }
    file.close();
    Prompt::beep();
    Prompt::beep();
}
