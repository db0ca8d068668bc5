// The history viewer under load, on the generated data file: the listing of one day in the
// all-accounts form (5,000 rows, every account named) and the fill of the student list
// (50,000 students); beside each, raw SQLite reading the same rows, making the same cells and
// putting them into a plain list in the same order, measured in turn.

#include "BenchData.h"
#include "accounts/History.h"
#include "app/Menu.h"
#include "common/SortableListbox.h"

namespace {

using namespace bench;

constexpr int kDayRows = 5000;
const char* const kDay = "2022-03-15";

// The day's rows, one per student 1 to 5,000, added once.
void seedDay()
{
    static bool seeded = false;
    if (seeded)
        return;
    seeded = true;
    RawDb db(data().path);
    exec(db, "BEGIN");
    {
        Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, "
                              "TransNumber, AlaCarte, TransDate, Eligibility) VALUES ('2.50', "
                              "'10.00', ?, 'L', ?, ?, '', ?, 'P')");
        for (int i = 1; i <= kDayRows; ++i) {
            char when[32];
            std::snprintf(when, sizeof when, "%s %02d:%02d:%02d", kDay, 7 + i / 3600, i / 60 % 60,
                          i % 60);
            history.bind(1, sqlite3_int64(i))
                .bind(2, std::string(when))
                .bind(3, sqlite3_int64(i))
                .bind(4, std::string(when))
                .run();
        }
    }
    exec(db, "COMMIT");
}

History& window()
{
    static History* made = [] {
        data();
        seedDay();
        App().MenuBar = Menu();
        History* history = History::shared();
        history->SingleDaySearch->NewDate->setDate(
            QDate::fromString(QLatin1String(kDay), Qt::ISODate));
        return history;
    }();
    return *made;
}

// The day's rows in their order, each account named: the rows and the names read by one
// statement, each row's kind and amount made as the window shows them, put into a plain list
// of the window's list's size and its last row scrolled into view, as the window shows it.
Sides dayListing()
{
    History& history = window();
    Side figure{[&history] {
        history.BeginHistorySearch_Action();
        if (history.HistoryList->ListCount() != kDayRows ||
            history.HistoryList->Cell(0, 1) != QLatin1String("Last1, First1"))
            throw std::runtime_error("the day's rows were not listed by name");
    }};
    struct Raw {
        Raw(const QString& path, QSize size)
            : db(path), list(7, size),
              day(db, "SELECT h.HistoryID, s.Last, s.First, h.Trans, h.Amount, h.Balance, "
                      "h.MealDate, h.AlaCarte FROM History h LEFT JOIN Students s ON s.ID = "
                      "h.HistoryID WHERE h.TransDate >= ? AND h.TransDate < ? ORDER BY "
                      "h.TransDate, h.TransNumber")
        {}
        RawDb db;
        PlainList list;
        Statement day;
    };
    auto raw = std::make_shared<Raw>(data().path, history.HistoryList->size());
    Side bound{[raw] {
        sqlite3_stmt* row = raw->day.get();
        raw->day.bind(1, std::string(kDay)).bind(2, std::string("2022-03-16"));
        PlainModel::Columns cells(7);
        while (raw->day.step() == SQLITE_ROW) {
            const QString code = columnText(row, 3);
            const QString items = columnText(row, 7);
            cells[0].push_back(columnText(row, 0));
            cells[1].push_back(sqlite3_column_type(row, 1) == SQLITE_NULL
                                   ? QString()
                                   : columnText(row, 1) + QStringLiteral(", ") +
                                         columnText(row, 2));
            cells[2].push_back(History::KindText(code, items));
            cells[3].push_back(History::AmountText(code, columnText(row, 4)));
            cells[4].push_back(columnText(row, 5));
            cells[5].push_back(columnText(row, 6));
            cells[6].push_back(items);
        }
        sqlite3_reset(row);
        raw->list.model.replace(std::move(cells));
        raw->list.view.scrollToBottom();
    },
               // Untimed: the columns as wide as the window's list has them.
               [raw, &history] { raw->list.widthsOf(history.HistoryList); }};
    return {figure, bound};
}

[[maybe_unused]] const bool dayPair =
    pair({"HistoryDayListing", "history day listing", 0, dayListing});

// Every student, as the window lists them when it opens: read in record order, each repeated
// name made once, and sorted by last name as names collate.
Sides studentList()
{
    History& history = window();
    Side figure{[&history] {
        history.FindStudent_KeyDown(QStringLiteral("\b"));
        if (history.StudentList->ListCount() != kStudents)
            throw std::runtime_error("not every student was listed");
    }};
    struct Raw {
        explicit Raw(const QString& path)
            : db(path), students(db, "SELECT ID, Last, First FROM Students WHERE ID > 0 "
                                     "ORDER BY rowid")
        {}
        RawDb db;
        Statement students;
        PlainModel model{3};
    };
    auto raw = std::make_shared<Raw>(data().path);
    Side bound{[raw] {
        const PlainModel::Columns read = readColumns(raw->students.get(), 1);
        raw->model.replace(reordered(read, Collation::order(read[1])));
    }};
    return {figure, bound};
}

[[maybe_unused]] const bool studentPair =
    pair({"HistoryStudentList", "history student list", 0, studentList});

} // namespace
