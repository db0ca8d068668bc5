// The register's two backup files byte for byte (names, lines, the station, the empty code of
// the window file), and what happens when one cannot be written.

#include "RegisterFixture.h"

#include <QApplication>
#include <QFile>
#include <gmock/gmock.h>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString kCreateFailed =
    QStringLiteral("We were unable to create the meal backup file. The program will now quit. Try "
                   "restarting the program and doing the meal report one more time. If this "
                   "problem continues, call Ostrel.");
const QString kAppendFailed =
    QStringLiteral("We were unable to append to the stuff backup. The program will now quit. "
                   "Restart and try again. If this problem continues, call Ostrel.");

QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A disk that takes no more: the process may not make any file larger than `bytes` (the
// file-size limit, which an unprivileged test can set), and the signal that would end the
// program is ignored, so a write past it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
};

const QByteArray kHeader =
    "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n";

TEST_F(RegisterTest, BackupFilesByteForByte)
{
    app().ActLike = 3;
    app().Which = QStringLiteral("Lunch Report"); // a report window is open meanwhile
    Lunch& lunch = open();
    const QString session =
        app().ExternalsLocation + QStringLiteral("StuffBackup/LLunch-2026-03-16 07_45_00.txt");
    EXPECT_EQ(lunch.f, session);
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("AMK"));
    enter(lunch, QStringLiteral("c"));
    lunch.Save->click();
    const QByteArray when = "\t2026-03-16 11:30:00\t";
    EXPECT_EQ(bytes(session), kHeader + "Meal\t1001\tAdams, Ann\t1\tL3" + when + "1\t\n" +
                                  "Milk\t1001\tAdams, Ann\t2\tL3" + when + "2\t\n" +
                                  "1.25\t1001\tAdams, Ann\t3\tL3" + when +
                                  "3\t1:::c:*:Juice:*:1.25:::\n");

    // The window file: every listed row, newest first, with an empty code; its name carries
    // the time of the close.
    ASSERT_TRUE(lunch.close());
    const QString window =
        app().ExternalsLocation + QStringLiteral("LWBackup/LLunch-2026-03-16 11_30_00.txt");
    EXPECT_EQ(bytes(window), kHeader + "1.25\t1001\tAdams, Ann\t\tL3" + when +
                                 "3\t1:::c:*:Juice:*:1.25:::\n" + "Milk\t1001\tAdams, Ann\t\tL3" +
                                 when + "2\t\n" + "Meal\t1001\tAdams, Ann\t\tL3" + when + "1\t\n");
}

TEST_F(RegisterTest, AnOpeningWithoutEntriesLeavesNoBackupFileAndOneWithEntriesKeepsBoth)
{
    const auto files = [this](const char* folder) {
        return QDir(app().ExternalsLocation + QLatin1String(folder)).entryList(QDir::Files);
    };
    for (const char* kind : {"L", "B", "S"}) {
        // Each at its own hour, so that no meal-time warning comes up.
        setClock(*kind == 'B' ? QTime(8, 0) : QTime(11, 30));
        Lunch& lunch = open(QLatin1String(kind));
        ASSERT_TRUE(QFile::exists(lunch.f)) << kind;
        ASSERT_TRUE(lunch.close()) << kind;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(files("StuffBackup"), QStringList());
    EXPECT_EQ(files("LWBackup"), QStringList());

    // An entry stored, then taken back off the list: the session file keeps it, the list's
    // file is not written for an empty list.
    Lunch& lunch = open();
    const QString session = lunch.f;
    enter(lunch, QStringLiteral("1001"));
    lunch.Save->click();
    shift = true;
    prompts->onQuestion(Prompt::Choice::Default);
    doubleClickRow(*lunch.BufferList, 0);
    shift = false;
    ASSERT_EQ(lunch.BufferList->ListCount(), 0);
    ASSERT_TRUE(lunch.close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bytes(session), kHeader + "Meal\t1001\tAdams, Ann\t1\tL\t2026-03-16 11:30:00\t1\t\n");
    EXPECT_EQ(files("LWBackup"), QStringList());

    // A close that quits the program, its list's file not written, keeps the file that holds
    // its entries.
    Lunch& failing = open();
    enter(failing, QStringLiteral("1002"));
    failing.Save->click();
    const QByteArray before = bytes(failing.f);
    ASSERT_TRUE(QDir(app().ExternalsLocation + QStringLiteral("LWBackup")).removeRecursively());
    prompts->onMessage(kCreateFailed);
    ASSERT_TRUE(failing.close());
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_EQ(bytes(failing.f), before);
    EXPECT_EQ(files("StuffBackup").size(), 2);
}

TEST_F(RegisterTest, BackupNamesTakeOnlyTheLettersOfTheReport)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "S-2026-03-16 07_45_00.txt"},
        {"Trial Snack", "STrial-2026-03-16 07_45_00.txt"},
        {"../../etc/x Report", "Setcx-2026-03-16 07_45_00.txt"},
    };
    setClock(QTime(14, 0));
    for (const auto& [which, name] : cases) {
        app().Which = QString::fromLatin1(which);
        Lunch& lunch = open(QStringLiteral("S"));
        EXPECT_EQ(lunch.f, app().ExternalsLocation + QStringLiteral("StuffBackup/") +
                               QString::fromLatin1(name))
            << which;
        delete &lunch;
    }
    // Nothing was made outside the folder.
    EXPECT_EQ(
        QDir(app().ExternalsLocation + QStringLiteral("StuffBackup")).entryList(QDir::Files).size(),
        3);
}

TEST_F(RegisterTest, AFailedBackupLineQuitsAfterTheWholeEntryIsStored)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("AMK"));
    lunch.Dep->setText(QStringLiteral("5.00"));
    // The session file is gone: its lines cannot be added.
    ASSERT_TRUE(QFile::remove(lunch.f));
    prompts
        ->onMessage(QStringLiteral("The entry of Adams, Ann (1001) is saved in the data file and "
                                   "will be posted with the report; only the entry backup file "
                                   "lacks it.\r\rThere was an error: 2"))
        .onMessage(kAppendFailed);
    lunch.Save->click();
    EXPECT_EQ(prompts->quitCode, 1);
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].amount, QStringLiteral("Meal"));
    EXPECT_EQ(rows[1].amount, QStringLiteral("Milk"));
    EXPECT_EQ(rows[2].type, QStringLiteral("D"));
    EXPECT_FALSE(QFile::exists(lunch.f)) << "no file is made in its place";
}

TEST_F(RegisterTest, NoPlaceForTheSessionFileQuits)
{
    // Without its folder there is no place for the file: the message alone.
    ASSERT_TRUE(QDir(app().ExternalsLocation + QStringLiteral("StuffBackup")).removeRecursively());
    prompts->onMessage(kCreateFailed);
    open();
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_EQ(prompts->messages, QStringList{kCreateFailed});
}

TEST_F(RegisterTest, AFullDiskWhenTheRegisterOpensIsSaidAndLeavesNoEmptyFile)
{
    prompts->onMessage().onMessage(kCreateFailed);
    {
        const FileSizeLimit full(10);
        open();
    }
    EXPECT_EQ(prompts->quitCode, 1);
    ASSERT_EQ(prompts->messages.size(), 2);
    EXPECT_THAT(prompts->messages.at(0).toStdString(),
                ::testing::StartsWith(
                    "The disk that holds the Documents folder " +
                    QDir::toNativeSeparators(QDir::cleanPath(documentsDir.path())).toStdString()));
    EXPECT_THAT(prompts->messages.at(0).toStdString(),
                ::testing::EndsWith("\r\rThere was an error: 27"));
    EXPECT_EQ(QDir(app().ExternalsLocation + QStringLiteral("StuffBackup")).entryList(QDir::Files),
              QStringList());
}

TEST_F(RegisterTest, AFullDiskDuringServiceKeepsTheStoredEntryAndSaysTheScanWasNotTaken)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("1002"));
    // The session file grown past every other file of the run, then the disk full.
    {
        QFile file(lunch.f);
        ASSERT_TRUE(file.open(QIODevice::Append));
        for (int line = 0; line < 40000; ++line)
            file.write("Meal\t9\tPadding\t1\tL\t2026-03-16 07:00:00\t0\t\n");
    }
    const QByteArray before = bytes(lunch.f);
    ASSERT_LT(QFileInfo(programFile(QStringLiteral("QZD2011.kvb"))).size(), before.size());
    prompts->onMessage().onMessage(kAppendFailed);
    {
        const FileSizeLimit full(rlim_t(before.size()) + 10);
        enter(lunch, QStringLiteral("1003"));
    }
    EXPECT_EQ(prompts->quitCode, 1);
    ASSERT_EQ(prompts->messages.size(), 2);
    const std::string said = prompts->messages.at(0).toStdString();
    EXPECT_THAT(said, ::testing::StartsWith("The disk that holds the Documents folder "));
    EXPECT_THAT(said, ::testing::HasSubstr(
                          "\r\rThe entry of Brown, Ben (1002) is saved in the data file and "
                          "will be posted with the report; only the entry backup file lacks "
                          "it. The scan of 1003 was not taken: scan it again when the register "
                          "is open again.\r\rThere was an error: 27"));
    // Ben's entry is stored; Cal's scan is neither stored nor counted on screen.
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, QStringLiteral("1001"));
    EXPECT_EQ(rows[1].id, QStringLiteral("1002"));
    EXPECT_NE(lunch.ID->text(), QStringLiteral("1003"));
    // The backup file keeps whole lines: the part of the line that went in came out again.
    EXPECT_EQ(bytes(lunch.f), before);
}

} // namespace
