#pragma once

// What a run leaves behind, as text that a test compares with the expected file kept beside
// the tests: every row of the tables it writes, each value with its storage class, so that a
// value stored in another form (a number as text, an empty text for NULL, a real a bit off)
// shows as a change.

#include <QByteArray>
#include <QString>
#include <QStringList>

class DbConnection;

namespace StoredState {

// Every row of a table in record order, one line each: the rowid, then each column as SQL
// quotes it ('text', 12, NULL), reals to 17 digits. `condition` keeps only some rows.
QString table(DbConnection& db, const QString& name, const QString& condition = {});
// Several tables, each headed by its name.
QString tables(DbConnection& db, const QStringList& names);
// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// Compares the bytes with the expected file tests/<path> (a path below the tests folder, for
// example "import/golden/change-data.txt"). With PLATEWELL_WRITE_GOLDEN set in the
// environment the expected file is written from the bytes first.
void expectGolden(const QByteArray& bytes, const QString& path);
inline void expectGolden(const QString& text, const QString& path)
{
    expectGolden(text.toUtf8(), path);
}

} // namespace StoredState
