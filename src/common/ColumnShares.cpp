#include "common/ColumnShares.h"

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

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

namespace {

QHeaderView* columnsOf(QAbstractItemView* view)
{
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    return nullptr;
}

// Fits a view's columns after each batch of changes (once, when the batch is done), and
// answers the tool tip of a cut cell.
class ContentFitter : public QObject {
public:
    // The name a view's fitter goes by, so a view gets one only.
    static constexpr const char* kName = "columnFitter";

    explicit ContentFitter(QAbstractItemView* view)
        : QObject(view), m_view(view), m_viewport(view->viewport())
    {
        setObjectName(QLatin1String(kName));
        view->viewport()->installEventFilter(this);
        if (QAbstractItemModel* model = view->model()) {
            const auto later = [this] { fitLater(); };
            connect(model, &QAbstractItemModel::modelReset, this, later);
            connect(model, &QAbstractItemModel::rowsInserted, this, later);
            connect(model, &QAbstractItemModel::dataChanged, this, later);
            connect(model, &QAbstractItemModel::layoutChanged, this, later);
            connect(model, &QAbstractItemModel::headerDataChanged, this, later);
        }
        fitLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared with the viewport kept at the start: the viewport still has events while its
        // view is being destroyed, when the view may no longer be asked for it.
        if (watched != m_viewport)
            return false;
        if (event->type() == QEvent::Resize)
            fitLater();
        if (event->type() == QEvent::ToolTip)
            return showCutCell(static_cast<QHelpEvent*>(event));
        return false;
    }

private:
    // The rows measured: those in sight and the first ones, so a long list costs no more
    // than a short one.
    std::vector<int> sampleRows() const
    {
        const int rows = m_view->model()->rowCount();
        std::vector<int> sample;
        for (int row = 0; row < std::min(rows, kSampled); ++row)
            sample.push_back(row);
        const QModelIndex top = m_view->indexAt(QPoint(1, 1));
        const QModelIndex bottom = m_view->indexAt(QPoint(1, m_view->viewport()->height() - 1));
        const int first = std::max(top.isValid() ? top.row() : rows, kSampled);
        const int last = bottom.isValid() ? bottom.row() : std::min(rows - 1, first + kSampled);
        for (int row = first; row <= last; ++row)
            sample.push_back(row);
        return sample;
    }

    int needed(int column, const std::vector<int>& rows) const
    {
        int widest = columnsOf(m_view)->sectionSizeHint(column);
        const QAbstractItemModel* model = m_view->model();
        for (const int row : rows)
            widest = std::max(widest, cellWidth(model->index(row, column)));
        // A grid line and rounding take a pixel or two of the cell.
        return widest + kGridRoom;
    }

    // A cell's width as its delegate sizes it. Sizing lays the text out in full, so the width
    // of a cell that is text alone is kept by its text: the next key of a type-ahead lists
    // mostly rows the key before listed.
    int cellWidth(const QModelIndex& index) const
    {
        const bool textAlone = m_view->itemDelegateForIndex(index) == m_view->itemDelegate() &&
                               !index.data(Qt::FontRole).isValid() &&
                               !index.data(Qt::DecorationRole).isValid() &&
                               !index.data(Qt::CheckStateRole).isValid();
        if (!textAlone)
            return m_view->sizeHintForIndex(index).width();
        if (m_view->font() != m_widthsFont || m_widths.size() >= kWidthsKept) {
            m_widths.clear();
            m_widthsFont = m_view->font();
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const auto kept = m_widths.constFind(text);
        if (kept != m_widths.constEnd())
            return *kept;
        const int width = m_view->sizeHintForIndex(index).width();
        m_widths.insert(text, width);
        return width;
    }

    void fitLater()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            fit();
        });
    }

    void fit()
    {
        QHeaderView* header = columnsOf(m_view);
        if (!header || !m_view->model() || header->count() == 0)
            return;
        const int count = header->count();
        // The stretched last column takes what the others leave; it is never set itself.
        int last = -1;
        for (int visual = count - 1; visual >= 0 && last < 0; --visual) {
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                last = header->logicalIndex(visual);
        }
        const bool stretched = header->stretchLastSection();
        const std::vector<int> rows = sampleRows();
        struct Column {
            int index, width, need;
            bool set;
        };
        // Only the columns in sight share the room: those past the right edge hold what the
        // list keeps unseen.
        const int inSight = m_view->viewport()->width();
        std::vector<Column> columns;
        int used = 0;
        for (int column = 0; column < count; ++column) {
            const int width = header->sectionSize(column);
            const QHeaderView::ResizeMode mode = header->sectionResizeMode(column);
            if (header->isSectionHidden(column) || width == 0 || mode == QHeaderView::Stretch ||
                mode == QHeaderView::ResizeToContents || header->sectionPosition(column) >= inSight)
                continue;
            used += width;
            columns.push_back(
                {column, width, needed(column, rows), !(stretched && column == last)});
        }
        // The stretched column's width is what the others leave (the header may not have laid
        // it out yet).
        for (Column& c : columns) {
            if (!c.set) {
                used -= c.width;
                c.width = std::max(0, inSight - used);
                used += c.width;
            }
        }
        // Room no column uses, then the room of columns wider than their cells.
        int room = stretched ? 0 : std::max(0, inSight - used);
        int spare = 0, lacking = 0;
        for (const Column& c : columns) {
            spare += std::max(0, c.width - c.need);
            lacking += std::max(0, c.need - c.width);
        }
        if (lacking == 0 || room + spare == 0)
            return;
        // Each cut column gets its share of what there is; what the free room does not cover
        // the wide columns give, each its share, the pixels left over by the widest.
        const int given = std::min(lacking, room + spare);
        int grown = 0;
        for (Column& c : columns) {
            if (c.need > c.width) {
                const int more = (c.need - c.width) * given / lacking;
                c.width += more;
                grown += more;
            }
        }
        int toTake = std::max(0, grown - room);
        const int fromWide = toTake;
        for (Column& c : columns) {
            if (c.need < c.width && spare > 0) {
                const int less = (c.width - c.need) * fromWide / spare;
                c.width -= less;
                toTake -= less;
            }
        }
        while (toTake > 0) {
            const auto widest = std::max_element(columns.begin(), columns.end(),
                                                 [](const Column& a, const Column& b) {
                                                     return a.width - a.need < b.width - b.need;
                                                 });
            if (widest == columns.end() || widest->width <= widest->need)
                break;
            --widest->width;
            --toTake;
        }
        for (const Column& c : columns) {
            if (c.set && header->sectionSize(c.index) != c.width)
                header->resizeSection(c.index, c.width);
        }
    }

    bool showCutCell(QHelpEvent* help)
    {
        const QModelIndex index = m_view->indexAt(help->pos());
        // A cell with a tool tip of its own shows that one.
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return false;
        const QRect cell = m_view->visualRect(index);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty() && m_view->sizeHintForIndex(index).width() > cell.width())
            QToolTip::showText(help->globalPos(), text, m_view->viewport());
        else
            QToolTip::hideText();
        return true;
    }

    static constexpr int kSampled = 60;
    static constexpr qsizetype kWidthsKept = 4096;
    mutable QHash<QString, int> m_widths;
    mutable QFont m_widthsFont;
    static constexpr int kGridRoom = 2;
    QAbstractItemView* m_view;
    const QObject* m_viewport;
    bool m_pending = false;
};

} // namespace

namespace ColumnShares {

void fitContents(QAbstractItemView* view)
{
    if (view &&
        !view->findChild<QObject*>(QLatin1String(ContentFitter::kName), Qt::FindDirectChildrenOnly))
        new ContentFitter(view);
}

} // namespace ColumnShares
