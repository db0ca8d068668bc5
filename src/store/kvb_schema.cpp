// Making new data files and bringing an open one up to the current tables.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Paths.h"
#include "common/SavedText.h"
#include "store/DataFileCheck.h"
#include "store/Schema.h"
#include "store/SqliteConnection.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedValueRollback>

namespace {
const QChar kCR(13);

QString existingBackupMessage()
{
    return QStringLiteral("YOUR BACKUP WAS NOT CREATED.") + kCR + kCR +
           QStringLiteral("Platewell will not replace an existing backup. Please try again by "
                          "renaming your backup with a letter behind the date making it a unique "
                          "name.") +
           kCR + kCR + QStringLiteral("EXAMPLE:") + kCR +
           QStringLiteral("Backup-2021-05-24a.sqlite");
}

void removeTempFile()
{
    const QString temp = Paths::programFile(QStringLiteral("Temp.kvb"));
    if (QFileInfo(temp).isFile())
        QFile::remove(temp);
}
} // namespace

QString KVB::CreateDataFile(const QString& mode, const QString& backupFile)
{
    ServerConnectCheck();
    QString target;
    if (mode == QLatin1String("CREATE")) {
        target = Paths::programFile(App().RdbDataFile);
    } else if (mode == QLatin1String("BACKUP")) {
        target = backupFile;
        if (target.isEmpty())
            return {};
        if (QFileInfo::exists(target)) {
            StoreNotices::message(existingBackupMessage(), StoreNotices::Kind::Caution);
            return {};
        }
    } else if (mode == QLatin1String("UPLOAD")) {
        // The name makes a file that is deleted and made anew: a plain name only, so it
        // cannot reach another folder or another file.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]+$"));
        if (!plainName.match(App().KZPName).hasMatch()) {
            StoreNotices::message(
                QStringLiteral("The school's web-service name is not set for this "
                               "installation, or holds characters other than "
                               "letters, digits, \"-\" and \"_\". No upload file "
                               "was made."),
                StoreNotices::Kind::Caution);
            return {};
        }
        target = Paths::programFile(App().KZPName + QStringLiteral(".kvb"));
        if (QFileInfo::exists(target)) {
            const QString temp = Paths::programFile(QStringLiteral("temp.kvb"));
            QFile::remove(temp);
            if (QFile::rename(target, temp))
                QFile::remove(temp);
            else
                QFile::remove(target);
            StoreNotices::message(QStringLiteral("Old upload file moved to trash."));
        }
    } else {
        return {};
    }

    // A file already there is never taken over: the script would fail on its tables anyway,
    // and removing it after that failure would destroy someone's data.
    const bool existed = QFileInfo::exists(target);
    bool created = false;
    if (!existed) {
        // The data file, a backup or an upload copy holds every student (a backup the
        // credentials too): it is its owner's alone from its first byte, whatever the umask.
        // The engine's journal takes the file's permissions. A journal or log left under the
        // new file's name belongs to some earlier file and would be played onto this one.
        DataFileCheck::removeCompanions(target);
        QFile empty(target);
        const bool made =
            SavedText::openOwnerOnly(empty, QIODevice::WriteOnly | QIODevice::NewOnly);
        empty.close();
        SqliteConnection file;
        if (made && file.open(target, SqliteConnection::Mode::CreateIfMissing)) {
            created = true;
            for (const QString& statement : Schema::createScript()) {
                if (!file.execute(statement)) {
                    created = false;
                    break;
                }
            }
        }
        file.close();
        if (!created && made)
            QFile::remove(target); // a half-made file must not pass for a data file later
    }
    if (!created)
        StoreNotices::message(QStringLiteral("Database not created"), StoreNotices::Kind::Stop);
    removeTempFile();
    return created ? target : QString();
}

void KVB::CheckDataUpdate()
{
    StoreNotices::message(QStringLiteral("You cant update a data file here yet"));
}

bool KVB::CheckFields(const QString& name, RecordSet* list)
{
    ServerConnectCheck();
    if (!list)
        return false;
    const qsizetype rows = list->rowCount();
    for (qsizetype i = 0; i < rows && !list->eof(); ++i) {
        if (list->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return true;
        list->moveNext();
    }
    return false;
}

std::optional<QStringList> KVB::missingSchema()
{
    QStringList statements;
    const auto tables = RBData->tableList();
    const auto indexes =
        RBData->select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    if (!tables || !indexes)
        return std::nullopt;
    const auto has = [this](RecordSet& list, const QString& name) {
        list.moveFirst();
        return CheckFields(name, &list);
    };
    const auto table = [&](const QString& name) { return has(*tables, name); };
    // The tables an older file may lack, made whole.
    if (!table(QStringLiteral("Letters")))
        statements << Schema::createLetters();
    if (!table(QStringLiteral("Application")))
        statements << Schema::createApplicationWithNotes();
    if (!table(QStringLiteral("PostedKeys")))
        statements << Schema::createPostedKeys();
    const bool pending = table(QStringLiteral("Meal"));
    // The columns added since, each table's sought in one look.
    QString looked;
    std::unique_ptr<RecordSet> columns;
    for (const Schema::TableColumn& added : Schema::upgradeColumns()) {
        // A file without pending entries has none to give a key.
        if (added.table == QLatin1String("Meal") && !pending)
            continue;
        if (added.table != looked) {
            looked = added.table;
            columns = RBData->columnList(added.table);
            if (RBData->error())
                return std::nullopt;
        }
        // A table the file lacks altogether gets none of its columns here.
        if (columns && columns->rowCount() > 0 && !has(*columns, added.column))
            statements
                << QStringLiteral("ALTER TABLE %1 ADD %2 TEXT").arg(added.table, added.column);
    }
    // The indexes, once their tables and columns are there.
    const auto index = [&](const QString& statement) {
        static const QRegularExpression named(QStringLiteral("INDEX (?:IF NOT EXISTS )?(\\w+) ON"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (!has(*indexes, named.match(statement).captured(1)))
            statements << statement;
    };
    index(Schema::createApplicationLinkIndex());
    if (table(QStringLiteral("Families")))
        index(Schema::createFamilyIDIndex());
    if (pending) {
        index(Schema::createMealIDIndex());
        // The pending rows' keys are one of a kind: a row written again is not stored twice.
        index(Schema::createMealEntryKeyIndex());
    }
    for (const QString& keys : Schema::createPostedKeysIndexes())
        index(keys);
    return statements;
}

KVB::Upgrade KVB::UpdateTables()
{
    ServerConnectCheck();
    if (!isOpen())
        return Upgrade::Failed;
    const Upgrade upgrade = upgradeTables();
    m_tablesBehind = upgrade != Upgrade::Whole;
    if (m_tablesBehind)
        RBData->setWriteCondition([this] { return tablesForWrites(); });
    return upgrade;
}

KVB::Upgrade KVB::upgradeTables()
{
    const QScopedValueRollback upgrading(m_upgrading, true);
    // Looked at first without the lock: a file that is whole, as nearly every start finds it,
    // holds up no other station.
    std::optional<QStringList> missing = missingSchema();
    if (missing && missing->isEmpty())
        return Upgrade::Whole;
    // Brought up in one transaction that holds the write lock, looked at again inside it:
    // stations started together upgrade the file once, and each finds it done by then.
    StoreTransaction upgrade(RBData.get(), QStringLiteral("UpgradeTables"));
    if (upgrade.begun())
        missing = missingSchema();
    bool done = upgrade.begun() && missing.has_value();
    for (qsizetype i = 0; done && i < missing->size(); ++i)
        done = RBData->execute(missing->at(i));
    done = done && upgrade.commit();
    if (done)
        return Upgrade::Whole;
    return connectionLost() ? Upgrade::NotReached : Upgrade::Failed;
}

std::optional<DbConnection::WriteRefusal> KVB::tablesForWrites()
{
    // The upgrade's own transaction, and every one once the tables are whole, begins at once.
    if (!m_tablesBehind || m_upgrading || !isOpen())
        return std::nullopt;
    // Another office posting a long report holds the lock for a while: the station waits for
    // it a few times its usual wait, and says that it waits.
    constexpr int kTries = 6;
    const double wait = App().Installation.serverAnswerWait;
    StoreNotices::waitBegins(wait * kTries, App().postgres ? StoreNotices::WaitCause::Server
                                                           : StoreNotices::WaitCause::DataFile);
    Upgrade upgrade = upgradeTables();
    for (int tried = 1; tried < kTries && upgrade == Upgrade::NotReached &&
                        RBData->lost() == DbConnection::Lost::Busy;
         ++tried)
        upgrade = upgradeTables();
    StoreNotices::waitEnds();
    m_tablesBehind = upgrade != Upgrade::Whole;
    if (!m_tablesBehind)
        return std::nullopt;
    // The failure's own code stays, so the window says a busy file or a lost server as such.
    const qint64 code = RBData->error() ? RBData->errorCode() : 1;
    const QString engine = RBData->error() ? RBData->errorMessage() : QString();
    return DbConnection::WriteRefusal{
        code, QStringLiteral("The data file's tables could not be brought up to this version of "
                             "Platewell, so nothing was stored: ") +
                  (upgrade == Upgrade::NotReached
                       ? (App().postgres ? QStringLiteral("the database server could not be "
                                                          "reached, or another station was "
                                                          "writing for longer than this one "
                                                          "waits.")
                                         : QStringLiteral("another office or program was "
                                                          "writing the data file for longer "
                                                          "than Platewell waits."))
                       : QStringLiteral("the database refused it.")) +
                  QStringLiteral(" Platewell tries again at the next save.") +
                  (engine.isEmpty() ? QString() : QStringLiteral(" The database answered: ") + engine)};
}
