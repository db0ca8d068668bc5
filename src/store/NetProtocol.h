#pragma once

// The wire protocol between the program and the database server. Every message is one frame:
// a 4-byte big-endian length, then the body: one type byte and the message's fields in
// QDataStream form. The client's first message (hello) and the server's answer to it carry a
// magic number and the protocol version, so a program that is not ours is told apart at once.
// Shared by the client (ServerClient) and the server program.

#include "store/RecordSet.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

namespace NetProtocol {

constexpr quint32 kMagic = 0x504C574C; // "PLWL"
constexpr quint16 kVersion = 4;
// The port a connection uses when none is given; the server listens here unless told
// otherwise, and the server connection window offers the same number.
constexpr quint16 kDefaultPort = 4430;
// Frames larger than this are refused by both sides (pictures are the largest values).
constexpr quint32 kDefaultMaxFrame = 32u * 1024u * 1024u;
// Before a login the server takes nothing larger than a hello: a user name, a password, a
// database and a station name.
constexpr quint32 kMaxHelloFrame = 16u * 1024u;
// The one user name the program logs in with.
inline QString userName()
{
    return QStringLiteral("ostrel");
}

enum class Type : quint8 {
    Hello = 1,   // client: magic, version, user, password, database, station, locale, replaces
    Welcome = 2, // server: magic, version, session epoch
    Refused = 3, // server: magic, version, reason, message; then it closes
    Execute = 4, // client: SQL text, rows wanted, answered, longest lock wait, values
    // Every answer ends with the session's state: whether it is inside a transaction, and
    // the session's epoch.
    Result = 5,   // server: columns, declared types, rows, changes, last rowid, state
    SqlError = 6, // server: SQLite code, extended code, message, which failed, state
    Ping = 7,
    Pong = 8,
    Bye = 9,
    Working = 10, // server: the statement asked for is still running (sent every second)
};

// Why the server refused a hello.
enum class Refusal : quint16 {
    Login = 1,
    UnknownDatabase = 2,
    Version = 3,
    Full = 4,
    LockedOut = 5,
    Unavailable = 6, // the database file could not be opened
    AddressFull = 7, // as many stations from the station's address as the server allows
};

// The client's error codes. 1 is kept for "wrong host or port" (no answer, refused, not our
// protocol), which start-up answers with the server connection window. The others lie above
// SQLite's codes so a four-line error report never mixes them up.
namespace Code {
constexpr qint64 HostOrPort = 1;
constexpr qint64 Certificate = 1001;
constexpr qint64 Login = 1002;
constexpr qint64 UnknownDatabase = 1003;
constexpr qint64 Version = 1004;
constexpr qint64 ServerFull = 1005;
constexpr qint64 LockedOut = 1006;
constexpr qint64 Unavailable = 1007;
constexpr qint64 ConnectionLost = 1008;
constexpr qint64 NotConnected = 1009;
constexpr qint64 AddressFull = 1010;
// Answered by the server: the statement waited for another station's write lock as long as
// its station allows, and nothing of it was done.
constexpr qint64 Busy = 1011;
} // namespace Code

// The text of a Busy answer.
inline QString busyMessage()
{
    return QStringLiteral("busy: another station is writing");
}

// The client's error code for a refusal.
qint64 refusalCode(Refusal reason);
// What one of the client's error codes means, in a few words; empty for any other code.
QString codeMeaning(qint64 code);

struct Hello {
    quint32 magic = kMagic;
    quint16 version = kVersion;
    QString user;
    QString password;
    QString database;
    QString station;
    // The station's language and region (QLocale's name, "sv_SE"): its session sorts names as
    // the station's own lists do.
    QString locale;
    // The epoch of the session this station had before and gave up on, 0 for none: the server
    // ends that session, should it still have it, and gives its place to this one. Sent only
    // when there is one.
    quint64 replaces = 0;
};

struct Greeting { // Welcome or Refused
    bool welcome = false;
    quint32 magic = kMagic;
    quint16 version = kVersion;
    Refusal reason = Refusal::Login;
    QString message;
    // Of a welcome: the session's epoch, a number no other session of any server run shares,
    // which every answer in the session repeats.
    quint64 epoch = 0;
};

struct Request {
    QString sql;
    bool wantRows = false;
    QVariantList params;
    // Sent without waiting for its answer: the server answers it only with the next statement
    // that is not quiet. Once one fails, the server runs nothing more until that statement,
    // which is not run either and is answered with the failure.
    bool quiet = false;
    // The longest the statement may wait for another station's write lock before it is
    // answered Busy; 0: as long as the server allows.
    quint32 lockWaitMs = 0;
};

struct Reply { // Result or SqlError
    bool ok = true;
    qint64 code = 0;
    qint64 extendedCode = 0;
    QString message;
    QStringList columns;
    QStringList declaredTypes;
    std::vector<std::vector<QVariant>> rows;
    qint64 changes = 0;
    qint64 lastInsertRowId = 0;
    // Of an error: which statement failed, counting from 0 the statements sent since the last
    // answer (the quiet ones first); the answered statement itself is the last of them.
    quint32 failedAt = 0;
    // The session's state once the statements ran: whether it is inside a transaction, and
    // its epoch (as its welcome said).
    bool inTransaction = false;
    quint64 epoch = 0;
};

// The headings of Result frames (the columns and their declared types) as the bytes they are
// sent as, for one connection: it answers or reads the same few statements again and again,
// and makes or decodes each of their headings once. Holds a few small headings at most.
class Headings {
public:
    // The bytes of this heading, made now or kept from before.
    QByteArray bytesOf(const QStringList& columns, const QStringList& declaredTypes);

private:
    friend std::optional<Reply> readReply(const QByteArray& body, Headings* headings);
    struct Known {
        QStringList columns;
        QStringList declaredTypes;
        QByteArray bytes;
    };
    // The heading whose bytes the body has from `at`; nullptr when none known.
    const Known* startOf(const QByteArray& body, qsizetype at) const;
    void remember(Known known);

    static constexpr size_t kKept = 16;
    static constexpr qsizetype kLargest = 4096;
    std::vector<Known> m_known; // the newest last
};

// A Result frame made as its rows are read, so that an answer is held only as the bytes it is
// sent as: no row is kept as values, and the frame is never copied. The heading goes first,
// then each row (its count of cells, then each cell), then what follows the rows.
class ResultFrame {
public:
    // headings: the connection's, whose bytes for a heading it answered before are copied.
    ResultFrame(const QStringList& columns, const QStringList& declaredTypes,
                Headings* headings = nullptr);

    // What a row adds besides its cells, and each cell besides a text's or a blob's bytes.
    static constexpr qint64 kRowBytes = 4;
    static constexpr qint64 kNullBytes = 1;
    static constexpr qint64 kNumberBytes = 9;
    static constexpr qint64 kBytesBytes = 5;

    void beginRow(int cells);
    void addNull();
    void addInteger(qint64 value);
    void addReal(double value);
    void addText(QByteArrayView utf8);
    void addBlob(QByteArrayView bytes);
    // A cell as the engine's value in a QVariant holds it (null, integer, real, text or blob).
    void addValue(const QVariant& value);

    qint64 size() const { return m_bytes.size(); }
    qint64 capacity() const { return m_bytes.capacity(); }
    // Room for this many bytes in all, so that the rows added up to it take no more memory.
    void reserve(qint64 bytes) { m_bytes.reserve(qsizetype(bytes)); }
    // The whole frame, its length prefix and row count filled in, ending with the session's
    // state; the writer is empty after.
    QByteArray finish(qint64 changes, qint64 lastInsertRowId, bool inTransaction,
                      quint64 epoch);

private:
    QByteArray m_bytes;
    qsizetype m_rowCountAt = 0;
    quint32 m_rows = 0;
};

// Whole frames, length prefix included.
QByteArray frame(Type type);
QByteArray frame(const Hello& hello);
QByteArray frame(const Greeting& greeting);
QByteArray frame(const Request& request);
QByteArray frame(const Reply& reply);

// Splits off one complete frame body from the front of a buffer. Answers nullopt while the
// frame is incomplete; sets tooLarge (and answers nullopt) when its length passes the limit.
std::optional<QByteArray> takeFrame(QByteArray& buffer, quint32 maxFrame, bool& tooLarge);

// The type of a frame body; nullopt for an empty body.
std::optional<Type> typeOf(const QByteArray& body);

// Decoders of frame bodies: nullopt when the body is malformed or of another type.
std::optional<Hello> readHello(const QByteArray& body);
// The protocol version a hello of any version says it speaks; nullopt when it is no hello of
// a Platewell station. Read before the rest, which another version may lay out otherwise.
std::optional<quint16> helloVersion(const QByteArray& body);
std::optional<Greeting> readGreeting(const QByteArray& body);
// A request with more values than mostValues is not decoded: tooMany is set.
std::optional<Request> readRequest(const QByteArray& body, quint32 mostValues, bool& tooMany);
// headings: the connection's, which decodes each heading it has read before only once.
std::optional<Reply> readReply(const QByteArray& body, Headings* headings = nullptr);

} // namespace NetProtocol
