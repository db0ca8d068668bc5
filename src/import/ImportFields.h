#pragma once

// What the older import window's two runs share: the student fields a file column can be
// mapped to and what a cell becomes in each, and the account ID a line names (which the Import
// Wizard's run reads the same way).

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "app/App.h"
#include "common/Prompt.h"
#include "store/KVB.h"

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

// A money cell to the cent in its stored form, or nothing.
std::optional<QString> amount(const QString& text);
// A whole number as a file writes it (blanks around it allowed, a minus only when
// `negativeAllowed`), in plain decimal form, or nothing.
std::optional<QString> wholeNumber(const QString& text, bool negativeAllowed);

// What a cell becomes in its field: the status code, the track number, an amount to the cent,
// a whole count, or the text; nullopt for an amount or a count that is none, with `why` the
// word that says so ("an amount", "a count").
std::optional<QString> valueOf(const Field& field, const QString& cell, const Import& window,
                               QString* why);

// A balance, counter or date that a line writes into a stored account.
struct FigureCell {
    QString App::*property;
    QString column; // of the Students table
    Rule rule;      // Money, Count, or Text for a date
    QString value;  // as it is written
};
// Writes the figures that differ from what the account holds as Edit Account writes a
// changed figure: each with its history row, all or none. No prompt commits a run's open
// writes meanwhile, so a failure undoes the line whole. False when they were not written.
bool writeFigures(KVB& store, const QString& id, const std::vector<FigureCell>& figures);
// The same, with the account's `columns` (those of the figures) already read as `stored`.
bool writeFigures(KVB& store, const QString& id, const std::vector<FigureCell>& figures,
                  const QStringList& columns, const QStringList& stored);
// The figures of a line that differ from what the account holds, as Edit Account tells a
// changed figure (the same amount to the cent, or count, in another form is none), each with
// the code of its history row.
std::vector<KVB::FigureChange> figureChanges(const KVB::StoredAccount& account,
                                             const std::vector<FigureCell>& figures);

// The log line of a file line passed over because it holds more cells than the file's first
// line (a tab too many, or a quoted cell left open): its cells would land in the wrong fields.
QString unfitLine(qint64 line, qsizetype cells, qsizetype columns);

// The log line of a replaced account whose balance, counters or dates (these mapped fields)
// the line held: they are kept, and where they are written instead.
QString keptFigures(const QString& id, const QStringList& fields);

// The question asked when a line's ID is a stored account's: replace it, keep it, or stop.
Prompt::Question duplicateQuestion(const QString& id, const QString& storedLast,
                                   const QString& storedFirst, const QString& last,
                                   const QString& first);

} // namespace ImportFields
