// The upload file's column rules as written from the rows read and from the current records:
// names cut by characters (not bytes), apostrophes written as they are, empty cells as empty text.

#include "store/StoreFixture.h"

#include "store/SqliteConnection.h"

namespace {

// SetUp() names the school "oakhill" and uploaded() opens oakhill.kvb, so the two must change
// together. uploaded() reads over a connection of its own and keeps the first column only, which
// is why the queries below join their columns with '|'.
class UploadFileTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        app().KZPName = QStringLiteral("oakhill");
    }

    QStringList uploaded(const QString& sql)
    {
        QStringList values;
        const auto rows = connectTo(QStringLiteral("oakhill.kvb"))->select(sql);
        EXPECT_TRUE(rows) << sql.toStdString();
        for (rows->moveFirst(); rows && !rows->eof(); rows->moveNext())
            values << rows->text(0);
        return values;
    }
};

// U+00E5 takes two bytes in UTF-8, so a cut at 19 bytes would keep only nine of these letters and
// fail the test.
const QString kNineteen = QString(19, QChar(0xE5)); // 19 characters, 38 bytes

TEST_F(UploadFileTest, NamesAreCutByCharactersAndApostrophesWrittenAsTheyAre)
{
    // The limit is 19 characters. "O'" plus 19 letters is 21, so 17 letters stay behind the two;
    // doubling the apostrophe before the cut would leave 16.
    const struct {
        QString first;
        QString written;
    } cases[] = {
        {kNineteen, kNineteen},
        {kNineteen + QStringLiteral("x"), kNineteen},
        {QStringLiteral("O'") + kNineteen, QStringLiteral("O'") + kNineteen.left(17)},
        {QStringLiteral("Ann"), QStringLiteral("Ann")},
    };
    qint64 id = 0;
    // IDs count up from 1, so ORDER BY ID returns the rows in the order of the cases.
    for (const auto& c : cases)
        addStudent(++id, c.first, QStringLiteral("Lee"), QStringLiteral("D'Arcy"));
    const QString file = store().CreateDataFile(QStringLiteral("UPLOAD"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(store().CreateUploadFile(file));

    QStringList expected;
    for (const auto& c : cases)
        expected << c.written + QStringLiteral("|D'Arcy|''");
    // quote() shows empty text as '' and a null as NULL, which a plain column would not tell
    // apart.
    EXPECT_EQ(
        uploaded(QStringLiteral(
            "SELECT First || '|' || Teacher || '|' || quote(Email) FROM Students ORDER BY ID")),
        expected);
}

TEST_F(UploadFileTest, CurrentRecordsAreWrittenByTheSameRulesAndCredentialsStayOut)
{
    const QString file = store().CreateDataFile(QStringLiteral("UPLOAD"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(store().OpenUpLoadData(file));
    app().ID = QStringLiteral("7");
    app().First = kNineteen + QStringLiteral("x");
    app().PIN = QStringLiteral("12 34");
    // Takes the record from the fields just set on app(), so they must be filled before the call.
    // The PIN loses its inner space: "12 34" is stored as 1234.
    store().AddUploadRecord();
    app().FamID = QStringLiteral("3.7");
    app().FamLast = QStringLiteral("O'Neil");
    app().FamPIN = QStringLiteral(" 9 9");
    store().AddUploadFamily();
    // The value is the same for all three keys, so the key alone decides that only 1 reaches the
    // file.
    for (const char* key : {"1", "351", "411"}) {
        app().PNumber = QLatin1String(key);
        app().PValue = QStringLiteral("Oak Hill");
        store().AddUploadPrefs();
    }
    // The date passed here does not end up in MealDate, which is expected as empty text.
    store().AddUploadHistory(QStringLiteral("7"), QStringLiteral("2026-12-16"), QStringLiteral("L"),
                             QStringLiteral("2.50"), QStringLiteral("1.00"), {}, {}, 12);
    store().UD->close();

    EXPECT_EQ(uploaded(QStringLiteral("SELECT ID || '|' || First || '|' || PIN FROM Students")),
              QStringList({QStringLiteral("7|") + kNineteen + QStringLiteral("|1234")}));
    // FamilyID "3.7" is stored as 3, and Dep_Total, which the test leaves unset, as empty text.
    EXPECT_EQ(uploaded(QStringLiteral("SELECT FamilyID || '|' || Last || '|' || FamilyPIN || '|' "
                                      "|| quote(Dep_Total) FROM Families")),
              QStringList({QStringLiteral("3|O'Neil|99|''")}));
    EXPECT_EQ(uploaded(QStringLiteral("SELECT PNumber FROM Prefs")), QStringList({"1"}));
    EXPECT_EQ(uploaded(QStringLiteral("SELECT HistoryID || '|' || quote(MealDate) || '|' || "
                                      "TransNumber FROM History")),
              QStringList({QStringLiteral("7|''|12")}));
}

} // namespace
