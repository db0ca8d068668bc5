// The table text restore: the first byte chooses the table, the rest is the file. Each input
// is restored into an emptied table, which is emptied again after, so no earlier input's rows
// are kept aside before the next.

#include "FuzzProgram.h"

#include "app/App.h"
#include "store/KVB.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzProgram::start(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const tables[] = {"Students", "Families", "History",  "Prefs",
                                         "Message",  "Meal",     "Summaries"};
    const QString table = QString::fromLatin1(tables[data[0] % std::size(tables)]);
    KVB& store = *App().RDB;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    store.RestoreTableText(table, QStringLiteral("fuzz.txt"), bytes, true);
    store.RBData->execute(QStringLiteral("DELETE FROM ") + table);
    return 0;
}
