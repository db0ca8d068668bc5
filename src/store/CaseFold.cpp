#include "store/CaseFold.h"

#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>

namespace CaseFold {

namespace {

void casefold(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    if (!bytes) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // A search runs this over every name of the school: plain ASCII, the common case, needs
    // no conversion to fold.
    const bool ascii = std::all_of(bytes, bytes + size,
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const QByteArray folded =
        ascii ? QByteArray(bytes, size).toLower() : fold(QString::fromUtf8(bytes, size)).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

QString fold(QStringView text)
{
    // Composed first, so that an "I" with a combining dot is the one letter İ.
    QString folded = text.toString().normalized(QString::NormalizationForm_C);
    // The Turkish dotted capital and dotless small i are the same letter as I and i for a
    // search, in every language: a Turkish name is typed on other machines too.
    folded.replace(QChar(0x130), QLatin1Char('i')).replace(QChar(0x131), QLatin1Char('i'));
    // A spreadsheet or a word processor writes the apostrophe of O'Brien as a typographic one
    // (or a letter apostrophe): the one on the keyboard finds it.
    for (const char16_t apostrophe : {u'\u2018', u'\u2019', u'\u02BC'})
        folded.replace(QChar(apostrophe), QLatin1Char('\''));
    // Full folding: upper case spreads a letter into those it stands for ("ß" into "SS", "ﬁ"
    // into "FI"), which lower case then folds; the simple folding first takes "ẞ" to "ß".
    return folded.toCaseFolded().toUpper().toLower().normalized(QString::NormalizationForm_C);
}

bool registerFunction(sqlite3* db)
{
    // Deterministic: a folded bound pattern is worked out once per statement, not per row.
    return sqlite3_create_function_v2(db, "casefold", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, &casefold, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString like(QAnyStringView column, Pattern pattern)
{
    QString test =
        QStringLiteral("casefold(") + column.toString() + QStringLiteral(") LIKE casefold(?)");
    if (pattern == Pattern::Escaped)
        test += QStringLiteral(" ESCAPE '\\'");
    return test;
}

} // namespace CaseFold
