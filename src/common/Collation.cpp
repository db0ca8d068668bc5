#include "common/Collation.h"

#include <QLocale>

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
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

QByteArray collationName(const QLocale& locale)
{
    return locale.language() == QLocale::C ? QByteArrayLiteral("en_US")
                                           : locale.name().toLatin1();
}

UCollator* open(const QByteArray& name)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* made = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        // The root collation, as every language without its own reads names.
        status = U_ZERO_ERROR;
        made = ucol_open("", &status);
    }
    return U_SUCCESS(status) ? made : nullptr;
}

// A copy of a collator and its table for another thread, without a collator when none could be
// made.
Names copyOf(const Names& names)
{
    Names copy = names;
    if (names.collator) {
        UErrorCode status = U_ZERO_ERROR;
        copy.collator = ucol_clone(names.collator, &status);
        if (U_FAILURE(status)) {
            ucol_close(copy.collator);
            copy.collator = nullptr;
        }
    }
    return copy;
}

// The collator of a language and its table, for a thread of its own. Opening a collator and
// checking its table takes milliseconds, and a district's list is read on threads made for
// the reading: each language's is made once, and each thread is given a copy of it.
Names namesFor(const QByteArray& name)
{
    // Closed as the program ends; each thread's copy stands on its own.
    static struct Made {
        std::mutex guard;
        std::unordered_map<std::string, Names> languages;
        ~Made()
        {
            for (auto& [language, names] : languages)
                ucol_close(names.collator);
        }
    } made;
    const std::lock_guard<std::mutex> held(made.guard);
    auto [kept, isNew] = made.languages.try_emplace(name.toStdString());
    if (isNew) {
        kept->second.collator = open(name);
        makeTable(kept->second);
    }
    Names copy = copyOf(kept->second);
    if (kept->second.collator && !copy.collator)
        copy.collator = open(name);
    return copy;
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
    t_kept.names = namesFor(collationName(now));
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

// From this many texts on, an order is made from the collator's sort keys: each distinct
// text is weighed once (a district's surnames are shared by a hundred students each), and the
// keys compare as bytes, in the order the collator's comparisons give (equal keys for texts
// it holds equal), where a comparison of two names weighs both again.
constexpr size_t kKeyedFrom = 512;
// From this many distinct texts on, their keys are made on several threads, each with a
// collator of its own.
constexpr size_t kSharedFrom = 20000;
constexpr unsigned kMostThreads = 4;

// The sort keys of texts, each a range of one block of bytes, and the first eight bytes of
// each as one number, which settles most comparisons without looking at the block.
struct Keys {
    std::vector<unsigned char> bytes;
    std::vector<std::pair<quint32, quint32>> at; // offset, length
    std::vector<quint64> head;

    int compare(size_t a, size_t b) const
    {
        if (head[a] != head[b])
            return head[a] < head[b] ? -1 : 1;
        const auto [offsetA, sizeA] = at[a];
        const auto [offsetB, sizeB] = at[b];
        const int common =
            std::memcmp(bytes.data() + offsetA, bytes.data() + offsetB, std::min(sizeA, sizeB));
        return common != 0 ? common : int(sizeA > sizeB) - int(sizeA < sizeB);
    }

    void add(const uint8_t* key, quint32 length)
    {
        at.emplace_back(quint32(bytes.size()), length);
        quint64 first = 0;
        for (quint32 b = 0; b < 8; ++b)
            first = first << 8 | (b < length ? key[b] : 0);
        head.push_back(first);
        bytes.insert(bytes.end(), key, key + length);
    }

    void append(const Keys& more)
    {
        const auto offset = quint32(bytes.size());
        bytes.insert(bytes.end(), more.bytes.begin(), more.bytes.end());
        for (const auto& [from, length] : more.at)
            at.emplace_back(from + offset, length);
        head.insert(head.end(), more.head.begin(), more.head.end());
    }
};

void addKeys(UCollator* collator, const std::vector<QStringView>& texts, size_t from, size_t to,
             Keys& keys)
{
    keys.at.reserve(to - from);
    keys.head.reserve(to - from);
    keys.bytes.reserve((to - from) * 24);
    std::vector<uint8_t> key(64);
    for (size_t i = from; i < to; ++i) {
        const auto* units = reinterpret_cast<const UChar*>(texts[i].utf16());
        const auto size16 = int32_t(texts[i].size());
        int32_t size = ucol_getSortKey(collator, units, size16, key.data(), int32_t(key.size()));
        if (size > int32_t(key.size())) {
            key.resize(size_t(size));
            size = ucol_getSortKey(collator, units, size16, key.data(), int32_t(key.size()));
        }
        // The key ends in a zero byte, which orders nothing.
        keys.add(key.data(), quint32(std::max(size - 1, 0)));
    }
}

Keys keysOf(const Names& names, const std::vector<QStringView>& texts)
{
    Keys keys;
    const unsigned threads =
        texts.size() < kSharedFrom
            ? 1
            : std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
    if (threads == 1) {
        addKeys(names.collator, texts, 0, texts.size(), keys);
        return keys;
    }
    // A collator serves one thread at a time: each other thread weighs with a copy.
    std::vector<UCollator*> copies;
    for (unsigned t = 1; t < threads; ++t) {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* copy = ucol_clone(names.collator, &status);
        if (U_FAILURE(status) || !copy)
            break;
        copies.push_back(copy);
    }
    std::vector<Keys> parts(copies.size() + 1);
    const size_t share = (texts.size() + parts.size() - 1) / parts.size();
    const auto part = [&](size_t t) {
        const size_t from = std::min(texts.size(), t * share);
        addKeys(t == 0 ? names.collator : copies[t - 1], texts, from,
                std::min(texts.size(), from + share), parts[t]);
    };
    std::vector<std::thread> workers;
    for (size_t t = 1; t < parts.size(); ++t)
        workers.emplace_back(part, t);
    part(0);
    for (std::thread& worker : workers)
        worker.join();
    for (UCollator* copy : copies)
        ucol_close(copy);
    for (Keys& part : parts)
        keys.append(part);
    return keys;
}

struct ViewHash {
    size_t operator()(QStringView text) const { return qHash(text); }
};
} // namespace

namespace {
Ranks ranksWith(const Names* names, size_t count, const std::function<QStringView(size_t)>& textOf)
{
    std::vector<int> rankOf(count);
    // Each distinct text once, in the order first met.
    std::unordered_map<QStringView, int, ViewHash> seen;
    seen.reserve(std::min<size_t>(count, 1 << 16));
    std::vector<QStringView> distinct;
    for (size_t i = 0; i < count; ++i) {
        const QStringView text = textOf(i);
        const auto [at, added] = seen.try_emplace(text, int(distinct.size()));
        if (added)
            distinct.push_back(text);
        rankOf[i] = at->second;
    }
    std::vector<int> sorted(distinct.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::vector<int> rankOfDistinct(distinct.size());
    int rank = -1;
    if (!names->collator) {
        std::sort(sorted.begin(), sorted.end(),
                  [&](int a, int b) { return distinct[size_t(a)] < distinct[size_t(b)]; });
        for (size_t k = 0; k < sorted.size(); ++k) {
            if (k == 0 || distinct[size_t(sorted[k - 1])] != distinct[size_t(sorted[k])])
                ++rank;
            rankOfDistinct[size_t(sorted[k])] = rank;
        }
    } else {
        const Keys keys = keysOf(*names, distinct);
        std::sort(sorted.begin(), sorted.end(),
                  [&](int a, int b) { return keys.compare(size_t(a), size_t(b)) < 0; });
        for (size_t k = 0; k < sorted.size(); ++k) {
            if (k == 0 || keys.compare(size_t(sorted[k - 1]), size_t(sorted[k])) != 0)
                ++rank;
            rankOfDistinct[size_t(sorted[k])] = rank;
        }
    }
    for (int& r : rankOf)
        r = rankOfDistinct[size_t(r)];
    return {std::move(rankOf), rank + 1};
}
} // namespace

Ranks ranks(size_t count, const std::function<QStringView(size_t)>& textOf)
{
    return ranksWith(current(), count, textOf);
}

std::vector<int> byRank(const std::vector<int>& rankOf, int distinctRanks, Qt::SortOrder direction)
{
    // A counting sort: rows of one rank keep their order.
    std::vector<int> starts(size_t(distinctRanks) + 1, 0);
    for (const int r : rankOf)
        ++starts[size_t(direction == Qt::AscendingOrder ? r : distinctRanks - 1 - r) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<int> rows(rankOf.size());
    for (size_t i = 0; i < rankOf.size(); ++i) {
        const int r = rankOf[i];
        rows[size_t(
            starts[size_t(direction == Qt::AscendingOrder ? r : distinctRanks - 1 - r)]++)] =
            int(i);
    }
    return rows;
}

std::vector<int> order(size_t count, const std::function<QStringView(size_t)>& textOf,
                       const std::function<bool(size_t)>& missing, Qt::SortOrder direction)
{
    const auto rank = [&missing](size_t i) { return missing && missing(i) ? 0 : 1; };
    if (count < kKeyedFrom) {
        const int towards = direction == Qt::AscendingOrder ? 1 : -1;
        const Comparer compare;
        return stableOrder(count, [&](int a, int b) {
            int sign = rank(size_t(a)) - rank(size_t(b));
            if (sign == 0)
                sign = compare(textOf(size_t(a)), textOf(size_t(b)));
            return sign * towards < 0;
        });
    }
    Ranks made = ranks(count, textOf);
    std::vector<int>& rankOf = made.of;
    int distinct = made.places;
    if (missing) {
        // A missing text before every other: its own rank below the texts' ranks.
        for (size_t i = 0; i < count; ++i)
            rankOf[i] = missing(i) ? 0 : rankOf[i] + 1;
        ++distinct;
    }
    return byRank(rankOf, distinct, direction);
}

std::vector<int> order(const std::vector<QString>& texts, Qt::SortOrder direction)
{
    return order(
        texts.size(), [&texts](size_t i) { return QStringView(texts[i]); }, {}, direction);
}

std::vector<int> order(const std::vector<QString>& texts, const std::vector<QString>& then)
{
    if (texts.size() >= kKeyedFrom && then.size() == texts.size()) {
        // By the second texts, then by the first, each sort keeping the order of rows it
        // holds equal: by the first, then the second, rows equal in both in their order.
        // A missing text before every other: its own place below the texts' places.
        const auto ranked = [](const Names* names, const std::vector<QString>& column) {
            Ranks made = ranksWith(names, column.size(),
                                   [&column](size_t i) { return QStringView(column[i]); });
            for (size_t i = 0; i < column.size(); ++i)
                made.of[i] = column[i].isNull() ? 0 : made.of[i] + 1;
            ++made.places;
            return made;
        };
        // A district's two columns are ranked at once, the second with a copy of the collator.
        const Names* names = current();
        Names copy = texts.size() >= kSharedFrom ? copyOf(*names) : Names{};
        Ranks second;
        std::thread other;
        if (copy.collator)
            other = std::thread([&] { second = ranked(&copy, then); });
        else
            second = ranked(names, then);
        const Ranks first = ranked(names, texts);
        if (other.joinable()) {
            other.join();
            ucol_close(copy.collator);
        }
        const std::vector<int> byThen = byRank(second.of, second.places);
        std::vector<int> firstByThen(byThen.size());
        for (size_t k = 0; k < byThen.size(); ++k)
            firstByThen[k] = first.of[size_t(byThen[k])];
        std::vector<int> rows = byRank(firstByThen, first.places);
        for (int& row : rows)
            row = byThen[size_t(row)];
        return rows;
    }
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
