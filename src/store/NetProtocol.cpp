#include "store/NetProtocol.h"

#include "store/DbConnection.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

namespace NetProtocol {
namespace {

// Value tags: the five storage classes of SQLite.
enum class Tag : quint8 { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

constexpr quint32 kLengthBytes = 4;

void prepare(QDataStream& out)
{
    out.setVersion(QDataStream::Qt_6_4);
    out.setByteOrder(QDataStream::BigEndian);
}

// A body being written; frame() adds the length prefix.
class Writer {
public:
    explicit Writer(Type type) : m_out(&m_body, QIODevice::WriteOnly)
    {
        prepare(m_out);
        m_out << quint8(type);
    }
    QDataStream& out() { return m_out; }
    QByteArray frame() const
    {
        QByteArray whole(int(kLengthBytes), Qt::Uninitialized);
        qToBigEndian(quint32(m_body.size()), whole.data());
        return whole + m_body;
    }

private:
    QByteArray m_body;
    QDataStream m_out;
};

// A body being read, past its type byte: the fields in QDataStream's big-endian form, taken
// straight from the body's bytes (a QDataStream would pass each field through a QIODevice).
// Once a field is missing every later one reads as zero and the body is not ok().
class Reader {
public:
    Reader(const QByteArray& body, Type expected)
        : m_begin(body.constData()), m_at(m_begin), m_end(body.constData() + body.size())
    {
        quint8 type = 0;
        *this >> type;
        m_typeMatches = m_good && type == quint8(expected);
    }
    // A number, a bool (one byte) or a double (its eight bytes), as QDataStream writes them.
    template <typename Number> Reader& operator>>(Number& value)
    {
        static_assert(std::is_arithmetic_v<Number>);
        if constexpr (std::is_same_v<Number, bool>) {
            quint8 byte = 0;
            *this >> byte;
            value = byte != 0;
        } else if constexpr (std::is_floating_point_v<Number>) {
            quint64 bits = 0;
            *this >> bits;
            value = std::bit_cast<Number>(bits);
        } else {
            value = 0;
            if (!m_good || m_end - m_at < qsizetype(sizeof(Number))) {
                m_good = false;
                return *this;
            }
            value = qFromBigEndian<Number>(m_at);
            m_at += sizeof(Number);
        }
        return *this;
    }
    // Where the next field starts, counting from the body's first byte.
    qsizetype at() const { return m_at - m_begin; }
    // Passes over bytes known to be there.
    void skip(qsizetype bytes) { m_at += std::min(bytes, qsizetype(m_end - m_at)); }
    // Every field read so far was there.
    bool good() const { return m_good; }
    bool atEnd() const { return m_at == m_end; }
    // True when everything read so far was present and nothing is left over.
    bool ok() const { return m_typeMatches && m_good && atEnd(); }
    // A count can never exceed the bytes left, since every counted item takes at least one.
    bool plausible(quint32 count) const { return m_good && count <= quint64(m_end - m_at); }
    // The byte count before a text, checked against the bytes left; nullopt when it is not
    // there or claims more than the body holds. kNull (which takes no bytes) is a null text.
    static constexpr quint32 kNull = 0xFFFFFFFFu;
    std::optional<quint32> textLength()
    {
        quint32 length = 0;
        *this >> length;
        if (!m_good || (length != kNull && !plausible(length)))
            return std::nullopt;
        return length;
    }
    // Text in QByteArray form, decoded where it lies in the body rather than copied out first.
    bool readText(QString& text)
    {
        const std::optional<quint32> length = textLength();
        if (!length)
            return false;
        if (*length == kNull) {
            text = QString();
            return true;
        }
        text = QString::fromUtf8(m_at, qsizetype(*length));
        m_at += *length;
        return true;
    }
    // A blob's bytes, in QByteArray form too; nullopt when they are not all there.
    std::optional<QByteArray> readBytes()
    {
        const std::optional<quint32> length = textLength();
        if (!length)
            return std::nullopt;
        if (*length == kNull)
            return QByteArray();
        QByteArray bytes(m_at, qsizetype(*length));
        m_at += *length;
        return bytes;
    }
    // Text in QString form (UTF-16, big-endian), read the same way: QDataStream's own reader
    // allocates whatever length the peer claims before it finds the bytes missing.
    bool readString(QString& text)
    {
        const std::optional<quint32> length = textLength();
        if (!length || (*length != kNull && *length % 2 != 0))
            return false;
        if (*length == kNull) {
            text = QString();
            return true;
        }
        text.resize(qsizetype(*length / 2));
        qFromBigEndian<quint16>(m_at, text.size(), text.data());
        m_at += *length;
        return true;
    }

private:
    const char* const m_begin;
    const char* m_at;
    const char* const m_end;
    bool m_good = true;
    bool m_typeMatches = false;
};

bool readValue(Reader& r, QVariant& v)
{
    quint8 tag = 0;
    r >> tag;
    switch (Tag(tag)) {
    case Tag::Null:
        v = QVariant();
        return true;
    case Tag::Integer: {
        qint64 n = 0;
        r >> n;
        v = n;
        return true;
    }
    case Tag::Real: {
        double d = 0;
        r >> d;
        v = d;
        return true;
    }
    case Tag::Text: {
        QString text;
        if (!r.readText(text))
            return false;
        v = std::move(text);
        return true;
    }
    case Tag::Blob: {
        std::optional<QByteArray> bytes = r.readBytes();
        if (!bytes)
            return false;
        // A blob is never null, even when empty.
        v = bytes->isEmpty() ? QByteArray("") : *std::move(bytes);
        return true;
    }
    }
    return false;
}

// Lists are read item by item: QDataStream's own list reader reserves whatever count the
// peer claims.
bool readTexts(Reader& r, QStringList& texts)
{
    quint32 count = 0;
    r >> count;
    if (!r.good() || !r.plausible(count))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString t;
        if (!r.readString(t))
            return false;
        texts << t;
    }
    return true;
}

// Values are read straight into the list that is used, never into one that is copied after.
template <typename List> bool readValues(Reader& r, quint32 count, List& values)
{
    if (!r.plausible(count))
        return false;
    values.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        QVariant& v = values.emplace_back();
        if (!readValue(r, v) || !r.good())
            return false;
    }
    return true;
}

// The big-endian bytes of a number, added to the end of a frame being made.
template <typename Number> void append(QByteArray& bytes, Number value)
{
    const qsizetype at = bytes.size();
    bytes.resize(at + qsizetype(sizeof(Number)));
    qToBigEndian(value, bytes.data() + at);
}

// A text in QString form, as QDataStream writes it (its UTF-16 bytes' count, then them).
void appendString(QByteArray& bytes, const QString& text)
{
    if (text.isNull()) {
        append(bytes, quint32(0xFFFFFFFFu));
        return;
    }
    append(bytes, quint32(text.size() * 2));
    // The whole text at once: a statement's SQL and a result's heading are hundreds of
    // characters, each of which would otherwise be an append of its own.
    const qsizetype at = bytes.size();
    bytes.resize(at + text.size() * 2);
    qToBigEndian<quint16>(text.utf16(), text.size(), bytes.data() + at);
}

void appendStrings(QByteArray& bytes, const QStringList& texts)
{
    append(bytes, quint32(texts.size()));
    for (const QString& t : texts)
        appendString(bytes, t);
}

// A text's or a blob's bytes, as QDataStream writes a QByteArray (a null one as no bytes at all).
void appendBytes(QByteArray& bytes, Tag tag, QByteArrayView value, bool null = false)
{
    append(bytes, quint8(tag));
    append(bytes, null ? quint32(0xFFFFFFFFu) : quint32(value.size()));
    bytes.append(value);
}

// The same mapping the SQLite engine applies when it binds a value.
void appendValue(QByteArray& bytes, const QVariant& v)
{
    switch (DbConnection::storageOf(v)) {
    case DbConnection::Storage::Null:
        append(bytes, quint8(Tag::Null));
        break;
    case DbConnection::Storage::Integer:
        append(bytes, quint8(Tag::Integer));
        append(bytes, qint64(v.toLongLong()));
        break;
    case DbConnection::Storage::Real:
        append(bytes, quint8(Tag::Real));
        append(bytes, std::bit_cast<quint64>(v.toDouble()));
        break;
    case DbConnection::Storage::Blob: {
        const QByteArray blob = v.toByteArray();
        appendBytes(bytes, Tag::Blob, blob, blob.isNull());
        break;
    }
    case DbConnection::Storage::Text: {
        const QByteArray utf8 = v.toString().toUtf8();
        appendBytes(bytes, Tag::Text, utf8, utf8.isNull());
        break;
    }
    }
}

} // namespace

QByteArray Headings::bytesOf(const QStringList& columns, const QStringList& declaredTypes)
{
    for (const Known& known : m_known) {
        if (known.columns == columns && known.declaredTypes == declaredTypes)
            return known.bytes;
    }
    QByteArray bytes;
    appendStrings(bytes, columns);
    appendStrings(bytes, declaredTypes);
    remember(Known{columns, declaredTypes, bytes});
    return bytes;
}

const Headings::Known* Headings::startOf(const QByteArray& body, qsizetype at) const
{
    for (const Known& known : m_known) {
        if (body.size() - at >= known.bytes.size() &&
            std::memcmp(body.constData() + at, known.bytes.constData(),
                        size_t(known.bytes.size())) == 0)
            return &known;
    }
    return nullptr;
}

void Headings::remember(Known known)
{
    if (known.bytes.size() > kLargest)
        return;
    if (m_known.size() >= kKept)
        m_known.erase(m_known.begin());
    m_known.push_back(std::move(known));
}

ResultFrame::ResultFrame(const QStringList& columns, const QStringList& declaredTypes,
                         Headings* headings)
{
    const QByteArray heading = headings ? headings->bytesOf(columns, declaredTypes) : QByteArray();
    // Room for the heading and a few rows: most answers are one account or one sum.
    qsizetype room = 64 + heading.size();
    if (!headings) {
        for (const QStringList* texts : {&columns, &declaredTypes}) {
            for (const QString& t : *texts)
                room += 4 + t.size() * 2;
        }
    }
    m_bytes.reserve(room + 512);
    append(m_bytes, quint32(0)); // the length, once it is known
    append(m_bytes, quint8(Type::Result));
    if (headings) {
        m_bytes.append(heading);
    } else {
        appendStrings(m_bytes, columns);
        appendStrings(m_bytes, declaredTypes);
    }
    m_rowCountAt = m_bytes.size();
    append(m_bytes, quint32(0));
}

void ResultFrame::beginRow(int cells)
{
    ++m_rows;
    append(m_bytes, quint32(cells));
}

void ResultFrame::addNull()
{
    append(m_bytes, quint8(Tag::Null));
}

void ResultFrame::addInteger(qint64 value)
{
    append(m_bytes, quint8(Tag::Integer));
    append(m_bytes, value);
}

void ResultFrame::addReal(double value)
{
    append(m_bytes, quint8(Tag::Real));
    append(m_bytes, std::bit_cast<quint64>(value));
}

void ResultFrame::addText(QByteArrayView utf8)
{
    appendBytes(m_bytes, Tag::Text, utf8);
}

void ResultFrame::addBlob(QByteArrayView bytes)
{
    appendBytes(m_bytes, Tag::Blob, bytes);
}

void ResultFrame::addValue(const QVariant& v)
{
    appendValue(m_bytes, v);
}

QByteArray ResultFrame::finish(qint64 changes, qint64 lastInsertRowId, bool inTransaction,
                               quint64 epoch)
{
    append(m_bytes, changes);
    append(m_bytes, lastInsertRowId);
    append(m_bytes, quint8(inTransaction ? 1 : 0));
    append(m_bytes, epoch);
    qToBigEndian(quint32(m_bytes.size() - kLengthBytes), m_bytes.data());
    qToBigEndian(m_rows, m_bytes.data() + m_rowCountAt);
    m_rows = 0;
    return std::exchange(m_bytes, {});
}

qint64 refusalCode(Refusal reason)
{
    switch (reason) {
    case Refusal::Login:
        return Code::Login;
    case Refusal::UnknownDatabase:
        return Code::UnknownDatabase;
    case Refusal::Version:
        return Code::Version;
    case Refusal::Full:
        return Code::ServerFull;
    case Refusal::LockedOut:
        return Code::LockedOut;
    case Refusal::Unavailable:
        return Code::Unavailable;
    case Refusal::AddressFull:
        return Code::AddressFull;
    }
    return Code::Login;
}

QString codeMeaning(qint64 code)
{
    switch (code) {
    case Code::HostOrPort:
        return QStringLiteral("no Platewell server answers at that host and port");
    case Code::Certificate:
        return QStringLiteral("the server's certificate does not match the fingerprint set for "
                              "this station");
    case Code::Login:
        return QStringLiteral("the server refused the user name or the password");
    case Code::UnknownDatabase:
        return QStringLiteral("the server has no database of that name");
    case Code::Version:
        return QStringLiteral("this program and the server speak different protocol versions");
    case Code::ServerFull:
        return QStringLiteral("the server has as many stations connected as it allows");
    case Code::LockedOut:
        return QStringLiteral("too many failed logins from this computer's address, or too "
                              "many logins at once; try again later");
    case Code::Unavailable:
        return QStringLiteral("the server could not open the database file");
    case Code::ConnectionLost:
        return QStringLiteral("the connection to the server was lost");
    case Code::NotConnected:
        return QStringLiteral("not connected to the server");
    case Code::AddressFull:
        return QStringLiteral("the server has as many stations from this computer's address "
                              "connected as it allows");
    case Code::Busy:
        return QStringLiteral("another station was writing for longer than this station waits");
    default:
        return {};
    }
}

QByteArray frame(Type type)
{
    return Writer(type).frame();
}

QByteArray frame(const Hello& hello)
{
    Writer w(Type::Hello);
    w.out() << hello.magic << hello.version << hello.user << hello.password << hello.database
            << hello.station << hello.locale;
    if (hello.replaces != 0)
        w.out() << hello.replaces;
    return w.frame();
}

QByteArray frame(const Greeting& greeting)
{
    Writer w(greeting.welcome ? Type::Welcome : Type::Refused);
    w.out() << greeting.magic << greeting.version;
    if (greeting.welcome)
        w.out() << greeting.epoch;
    else
        w.out() << quint16(greeting.reason) << greeting.message;
    return w.frame();
}

QByteArray frame(const Request& request)
{
    QByteArray bytes;
    // Room for the fixed fields, the SQL and small values, so the frame grows once at most.
    bytes.reserve(32 + request.sql.size() * 2 + request.params.size() * 16);
    append(bytes, quint32(0)); // the length, once it is known
    append(bytes, quint8(Type::Execute));
    appendString(bytes, request.sql);
    append(bytes, quint8(request.wantRows ? 1 : 0));
    append(bytes, quint8(request.quiet ? 1 : 0));
    append(bytes, request.lockWaitMs);
    append(bytes, quint32(request.params.size()));
    for (const QVariant& v : request.params)
        appendValue(bytes, v);
    qToBigEndian(quint32(bytes.size() - kLengthBytes), bytes.data());
    return bytes;
}

QByteArray frame(const Reply& reply)
{
    if (!reply.ok) {
        Writer w(Type::SqlError);
        w.out() << reply.code << reply.extendedCode << reply.message << reply.failedAt
                << reply.inTransaction << reply.epoch;
        return w.frame();
    }
    ResultFrame result(reply.columns, reply.declaredTypes);
    for (const auto& row : reply.rows) {
        result.beginRow(int(row.size()));
        for (const QVariant& v : row)
            result.addValue(v);
    }
    return result.finish(reply.changes, reply.lastInsertRowId, reply.inTransaction, reply.epoch);
}

std::optional<QByteArray> takeFrame(QByteArray& buffer, quint32 maxFrame, bool& tooLarge)
{
    tooLarge = false;
    if (quint32(buffer.size()) < kLengthBytes)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > maxFrame) {
        tooLarge = true;
        return std::nullopt;
    }
    if (quint64(buffer.size()) < quint64(kLengthBytes) + length)
        return std::nullopt;
    if (quint64(buffer.size()) == quint64(kLengthBytes) + length) {
        // The whole buffer is the frame (a large one above all): taken as it is, not copied.
        QByteArray body = std::exchange(buffer, QByteArray());
        body.remove(0, kLengthBytes);
        return body;
    }
    QByteArray body = buffer.mid(kLengthBytes, qsizetype(length));
    buffer.remove(0, qsizetype(kLengthBytes + length));
    return body;
}

std::optional<Type> typeOf(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    return Type(quint8(body.at(0)));
}

std::optional<Hello> readHello(const QByteArray& body)
{
    Reader r(body, Type::Hello);
    Hello h;
    r >> h.magic >> h.version;
    if (!r.readString(h.user) || !r.readString(h.password) || !r.readString(h.database) ||
        !r.readString(h.station))
        return std::nullopt;
    // Stations of protocol 3 send no locale: they are still read, to be told their version
    // is not the server's.
    if (!r.atEnd() && !r.readString(h.locale))
        return std::nullopt;
    // A first login names no session it replaces.
    if (!r.atEnd())
        r >> h.replaces;
    if (!r.ok())
        return std::nullopt;
    return h;
}

std::optional<quint16> helloVersion(const QByteArray& body)
{
    Reader r(body, Type::Hello);
    quint32 magic = 0;
    quint16 version = 0;
    r >> magic >> version;
    if (typeOf(body) != Type::Hello || !r.good() || magic != kMagic)
        return std::nullopt;
    return version;
}

std::optional<Greeting> readGreeting(const QByteArray& body)
{
    const auto type = typeOf(body);
    if (type != Type::Welcome && type != Type::Refused)
        return std::nullopt;
    Greeting g;
    g.welcome = type == Type::Welcome;
    Reader r(body, *type);
    r >> g.magic >> g.version;
    if (g.welcome) {
        r >> g.epoch;
    } else {
        quint16 reason = 0;
        r >> reason;
        g.reason = Refusal(reason);
        if (!r.readString(g.message))
            return std::nullopt;
    }
    if (!r.ok())
        return std::nullopt;
    return g;
}

std::optional<Request> readRequest(const QByteArray& body, quint32 mostValues, bool& tooMany)
{
    Reader r(body, Type::Execute);
    Request q;
    quint32 count = 0;
    if (!r.readString(q.sql))
        return std::nullopt;
    r >> q.wantRows >> q.quiet >> q.lockWaitMs >> count;
    tooMany = r.good() && count > mostValues;
    if (!r.good() || tooMany || !readValues(r, count, q.params) || !r.ok())
        return std::nullopt;
    return q;
}

std::optional<Reply> readReply(const QByteArray& body, Headings* headings)
{
    const auto type = typeOf(body);
    if (type != Type::Result && type != Type::SqlError)
        return std::nullopt;
    Reader r(body, *type);
    Reply p;
    p.ok = type == Type::Result;
    if (!p.ok) {
        r >> p.code >> p.extendedCode;
        if (!r.readString(p.message))
            return std::nullopt;
        r >> p.failedAt >> p.inTransaction >> p.epoch;
        if (!r.ok())
            return std::nullopt;
        return p;
    }
    quint32 rowCount = 0;
    const qsizetype headingAt = r.at();
    if (const Headings::Known* known = headings ? headings->startOf(body, headingAt) : nullptr) {
        p.columns = known->columns;
        p.declaredTypes = known->declaredTypes;
        r.skip(known->bytes.size());
    } else {
        if (!readTexts(r, p.columns) || !readTexts(r, p.declaredTypes))
            return std::nullopt;
        if (headings)
            headings->remember(Headings::Known{p.columns, p.declaredTypes,
                                               body.mid(headingAt, r.at() - headingAt)});
    }
    r >> rowCount;
    if (!r.good() || !r.plausible(rowCount))
        return std::nullopt;
    p.rows.reserve(rowCount);
    for (quint32 i = 0; i < rowCount; ++i) {
        quint32 cells = 0;
        r >> cells;
        std::vector<QVariant> row;
        if (!r.good() || !readValues(r, cells, row))
            return std::nullopt;
        p.rows.push_back(std::move(row));
    }
    r >> p.changes >> p.lastInsertRowId >> p.inTransaction >> p.epoch;
    if (!r.ok())
        return std::nullopt;
    return p;
}

} // namespace NetProtocol
