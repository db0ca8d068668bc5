// The application object's life: start-up, the start-up tail, and the quit.

#include "app/App.h"

#include "app/Connect.h"
#include "app/DataUpdater.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "launcher/About.h"
#include "store/KVB.h"

#include "BuildInfo.h"

#include <QDir>
#include <QFile>

namespace {
std::unique_ptr<class App> g_app;
}

class App& App()
{
    Q_ASSERT(g_app);
    return *g_app;
}

std::unique_ptr<class App> installApp(std::unique_ptr<class App> app)
{
    std::swap(g_app, app);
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
        QFile script(Paths::programFile(QStringLiteral("ConnectScript.txt")));
        if (!script.open(QIODevice::ReadOnly)) {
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
    if (!RDB->CheckWriteData()) {
        Prompt::message(QStringLiteral("The test results of the data file show that it is not "
                                       "writable. For further instructions on how to proceed, "
                                       "contact Ostrel at ") +
                            Installation.supportPhone + QLatin1Char('.'),
                        Prompt::Icon::Stop);
        quit(1);
    }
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

    if (QFile::exists(Paths::programFile(RdbDataFile))) {
        RDB->OpenNewData();
        if (m_quitRequested || !RDB->isOpen())
            return false;
        finishOpen();
        return true;
    }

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
    switch (Prompt::question(q)) {
    case Prompt::Choice::Default:
        if (!RDB->CreateDataFile(QStringLiteral("CREATE")).isEmpty()) {
            Prompt::message(QStringLiteral("The data file should have been created. You will now "
                                           "need to restart your program."));
            quit(0);
        } else {
            Prompt::message(QStringLiteral("The datafile was not created. Try again."),
                            Prompt::Icon::Caution);
        }
        return false;
    case Prompt::Choice::Alternate:
        DataUpdater::instance()->show();
        return false;
    case Prompt::Choice::Cancel:
        break;
    }
    quit(0);
    return false;
}

bool App::checkPostgres()
{
    return RDB->ServerStartup();
}

void App::finishOpen()
{
    // Nothing here may run on a store that is not open.
    if (!RDB || !RDB->isOpen() || m_tailRunning)
        return;
    m_tailRunning = true;
    RDB->CountMealType();
    PageSetupPrefs.clear();
    RDB->UpdateTables();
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
    RDB->PrefsRead(About::instance()->SIPLast);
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
