// The register's and the reports' lists, filled from the store's reads: the pending entries,
// the student picker, the history lists and their comparisons, and the summaries. The store
// reads; filling the widgets is the display's.

#include "store/KVB.h"

#include "common/Collation.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/Prompt.h"

#include <QCoreApplication>

namespace {
// Appends the rows, each given its first cell, then its tag and its other cells.
void addListRows(ListControl& list, const std::vector<KVB::ListRow>& rows)
{
    for (const KVB::ListRow& row : rows) {
        list.addRow(row.cells.value(0));
        const int at = list.lastIndex();
        if (row.tag)
            list.setRowTag(at, *row.tag);
        for (int column = 1; column < row.cells.size(); ++column)
            list.setCell(at, column, row.cells.at(column));
    }
}

// Fills a report list from the station's pending rows of a kind; false when they could not
// be read, so no caller goes on to post or delete from a list that is not the table's.
bool loadPending(KVB& store, const QString& kind, const QString& order, bool mealReport,
                 ListControl& list, const QString& name)
{
    list.removeAllRows();
    std::optional<ListModel::Rows> rows = store.PendingList(kind, order, mealReport, name);
    if (!rows)
        return false;
    if (!order.isEmpty())
        list.fillRows(std::move(*rows));
    return true;
}
} // namespace

std::vector<qint64> KVB::ListedRowIds(const ListControl& list)
{
    std::vector<qint64> rowids;
    rowids.reserve(size_t(list.rowCount()));
    for (int row = 0; row < list.rowCount(); ++row) {
        bool ok = false;
        const qint64 rowid = list.rowTag(row).toLongLong(&ok);
        if (ok)
            rowids.push_back(rowid);
    }
    return rowids;
}

namespace {
// The picker's rows replaced with one change notice (a key of the type-ahead lists a whole
// district): hiding it meanwhile would only lay out and draw the window around it again.
void showStudentPicker(ListControl& list, ListModel::Rows rows)
{
    list.fillRows(std::move(rows));
}
} // namespace

void KVB::DisplayLRM(const QString& query, const QVariantList& params, ListControl& list)
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    // Read straight from the statement, each "Last, First" into one block of text, with no
    // record set between: the register's opening lists a whole district.
    ListModel::Rows students;
    ListModel::ColumnBuilder names;
    // Room for every student from the start: vectors of a district's size grown step by step
    // copy their rows again and again, into memory the system has to hand out anew each time.
    const auto counted = RBData->select(QStringLiteral("SELECT count(*) FROM Students"));
    if (counted && counted->rowCount() > 0) {
        const auto most = size_t(std::max<qint64>(counted->field(0).toLongLong(), 0));
        students.tags.reserve(most);
        names.reserve(most);
    }
    int id = -1;
    int last = -1;
    int first = -1;
    bool named = false;
    const auto addName = [&names](const DbConnection::Row& row, int column) {
        switch (row.storage(column)) {
        case DbConnection::Storage::Null:
            break;
        case DbConnection::Storage::Text:
            names.addUtf8(row.utf8(column));
            break;
        default:
            names.add(row.value(column).toString());
            break;
        }
    };
    const bool read = RBData->selectEach(query, params, [&](const DbConnection::Row& row) {
        if (!named) {
            id = row.columnIndex(u"ID");
            last = row.columnIndex(u"Last");
            first = row.columnIndex(u"First");
            named = true;
        }
        addName(row, last);
        names.add(u", ");
        addName(row, first);
        names.endCell();
        // The ID's text is the row's tag; a whole number stays one, whose text is the same.
        QVariant tag = row.value(id);
        if (row.storage(id) != DbConnection::Storage::Integer)
            tag = tag.toString();
        students.tags.push_back(std::move(tag));
    });
    if (!read) {
        CheckError(QStringLiteral("LunchDisplayStudents"), 1);
        return;
    }
    students.columns.push_back(names.take(students));
    // In the list's own ascending order, sorted before they are listed.
    students.reorder(Collation::order(students.columns[0]));
    showStudentPicker(list, std::move(students));
    CheckError(QStringLiteral("LunchDisplayStudents"), 1);
}

void KVB::DisplayLRM(const NameIndex::Search& search, ListControl& list)
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    // Listed from the names kept in memory, already in the picker's order: a key lists every
    // student of a district. Without a text, the whole list as the register's reading in
    // record order and its sort leave it.
    auto students = m_studentNames.list(*RBData, search,
                                        search.text.isEmpty() ? NameIndex::Listing::PickerWhole
                                                              : NameIndex::Listing::Picker);
    if (!students) {
        CheckError(QStringLiteral("LunchDisplayStudents"), 1);
        return;
    }
    showStudentPicker(list, std::move(*students));
    CheckError(QStringLiteral("LunchDisplayStudents"), 1);
}

bool KVB::GetLunchData(const QString& kind, ListControl& list)
{
    list.removeAllRows();
    const std::optional<std::vector<ListRow>> rows = LunchRows(kind);
    if (!rows)
        return false;
    addListRows(list, *rows);
    return true;
}

bool KVB::MealLoadReport(const QString& kind, qint64 order, ListControl& list)
{
    return loadPending(*this, kind, PendingOrder(order), true, list,
                       QStringLiteral("MealLoadReport"));
}

bool KVB::DepLoadReport(ListControl& list)
{
    return loadPending(*this, QStringLiteral("D"), PendingOrder(0), false, list,
                       QStringLiteral("DepLoadReport"));
}

bool KVB::DepLoadDep(ListControl& list)
{
    return loadPending(*this, QStringLiteral("D"), PendingOrder(0), false, list,
                       QStringLiteral("DepLoadDep"));
}

void KVB::DepSaveTrial(qint64 n, ListControl& list)
{
    std::vector<QStringList> rows;
    for (int row = 0; row < list.rowCount() && row < n; ++row)
        rows.push_back({list.cell(row, 0), list.cell(row, 1), list.cell(row, 2)});
    DepSaveTrial(n, ListedRowIds(list), rows);
}

void KVB::GetSummary(const QString& type, const QString& month, const QString& year,
                     const QString& track, ListControl& list)
{
    const std::optional<std::vector<ListRow>> rows = SummaryRows(type, month, year, track);
    if (!rows) {
        list.removeAllRows();
        return;
    }
    addListRows(list, *rows);
}

namespace {
// Every student of a school is listed: the rows go in as one fill (one change notice), in
// small print.
void fillHistoryStudents(std::optional<ListModel::Rows> rows, ListControl& list)
{
    const int size = list.textSize();
    list.setTextSize(10);
    if (rows)
        list.fillRows(std::move(*rows));
    else
        list.removeAllRows();
    list.setTextSize(size);
}
} // namespace

void KVB::DisplayHistoryList(const QString& selection, const QVariantList& params,
                             ListControl& list)
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    fillHistoryStudents(
        readListColumns(SqlQuery(selection, params),
                        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")}),
        list);
    CheckError(QStringLiteral("ListHistory"), 1);
}

void KVB::DisplayHistoryList(const NameIndex::Search& search, ListControl& list)
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    fillHistoryStudents(m_studentNames.list(*RBData, search,
                                            search.text.isEmpty() ? NameIndex::Listing::ByLastWhole
                                                                  : NameIndex::Listing::Columns),
                        list);
    CheckError(QStringLiteral("ListHistory"), 1);
}

void KVB::mealCompare(ListControl& list)
{
    ServerConnectCheck();
    if (list.rowCount() == 0) {
        Prompt::message(QStringLiteral("There is nothing to compare."));
        return;
    }
    if (!isOpen())
        return;
    for (int row = 0; row < list.rowCount(); ++row) {
        const auto rows = RBData->select(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM History WHERE HistoryID = ? AND "
                           "MealDate = ?)"),
            {list.cell(row, 0), list.cell(row, 3)});
        if (rows && rows->rowCount() > 0 && rows->field(0).toLongLong() != 0)
            list.setCell(row, 8, QStringLiteral("X"));
        QCoreApplication::processEvents();
    }
}

QString KVB::AlaCarteSearch(ListControl& list, const QString& month, const QString& year)
{
    ServerConnectCheck();
    if (!isOpen())
        return QStringLiteral("0");
    const QString location = QStringLiteral("Search AlaCarteHistory");
    const QString pattern = year + QLatin1Char('-') + month;
    const auto rows = RBData->select(
        QStringLiteral("SELECT rowid, AlaCarte FROM History WHERE Trans = 'A' AND MealDate LIKE ? "
                       "ESCAPE '\\' AND AlaCarte LIKE '%:::%'"),
        {QLatin1Char('%') + LikePrefix(pattern)});
    CheckError(location, 1);
    if (!rows)
        return QStringLiteral("0");
    const QString fieldBreak = QStringLiteral(":::");
    const QString partBreak = QStringLiteral(":*:");
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QStringList fields = rows->text(1).split(fieldBreak);
        const qint64 items = Money::clampedRead(fields.value(0));
        // One field per item sold; a count larger than the fields present reads what is there,
        // and a letter outside A to Z names no row.
        for (qint64 k = 1; k <= items && k < fields.size(); ++k) {
            const QString letter = fields.at(k).section(partBreak, 0, 0).toUpper().left(1);
            const int row = letter.isEmpty() ? -1 : letter.at(0).unicode() - 'A';
            if (row < 0 || row > 25 || row >= list.rowCount())
                continue;
            const qint64 quantity = Money::clampedRead(list.cell(row, 3));
            list.setCell(row, 3, QString::number(quantity + 1));
            QCoreApplication::processEvents();
        }
    }
    CheckError(location, 5);
    list.redraw();
    return QString::number(rows->rowCount());
}
