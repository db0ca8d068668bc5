// What the long import runs leave behind, compared with the expected files: Change Data, the
// Import Wizard's IMPORT, CHANGE and MESH, and the older window's Import Records, each over
// accounts holding what a data file in use holds (NULLs never written, quotes, a lower-case
// status, a real counter, text in a money column, families), so that a faster run is seen to
// store exactly what the run before it stored: every row, value and storage class, every
// history row, the log and the current student the run leaves in the application.

#include "ImportFixture.h"

#include "import/ImportEngine.h"
#include "support/StoredState.h"

#include <QBuffer>
#include <QImage>

namespace {

const QString kCR(QChar(13));

// The accounts of a school in use, IDs 2001 to 2000 + count.
void variedStudents(DbConnection& db, int count)
{
    const char* const statuses[] = {"F", "r", "P1", nullptr, "X", "A", "r2"};
    const auto maybe = [](bool present, const QVariant& value) {
        return present ? value : QVariant();
    };
    ASSERT_TRUE(db.execute(QStringLiteral("BEGIN")));
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        const char* status = statuses[i % 7];
        const QVariant balance = i % 11 == 0  ? QVariant(QStringLiteral("n/a"))
                                 : i % 4 == 0 ? QVariant(12.5)
                                 : i % 4 == 1 ? QVariant(-3.25)
                                 : i % 4 == 2 ? QVariant(0.0)
                                              : QVariant();
        const QVariant lunches = i % 3 == 0   ? QVariant(qint64(5))
                                 : i % 3 == 1 ? QVariant(2.5)
                                              : QVariant();
        ASSERT_TRUE(db.execute(
            QStringLiteral(
                "INSERT INTO Students (ID, First, Last, Address, City, State, Zip, Phone, Email, "
                "Teacher, Grade, Status, Track, Balance, Lunches, Breakfasts, Milks, Snacks, "
                "Ala_Carte, Deposit_Total, Last_Deposit, Last_Deposit_Date, "
                "Last_Transaction_Date, Note, Pin, FamilyID, Extra, Block_Activity, Marked, "
                "EnrollmentDate, BirthDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {2001 + i, maybe(i % 5 != 0, i % 10 == 1 ? QStringLiteral("D'Arcy") : "F" + n),
             i % 9 == 0 ? QStringLiteral("O'Hara") : QStringLiteral("Last") + QString::number(i % 7),
             maybe(i % 3 != 0, i % 3 == 1 ? QStringLiteral("12 Elm") : QStringLiteral("3 O'Neil St")),
             maybe(i % 2 == 0, QStringLiteral("Troy")), maybe(i % 4 != 3, QStringLiteral("NY")),
             maybe(i % 5 != 4, QStringLiteral("12180")), maybe(i % 6 != 5, "555-01" + n),
             maybe(i % 2 == 1, "kid" + n + "@example.org"),
             maybe(i % 8 != 7, i % 8 == 2 ? QStringLiteral("Mrs. O'Day") : QStringLiteral("Ames")),
             maybe(i % 3 != 2, QString::number(i % 6)),
             status ? QVariant(QString::fromLatin1(status)) : QVariant(),
             maybe(i % 4 != 2, qint64(i % 4)), balance, lunches, qint64(1),
             maybe(i % 2 == 0, qint64(3)), qint64(0), maybe(i % 3 == 0, 1.25), 40.0, 10.0,
             maybe(i % 2 == 0, QStringLiteral("2026-02-01")),
             maybe(i % 3 != 1, QStringLiteral("2026-03-0") + QString::number(1 + i % 9)),
             maybe(i % 4 == 1, QStringLiteral("nuts; \"EpiPen\"")),
             maybe(i % 5 != 3, i % 5 == 1 ? QStringLiteral(" 12 34") : QString::number(1000 + i)),
             maybe(i % 6 != 4, qint64(i % 6 == 0 ? 3 : 0)), QString(),
             maybe(i % 7 == 3, QStringLiteral("L")), maybe(i % 5 == 2, QStringLiteral("X")),
             maybe(i % 4 == 0, QStringLiteral("2025-08-2") + QString::number(i % 9)),
             maybe(i % 6 == 1, QStringLiteral("2015-05-0") + QString::number(1 + i % 9))}))
            << db.errorMessage().toStdString();
    }
    ASSERT_TRUE(db.execute(QStringLiteral("COMMIT")));
}

// The current-student properties a run leaves in the application, one a line.
QString currentStudent()
{
    const class App& a = App();
    const std::pair<const char*, QString App::*> properties[] = {
        {"ID", &App::ID},
        {"First", &App::First},
        {"Last", &App::Last},
        {"Address", &App::Address},
        {"City", &App::City},
        {"ST", &App::ST},
        {"Zip", &App::Zip},
        {"Phone", &App::Phone},
        {"email", &App::email},
        {"Teacher", &App::Teacher},
        {"Grade", &App::Grade},
        {"Status", &App::Status},
        {"Track", &App::Track},
        {"Balance", &App::Balance},
        {"Lunches", &App::Lunches},
        {"Breakfasts", &App::Breakfasts},
        {"Milks", &App::Milks},
        {"Snacks", &App::Snacks},
        {"Ala_Carte", &App::Ala_Carte},
        {"Deposit_Total", &App::Deposit_Total},
        {"Last_Deposit", &App::Last_Deposit},
        {"Last_Deposit_Date", &App::Last_Deposit_Date},
        {"Last_Transaction_Date", &App::Last_Transaction_Date},
        {"Notes", &App::Notes},
        {"PIN", &App::PIN},
        {"FamID", &App::FamID},
        {"Extra", &App::Extra},
        {"Blocked", &App::Blocked},
        {"Marked", &App::Marked},
        {"EnrollmentDate", &App::EnrollmentDate},
        {"Birthdate", &App::Birthdate},
    };
    QString text = QStringLiteral("== current student\n");
    for (const auto& [name, property] : properties)
        text += QLatin1String(name) + QStringLiteral(": ") + a.*property + QLatin1Char('\n');
    text += QStringLiteral("picture: ") + QString::number(a.pict.width()) + QLatin1Char('x') +
            QString::number(a.pict.height()) + QLatin1Char('\n');
    return text;
}

class ImportResultsTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        variedStudents(db(), 40);
        // Photos, which a load puts into the application.
        QImage photo(3, 2, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        for (const char* id : {"2003", "2004", "2040"})
            ASSERT_TRUE(store().AddImage(QLatin1String(id), png));
    }

    QString state()
    {
        return StoredState::tables(db(), {QStringLiteral("Students"), QStringLiteral("History")}) +
               currentStudent();
    }
    // The window's log, its dated heading (in the machine's language) left out.
    QString windowLog(Import& window)
    {
        QString log = window.ImportLog->text();
        log.replace(dated(), QStringLiteral("<dated>\r"));
        return QStringLiteral("== log\n") + log.replace(kCR, QStringLiteral("\n")) +
               QStringLiteral("== count ") + window.RecordNumber->text() + QLatin1Char('\n');
    }

    // Lines for the accounts of the varied students and a few more: values of every kind a
    // file holds, blanks, quotes, amounts and counts that are none, IDs of no account, one
    // account twice, a short line and one with a cell too many.
    static QByteArray changes(const QByteArray& header)
    {
        QByteArray bytes = header;
        const char* const balances[] = {"20.50", "$1,250.00", "", "abc", "-7", "0", "12.5"};
        const char* const statuses[] = {"f", "R2", "", "zz", "A", "p3"};
        const char* const tracks[] = {"blue", "5", "", "9", "Gold", "2.7"};
        for (int i = 0; i < 44; ++i) {
            const QByteArray id = i == 41 ? "9999" : i == 42 ? "2003" : QByteArray::number(2001 + i % 40);
            const QByteArray n = QByteArray::number(i);
            QList<QByteArray> cells{id,
                                    i % 6 == 0 ? "O'Toole" : i % 6 == 1 ? "" : "Name" + n,
                                    statuses[i % 6],
                                    tracks[i % 6],
                                    balances[i % 7],
                                    i % 5 == 0 ? "many" : i % 5 == 1 ? "" : QByteArray::number(i % 9),
                                    i % 4 == 0 ? "2026-03-1" + QByteArray::number(i % 10) : "",
                                    i % 3 == 0 ? "Albany" : "Troy",
                                    i % 7 == 0 ? " 99 88" : QByteArray::number(4000 + i),
                                    "unmapped" + n,
                                    i % 2 ? "new" + n + "@example.org" : ""};
            if (i == 40)
                cells = cells.mid(0, 4); // a short line
            if (i == 43)
                cells << "extra"; // a cell too many: passed over
            bytes += cells.join('\t') + (i % 3 == 0 ? "\r\n" : "\n");
        }
        return bytes;
    }
};

const QStringList kChangeFields{"ID",    "First", "Status", "Track", "Balance", "Lunches",
                                "Last_Deposit_Date", "City", "PIN", "", "Email"};

TEST_F(ImportResultsTest, ChangeDataOverManyFields)
{
    const QByteArray header = "ID\tFirst\tStatus\tTrack\tBalance\tLunches\tLast_Deposit_Date\tCity"
                              "\tPIN\tNote\tEmail\n";
    Import& window = mapped(importFile(changes(header)), kChangeFields);
    prompts->onQuestion(Prompt::Choice::Alternate); // no backup first
    window.ChangeDataBtn->click();
    StoredState::expectGolden(state() + windowLog(window), "import/golden/change-data-fields.txt");
}

// The benchmark's mapping: a balance and a track per line, a history row for each balance
// that changes.
TEST_F(ImportResultsTest, ChangeDataOfBalancesAndTracks)
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += QByteArray::number(2001 + i) + '\t' + QByteArray::number(i % 13 * 1.5, 'f', 2) +
                 '\t' + QByteArray::number(1 + i % 6) + "\r\n";
    Import& window = mapped(importFile(bytes), {"ID", "Balance", "Track"});
    prompts->onQuestion(Prompt::Choice::Alternate);
    window.ChangeDataBtn->click();
    StoredState::expectGolden(state() + windowLog(window),
                              "import/golden/change-data-balances.txt");
}

TEST_F(ImportResultsTest, ImportRecordsOfTheOlderWindow)
{
    // New IDs, and stored ones: replaced, kept, replaced.
    QByteArray bytes = "ID\tFirst\tLast\tStatus\tTrack\tBalance\tLunches\tCity\tPIN\tEmail\n";
    for (int i = 0; i < 30; ++i) {
        const QByteArray id = QByteArray::number(i % 10 == 3 ? 2001 + i : 3001 + i);
        bytes += id + '\t' + (i % 4 == 0 ? "Mc'Kay" : "New" + QByteArray::number(i)) + '\t' +
                 "Last" + QByteArray::number(i % 3) + '\t' + (i % 3 ? "f" : "") + '\t' +
                 (i % 2 ? "green" : "4") + '\t' + (i % 5 == 0 ? "x1" : "3.75") + '\t' +
                 (i % 6 == 0 ? "" : "2") + "\tTroy\t" + (i % 7 ? "1234" : " 5 6") + '\t' +
                 "n" + QByteArray::number(i) + "@example.org\n";
    }
    Import& window = mapped(importFile(bytes), {"ID", "First", "Last", "Status", "Track", "Balance",
                                                "Lunches", "City", "PIN", "Email"});
    prompts->onQuestion(Prompt::Choice::Default)
        .onQuestion(Prompt::Choice::Alternate)
        .onQuestion(Prompt::Choice::Default);
    window.Import1->click();
    StoredState::expectGolden(state() + windowLog(window), "import/golden/import-records.txt");
}

// The Import Wizard's run, driven through a view that records what it is told.
class Wizard : public ImportWizardView {
public:
    QStringList mapping;
    QString file;
    QString log;
    QStringList mappedFields() const override { return mapping; }
    QString importFile() const override { return file; }
    bool compareStatus() const override { return false; }
    std::array<QString, 7> statusCodeBoxes() const override { return {}; }
    void AddLog(const QString& text) override { log += text + QLatin1Char('\n'); }
    void AddLogDate() override { log += QStringLiteral("<dated>\n"); }
    void showRecordNumber(std::int64_t count) override
    {
        log += QStringLiteral("<count ") + QString::number(count) + QStringLiteral(">\n");
    }
    void ResetFieldList() override {}
};

TEST_F(ImportResultsTest, TheImportWizardsThreeModes)
{
    Wizard wizard;
    wizard.mapping = {"ID",    "Last",    "First", "Balance", "Status",    "Track",
                      "Teacher", "Grade", "Lunches", "PIN",   "Last_Deposit_Date", "EnrollmentDate"};
    const auto file = [&](int run) {
        QByteArray bytes = "ID\tLast\tFirst\tBalance\tStatus\tTrack\tTeacher\tGrade\tLunches\tPIN"
                           "\tLast_Deposit_Date\tEnrollmentDate\r\n";
        for (int i = 0; i < 36; ++i) {
            // New students 3001 on, and every fourth line a stored one.
            const int id = i % 4 == 2 ? 2001 + i : 3001 + i;
            const QByteArray n = QByteArray::number(i + run);
            bytes += QByteArray::number(id) + '\t' + (i % 5 == 0 ? "O'Neil" : "Last" + n) + '\t' +
                     "First" + n + '\t' +
                     (i % 6 == 0 ? "" : i % 6 == 1 ? "lots" : QByteArray::number(i % 40 * 0.75, 'f', 2)) +
                     '\t' + (i % 3 == 0 ? "" : i % 3 == 1 ? "f" : "R2") + '\t' +
                     (i % 4 == 0 ? "" : i % 4 == 1 ? "blue" : QByteArray::number(1 + i % 6)) + '\t' +
                     (i % 2 ? "Ames" : "") + '\t' + QByteArray::number(i % 8) + '\t' +
                     (i % 7 == 0 ? "x" : QByteArray::number(i % 30 + run)) + '\t' +
                     (i % 3 ? " 7 7" : "9911") + '\t' + (i % 2 ? "2026-03-0" + n.right(1) : "") +
                     '\t' + (i % 5 ? "2025-09-01" : "") + "\r\n";
        }
        wizard.file = importFile(bytes, QStringLiteral("wizard.txt"));
    };
    QString text;
    const auto after = [&](const char* mode, const ImportEngine::Totals& totals) {
        text += QStringLiteral("==== ") + QLatin1String(mode) + QStringLiteral(": ") +
                QString::number(totals.imported) + QLatin1Char(' ') +
                QString::number(totals.replaced) + QLatin1Char(' ') +
                QString::number(totals.ignored) + QLatin1Char(' ') +
                QString::number(totals.changed) + (totals.complete ? " complete\n" : " stopped\n") +
                state() + QStringLiteral("== log\n") + wizard.log;
        wizard.log.clear();
    };
    // IMPORT: each stored ID is asked about: replaced, kept, replaced, ...
    file(0);
    for (int i = 0; i < 9; ++i)
        prompts->onQuestion(i % 2 ? Prompt::Choice::Alternate : Prompt::Choice::Default);
    after("IMPORT", ImportEngine::ImportRecords(wizard, QStringLiteral("IMPORT")));
    // CHANGE of the same students with new values: a missing one is asked about.
    file(5);
    exec(QStringLiteral("DELETE FROM Students WHERE ID IN (3002, 3006)"));
    prompts->onQuestion(Prompt::Choice::Default).onQuestion(Prompt::Choice::Alternate);
    after("CHANGE", ImportEngine::ImportRecords(wizard, QStringLiteral("CHANGE")));
    // MESH: only the students not stored are added.
    exec(QStringLiteral("DELETE FROM Students WHERE ID IN (3001, 3010)"));
    file(9);
    after("MESH", ImportEngine::ImportRecords(wizard, QStringLiteral("MESH")));
    StoredState::expectGolden(text, "import/golden/import-wizard.txt");
}

} // namespace
