// The student import run, driven through a stand-in of the Import Wizard: a mapping, a file,
// the status boxes, and a log and count label that record what the run writes.

#include "store/StoreFixture.h"

#include "common/Dates.h"
#include "import/ImportEngine.h"
#include "import/ImportFields.h"
#include "import/LineGroups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <span>

namespace {

// Plays the wizard's window for an import run without showing one. A test fills in the mapping,
// the file and the status boxes; the engine reads them through the const getters and writes back
// through the log, count and reset calls, which are recorded here. The fixture below holds one
// such wizard, writes the import file, starts the run and reads the store afterwards. Answers to
// questions must be queued before the run starts, since it asks them before it returns. What is
// recorded adds up over several runs in one test until the test clears it.
class TestWizard : public ImportWizardView {
public:
    QStringList mapping;
    QString file;
    bool compare = false;
    // Matched by position: in StatusAndTrackRules a text equal to the first box gives "F" and one
    // equal to the second gives "R". Boxes a test does not fill stay empty.
    std::array<QString, 7> boxes;
    QString log;
    std::vector<std::int64_t> shown;
    int resets = 0;

    QStringList mappedFields() const override { return mapping; }
    QString importFile() const override { return file; }
    bool compareStatus() const override { return compare; }
    std::array<QString, 7> statusCodeBoxes() const override { return boxes; }
    // Called with each text the run logs, while the run goes on.
    std::function<void(const QString&)> logged;

    // The text is appended before the callback runs, so a callback that looks at the log finds the
    // new line in it. Each entry ends in a lone carriage return, which is why expected window logs
    // are written with \r while the log on disk is compared with \r\n. The check matters because
    // calling an empty std::function throws.
    void AddLog(const QString& text) override
    {
        log += text + QChar(13);
        if (logged)
            logged(text);
    }
    // A fixed mark takes the place of the date, so expected logs do not depend on the clock. It
    // goes straight into the log and does not reach the callback.
    void AddLogDate() override { log += QStringLiteral("<date>") + QChar(13); }
    // The counts are kept in order, so shown.back() is the last one the run displayed. Calling
    // back() on an empty vector is undefined, so a test may use it only after a run that showed a
    // count.
    void showRecordNumber(std::int64_t count) override { shown.push_back(count); }
    void ResetFieldList() override { ++resets; }
};

// What a run logs before it reports on any line. IMPORT, MESH and CHANGE are all expected to open
// with this same heading.
const QString kHead =
    QStringLiteral("<date>\rImporting New Records\r-------------------------\r\r");

// Builds the totals that end a run's log. Each arg() fills the lowest numbered marker left, so the
// order of the calls is the order of the three lines. Changed records have no line here: a CHANGE
// run that changes three, adds one and skips two ends with closing(1, 0, 2).
QString closing(int imported, int replaced, int ignored)
{
    return QStringLiteral("\r\r%1 Records were imported\r%2 Records were replaced\r"
                          "%3 Records were ignored\r\r\r\r\r")
        .arg(imported)
        .arg(replaced)
        .arg(ignored);
}

class ImportEngineTest : public StoreFixture {
protected:
    // The base fixture comes first because the statements after it need its store. A test that
    // wants other columns replaces the mapping before it calls run().
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The row with ID -1 is no student but the posting lock: Track 0 means free and -1 means a
        // report holds it. Tests read it back to see that a run left the lock as it should.
        exec(QStringLiteral("Insert into Students (ID, Track, Balance) values (-1, 0, 0)"));
        const char* tracks[] = {"Blue", "Green", "", "", "", ""};
        // Track names are stored under consecutive numbers from 311, so track n sits at 310 + n:
        // "Blue" is track 1 at 311 and "Green" is track 2 at 312. The other four are left without
        // a name.
        for (int n = 0; n < 6; ++n)
            exec(QStringLiteral("Insert into Prefs (PNumber, PValue) values (?, ?)"),
                 {QString::number(311 + n), QString::fromLatin1(tracks[n])});
        wizard.mapping = {QStringLiteral("ID"),     QStringLiteral("Last"),
                          QStringLiteral("First"),  QStringLiteral("Balance"),
                          QStringLiteral("Status"), QStringLiteral("Track"),
                          QStringLiteral("Teacher")};
    }

    // Each call overwrites the same file, so a test can write a second file for a second run. The
    // assertion leaves only this helper when it fails, not the test that called it.
    void write(const QByteArray& bytes)
    {
        wizard.file = programFile(QStringLiteral("students.txt"));
        // Opened without the Text flag, so the line ends a test spells out reach the engine byte
        // for byte on every platform. The file is closed when this object goes out of scope,
        // before the run reads it.
        QFile out(wizard.file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    ImportEngine::Totals run(const char* mode)
    {
        return ImportEngine::ImportRecords(wizard, QString::fromLatin1(mode));
    }

    // A column name cannot be bound as a parameter, so it is put into the statement itself and
    // must be a literal from the test; the ID is bound. Numbers come back in their short form,
    // 1250.5 and not 1250.50. QString() compares equal to an empty text, so expecting it does not
    // tell NULL from "".
    QString stored(qint64 id, const char* column)
    {
        return value(
            QStringLiteral("Select %1 from Students where ID = ?").arg(QString::fromLatin1(column)),
            {id});
    }
    int students()
    {
        // IDs above zero leave out the posting lock's row, so the count is of student accounts
        // alone.
        return value(QStringLiteral("Select count(*) from Students where ID > 0")).toInt();
    }

    // A stored account with money, history, a pending deposit, a photo and a family.
    void storedAccount(qint64 id)
    {
        // The values differ from what a new student is given (status "P1", track 0, figures 0), so
        // an account that was deleted and added again instead of updated would show.
        exec(QStringLiteral("Insert into Students (ID, First, Last, Balance, Lunches, Status, "
                            "Track, Teacher, FamilyID, Note, Grade) values (?, 'Ann', 'Lee', "
                            "12.5, 7, 'F', 2, 'Adams', 40, 'allergy', '3')"),
             {id});
        // The family number matches the FamilyID stored above. For account 1001 the member text is
        // "1:1001:", and expectAccountKept looks for exactly that.
        addFamily(40, QStringLiteral("1:") + QString::number(id) + QStringLiteral(":"));
        addHistory(id, QStringLiteral("Deposit"), QStringLiteral("20"),
                   QStringLiteral("2026-01-05"));
        exec(QStringLiteral("Insert into Meal (MealID, MealType, MealAmt) values (?, 'D', '5')"),
             {id});
        exec(QStringLiteral("Insert into Pictures (PictureID, Image) values (?, x'0102')"), {id});
    }
    // Checks what an import must leave alone in an account made by storedAccount(), in the other
    // tables as well as its own row. Names, teacher, status and track are left to each test,
    // because a line may change those. The counts must be exactly 1, so a lost row and a doubled
    // one both fail.
    void expectAccountKept(qint64 id)
    {
        EXPECT_EQ(stored(id, "Balance"), QStringLiteral("12.5"));
        EXPECT_EQ(stored(id, "Lunches"), QStringLiteral("7"));
        EXPECT_EQ(stored(id, "FamilyID"), QStringLiteral("40"));
        EXPECT_EQ(stored(id, "Note"), QStringLiteral("allergy"));
        EXPECT_EQ(value(QStringLiteral("Select count(*) from History where HistoryID = ?"), {id}),
                  QStringLiteral("1"));
        EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal where MealID = ?"), {id}),
                  QStringLiteral("1"));
        EXPECT_EQ(value(QStringLiteral("Select count(*) from Pictures where PictureID = ?"), {id}),
                  QStringLiteral("1"));
        EXPECT_EQ(value(QStringLiteral("Select Students from Families where FamilyID = 40")),
                  QStringLiteral("1:") + QString::number(id) + QStringLiteral(":"));
    }

    TestWizard wizard;
};

TEST_F(ImportEngineTest, StatusAndTrackRules)
{
    // The list is indexed by track number, so "Blue" is 1 and "Green" is 2. It is filled by hand
    // because this test calls the rules directly, without a run.
    App().Tracks[1] = QStringLiteral("Blue");
    App().Tracks[2] = QStringLiteral("Green");
    const std::array<QString, 7> none;
    // Five boxes stay empty on purpose: an empty status must give an empty code even though it
    // equals an empty box. With the boxes in use, the letter "F" itself is not a match and falls
    // to "P1".
    const std::array<QString, 7> boxes = {QStringLiteral("1"), QStringLiteral("2")};
    struct Case {
        const char* text;
        bool compare;
        const char* code;
    } statuses[] = {{"f", false, "F"}, {"r2", false, "R2"}, {"x", false, "P1"},
                    {"", false, ""},   {"1", true, "F"},    {"2", true, "R"},
                    {"3", true, "P1"}, {"", true, ""},      {"F", true, "P1"}};
    for (const Case& c : statuses)
        EXPECT_EQ(ImportEngine::statusCode(QString::fromLatin1(c.text), c.compare,
                                           c.compare ? boxes : none),
                  QString::fromLatin1(c.code))
            << c.text << " " << c.compare;
    // A name matches in any case and gives its number; an unknown name gives "0". A number need
    // not have a name: "4" is kept although that track has none here, while "7" is out of range
    // and becomes "0". Fractions in range are kept as written, so "6.5" stays. An empty text stays
    // empty, which lets a blank cell be told from an unknown track.
    const std::pair<const char*, const char*> tracks[] = {
        {"green", "2"}, {"BLUE", "1"},  {"4", "4"}, {"7", "0"},   {"0.4", "0"},
        {"6.5", "6.5"}, {"2.5", "2.5"}, {"", ""},   {"Red", "0"}, {"-2", "0"}};
    for (const auto& [text, number] : tracks)
        EXPECT_EQ(ImportEngine::trackNumber(QString::fromLatin1(text)), QString::fromLatin1(number))
            << text;
}

TEST_F(ImportEngineTest, AnAccountIdIsAWholeNumberAboveZeroWrittenWithoutLeadingZeros)
{
    // IDs already written as the store writes them are taken as they are; the others are
    // read as a number first, and both must give what that reading gives.
    const std::pair<const char*, const char*> cases[] = {
        {"7", "7"},
        {"100001", "100001"},
        {"0042", "42"},
        {"000000000000000000007", "7"},
        {"123456789012345678", "123456789012345678"},
        {"1234567890123456789", "1234567890123456789"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", nullptr},
        {"99999999999999999999", nullptr},
        {"0", nullptr},
        {"00", nullptr},
        {"-5", nullptr},
        {"+5", nullptr},
        {" 5", nullptr},
        {"5 ", nullptr},
        {"4.0", nullptr},
        {"ID", nullptr},
        {"", nullptr},
    };
    // The length of the text does not settle the matter: the long run of zeros ending in 7 is
    // still 7. The upper limit is the largest signed 64-bit number, 9223372036854775807; one more
    // is refused and does not wrap round.
    for (const auto& [text, id] : cases) {
        const std::optional<QString> taken = ImportFields::accountID(QString::fromLatin1(text));
        // An assertion rather than an expectation, because the next check reads the optional's
        // value, which would be undefined if there were none.
        ASSERT_EQ(taken.has_value(), id != nullptr) << text;
        if (id) {
            EXPECT_EQ(*taken, QString::fromLatin1(id)) << text;
        }
    }
    // Digits of other scripts are no ID.
    EXPECT_FALSE(ImportFields::accountID(QStringLiteral("\u0661\u0662")));
}

TEST_F(ImportEngineTest, AmountsTakeTheirStoredFormWhicheverWayTheFileWritesThem)
{
    // Texts already in the stored form are taken as they are; every other text goes through
    // the amount's reading, and both must give what that reading gives.
    const std::pair<const char*, const char*> cases[] = {
        {"12.34", "12.34"},    {"0.50", "0.50"},    {"-1.05", "-1.05"}, {"-0.00", "0.00"},
        {"0.00", "0.00"},      {"012.34", "12.34"}, {"00.50", "0.50"},  {"20.5", "20.50"},
        {"$1,000", "1000.00"}, {" 7.25 ", "7.25"},  {"+3.10", "3.10"},  {"1.234", nullptr},
        {"1.2x", nullptr},     {".50", "0.50"},     {"-", nullptr},     {"", nullptr}};
    // The longest amounts in the stored form, and past them what only the reading takes.
    const std::pair<const char*, const char*> longest[] = {{"999999999999.99", "999999999999.99"},
                                                           {"1234567890123.45", "1234567890123.45"},
                                                           {"1234567890123456.00", nullptr}};
    using Table = std::span<const std::pair<const char*, const char*>>;
    // A span lets two arrays of different lengths go through one loop without being copied. Both
    // arrays live until the end of the test, as the spans need.
    for (const Table table : {Table(cases), Table(longest)}) {
        for (const auto& [text, stored] : table) {
            // The stored form has two decimals and no sign on zero: "20.5" becomes "20.50" and
            // "-0.00" becomes "0.00". A third decimal is refused, not rounded, as "1.234" shows.
            // The size limit lies between 1234567890123.45, which is taken, and
            // 1234567890123456.00, which is not.
            const std::optional<QString> taken = ImportFields::amount(QString::fromLatin1(text));
            ASSERT_EQ(taken.has_value(), stored != nullptr) << text;
            if (stored) {
                EXPECT_EQ(*taken, QString::fromLatin1(stored)) << text;
            }
        }
    }
}

TEST_F(ImportEngineTest, ImportAddsNewStudentsWithDefaultsAndRefusesBadIDs)
{
    write("ID\tLast\tFirst\tBalance\tStatus\tTrack\tTeacher\r\n"
          "1001\tO'Neil\tAnn\t$1,250.5\tf\tgreen\tAmes\n"
          "\tNo\tID\n"
          "0\tZero\n"
          "-1\tLock\n"
          "12A\tMixed\n"
          "0042\tShort\r"
          "1003\tBad\tMoney\tlots\n");
    const ImportEngine::Totals totals = run("IMPORT");
    EXPECT_TRUE(totals.complete);
    // A line with a bad ID is named in the log but not counted as ignored, so the last total is 0.
    // A bad amount costs only its own cell: 1003 is still added and is one of the three.
    EXPECT_EQ(wizard.log,
              kHead +
                  QStringLiteral("Line 3: \"\" is not an account ID; the line was passed "
                                 "over.\rLine 4: \"0\" is not an account ID; the line was "
                                 "passed over.\rLine 5: \"-1\" is not an account ID; the "
                                 "line was passed over.\rLine 6: \"12A\" is not an account "
                                 "ID; the line was passed over.\rRecord: 1003 Balance not "
                                 "written: \"lots\" is not an amount\r") +
                  closing(3, 0, 0));
    EXPECT_EQ(students(), 3);
    // Names keep their quotes; a money cell is read to the cent.
    EXPECT_EQ(stored(1001, "Last"), QStringLiteral("O'Neil"));
    // The cell "$1,250.5" is stored as a number and reads back without a trailing zero; the
    // history row checked further down holds the same amount as the text "1250.50".
    EXPECT_EQ(stored(1001, "Balance"), QStringLiteral("1250.5"));
    EXPECT_EQ(stored(1001, "Status"), QStringLiteral("F"));
    EXPECT_EQ(stored(1001, "Track"), QStringLiteral("2"));
    // A short line: status "P1", track 0, figures and family 0 (numbers, not empty text).
    EXPECT_EQ(stored(42, "Last"), QStringLiteral("Short"));
    EXPECT_EQ(stored(42, "Status"), QStringLiteral("P1"));
    EXPECT_EQ(stored(42, "Track"), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("Select typeof(FamilyID) || typeof(Balance) || "
                                   "typeof(Lunches) from Students where ID = 42")),
              QStringLiteral("integerrealinteger"));
    EXPECT_EQ(stored(1003, "Balance"), QStringLiteral("0"));
    // An opening balance is in the history, as a balance set by hand; none, no row.
    EXPECT_EQ(column(QStringLiteral("Select HistoryID || ' ' || Trans || ' ' || Amount || ' ' || "
                                    "ifnull(Balance, '') from History order by rowid")),
              QStringList({"1001 CBA 1250.50 "}));
    // The file has a line for ID -1. Were it taken as an account, its name would land in the
    // lock's row.
    EXPECT_EQ(stored(-1, "Last"), QString());
    EXPECT_EQ(wizard.shown.back(), 3);
    EXPECT_EQ(wizard.resets, 1);
    EXPECT_TRUE(prompts->questions.empty());
}

TEST_F(ImportEngineTest, ImportAsksAboutStoredIDsAndEachAnswerDoesItsPart)
{
    storedAccount(1001);
    storedAccount(1002);
    storedAccount(1003);
    // A new account stands between the duplicates, so the run is seen to go on after both a
    // Replace and a Keep. The line after the aborted one must not be read.
    write("1001\tNew\tName\t\t\t\t\n"
          "1002\tKept\tOne\n"
          "1004\tAdded\tToo\n"
          "1003\tAbort\tHere\n"
          "1005\tNever\tRead\n");
    // The answers are used in the order the questions come: replace 1001, keep 1002, abort at
    // 1003.
    prompts->onQuestion(Prompt::Choice::Default)
        .onQuestion(Prompt::Choice::Alternate)
        .onQuestion(Prompt::Choice::Cancel);
    const ImportEngine::Totals totals = run("IMPORT");
    EXPECT_FALSE(totals.complete);
    ASSERT_EQ(prompts->questions.size(), 3u);
    const Prompt::Question& q = prompts->questions[0];
    EXPECT_EQ(q.message, QStringLiteral("A record with an ID you are trying to import already "
                                        "exists. What would you like to do?\r\rRecord ID: 1001"));
    EXPECT_EQ(q.explanation, QStringLiteral("EXISTING DATABASE RECORD: \rLee, Ann\r\rRECORD YOU "
                                            "ARE IMPORTING: \rNew, Name"));
    EXPECT_EQ(q.defaultCaption, QStringLiteral("Replace Original Record"));
    EXPECT_EQ(q.alternateCaption, QStringLiteral("Keep Original Record"));
    EXPECT_EQ(q.cancelCaption, QStringLiteral("Abort"));
    // 1004 is the one imported, 1001 the one replaced and 1002 the one ignored. The line at which
    // the user aborts is in none of the totals, and the lines before it stay written.
    EXPECT_EQ(wizard.log, kHead +
                              QStringLiteral("Duplicate Record: 1001-----Replaced\r"
                                             "Duplicate Record: 1002-----Kept Original\r"
                                             "Import aborted by user.\r") +
                              closing(1, 1, 1));
    // Replaced in place: the line's names and teacher (blank cell: emptied); money, history,
    // pending deposit, photo, family link, status and track stay.
    EXPECT_EQ(stored(1001, "Last"), QStringLiteral("New"));
    EXPECT_EQ(stored(1001, "Teacher"), QString());
    EXPECT_EQ(stored(1001, "Status"), QStringLiteral("F"));
    EXPECT_EQ(stored(1001, "Track"), QStringLiteral("2"));
    expectAccountKept(1001);
    EXPECT_EQ(stored(1002, "Last"), QStringLiteral("Lee"));
    EXPECT_EQ(stored(1003, "Last"), QStringLiteral("Lee"));
    EXPECT_EQ(stored(1004, "Last"), QStringLiteral("Added"));
    // The three accounts stored at the start and 1004. Replacing adds no row, and 1005 was never
    // reached.
    EXPECT_EQ(students(), 4);
}

TEST_F(ImportEngineTest, MeshAddsOnlyNewStudentsAndAsksNothing)
{
    storedAccount(1001);
    // A quoted cell is read as a spreadsheet wrote it: "123" is the ID 123.
    write("ID\tLast\n1001\tChanged\n1002\tNew\n1002\tAgain\n\"123\"\tQuoted\n\"12\"3\tOdd\n");
    wizard.mapping = {QStringLiteral("ID"), QStringLiteral("Last")};
    const ImportEngine::Totals totals = run("MESH");
    EXPECT_TRUE(totals.complete);
    // The two ignored are 1001, already stored, and the second 1002, which the run itself added
    // one line earlier. In the last line the text goes on after the closing quote, so the cell is
    // not unquoted and is shown with its quotes.
    EXPECT_EQ(wizard.log, kHead +
                              QStringLiteral("Line 6: \"\"12\"3\" is not an account ID; the line "
                                             "was passed over.\r") +
                              closing(2, 0, 2));
    EXPECT_EQ(stored(1001, "Last"), QStringLiteral("Lee"));
    expectAccountKept(1001);
    EXPECT_EQ(stored(1002, "Last"), QStringLiteral("New"));
    EXPECT_EQ(stored(123, "Last"), QStringLiteral("Quoted"));
    EXPECT_EQ(students(), 3);
}

// A spreadsheet saves a cell holding a tab or a line break in quotes: each cell lands in its
// own field, and a line that would still shift its cells is passed over, never stored.
TEST_F(ImportEngineTest, QuotedCellsKeepTheirColumnsAndAShiftedLineIsPassedOver)
{
    wizard.mapping = {QStringLiteral("ID"),      QStringLiteral("First"), QStringLiteral("Last"),
                      QStringLiteral("Teacher"), QStringLiteral("Track"), QStringLiteral("Address"),
                      QStringLiteral("Balance"), QStringLiteral("Email")};
    write("ID\tFirst\tLast\tTeacher\tTrack\tAddress\tBalance\tEmail\r\n"
          "1019\tQuote\t\"Multi\tCell\"\tP1\t1\t\"12 Main\r\nApt 2\"\t6.00\tq@x.org\r\n"
          "1020\tLine\t\"Break\nHere\"\tAdams\t2\t1 Elm\t7.00\tb@x.org\r\n"
          "1021\t\"Al \"\"Sonny\"\"\"\tDoe\tAdams\t1\t\t8.00\t\r\n"
          "1022\tTab\tToo\tMany\tAdams\t1\t2 Oak\t9.00\tt@x.org\r\n"
          "1023\tTrailing\tTabs\tAdams\t1\t\t1.00\t\t\t\r\n");
    const ImportEngine::Totals totals = run("IMPORT");
    EXPECT_TRUE(totals.complete);
    EXPECT_EQ(wizard.log, kHead +
                              QStringLiteral("Line 7: 9 cells where the first line has 8; the "
                                             "line was passed over.\r") +
                              closing(4, 0, 0));
    EXPECT_EQ(stored(1019, "Last"), QStringLiteral("Multi\tCell"));
    EXPECT_EQ(stored(1019, "Teacher"), QStringLiteral("P1"));
    EXPECT_EQ(stored(1019, "Track"), QStringLiteral("1"));
    // A \r\n inside a quoted cell is stored as a single \n.
    EXPECT_EQ(stored(1019, "Address"), QStringLiteral("12 Main\nApt 2"));
    EXPECT_EQ(stored(1019, "Balance"), QStringLiteral("6"));
    EXPECT_EQ(stored(1019, "Email"), QStringLiteral("q@x.org"));
    EXPECT_EQ(stored(1020, "Last"), QStringLiteral("Break\nHere"));
    EXPECT_EQ(stored(1020, "Balance"), QStringLiteral("7"));
    // A doubled quote inside quotes is one quote of the name's own.
    EXPECT_EQ(stored(1021, "First"), QStringLiteral("Al \"Sonny\""));
    EXPECT_EQ(stored(1021, "Balance"), QStringLiteral("8"));
    EXPECT_EQ(stored(1023, "Balance"), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students where ID = 1022")),
              QStringLiteral("0"));
}

TEST_F(ImportEngineTest, ChangeWritesOnlyFilledCellsAndAsksAboutMissingOnes)
{
    storedAccount(1234);
    exec(QStringLiteral("Insert into Students (ID, Last, Status, Track) values (2000, 'Old', "
                        "'R', 1)"));
    wizard.mapping = {QStringLiteral("ID"),      QStringLiteral("Last"),   QStringLiteral("Grade"),
                      QStringLiteral("Teacher"), QStringLiteral("Status"), QStringLiteral("Track"),
                      QStringLiteral("Lunches"), QStringLiteral("City")};
    // City gets a cell of two apostrophes, and track 9 is out of range. In the line "3000, Smith,
    // Ann" the third column is Grade, so "Ann" is no first name; the question therefore shows
    // "Smith, " with nothing after the comma.
    write("1234\t\t4\t\t\t\t9\t''\n"
          "2000\tNew\t\t\tf\t9\tmany\n"
          "3000\tSmith\tAnn\n"
          "3001\tDeclined\n"
          "3001\tDeclined\n"
          "3000\tSmithers\n"
          "4000\tAborted\n"
          "1234\tUnread\n");
    // Four answers for five lines without an account when the run starts. 3000 is added on the
    // first answer, so its second line finds it and asks nothing. 3001 is declined twice, because
    // an answer is not remembered for the next line with that ID. The last one aborts at 4000.
    prompts->onQuestion(Prompt::Choice::Default)
        .onQuestion(Prompt::Choice::Alternate)
        .onQuestion(Prompt::Choice::Alternate)
        .onQuestion(Prompt::Choice::Cancel);
    const ImportEngine::Totals totals = run("CHANGE");
    ASSERT_EQ(prompts->questions.size(), 4u);
    EXPECT_EQ(prompts->questions[0].message,
              QStringLiteral("There is no existing record for the one you are trying to change. "
                             "What would you like to do?\r\rRecord ID: 3000"));
    EXPECT_EQ(prompts->questions[0].explanation, QStringLiteral("New Record: \rSmith, "));
    EXPECT_EQ(prompts->questions[0].defaultCaption, QStringLiteral("Add New Record"));
    EXPECT_EQ(prompts->questions[0].alternateCaption, QStringLiteral("Don't Add New"));
    EXPECT_EQ(wizard.log, kHead +
                              QStringLiteral("Record: 2000 Lunches not written: \"many\" is not "
                                             "a whole number\rRecord Ignored: 3001\rRecord "
                                             "Ignored: 3001\rImport aborted by user\r") +
                              closing(1, 0, 2));
    // The changed lines are 1234, 2000 and the second one of 3000. The count is checked here
    // because the closing lines of the log do not give it.
    EXPECT_EQ(totals.changed, 3);
    // Grade and lunches written, blank teacher, status and track kept, a cell of quotes alone
    // written as it stands.
    EXPECT_EQ(stored(1234, "Grade"), QStringLiteral("4"));
    EXPECT_EQ(stored(1234, "Teacher"), QStringLiteral("Adams"));
    EXPECT_EQ(stored(1234, "Status"), QStringLiteral("F"));
    EXPECT_EQ(stored(1234, "Track"), QStringLiteral("2"));
    EXPECT_EQ(stored(1234, "Lunches"), QStringLiteral("9"));
    EXPECT_EQ(stored(1234, "City"), QStringLiteral("''"));
    EXPECT_EQ(stored(1234, "Last"), QStringLiteral("Lee"));
    // The unreadable lunch count on this line did not hold back the rest of it: name, status and
    // track were written, the track as 0 because 9 is out of range.
    EXPECT_EQ(stored(2000, "Last"), QStringLiteral("New"));
    EXPECT_EQ(stored(2000, "Status"), QStringLiteral("F"));
    EXPECT_EQ(stored(2000, "Track"), QStringLiteral("0"));
    // Added at its first line, updated by its second; the status of an added one is "P1".
    EXPECT_EQ(stored(3000, "Last"), QStringLiteral("Smithers"));
    EXPECT_EQ(stored(3000, "Status"), QStringLiteral("P1"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students where ID in (3001, 4000)")),
              QStringLiteral("0"));
    EXPECT_EQ(wizard.shown.back(), 3);
}

TEST_F(ImportEngineTest, ReplaceKeepsTheMoneyAndChangeWritesEachFigureWithItsHistoryRow)
{
    exec(QStringLiteral("Insert into Students (ID, First, Last, Balance, Lunches, "
                        "Last_Deposit_Date, Status, Track) values (100005, 'Sean', 'Browne', "
                        "23.45, 6, '2026-02-01', 'P1', 1)"));
    addHistory(100005, QStringLiteral("Deposit"), QStringLiteral("23.45"),
               QStringLiteral("2026-02-01"));
    // Queries the store afresh at each call, so it can be compared before and after the second
    // run. Ordering by rowid gives the rows in the order they were written.
    const auto history = [this] {
        return column(QStringLiteral("Select Trans || ' ' || Amount from History where "
                                     "HistoryID = 100005 order by rowid"));
    };
    wizard.mapping = {QStringLiteral("ID"),      QStringLiteral("Last"),
                      QStringLiteral("First"),   QStringLiteral("Balance"),
                      QStringLiteral("Lunches"), QStringLiteral("Last_Deposit_Date")};
    write("100005\tBrown\tSean\t0.00\t0\t\n");
    prompts->onQuestion(Prompt::Choice::Default);
    EXPECT_TRUE(run("IMPORT").complete);
    // The roster's names are taken; the balance, counter and date are not, and the log says
    // where they are written instead.
    EXPECT_EQ(stored(100005, "Last"), QStringLiteral("Brown"));
    EXPECT_EQ(stored(100005, "Balance"), QStringLiteral("23.45"));
    EXPECT_EQ(stored(100005, "Lunches"), QStringLiteral("6"));
    EXPECT_EQ(stored(100005, "Last_Deposit_Date"), QStringLiteral("2026-02-01"));
    EXPECT_EQ(history(), QStringList{QStringLiteral("Deposit 23.45")});
    // The note names Balance and Lunches, which the line filled in, but not the date, whose cell
    // was blank.
    EXPECT_EQ(wizard.log, kHead +
                              QStringLiteral("Duplicate Record: 100005-----Replaced\r"
                                             "Record: 100005 Balance, Lunches not replaced: a "
                                             "replaced record keeps its balance, counters and "
                                             "dates; the Import Wizard's CHANGE writes them, "
                                             "each with a history row.\r") +
                              closing(0, 1, 0));

    // CHANGE writes a changed figure with its history row, as Edit Account does; a figure the
    // line repeats, or leaves blank, is no change.
    write("100005\tBrown\tSean\t30\t\t2026-03-02\n"
          "100005\tBrown\tSean\t30.00\t6\t\n");
    // The first line moves the balance from 23.45 to 30 and sets a new date, which makes two
    // history rows. The second gives 30.00 and 6, both equal to what is stored by then, and a
    // blank date, so it adds none. Amounts are thus compared as numbers, not as text.
    EXPECT_TRUE(run("CHANGE").complete);
    EXPECT_EQ(stored(100005, "Balance"), QStringLiteral("30"));
    EXPECT_EQ(stored(100005, "Lunches"), QStringLiteral("6"));
    EXPECT_EQ(stored(100005, "Last_Deposit_Date"), QStringLiteral("2026-03-02"));
    EXPECT_EQ(history(), (QStringList{QStringLiteral("Deposit 23.45"), QStringLiteral("CBA 30.00"),
                                      QStringLiteral("CLD 2026-03-02")}));
}

TEST_F(ImportEngineTest, ChangeWritesNoFigureWithoutItsHistoryRow)
{
    addStudent(2001, QStringLiteral("A"), QStringLiteral("Old"), {}, QStringLiteral("1"));
    addStudent(2002, QStringLiteral("B"), QStringLiteral("Old"), {}, QStringLiteral("2"));
    // The trigger refuses the history row of the second account alone, so the first line is
    // written without trouble before the second one fails.
    failOn(QStringLiteral("full"), QStringLiteral("INSERT"), QStringLiteral("History"),
           QStringLiteral("NEW.HistoryID = 2002"));
    wizard.mapping = {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("Balance")};
    write("2001\tNew\t5\n2002\tNew\t6\n");
    prompts->onMessage();
    EXPECT_FALSE(run("CHANGE").complete);
    // The store's error message commits nothing: the line's name stays unwritten with its
    // figure, and the group it was in is undone whole.
    for (const qint64 id : {2001, 2002}) {
        // The accounts began with balances 1 and 2, which is the ID less 2000. 2001 is back at its
        // old name and balance although its own line succeeded, because both lines were in the
        // same group.
        EXPECT_EQ(stored(id, "Last"), QStringLiteral("Old"));
        EXPECT_EQ(stored(id, "Balance"), QString::number(id - 2000));
    }
    // Not even the first line's history row is left, since it went with the group.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from History")), QStringLiteral("0"));
    EXPECT_TRUE(wizard.log.contains(
        QLatin1String("Line 2: the record could not be written; the import stopped. No line "
                      "was imported.")));
}

TEST_F(ImportEngineTest, TheRunsLogGoesOwnerOnlyToTheProgramFolderWithEachSavedGroup)
{
    // The clock is fixed so that the date and time in the log's heading can be foretold.
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(10, 5, 7)); });
    const QString path = programFile(QStringLiteral("Last Import Log.txt"));
    // Gives an empty text if the file cannot be opened, so a missing log shows up as a failed
    // comparison. It is read as raw bytes, which keeps the \r\n line ends visible.
    const auto onDisk = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    {
        // An older log lies there, readable by others. The run must replace its text and also
        // narrow its permissions, which creating the file anew would not put to the test. The
        // inner block closes the file before the run opens it.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier run\r\n");
        earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadOther);
    }
    storedAccount(100005);
    wizard.mapping = {QStringLiteral("ID"), QStringLiteral("Last")};
    write("ID\tLast\n1\tA\n2\tB\n3\tC\n100005\tLee\n5001\tD\n");
    // What a crash at the duplicate question would leave: the lines saved before it.
    QString atQuestion;
    // This entry names the answer given, so it comes after the question. What is on disk at that
    // moment shows that the lines before the duplicate were already saved and noted.
    wizard.logged = [&](const QString& text) {
        if (text.startsWith(QLatin1String("Duplicate Record")))
            atQuestion = onDisk();
    };
    prompts->onQuestion(Prompt::Choice::Default);
    EXPECT_TRUE(run("IMPORT").complete);

    // Built with the same default locale and long formats as the log, so the comparison holds
    // whatever locale the tests run under.
    const QString heading = QLocale().toString(QDate(2026, 3, 16), QLocale::LongFormat) +
                            QStringLiteral("\r\n") +
                            QLocale().toString(QTime(10, 5, 7), QLocale::LongFormat) +
                            QStringLiteral("\r\n-------------------------\r\nImporting New "
                                           "Records\r\n-------------------------\r\n\r\n");
    EXPECT_EQ(atQuestion, heading + QStringLiteral("File: ") +
                              QDir::toNativeSeparators(wizard.file) +
                              QStringLiteral(" (IMPORT)\r\nSaved through line 4 (ID 3).\r\n"));
    EXPECT_EQ(onDisk(), atQuestion + QStringLiteral("Duplicate Record: 100005-----Replaced\r\n"
                                                    "Saved through line 6 (ID 5001).\r\n"
                                                    "\r\n\r\n4 Records were imported\r\n"
                                                    "1 Records were replaced\r\n"
                                                    "0 Records were ignored\r\n"
                                                    "\r\n\r\n\r\n\r\n"));
    // The window's log holds no saved-line notes.
    EXPECT_FALSE(wizard.log.contains(QLatin1String("Saved through")));
    // Qt reports the current user's own rights beside the owner's. They are masked out so that the
    // check is on the owner bits and on there being none for the group or others.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ImportEngineTest, FailedWriteKeepsEarlierGroupsLogsTheLineAndFreesTheLock)
{
    App().postgres = true;
    QByteArray lines;
    // The first group is whole; the failure is in the second, whose lines go with it.
    const int firstGroup = LineGroups::kLines;
    // There is no header, so the line number equals the ID. The count runs 500 past the first
    // group, which puts the failing line, 100 past it, well inside the second group with lines
    // both before and after it.
    for (int id = 1; id <= firstGroup + 500; ++id)
        lines += QByteArray::number(id) + "\tL" + QByteArray::number(id) + "\n";
    write(lines);
    failOn(QStringLiteral("full"), QStringLiteral("INSERT"), QStringLiteral("Students"),
           QStringLiteral("NEW.ID = ") + QString::number(firstGroup + 100));
    // The failed insert is told once.
    prompts->onMessage();
    const ImportEngine::Totals totals = run("IMPORT");
    EXPECT_FALSE(totals.complete);
    const QString kept = QString::number(firstGroup);
    // The 99 lines of the second group that went in before the failure are undone with it, so they
    // are in neither the range named nor the total.
    EXPECT_EQ(wizard.log, kHead + QStringLiteral("Line ") + QString::number(firstGroup + 100) +
                              QStringLiteral(": the record could not be written; the "
                                             "import stopped. Lines 1 to ") +
                              kept + QStringLiteral(" were imported; no later line was.\r") +
                              closing(firstGroup, 0, 0));
    EXPECT_EQ(students(), firstGroup);
    // The failure came while a group was open, and the lock must still be free afterwards; left at
    // -1 it would keep later imports out.
    EXPECT_EQ(stored(-1, "Track"), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// Each group of lines takes the posting lock inside its own transaction and lets it go before
// it commits: what another station sees, and what a station lost half way would leave, is a free
// lock. A report that takes it while the office reads a question stops the import there.
TEST_F(ImportEngineTest, EachGroupHoldsThePostingLockInsideItsOwnTransaction)
{
    App().postgres = true;
    // A connection of its own sees committed data only, as another station would. Reading the lock
    // through the test's own connection would also show changes not yet committed.
    const auto other = connectTo(QStringLiteral("QZD2011.kvb"));
    // A failed read gives the word "unreadable" instead of ending the test, so it turns up in the
    // list compared below.
    const auto lockSeen = [&] {
        const auto rows = other->select(QStringLiteral("SELECT Track FROM Students WHERE ID = -1"));
        return rows ? rows->text(0) : QStringLiteral("unreadable");
    };
    storedAccount(100005);
    wizard.mapping = {QStringLiteral("ID"), QStringLiteral("Last")};
    write("1\tA\n100005\tLee\n3\tC\n");
    // Seen while a group writes (the replaced account's line) and while the question waits.
    QStringList seen;
    wizard.logged = [&](const QString& text) {
        if (text.startsWith(QLatin1String("Duplicate Record")))
            seen << lockSeen();
    };
    prompts->onQuestion(Prompt::Choice::Default, [&] { seen << lockSeen(); });
    EXPECT_TRUE(run("IMPORT").complete);
    // The question's callback adds the first entry and the log's callback the second, while the
    // replaced account's group is still open. Both are "0": in the first case no group is open,
    // and in the second the lock taken is not yet committed.
    EXPECT_EQ(seen, QStringList({"0", "0"}));
    EXPECT_EQ(stored(100005, "Last"), QStringLiteral("Lee"));
    EXPECT_EQ(stored(-1, "Track"), QStringLiteral("0"));

    // A report begins posting while the office reads the question: the import stops there.
    exec(QStringLiteral("DELETE FROM Students WHERE ID IN (1, 3)"));
    write("1\tA\n100005\tLee2\n3\tC\n");
    wizard.log.clear();
    // The earlier callback is taken off so that the second run does not add to the list already
    // checked.
    wizard.logged = {};
    // The update takes the lock only if it is free, and one changed row proves that it did. It
    // also shows that the import keeps no write transaction open while the question waits, since
    // SQLite allows one writer at a time.
    prompts->onQuestion(Prompt::Choice::Default, [&] {
        EXPECT_TRUE(other->execute(
            QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1 AND Track = 0")));
        EXPECT_EQ(other->changes(), 1);
    });
    EXPECT_FALSE(run("IMPORT").complete);
    EXPECT_TRUE(wizard.log.contains(
        QLatin1String("A meal or deposit report began posting, so the import stopped after line "
                      "1: the lines before it are saved. Import the rest once the report has "
                      "finished.")))
        << wizard.log.toStdString();
    EXPECT_EQ(stored(1, "Last"), QStringLiteral("A"));
    // The answer was to replace, but the lock was gone by the time the line was to be written, so
    // "Lee2" is not stored. Account 1 was saved before the question, and 3 was never added.
    EXPECT_EQ(stored(100005, "Last"), QStringLiteral("Lee"));
    EXPECT_EQ(students(), 2);
    // The lock now belongs to the report, so the import must leave it at -1 and not free it on its
    // way out.
    EXPECT_EQ(stored(-1, "Track"), QStringLiteral("-1"));
}

TEST_F(ImportEngineTest, RefusedWhileAReportPostsAndUnreadableFileEndsAtOnce)
{
    App().postgres = true;
    holdPostingLock();
    write("1\tA\n");
    prompts->onMessage();
    EXPECT_FALSE(run("IMPORT").complete);
    // The refusal comes before the heading is logged, so the window's log stays empty; the office
    // learns of it from the message.
    EXPECT_EQ(wizard.log, QString());
    EXPECT_EQ(students(), 0);

    exec(QStringLiteral("Update Students set Track = 0 where ID = -1"));
    wizard.file = programFile(QStringLiteral("missing.txt"));
    // This run gets past the lock and logs its heading, and then finds no file. It still ends with
    // the closing totals, all zero, and leaves the lock free.
    EXPECT_FALSE(run("MESH").complete);
    EXPECT_EQ(wizard.log, kHead + QStringLiteral("The import file could not be opened: ") +
                              wizard.file + QChar(13) + closing(0, 0, 0));
    EXPECT_EQ(stored(-1, "Track"), QStringLiteral("0"));
}

TEST_F(ImportEngineTest, LineEndsAndAMappingNamedTwice)
{
    wizard.mapping = {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("last")};
    // The file starts with a UTF-8 byte order mark, which must be dropped or the first ID would
    // not be a number. The literal is split after it because a hex escape takes in every hex digit
    // that follows, and the 7 would become part of it. The first line is an account and not a
    // header, so it is imported.
    write("\xEF\xBB\xBF"
          "7\tA\tB\r\n8\tC\tD\r9\tE\n10\tG\tH\n");
    EXPECT_TRUE(run("MESH").complete);
    // The line for 9 has no third cell, and its name is empty rather than "E": the column that
    // counts is the later one even when the line does not reach it.
    EXPECT_EQ(
        column(QStringLiteral("Select Last from Students where ID > 0 order by ID")),
        (QStringList{QStringLiteral("B"), QStringLiteral("D"), QString(), QStringLiteral("H")}));
}

} // namespace
