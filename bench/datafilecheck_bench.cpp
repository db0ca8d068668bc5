// The start-up's look at the generated data file (50,000 students, 1,000,000 history rows):
// its header, the tables and columns the program needs, its schema against the program's own
// and the quick check of its structure (the whole check runs in the background after start),
// beside raw SQLite running the same quick check on a read-only connection.

#include "BenchData.h"
#include "store/DataFileCheck.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

// The look, beside raw SQLite's quick check on a read-only connection: the structure check is
// the whole of the look's work that grows with the file.
Sides dataFileCheck()
{
    const QString path = data().path;
    Side figure{[path] {
        if (DataFileCheck::inspect(path).kind != DataFileCheck::Kind::Sound)
            throw std::runtime_error("the data file was not found sound");
    }};
    Side bound{[path] {
        sqlite3* db = nullptr;
        check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
              "open");
        {
            Statement quick(db, "PRAGMA quick_check");
            quick.step();
            const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(quick.get(), 0));
            if (std::string(answer) != "ok")
                throw std::runtime_error("the quick check failed");
        }
        sqlite3_close(db);
    }};
    return {figure, bound};
}

[[maybe_unused]] const bool checkPair =
    pair({"DataFileCheck", "start-up data file check", 0, dataFileCheck});

} // namespace
