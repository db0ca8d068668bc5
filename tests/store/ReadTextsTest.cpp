// A long read's texts: those that repeat down a column are made once and shared, and every
// cell still reads back as stored.

#include "store/RecordSet.h"
#include "store/SqliteConnection.h"
#include "support/PlatewellTest.h"

#include <limits>

namespace {

class ReadTextsTest : public PlatewellTest {};

TEST_F(ReadTextsTest, RepeatedTextsOfAColumnShareOneString)
{
    constexpr int kRows = 3000;
    SqliteConnection db;
    ASSERT_TRUE(
        db.open(programFile(QStringLiteral("read.db")), SqliteConnection::Mode::CreateIfMissing));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (ID TEXT, Status TEXT, Note)")));
    ASSERT_TRUE(db.execute(QStringLiteral("BEGIN")));
    for (int i = 0; i < kRows; ++i)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"),
                               {QString::number(i), i % 3 ? QStringLiteral("Pay 1") : "Free",
                                i % 7 ? QVariant(QStringLiteral("")) : QVariant(42)}));
    ASSERT_TRUE(db.execute(QStringLiteral("COMMIT")));

    const auto read = db.select(QStringLiteral("SELECT ID, Status, Note FROM T ORDER BY rowid"));
    ASSERT_TRUE(read);
    const auto& rows = read->rows();
    ASSERT_EQ(rows.size(), size_t(kRows));
    const auto text = [&rows](int row, int column) {
        return rows[size_t(row)][size_t(column)].toString();
    };
    EXPECT_TRUE(text(1, 1).isSharedWith(text(kRows - 1, 1)));
    EXPECT_TRUE(text(3, 1).isSharedWith(text(6, 1)));
    for (int row = 0; row < kRows; row += 97) {
        EXPECT_EQ(text(row, 0), QString::number(row));
        EXPECT_EQ(text(row, 1), row % 3 ? QStringLiteral("Pay 1") : QStringLiteral("Free"));
        // A number stays a number, an empty text stays empty.
        EXPECT_EQ(text(row, 2), row % 7 ? QString() : QStringLiteral("42")) << row;
        EXPECT_EQ(rows[size_t(row)][2].typeId() == QMetaType::LongLong, row % 7 == 0) << row;
    }
}

// A read a page at a time hands on every row once, in record order, the least and the
// greatest record numbers there can be included, whether the pages end on the last row or not.
TEST_F(ReadTextsTest, APagedReadHandsOnEveryRowOnce)
{
    SqliteConnection db;
    ASSERT_TRUE(
        db.open(programFile(QStringLiteral("paged.db")), SqliteConnection::Mode::CreateIfMissing));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (Name TEXT)")));
    const std::vector<qint64> rowids = {std::numeric_limits<qint64>::min(), -1, 0, 5,
                                        std::numeric_limits<qint64>::max()};
    for (const qint64 rowid : rowids)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (rowid, Name) VALUES (?, ?)"),
                               {rowid, QString::number(rowid)}));
    for (const qint64 page : {1, 2, 5, 100}) {
        std::vector<qint64> read;
        ASSERT_TRUE(db.selectPaged(
            QStringLiteral("Name"), QStringLiteral("T"), QString(), {},
            [&read](const DbConnection::Row& row) {
                read.push_back(row.integer(0));
                EXPECT_EQ(row.text(1), QString::number(row.integer(0)));
            },
            page));
        EXPECT_EQ(read, rowids) << "pages of " << page;
    }
}

// A cell's text is made directly for amounts and whole numbers: every one reads exactly as the
// general rule writes it (a floating-point value in plain digits, as many as it needs; any
// other value as its variant's text), as a text and as UTF-8, also where the direct way does
// not apply (large values, a negative zero, values that are no number of cents).
TEST(CellTextTest, TheTextOfEveryAmountIsItsPlainDigits)
{
    std::vector<QVariant> values;
    for (qint64 cents = -120000; cents <= 120000; cents += cents % 97 == 0 ? 1 : 7)
        values.emplace_back(double(cents) / 100);
    for (const double d : {0.0, -0.0, 0.1 + 0.2, 1e-5, 99999.99, 100000.0, 1e6, 12345678.9,
                           -0.004, 2.5e-7, 1e300, -1e16})
        values.emplace_back(d);
    for (const qint64 n : {qint64(0), qint64(-7), qint64(9007199254740993), qint64(-1)})
        values.emplace_back(n);
    values.emplace_back(QStringLiteral("12.50"));
    values.emplace_back();
    for (const QVariant& value : values) {
        const QString expected =
            value.typeId() == QMetaType::Double
                ? QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest)
                : value.toString();
        EXPECT_EQ(RecordSet::cellText(value), expected) << expected.toStdString();
        if (value.typeId() == QMetaType::Double) {
            QByteArray bytes = "x";
            RecordSet::appendRealText(bytes, value.toDouble());
            EXPECT_EQ(bytes, "x" + expected.toUtf8());
        }
    }
    EXPECT_EQ(RecordSet::cellText(QVariant(1e6)), QStringLiteral("1000000"));
}

// A cell written into a text that is already there reads exactly as the cell's own text, null
// or empty as that is, whatever the text held before (nothing, a longer or a shorter text, or
// one shared with a copy, which keeps what it held).
TEST_F(ReadTextsTest, ACellWrittenIntoATextReadsAsItsOwnText)
{
    SqliteConnection db;
    ASSERT_TRUE(
        db.open(programFile(QStringLiteral("into.db")), SqliteConnection::Mode::CreateIfMissing));
    const QString cells = QStringLiteral(
        "SELECT 'Ann', '', NULL, 42, -7, 9007199254740993, 12.5, 0.30000000000000004, "
        "'Zo\u00EB', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', x'4142', 0");
    const QString kept = QStringLiteral("a text held elsewhere, longer than any cell");
    const std::vector<QString> before = {QString(), QStringLiteral(""), kept, QStringLiteral("x")};
    int rows = 0;
    // The last column is one the row lacks.
    ASSERT_TRUE(db.selectEach(cells, {}, [&](const DbConnection::Row& row) {
        ++rows;
        QString running; // each cell in turn, in the room the cell before left
        for (int column = 0; column <= 12; ++column) {
            const QString expected = row.cellText(column);
            row.cellTextInto(column, running);
            EXPECT_EQ(running, expected) << column;
            EXPECT_EQ(running.isNull(), expected.isNull()) << column;
            for (const QString& start : before) {
                QString into = start;
                QString copy = into; // shares its text
                row.cellTextInto(column, into);
                EXPECT_EQ(into, expected) << column;
                EXPECT_EQ(into.isNull(), expected.isNull()) << column;
                EXPECT_EQ(copy, start) << column;
                // Written again, into the room it has now.
                row.cellTextInto(column, into);
                EXPECT_EQ(into, expected) << column;
            }
        }
    }));
    EXPECT_EQ(rows, 1);
}

} // namespace
