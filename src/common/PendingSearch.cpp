#include "common/PendingSearch.h"

#include <QTimer>

#include <utility>

namespace PendingSearch {

namespace {

const QString kTimerName = QStringLiteral("pendingSearch");

// A field's waiting search: a zero-time timer, restarted by every key, that fires once the
// event loop has taken the keys that were waiting.
class WaitingSearch : public QTimer {
public:
    explicit WaitingSearch(QObject* field) : QTimer(field)
    {
        setObjectName(kTimerName);
        setSingleShot(true);
        setInterval(0);
        connect(this, &QTimer::timeout, this, [this] {
            // Taken first: the search may type into the field again.
            const std::function<void()> run = std::exchange(search, {});
            if (run)
                run();
        });
    }
    std::function<void()> search;
};

WaitingSearch* waitingOf(QObject* field, bool make)
{
    auto* timer = field->findChild<QTimer*>(kTimerName, Qt::FindDirectChildrenOnly);
    if (!timer && make)
        timer = new WaitingSearch(field);
    return static_cast<WaitingSearch*>(timer);
}

} // namespace

void schedule(QObject* field, std::function<void()> search)
{
    WaitingSearch* waiting = waitingOf(field, true);
    waiting->search = std::move(search);
    waiting->start();
}

void cancel(QObject* field)
{
    if (WaitingSearch* waiting = waitingOf(field, false)) {
        waiting->stop();
        waiting->search = {};
    }
}

} // namespace PendingSearch
