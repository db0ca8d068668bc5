#pragma once

// The whole check of a data file's structure, every index against its table, on a connection
// of its own that only reads. The quick check at start reads every page but does not compare
// an index with its table, and an index whose keys are damaged answers look-ups wrongly (an
// ID found unused, an account's history missing) long before anything else shows it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace IndexCheck {

struct Finding {
    enum class State {
        Sound,      // every table and index agrees
        Indexes,    // only indexes are damaged: their tables are sound, so they can be rebuilt
        Damaged,    // a table itself is damaged
        Unfinished, // stopped, or the file could not be read meanwhile: nothing is known
    };
    State state = State::Unfinished;
    QStringList indexes; // the damaged indexes
    QString detail;      // the first problem found, in the engine's words
    int yielded = 0;     // how often the check gave way to a save of the program
};

// Checks the file table by table, each table with its indexes in a read of its own. A save of
// the program that has to wait for that read makes it let go, and the table is checked again
// once the saves pause, so a save never waits for the check. `stop` ends it early.
// `wholeFile`: the file's structure as a whole is checked after its tables (the quick check,
// which also follows its free pages), as the start checks it when it has the time.
Finding check(const QString& path, const std::atomic<bool>& stop, bool wholeFile = false);

// The check on a thread of its own; `done` gets the finding on the thread of the object that
// runs it, unless it was stopped first. Destroying it stops the check and waits for it.
class Background {
public:
    Background(const QString& path, std::function<void(const Finding&)> done,
               bool wholeFile = false);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::unique_ptr<QObject> m_receiver;
    std::thread m_thread;
};

} // namespace IndexCheck
