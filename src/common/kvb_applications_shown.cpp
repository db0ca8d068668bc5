// The application lists of the windows, filled from the store's reads: a student's entries,
// the students whose status has expired, and the lists kept to the students with (or without)
// entries. The store reads; filling the widgets is the display's.

#include "store/KVB.h"

#include "common/SortableListbox.h"
#include "store/RecordSet.h"
#include "store/Records.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {
// Appends a row given its first cell; answers its index.
int addRow(QTreeWidget* list, const QString& first)
{
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, first);
    return list->topLevelItemCount() - 1;
}

void setCell(QTreeWidget* list, int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = list->topLevelItem(row))
        item->setText(column, text);
}
} // namespace

void KVB::ApplicationDisplay(const QString& studentID, QTreeWidget* list)
{
    ServerConnectCheck();
    if (!list)
        return;
    list->clear();
    const auto rows = ApplicationEntries(studentID);
    if (!rows)
        return;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const int row = addRow(list, rows->text(1));
        for (int column = 1; column <= 3; ++column)
            setCell(list, row, column, rows->text(column + 1));
        list->topLevelItem(row)->setData(0, Qt::UserRole, rows->text(0));
    }
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

void KVB::StuffApplicaitonViolation(const QString& statusText, SortableListbox* list,
                                    const QString& cutoff)
{
    ServerConnectCheck();
    const QString location = QStringLiteral("StuffApplicationViolation");
    if (!list)
        return;
    // The list ends in the order of its ID column as text, in the direction that column
    // shows; the rows come in that order, so no sort of thousands of rows is needed.
    const QHeaderView* header = list->header();
    const Qt::SortOrder order =
        header->isSortIndicatorShown() && header->sortIndicatorSection() == 1
            ? header->sortIndicatorOrder()
            : Qt::AscendingOrder;
    auto listed = ExpiredStatusRows(statusText, cutoff, order);
    if (!listed)
        return;
    // Hidden while it fills, so it is drawn once.
    const bool hidden = list->isHidden();
    list->hide();
    list->FillRows(std::move(*listed));
    for (qint64 row = 0; row < list->ListCount(); ++row)
        list->setCheckState(row, 0, Qt::Unchecked);
    list->setHidden(hidden);
    CheckError(location, 1);
    list->header()->setSortIndicator(1, order);
}

void KVB::keepListed(SortableListbox* list, const QSet<QString>& links, bool withEntries)
{
    // Removed in one step: the rows that stay keep their order.
    list->RemoveRowsWhere([list, &links, withEntries](qint64 row) {
        const QString id = list->Cell(row, 0);
        // An account number that reads as 0 is no student's.
        const bool hasEntry = links.contains(id) && Records::wholeValue(id) != 0;
        return hasEntry != withEntries;
    });
    if (list->ListCount() > 0)
        list->setCurrentRow(0);
}

void KVB::DisplayApplicationCategory(SortableListbox* list, const QString& method,
                                     const QString& month)
{
    ServerConnectCheck();
    if (!list || list->ListCount() == 0)
        return;
    const bool anyDate = month == QLatin1String("Entire Database");
    const auto links = applicationLinks(method, anyDate ? QString() : month);
    // When the entries cannot be read, no student is shown as having one.
    keepListed(list, links.value_or(QSet<QString>()), true);
}

void KVB::DisplayApplicationAny(SortableListbox* list, bool withEntries)
{
    ServerConnectCheck();
    if (!list || list->ListCount() == 0)
        return;
    const auto links = applicationLinks(std::nullopt, QString());
    if (!links) {
        list->DeleteAllRows();
        return;
    }
    keepListed(list, *links, withEntries);
}
