#include "common/Collation.h"

#include <QLocale>

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <type_traits>
#include <vector>

namespace Collation {

namespace {

// The printable ASCII characters, of which most names are made: compared through a table of
// their weights, as the collator weighs them, where the language's collation allows (each
// a single weight, no contraction such as Danish "aa", no case-first or shifted punctuation),
// which a check against the collator itself confirms when the table is made.
constexpr char16_t kFirstAscii = 0x20;
constexpr char16_t kPastAscii = 0x7F;

// The collator of one language, and its table for plain text.
struct Names {
    UCollator* collator = nullptr;
    bool fast = false;
    qint32 primary[kPastAscii] = {};
    qint32 tertiary[kPastAscii] = {};
};

template <class Unit> bool plainText(const Unit* text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(text[i]));
        if (c < kFirstAscii || c >= kPastAscii)
            return false;
    }
    return true;
}

// Primary weights first, letter by letter, the shorter text before a longer one that begins
// with it; then the tertiary weights (the letters' case) in the same way.
template <class Unit>
int compareByTable(const Names& names, const Unit* a, qsizetype sizeA, const Unit* b,
                   qsizetype sizeB)
{
    const qsizetype common = std::min(sizeA, sizeB);
    for (const qint32* weights : {names.primary, names.tertiary}) {
        for (qsizetype i = 0; i < common; ++i) {
            const qint32 x = weights[static_cast<unsigned char>(a[i])];
            const qint32 y = weights[static_cast<unsigned char>(b[i])];
            if (x != y)
                return x < y ? -1 : 1;
        }
        if (sizeA != sizeB)
            return sizeA < sizeB ? -1 : 1;
    }
    return 0;
}

int sign(UCollationResult result)
{
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

int compareByCollator(const Names& names, QStringView a, QStringView b)
{
    return sign(ucol_strcoll(names.collator, reinterpret_cast<const UChar*>(a.utf16()),
                             int32_t(a.size()), reinterpret_cast<const UChar*>(b.utf16()),
                             int32_t(b.size())));
}

bool tableAllowed(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto is = [&](UColAttribute attribute, UColAttributeValue value) {
        return ucol_getAttribute(collator, attribute, &status) == value && U_SUCCESS(status);
    };
    if (!is(UCOL_STRENGTH, UCOL_TERTIARY) || !is(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE) ||
        !is(UCOL_CASE_FIRST, UCOL_OFF) || !is(UCOL_CASE_LEVEL, UCOL_OFF) ||
        !is(UCOL_NUMERIC_COLLATION, UCOL_OFF))
        return false;
    // No contraction may begin with a plain character.
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, false, &status);
    bool allowed = U_SUCCESS(status);
    UChar text[32];
    for (int32_t i = 0; allowed && i < uset_getItemCount(contractions); ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        const int32_t length =
            uset_getItem(contractions, i, &start, &end, text, int32_t(std::size(text)), &status);
        const UChar32 first = length > 0 ? text[0] : start;
        allowed = U_SUCCESS(status) && !(first >= kFirstAscii && first < kPastAscii);
    }
    uset_close(contractions);
    return allowed;
}

// The table of the collator's weights for the plain characters, kept only when it orders
// every pair of them, and a set of short texts, as the collator does.
void makeTable(Names& names)
{
    names.fast = false;
    if (!names.collator || !tableAllowed(names.collator))
        return;
    for (char16_t c = kFirstAscii; c < kPastAscii; ++c) {
        UErrorCode status = U_ZERO_ERROR;
        const UChar unit = c;
        UCollationElements* elements = ucol_openElements(names.collator, &unit, 1, &status);
        const int32_t first = ucol_next(elements, &status);
        const int32_t second = ucol_next(elements, &status);
        ucol_closeElements(elements);
        if (U_FAILURE(status) || first == UCOL_NULLORDER || second != UCOL_NULLORDER ||
            ucol_primaryOrder(first) == 0)
            return;
        names.primary[c] = ucol_primaryOrder(first);
        names.tertiary[c] = ucol_tertiaryOrder(first);
    }
    std::vector<QString> texts;
    for (char16_t c = kFirstAscii; c < kPastAscii; ++c)
        texts.push_back(QString(QChar(c)));
    for (const char* text :
         {"Aa",     "aA",    "a a",    "a-a",    "ab",    "a",   "A",   "Ab",  "de la",   "Dela",
          "O'Neil", "Oneil", "o'neil", "Mc Kay", "McKay", "Lee", "lee", "LEE", "Lee, Bo", "Lee,Bo",
          "Lees",   "1",     "10",     "9",      "I",     "i",   "Ii",  "iI"})
        texts.push_back(QString::fromLatin1(text));
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            if (compareByTable(names, a.utf16(), a.size(), b.utf16(), b.size()) !=
                compareByCollator(names, a, b))
                return;
        }
    }
    names.fast = true;
}

// A collator is not shared between threads, and is made again when the default locale
// changes.
struct ThreadCollator {
    QLocale locale = QLocale::c();
    Names names;
    ThreadCollator() = default;
    ThreadCollator(const ThreadCollator&) = delete;
    ThreadCollator& operator=(const ThreadCollator&) = delete;
    ~ThreadCollator()
    {
        if (names.collator)
            ucol_close(names.collator);
    }
};

thread_local ThreadCollator t_kept;
// The calling thread's own locale, when it has one.
thread_local std::optional<QLocale> t_own;
// The same, for the engine's comparisons: a plain pointer costs no check of its own.
thread_local const Names* t_statement = nullptr;

UCollator* open(const QLocale& locale)
{
    const QByteArray name =
        locale.language() == QLocale::C ? QByteArrayLiteral("en_US") : locale.name().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* made = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        // The root collation, as every language without its own reads names.
        status = U_ZERO_ERROR;
        made = ucol_open("", &status);
    }
    return U_SUCCESS(status) ? made : nullptr;
}

const Names* current()
{
    follow();
    return &t_kept.names;
}

int compareWith(const void* kept, QStringView a, QStringView b)
{
    const auto* names = static_cast<const Names*>(kept);
    if (!names || !names->collator)
        return a.compare(b);
    if (names->fast && plainText(a.utf16(), a.size()) && plainText(b.utf16(), b.size()))
        return compareByTable(*names, a.utf16(), a.size(), b.utf16(), b.size());
    return compareByCollator(*names, a, b);
}

// The engine's UTF-8 text compared as it stands, with the collator the statement began with.
int compareUtf8(void*, int sizeA, const void* a, int sizeB, const void* b)
{
    const auto* x = static_cast<const char*>(a);
    const auto* y = static_cast<const char*>(b);
    // Equal bytes are equal names: a list of many students of one last name compares them
    // often.
    const int common = std::min(sizeA, sizeB);
    if (sizeA == sizeB && (common == 0 || std::memcmp(a, b, size_t(common)) == 0))
        return 0;
    const Names* names = t_statement ? t_statement : current();
    if (!names->collator) {
        const int bytes = common > 0 ? std::memcmp(a, b, size_t(common)) : 0;
        return bytes != 0 ? bytes : sizeA - sizeB;
    }
    if (names->fast && plainText(x, sizeA) && plainText(y, sizeB))
        return compareByTable(*names, x, sizeA, y, sizeB);
    UErrorCode status = U_ZERO_ERROR;
    return sign(ucol_strcollUTF8(names->collator, x, sizeA, y, sizeB, &status));
}

} // namespace

void follow()
{
    const QLocale now = t_own ? *t_own : QLocale();
    if (t_kept.names.collator && now == t_kept.locale)
        return;
    if (t_kept.names.collator)
        ucol_close(t_kept.names.collator);
    t_kept.names.collator = open(now);
    makeTable(t_kept.names);
    t_kept.locale = now;
    t_statement = &t_kept.names;
}

void followOnThisThread(const QLocale& locale)
{
    t_own = locale;
    follow();
}

Comparer::Comparer() : m_collator(current()) {}

int Comparer::operator()(QStringView a, QStringView b) const
{
    return compareWith(m_collator, a, b);
}

int compare(QStringView a, QStringView b)
{
    return compareWith(current(), a, b);
}

namespace {
// Rows 0 to count - 1 in the order `before` gives, rows it holds equal in their own order. A
// list read in that order already is not sorted again.
template <class Before> std::vector<int> stableOrder(size_t count, const Before& before)
{
    std::vector<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
    return rows;
}
} // namespace

std::vector<int> order(const std::vector<QString>& texts, Qt::SortOrder direction)
{
    const Comparer names;
    return stableOrder(texts.size(), [&](int a, int b) {
        const int sign = names(texts[size_t(a)], texts[size_t(b)]);
        return direction == Qt::AscendingOrder ? sign < 0 : sign > 0;
    });
}

std::vector<int> order(const std::vector<QString>& texts, const std::vector<QString>& then)
{
    const Comparer names;
    const auto compare = [&names](const QString& a, const QString& b) {
        if (a.isNull() || b.isNull())
            return int(b.isNull()) - int(a.isNull());
        return names(a, b);
    };
    return stableOrder(texts.size(), [&](int a, int b) {
        const int first = compare(texts[size_t(a)], texts[size_t(b)]);
        return first != 0 ? first < 0 : compare(then[size_t(a)], then[size_t(b)]) < 0;
    });
}

bool registerCollation(sqlite3* db)
{
    return sqlite3_create_collation_v2(db, "NAMES", SQLITE_UTF8, nullptr, &compareUtf8, nullptr) ==
           SQLITE_OK;
}

} // namespace Collation
