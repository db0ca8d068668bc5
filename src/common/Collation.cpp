#include "common/Collation.h"

#include <QLocale>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace Collation {

namespace {

// A collator is not shared between threads, and is made again when the default locale
// changes.
struct ThreadCollator {
    QLocale locale = QLocale::c();
    UCollator* collator = nullptr;
    ThreadCollator() = default;
    ThreadCollator(const ThreadCollator&) = delete;
    ThreadCollator& operator=(const ThreadCollator&) = delete;
    ~ThreadCollator()
    {
        if (collator)
            ucol_close(collator);
    }
};

thread_local ThreadCollator t_kept;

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

const UCollator* current()
{
    follow();
    return t_kept.collator;
}

int sign(UCollationResult result)
{
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

int compareWith(const void* collator, QStringView a, QStringView b)
{
    if (!collator)
        return a.compare(b);
    return sign(ucol_strcoll(static_cast<const UCollator*>(collator),
                             reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                             reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size())));
}

// The engine's UTF-8 text compared as it stands, with the collator the statement began with.
int compareUtf8(void*, int sizeA, const void* a, int sizeB, const void* b)
{
    const UCollator* collator = t_kept.collator ? t_kept.collator : current();
    if (!collator) {
        const int common = std::min(sizeA, sizeB);
        const int bytes = common > 0 ? std::memcmp(a, b, size_t(common)) : 0;
        return bytes != 0 ? bytes : sizeA - sizeB;
    }
    UErrorCode status = U_ZERO_ERROR;
    return sign(ucol_strcollUTF8(collator, static_cast<const char*>(a), sizeA,
                                 static_cast<const char*>(b), sizeB, &status));
}

} // namespace

void follow()
{
    const QLocale now;
    if (t_kept.collator && now == t_kept.locale)
        return;
    if (t_kept.collator)
        ucol_close(t_kept.collator);
    t_kept.collator = open(now);
    t_kept.locale = now;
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

std::vector<int> order(const std::vector<QString>& texts, Qt::SortOrder direction)
{
    const Comparer names;
    std::vector<int> rows(texts.size());
    std::iota(rows.begin(), rows.end(), 0);
    const auto before = [&](int a, int b) {
        const int sign = names(texts[size_t(a)], texts[size_t(b)]);
        return direction == Qt::AscendingOrder ? sign < 0 : sign > 0;
    };
    // A list read in that order already is not sorted again.
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
    return rows;
}

bool registerCollation(sqlite3* db)
{
    return sqlite3_create_collation_v2(db, "NAMES", SQLITE_UTF8, nullptr, &compareUtf8,
                                       nullptr) == SQLITE_OK;
}

} // namespace Collation
