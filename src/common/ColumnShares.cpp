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
        : QObject(view), m_viewport(view->viewport()), m_shares(std::move(shares))
    {
        m_viewport->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    void apply()
    {
        // Not while the view is being taken down: it is no item view any more then.
        auto* view = qobject_cast<QAbstractItemView*>(parent());
        if (!view)
            return;
        const int width = m_viewport->width();
        for (size_t column = 0; column < m_shares.size(); ++column)
            setWidth(view, int(column), width * m_shares[column] / 100);
    }

    QWidget* m_viewport;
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
