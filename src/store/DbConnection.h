#pragma once

// The connection behind the store: one interface that the SQLite data file and the database
// server both implement, so every store operation sends the same SQL text to either. Values
// always travel as bound parameters. The connection keeps its own error state (flag, code,
// message) for the last call, since the engine's own code means nothing after a success.

#include "store/RecordSet.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <utility>
#include <vector>

class DbConnection {
public:
    using Values = std::vector<std::pair<QString, QVariant>>;

    DbConnection() { startSession(); }
    virtual ~DbConnection() = default;

    // Runs one statement. Text holding more than one statement is refused.
    virtual bool execute(const QString& sql, const QVariantList& params = {}) = 0;
    // Runs one query; nullptr (and the error state) when it failed.
    virtual std::unique_ptr<RecordSet> select(const QString& sql,
                                              const QVariantList& params = {}) = 0;
    // Runs one statement whose outcome the caller does not wait for: a server connection
    // sends it with the next statement that is waited for (execute, select, selectEach), in
    // the same exchange, so that the statements of a transaction cost one round trip. Its
    // failure is reported by that next statement, which is then not run, nor anything sent
    // in between: the error state holds the failed statement's code and message, and
    // failedTicket() names the one it was. changes() and lastInsertRowId() say nothing of it,
    // and it is lost unless a statement that is waited for follows. For a few statements at
    // a time (a transaction), not for thousands. The SQLite engine runs it at once.
    virtual void send(const QString& sql, const QVariantList& params = {});
    // Every statement sent ahead (with send(), or a transaction step sent ahead) is given a
    // ticket of its own, larger than any the connection gave before: a sender keeps the
    // tickets of its statements and knows each one's result, wherever it stood among those
    // sent with it.
    using Ticket = quint64;
    // The ticket of the statement sent ahead last; 0 before any.
    Ticket lastSent() const { return m_lastSent; }
    // After a failure reported for statements sent ahead: the failed one's ticket; 0 when the
    // failure is the waited statement's own (or there is none).
    Ticket failedTicket() const { return m_failedTicket; }

    // How a value is stored (a cell read, a value bound).
    enum class Storage { Null, Integer, Real, Text, Blob };

    // A row as a query reads it; valid only while the function it is handed to runs.
    class Row {
    public:
        virtual ~Row() = default;
        virtual bool isNull(int column) const = 0;
        virtual QString text(int column) const = 0;
        // The cell as UTF-8 text, without a copy; valid while the row is being handled.
        virtual QByteArrayView utf8(int column) const = 0;
        // The cell as `select` holds it (null, integer, real, text or blob).
        virtual QVariant value(int column) const = 0;
        // How the cell is stored; a column the row lacks reads as null.
        virtual Storage storage(int column) const { return storageOf(value(column)); }
        // The cell as a whole or a floating-point number, as the engine turns it into one
        // (NULL and text that is no number give 0).
        virtual qint64 integer(int column) const { return value(column).toLongLong(); }
        virtual double real(int column) const { return value(column).toDouble(); }
        // How the cell is stored, with its UTF-8 text when it is text (valid while the row is
        // being handled) or its number when it is a whole number: what a long list takes
        // straight into its columns, in one look at the cell.
        struct Plain {
            Storage storage = Storage::Null;
            QByteArrayView text;
            qint64 number = 0;
        };
        virtual Plain plain(int column) const
        {
            const Storage kind = storage(column);
            return {kind, kind == Storage::Text ? utf8(column) : QByteArrayView(),
                    kind == Storage::Integer ? integer(column) : 0};
        }
        // The cell as RecordSet::cellText writes its value.
        virtual QString cellText(int column) const;
        // The same text written into `into`, whose room is used again where it is its own.
        virtual void cellTextInto(int column, QString& into) const { into = cellText(column); }
        // A column by name, as `RecordSet::columnIndex` finds it; -1 when there is none.
        virtual int columnIndex(QStringView name) const = 0;
    };
    // Runs one query and hands each row to the function as it is read, keeping none: for
    // reads of many thousand rows. False (and the error state) when it failed; the rows read
    // before the failure have been handed on.
    virtual bool selectEach(const QString& sql, const QVariantList& params,
                            const std::function<void(const Row&)>& each);
    // Reads "SELECT rowid, <columns> FROM <table> WHERE <condition>" in record order, a page
    // of rows at a time (a server's answer holds its whole result), handing each row on with
    // its rowid at column 0. The condition may be empty; `params` are its values.
    bool selectPaged(const QString& columns, const QString& table, const QString& condition,
                     const QVariantList& params, const std::function<void(const Row&)>& each,
                     qint64 pageRows = 5000);

    // One statement run again and again with new values, each bound as NULL (no value),
    // UTF-8 text, a whole number or a floating-point one: the many rows of a restore or of the
    // upload file, the look-up and the writes a run makes for each line of its file. It must
    // not outlive its connection.
    class Repeated {
    public:
        using Value = std::variant<std::monostate, QByteArrayView, qint64, double>;
        virtual ~Repeated() = default;
        // The values as execute() and send() bind them: the same statement sent ahead.
        static QVariantList variants(const std::vector<Value>& values);
        // Runs the statement once with these values; false (and the connection's error
        // state) when it failed. The values need to last only for the call.
        virtual bool run(const std::vector<Value>& values) = 0;
        // Runs it as a query with these values, handing each row to the function as it is
        // read (valid only while the function runs); false (and the error state) when it
        // failed.
        virtual bool select(const std::vector<Value>& values,
                            const std::function<void(const Row&)>& each) = 0;
        // Runs it as a look-up by a key, handing its first row (if any) to the function; the
        // statement ends there, with no step to look for a row that the key allows none of.
        virtual bool selectFirst(const std::vector<Value>& values,
                                 const std::function<void(const Row&)>& first)
        {
            bool seen = false;
            return select(values, [&](const Row& row) {
                if (!std::exchange(seen, true))
                    first(row);
            });
        }
    };
    // How a repeated statement uses the engine's memory: a bulk load (many rows put in one
    // after another, most often in one transaction) may keep the pages it touches in memory
    // while the statement lives; a statement kept for a whole session may not.
    enum class Load { Bulk, Kept };
    // The statement ready to be run many times. Engines that keep no prepared statement of
    // their own run it through execute() each time.
    virtual std::unique_ptr<Repeated> repeated(const QString& sql, Load load = Load::Bulk);

    virtual qint64 lastInsertRowId() const = 0;
    virtual qint64 changes() const = 0;

    // Transactions are begun and ended by these calls, never by statements given to
    // execute(): a connection to the server knows what is open from them and from what the
    // server says after each statement, and never from the text of what it sent. Each runs
    // the statement it is given (the store's own texts), or "SAVEPOINT name" and the like.
    // After the session holding a transaction was lost, its statements fail as not done until
    // the transaction is ended by these calls: the rollbacks succeed (that is what happened),
    // the commit and the release of the outermost savepoint fail as not done, and the next
    // statement then starts a new session.
    // Sent Ahead, a call's statement goes as send() sends one, with the next statement waited
    // for, which reports its failure; the call itself then answers true.
    enum class Sent { Waited, Ahead };
    virtual bool begin(const QString& statement = QStringLiteral("BEGIN"),
                       Sent sent = Sent::Waited);
    virtual bool commit(const QString& statement = QStringLiteral("COMMIT"),
                        Sent sent = Sent::Waited);
    virtual bool rollback(const QString& statement = QStringLiteral("ROLLBACK"),
                          Sent sent = Sent::Waited);
    virtual bool savepoint(const QString& name, Sent sent = Sent::Waited);
    virtual bool releaseSavepoint(const QString& name, Sent sent = Sent::Waited);
    // Undoes what was written since the savepoint and releases it; with the savepoint gone
    // already (the engine ended the whole transaction itself, or its session was lost) there
    // is nothing left to undo: it succeeds, and the error state stays that of the failure.
    virtual bool rollbackSavepoint(const QString& name);
    // Whether a transaction is open: begun and not ended by the calls above, and not ended by
    // the database itself (a full disk); one whose session was lost counts until it is ended.
    virtual bool inTransaction() const = 0;
    virtual bool isOpen() const = 0;
    // Whether statements reach the database now: for a server, whether the connection is up
    // (nothing is sent to find out).
    virtual bool connected() const { return isOpen(); }
    // While on, a statement that would have to reach a lost server again fails at once with
    // the failure last met: the rest of a user's action, once the loss is said, does not wait
    // for the server a second time.
    virtual void failAtOnce(bool) {}
    virtual void close() = 0;

    // Differs between any two connections of the process, and changes when a connection
    // starts over on a new session: what was read and kept from the old one may be stale.
    quint64 session() const { return m_session; }
    // What a session sets up for itself (temporary tables and triggers), made again before
    // anything else on every new session the connection starts, so that no statement finds
    // it gone with a lost session. The statements given under a name replace those it had;
    // none drops the name. They are not run here: the caller has made them on this session.
    void setSessionSetup(const QString& name, const QStringList& statements);

    // What must hold before the program's writes begin a transaction at the top (the data
    // file's tables brought up to this version): the condition answers nothing when it holds,
    // else the error that refuses the transaction (code and words, as a failed statement's).
    struct WriteRefusal {
        qint64 code = 0;
        QString message;
    };
    void setWriteCondition(std::function<std::optional<WriteRefusal>()> condition)
    {
        m_writeCondition = std::move(condition);
    }
    // True when a transaction may begin; false with the refusal as the error state.
    bool mayBeginWrites();

    // Every write of the program is an operation's, begun by a StoreTransaction: where the
    // program turns this on (its debug builds), a row written to the data file outside any
    // transaction stops it, naming the statement. The engine's own checks see the writes, so
    // a writer that forgot its transaction is found by running it.
    static void refuseWritesAlone(bool refuse);
    static bool writesAloneRefused();
    // While one lives, this thread's writes outside a transaction are made alone on purpose
    // (housekeeping no other station waits on, a test's own rows) and are let through.
    class WritesAlone {
    public:
        WritesAlone();
        ~WritesAlone();
        WritesAlone(const WritesAlone&) = delete;
        WritesAlone& operator=(const WritesAlone&) = delete;
        static bool marked();
    };

    // Inserts one row of named column values. Table and column names come from the program.
    bool insertRecord(const QString& table, const Values& values);
    // The text of an insert of one row into these columns, one parameter per column.
    static QString insertStatement(const QString& table, const QStringList& columns);
    // The database's tables, one row each with the name in the first field.
    std::unique_ptr<RecordSet> tableList();
    // A table's columns, one row each: name, declared type.
    std::unique_ptr<RecordSet> columnList(const QString& table);
    // A table or column name as a quoted SQL identifier.
    static QString quotedName(const QString& identifier);
    // What a column of this declared type makes of what it is given, by the engine's rule (a
    // type naming INT is integer; else one naming CHAR, CLOB or TEXT is text; else an empty
    // one, or one naming BLOB, keeps values as they come; any other reads numbers).
    enum class Affinity { Integer, Text, None, Real, Numeric };
    static Affinity affinityOf(const QString& declaredType);
    // Whether such a column stores number text as the number it spells.
    static bool readsNumbers(const QString& declaredType)
    {
        const Affinity affinity = affinityOf(declaredType);
        return affinity != Affinity::Text && affinity != Affinity::None;
    }

    // How a bound value is stored: the one mapping both engines apply to parameters.
    static Storage storageOf(const QVariant& value);

    bool error() const { return m_error; }
    qint64 errorCode() const { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }
    // Names the failure the error state holds: every failed statement of every connection
    // takes a number of its own, so a failure already reported is known when asked again.
    quint64 failureNumber() const { return m_failureNumber; }
    // Whether the last call failed because the connection to the database server was gone,
    // not because of what was asked; and if so, whether what was asked may have been done.
    enum class Lost {
        No,      // the connection was not the cause (or the call succeeded)
        NotDone, // nothing of it was done: it was never sent, or its transaction was undone
        Unknown, // it was sent and no answer came: it may or may not have been done
        // The server answered that another station's writing held the statement up for as
        // long as this station waits: nothing of it was done, and the connection goes on.
        Busy,
    };
    virtual Lost lost() const { return Lost::No; }
    bool connectionLost() const { return lost() != Lost::No; }

    // The error state, given back after a step that is not to replace it: the rollback of a
    // failed operation, whose failure its caller goes on to report, the loss of the connection
    // included (a rollback the server had already made succeeds, and says nothing was lost).
    struct ErrorState {
        bool error = false;
        qint64 code = 0;
        QString message;
        Ticket failedTicket = 0;
        quint64 failureNumber = 0;
        Lost lost = Lost::No;
    };
    ErrorState errorState() const
    {
        return {m_error, m_errorCode, m_errorMessage, m_failedTicket, m_failureNumber, lost()};
    }
    void restoreErrorState(const ErrorState& state)
    {
        m_error = state.error;
        m_errorCode = state.code;
        m_errorMessage = state.message;
        m_failedTicket = state.failedTicket;
        m_failureNumber = state.failureNumber;
        restoreLost(state.lost);
    }

protected:
    // For engines that keep the loss apart from the error code: the loss given back with it.
    virtual void restoreLost(Lost) {}
    void setError(qint64 code, const QString& message);
    void clearError();
    // A statement is sent ahead: its ticket.
    Ticket takeTicket() { return m_lastSent = ++m_tickets; }
    // The failure reported is that of the statement sent ahead under this ticket.
    void setFailedTicket(Ticket ticket) { m_failedTicket = ticket; }
    // A connection that sends through another takes the other's tickets as its own.
    void setLastSent(Ticket ticket) { m_lastSent = m_tickets = ticket; }
    // For engines whose send() runs the statement at once (the default): called as a waited
    // statement starts. True when a statement sent before it failed: the error state then
    // holds that failure, and the waited statement is not to be run.
    bool takeSentFailure();
    // Takes a new session number (see session()).
    void startSession();
    // Every statement of the session's set-up, in the order given.
    QStringList sessionSetup() const;
    // A transaction call's statement, waited for or sent ahead.
    bool runStep(const QString& statement, Sent sent);

private:
    quint64 m_session = 0;
    std::vector<std::pair<QString, QStringList>> m_setup;
    std::function<std::optional<WriteRefusal>()> m_writeCondition;
    // The failure of the first statement sent ahead since the last waited one that failed
    // (its ticket, code and message), when the engine runs them at once.
    struct SentFailure {
        Ticket ticket = 0;
        qint64 code = 0;
        QString message;
    };
    std::optional<SentFailure> m_sentFailure;
    Ticket m_tickets = 0;
    Ticket m_lastSent = 0;
    Ticket m_failedTicket = 0;
    bool m_error = false;
    qint64 m_errorCode = 0;
    QString m_errorMessage;
    quint64 m_failureNumber = 0;
};

// A connection to the database server: set where and who, then connect.
class ServerConnection : public DbConnection {
public:
    QString host;
    int port = 0; // 0: the client's default port
    QString database;
    QString user;
    QString password;
    int encryption = 0;

    // True when connected; otherwise the error state holds the client's code and message.
    // Code 1 means the host or the port is wrong.
    virtual bool connect() = 0;
    // After a connect() that failed: the connection is used all the same, as one whose
    // server went away, so every statement tries to reach the server again (and fails as a
    // lost connection while it cannot).
    virtual void keepTrying() {}
};
