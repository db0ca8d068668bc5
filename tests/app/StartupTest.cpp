// Start-up in both run modes, the data-file question, the write test and the quit.

#include "support/PlatewellTest.h"

#include "app/Connect.h"
#include "app/DataUpdater.h"
#include "common/Paths.h"
#include "launcher/About.h"
#include "tools/Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// A database server stand-in: each connection either fails with a queued code or opens the
// program folder's data file, and remembers where it was told to connect.
struct FakeServer {
    // The connection's settings as they stood when connect() was called, kept by value so that a
    // test can still read them after the connection itself is gone.
    struct Attempt {
        QString host;
        int port;
        QString user;
        QString password;
        int encryption;
    };
    // Static, because the code under test makes its connections through the factory and a test
    // never holds one of them. connect() takes codes from the front, and once the queue is empty
    // each further attempt goes on to open the file. With {1, 0} the first attempt fails with code
    // 1 and the second one connects.
    static inline std::vector<int> failures; // one code per attempt; 0 = connect
    // Grows with each connect(), failed or not, so its size tells how often the program tried.
    static inline std::vector<Attempt> attempts;
    // The host and port lead nowhere here; whatever they say, a connection that is let through
    // opens this path, which SetUp points into the program folder.
    static inline QString file;

    class Connection : public ServerConnection {
    public:
        // Notes the attempt before anything can fail, so that refused ones are counted too, then
        // uses up one code from the queue. A nonzero code becomes this connection's error and the
        // database is not touched; with zero, or an empty queue, the result is that of opening the
        // SQLite file.
        bool connect() override
        {
            attempts.push_back({host, port, user, password, encryption});
            // front() on an empty vector is undefined behaviour, so the empty queue is settled
            // first, and the erase below is guarded in the same way.
            const int code = failures.empty() ? 0 : failures.front();
            if (!failures.empty())
                failures.erase(failures.begin());
            if (code != 0) {
                // The host stands in the error text, so a test can recognise the server's own
                // words in a longer message, as in "Unable to reach badhost".
                setError(code, QStringLiteral("Unable to reach ") + host);
                return false;
            }
            return m_db.open(file);
        }
        bool execute(const QString& sql, const QVariantList& p) override
        {
            // The server's own statement; SQLite does not know it.
            if (sql == QLatin1String("SET AUTOCOMMIT TO ON;"))
                return true;
            return relay(m_db.execute(sql, p));
        }
        std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& p) override
        {
            auto rows = m_db.select(sql, p);
            // Called for its effect on the error state only: a null result counts as a failed
            // statement, and the caller gets the rows, or the null, just as they came.
            relay(rows != nullptr);
            return rows;
        }
        qint64 lastInsertRowId() const override { return m_db.lastInsertRowId(); }
        qint64 changes() const override { return m_db.changes(); }
        bool inTransaction() const override { return m_db.inTransaction(); }
        bool isOpen() const override { return m_db.isOpen(); }
        void close() override { m_db.close(); }

    private:
        // Keeps this connection's error in step with the SQLite connection inside it, because the
        // program asks this object for the error and cannot see m_db. Success clears what an
        // earlier statement left, so an old failure is not reported after a good one. The argument
        // comes back unchanged, which lets execute() wrap its call in this one.
        bool relay(bool ok)
        {
            if (ok)
                clearError();
            else
                setError(m_db.errorCode(), m_db.errorMessage());
            return ok;
        }
        SqliteConnection m_db;
    };
};

// While one of these tests runs, the program's server factory makes FakeServer connections, so a
// multi-user start works on the data file in the test's own program folder. The answers to
// questions, messages and modal windows are laid down in prompts before the start, and afterwards
// the test reads there what was shown.
class StartupTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        // serverFactory() gives a reference to the program's own setting, so the value must be
        // saved before the next line overwrites it. TearDown puts it back; otherwise later tests
        // in the same process would go on getting fakes.
        m_factory = KVB::serverFactory();
        KVB::serverFactory() = [] { return std::make_unique<FakeServer::Connection>(); };
        // The queues are static and outlive the fixture: a code left over from an earlier test
        // would fail this test's first connection.
        FakeServer::failures.clear();
        FakeServer::attempts.clear();
        FakeServer::file = programFile(QStringLiteral("QZD2011.kvb"));
    }
    void TearDown() override
    {
        KVB::serverFactory() = m_factory;
        PlatewellTest::TearDown();
    }
    // Host on the first line, port on the second, written byte for byte so that line ends and
    // trailing blanks reach the program as the test gave them. WriteOnly truncates, so a second
    // call replaces the script. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    void writeScript(const QByteArray& text)
    {
        QFile file(programFile(QStringLiteral("ConnectScript.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // TodaysDate serves as the mark that the last part of start-up was reached. It does not say
    // that the start went well: in AStoreThatCannotBeWrittenEndsTheRun the mark is set and the
    // program quits all the same.
    bool tailRan() const { return App().TodaysDate.isValid(); }

    KVB::ServerFactory m_factory;
};

// No question or message is laid down for this start, as a good one has nothing to ask or tell.
TEST_F(StartupTest, SingleUserWithADataFileOpensWithoutAQuestion)
{
    writeSettings({QStringLiteral("School/Name=Lincoln Elementary"),
                   QStringLiteral("School/Address=12 Elm St"),
                   QStringLiteral("School/CityLine=Springfield, IL 62701"),
                   QStringLiteral("School/Phone=555-0101")});
    createDataFile();
    {
        // The block ends this connection before the start, so the program does not have to share
        // the file with it.
        auto db = connectTo(QStringLiteral("QZD2011.kvb"));
        for (const char* type : {"L", "L1", "B", "D", "D3", "S"})
            db->execute(QStringLiteral("INSERT INTO Meal (MealType) VALUES (?)"),
                        {QLatin1String(type)});
        db->execute(QStringLiteral("INSERT INTO Prefs VALUES ('101', '2.25')"));
    }

    app().Event_Open();

    EXPECT_FALSE(prompts->quitCode.has_value());
    About* about = About::instance();
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->Version->text().startsWith(QStringLiteral("Build: 20")));
    // "Build: " takes 7 of the 17 characters, which leaves 10, beginning with 20. Only the start
    // and the length are checked, since the rest is not known here.
    EXPECT_EQ(about->Version->text().size(), 17);
    EXPECT_EQ(about->Type->text(), QStringLiteral("Single-User"));
    EXPECT_EQ(about->Registered->text(), QStringLiteral("Lincoln Elementary"));
    EXPECT_EQ(about->csz->text(), QStringLiteral("Springfield, IL 62701"));
    EXPECT_TRUE(app().HelloOpen);
    EXPECT_TRUE(app().master);
    EXPECT_TRUE(app().CodeFamily);
    EXPECT_EQ(app().Horizontal, 20);
    EXPECT_TRUE(tailRan());
    // The six rows above hold two types beginning with L, two with D and one each with B and S,
    // hence 2, 1, 1, 2 in the order of this tuple.
    EXPECT_EQ(std::tuple(app().L, app().B, app().S, app().D), std::tuple(2, 1, 1, 2));
    EXPECT_EQ(app().RatesLunch[0], QStringLiteral("2.25"));
    EXPECT_TRUE(
        QFileInfo(Paths::documentsFolder() + QStringLiteral("DEZozurodev/StuffBackup")).isDir());

    auto db = connectTo(QStringLiteral("QZD2011.kvb"));
    // This row comes from the start's write test. Read through a second connection while the
    // program still has the file open, it also shows that the row was committed and not left in an
    // open transaction.
    EXPECT_EQ(db->select(QStringLiteral("SELECT Who FROM ParentCheck"))->text(0),
              QStringLiteral("test"));
    // LIMIT 0 brings no rows but still the column names, so the check for Adjust works on an empty
    // table as well.
    EXPECT_GE(db->select(QStringLiteral("SELECT * FROM Summaries LIMIT 0"))->columnIndex(u"Adjust"),
              0);

    // Quitting closes the store.
    app().Event_Close();
    EXPECT_FALSE(store().isOpen());
}

// Creating the file does not lead on into the program: the run ends with code 0, the store closed
// and the tail not run, and only a second start opens what the first one made.
TEST_F(StartupTest, CreateDataFileThenRestart)
{
    prompts->onQuestion(Prompt::Choice::Default)
        .onMessage(QStringLiteral("The data file should have been created. You will now need to "
                                  "restart your program."));
    app().Event_Open();
    ASSERT_EQ(prompts->questions.size(), 1u);
    const Prompt::Question& q = prompts->questions[0];
    EXPECT_EQ(q.message, QStringLiteral("I am having trouble finding a data file. What would you "
                                        "like to do?"));
    EXPECT_TRUE(q.explanation.endsWith(QStringLiteral("try to update the data file ")));
    EXPECT_EQ(q.defaultCaption, QStringLiteral("Create Data File"));
    EXPECT_EQ(q.alternateCaption, QStringLiteral("Update from prior Year"));
    EXPECT_EQ(prompts->quitCode, 0);
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("QZD2011.kvb"))));
    // It holds every student: its owner's alone, whatever the umask.
    EXPECT_EQ(QFile::permissions(programFile(QStringLiteral("QZD2011.kvb"))) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_FALSE(store().isOpen());
    EXPECT_FALSE(tailRan());

    // The next start opens it without asking.
    TearDown();
    // TearDown and SetUp called by hand act as a restart within one test: the fixture is built
    // anew, while the data file stays in the program folder. They must be called as a pair,
    // because the framework runs TearDown once more at the end.
    SetUp();
    app().Event_Open();
    EXPECT_FALSE(prompts->quitCode.has_value());
    EXPECT_TRUE(store().isOpen());
    EXPECT_TRUE(tailRan());
}

TEST_F(StartupTest, FailedCreationEndsStartUpWithoutAStore)
{
    // A program folder that cannot hold files.
    QFile blocker(programFile(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file now stands where the folder should be, so nothing can be created beneath it.
    // Unlike a folder without write permission, this stops the superuser too.
    Paths::setProgramFolder(blocker.fileName());
    prompts->onQuestion(Prompt::Choice::Default)
        .onMessage(QStringLiteral("Database not created"))
        .onMessage(QStringLiteral("The datafile was not created. Try again."));
    app().Event_Open();
    // The user is told to try again, so the program stays up, though without a store.
    EXPECT_FALSE(prompts->quitCode.has_value());
    EXPECT_FALSE(store().isOpen());
    EXPECT_FALSE(tailRan());
    // Nothing that needs the store runs on the missing connection.
    app().finishOpen();
    EXPECT_FALSE(tailRan());
    // Called directly, because the start never came this far. On a store that is not open the
    // answer has to be false.
    EXPECT_FALSE(store().CheckWriteData());
}

TEST_F(StartupTest, UpdateFromPriorYearShowsTheUpdater)
{
    prompts->onQuestion(Prompt::Choice::Alternate);
    app().Event_Open();
    // The second button, "Update from prior Year", hands over to the updater's window. Start-up
    // stops there: the program neither quits nor opens a store.
    EXPECT_TRUE(DataUpdater::instance()->isVisible());
    EXPECT_FALSE(prompts->quitCode.has_value());
    EXPECT_FALSE(store().isOpen());
}

TEST_F(StartupTest, CancelQuits)
{
    prompts->onQuestion(Prompt::Choice::Cancel);
    app().Event_Open();
    EXPECT_EQ(prompts->quitCode, 0);
    EXPECT_FALSE(store().isOpen());
    // Closing must also work after a start that opened nothing; the check is simply that the call
    // returns.
    app().Event_Close();
}

TEST_F(StartupTest, AFileThatIsNotADatabaseIsReportedAtOnce)
{
    QFile junk(programFile(QStringLiteral("QZD2011.kvb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Without SQLite's header at its start the file gets the engine's code 26, SQLITE_NOTADB. It
    // must have some content, because SQLite takes an empty file for a new database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    prompts->onMessage();
    app().Event_Open();
    // An ASSERT, since at(0) on an empty list would bring down the whole test program instead of
    // failing this one test.
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(
        prompts->messages.at(0).startsWith(QStringLiteral("Can't open Database. Error: 26")));
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_FALSE(app().OpenFlag);
    EXPECT_FALSE(tailRan());
}

TEST_F(StartupTest, AStoreThatCannotBeWrittenEndsTheRun)
{
    writeSettings({QStringLiteral("Support/Phone=1-800-555-0199")});
    createDataFile();
    // The write test's row is refused by the table itself (a trigger would refuse the file).
    auto db = connectTo(QStringLiteral("QZD2011.kvb"));
    ASSERT_TRUE(db->execute(QStringLiteral("DROP TABLE ParentCheck")));
    // The CHECK turns down the one value the write test puts in, 'test'. The table is there and
    // the file can be written, so the failure can come from nothing but that row.
    ASSERT_TRUE(db->execute(QStringLiteral("CREATE TABLE ParentCheck (Date Text, Who Text CHECK "
                                           "(Who <> 'test'), Location Text)")));
    // Lets go of the file before the start, so that a refusal comes from the CHECK and not from a
    // lock held here.
    db.reset();
    prompts->onMessage(QStringLiteral("The test results of the data file show that it is not "
                                      "writable. For further instructions on how to proceed, "
                                      "contact Ostrel at 1-800-555-0199."));
    app().Event_Open();
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_TRUE(tailRan()); // the launcher and menus were set up first
}

// A program folder that takes no new file cannot hold the data file's journal: the folder,
// not the file, is named.
TEST_F(StartupTest, AReadOnlyProgramFolderIsNamedAsTheFolder)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    writeSettings({QStringLiteral("Support/Phone=1-800-555-0199")});
    createDataFile();
    // Only the folder loses its write permission. The data file keeps its own, or the fault would
    // lie with the file and the message would be a different case.
    ASSERT_TRUE(QFile::setPermissions(programDir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The upgrade's and the write test's own engine messages come first.
    prompts->onMessage().onMessage().onMessage().onMessage();
    app().Event_Open();
    // Given back before the first ASSERT can leave the test; a folder that cannot be written could
    // not be emptied afterwards either.
    QFile::setPermissions(programDir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The engine's own messages come before the verdict, so the verdict is looked for in the last
    // one, and last() needs a list that is not empty.
    ASSERT_FALSE(prompts->messages.isEmpty());
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("The test results of the data file show that it is not writable. For "
                       "further instructions on how to proceed, contact Ostrel at "
                       "1-800-555-0199.\r\rThe folder ") +
        programDir.path()))
        << prompts->messages.last().toStdString();
    EXPECT_EQ(prompts->quitCode, 1);
}

TEST_F(StartupTest, MultiUserConnectsWithTheScriptAndRunsTheTailOnce)
{
    writeSettings(
        {QStringLiteral("RunMode/MultiUser=true"), QStringLiteral("Server/Password=s3cret")});
    createDataFile();
    writeScript("10.0.0.5 \r\n4431\r\n");
    app().Event_Open();
    EXPECT_FALSE(prompts->quitCode.has_value());
    // One attempt is enough when the first succeeds, so the 4431 in the script is never used;
    // SecondAttemptUsesThePortLine covers the case where it is.
    ASSERT_EQ(FakeServer::attempts.size(), 1u);
    const auto& a = FakeServer::attempts[0];
    EXPECT_EQ(a.host, QStringLiteral("10.0.0.5 ")); // taken as written
    EXPECT_EQ(a.port, 0);                           // the first attempt sets no port
    // Neither the user name nor the encryption is among the settings this test writes.
    EXPECT_EQ(a.user, QStringLiteral("ostrel"));
    EXPECT_EQ(a.password, QStringLiteral("s3cret"));
    EXPECT_EQ(a.encryption, 256);
    EXPECT_TRUE(tailRan());
    EXPECT_EQ(About::instance()->Type->text(), QStringLiteral("Multi-User"));
    // The write test runs in multi-user mode too, and leaves its one row.
    EXPECT_EQ(connectTo(QStringLiteral("QZD2011.kvb"))
                  ->select(QStringLiteral("SELECT count(*) FROM ParentCheck"))
                  ->field(0)
                  .toLongLong(),
              1);
}

TEST_F(StartupTest, SecondAttemptUsesThePortLine)
{
    createDataFile();
    // The port is read from the leading digits of the second line and stops at the first other
    // character: "4430abc" and "4430.9" both give 4430. A line without digits gives 0, and so does
    // a script with no second line, whether or not the first one has a line end.
    const std::pair<const char*, int> cases[] = {
        {"host\n4430  \n", 4430},
        {"host\n4430abc\n", 4430},
        {"host\n4430.9\n", 4430},
        {"host\nport\n", 0},
        {"host\n", 0},
        {"host", 0},
    };
    for (const auto& [script, port] : cases) {
        writeScript(script);
        FakeServer::attempts.clear();
        // The first attempt has to fail, because only the second carries the port. The 0 then lets
        // that one connect, so each case makes exactly two attempts.
        FakeServer::failures = {1, 0};
        // Set by hand, because ServerStartup() is called here without Event_Open and the settings
        // that would choose the run mode.
        app().postgres = true;
        store().ServerStartup();
        ASSERT_EQ(FakeServer::attempts.size(), 2u) << script;
        EXPECT_EQ(FakeServer::attempts[1].host, QStringLiteral("host")) << script;
        EXPECT_EQ(FakeServer::attempts[1].port, port) << script;
        // Each case opens the store, so it is closed again before the next one starts.
        store().CloseNewData();
    }
}

TEST_F(StartupTest, WrongHostOrPortBringsTheConnectWindowBack)
{
    writeSettings({QStringLiteral("RunMode/MultiUser=true")});
    writeScript("badhost\r\n99\r\n");
    // Code 1 on both attempts is what brings the window back; the codes in
    // OtherServerFailuresEndTheRun quit the program instead.
    FakeServer::failures = {1, 1};
    prompts->onMessage(QStringLiteral("Unable to reach badhost\r1\rI think the host or the port "
                                      "is the problem. Lets try to fix it.\r\rIf the server is "
                                      "only stopped or restarting, leave the host and port as "
                                      "they are: Platewell keeps trying and goes on by itself "
                                      "as soon as the server answers."));
    app().Event_Open();
    EXPECT_FALSE(prompts->quitCode.has_value());
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_FALSE(tailRan());
    Connect* window = Connect::instance();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Host->text(), QStringLiteral("badhost"));
    // The port the station was set to, not the one offered to a new station.
    EXPECT_EQ(window->Port->text(), QStringLiteral("99"));

    // The user corrects the host; "Try This" writes the script and connects.
    createDataFile();
    // Both queued failures are used up by now, so the next connection goes through to the data
    // file just made.
    window->Host->setText(QStringLiteral("127.0.0.1"));
    window->PushButton1->click();
    EXPECT_TRUE(tailRan());
    // Spelt with a small s here and a capital S in writeScript(), yet both must lead to the same
    // file. Had saving made a second script beside the first, the count of .txt files below would
    // be 2.
    QFile script(programFile(QStringLiteral("Connectscript.txt")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), QByteArray("127.0.0.1\r\n99\r\n"));
    EXPECT_EQ(QDir(programDir.path()).entryList({QStringLiteral("*.txt")}).size(), 1);
}

TEST_F(StartupTest, OtherServerFailuresEndTheRun)
{
    // The generic message, then the code and, for the client's own codes, what it means, the
    // server's own words, and what to check.
    struct Case {
        int code;
        QString after;
        // Empty where no advice is expected, as for code 7; the message must then end with the
        // text in after. Otherwise it must hold this advice and the full path of the settings
        // file.
        QString check;
    };
    const Case cases[] = {
        {7, QStringLiteral("\r\r7\rUnable to reach host"), QString()},
        {1002, QStringLiteral("\r\r1002: the server refused the user name or the password\r"),
         QStringLiteral("Set Server/Password in ")},
        // No fingerprint is set: the message says that alone, not also that it does not match.
        {1001, QStringLiteral("\r\r1001\rUnable to reach host"),
         QStringLiteral("Set Server/CertificateFingerprint in ")},
        {1006, QStringLiteral("\r\r1006: too many failed logins"),
         QStringLiteral("wait the time said above")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        writeScript("host\r\n4430\r\n");
        // The code is queued twice because a failed first attempt is followed by a second one.
        // Assigning the whole queue also drops anything an earlier case left in it.
        FakeServer::failures = {c.code, c.code};
        app().postgres = true;
        // The list is shared by all the cases; emptied here, it holds this case's message at index
        // 0.
        prompts->messages.clear();
        prompts->onMessage();
        EXPECT_FALSE(store().ServerStartup());
        ASSERT_EQ(prompts->messages.size(), 1);
        const QString& shown = prompts->messages.at(0);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("The database couldn't be opened.")));
        EXPECT_TRUE(shown.contains(c.after)) << shown.toStdString();
        if (c.check.isEmpty())
            EXPECT_TRUE(shown.endsWith(c.after)) << shown.toStdString();
        else
            EXPECT_TRUE(shown.contains(c.check) &&
                        shown.contains(programFile(QStringLiteral("Platewell.ini"))))
                << shown.toStdString();
        EXPECT_EQ(prompts->quitCode, 1);
    }
}

TEST_F(StartupTest, MissingScriptAsksForTheServerFirst)
{
    writeSettings({QStringLiteral("RunMode/MultiUser=true")});
    createDataFile();
    connectTo(QStringLiteral("QZD2011.kvb"))
        ->execute(QStringLiteral("INSERT INTO Prefs VALUES ('500', 'Mrs. Ames')"));
    // Laid down before the start, because the window is modal and opens inside Event_Open: this
    // function plays the user while that call is still running. The click on PushButton1 connects
    // from within the window, before start-up itself goes on to connect.
    prompts->onModal([](QDialog* dialog) {
        auto* window = qobject_cast<Connect*>(dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Connect Script"));
        window->Host->setText(QStringLiteral("127.0.0.1"));
        window->PushButton1->click();
    });
    app().Event_Open();
    // Try This connected and ran the tail; start-up connected again; both were harmless.
    EXPECT_EQ(FakeServer::attempts.size(), 2u);
    EXPECT_TRUE(tailRan());
    EXPECT_TRUE(store().isOpen());
    // An empty entry comes first, then the teacher once. A list that was added to, rather than
    // filled anew, on the second connection would hold the name twice.
    EXPECT_EQ(app().Teachers, (QStringList{QString(), QStringLiteral("Mrs. Ames")}));
    EXPECT_FALSE(prompts->quitCode.has_value());
}

TEST_F(StartupTest, RunModeCanBeAskedAtStart)
{
    writeSettings({QStringLiteral("RunMode/AskAtStart=true")});
    createDataFile();
    // The answer below chooses the multi-user program, which would ask for its server first if
    // there were no script.
    writeScript("h\r\n1\r\n");
    prompts->onQuestion(Prompt::Choice::Default);
    app().Event_Open();
    EXPECT_EQ(prompts->questions.at(0).message, QStringLiteral("Which program do you wish to run"));
    // An empty caption means that the question offers no way to cancel: one of the two programs
    // has to be chosen.
    EXPECT_TRUE(prompts->questions.at(0).cancelCaption.isEmpty());
    EXPECT_TRUE(app().postgres);
    EXPECT_EQ(About::instance()->master->text(), QStringLiteral("Master Multi User"));
    EXPECT_EQ(About::instance()->Type->text(), QStringLiteral("Multi-User"));
}

// A settings or list file that never ends, or that is far larger than any such file, or a link
// in its place that leads to no file, is refused with its name at once: the program neither
// runs out of memory nor hangs on it, nor takes it for a missing file.
TEST_F(StartupTest, SettingsFilesPastTheirBoundAreRefusedByName)
{
    // Each form gets past a different simple check. /dev/zero reports a size of 0 but never stops
    // giving bytes, the large file is an ordinary one that does end, and the two broken links do
    // not count as existing files although their names are taken.
    enum class Form { LinkToZeros, TwoMegabytes, LinkToNothing, LoopOfLinks };
    const auto formName = [](Form form) {
        switch (form) {
        case Form::LinkToZeros:
            return " -> /dev/zero";
        case Form::TwoMegabytes:
            return " of 2 MB";
        case Form::LinkToNothing:
            return " -> nothing";
        case Form::LoopOfLinks:
            return " in a loop of links";
        }
        return "";
    };
    struct Case {
        const char* file;
        // Needed for the connect script, which belongs to a multi-user start.
        bool multiUser;
        // What makes the program read the file: the start itself for the first three, the backup
        // window's list for the last.
        std::function<void()> act;
        // Only refused settings end the run; the other three files are reported and the program
        // stays up.
        bool quits;
    };
    const auto start = [] { App().Event_Open(); };
    const Case cases[] = {
        {"Wnds.qzm", false, start, false},
        {"ConnectScript.txt", true, start, false},
        {"Platewell.ini", false, start, true},
        {"BackUpList.txt", false,
         [] {
             Backup window;
             window.OpenList();
             window.OpenList(); // said once, not at every activation
             EXPECT_EQ(window.BackupList->topLevelItemCount(), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        for (const Form form :
             {Form::LinkToZeros, Form::TwoMegabytes, Form::LinkToNothing, Form::LoopOfLinks}) {
            SCOPED_TRACE(std::string(c.file) + formName(form));
            if (c.multiUser) {
                writeSettings({QStringLiteral("RunMode/MultiUser=true")});
                // A refused connect script is followed by a modal window after the message, and
                // the empty function leaves that window's fields alone.
                prompts->onMessage().onModal([](QDialog*) {});
            } else {
                prompts->onMessage();
            }
            createDataFile();
            const QString path = programFile(QLatin1String(c.file));
            if (form == Form::LinkToZeros) {
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
            } else if (form == Form::LinkToNothing) {
                // The folder "gone" does not exist, so the link is there while QFile::exists() on
                // it says false, just as for a file that is missing.
                ASSERT_TRUE(QFile::link(programFile(QStringLiteral("gone/settings")), path));
            } else if (form == Form::LoopOfLinks) {
                // The two links name each other, path to path.other and back, so following them
                // never arrives at a file.
                ASSERT_TRUE(QFile::link(path + QStringLiteral(".other"), path));
                ASSERT_TRUE(QFile::link(path, path + QStringLiteral(".other")));
            } else {
                QFile big(path);
                ASSERT_TRUE(big.open(QIODevice::WriteOnly));
                // Growing an empty file by resize() gives it the length at once, without writing
                // two megabytes of data.
                ASSERT_TRUE(big.resize(2 * 1024 * 1024));
            }
            c.act();
            // Exactly one message; for the backup list this also shows that the second OpenList()
            // kept quiet.
            ASSERT_EQ(prompts->messages.size(), 1);
            EXPECT_TRUE(prompts->messages.at(0).startsWith(QStringLiteral("The file ") + path +
                                                           QStringLiteral(" is ")))
                << prompts->messages.at(0).toStdString();
            EXPECT_EQ(prompts->quitCode.has_value(), c.quits);
            TearDown();
            // The folder is cleared between TearDown and SetUp, since QFile::link() fails when the
            // name is already taken by the round before. removeRecursively() deletes a link and
            // not what it leads to, and it takes the folder itself as well, which is why mkpath()
            // follows.
            QDir(programDir.path()).removeRecursively();
            QDir().mkpath(programDir.path());
            SetUp();
        }
    }
}

// Settings saved as UTF-16 (a text editor's "Unicode") would read as no settings at all: the
// file is named with what to do, and the program does not start without them.
TEST_F(StartupTest, SettingsSavedAsUtf16AreNamed)
{
    createDataFile();
    QFile ini(programFile(QStringLiteral("Platewell.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    const QString text = QStringLiteral("[RunMode]\r\nMultiUser=true\r\n");
    // FF FE is the byte order mark of little-endian UTF-16. utf16() gives the text in the
    // machine's own byte order, so the mark fits on a little-endian machine.
    ini.write("\xff\xfe");
    // size() counts 16-bit units and write() wants bytes, hence the factor 2: the 27 characters of
    // the text become 54 bytes.
    ini.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ini.close();
    prompts->onMessage();
    app().Event_Open();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("is saved as UTF-16 text")))
        << prompts->messages.at(0).toStdString();
    // A refused settings file ends the run with 1, before any store is opened.
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_FALSE(store().isOpen());
}

TEST_F(StartupTest, ConnectWindowChecksItsFields)
{
    app().postgres = true;
    // The third line gives away a rewrite: a script saved by this window holds just host and port,
    // as WrongHostOrPortBringsTheConnectWindowBack shows.
    writeScript("old\r\n1\r\nthird line\r\n");
    Connect* window = Connect::instance();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Connect Script"));
    EXPECT_EQ(window->size(), QSize(300, 300));
    EXPECT_FALSE(window->PushButton1->isDefault());

    window->PushButton1->click(); // both empty: nothing, not even a beep
    EXPECT_EQ(prompts->beeps, 0);
    window->Host->setText(QStringLiteral("h"));
    window->Port->clear();
    window->PushButton1->click(); // no port: a beep, the script untouched
    EXPECT_EQ(prompts->beeps, 1);
    QFile script(programFile(QStringLiteral("ConnectScript.txt")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), QByteArray("old\r\n1\r\nthird line\r\n"));
    // The refused clicks must not have tried to connect either.
    EXPECT_TRUE(FakeServer::attempts.empty());

    app().Installation.manualLocation = QStringLiteral("https://manual.example/");
    // The help button adds this window's own anchor to the manual's address, and prompts records
    // the result in urls.
    window->PictureButton1->click();
    EXPECT_TRUE(prompts->urls.at(0).endsWith(QStringLiteral("#connect_script")));
    window->PushButton2->click();
    EXPECT_EQ(prompts->quitCode, 0);
}

} // namespace
