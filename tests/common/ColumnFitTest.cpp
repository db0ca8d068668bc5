// Columns sized to what they hold where the list has room, and the whole text of a cut cell
// in its tool tip: on the program's own list and on the item widgets alike.

#include "support/PlatewellTest.h"

#include "common/ColumnShares.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>

namespace {

class ColumnFitTest : public PlatewellTest {
protected:
    // A shown list 400 wide whose columns take the given shares.
    SortableListbox* list(int columns, const QString& shares)
    {
        auto* made = new SortableListbox;
        made->resize(400, 200);
        made->setColumnCount(columns);
        made->show();
        ColumnWidths(made->header(), made->viewport()->width(), shares);
        return made;
    }
    static int needed(QAbstractItemView* view, int row, int column)
    {
        return view->sizeHintForIndex(view->model()->index(row, column)).width();
    }
    // The tool tip shown after a pause over the cell (a tip shown before fades out slowly).
    static QString tipOver(QAbstractItemView* view, int row, int column)
    {
        QToolTip::hideText();
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

TEST_F(ColumnFitTest, ACutColumnTakesTheRoomOthersDoNotNeed)
{
    SortableListbox* view = list(4, QStringLiteral("15%,15%,35%,35%"));
    // Dates that differ only in their last characters, beside short cells.
    view->AddRow({QStringLiteral("2026-12-14 11:45:09"), QStringLiteral("1007"),
                  QStringLiteral("Ann"), QStringLiteral("P1")});
    view->AddRow({QStringLiteral("2026-12-14 11:45:58"), QStringLiteral("1027"),
                  QStringLiteral("Bo"), QStringLiteral("F")});
    const int before = view->header()->sectionSize(0) + view->header()->sectionSize(1) +
                       view->header()->sectionSize(2) + view->header()->sectionSize(3);
    ASSERT_LT(view->header()->sectionSize(0), needed(view, 0, 0)) << "the date starts cut";
    QApplication::processEvents();

    for (int column = 0; column < 4; ++column)
        EXPECT_GE(view->header()->sectionSize(column), needed(view, 1, column)) << column;
    const int after = view->header()->sectionSize(0) + view->header()->sectionSize(1) +
                      view->header()->sectionSize(2) + view->header()->sectionSize(3);
    EXPECT_LE(after, std::max(before, view->viewport()->width()));
    // Nothing cut: no tool tip of the cell.
    EXPECT_NE(tipOver(view, 0, 0), QStringLiteral("2026-12-14 11:45:09"));

    // Resized to the design shares again (a narrower window), they are fitted again.
    view->resize(390, 200);
    QApplication::processEvents();
    EXPECT_GE(view->header()->sectionSize(0), needed(view, 0, 0));
}

TEST_F(ColumnFitTest, ATextFittedBeforeIsMeasuredAgainInALargerFont)
{
    SortableListbox* view = list(3, QStringLiteral("20%,20%,60%"));
    const QString date = QStringLiteral("2026-12-14 11:45:09");
    view->AddRow({date, QStringLiteral("1007"), QStringLiteral("Ann")});
    QApplication::processEvents();
    const int fitted = view->header()->sectionSize(0);
    ASSERT_GE(fitted, needed(view, 0, 0));

    // The same text in the list's larger font, then in a larger font of the cell's own.
    QFont larger = view->font();
    larger.setPointSize(larger.pointSize() * 2);
    view->setFont(larger);
    view->setCell(0, 0, date);
    QApplication::processEvents();
    EXPECT_GT(view->header()->sectionSize(0), fitted);
    EXPECT_GE(view->header()->sectionSize(0), needed(view, 0, 0));

    view->setFont(QFont(larger.family(), larger.pointSize() / 2));
    view->AddRow({date, QStringLiteral("1027"), QStringLiteral("Bo")});
    view->setCellData(1, 0, Qt::FontRole, larger);
    QApplication::processEvents();
    EXPECT_GE(view->header()->sectionSize(0), needed(view, 1, 0));
}

TEST_F(ColumnFitTest, WithoutRoomACutCellShowsItsWholeTextAsItsTip)
{
    SortableListbox* view = list(3, QStringLiteral("10%,10%,80%"));
    view->setColumnHidden(1, true);
    const QString long_ = QStringLiteral("Mrs. Abernathy-Castellanos and Mr. Okonkwo, Room 12, ") +
                          QStringLiteral("the north wing past the library and the gym");
    view->AddRow({QStringLiteral("1007"), QStringLiteral("kept unseen"), long_});
    QApplication::processEvents();
    // The hidden column stays unseen; the long one cannot get what it lacks.
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_LT(view->header()->sectionSize(2), needed(view, 0, 2));
    EXPECT_EQ(tipOver(view, 0, 2), long_);
    EXPECT_NE(tipOver(view, 0, 0), QStringLiteral("1007"));
    // A cell's own tool tip wins.
    view->setCellData(0, 2, Qt::ToolTipRole, QStringLiteral("own tip"));
    EXPECT_EQ(tipOver(view, 0, 2), QStringLiteral("own tip"));
}

TEST_F(ColumnFitTest, ItemWidgetListsAreFittedToo)
{
    auto* tree = new QTreeWidget;
    tree->resize(300, 200);
    tree->setColumnCount(3);
    tree->setRootIsDecorated(false);
    tree->header()->setStretchLastSection(true);
    for (int column = 0; column < 2; ++column)
        tree->setColumnWidth(column, 40);
    ColumnShares::fitContents(tree);
    tree->show();
    tree->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("2026-12-14"), QStringLiteral("7"), QString()}));
    QApplication::processEvents();
    EXPECT_GE(tree->columnWidth(0), needed(tree, 0, 0));
    EXPECT_GE(tree->header()->sectionSize(2), needed(tree, 0, 2));
    delete tree;

    // A table whose stretched last column is cut: the wide ones make room for it too.
    auto* table = new QTableWidget(1, 3);
    table->resize(300, 200);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Select Y/N")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 120);
    table->setColumnWidth(1, 120);
    ColumnShares::fitContents(table);
    table->show();
    table->setItem(0, 2, new QTableWidgetItem(QStringLiteral("Yes, selected for review")));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GE(table->horizontalHeader()->sectionSize(2), needed(table, 0, 2));
    EXPECT_LE(table->columnWidth(0) + table->columnWidth(1) + table->columnWidth(2),
              table->viewport()->width());
    delete table;
}

} // namespace
