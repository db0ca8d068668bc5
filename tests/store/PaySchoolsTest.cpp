// The student list for the PaySchools payment service.

#include "store/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Runs the student list export on a database filled by the fixture and compares the file it
// leaves, byte for byte. SetUp points the export at a temporary folder and gives the tracks
// distinct names. A test then adds rows, names the message it expects, calls ExportPaySchools and
// reads send.txt back through sent(). The message has to be expected before the call, since it
// comes up while the export runs.
class PaySchoolsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The folder is kept with its closing slash, as the missing folder "gone/" is further
        // down.
        app().PSExportLocation = documentsDir.path() + QLatin1Char('/');
        for (size_t i = 0; i < app().Tracks.size(); ++i)
            app().Tracks[i] = QStringLiteral("T") + QString::number(i);
        // Set after the loop, which would otherwise overwrite it with "T2".
        app().Tracks[2] = QStringLiteral("Blue");
    }
    QString sendFile() const { return documentsDir.filePath(QStringLiteral("send.txt")); }
    QByteArray sent() const
    {
        // A missing file reads as no bytes, so a comparison with the expected list fails without a
        // crash.
        QFile file(sendFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(PaySchoolsTest, OneQuotedLinePerStudentWithTheBalances)
{
    addFamily(55, QStringLiteral("812"));
    exec(QStringLiteral("Update Families set Family_Amt = 40 where FamilyID = 55"));
    addStudent(812, QStringLiteral("Ana"), QStringLiteral("Ruiz \"Jr\""), QStringLiteral("Moss"),
               QStringLiteral("12.5"), 55);
    // Student 812 shows every optional value; 813 and 814 keep the defaults, which come out as
    // track T1 and empty meal counts.
    exec(QStringLiteral("Update Students set Track = 2, Lunches = 17, Breakfasts = 3 where "
                        "ID = 812"));
    // No family, and a family number that names no family: a family balance of 0.
    addStudent(813, QStringLiteral("Bo"), QStringLiteral("Lee"), {}, QStringLiteral("-3"), 0);
    addStudent(814, QStringLiteral("Cy"), QStringLiteral("Kim"), {}, QStringLiteral("0"), 99);
    // The row with ID -1 must not appear in the list.
    exec(QStringLiteral("Insert into Students (ID, Track) values (-1, 0)"));

    prompts->onMessage(QStringLiteral("PaySchools SEND File Created!"));
    store().ExportPaySchools();
    EXPECT_EQ(prompts->beeps, 2);
    // Quotes inside a name are doubled, amounts get two decimals (12.5 becomes 12.50), zero has no
    // leading digit (.00), and lines end with CR LF. The unknown family 99 is still written as the
    // family number.
    EXPECT_EQ(sent(),
              QByteArray("\"812\",\"\",\"Ana\",\"\",\"Ruiz \"\"Jr\"\"\",\"\",\"Moss\",\"\",\"\","
                         "\"Blue\",\"A\",\"12.50\",\"40.00\",\"17\",\"3\",\"55\"\r\n"
                         "\"813\",\"\",\"Bo\",\"\",\"Lee\",\"\",\"\",\"\",\"\",\"T1\",\"A\","
                         "\"-3.00\",\".00\",\"\",\"\",\"0\"\r\n"
                         "\"814\",\"\",\"Cy\",\"\",\"Kim\",\"\",\"\",\"\",\"\",\"T1\",\"A\","
                         "\".00\",\".00\",\"\",\"\",\"99\"\r\n"));
}

TEST_F(PaySchoolsTest, ATrackOutsideTheListLeavesNoFileAndAMissingFolderIsNamed)
{
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(2, QStringLiteral("Bo"), QStringLiteral("Kim"));
    // The student with the bad track comes second, so a good line before it must not leave a
    // partial file.
    exec(QStringLiteral("Update Students set Track = 12 where ID = 2"));
    // An older list lies in the folder, so the check below shows that it is removed, not merely
    // that no new one is written.
    QFile old(sendFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an old list");
    old.close();
    prompts->onMessage(QStringLiteral("there are no matches"));
    store().ExportPaySchools();
    EXPECT_FALSE(QFileInfo::exists(sendFile()));

    app().PSExportLocation = documentsDir.filePath(QStringLiteral("gone/"));
    prompts->onMessage();
    store().ExportPaySchools();
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("I'm trying to save a send file but the chosen folder doesn't exist.")));
}

} // namespace
