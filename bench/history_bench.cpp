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

// The day's rows in their order, each account named: the rows and the names read by the
// window's own statement, each row's kind and amount made as the window shows them, put into
// a plain list of the window's list's size and its last row scrolled into view, as the window
// shows it. The listing's query returns the row handle and every column of the day's rows (the
// record set the window's display takes, reading by name the columns it shows), so the floor
// reads the same columns and holds each row's values, as that record set holds them, though
// the list shows only seven of them.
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
              day(db, "Select h.rowid, h.*, s.ID AS NamedID, s.Last AS NamedLast, s.First AS "
                      "NamedFirst from History h LEFT JOIN Students s ON s.ID = h.HistoryID "
                      "where h.TransDate LIKE ? ESCAPE '\\' and h.TransDate >= ? and "
                      "h.TransDate < ? order by h.TransDate, h.TransNumber")
        {
            // The columns by name, as the display finds them.
            for (int c = 0; c < sqlite3_column_count(day.get()); ++c)
                at.insert(QString::fromUtf8(sqlite3_column_name(day.get(), c)).toLower(), c);
        }
        int column(const char* name) const { return at.value(QString::fromLatin1(name), -1); }
        RawDb db;
        PlainList list;
        Statement day;
        QHash<QString, int> at;
    };
    auto raw = std::make_shared<Raw>(data().path, history.HistoryList->size());
    Side bound{[raw] {
                   sqlite3_stmt* row = raw->day.get();
                   raw->day.bind(1, std::string(kDay) + "%")
                       .bind(2, std::string(kDay))
                       .bind(3, std::string("2022-03-16"));
                   const int rowid = 0;
                   const int id = raw->column("historyid");
                   const int trans = raw->column("trans");
                   const int amount = raw->column("amount");
                   const int balance = raw->column("balance");
                   const int mealDate = raw->column("mealdate");
                   const int alaCarte = raw->column("alacarte");
                   const int transDate = raw->column("transdate");
                   const int number = raw->column("transnumber");
                   const int eligibility = raw->column("eligibility");
                   const int namedId = raw->column("namedid");
                   const int last = raw->column("namedlast");
                   const int first = raw->column("namedfirst");
                   PlainModel::Columns cells(7);
                   // The values the list does not show, held as the record set holds them.
                   std::vector<qint64> rowids, numbers;
                   std::vector<QString> written, eligibilities;
                   while (raw->day.step() == SQLITE_ROW) {
                       rowids.push_back(sqlite3_column_int64(row, rowid));
                       numbers.push_back(sqlite3_column_int64(row, number));
                       written.push_back(columnText(row, transDate));
                       eligibilities.push_back(columnText(row, eligibility));
                       const QString code = columnText(row, trans);
                       const QString items = columnText(row, alaCarte);
                       cells[0].push_back(columnText(row, id));
                       cells[1].push_back(sqlite3_column_type(row, namedId) == SQLITE_NULL
                                              ? QString()
                                              : columnText(row, last) + QStringLiteral(", ") +
                                                    columnText(row, first));
                       cells[2].push_back(History::KindText(code, items));
                       cells[3].push_back(History::AmountText(code, columnText(row, amount)));
                       cells[4].push_back(columnText(row, balance));
                       cells[5].push_back(columnText(row, mealDate));
                       cells[6].push_back(items);
                   }
                   sqlite3_reset(row);
                   raw->list.model.replace(std::move(cells));
                   raw->list.view.scrollToBottom();
               },
               // Untimed: the columns as wide as the window's list has them.
               [raw, &history] { raw->list.lookOf(history.HistoryList); }};
    return {figure, bound};
}

[[maybe_unused]] const bool dayPair =
    pair({"HistoryDayListing", "history day listing", 0, dayListing});

// Every student, as the window lists them when it opens: read in record order and sorted by
// last name as names collate.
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
        PlainModel::Columns read = readColumns(raw->students.get());
        const std::vector<int> order = Collation::order(read[1]);
        raw->model.replace(movedRows(read, order));
    }};
    return {figure, bound};
}

[[maybe_unused]] const bool studentPair =
    pair({"HistoryStudentList", "history student list", 0, studentList});

} // namespace
