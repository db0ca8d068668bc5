// The register's two backup files byte for byte (names, lines, the station, the empty code of
// the window file), and what happens when one cannot be written.

#include "RegisterFixture.h"

#include <QFile>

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
    prompts->onMessage(QStringLiteral("There was an error: 2")).onMessage(kAppendFailed);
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

} // namespace
