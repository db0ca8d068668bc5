#include "import/LineGroups.h"

#include "store/DbConnection.h"

namespace {
void add(LineGroups::Counts& to, const LineGroups::Counts& more)
{
    to.written += more.written;
    to.replaced += more.replaced;
    to.changed += more.changed;
}
} // namespace

void LineGroups::begin()
{
    if (m_open || m_lost || !m_db)
        return;
    m_open.emplace(m_db, m_name);
    // Without a transaction each line is written on its own; a run that holds the lock has
    // none for the line then, and stops.
    if (!m_open->begun()) {
        m_open.reset();
        m_lost = bool(m_takeLock);
        return;
    }
    if (m_takeLock && !m_takeLock()) {
        // Held by another station, or the statement failed (its error stays to be said).
        m_lockRefused = !m_db->error();
        m_open.reset();
        m_lost = true;
        return;
    }
    m_held.emplace();
    m_age.start();
}

void LineGroups::lineDone(const Counts& line, qint64 fileLines)
{
    add(m_pending, line);
    const bool many = m_allLines < kManyLines && m_allLines + fileLines >= kManyLines;
    m_allLines += fileLines;
    if (many && m_onManyLines)
        m_onManyLines();
    // A transaction the engine ended under the line (a full disk) took the group with it:
    // the run stops here rather than write its next lines one by one.
    if (++m_lines >= kLines ||
        (m_open && (!m_db->inTransaction() || m_age.elapsed() >= kMilliseconds)))
        end();
}

bool LineGroups::end()
{
    if (m_open) {
        if (!m_db->inTransaction() || (m_letGoLock && !m_letGoLock()) || !m_open->commit())
            m_lost = true;
        m_open.reset();
    }
    m_held.reset();
    if (!m_lost) {
        add(m_saved, m_pending);
        const bool more = m_allLines > m_savedLines;
        m_savedLines = m_allLines;
        if (more && m_onSaved)
            m_onSaved(m_savedLines);
    }
    m_pending = {};
    m_lines = 0;
    return !m_lost;
}

void LineGroups::rollback()
{
    // Lines written without a transaction stand.
    if (!m_open) {
        end();
        return;
    }
    m_open->rollback();
    m_open.reset();
    m_held.reset();
    m_pending = {};
    m_lines = 0;
    m_allLines = m_savedLines;
}

LineGroups::Counts LineGroups::counts() const
{
    Counts all = m_saved;
    add(all, m_pending);
    return all;
}
