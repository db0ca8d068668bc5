// The state reporting exports: which students they cover, the lines of each file, the file's
// text form, and an export that cannot finish leaving no file behind.

#include "store/StoreFixture.h"
#include "support/UsualUmask.h"

#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "tools/SNACS.h"
#include "tools/ToolWindows.h"

#include <QFile>

namespace {

class SNACSTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        Dates::setClock([] { return QDateTime(QDate(2021, 10, 4), QTime(9, 30)); });
        ToolWindows::provide();
        app().Tracks[3] = QStringLiteral("North");
        struct Student {
            qint64 id;
            const char* status;
            const char* track;
        };
        // Inserted out of order: the files follow ascending ID.
        for (const Student& s :
             {Student{12, "R2", "3"}, Student{9, "F", "0"}, Student{30, "P3", nullptr},
              Student{40, "A", "1"}, Student{41, "X", "1"}, Student{42, "", "1"},
              Student{43, "CG", "1"}, Student{44, "AG", "1"}}) {
            exec(QStringLiteral("Insert into Students (ID, First, Last, Status, Track, Address, "
                                "City, State, Zip, Grade, BirthDate, EnrollmentDate, Phone, "
                                "Email) values (?, 'Ann', ?, ?, ?, '1 Elm', 'Troy', 'NY', "
                                "'12180', '3', '2012-03-07', '2020-09-01', '555', 'a@b.c')"),
                 {s.id, QStringLiteral("Lee") + QString::number(s.id),
                  QString::fromLatin1(s.status),
                  s.track ? QVariant(QString::fromLatin1(s.track)) : QVariant()});
        }
        window = qobject_cast<SNACS*>(WorkWindows::fetch(QStringLiteral("SNACS")));
        WorkWindows::show(window);
        file = programDir.filePath(QStringLiteral("out.csv"));
    }
    void TearDown() override
    {
        WorkWindows::clear();
        Dates::setClock({});
        StoreFixture::TearDown();
    }

    void meal(qint64 id, const char* trans, const char* date, const char* eligibility = "P")
    {
        exec(QStringLiteral("Insert into History (HistoryID, Trans, TransDate, Eligibility) "
                            "values (?, ?, ?, ?)"),
             {id, QString::fromLatin1(trans), QString::fromLatin1(date),
              QString::fromLatin1(eligibility)});
    }
    void application(qint64 id, const char* date, const char* method)
    {
        exec(QStringLiteral("Insert into Application (ApplicationLink, ApplicationDate, "
                            "ApplicationMethod) values (?, ?, ?)"),
             {QString::number(id), QString::fromLatin1(date), QString::fromLatin1(method)});
    }
    static void setDate(CalendarDate* control, const QDate& day)
    {
        control->NewDate->setDateValue(day);
    }
    QByteArray written() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }
    QStringList lines() const
    {
        QStringList out = QString::fromUtf8(written()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(out.last(), QString()) << "every line ends with CR LF";
        out.removeLast();
        return out;
    }

    SNACS* window = nullptr;
    QString file;
};

TEST_F(SNACSTest, OpensWithItsStartingValuesAndResetsThePOSDates)
{
    EXPECT_EQ(window->size(), QSize(600, 400));
    EXPECT_TRUE(window->CBUseTracks->isChecked());
    EXPECT_FALSE(window->CBIncludePOSHeaders->isChecked());
    EXPECT_FALSE(window->TracksDictionary().has_value());
    setDate(window->CDBegin1, QDate(2021, 1, 2));
    setDate(window->CDEnd1, QDate(2021, 1, 3));
    setDate(window->DateQualification, QDate(2021, 1, 4));
    window->Reset->click();
    EXPECT_EQ(window->CDBegin1->NewDate->date(), QDate(2021, 10, 4));
    EXPECT_EQ(window->CDEnd1->NewDate->date(), QDate(2021, 10, 4));
    EXPECT_EQ(window->DateQualification->NewDate->date(), QDate(2021, 1, 4));
}

TEST_F(SNACSTest, POSFileHasOneLinePerMealInTheRangeEndDayIncluded)
{
    const UsualUmask umask;
    meal(12, "L", "2021-09-01 11:42:07"); // the begin day with a time
    meal(12, "B", "2021-09-05");
    meal(12, "D", "2021-09-06");          // a deposit: never a meal line
    meal(12, "CL", "2021-09-06");         // an account change
    meal(12, "M", "2021-09-30 12:00:00"); // the end day with a time
    meal(12, "S", "2021-10-01");          // after the range
    meal(9, "L", "2021-09-10", "");       // no eligibility recorded
    meal(40, "L", "2021-09-10", "A");     // an adult's: not claimed
    setDate(window->CDBegin1, QDate(2021, 9, 1));
    setDate(window->CDEnd1, QDate(2021, 9, 30));
    window->CBIncludePOSHeaders->setChecked(true);
    prompts->onSaveFile(file);
    window->BtnPos->click();
    EXPECT_EQ(prompts->fileRequests.back().suggestedName, QStringLiteral("POS-2021-10-04.csv"));
    EXPECT_EQ(lines(), QStringList({
                           "Site Code\tSite Name\tStudent Local ID\tStudent Last Name\tStudent "
                           "First Name\tStudent MI\tServing Date\tEligibility\tMeal Type",
                           "0\t\t9\tLee9\tAnn\t\t09/10/2021\t\tL",
                           "3\tNorth\t12\tLee12\tAnn\t\t09/01/2021\tP\tL",
                           "3\tNorth\t12\tLee12\tAnn\t\t09/05/2021\tP\tB",
                           "3\tNorth\t12\tLee12\tAnn\t\t09/30/2021\tP\tM",
                       }));
    EXPECT_EQ(window->TracksDictionary()->size(), 3);
    EXPECT_EQ(window->TracksDictionary()->value(QStringLiteral("30")), QString());
    // The state's files name every student: their owner's alone.
    EXPECT_TRUE(ownerOnly(file));

    // The typed site for all; no header; a begin after the end finds nothing.
    window->CBUseTracks->setChecked(false);
    window->CBIncludePOSHeaders->setChecked(false);
    window->AltSiteCode->setText(QStringLiteral("S1"));
    prompts->onSaveFile(file);
    window->BtnPos->click();
    EXPECT_TRUE(lines().first().startsWith(QStringLiteral("S1\t\t9\t")));
    setDate(window->CDBegin1, QDate(2021, 10, 1));
    prompts->onSaveFile(file);
    window->BtnPos->click();
    EXPECT_EQ(written(), QByteArray());
}

// A meal is claimed by the status of the day it was served, also when the account has been
// deleted or its status has changed since.
TEST_F(SNACSTest, POSFileClaimsEveryMealByTheStatusOfItsDay)
{
    meal(12, "L", "2021-09-02 11:00:00", "R");
    meal(12, "L", "2021-09-03 11:00:00", "R");
    meal(41, "L", "2021-09-02 11:05:00", "F"); // free then, closed ("X") now
    meal(30, "B", "2021-09-02 08:00:00", "A"); // paid now, an adult's meal then
    meal(77, "L", "2021-09-03 11:10:00", "");  // long deleted, no eligibility kept
    meal(9, "S", "2021-09-03 14:00:00", "F");
    app().FamID = QStringLiteral("0");
    ASSERT_TRUE(store().DeleteRecord(QStringLiteral("12"), KVB::WithHistory::Keep));
    setDate(window->CDBegin1, QDate(2021, 9, 1));
    setDate(window->CDEnd1, QDate(2021, 9, 30));
    prompts->onSaveFile(file);
    window->BtnPos->click();
    EXPECT_EQ(written(), QByteArray("0\t\t9\tLee9\tAnn\t\t09/03/2021\tF\tS\r\n"
                                    "\t\t12\t\t\t\t09/02/2021\tR\tL\r\n"
                                    "\t\t12\t\t\t\t09/03/2021\tR\tL\r\n"
                                    "1\t\t41\tLee41\tAnn\t\t09/02/2021\tF\tL\r\n"
                                    "\t\t77\t\t\t\t09/03/2021\t\tL\r\n"));

    // The typed site is every line's, the deleted accounts' too.
    window->CBUseTracks->setChecked(false);
    window->AltSiteCode->setText(QStringLiteral("S1"));
    window->AltSiteName->setText(QStringLiteral("Main"));
    prompts->onSaveFile(file);
    window->BtnPos->click();
    EXPECT_EQ(lines().value(1), QStringLiteral("S1\tMain\t12\t\t\t\t09/02/2021\tR\tL"));
}

TEST_F(SNACSTest, EligibilityFileTakesTheLatestApplicationBeforeTheDay)
{
    application(12, "2021-08-15", "11-Income");
    application(12, "2021-10-03", "DC");
    application(30, "2021-11-01", "40-W-2 Cash Benefits"); // only later ones: "None"
    application(40, "2021-08-15", "11-Income");            // not exported
    struct Case {
        QDate day;
        const char* line12;
    };
    for (const Case& c : {Case{QDate(2021, 9, 30), "12\tLee12\tAnn\t\tR\t2021-08-15\t11"},
                          Case{QDate(2021, 10, 20), "12\tLee12\tAnn\t\tR\t2021-10-03\tDC"},
                          // An application of the day itself does not count yet.
                          Case{QDate(2021, 10, 3), "12\tLee12\tAnn\t\tR\t2021-08-15\t11"}}) {
        setDate(window->DateQualification, c.day);
        window->CBIncludeStudentHeaders->setChecked(true);
        prompts->onSaveFile(file);
        window->BtnEligibility->click();
        EXPECT_EQ(prompts->fileRequests.back().suggestedName,
                  QStringLiteral("Eligibility-") + Dates::sqlDate(c.day) + ".csv");
        EXPECT_EQ(lines(), QStringList({"Student Local ID\tStudent Last Name\tStudent First "
                                        "Name\tStudent MI\tEligibility\tApproval Date\tReason\t"
                                        "Notes",
                                        "9\tLee9\tAnn\t\tF\t\t", QString::fromLatin1(c.line12),
                                        "30\tLee30\tAnn\t\tP\t\tNone"}));
    }
}

// An application's date is read in the forms it may be stored in (blanks before it, one or two
// digits of month and day, a time or anything else after it); any other form dates nothing.
TEST_F(SNACSTest, EligibilityFileReadsTheFormsOfAnApplicationDate)
{
    setDate(window->DateQualification, QDate(2021, 9, 30));
    const struct {
        const char* date; // UTF-8
        const char* answer;
    } cases[] = {
        {" \t\r\n\v\f2021-9-5", "2021-09-05\t11"},
        {"2021-09-05 23:59:59", "2021-09-05\t11"},
        {"2021-09-291", "2021-09-29\t11"},
        {"2021-09-29\xC3\xA9", "2021-09-29\t11"},
        {"2021-09-30", "\tNone"}, // the qualification day itself
        {"2021-02-30", "\tNone"}, // no such day
        {"0000-01-01", "\tNone"}, // no year 0
        {"0999-01-02", "0999-01-02\t11"},
        {"21-09-05", "\tNone"},
        {"02021-09-05", "\tNone"},
        {"2021-123-05", "\tNone"},
        {"2021-1-", "\tNone"},
        {"2021/09/05", "\tNone"},
        {"", "\tNone"},
        {"\xC2\xA0"
         "2021-09-05",
         "\tNone"}, // a blank beyond ASCII
        {"\xEF\xBC\x92"
         "021-09-05",
         "\tNone"}, // a digit beyond ASCII
    };
    for (const auto& c : cases) {
        exec(QStringLiteral("Delete from Application"));
        exec(QStringLiteral("Insert into Application (ApplicationLink, ApplicationDate, "
                            "ApplicationMethod) values ('12', ?, '11-Income')"),
             {QString::fromUtf8(c.date)});
        prompts->onSaveFile(file);
        window->BtnEligibility->click();
        EXPECT_EQ(lines().value(1), QStringLiteral("12\tLee12\tAnn\t\tR\t") + c.answer) << c.date;
    }
}

TEST_F(SNACSTest, StudentFileHasThirtyOneFieldsPerStudent)
{
    window->LocalAgencyCode->setText(QStringLiteral("LA7"));
    prompts->onSaveFile(file);
    window->BtnStudent->click();
    EXPECT_EQ(prompts->fileRequests.back().suggestedName, QStringLiteral("Student-2021-10-04.csv"));
    const QStringList out = lines();
    ASSERT_EQ(out.size(), 3);
    const QStringList fields = out[1].split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 31);
    EXPECT_EQ(fields.mid(0, 9),
              QStringList({"LA7", "3", "12", "", "Ann", "Lee12", "", "2012-03-07", "3"}));
    EXPECT_EQ(fields.mid(11, 7), QStringList({"1 Elm", "", "", "Troy", "NY", "12180", ""}));
    EXPECT_EQ(fields[21], QString()); // the phone and e-mail are not written
    EXPECT_EQ(fields[29], QStringLiteral("2020-09-01"));
    EXPECT_EQ(fields[30], QString());
    EXPECT_EQ(out[2].section(QLatin1Char('\t'), 0, 2), QStringLiteral("LA7\t\t30"));

    // With the header: 31 names, the first as the state spells it.
    window->CBIncludeStudentHeaders->setChecked(true);
    prompts->onSaveFile(file);
    window->BtnStudent->click();
    EXPECT_EQ(lines().first().split(QLatin1Char('\t')).size(), 31);
    EXPECT_TRUE(lines().first().startsWith(QStringLiteral("Locan Agency Code\tLocal Site Code")));
}

// A tab or a line break inside a value is written as a blank: each file keeps one line per
// student (or meal) with its columns in place. Formula-like text stays exact: these files are
// read by the state's program, not a spreadsheet.
TEST_F(SNACSTest, EveryFileKeepsOneLinePerStudentWhateverItsValuesHold)
{
    exec(QStringLiteral("Update Students set Last = ?, First = ?, Address = ?, City = ? "
                        "where ID = 12"),
         {QStringLiteral("Multi\tCell"), QStringLiteral("=1+1"), QStringLiteral("1 Elm\r\nApt 2"),
          QStringLiteral("Troy\n")});
    meal(12, "L", "2021-10-04");
    application(12, "2021-08-15", "11-Income");
    setDate(window->CDBegin1, QDate(2021, 10, 4));
    setDate(window->CDEnd1, QDate(2021, 10, 4));
    setDate(window->DateQualification, QDate(2021, 9, 30));
    const struct {
        QPushButton* button;
        qsizetype lines;
        qsizetype fields;
        const char* line12;
    } files[] = {
        {window->BtnPos, 1, 9, "3\tNorth\t12\tMulti Cell\t=1+1\t\t10/04/2021\tP\tL"},
        {window->BtnEligibility, 3, 7, "12\tMulti Cell\t=1+1\t\tR\t2021-08-15\t11"},
        {window->BtnStudent, 3, 31, nullptr},
    };
    for (const auto& f : files) {
        prompts->onSaveFile(file);
        f.button->click();
        const QStringList out = lines();
        ASSERT_EQ(out.size(), f.lines) << written().toStdString();
        for (const QString& line : out) {
            EXPECT_EQ(line.split(QLatin1Char('\t')).size(), f.fields) << line.toStdString();
        }
        if (f.line12) {
            EXPECT_TRUE(out.contains(QString::fromLatin1(f.line12))) << written().toStdString();
        }
    }
    const QStringList student = lines()[1].split(QLatin1Char('\t'));
    EXPECT_EQ(student.mid(4, 2), QStringList({"=1+1", "Multi Cell"}));
    EXPECT_EQ(student[11], QStringLiteral("1 Elm  Apt 2"));
    EXPECT_EQ(student[14], QStringLiteral("Troy "));
}

// Each file byte for byte as it has always been written, with values that try how text goes
// out: a tab or line break as a blank, letters beyond ASCII as they are, bytes that are not
// UTF-8 as the replacement character, a byte-order mark that begins a value dropped, a track
// stored as text, a serving date of unusual digits, and a meal of a long-deleted account.
TEST_F(SNACSTest, EveryFileIsByteForByteWhatItWas)
{
    app().Tracks[5] = QStringLiteral("So\tuth");
    exec(QStringLiteral("Update Students set Last = ?, First = ?, Address = ?, City = ? "
                        "where ID = 12"),
         {QStringLiteral("M\u00fcl\tler\r\n"), QStringLiteral("Jos\u00e9 \U0001F600"),
          QStringLiteral("1 Elm\nApt 2"), QStringLiteral("\tTroy")});
    exec(QStringLiteral("Update Students set Last = CAST(x'4C6565FF39' AS TEXT), "
                        "First = CAST(x'EFBBBF416E6E' AS TEXT), Grade = CAST(x'33E282' AS TEXT) "
                        "where ID = 9"));
    exec(QStringLiteral("Insert into Students (ID, First, Last, Status, Track, BirthDate) "
                        "values (31, 'Bo', 'Tan', 'P1', 'T2', '2013-1-2'), "
                        "(32, 'Cy', 'Ng', 'R', 5, NULL)"));
    meal(9, "L", "2021-09-01", "");
    meal(12, "L", "2021-08-31 23:59:59", "R"); // the day before the period
    meal(12, "L", "2021-09-02 11:00:00", "R");
    meal(12, "B", "2021-09-2", "r");           // one digit of day, a small letter kept
    meal(12, "S", "2021-09-30 13:00:00", "R"); // the last day with a time
    meal(12, "L", "2021-10-01", "R");          // the day after
    meal(31, "M", "2021-09-1\t5", "P1");
    exec(QStringLiteral("Insert into History (HistoryID, Trans, TransDate, Eligibility) "
                        "values (32, 'L', ?, 'F')"),
         {QStringLiteral("2021-09-1\u00e9\u00e8")}); // two characters of day, whatever they are
    meal(77, "L", "2021-09-16 11:00:00", "F");       // deleted long ago
    exec(QStringLiteral("Update History set Eligibility = 'F' || char(9) || 'x' "
                        "where HistoryID = 77"));
    application(9, "2021-08-15", "1\t1-Income");
    application(12, "2021-08-20", "DC\r\n");
    application(31, "2021-8-5", "28-DC Foster");
    application(31, "soon", "40-W-2 Cash Benefits"); // the latest, but no date: the one before
    application(32, "2021-09-01", "A");
    application(32, "2021-09-01", "B"); // the same day, entered later
    exec(QStringLiteral("Insert into Application (ApplicationLink, ApplicationDate, "
                        "ApplicationMethod) values ('030', '2021-01-01', 'DC')")); // not 30's
    setDate(window->CDBegin1, QDate(2021, 9, 1));
    setDate(window->CDEnd1, QDate(2021, 9, 30));
    setDate(window->DateQualification, QDate(2021, 9, 30));
    window->LocalAgencyCode->setText(QStringLiteral("LA\t7"));

    const auto crlf = [](std::initializer_list<QByteArray> lines) {
        QByteArray text;
        for (const QByteArray& line : lines)
            text += line + "\r\n";
        return text;
    };
    const QByteArray last9 = "Lee\xEF\xBF\xBD"
                             "9";
    const QByteArray names12 = "M\xC3\xBCl ler  \tJos\xC3\xA9 \xF0\x9F\x98\x80";
    const QByteArray meals[] = {
        "\t9\t" + last9 + "\tAnn\t\t09/01/2021\t\tL",
        "\t12\t" + names12 + "\t\t09/02/2021\tR\tL",
        "\t12\t" + names12 + "\t\t09/2/2021\tr\tB",
        "\t12\t" + names12 + "\t\t09/30/2021\tR\tS",
        "\t31\tTan\tBo\t\t09/1 /2021\tP\tM",
        "\t32\tNg\tCy\t\t09/1\xC3\xA9/2021\tF\tL",
        "\t77\t\t\t\t09/16/2021\tF\tL",
    };
    const QByteArray sites[] = {"0\t",  "3\tNorth",  "3\tNorth", "3\tNorth",
                                "T2\t", "5\tSo uth", "\t"};
    QByteArray byTrack;
    QByteArray typed = crlf({"Site Code\tSite Name\tStudent Local ID\tStudent Last Name\t"
                             "Student First Name\tStudent MI\tServing Date\tEligibility\t"
                             "Meal Type"});
    for (size_t i = 0; i < std::size(meals); ++i) {
        byTrack += crlf({sites[i] + meals[i]});
        typed += crlf({"S 1\tMa  in" + meals[i]});
    }
    prompts->onSaveFile(file);
    window->BtnPos->click();
    EXPECT_EQ(written(), byTrack);

    // The typed site, blanked as any value; the header.
    window->CBUseTracks->setChecked(false);
    window->AltSiteCode->setText(QStringLiteral("S\t1"));
    window->AltSiteName->setText(QStringLiteral("Ma\r\nin"));
    window->CBIncludePOSHeaders->setChecked(true);
    prompts->onSaveFile(file);
    window->BtnPos->click();
    EXPECT_EQ(written(), typed);

    prompts->onSaveFile(file);
    window->BtnEligibility->click();
    EXPECT_EQ(written(),
              crlf({"9\t" + last9 + "\tAnn\t\tF\t2021-08-15\t1 1",
                    "12\t" + names12 + "\t\tR\t2021-08-20\tDC  ", "30\tLee30\tAnn\t\tP\t\t",
                    "31\tTan\tBo\t\tP\t2021-08-05\t28", "32\tNg\tCy\t\tR\t2021-09-01\tB"}));

    window->CBUseTracks->setChecked(true);
    prompts->onSaveFile(file);
    window->BtnStudent->click();
    const auto tabs = [](int count) { return QByteArray(count, '\t'); };
    const QByteArray guardians = tabs(13); // columns 18 to 29, between their tabs
    const QByteArray students = crlf(
        {"LA 7\t0\t9\t\tAnn\t" + last9 + "\t\t2012-03-07\t3\xEF\xBF\xBD\xEF\xBF\xBD" + tabs(3) +
             "1 Elm\t\t\tTroy\tNY\t12180" + guardians + "2020-09-01\t",
         "LA 7\t3\t12\t\tJos\xC3\xA9 \xF0\x9F\x98\x80\tM\xC3\xBCl ler  \t\t2012-03-07\t3" +
             tabs(3) + "1 Elm Apt 2\t\t\t Troy\tNY\t12180" + guardians + "2020-09-01\t",
         "LA 7\t\t30\t\tAnn\tLee30\t\t2012-03-07\t3" + tabs(3) + "1 Elm\t\t\tTroy\tNY\t12180" +
             guardians + "2020-09-01\t",
         "LA 7\tT2\t31\t\tBo\tTan\t\t2013-1-2" + tabs(23), "LA 7\t5\t32\t\tCy\tNg" + tabs(25)});
    EXPECT_EQ(written(), students);

    // The typed site code, blanked, on every line in place of the track.
    window->CBUseTracks->setChecked(false);
    prompts->onSaveFile(file);
    window->BtnStudent->click();
    QByteArray typedSite;
    for (QByteArray line : students.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype code = line.indexOf('\t') + 1;
        typedSite += line.replace(code, line.indexOf('\t', code) - code, "S 1") + '\n';
    }
    EXPECT_EQ(written(), typedSite);
}

TEST_F(SNACSTest, AFailedReadOrWriteLeavesNoFile)
{
    // Cancel writes nothing and says nothing.
    prompts->onSaveFile(QString());
    window->BtnPos->click();
    EXPECT_FALSE(QFile::exists(file));

    // The applications cannot be read: the export stops and says so.
    exec(QStringLiteral("Alter table Application rename to Gone"));
    prompts->onSaveFile(file).onMessage();
    window->BtnEligibility->click();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("was not written")));

    // The history cannot be read.
    exec(QStringLiteral("Alter table History rename to Gone2"));
    prompts->onSaveFile(file).onMessage().onMessage();
    window->BtnPos->click();
    EXPECT_FALSE(QFile::exists(file));

    // The students cannot be read: no file is asked for.
    exec(QStringLiteral("Alter table Students rename to Gone3"));
    prompts->onMessage();
    window->BtnStudent->click();
    EXPECT_EQ(prompts->pending(), 0);
}

} // namespace
