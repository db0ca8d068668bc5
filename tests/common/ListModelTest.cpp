// The rows of the long lists: batch operations checked by Qt's model tester, a sort by each
// kind carrying tags, colours and the selection with their rows, and a district-sized fill.

#include "support/PlatewellTest.h"

#include "common/ListControl.h"
#include "common/ListModel.h"
#include "common/SortableListbox.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QMimeData>
#include <QSignalSpy>
#include <QTreeWidget>
#include <limits>
#include <memory>
#include <numeric>

namespace {

ListModel::Rows rowsOf(const std::vector<QStringList>& cells)
{
    ListModel::Rows rows;
    for (const QStringList& row : cells)
        rows.add(row, row.value(0) + QStringLiteral(" tag"));
    return rows;
}

QStringList columnOf(const ListModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.cell(row, column);
    return texts;
}

class ListModelTest : public PlatewellTest {};

TEST_F(ListModelTest, EveryOperationKeepsTheModelSoundAndSendsOneNotice)
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    model.setHeadings({"ID", "Name"});
    model.setRows(rowsOf({{"3", "c"}, {"1", "a"}, {"2", "b"}}));
    EXPECT_EQ(resets.size(), 2); // the headings widened it once, the fill once
    model.appendRows(rowsOf({{"5", "e"}, {"4", "d"}, {"6", "f", "hidden"}}));
    EXPECT_EQ(inserts.size(), 1);
    EXPECT_EQ(model.columnCount(), 3); // a wider row widens the list
    model.insertRow(1, {"9", "i"}, QStringLiteral("9 tag"));
    model.setCell(0, 1, QStringLiteral("C"));
    model.setCellData(0, 1, Qt::ForegroundRole, QBrush(Qt::red));
    model.setCellData(0, 0, Qt::CheckStateRole, int(Qt::Checked));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    // Only the cell with a check state: not its neighbour with a colour, nor a plain row.
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(columnOf(model, 0), QStringList({"3", "9", "1", "2", "5", "4", "6"}));

    model.sort(1, Qt::AscendingOrder); // as names are read: "C" among the small letters
    EXPECT_EQ(columnOf(model, 1), QStringList({"a", "b", "C", "d", "e", "f", "i"}));
    EXPECT_EQ(model.cellData(2, 1, Qt::ForegroundRole).value<QBrush>().color(), Qt::red);
    model.swapRows(2, 6);
    EXPECT_EQ(model.tag(6).toString(), QStringLiteral("3 tag"));
    EXPECT_EQ(layouts.size(), 2);

    // A block of rows goes as one removal, scattered rows in one reset.
    resets.clear();
    EXPECT_EQ(model.removeRowsWhere([](int row) { return row == 2 || row == 3; }), 2);
    EXPECT_EQ(removals.size(), 1);
    EXPECT_EQ(model.removeRowsWhere([](int row) { return row == 0 || row == 2; }), 2);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(columnOf(model, 1), QStringList({"b", "f", "C"}));
    EXPECT_EQ(model.tag(2).toString(), QStringLiteral("3 tag"));
    EXPECT_EQ(model.cell(1, 2), QStringLiteral("hidden"));

    // Many cells of a column: one notice spanning them; rows outside the list are passed over.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setCells(1,
                   {{2, QStringLiteral("z")}, {0, QStringLiteral("y")}, {5, QStringLiteral("x")}});
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().at(0).toModelIndex(), model.index(0, 1));
    EXPECT_EQ(changes.first().at(1).toModelIndex(), model.index(2, 1));
    EXPECT_EQ(columnOf(model, 1), QStringList({"y", "f", "z"}));
    model.setCells(1, {});
    EXPECT_EQ(changes.size(), 1);

    // Reads and writes outside the list.
    EXPECT_EQ(model.cell(7, 0), QString());
    EXPECT_EQ(model.cell(0, 9), QString());
    model.setCell(-1, 0, QStringLiteral("x"));
    model.setTag(3, QStringLiteral("x"));
    EXPECT_EQ(model.rowCount(), 3);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// A register's list takes each entry at the top, above every entry of the day: the rows below
// stay where they are, and every operation after sees the rows in their order.
TEST_F(ListModelTest, RowsPutInAtTheTopLeaveTheOthersInPlace)
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf({{"1", "a"}, {"2", "b"}}));
    model.setCellData(1, 0, Qt::ForegroundRole, QBrush(Qt::red));
    for (int n = 3; n <= 40; ++n)
        model.insertRow(0, {QString::number(n), QStringLiteral("x")}, n);
    // The row below a new top row is the one that was on top, in the same place.
    const QString* top = &model.column(0)[0];
    model.insertRow(0, {QStringLiteral("41"), QStringLiteral("y")}, 41);
    EXPECT_EQ(&model.column(0)[1], top);
    EXPECT_EQ(model.cell(1, 0), QStringLiteral("40"));
    EXPECT_EQ(model.rowCount(), 41);
    EXPECT_EQ(model.cell(40, 1), QStringLiteral("b"));
    EXPECT_EQ(model.tag(0).toInt(), 41);
    EXPECT_EQ(model.tag(40).toString(), QStringLiteral("2 tag"));
    EXPECT_EQ(model.cellData(40, 0, Qt::ForegroundRole).value<QBrush>().color(), Qt::red);

    // Rows taken off the top, one put in the middle, then a sort and a removal.
    model.removeRows(0, 2);
    model.insertRow(2, {QStringLiteral("m"), QStringLiteral("m")}, QStringLiteral("m tag"));
    EXPECT_EQ(columnOf(model, 0).mid(0, 4), QStringList({"39", "38", "m", "37"}));
    model.insertRow(0, {QStringLiteral("0"), QStringLiteral("z")}, 0);
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(columnOf(model, 1).mid(0, 4), QStringList({"a", "b", "m", "x"}));
    EXPECT_EQ(model.tag(2).toString(), QStringLiteral("m tag"));
    EXPECT_EQ(model.removeRowsWhere([&](int row) { return model.cell(row, 1) == "x"; }), 37);
    EXPECT_EQ(columnOf(model, 0), QStringList({"1", "2", "m", "0"}));
    EXPECT_EQ(model.cellData(1, 0, Qt::ForegroundRole).value<QBrush>().color(), Qt::red);

    // Whether an ID is listed, asked after every change as the register asks it.
    const auto listed = [&model](const char* id) { return model.holds(0, QLatin1String(id)); };
    EXPECT_TRUE(listed("m"));
    EXPECT_FALSE(listed("7"));
    model.insertRow(0, {QStringLiteral("7")});
    model.insertRow(0, {QStringLiteral("7")});
    model.removeRows(0, 1);
    EXPECT_TRUE(listed("7"));
    model.setCell(0, 0, QStringLiteral("8"));
    EXPECT_FALSE(listed("7"));
    EXPECT_TRUE(listed("8"));
    model.removeRowsWhere([&](int row) { return model.cell(row, 0) == "8"; });
    EXPECT_FALSE(listed("8"));
    model.appendRows(rowsOf({{"9"}}));
    EXPECT_TRUE(listed("9"));
    EXPECT_FALSE(model.holds(5, QStringLiteral("9")));
    model.clear();
    EXPECT_FALSE(listed("m"));
}

TEST_F(ListModelTest, DraggedRowsMoveWithWhatRidesOnThem)
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf({{"1"}, {"2"}, {"3"}, {"4"}}));
    model.setCellData(0, 0, Qt::ForegroundRole, QBrush(Qt::blue));
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(0, 0)}));
    EXPECT_FALSE(model.dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, {})); // not movable
    model.setRowsMovable(true);
    // The view puts the rows in where they were dropped, then takes the dragged ones out.
    ASSERT_TRUE(model.dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, {}));
    model.removeRows(0, 1);
    EXPECT_EQ(columnOf(model, 0), QStringList({"2", "3", "1", "4"}));
    EXPECT_EQ(model.tag(2).toString(), QStringLiteral("1 tag"));
    EXPECT_EQ(model.cellData(2, 0, Qt::ForegroundRole).value<QBrush>().color(), Qt::blue);
    // Rows of another list are not taken.
    ListModel other;
    other.setRowsMovable(true);
    EXPECT_FALSE(other.dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {}));
}

TEST_F(ListModelTest, ASortByEachKindCarriesTagsColoursAndTheSelection)
{
    struct Case {
        qint64 kind;
        bool descending;
        QStringList keys;     // column 1 of rows named a, b, c, d
        QStringList expected; // the names after the sort
    };
    const Case cases[] = {
        {SortableListbox::Numeric, false, {"10", "9", "x", "-1.5"}, {"d", "c", "b", "a"}},
        {SortableListbox::Numeric, true, {"10", "9", "x", "-1.5"}, {"a", "b", "c", "d"}},
        {SortableListbox::Alphabetic, false, {"bob", "Alice", "carl", "al"}, {"d", "b", "a", "c"}},
        {SortableListbox::ByDate,
         false,
         {"3/4/2024", "2023-12-31 08:15:00", "2024-03-05", "1/2/99"}, // 99: 2099
         {"b", "a", "c", "d"}},
    };
    for (const Case& c : cases) {
        SortableListbox list;
        QAbstractItemModelTester tester(&list.rows(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        list.setHeaderLabels({"Name", "Key"});
        const QStringList names{"a", "b", "c", "d"};
        for (int row = 0; row < 4; ++row) {
            list.AddRow({names[row], c.keys[row]}, names[row] + QStringLiteral(" tag"));
            list.setCellColor(row, 0, row == 1 ? QColor(Qt::red) : QColor());
        }
        list.setListIndex(1); // "b"
        list.Sort(1, c.kind, c.descending);
        QStringList order;
        for (qint64 row = 0; row < list.ListCount(); ++row) {
            order << list.Cell(row, 0);
            EXPECT_EQ(list.RowTag(row).toString(), list.Cell(row, 0) + QStringLiteral(" tag"));
            EXPECT_EQ(list.CellColor(row, 0) == Qt::red, list.Cell(row, 0) == "b");
        }
        EXPECT_EQ(order, c.expected) << c.keys.join(',').toStdString();
        ASSERT_GE(list.ListIndex(), 0);
        EXPECT_EQ(list.Cell(list.ListIndex(), 0), QStringLiteral("b"));
        EXPECT_EQ(list.idx, list.ListIndex());
    }
}

// A row's tag reads back as it was given, of the same type, through every way a tag comes in
// and every way rows move: whole numbers are kept in place, other values apart.
TEST_F(ListModelTest, EveryTagReadsBackAsItWasGiven)
{
    const QVariant tags[] = {QVariant(),
                             QVariant(qlonglong(9000000000)),
                             QVariant(std::numeric_limits<qlonglong>::min()),
                             QVariant(7), // an int stays an int
                             QVariant(QStringLiteral("S-12")),
                             QVariant(2.5),
                             QVariant(QMetaType::fromType<QString>()), // typed, but null
                             QVariant(QDate(2026, 12, 21))};
    const auto same = [](const QVariant& read, const QVariant& given) {
        return read.metaType() == given.metaType() && read.isNull() == given.isNull() &&
               read == given;
    };
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ListModel::Rows rows;
    for (const QVariant& tag : tags) {
        rows.columns.resize(1);
        rows.columns[0].push_back(QString::number(rows.columns[0].size()));
        rows.tags.push_back(tag);
    }
    model.setRows(std::move(rows));
    const int count = int(std::size(tags));
    for (int row = 0; row < count; ++row) {
        EXPECT_TRUE(same(model.tag(row), tags[row])) << row;
        EXPECT_TRUE(same(model.data(model.index(row, 0), ListModel::TagRole), tags[row])) << row;
    }
    // Turned round, each row's tag goes with it.
    std::vector<int> reversed(static_cast<size_t>(count));
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    model.permute(reversed);
    for (int row = 0; row < count; ++row)
        EXPECT_TRUE(same(model.tag(row), tags[count - 1 - row])) << row;
    // Put in one by one, and set again in place.
    for (int i = 0; i < count; ++i)
        model.insertRow(0, {QStringLiteral("new")}, tags[i]);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(same(model.tag(count - 1 - i), tags[i])) << i;
    for (int i = 0; i < count; ++i) {
        model.setTag(i, tags[i]);
        EXPECT_TRUE(same(model.tag(i), tags[i])) << i;
    }
}

TEST_F(ListModelTest, ReorderedRowsTakeTheirTagsAndEmptyCellsAlong)
{
    ListModel::Rows rows = rowsOf({{"0", "a"}, {"1", "b"}, {"2", "c"}, {"3"}, {"4"}, {"5"}});
    rows.columns[1].resize(3); // a short column: empty past its end
    // Two cycles of rows and a row that stays where it is.
    rows.reorder({2, 0, 1, 3, 5, 4});
    EXPECT_EQ(rows.columns[0], (std::vector<QString>{"2", "0", "1", "3", "5", "4"}));
    EXPECT_EQ(rows.columns[1], (std::vector<QString>{"c", "a", "b", "", "", ""}));
    QStringList tags;
    for (const RowTag& tag : rows.tags)
        tags << tag.value().toString();
    EXPECT_EQ(tags, QStringList({"2 tag", "0 tag", "1 tag", "3 tag", "5 tag", "4 tag"}));
}

// A sort moves every column the list keeps, one after another: cells that view a block and
// cells of their own, a cell parked past the headings, the tags and a colour, sort after sort.
TEST_F(ListModelTest, SortsOneAfterAnotherMoveEveryKeptColumn)
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setHeadings({"ID", "Name"});
    ListModel::Rows rows;
    ListModel::ColumnBuilder ids;
    ListModel::ColumnBuilder names;
    const QStringList named = {"dora", "Abe", "cy", "Bo", "eli"};
    for (qsizetype i = 0; i < named.size(); ++i) {
        ids.appendNumber(i + 1);
        names.append(named[i]);
        rows.tags.emplace_back(qlonglong(i + 1));
    }
    rows.columns.push_back(ids.take(rows));
    rows.columns.push_back(names.take(rows));
    model.setRows(std::move(rows));
    model.insertRow(0, {QStringLiteral("0"), QStringLiteral("zed")}, 0); // room at the top
    model.setCell(3, 1, QStringLiteral("Cy")); // a text of its own among the views
    model.setCell(3, 4, QStringLiteral("parked 3"));
    model.setCellData(3, 0, Qt::ForegroundRole, QBrush(Qt::red));
    for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        model.sort(1, order);
        const QStringList expected = order == Qt::AscendingOrder
                                         ? QStringList{"Abe", "Bo", "Cy", "dora", "eli", "zed"}
                                         : QStringList{"zed", "eli", "dora", "Cy", "Bo", "Abe"};
        ASSERT_EQ(columnOf(model, 1), expected);
        const QHash<QString, int> idOf = {{"zed", 0}, {"dora", 1}, {"Abe", 2},
                                          {"Cy", 3},  {"Bo", 4},   {"eli", 5}};
        for (int row = 0; row < model.rowCount(); ++row) {
            const int id = idOf.value(model.cell(row, 1), -1);
            EXPECT_EQ(model.cell(row, 0), QString::number(id)) << row;
            EXPECT_EQ(model.tag(row).toInt(), id) << row;
            EXPECT_EQ(model.cell(row, 4), id == 3 ? QStringLiteral("parked 3") : QString());
            EXPECT_EQ(model.cellData(row, 0, Qt::ForegroundRole).isValid(), id == 3) << row;
        }
    }
}

TEST_F(ListModelTest, ADistrictFillsInOneBatchAndReadsBackRight)
{
    constexpr int kStudents = 50000;
    SortableListbox list;
    list.setHeaderLabels({"ID", "Last", "First"});
    QSignalSpy inserts(&list.rows(), &QAbstractItemModel::rowsInserted);
    std::vector<ListControl::NewRow> rows;
    rows.reserve(kStudents);
    for (int i = 0; i < kStudents; ++i) {
        // IDs falling, so a numeric sort turns the whole list round.
        const QString id = QString::number(kStudents - i);
        rows.push_back({{id, QStringLiteral("Last") + id, QStringLiteral("First") + id}, i});
    }
    SortableList control(list);
    control.addRows(rows);
    EXPECT_EQ(inserts.size(), 1);
    ASSERT_EQ(control.rowCount(), kStudents);
    for (const int row : {0, 1, 12345, kStudents - 1}) {
        const QString id = QString::number(kStudents - row);
        EXPECT_EQ(control.cell(row, 0), id);
        EXPECT_EQ(control.cell(row, 2), QStringLiteral("First") + id);
        EXPECT_EQ(control.rowTag(row).toInt(), row);
    }
    list.setListIndex(0);
    list.Sort(0, SortableListbox::Numeric, false);
    for (qint64 row = 0; row < kStudents; row += 997) {
        EXPECT_EQ(list.Cell(row, 0), QString::number(row + 1));
        EXPECT_EQ(list.Cell(row, 1), QStringLiteral("Last") + QString::number(row + 1));
        EXPECT_EQ(list.RowTag(row).toInt(), kStudents - 1 - row);
    }
    EXPECT_EQ(list.ListIndex(), kStudents - 1);
}

TEST_F(ListModelTest, RepeatedTextsStayHeldOnceAndEachCellStillChangesAlone)
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The texts shared down a column, as a read of the data file hands them over.
    const QString student = QString::fromLatin1("S");
    const QString grades[] = {QStringLiteral("Grade %1").arg(0), QStringLiteral("Grade %1").arg(1)};
    const auto rows = [&](int from, int count) {
        ListModel::Rows rows;
        for (int i = from; i < from + count; ++i)
            rows.add({QString::number(i), student, grades[i % 2]});
        return rows;
    };
    model.setRows(rows(0, 3000));
    model.appendRows(rows(3000, 6));
    const ListModel::Cells& type = model.column(1);
    EXPECT_TRUE(type[0].isSharedWith(type[3005]));
    EXPECT_TRUE(model.data(model.index(2, 2)).toString().isSharedWith(grades[0]));

    model.setCell(1, 1, QStringLiteral("F"));
    model.setCell(4, 2, QStringLiteral("Grade 9"));
    model.setData(model.index(6, 2), QStringLiteral("Grade 8"));
    EXPECT_EQ(columnOf(model, 1).mid(0, 3), QStringList({"S", "F", "S"}));
    EXPECT_EQ(columnOf(model, 2).mid(2, 6),
              QStringList({"Grade 0", "Grade 1", "Grade 9", "Grade 1", "Grade 8", "Grade 1"}));
    EXPECT_EQ(student, QStringLiteral("S"));
    EXPECT_EQ(grades[0], QStringLiteral("Grade 0"));
    EXPECT_EQ(model.cell(3005, 0), QStringLiteral("3005"));
}

TEST_F(ListModelTest, TextsBuiltInOneBlockOutliveTheRowsAndEveryCopyOutliveTheList)
{
    const QStringList texts = {"Ångström", "", "O'Neil", "", "Lee"};
    const auto built = [&texts](int copies) {
        ListModel::Rows rows;
        ListModel::ColumnBuilder ids;
        ListModel::ColumnBuilder names;
        for (int copy = 0; copy < copies; ++copy) {
            for (qsizetype i = 0; i < texts.size(); ++i) {
                ids.append(QString::number(copy * 10 + i));
                // The fourth cell has no value at all: a null cell, not an empty one.
                names.append(i == 3 ? QString() : texts[i]);
            }
        }
        rows.columns.push_back(ids.take(rows));
        rows.columns.push_back(names.take(rows));
        return rows;
    };
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(built(1));
    model.appendRows(built(2)); // a second block beside the first
    ASSERT_EQ(model.rowCount(), 15);
    EXPECT_EQ(columnOf(model, 1).mid(0, 5), QStringList({"Ångström", "", "O'Neil", "", "Lee"}));
    EXPECT_EQ(model.cell(14, 1), QStringLiteral("Lee"));
    EXPECT_EQ(model.cell(13, 0), QStringLiteral("13"));
    EXPECT_FALSE(model.cell(1, 1).isNull());
    EXPECT_TRUE(model.cell(3, 1).isNull());

    // An edit replaces one cell only; a removal keeps the other rows' texts readable.
    model.setCell(0, 1, QStringLiteral("Olsen"));
    EXPECT_EQ(model.removeRowsWhere([](int row) { return row % 5 == 2; }), 3);
    EXPECT_EQ(columnOf(model, 1).mid(0, 5), QStringList({"Olsen", "", "", "Lee", "Ångström"}));

    // Texts taken from the list stay right after the list has let its rows go.
    const QString kept = model.cell(3, 1);
    const QString shown = model.data(model.index(4, 1)).toString();
    model.clear();
    EXPECT_EQ(kept, QStringLiteral("Lee"));
    EXPECT_EQ(shown, QStringLiteral("Ångström"));

    // Bytes and numbers put straight into a block read as QString makes them.
    const QByteArray bytes[] = {"Olsen",
                                "\xC3\x85ngstr\xC3\xB6m",
                                "\xEF\xBB\xBFLee",
                                "bad \xC3 byte \xFF",
                                "\xF0\x9F\x8D\x8E apple",
                                ""};
    const qint64 numbers[] = {0, -1, 401, std::numeric_limits<qint64>::min(),
                              std::numeric_limits<qint64>::max()};
    ListModel::Rows direct;
    ListModel::ColumnBuilder fromBytes;
    ListModel::ColumnBuilder fromNumbers;
    for (const QByteArray& text : bytes)
        fromBytes.appendUtf8(text);
    for (const qint64 number : numbers)
        fromNumbers.appendNumber(number);
    const std::vector<QString> decoded = fromBytes.take(direct);
    const std::vector<QString> written = fromNumbers.take(direct);
    for (size_t i = 0; i < std::size(bytes); ++i)
        EXPECT_EQ(decoded[i], QString::fromUtf8(bytes[i])) << i;
    for (size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(written[i], QString::number(numbers[i])) << i;
    // A cell joined from bytes and texts, beside cells made whole.
    ListModel::ColumnBuilder joined;
    joined.addUtf8("Lee");
    joined.add(u", ");
    joined.addUtf8("\xC3\x85sa");
    joined.endCell();
    joined.endCell();
    joined.appendUtf8("Moss");
    EXPECT_EQ(joined.take(direct), (std::vector<QString>{"Lee, Åsa", "", "Moss"}));

    // Columns built in parts, taken in one order across them: null cells stay null, empty
    // ones empty, and a part short of a cell gives a null one.
    ListModel::ColumnBuilder first;
    ListModel::ColumnBuilder second;
    first.append(u"Ames");
    first.append(QStringView());
    first.append(u"");
    second.appendUtf8("\xC3\x85sa");
    second.append(QStringView());
    second.appendNumber(7);
    EXPECT_TRUE(first.cell(1).isNull());
    EXPECT_EQ(second.cell(0), QStringLiteral("Åsa"));
    const std::vector<QString> ordered = ListModel::ColumnBuilder::takeInOrder(
        {&first, &second}, {{1, 2}, {0, 1}, {1, 0}, {0, 2}, {0, 0}, {1, 1}, {0, 3}}, direct);
    const std::vector<QString> expected{"7", {}, "Åsa", "", "Ames", {}, {}};
    ASSERT_EQ(ordered, expected);
    for (size_t r = 0; r < ordered.size(); ++r)
        EXPECT_EQ(ordered[r].isNull(), expected[r].isNull()) << r;
    EXPECT_EQ(first.size(), 0U);

    // A list of items takes copies too.
    QTreeWidget items;
    items.setColumnCount(2);
    TreeWidgetList(items).addColumns(built(1));
    ASSERT_EQ(items.topLevelItemCount(), 5);
    EXPECT_EQ(items.topLevelItem(0)->text(1), QStringLiteral("Ångström"));
    EXPECT_EQ(items.topLevelItem(4)->text(0), QStringLiteral("4"));
}

} // namespace
