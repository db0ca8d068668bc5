// Sorting a list in place by one column: numeric, alphabetic and date keys, both directions,
// the selection kept, and the lists it must leave alone.

#include "support/PlatewellTest.h"

#include "common/ListControl.h"
#include "common/SortableListbox.h"

#include <QHeaderView>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <numeric>
#include <random>

namespace {

class SortableListboxTest : public PlatewellTest {
protected:
    SortableListbox& list(const std::vector<QStringList>& rows)
    {
        delete m_list.data();
        m_list = new SortableListbox;
        m_list->setColumnCount(rows.empty() ? 2 : int(rows.front().size()));
        for (const QStringList& row : rows)
            m_list->AddRow(row);
        return *m_list;
    }

    QStringList column(int c) const
    {
        QStringList texts;
        for (qint64 row = 0; row < m_list->ListCount(); ++row)
            texts << m_list->Cell(row, c);
        return texts;
    }

    QPointer<SortableListbox> m_list;
};

TEST_F(SortableListboxTest, OrdersByKindAndDirection)
{
    struct Case {
        QStringList cells;
        qint64 kind;
        bool descending;
        QStringList expected;
    };
    const Case cases[] = {
        {{"10", "9", "1"}, SortableListbox::Numeric, false, {"1", "9", "10"}},
        {{"10", "9", "1"}, SortableListbox::Alphabetic, false, {"1", "10", "9"}},
        {{"1", "abc", "-2.5"}, SortableListbox::Numeric, false, {"-2.5", "abc", "1"}},
        {{"3", "12", "7"}, SortableListbox::Numeric, true, {"12", "7", "3"}},
        {{"bob", "Alice", "carl"}, SortableListbox::Alphabetic, false, {"Alice", "bob", "carl"}},
        {{"bob", "Alice", "carl"}, SortableListbox::Alphabetic, true, {"carl", "bob", "Alice"}},
        {{"2024-03-05", "3/4/2024", "2023-12-31 08:15:00"},
         SortableListbox::ByDate,
         false,
         {"2023-12-31 08:15:00", "3/4/2024", "2024-03-05"}},
        {{"2024-03-05", "2023-01-02"}, SortableListbox::ByDate, true, {"2024-03-05", "2023-01-02"}},
        {{"only"}, SortableListbox::Numeric, false, {"only"}},
    };
    for (const Case& c : cases) {
        std::vector<QStringList> rows;
        for (const QString& cell : c.cells)
            rows.push_back({cell, QStringLiteral("x") + cell});
        SortableListbox& sortable = list(rows);
        sortable.Sort(0, c.kind, c.descending);
        EXPECT_EQ(column(0), c.expected) << c.cells.join(',').toStdString();
        // Whole rows move together.
        for (qint64 row = 0; row < sortable.ListCount(); ++row)
            EXPECT_EQ(sortable.Cell(row, 1), QStringLiteral("x") + sortable.Cell(row, 0));
    }
}

TEST_F(SortableListboxTest, EmptyCellsAndLettersCountAsZero)
{
    list({{"1", "a"}, {"", "b"}, {"zz", "c"}}).Sort(0, SortableListbox::Numeric, false);
    EXPECT_EQ(column(0).last(), QStringLiteral("1"));
}

TEST_F(SortableListboxTest, TextsThatAreNoDatesComeAfterPastDates)
{
    list({{"not a date", "1"}, {"2001-05-06", "2"}, {"never", "3"}, {"1999-01-01", "4"}})
        .Sort(0, SortableListbox::ByDate, false);
    EXPECT_EQ(column(1).mid(0, 2), (QStringList{"4", "2"}));
}

TEST_F(SortableListboxTest, EqualKeysAreStillExchanged)
{
    list({{"5", "first"}, {"5", "second"}}).Sort(0, SortableListbox::Numeric, false);
    EXPECT_EQ(column(1), (QStringList{"second", "first"}));
}

TEST_F(SortableListboxTest, SelectionFollowsItsRow)
{
    SortableListbox& sortable = list({{"1", "a"}, {"2", "b"}, {"3", "c"}});
    sortable.setListIndex(2);
    sortable.Sort(0, SortableListbox::Numeric, true);
    EXPECT_EQ(sortable.ListIndex(), 0);
    EXPECT_EQ(sortable.Cell(0, 1), QStringLiteral("c"));

    sortable.setListIndex(-1);
    sortable.Sort(0, SortableListbox::Numeric, false);
    EXPECT_EQ(sortable.ListIndex(), -1);
}

TEST_F(SortableListboxTest, ListsItCannotSortAreLeftAlone)
{
    // No rows: nothing to do and nothing to say.
    SortableListbox& empty = list({});
    empty.Sort(0, SortableListbox::Numeric, false);
    empty.Sort(0, SortableListbox::ByDate, false);
    empty.Sort(0, SortableListbox::Alphabetic, false);
    EXPECT_EQ(empty.ListCount(), 0);

    // A column the list lacks: told, and no row changes.
    SortableListbox& sortable = list({{"2", "b"}, {"1", "a"}});
    sortable.setListIndex(1);
    prompts->onMessage(QStringLiteral("Oops! You shouldn't use this sorting method for this "
                                      "column because it leads to an OutOfBoundsException."));
    sortable.Sort(5, SortableListbox::Numeric, false);
    EXPECT_EQ(column(0), (QStringList{"2", "1"}));
    EXPECT_FALSE(sortable.isHidden());
    EXPECT_EQ(sortable.ListIndex(), 1);

    // An unknown kind orders nothing but the list is shown again.
    sortable.hide();
    sortable.Sort(0, 7, false);
    EXPECT_EQ(column(0), (QStringList{"2", "1"}));
    EXPECT_FALSE(sortable.isHidden());
}

TEST_F(SortableListboxTest, AgreesWithAStableReferenceOnLargeLists)
{
    QRandomGenerator random(42);
    for (const bool descending : {false, true}) {
        std::vector<QStringList> rows;
        for (int i = 0; i < 500; ++i)
            rows.push_back({QString::number(random.bounded(100)), QString::number(i)});
        SortableListbox& sortable = list(rows);
        sortable.Sort(0, SortableListbox::Numeric, descending);
        std::vector<int> keys;
        for (const QString& text : column(0))
            keys.push_back(text.toInt());
        if (descending)
            EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
        else
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        QStringList ids = column(1);
        ids.sort();
        QStringList all;
        for (int i = 0; i < 500; ++i)
            all << QString::number(i);
        all.sort();
        EXPECT_EQ(ids, all); // every row still there once
    }
}

// A district's list in name order holds its IDs in many rising runs, each number once; a
// numeric sort of it, either way, puts every row whole, with its tag, in the numbers' order and
// the selection where its row went. Decimals and negatives count as the numbers they are.
TEST_F(SortableListboxTest, DistinctNumbersOfALongListOrderWholeRowsEitherWay)
{
    constexpr int kRows = 3000;
    std::vector<int> ids(kRows);
    std::iota(ids.begin(), ids.end(), 1);
    // Runs that rise, as the IDs of one last name do, in a shuffled order of runs.
    std::vector<std::vector<int>> runs(97);
    for (const int id : ids)
        runs[size_t(id % 97)].push_back(id);
    std::shuffle(runs.begin(), runs.end(), std::mt19937(7));
    std::vector<QString> keys;
    for (const auto& run : runs)
        for (const int id : run)
            keys.push_back(QString::number(id));
    keys.insert(keys.begin() + 17, QStringLiteral("0.75"));
    keys.insert(keys.begin() + 1234, QStringLiteral("-2.5"));
    std::vector<QStringList> rows;
    for (const QString& key : keys)
        rows.push_back({key, QStringLiteral("row ") + key});
    std::vector<QString> rising = keys;
    std::sort(rising.begin(), rising.end(),
              [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });

    for (const bool descending : {false, true}) {
        SortableListbox& sortable = list(rows);
        for (qint64 row = 0; row < sortable.ListCount(); ++row)
            sortable.setRowTag(row, sortable.Cell(row, 0));
        sortable.setListIndex(1234); // the row of -2.5
        sortable.Sort(0, SortableListbox::Numeric, descending);
        std::vector<QString> expected = rising;
        if (descending)
            std::reverse(expected.begin(), expected.end());
        ASSERT_EQ(sortable.ListCount(), qint64(expected.size()));
        for (qint64 row = 0; row < sortable.ListCount(); ++row) {
            ASSERT_EQ(sortable.Cell(row, 0), expected[size_t(row)]) << row;
            ASSERT_EQ(sortable.Cell(row, 1), QStringLiteral("row ") + expected[size_t(row)]);
            ASSERT_EQ(sortable.RowTag(row).toString(), expected[size_t(row)]);
        }
        EXPECT_EQ(sortable.Cell(sortable.ListIndex(), 0), QStringLiteral("-2.5"));
        EXPECT_FALSE(sortable.isHidden());
    }
}

TEST_F(SortableListboxTest, FirstHeadingSortsNumericallyEveryTime)
{
    SortableListbox& sortable = list({{"10", "b"}, {"9", "a"}, {"100", "c"}});
    sortable.SortColumn = [&sortable](int column) {
        return SortableListbox::firstColumnNumeric(&sortable, column);
    };
    for (int click = 0; click < 2; ++click) {
        emit sortable.header()->sectionClicked(0);
        EXPECT_EQ(column(0), (QStringList{"9", "10", "100"}));
    }
    // Another heading: the list's own sort, which is by text.
    emit sortable.header()->sectionClicked(1);
    EXPECT_EQ(column(1), (QStringList{"a", "b", "c"}));
}

// Clicked with the mouse, as the header turns its own mark first: each click on the same
// heading turns the order, and a first-column click the window's handler takes leaves the
// list's own sort where it was.
TEST_F(SortableListboxTest, ClickingAHeadingAgainTurnsTheOrder)
{
    SortableListbox& sortable = list({{"10", "b"}, {"9", "c"}, {"100", "a"}});
    sortable.SortColumn = [&sortable](int column) {
        return SortableListbox::firstColumnNumeric(&sortable, column);
    };
    sortable.resize(400, 200);
    sortable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sortable));
    QHeaderView& heading = *sortable.header();
    const auto click = [&heading](int section) {
        QTest::mouseClick(
            heading.viewport(), Qt::LeftButton, {},
            QPoint(heading.sectionViewportPosition(section) + 5, heading.height() / 2));
    };
    const QStringList rising{"a", "b", "c"};
    const QStringList falling{"c", "b", "a"};
    click(1);
    EXPECT_EQ(column(1), rising);
    click(1);
    EXPECT_EQ(column(1), falling);
    click(1);
    EXPECT_EQ(column(1), rising);
    click(0);
    EXPECT_EQ(column(0), (QStringList{"9", "10", "100"}));
    EXPECT_EQ(heading.sortIndicatorSection(), 1);
    EXPECT_EQ(heading.sortIndicatorOrder(), Qt::AscendingOrder);
    click(1);
    EXPECT_EQ(column(1), falling);
    // With its mark hidden, the list holds no sort to turn.
    heading.setSortIndicatorShown(false);
    click(1);
    EXPECT_EQ(column(1), rising);
}

TEST_F(SortableListboxTest, RowsMoveWholeWithTagCheckStateAndColours)
{
    SortableListbox& sortable = list({{"3", "c"}, {"1", "a"}, {"2", "b"}});
    for (qint64 row = 0; row < sortable.ListCount(); ++row) {
        const QString name = sortable.Cell(row, 1);
        sortable.setRowTag(row, QStringLiteral("tag ") + name);
        sortable.setCellData(row, 1, Qt::UserRole + 3, name.toUpper());
        sortable.setCheckState(row, 1,
                               name == QLatin1String("a") ? Qt::Checked : Qt::Unchecked);
        if (name == QLatin1String("c"))
            sortable.setCellData(row, 0, Qt::BackgroundRole, QBrush(Qt::red));
        else
            sortable.setCellColor(row, 1, Qt::blue);
        sortable.setCellBold(row, 0, name == QLatin1String("b"));
    }
    sortable.Sort(0, SortableListbox::Numeric, false);
    ASSERT_EQ(column(1), (QStringList{"a", "b", "c"}));
    for (qint64 row = 0; row < sortable.ListCount(); ++row) {
        const QString name = sortable.Cell(row, 1);
        EXPECT_EQ(sortable.RowTag(row).toString(), QStringLiteral("tag ") + name);
        EXPECT_EQ(sortable.CellData(row, 1, Qt::UserRole + 3).toString(), name.toUpper());
        EXPECT_EQ(sortable.CheckState(row, 1),
                  name == QLatin1String("a") ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(sortable.CellData(row, 0, Qt::BackgroundRole).value<QBrush>().color() ==
                      Qt::red,
                  name == QLatin1String("c"))
            << row;
        EXPECT_EQ(sortable.CellColor(row, 1) == Qt::blue, name != QLatin1String("c")) << row;
        EXPECT_EQ(sortable.CellBold(row, 0), name == QLatin1String("b")) << row;
    }
}

TEST_F(SortableListboxTest, RowsWithFewerCellsThanColumnsAreExchangedToo)
{
    // A class list read without balances leaves its fourth column unwritten.
    SortableListbox& sortable = list({});
    sortable.setColumnCount(4);
    for (const char* name : {"Zimmer", "Adams", "Baker"})
        sortable.AddRow({QStringLiteral("1"), QString::fromLatin1(name)});
    sortable.setCell(2, 3, QStringLiteral("4.00"));
    sortable.Sort(1, SortableListbox::Alphabetic, false);
    EXPECT_EQ(column(1), (QStringList{"Adams", "Baker", "Zimmer"}));
    EXPECT_EQ(column(3), (QStringList{"", "4.00", ""}));
}

// The deposit and meal report lists delete pending rows by the tag of the row the user
// clicked: after a sort by the ID heading that tag must still name the row it shows.
TEST_F(SortableListboxTest, AfterASortTheClickedRowsTagDeletesThatStoredRow)
{
    createDataFile();
    openStore();
    for (const char* id : {"30", "10", "40", "20"})
        ASSERT_TRUE(store().AddMealRecord(QStringLiteral("D"), QStringLiteral("5.00"),
                                          QString::fromLatin1(id),
                                          QStringLiteral("Name ") + QString::fromLatin1(id), 0,
                                          QStringLiteral("2022-04-07 11:32:05"), 1, QString()));
    SortableListbox& sortable = list({});
    sortable.setColumnCount(7);
    sortable.SortColumn = [&sortable](int column) {
        return SortableListbox::firstColumnNumeric(&sortable, column);
    };
    SortableList rows(sortable);
    ASSERT_TRUE(store().DepLoadReport(rows));
    sortable.resize(500, 300);
    sortable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sortable));

    QHeaderView& heading = *sortable.header();
    QTest::mouseClick(heading.viewport(), Qt::LeftButton, {},
                      QPoint(heading.sectionViewportPosition(0) + 5, heading.height() / 2));
    ASSERT_EQ(column(0), (QStringList{"10", "20", "30", "40"}));
    // Every row still carries its own stored row.
    const auto storedRow = [this](const QString& id) {
        return store()
            .RBData->select(QStringLiteral("SELECT rowid FROM Meal WHERE MealID = ?"), {id})
            ->field(0)
            .toLongLong();
    };
    for (int row = 0; row < rows.rowCount(); ++row)
        EXPECT_EQ(rows.rowTag(row).toLongLong(), storedRow(rows.cell(row, 0))) << row;

    QTest::mouseClick(sortable.viewport(), Qt::LeftButton, {}, sortable.CellRect(1).center());
    ASSERT_EQ(sortable.ListIndex(), 1);
    EXPECT_TRUE(store().DeleteDepositItem(QStringLiteral("D"),
                                          rows.rowTag(int(sortable.ListIndex())).toLongLong()));
    const auto left =
        store().RBData->select(QStringLiteral("SELECT MealID FROM Meal ORDER BY MealID"));
    QStringList ids;
    for (left->moveFirst(); !left->eof(); left->moveNext())
        ids << left->text(0);
    EXPECT_EQ(ids, (QStringList{"10", "30", "40"}));
}

// A cell read in place holds what Cell() hands out; outside the list, and past a short row's
// cells, it is empty.
TEST_F(SortableListboxTest, CellTextReadsEachCellInPlace)
{
    SortableListbox& l = list({{"7", "Ana"}, {"8"}});
    const struct {
        qint64 row, column;
        const char* text;
    } cases[] = {{0, 0, "7"}, {0, 1, "Ana"}, {1, 0, "8"}, {1, 1, ""},
                 {2, 0, ""},  {-1, 0, ""},   {0, 2, ""},  {0, -1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(l.CellText(c.row, c.column), QLatin1String(c.text)) << c.row << "," << c.column;
        EXPECT_EQ(l.CellText(c.row, c.column), l.Cell(c.row, c.column));
    }
}

// A filter over a district's list: two rows in three go, their own texts freed off the window's
// thread, while the rows kept close up with their views, tags, colours and selection.
TEST_F(SortableListboxTest, RowsLeftOutOfALongListGoAndEveryKeptCellStays)
{
    constexpr int kRows = 30000;
    ListModel::Rows rows;
    ListModel::ColumnBuilder ids;
    ListModel::ColumnBuilder emails;
    std::vector<QString> names;
    for (int i = 0; i < kRows; ++i) {
        ids.appendNumber(i);
        emails.append(i % 3 == 0 ? QString() : QStringLiteral("p%1@school.org").arg(i));
        names.push_back(QStringLiteral("name %1").arg(i)); // a text of its own
        rows.tags.push_back(QVariant(i));
    }
    rows.columns.push_back(ids.take(rows));
    rows.columns.push_back(std::move(names));
    rows.columns.push_back(emails.take(rows));
    SortableListbox& l = list({});
    l.setColumnCount(3);
    l.FillRows(std::move(rows));
    l.setCellColor(5, 1, Qt::red);
    l.setCellColor(6, 1, Qt::blue);
    l.selectionModel()->select(l.rows().index(3, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    l.selectionModel()->select(l.rows().index(4, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);

    EXPECT_EQ(l.RemoveRowsWhere(2, [](QStringView cell) { return cell.contains(u'@'); }),
              2 * kRows / 3);
    const auto kept = [&l] {
        ASSERT_EQ(l.ListCount(), kRows / 3);
        for (qint64 row = 0; row < l.ListCount(); ++row) {
            const QString id = QString::number(3 * row);
            ASSERT_EQ(l.Cell(row, 0), id) << row;
            ASSERT_EQ(l.Cell(row, 1), QStringLiteral("name ") + id) << row;
            ASSERT_EQ(l.Cell(row, 2), QString()) << row;
            ASSERT_EQ(l.RowTag(row).toInt(), 3 * row) << row;
        }
    };
    kept();
    EXPECT_EQ(l.SelectedRows(), std::vector<qint64>{1}); // row 3 stayed, row 4 went
    EXPECT_EQ(l.CellColor(2, 1), QColor(Qt::blue));      // row 6's; row 5's went with it
    EXPECT_FALSE(l.CellColor(1, 1).isValid());
    // The texts of the rows that went are freed; the rows kept still read the same.
    QThreadPool::globalInstance()->waitForDone();
    kept();
}

// A list filled anew, or emptied and filled row by row, shows its first row; rows taken out of
// it leave it where it was scrolled to.
TEST_F(SortableListboxTest, AListFilledAnewStartsAtItsFirstRow)
{
    std::vector<QStringList> many;
    for (int i = 0; i < 500; ++i)
        many.push_back({QString::number(i), QStringLiteral("name %1").arg(i)});
    SortableListbox& l = list(many);
    l.resize(300, 200);
    l.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&l));
    const auto scrolledDown = [&l] {
        l.ScrollToRow(l.ListCount() - 1);
        QCoreApplication::processEvents();
        return l.verticalScrollBar()->value() > 0;
    };
    const auto topRow = [&l] {
        QCoreApplication::processEvents();
        return l.RowAt(QPoint(2, 2));
    };

    ASSERT_TRUE(scrolledDown());
    ListModel::Rows fewer;
    for (int i = 0; i < 300; ++i)
        fewer.add({QString::number(1000 + i), QStringLiteral("other %1").arg(i)});
    l.FillRows(std::move(fewer));
    EXPECT_EQ(topRow(), 0);

    ASSERT_TRUE(scrolledDown());
    l.DeleteAllRows();
    for (int i = 0; i < 300; ++i)
        l.AddRow({QString::number(i)});
    EXPECT_EQ(topRow(), 0);

    l.scrollTo(l.rows().index(100, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const int before = l.verticalScrollBar()->value();
    ASSERT_GT(before, 0);
    l.RemoveRowsWhere([](qint64 row) { return row >= 280; });
    QCoreApplication::processEvents();
    EXPECT_EQ(l.verticalScrollBar()->value(), before);
}

} // namespace
