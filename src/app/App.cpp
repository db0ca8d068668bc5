// The application object's life: start-up, the start-up tail, and the quit.

#include "app/App.h"

#include "app/Connect.h"
#include "app/DataUpdater.h"
#include "app/ShownNotices.h"
#include "common/BoundedFile.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "launcher/About.h"
#include "store/DataFileCheck.h"
#include "store/KVB.h"

#include "BuildInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
std::unique_ptr<class App> g_app;
const QString kParagraph = QStringLiteral("\r\r");

// Moves a file that is not a data file, and whatever SQLite keeps beside it, out of the
// data file's way under a name of its own; its bytes stay as they are. The new name, or
// empty when it could not be moved.
QString moveAside(const QString& path)
{
    const QFileInfo info(path);
    const QString aside = info.dir().filePath(
        info.completeBaseName() + QStringLiteral("-not-a-data-file-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
    if (QFileInfo::exists(aside) || !QFile::rename(path, aside))
        return {};
    const QStringList from = DataFileCheck::companions(path);
    const QStringList to = DataFileCheck::companions(aside);
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (QFileInfo::exists(from.at(i)))
            QFile::rename(from.at(i), to.at(i));
    }
    return aside;
}
} // namespace

class App& App()
{
    Q_ASSERT(g_app);
    return *g_app;
}

std::unique_ptr<class App> installApp(std::unique_ptr<class App> app)
{
    std::swap(g_app, app);
    // What the store says is shown for as long as a program is installed.
    static ShownNotices shown;
    StoreNotices::install(g_app ? &shown : nullptr);
    return app;
}

App::App() : Work(kWorkRows) {}

App::~App() = default;

void App::quit(int exitCode)
{
    m_quitRequested = true;
    Prompt::quit(exitCode);
}

void App::Event_Open()
{
    // The installation's settings are in force before anything else happens.
    Installation = InstallSettings::load();
    if (!Installation.refusal.isEmpty()) {
        // Without its settings the installation's run mode is not known: nothing is opened.
        Prompt::message(Installation.refusal, Prompt::Icon::Stop);
        quit(1);
        return;
    }
    postgres = Installation.multiUser;
    ActLike = Installation.actLike;
    ProgramType = Installation.programType;
    SchoolName = Installation.schoolName;
    SchoolAddrs = Installation.schoolAddress;
    CSZ = Installation.cityLine;
    PhNumber = Installation.schoolPhone;
    KZPName = Installation.kzpName;
    KZPURL = Installation.kzpUrl;

    RdbDataFile = QStringLiteral("QZD2011.kvb");
    RDB = std::make_unique<KVB>();
    Version = QStringLiteral("Build: ") + QStringLiteral(PLATEWELL_BUILD_DATE);
    About::instance()->show();
    if (Installation.secretsExposed)
        Prompt::message(QStringLiteral("The settings file ") +
                            QDir::toNativeSeparators(InstallSettings::path()) +
                            QStringLiteral(" holds passwords, and other accounts of this "
                                           "computer can read it: this program could not make "
                                           "it private. Ask the administrator to make it "
                                           "readable by its owner alone (chmod 600)."),
                        Prompt::Icon::Caution);

    if (postgres) {
        const BoundedFile::Read script =
            BoundedFile::read(Paths::programFile(QStringLiteral("ConnectScript.txt")));
        if (script.state == BoundedFile::State::Refused)
            Prompt::message(script.refusal + QStringLiteral(" Give the server's host and port "
                                                            "in the window that follows."),
                            Prompt::Icon::Caution);
        if (script.state != BoundedFile::State::Read) {
            Prompt::runModal(Connect::instance());
            if (m_quitRequested)
                return;
        }
    }
    CodeFamily = true;
    Verticle = 20;
    Horizontal = 20;
    if (Installation.askRunMode)
        RunWhich();
    master = true;
    L = B = D = S = 0;
    trans.clear();
    dataFile.clear();
    SetExternals();
    PageSetupPrefs.clear();
    LastReportFlag = false;

    if (!CheckForDataFile() || m_quitRequested)
        return;
    checkWritable();
    if (m_quitRequested)
        return;
    // Once the start has written its test, so that nothing of the start interrupts them:
    // index damage is looked for, and the students' names ordered, while the office works.
    RDB->startStructureCheck(std::exchange(m_checkWholeAfterStart, false));
    RDB->prepareStudentNames();
}

void App::checkWritable()
{
    QString why;
    if (RDB->CheckWriteData(&why))
        return;
    // Held up by another station's or program's writing for longer than this one waits: that
    // says nothing of whether the file can be written, and every write waits for it anyway.
    if (RDB->RBData && RDB->RBData->lost() == DbConnection::Lost::Busy)
        return;
    // Nor does a test that lost its server (restarted just as this station logged in): the
    // station goes on as one whose server went away, and its writes say so.
    if (postgres && RDB->RBData && !RDB->RBData->connected())
        return;
    // A server's database is its own: the server's words say which file and whose it is.
    Prompt::message(QStringLiteral("The test results of the data file show that it is not "
                                   "writable. For further instructions on how to proceed, ") +
                        Installation.supportContact(QStringLiteral("contact Ostrel at %1."),
                                                    QStringLiteral("contact Ostrel.")) +
                        (!postgres ? DataFileCheck::whyNotWritable(Paths::programFile(RdbDataFile))
                         : !why.isEmpty()
                             ? QStringLiteral("\r\rThe database server answered: ") + why
                             : QString()),
                    Prompt::Icon::Stop);
    quit(1);
}

void App::Event_Close()
{
    if (RDB && RDB->isOpen())
        RDB->CloseNewData();
}

bool App::CheckForDataFile()
{
    if (postgres)
        return checkPostgres();

    // The file is looked at before SQLite opens it: SQLite's first read would play a
    // journal left beside it, and upgrading a file that is not a data file would make it one.
    const QString path = Paths::programFile(RdbDataFile);
    DataFileCheck::Result found = DataFileCheck::inspect(path, DataFileCheck::kStartBound);
    m_checkWholeAfterStart = !found.structureChecked;
    using Kind = DataFileCheck::Kind;
    switch (found.kind) {
    case Kind::Missing:
        return firstStart(QString());
    case Kind::Empty:
    case Kind::Foreign:
        Prompt::message(DataFileCheck::explanation(found, path), Prompt::Icon::Caution);
        return firstStart(path);
    case Kind::Sound:
        break;
    case Kind::Undecided:
        if (!undecided(&found, path))
            return false;
        break;
    default:
        Prompt::message((found.code != 0 ? QStringLiteral("Can't open Database. Error: ") +
                                               QString::number(found.code) + kParagraph
                                         : QString()) +
                            DataFileCheck::explanation(found, path),
                        Prompt::Icon::Stop);
        Prompt::beep();
        quit(1);
        return false;
    }
    if (!found.setAsideFrom.isEmpty())
        Prompt::message(
            QStringLiteral("Beside the data file lay ") +
                QDir::toNativeSeparators(found.setAsideFrom) +
                QStringLiteral(", left by an earlier run. It does not belong to this data file (") +
                found.detail +
                QStringLiteral("), so it was not played onto it: that would have damaged the "
                               "file. It was kept as ") +
                QDir::toNativeSeparators(found.setAsideTo) +
                QStringLiteral(". The data file is sound and opens as it is."),
            Prompt::Icon::Caution);
    if (const QString note = DataFileCheck::additionsNote(found, path); !note.isEmpty())
        Prompt::message(note, Prompt::Icon::Caution);
    RDB->OpenNewData();
    if (m_quitRequested || !RDB->isOpen())
        return false;
    finishOpen();
    return true;
}

bool App::undecided(DataFileCheck::Result* found, const QString& path)
{
    // The office chooses; nothing was changed before it has.
    const DataFileCheck::UndecidedQuestion asked = DataFileCheck::undecidedQuestion(*found);
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.message = asked.message;
    q.explanation = asked.explanation;
    q.defaultCaption = asked.playCaption;
    q.alternateCaption = DataFileCheck::kKeepCaption;
    q.cancelCaption = QStringLiteral("Quit");
    switch (Prompt::question(q)) {
    case Prompt::Choice::Default:
        return true;
    case Prompt::Choice::Alternate:
        if (DataFileCheck::keepAsItIs(found)) {
            found->setAsideFrom.clear(); // the question said where it goes
            return true;
        }
        Prompt::message(QStringLiteral("The file ") + QDir::toNativeSeparators(found->companion) +
                            QStringLiteral(" could not be moved aside, so nothing was done. Move "
                                           "it out of ") +
                            QDir::toNativeSeparators(QFileInfo(path).absolutePath()) +
                            QStringLiteral(" by hand (keep it) and start Platewell again."),
                        Prompt::Icon::Stop);
        quit(1);
        return false;
    case Prompt::Choice::Cancel:
        break;
    }
    quit(0);
    return false;
}

bool App::firstStart(const QString& occupied)
{
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.message =
        QStringLiteral("I am having trouble finding a data file. What would you like to do?");
    q.explanation = QStringLiteral(
        "If you are using the program for the first time you will want to create a data file. "
        "If you think you should already have a data file, quit now and check deeper into the "
        "situation. It may have been moved from the Platewell folder. If this is an upgrade "
        "from a prior year, try to update the data file ");
    q.defaultCaption = QStringLiteral("Create Data File");
    q.alternateCaption = QStringLiteral("Update from prior Year");
    q.cancelCaption = QStringLiteral("-");
    const Prompt::Choice choice = Prompt::question(q);
    if (choice == Prompt::Choice::Cancel) {
        quit(0);
        return false;
    }
    QString kept;
    if (!occupied.isEmpty()) {
        const QString aside = moveAside(occupied);
        if (aside.isEmpty()) {
            Prompt::message(QStringLiteral("The file ") + QDir::toNativeSeparators(occupied) +
                                QStringLiteral(" could not be moved out of the way, so nothing "
                                               "was done. Move it out of its folder by hand "
                                               "and start Platewell again."),
                            Prompt::Icon::Stop);
            quit(1);
            return false;
        }
        kept = kParagraph + QStringLiteral("The file that was named ") +
               QFileInfo(occupied).fileName() + QStringLiteral(" was kept, unchanged, as ") +
               QDir::toNativeSeparators(aside) + QLatin1Char('.');
    }
    if (choice == Prompt::Choice::Alternate) {
        if (!kept.isEmpty())
            Prompt::message(kept.mid(2));
        DataUpdater::instance()->show();
        return false;
    }
    if (!RDB->CreateDataFile(QStringLiteral("CREATE")).isEmpty()) {
        Prompt::message(QStringLiteral("The data file should have been created. You will now "
                                       "need to restart your program.") +
                        kept);
        quit(0);
    } else {
        Prompt::message(QStringLiteral("The datafile was not created. Try again.") + kept,
                        Prompt::Icon::Caution);
    }
    return false;
}

bool App::checkPostgres()
{
    return RDB->ServerStartup();
}

namespace {
// Says once, in plain words, that the data file could not be brought up to this version. One
// that met another writer is brought up before this station's first write, which waits for it:
// nothing needs saying now.
void sayUpgrade(const class App& app, KVB::Upgrade upgrade)
{
    if (upgrade != KVB::Upgrade::Failed)
        return;
    const DbConnection* db = app.RDB->RBData.get();
    const QString engine = db && db->error() ? db->errorMessage() : QString();
    Prompt::message(
        QStringLiteral("The data file's tables could not be brought up to this version of "
                       "Platewell. Platewell goes on, but stores nothing until they are: it "
                       "tries again before each save.") +
            (engine.isEmpty() ? QString() : QStringLiteral("\r\rThe database answered: ") + engine),
        Prompt::Icon::Caution);
}
} // namespace

void App::finishOpen()
{
    // Nothing here may run on a store that is not open.
    if (!RDB || !RDB->isOpen() || m_tailRunning)
        return;
    m_tailRunning = true;
    RDB->CountMealType();
    PageSetupPrefs.clear();
    sayUpgrade(*this, RDB->UpdateTables());
    GetPerfs();
    ShowAbout();
    MenuOn();
    RestoreDate();
    QZM::ReadWindows();
    ShowSchool();
    pict = QImage();
    About::instance()->SIPTimerCheck();
    m_tailRunning = false;
}

void App::GetPerfs()
{
    RDB->PerfsMassLoad();
    RDB->PrefsReadRates();
    RDB->PrefsReadTeachers();
    RDB->PrefsRead(About::showsLastPayment());
}

void App::RunWhich()
{
    Prompt::Question q;
    q.icon = Prompt::Icon::Question;
    q.message = QStringLiteral("Which program do you wish to run");
    q.defaultCaption = QStringLiteral("Multi User");
    q.alternateCaption = QStringLiteral("Single User");
    const Prompt::Choice choice = Prompt::question(q);
    if (choice == Prompt::Choice::Default)
        postgres = true;
    else if (choice == Prompt::Choice::Alternate)
        postgres = false;
    About* about = About::instance();
    about->master->setText(postgres ? QStringLiteral("Master Multi User")
                                    : QStringLiteral("Single User"));
    about->Type->setText(postgres ? QStringLiteral("Multi-User") : QStringLiteral("Single-User"));
}

void App::ShowAbout()
{
    About::instance()->show();
    ShowSchool();
}

void App::ShowSchool()
{
    About* about = About::instance();
    about->Registered->setText(SchoolName);
    about->fitSchoolName();
    about->schooladdrs->setText(SchoolAddrs);
    about->csz->setText(CSZ);
    about->phone->setText(PhNumber);
}
