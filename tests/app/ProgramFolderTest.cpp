// Which program folder a start uses, and the first start of an installed program: no folder
// named, a home that has never held Platewell.

#include "support/PlatewellTest.h"

#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// A home of the test's own, and the environment as a start from the desktop's menu sees it.
class ProgramFolderTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        ASSERT_TRUE(home.isValid());
        m_home = qgetenv("HOME");
        m_folder = qgetenv("PLATEWELL_FOLDER");
        m_hadFolder = qEnvironmentVariableIsSet("PLATEWELL_FOLDER");
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("PLATEWELL_FOLDER");
    }
    void TearDown() override
    {
        qputenv("HOME", m_home);
        if (m_hadFolder)
            qputenv("PLATEWELL_FOLDER", m_folder);
        PlatewellTest::TearDown();
    }
    QString userFolder() const { return home.path() + QStringLiteral("/Platewell"); }

    QTemporaryDir home;

private:
    QByteArray m_home;
    QByteArray m_folder;
    bool m_hadFolder = false;
};

TEST_F(ProgramFolderTest, ChosenByCommandLineThenEnvironmentThenTheUsersOwn)
{
    const QString named = programDir.path() + QStringLiteral("/named");
    const QString fromEnvironment = programDir.path() + QStringLiteral("/environment");
    struct Case {
        const char* what;
        QStringList arguments;
        QString environment; // PLATEWELL_FOLDER, empty: unset
        QString expected;
    };
    const Case cases[] = {
        {"--folder", {QStringLiteral("platewell"), QStringLiteral("--folder"), named}, {}, named},
        {"--folder over the environment",
         {QStringLiteral("platewell"), QStringLiteral("--folder"), named},
         fromEnvironment,
         named},
        {"the environment", {QStringLiteral("platewell")}, fromEnvironment, fromEnvironment},
        {"nothing named", {QStringLiteral("platewell")}, {}, userFolder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.environment.isEmpty())
            qunsetenv("PLATEWELL_FOLDER");
        else
            qputenv("PLATEWELL_FOLDER", c.environment.toLocal8Bit());
        Paths::configure(c.arguments);
        EXPECT_EQ(Paths::programFolder(), c.expected);
        // Only the user's own folder is made: a folder named on purpose that is missing is a
        // mistake to see, not to paper over.
        EXPECT_EQ(QFileInfo::exists(userFolder()), c.expected == userFolder());
        QDir(userFolder()).removeRecursively();
    }
    EXPECT_FALSE(QFileInfo::exists(named));
    EXPECT_FALSE(QFileInfo::exists(fromEnvironment));
}

TEST_F(ProgramFolderTest, FirstStartMakesTheUsersFolderAndItsDataFile)
{
    // Debian's default mask would leave a new folder readable by every user of the computer.
    const mode_t mask = umask(022);
    Paths::configure({QStringLiteral("/usr/bin/platewell")});
    umask(mask);
    ASSERT_EQ(Paths::programFolder(), userFolder());
    EXPECT_EQ(QFile::permissions(userFolder()) & (kOwnerOnly | kOthers), kOwnerOnly);

    prompts->onQuestion(Prompt::Choice::Default)
        .onMessage(QStringLiteral("The data file should have been created. You will now need to "
                                  "restart your program."));
    app().Event_Open();
    ASSERT_EQ(prompts->questions.size(), 1u);
    EXPECT_EQ(prompts->questions[0].defaultCaption, QStringLiteral("Create Data File"));
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("/QZD2011.kvb")));

    // A folder the user already has is used as it is.
    QFile::setPermissions(userFolder(), kOwnerOnly | QFile::ReadGroup | QFile::ExeGroup);
    Paths::configure({QStringLiteral("/usr/bin/platewell")});
    EXPECT_EQ(Paths::programFolder(), userFolder());
    EXPECT_TRUE(QFile::permissions(userFolder()).testFlag(QFile::ReadGroup));
    EXPECT_TRUE(QFile::exists(Paths::programFile(QStringLiteral("qzd2011.kvb"))));
}

} // namespace
