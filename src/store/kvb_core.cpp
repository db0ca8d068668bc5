// The store's hooks and its report of failed statements.

#include "store/KVB.h"

#include "common/Dates.h"
#include "common/Prompt.h"

#include <QDateTime>

namespace {
const QChar kCR(13);

// Connections that nothing has made yet: every attempt fails as a wrong host would.
class NoServerClient : public ServerConnection {
public:
    bool connect() override
    {
        setError(1, QStringLiteral("No database server client is installed."));
        return false;
    }
    bool execute(const QString&, const QVariantList&) override { return connect(); }
    std::unique_ptr<RecordSet> select(const QString&, const QVariantList&) override
    {
        connect();
        return nullptr;
    }
    qint64 lastInsertRowId() const override { return 0; }
    qint64 changes() const override { return 0; }
    bool inTransaction() const override { return false; }
    bool isOpen() const override { return false; }
    void close() override {}
};
} // namespace

KVB::KVB() = default;
KVB::~KVB() = default;

KVB::ServerFactory& KVB::serverFactory()
{
    static ServerFactory factory = [] { return std::make_unique<NoServerClient>(); };
    return factory;
}

void KVB::setport(qint64 /*port*/) { ServerConnectCheck(); }

void KVB::RDB() { ServerConnectCheck(); }

void KVB::CheckError(const QString& location, qint64 step) { CheckError1(location, step); }

QString KVB::errorReport(const DbConnection& connection, const QString& location, qint64 step)
{
    return QStringLiteral("there is an error in :") + location + kCR +
           QStringLiteral("error number: ") + QString::number(connection.errorCode()) + kCR +
           QStringLiteral("location: ") + QString::number(step) + kCR +
           QStringLiteral("Message: ") + connection.errorMessage();
}

bool KVB::CheckError1(const QString& location, qint64 step)
{
    ServerConnectCheck();
    if (!RBData || !RBData->error())
        return false;
    Prompt::message(errorReport(*RBData, location, step), Prompt::Icon::Stop);
    return true;
}

bool KVB::CheckDatabaseError(const QString& location)
{
    ServerConnectCheck();
    if (!RBData || !RBData->error())
        return false;
    Prompt::message(QStringLiteral("Error: ") + location + kCR + QStringLiteral("Error: ") +
                        QString::number(RBData->errorCode()) + kCR + RBData->errorMessage(),
                    Prompt::Icon::Stop);
    return RBData->error();
}

QString KVB::SaveDate()
{
    ServerConnectCheck();
    return Dates::sqlDateTime(QDateTime::currentDateTime());
}

void KVB::showEngineMessage()
{
    Prompt::message(RBData ? RBData->errorMessage() : QString(), Prompt::Icon::Stop);
}

void KVB::runChecked(const QString& statement, const QString& location, qint64 step)
{
    if (!RBData)
        return;
    RBData->execute(statement);
    CheckError(location, step);
}
