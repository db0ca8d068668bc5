// The cells of a student import file as a spreadsheet writes them: quoted cells keep their
// tabs, line breaks and doubled quotes, and a quote that opens no proper cell is a character.

#include "support/PlatewellTest.h"

#include "import/ImportFile.h"

#include <QFile>

namespace {

class ImportFileTest : public PlatewellTest {
protected:
    // Every record of a file of these bytes, as "line:cell|cell|…".
    QStringList records(const QByteArray& bytes)
    {
        const QString path = programFile(QStringLiteral("cells.txt"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        ImportFile file;
        EXPECT_TRUE(file.open(path));
        QStringList read;
        for (int guard = 0; guard < 100 && !file.atEnd(); ++guard) {
            const ImportFile::Record record = file.next();
            read << QString::number(record.line) + QLatin1Char(':') +
                        record.cells.join(QLatin1Char('|'));
        }
        EXPECT_FALSE(file.failed());
        return read;
    }
};

TEST_F(ImportFileTest, QuotedCellsHoldTheirTabsLineBreaksAndQuotes)
{
    const struct {
        const char* bytes;
        QStringList read;
    } cases[] = {
        {"1\tA\t\"Multi\tCell\"\tP1\n2\tB\n", {"1:1|A|Multi\tCell|P1", "2:2|B"}},
        // A line break inside quotes, in every form a file ends its lines.
        {"1\t\"Line\r\nBreak\"\t7.00\n2\tB\n", {"1:1|Line\nBreak|7.00", "3:2|B"}},
        {"1\t\"a\rb\nc\"\tx\r2\n", {"1:1|a\nb\nc|x", "4:2"}},
        {"1\t\"He said \"\"hi\"\"\"\t\"\"\t\"\"\"\"\n", {"1:1|He said \"hi\"||\""}},
        {"\"1\"\t\"\t\"\t\n", {"1:1|\t|"}},
        // Quotes inside a cell that does not begin with one are characters of it.
        {"1\tO\"Neil\t5'10\"\n", {"1:1|O\"Neil|5'10\""}},
        // A quote that is never closed, or closed with more text after it, opens no cell:
        // its line is read as written and the next lines are records again.
        {"1\t\"Bubba\tSmith\n2\tJo\n", {"1:1|\"Bubba|Smith", "2:2|Jo"}},
        {"1\t\"Bubba\tSmith\n2\t\"Jo\"\tDoe\n", {"1:1|\"Bubba|Smith", "2:2|Jo|Doe"}},
        {"1\t\"Bubba\" Joe\tSmith\n", {"1:1|\"Bubba\" Joe|Smith"}},
        {"\n\n3\tC", {"1:", "2:", "3:3|C"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(records(c.bytes), c.read) << c.bytes;
}

TEST_F(ImportFileTest, AQuoteOpeningALongerCellThanASpreadsheetWritesIsACharacter)
{
    QByteArray bytes = "1\t\"Open\n";
    for (int line = 0; line < 40; ++line)
        bytes += QByteArray(1000, 'x') + "\n";
    bytes += "end\"\tZ\n";
    const QStringList read = records(bytes);
    ASSERT_EQ(read.size(), 42);
    EXPECT_EQ(read.front(), QStringLiteral("1:1|\"Open"));
    EXPECT_EQ(read.back(), QStringLiteral("42:end\"|Z"));
}

TEST_F(ImportFileTest, ARecordFitsAMappingUnlessACellLandsPastItsColumns)
{
    const QStringList three = {"1", "A", "B"};
    EXPECT_TRUE(ImportFile::fits(three, 3));
    EXPECT_TRUE(ImportFile::fits(three, 5));
    EXPECT_TRUE(ImportFile::fits(three + QStringList{"", ""}, 3));
    EXPECT_FALSE(ImportFile::fits(three + QStringList{"", "x"}, 3));
}

} // namespace
