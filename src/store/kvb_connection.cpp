// Opening and closing the store on either engine.

#include "store/KVB.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "store/DataFileCheck.h"
#include "store/IndexCheck.h"
#include "store/NetProtocol.h"
#include "store/Schema.h"
#include "store/ServerClient.h"
#include "store/SqliteConnection.h"
#include "store/StoreNotices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QCoreApplication>
#include <thread>
#include <vector>

namespace {
const QChar kCR(13);

struct ConnectScript {
    bool readable = false;
    QString host;
    int port = 0;
};

QString withoutLineEnd(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Line 1 is the host exactly as written; line 2 the number the port line begins with.
ConnectScript readConnectScript()
{
    ConnectScript script;
    // A file past the bound (a link to a device that never ends) counts as one that cannot
    // be read: the connection window asks for host and port.
    const BoundedFile::Read file =
        BoundedFile::read(Paths::programFile(QStringLiteral("ConnectScript.txt")));
    if (file.state != BoundedFile::State::Read)
        return script;
    script.readable = true;
    QBuffer lines;
    lines.setData(file.bytes);
    lines.open(QIODevice::ReadOnly);
    script.host = withoutLineEnd(QString::fromUtf8(lines.readLine()));
    const double port = Money::readNumber(withoutLineEnd(QString::fromUtf8(lines.readLine())));
    script.port = (port > 0 && port < 65536) ? int(port) : 0;
    return script;
}

// What an administrator checks for a refused connection: the server answered, so it runs.
QString whatToCheck(qint64 code, const QString& database)
{
    const QString ini =
        QDir::toNativeSeparators(Paths::programFile(QStringLiteral("Platewell.ini")));
    switch (code) {
    case NetProtocol::Code::Certificate:
        if (ServerClient::normalFingerprint(App().Installation.serverFingerprint).isEmpty())
            return QStringLiteral("Set Server/CertificateFingerprint in ") + ini +
                   QStringLiteral(" to the fingerprint the server printed when it was set up "
                                  "(platewell-server --init prints it again).");
        return QStringLiteral("The server runs, but its certificate is not the one this "
                              "station trusts, so the password was not sent. Set "
                              "Server/CertificateFingerprint in ") +
               ini +
               QStringLiteral(" to the fingerprint the server printed when it was set up "
                              "(platewell-server --init prints it again).");
    case NetProtocol::Code::Login:
        return QStringLiteral("The server runs, but it refused the password. Set "
                              "Server/Password in ") +
               ini +
               QStringLiteral(" to the password given to the server with --set-password. After "
                              "a few failed logins the server refuses this computer for a while "
                              "(code 1006).");
    case NetProtocol::Code::UnknownDatabase:
        return QStringLiteral("The server runs, but its data folder holds no database \"") +
               database +
               QStringLiteral("\". Make it with platewell-server --create, or copy a data file "
                              "there.");
    case NetProtocol::Code::Version:
        return QStringLiteral("Install the same version of Platewell on this station and on the "
                              "server.");
    case NetProtocol::Code::ServerFull:
        return QStringLiteral("Quit Platewell on a station that is not in use, or allow more "
                              "stations with MaxSessions in the server's settings.");
    case NetProtocol::Code::AddressFull:
        return QStringLiteral("Quit Platewell on a station that reaches the server from this "
                              "computer's address (this computer, or another behind the same "
                              "router) and is not in use, or allow more stations from one "
                              "address with MaxSessionsPerAddress in the server's settings.");
    case NetProtocol::Code::LockedOut:
        return QStringLiteral("Check that Server/Password in ") + ini +
               QStringLiteral(" is right, wait the time said above and start Platewell again. "
                              "Stations that reach the server from the same address wait "
                              "with this one: when they keep waiting, someone there is "
                              "trying passwords.");
    case NetProtocol::Code::Unavailable:
        return QStringLiteral("The server runs but cannot open the database file: its words "
                              "above give the reason, and its log has them too.");
    default:
        return {};
    }
}

std::unique_ptr<ServerConnection> newServerConnection(const ConnectScript& script, bool withPort)
{
    auto connection = KVB::serverFactory()();
    connection->database = App().RdbDataFile;
    connection->host = script.host;
    connection->port = withPort ? script.port : 0;
    connection->password = App().Installation.serverPassword;
    connection->user = QStringLiteral("ostrel");
    connection->encryption = 256;
    return connection;
}
} // namespace

// The background tries of a station that started while its server could not be reached.
struct ServerJoin {
    QTimer timer;
    bool trying = false;
    bool done = false;
};

namespace {
// How often a station without its server tries to reach it.
constexpr int kJoinTryMs = 2000;
} // namespace

void KVB::joinWhenReachable()
{
    auto join = std::make_shared<ServerJoin>();
    m_serverJoin = join;
    join->timer.setInterval(kJoinTryMs);
    QObject::connect(&join->timer, &QTimer::timeout, [this, weak = std::weak_ptr(join)] {
        const auto j = weak.lock();
        if (!j || j->trying || j->done)
            return;
        // A statement of the user's may have reached the server meanwhile.
        if (RBData && RBData->connected()) {
            joined(nullptr);
            return;
        }
        const ConnectScript script = readConnectScript();
        if (!script.readable)
            return;
        // Made here, where the settings are read; connected on a thread of their own, so the
        // windows never wait for a server that does not answer.
        using Attempt = std::shared_ptr<std::unique_ptr<ServerConnection>>;
        std::vector<Attempt> tries;
        for (const bool withPort : {false, true})
            tries.push_back(std::make_shared<std::unique_ptr<ServerConnection>>(
                newServerConnection(script, withPort)));
        j->trying = true;
        try {
            std::thread([tries, weak] {
                Attempt reached;
                QString otherVersion;
                for (const Attempt& attempt : tries) {
                    if ((*attempt)->connect()) {
                        reached = attempt;
                        break;
                    }
                    if ((*attempt)->errorCode() == NetProtocol::Code::Version)
                        otherVersion = (*attempt)->errorMessage();
                }
                QMetaObject::invokeMethod(qApp, [weak, reached, otherVersion] {
                    const auto j = weak.lock();
                    if (!j)
                        return;
                    j->trying = false;
                    if (reached && !j->done) {
                        App().RDB->joined(std::move(*reached));
                    } else if (!reached && !otherVersion.isEmpty() && !j->done) {
                        // Another version is reached, not a server that is not there yet:
                        // trying again would never join it.
                        j->done = true;
                        j->timer.stop();
                        StoreNotices::message(
                            otherVersion + kCR + kCR +
                                whatToCheck(NetProtocol::Code::Version, QString()),
                            StoreNotices::Kind::Stop);
                    }
                });
            }).detach();
        } catch (const std::system_error&) {
            j->trying = false;
        }
    });
    join->timer.start();
}

void KVB::joined(std::unique_ptr<ServerConnection> connection)
{
    // Not while the user's work holds a transaction on the connection in use.
    if (!m_serverJoin || (RBData && RBData->inTransaction()))
        return;
    m_serverJoin->done = true;
    m_serverJoin->timer.stop();
    if (connection)
        RBData = std::move(connection);
    RBData->execute(QStringLiteral("SET AUTOCOMMIT TO ON;"));
    StoreNotices::serverFound();
    App().finishOpen();
    // Tested as a station that reached its server at its start is.
    App().checkWritable();
    if (App().quitRequested())
        return;
    emit App().serverJoined();
}

bool KVB::ServerStartup()
{
    m_serverJoin.reset();
    ServerConnection* server = nullptr;
    for (const bool withPort : {false, true}) {
        const ConnectScript script = readConnectScript();
        if (!script.readable) {
            RBData.reset();
            StoreNotices::askForServer();
            return false;
        }
        auto attempt = newServerConnection(script, withPort);
        server = attempt.get();
        RBData = std::move(attempt);
        if (server->connect()) {
            RBData->execute(QStringLiteral("SET AUTOCOMMIT TO ON;"));
            App().finishOpen();
            return true;
        }
    }

    if (server->errorCode() == 1) {
        StoreNotices::message(
            server->errorMessage() + kCR + QString::number(server->errorCode()) + kCR +
                QStringLiteral("I think the host or the port is the problem. Lets "
                               "try to fix it.") +
                kCR + kCR +
                QStringLiteral("If the server is only stopped or restarting, leave "
                               "the host and port as they are: Platewell keeps "
                               "trying and goes on by itself as soon as the server "
                               "answers."),
            StoreNotices::Kind::Caution);
        StoreNotices::beep();
        // What the station was set to: the question's offer of the usual port is for a
        // station that has none yet.
        const ConnectScript script = readConnectScript();
        StoreNotices::askForServer(StoreNotices::ServerPlace{server->host, script.port});
        // The station goes on as one whose server went away: what it is asked to do says the
        // server cannot be reached, and it joins the server once it answers.
        server->keepTrying();
        joinWhenReachable();
        return false;
    }
    // The code and what it means tell the administrator which cause to look for; the server's
    // own words and what to check follow.
    const qint64 code = server->errorCode();
    // Without a fingerprint nothing was compared: the server's own words say what is missing.
    const bool unset =
        code == NetProtocol::Code::Certificate &&
        ServerClient::normalFingerprint(App().Installation.serverFingerprint).isEmpty();
    const QString meaning = unset ? QString() : NetProtocol::codeMeaning(code);
    const QString check = whatToCheck(code, server->database);
    StoreNotices::message(
        QStringLiteral("The database couldn't be opened. Check to see if the SQL server is "
                       "running and try running the Platewell program again. A new database "
                       "can be created with the Utilities program. Ask your system "
                       "administrator for help or call Ostrel if you need help.") +
            kCR + kCR + QString::number(code) +
            (meaning.isEmpty() ? QString() : QStringLiteral(": ") + meaning) +
            (server->errorMessage().isEmpty() ? QString() : kCR + server->errorMessage()) +
            (check.isEmpty() ? QString() : QString(kCR) + kCR + check),
        StoreNotices::Kind::Stop);
    StoreNotices::cannotGoOn(1);
    return false;
}

void KVB::OpenNewData()
{
    qint64 location = 0;
    try {
        auto connection = std::make_unique<SqliteConnection>();
        // Another office's program on the same data file may hold its lock a while: a window
        // waits for it as long as for a server's answer, and shows that it waits.
        const double wait = App().Installation.serverAnswerWait;
        connection->lockWaitMs = int(wait * 1000);
        connection->waitingForLock = [wait](bool waiting) {
            if (waiting)
                StoreNotices::waitBegins(wait, StoreNotices::WaitCause::DataFile);
            else
                StoreNotices::waitEnds();
        };
        const bool opened = connection->open(Paths::programFile(App().RdbDataFile),
                                             SqliteConnection::Mode::OpenExisting);
        const qint64 code = connection->errorCode();
        RBData = std::move(connection);
        if (opened) {
            App().OpenFlag = true;
            return;
        }
        const QString meaning =
            DataFileCheck::meaningOfCode(int(code), Paths::programFile(App().RdbDataFile));
        StoreNotices::message(QStringLiteral("Can't open Database. Error: ") +
                                  QString::number(code) +
                                  (meaning.isEmpty() ? QString() : QString(kCR) + kCR + meaning),
                              StoreNotices::Kind::Stop);
        location = 10;
        StoreNotices::beep();
        StoreNotices::cannotGoOn(1);
    } catch (...) {
        App().NilException(location, QStringLiteral("OpenData"));
        StoreNotices::message(QStringLiteral("error in location ") + QString::number(location) +
                                  QStringLiteral(" of OpenData") + kCR +
                                  QStringLiteral("Report error to Ostrel"),
                              StoreNotices::Kind::Stop);
        StoreNotices::cannotGoOn(1);
    }
}

void KVB::CloseNewData()
{
    ServerConnectCheck();
    m_structureCheck.reset();
    if (RBData)
        RBData->close();
}

void KVB::VAC()
{
    ServerConnectCheck();
    runChecked(QStringLiteral("VACUUM"), QStringLiteral("Error on Vacuum"), 3);
}

void KVB::sethost(const QString& /*host*/)
{
    ServerConnectCheck();
}

bool KVB::CheckForData()
{
    ServerConnectCheck();
    RBData.reset();
    StoreNotices::beep();
    StoreNotices::message(QStringLiteral("The database could not be opened"),
                          StoreNotices::Kind::Stop);
    return false;
}

void KVB::CreateCode()
{
    ServerConnectCheck();
    if (RBData)
        RBData->execute(Schema::createCode());
}

QString KVB::GetCode()
{
    ServerConnectCheck();
    if (!RBData)
        return {};
    const auto rows = RBData->select(QStringLiteral("Select rowid,code from Code"));
    return rows ? rows->text(QStringLiteral("code")) : QString();
}

void KVB::WriteCode(const QString& code)
{
    ServerConnectCheck();
    if (!RBData)
        return;
    // The old code goes only with the new one stored.
    writeAsOne(QStringLiteral("WriteCode"), 1, [&] {
        const bool written =
            RBData->execute(QStringLiteral("Delete from Code")) &&
            RBData->insertRecord(QStringLiteral("Code"), {{QStringLiteral("code"), code}});
        CheckError(QStringLiteral("WriteCode"), 2);
        return written;
    });
    CheckError(QStringLiteral("WriteCode"), 3);
}

KVB::ConnectionOpener KVB::ReaderOpener() const
{
    if (!isOpen())
        return [] { return std::unique_ptr<DbConnection>(); };
    if (!App().postgres) {
        const QString path = Paths::programFile(App().RdbDataFile);
        return [path]() -> std::unique_ptr<DbConnection> {
            auto connection = std::make_unique<SqliteConnection>();
            if (!connection->open(path, SqliteConnection::Mode::OpenExisting))
                return nullptr;
            // The reader only reads.
            connection->execute(QStringLiteral("PRAGMA query_only = 1"));
            return connection;
        };
    }
    // The connection is set up here, where the application's settings are read, and
    // connected on the reader's thread.
    const ConnectScript script = readConnectScript();
    auto made = std::make_shared<std::unique_ptr<ServerConnection>>(
        newServerConnection(script, script.port > 0));
    return [made]() -> std::unique_ptr<DbConnection> {
        std::unique_ptr<ServerConnection> connection = std::move(*made);
        if (!connection || !connection->connect())
            return nullptr;
        return connection;
    };
}
