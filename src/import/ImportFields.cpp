/*
 * Turns the cells of an import line into values fit to store, and writes the changed figures of an
 * account. A fixed table gives each student field its rule; the mapping list is resolved against
 * it into column numbers, and each cell then passes through the rule of its field. Figures are
 * compared with what the account holds, so only real differences reach the store, each with its
 * old value and history code. The remaining functions only build texts: two log lines and the
 * question about a duplicate ID.
 */
#include "import/ImportFields.h"

#include "accounts/ChangeAccount.h"
#include "common/Money.h"
#include "common/SortableListbox.h"
#include "import/Import.h"
#include "store/KVB.h"
#include "store/Records.h"
#include "store/RowValues.h"

namespace ImportFields {

// A field's place here is also its index in the array columns() returns, so the order must agree
// with anything that indexes by position. The ID row has neither a phrase nor a property; code
// walking the table must expect the nulls.
const std::array<Field, kCount> kFields = {{
    {"ID", nullptr, nullptr, Rule::Key, false},
    {"First", "Importing First Name", &App::First, Rule::Text, false},
    {"Last", "Importing Last Name", &App::Last, Rule::Text, false},
    {"Status", "Importing Status Information", &App::Status, Rule::Status, false},
    {"Teacher", "Importing Teachers", &App::Teacher, Rule::Text, false},
    {"Track", "Importing Tracks", &App::Track, Rule::Track, false},
    {"Address", "Importing Addresses", &App::Address, Rule::Text, false},
    {"City", "Importing City Fields", &App::City, Rule::Text, false},
    {"St", "Importing State fields", &App::ST, Rule::Text, false},
    {"Zip", "Importing Zip Codes", &App::Zip, Rule::Text, false},
    {"Phone", "Importing Phone Numbers", &App::Phone, Rule::Text, false},
    {"Balance", "balance", &App::Balance, Rule::Money, true},
    {"Last_Deposit", "last deposit", &App::Last_Deposit, Rule::Money, true},
    {"Last_Deposit_Date", "Last Deposit Date", &App::Last_Deposit_Date, Rule::Text, true},
    {"Last_Transaction_Date", "Last Transaction Date", &App::Last_Transaction_Date, Rule::Text,
     true},
    {"Deposit_Total", "Deposit Total", &App::Deposit_Total, Rule::Money, true},
    {"Lunches", "Lunches", &App::Lunches, Rule::Count, true},
    {"Milks", "Milk", &App::Milks, Rule::Count, true},
    {"Breakfasts", "Breakfast", &App::Breakfasts, Rule::Count, true},
    {"Snacks", "Snack", &App::Snacks, Rule::Count, true},
    {"Ala_Carte", "Ala Carte", &App::Ala_Carte, Rule::Money, true},
    {"Email", "Importing Emails", &App::email, Rule::Text, false},
    {"PIN", "Importing PIN", &App::PIN, Rule::Text, false},
}};

QString nameOf(const Field& field)
{
    return QString::fromLatin1(field.name);
}

// Ignores case and returns null for an empty or unknown name. The pointer leads into kFields
// itself, which is what lets columns() turn it into an index.
const Field* named(const QString& name)
{
    for (const Field& field : kFields) {
        if (name.compare(QLatin1String(field.name), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// Column numbers count from 1, so 0 can mean "not mapped". With rows "Last", empty, "ID" the
// result is Last 1, ID 3 and 0 elsewhere. If two rows name the same field, the later row wins.
std::array<qint64, kCount> columns(const SortableListbox& mapping)
{
    std::array<qint64, kCount> column{};
    for (qint64 row = 0; row < mapping.ListCount(); ++row) {
        if (const Field* field = named(mapping.Cell(row, 1)))
            column[indexOf(field)] = row + 1;
    }
    return column;
}

std::optional<QString> accountID(const QString& text)
{
    if (!Records::isWholeNumber(text))
        return std::nullopt;
    // Digits without a leading 0 that no qint64 overflows are written as they stand, shared
    // rather than made again (a file of a district writes most of its IDs so).
    if (text.size() <= 18 && text.front() != QLatin1Char('0'))
        return text;
    // Reached with a leading 0 or more than 18 digits. "0042" becomes "42", so both spellings lead
    // to one account; "0" is refused, as is a number too large for qint64, which leaves ok false.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return QString::number(id);
}

namespace {
// Whether a text is an amount in the form it is stored in: digits without a leading 0 (but
// for "0" itself), a point and two decimals, a minus before anything but zero. A file of a
// district writes most of its amounts so.
bool inStoredForm(QStringView text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView number = negative ? text.sliced(1) : text;
    // The point must stand third from the end: "-12.50" leaves "12.50", size 5, point at 2. A text
    // too short gives a value below 1 and is refused before number[point] is read. "0.50" passes,
    // "00.50" does not.
    const qsizetype point = number.size() - 3;
    // At most twelve digits before the point, far inside what an amount may hold.
    if (point < 1 || point > 12 || number[point] != QLatin1Char('.') ||
        (number[0] == QLatin1Char('0') && point > 1))
        return false;
    // Stays true while all digits seen are 0, so that "-0.00" is not taken as stored form and goes
    // through Money::parse instead.
    bool zero = true;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const char16_t c = number[i].unicode();
        if (i == point)
            continue;
        if (c < u'0' || c > u'9')
            return false;
        zero = zero && c == u'0';
    }
    return !(negative && zero);
}
} // namespace

// A text already in stored form skips parsing; others are read as cents and written anew, so equal
// amounts end up spelled alike. No value means the text could not be read as an amount.
std::optional<QString> amount(const QString& text)
{
    if (inStoredForm(text))
        return text;
    if (const std::optional<Money::Cents> cents = Money::parse(text))
        return Money::fixedText(*cents);
    return std::nullopt;
}

std::optional<QString> wholeNumber(const QString& text, bool negativeAllowed)
{
    // A number already in plain decimal is its own form.
    if (const std::optional<qint64> plain = RowValues::plainWhole(text);
        plain && (negativeAllowed || *plain >= 0))
        return text;
    const QString digits = text.trimmed();
    const bool negative = negativeAllowed && digits.startsWith(QLatin1Char('-'));
    // The minus is cut off for the digit test only; toLongLong below reads the sign itself. With
    // negatives allowed, " -007 " becomes "-7".
    if (!Records::isWholeNumber(negative ? digits.mid(1) : digits))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(value);
}

// Only Money and Count can fail, and only then is why written, if the caller passed one. A Key
// cell comes back as it stands: checking it as an account number is left to accountID().
std::optional<QString> valueOf(const Field& field, const QString& cell, const Import& window,
                               QString* why)
{
    switch (field.rule) {
    case Rule::Key:
    case Rule::Text:
        return cell;
    case Rule::Status:
        return window.statusCode(cell);
    case Rule::Track:
        return Import::trackNumber(cell);
    case Rule::Money:
        if (std::optional<QString> money = amount(cell))
            return money;
        if (why)
            *why = QStringLiteral("an amount");
        return std::nullopt;
    case Rule::Count:
        if (std::optional<QString> whole = wholeNumber(cell, false))
            return whole;
        if (why)
            *why = QStringLiteral("a count");
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {
// Like an untouched field of Edit Account, the figure the account holds is no change.
bool sameFigure(const FigureCell& figure, const QString& stored)
{
    const QString& now = figure.value;
    // The same text is the same figure, without reading it as one.
    if (stored == now)
        return true;
    // Comparing numbers keeps a mere difference of spelling from becoming a change: a stored count
    // "007" equals "7". toLongLong gives 0 for text it cannot read, so an empty stored count
    // equals "0". Other rules need the exact text.
    return figure.rule == Rule::Money   ? Money::toCents(stored) == Money::toCents(now)
           : figure.rule == Rule::Count ? stored.toLongLong() == now.toLongLong()
                                        : stored == now;
}
} // namespace

// Compares against an account already loaded and writes nothing; an empty result means that no
// figure differs.
std::vector<KVB::FigureChange> figureChanges(const KVB::StoredAccount& account,
                                             const std::vector<FigureCell>& figures)
{
    std::vector<KVB::FigureChange> changes;
    for (const FigureCell& figure : figures) {
        const QString stored = account.text(figure.property);
        if (!sameFigure(figure, stored))
            changes.push_back({figure.property, stored, figure.value,
                               ChangeAccount::historyCode(figure.property)});
    }
    return changes;
}

bool writeFigures(KVB& store, const QString& id, const std::vector<FigureCell>& figures)
{
    // Only the columns compared: a run over a whole district reads this for every line that
    // maps a figure.
    QStringList columns;
    for (const FigureCell& figure : figures)
        columns << figure.column;
    // A successful read may still find no student, so both results are tested; either way nothing
    // is written.
    bool found = false;
    const std::optional<QStringList> row = store.ReadStudentTexts(id, columns, nullptr, &found);
    if (!row || !found) {
        store.CheckError(QStringLiteral("SaveOpenRecord"), 1);
        return false;
    }
    return writeFigures(store, id, figures, columns, *row);
}

// For a caller that has already read the row. The texts in stored must follow the order of
// columns, which may hold more than the figures need.
bool writeFigures(KVB& store, const QString& id, const std::vector<FigureCell>& figures,
                  const QStringList& columns, const QStringList& stored)
{
    std::vector<KVB::FigureChange> changes;
    for (const FigureCell& figure : figures) {
        // A figure whose column was not read refuses the whole write, before anything is saved,
        // rather than saving some figures and dropping others.
        const qsizetype at = columns.indexOf(figure.column);
        if (at < 0 || at >= stored.size())
            return false;
        if (!sameFigure(figure, stored[at]))
            changes.push_back({figure.property, stored[at], figure.value,
                               ChangeAccount::historyCode(figure.property)});
    }
    // Nothing to change counts as success and leaves the store untouched.
    if (changes.empty())
        return true;
    // A history row names its account by number only: the name is not asked for.
    return store.SaveOpenRecord(id, QString(), changes, nullptr) == KVB::FiguresSaved::Saved;
}

QString unfitLine(qint64 line, qsizetype cells, qsizetype columns)
{
    return QStringLiteral("Line ") + QString::number(line) + QStringLiteral(": ") +
           QString::number(cells) + QStringLiteral(" cells where the first line has ") +
           QString::number(columns) + QStringLiteral("; the line was passed over.");
}

QString keptFigures(const QString& id, const QStringList& fields)
{
    return QStringLiteral("Record: ") + id + QLatin1Char(' ') + fields.join(QStringLiteral(", ")) +
           QStringLiteral(" not replaced: a replaced record keeps its balance, counters and "
                          "dates; the Import Wizard's CHANGE writes them, each with a history "
                          "row.");
}

// The stored name comes before the imported one, and last before first in each pair. All five
// parameters are QStrings, so a swapped pair compiles and shows the user the wrong record.
Prompt::Question duplicateQuestion(const QString& id, const QString& storedLast,
                                   const QString& storedFirst, const QString& last,
                                   const QString& first)
{
    const QString cr(QChar(13));
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.message = QStringLiteral("A record with an ID you are trying to import already exists. "
                               "What would you like to do?") +
                cr + cr + QStringLiteral("Record ID: ") + id;
    q.explanation = QStringLiteral("EXISTING DATABASE RECORD: ") + cr + storedLast +
                    QStringLiteral(", ") + storedFirst + cr + cr +
                    QStringLiteral("RECORD YOU ARE IMPORTING: ") + cr + last +
                    QStringLiteral(", ") + first;
    q.defaultCaption = QStringLiteral("Replace Original Record");
    q.alternateCaption = QStringLiteral("Keep Original Record");
    q.cancelCaption = QStringLiteral("Abort");
    return q;
}

} // namespace ImportFields
