// The list fillers: searches over students or families put into the list controls that the
// windows hand over, and the export of a search to "ExportData.txt".

#include "store/KVB.h"

#include "common/Paths.h"
#include "common/Prompt.h"
#include "store/Records.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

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
} // namespace

bool KVB::DisplayList(const QString& table, QTreeWidget* list, const SqlQuery& condition,
                      bool /*includeAddrs: the rows are the same either way*/)
{
    ServerConnectCheck();
    const bool students = table == QLatin1String("Students");
    const QString location = students ? QStringLiteral("Display List Students")
                                      : QStringLiteral("Display List Families");
    const SqlQuery query = allColumnsWhere(
        students ? QStringLiteral("Students") : QStringLiteral("Families"), condition);
    CheckError(location, 1);
    const qint64 count = students ? CountStudentCursor(query) : FamilyCount(query);
    if (count <= 0 || !list)
        return false;
    const auto rows = selectReading(query);
    if (!rows) {
        CheckError(location, 2);
        return false;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const auto text = [&rows](const char* name) {
            return rows->text(QString::fromLatin1(name));
        };
        const int row = Records::addRow(list, text(students ? "ID" : "FamilyID"));
        const auto cell = [&](int column, const QString& value) {
            Records::setCell(list, row, column, value);
        };
        cell(1, text("Last"));
        cell(2, text("First"));
        cell(3, Records::moneyCell(rows->field(students ? QStringLiteral("Balance")
                                                        : QStringLiteral("Family_Amt"))));
        cell(5, text("Status"));
        cell(8, text("Phone"));
        cell(9, text("Address"));
        cell(10, text("City"));
        cell(11, text("State"));
        cell(12, text("Zip"));
        cell(14, students ? QStringLiteral("S") : QStringLiteral("F"));
        cell(15, text("Email"));
        cell(16, text(students ? "Pin" : "FamilyPIN"));
        if (students) {
            cell(4, text("Teacher"));
            cell(6, text("Track"));
            cell(7, text("Last_Transaction_Date"));
            cell(13, text("Marked"));
            cell(17, text("FamilyID"));
        }
        CheckError(location, 2);
    }
    list->setCurrentItem(list->topLevelItem(0));
    return true;
}

void KVB::DisplayData(const SqlQuery& query, QTreeWidget* list, QLabel* countLabel)
{
    ServerConnectCheck();
    const auto rows = selectReading(query);
    if (!rows) {
        CheckError(QStringLiteral("DisplayData"), 1);
        return;
    }
    if (countLabel)
        countLabel->setText(QString::number(rows->rowCount()) + QStringLiteral(" Records Showing"));
    if (!list)
        return;
    list->hide();
    list->clear();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        Records::addNameRow(list, *rows, QStringLiteral("ID"));
    list->show();
    CheckError(QStringLiteral("DisplayData"), 1);
    // Sorted on the last name, in the direction that column already shows.
    QHeaderView* header = list->header();
    const Qt::SortOrder order =
        header->sortIndicatorSection() == 1 ? header->sortIndicatorOrder() : Qt::AscendingOrder;
    header->setSortIndicator(1, order);
    list->sortItems(1, order);
}

void KVB::DisplayClassList(const SqlQuery& condition, bool balances, QTreeWidget* list)
{
    ServerConnectCheck();
    const SqlQuery query = allColumnsWhere(QStringLiteral("Students"), condition);
    if (CountStudentCursor(query) <= 0 || !list)
        return;
    const auto rows = selectReading(query);
    if (!rows)
        return;
    list->hide();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const int row = Records::addNameRow(list, *rows, QStringLiteral("ID"));
        if (balances)
            Records::setCell(list, row, 3,
                             Records::moneyCell(rows->field(QStringLiteral("Balance"))));
    }
    list->setCurrentItem(list->topLevelItem(0));
    list->show();
}

void KVB::ExportSearchCriteria(const SqlQuery& query)
{
    ServerConnectCheck();
    QFile file(Paths::programFile(QStringLiteral("ExportData.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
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
