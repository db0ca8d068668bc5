#pragma once

// The grouping of an import run's writes into transactions, so 50,000 lines are not 50,000
// commits, and a failure loses no more than the open group.

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <optional>

#include "common/Prompt.h"
#include "store/StoreTransaction.h"

class DbConnection;

// The lines of a run are written in groups, each one transaction. A group ends after a number
// of lines or a few seconds (a database server rolls back a transaction held too long, and
// other stations wait for it), where the run is about to ask the user something (it ends the
// group there itself), and at the end of the run. What the run says while a group is open is
// shown once the group has ended: no other station waits while the office reads a message.
// Each line is whole in its group, so whatever is committed is whole lines; a failure rolls
// back to the last commit, and only what stayed written is counted.
class LineGroups {
public:
    // Each commit waits for the disk: a group of a few thousand lines keeps a 50,000-line run
    // to a handful of them.
    static constexpr int kLines = 5000;
    static constexpr qint64 kMilliseconds = 3000;
    // What the lines of a run wrote, counted as they are committed.
    struct Counts {
        qint64 written = 0;
        qint64 replaced = 0;
        qint64 changed = 0;
    };

    LineGroups(DbConnection* db, const QString& name) : m_db(db), m_name(name) {}
    // A group not ended on purpose is undone: nothing half-done is committed on the way out.
    ~LineGroups() { rollback(); }
    LineGroups(const LineGroups&) = delete;
    LineGroups& operator=(const LineGroups&) = delete;

    void begin();
    // A line was handled whole (a record of `fileLines` lines of the file, when a quoted cell
    // holds line breaks); the group ends when it is full or old.
    void lineDone(const Counts& line, qint64 fileLines = 1);
    // Ends the group: false when its lines were lost (the engine ended the transaction or the
    // commit failed); the run cannot go on then, and every later end() says so too.
    bool end();
    // Undoes the open group's lines: the run stops at a failure.
    void rollback();
    // Called whenever more lines are saved, with the lines saved from the first on.
    void onSaved(std::function<void(qint64 lines)> saved) { m_onSaved = std::move(saved); }
    // Called once, when the run has handled this many lines of its file: from there on it is
    // a bulk run (the names kept for the searches stop following each of its writes).
    static constexpr qint64 kManyLines = 1000;
    void onManyLines(std::function<void()> many) { m_onManyLines = std::move(many); }
    // Each group takes the posting lock inside its own transaction (`take`) and lets go of it
    // again just before it commits (`letGo`): no report posts while a group writes, and a
    // station lost half way leaves the lock as the rollback does, free. A lock that cannot be
    // taken (`take` false) begins no group: the run is lost there, and lockRefused() says
    // whether another station held it (the statement did not fail).
    void holdLock(std::function<bool()> take, std::function<bool()> letGo)
    {
        m_takeLock = std::move(take);
        m_letGoLock = std::move(letGo);
    }
    bool lockRefused() const { return m_lockRefused; }
    bool lost() const { return m_lost; }
    // What was written so far, the open group's lines included; after a loss, what was saved.
    Counts counts() const;
    // What is committed.
    const Counts& saved() const { return m_saved; }
    // The lines whose writes are committed, from the first line of the file.
    qint64 savedLines() const { return m_savedLines; }

private:
    DbConnection* m_db;
    QString m_name;
    std::optional<StoreTransaction> m_open;
    std::optional<Prompt::HeldMessages> m_held; // while a group is open
    QElapsedTimer m_age;
    int m_lines = 0;
    qint64 m_allLines = 0;
    qint64 m_savedLines = 0;
    Counts m_pending;
    Counts m_saved;
    bool m_lost = false;
    bool m_lockRefused = false;
    std::function<bool()> m_takeLock;
    std::function<bool()> m_letGoLock;
    std::function<void(qint64)> m_onSaved;
    std::function<void()> m_onManyLines;
};
