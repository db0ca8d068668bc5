// The account lists' reads: searches over students or families, read into the list's columns,
// and the export of a search to "ExportData.txt".

#include "store/KVB.h"

#include "common/Collation.h"
#include "common/Paths.h"
#include "common/SavedText.h"
#include "store/Records.h"
#include "store/StoreNotices.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <numeric>

namespace {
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

    Records::BalanceCells balances(QString::fromLatin1(names[kBalanceCell]));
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
