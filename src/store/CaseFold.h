#pragma once

// Matching that ignores case for every letter, not only ASCII: every SQLite connection of the
// program and of the server has the SQL function casefold(text), which folds the case of each
// letter the same way, so "ång" finds "Ångström" as "ang" finds "Angstrom".

#include <QString>
#include <QAnyStringView>
#include <QStringView>

struct sqlite3;

namespace CaseFold {

// The text with the case of every letter fully folded ("ß" as "ss"; the Turkish ı and İ as i,
// in every language) and its accents in their composed form (NFC): the one folding that the
// SQL function and any search text share, so "YILMAZ" finds "Yılmaz", "strasse" finds
// "Straße", "ZOË" typed with one key finds "Zoë" stored as "e" and a combining diaeresis, and
// "O'B" finds "O’Brien" written with a typographic apostrophe.
QString fold(QStringView text);

// Adds casefold(text) to a connection: NULL stays NULL, any other value is folded as text.
// False when the engine could not add it.
bool registerFunction(sqlite3* db);

// Whether the search pattern keeps LIKE's "\" escape (a prefix made by KVB::LikePrefix) or is
// taken as the user typed it, with its wildcards.
enum class Pattern { Escaped, AsTyped };

// A LIKE test of a column against one bound pattern, both folded:
// "casefold(Last) LIKE casefold(?) ESCAPE '\'".
QString like(QAnyStringView column, Pattern pattern = Pattern::Escaped);

} // namespace CaseFold
