#pragma once

// What a window no longer needs, freed on a worker thread: a district's rows hold close to a
// million texts and values, and freeing them one by one would hold up the window that has just
// shown what replaced them.

#include <QThreadPool>

#include <memory>
#include <utility>

template <class T> void freeLater(T held)
{
    auto kept = std::make_shared<T>(std::move(held));
    QThreadPool::globalInstance()->start([kept = std::move(kept)]() mutable { kept.reset(); });
}
