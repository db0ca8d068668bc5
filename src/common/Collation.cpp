#include "common/Collation.h"

#include <QCollator>
#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

namespace Collation {

namespace {

// A collator is not shared between threads, and is made again when the default locale
// changes.
struct ThreadCollator {
    QLocale locale = QLocale::c();
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    bool made = false;
};

// UTF-8 text from the engine as UTF-16 in a buffer kept for the next comparison: names are
// short and mostly ASCII, and a comparison must not cost an allocation.
QStringView widened(const char* bytes, int size, QString& buffer)
{
    buffer.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(buffer.data());
    for (int i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            buffer = QString::fromUtf8(bytes, size);
            return buffer;
        }
        out[i] = c;
    }
    return QStringView(buffer.constData(), size);
}

int compareUtf8(void*, int sizeA, const void* a, int sizeB, const void* b)
{
    thread_local QString first;
    thread_local QString second;
    return names().compare(widened(static_cast<const char*>(a), sizeA, first),
                           widened(static_cast<const char*>(b), sizeB, second));
}

} // namespace

const QCollator& names()
{
    thread_local ThreadCollator kept;
    const QLocale current;
    if (!kept.made || current != kept.locale) {
        kept.locale = current;
        kept.collator = QCollator(current.language() == QLocale::C
                                      ? QLocale(QLocale::English, QLocale::UnitedStates)
                                      : current);
        kept.made = true;
    }
    return kept.collator;
}

int compare(QStringView a, QStringView b)
{
    return names().compare(a, b);
}

std::vector<int> order(const std::vector<QString>& texts, Qt::SortOrder direction)
{
    const QCollator& collator = names();
    std::vector<int> rows(texts.size());
    std::iota(rows.begin(), rows.end(), 0);
    const auto before = [&](int a, int b) {
        const int sign = collator.compare(texts[size_t(a)], texts[size_t(b)]);
        return direction == Qt::AscendingOrder ? sign < 0 : sign > 0;
    };
    // A list read in that order already is not sorted again.
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
    return rows;
}

QString sql(QStringView column)
{
    return column.toString() + QStringLiteral(" COLLATE NAMES");
}

bool registerCollation(sqlite3* db)
{
    return sqlite3_create_collation_v2(db, "NAMES", SQLITE_UTF8, nullptr, &compareUtf8,
                                       nullptr) == SQLITE_OK;
}

} // namespace Collation
