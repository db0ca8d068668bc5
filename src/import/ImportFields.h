#pragma once

// What the older import window's two runs share: the student fields a file column can be
// mapped to and what a cell becomes in each, the account ID a line names, and the grouping of
// the run's writes into transactions.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "app/App.h"
#include "store/StoreTransaction.h"

class DbConnection;
class Import;
class SortableListbox;

namespace ImportFields {

// What a mapped value becomes.
enum class Rule {
    Key,    // the ID: names the account, never written
    Text,   // taken as written
    Status, // a status code
    Track,  // a track number
    Money,  // an amount, read to the cent
    Count,  // a whole count
};

struct Field {
    const char* name;
    // The log line of the change run's mapping pass; for an account figure, the word of its
    // warning.
    const char* log;
    QString App::*property;
    Rule rule;
    bool figure; // a money, counter or date field, replaced only after a warning
};

inline constexpr size_t kCount = 23;
extern const std::array<Field, kCount> kFields;

QString nameOf(const Field& field);
// The field of a name in the mapping list, compared without regard to case; nullptr for none.
const Field* named(const QString& name);
inline size_t indexOf(const Field* field)
{
    return size_t(field - kFields.data());
}

// The file column (from 1) of each field, 0 while it is not mapped; the last row naming a
// field counts.
std::array<qint64, kCount> columns(const SortableListbox& mapping);

// An ID names an account only as a whole number above 0; anything else (the posting lock's
// -1 among them) names none. Its plain decimal form, or nothing.
std::optional<QString> accountID(const QString& text);

// What a cell becomes in its field: the status code, the track number, an amount to the cent,
// a whole count, or the text; nullopt for an amount or a count that is none, with `why` the
// word that says so ("an amount", "a count").
std::optional<QString> valueOf(const Field& field, const QString& cell, const Import& window,
                               QString* why);

// The lines of a run are written in groups, each one transaction: a group ends after a number
// of lines, before any prompt waits for the user and on every way out of the run. Each line is
// whole in its group, so whatever is committed is whole lines.
class LineGroups {
public:
    static constexpr int kLines = 500;
    // What the lines of a run wrote, counted as they are committed.
    struct Counts {
        qint64 written = 0;
        qint64 replaced = 0;
    };

    LineGroups(DbConnection* db, const QString& name) : m_db(db), m_name(name) {}
    ~LineGroups() { end(); }

    void begin();
    // A line was handled; the group ends when it is full.
    void lineDone(const Counts& line);
    // Ends the group: false when its lines were lost (the engine ended the transaction or the
    // commit failed); the run cannot go on then.
    bool end();
    // Undoes the open group's lines: the run stops at a failure.
    void rollback();
    bool lost() const { return m_lost; }
    // What was written so far, the open group's lines included; after a loss, what was saved.
    Counts counts() const
    {
        return {m_saved.written + m_pending.written, m_saved.replaced + m_pending.replaced};
    }
    // The lines whose writes are committed, from the first line of the file.
    qint64 savedLines() const { return m_savedLines; }

private:
    DbConnection* m_db;
    QString m_name;
    std::optional<StoreTransaction> m_open;
    int m_lines = 0;
    qint64 m_allLines = 0;
    qint64 m_savedLines = 0;
    Counts m_pending;
    Counts m_saved;
    bool m_lost = false;
};

} // namespace ImportFields
