#include "common/ColumnShares.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace {

void setWidth(QAbstractItemView* view, int column, int width)
{
    if (auto* table = qobject_cast<QTableView*>(view))
        table->setColumnWidth(column, width);
    else if (auto* tree = qobject_cast<QTreeView*>(view))
        tree->setColumnWidth(column, width);
}

// Watches the view's viewport, whose width is the one the columns share.
class Follower : public QObject {
public:
    Follower(QAbstractItemView* view, std::vector<int> shares)
        : QObject(view), m_view(view), m_shares(std::move(shares))
    {
        view->viewport()->installEventFilter(this);
        apply();
    }

    void apply()
    {
        const int width = m_view->viewport()->width();
        for (size_t column = 0; column < m_shares.size(); ++column)
            setWidth(m_view, int(column), width * m_shares[column] / 100);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view->viewport() && event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    QAbstractItemView* m_view;
    std::vector<int> m_shares;
};

} // namespace

namespace ColumnShares {

void keep(QAbstractItemView* view, const std::vector<int>& shares)
{
    if (view)
        new Follower(view, shares);
}

} // namespace ColumnShares
