// Frames from a peer that claim more than they hold: decoded within the bytes they bring.

#include "store/NetProtocol.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <atomic>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define PLATEWELL_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATEWELL_ADDRESS_CHECKED 1
#endif
#endif
#if PLATEWELL_ADDRESS_CHECKED
// The address checker's allocation hooks; GCC ships no header that declares them, though its
// runtime has them as clang's does.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void*, std::size_t), void (*onFree)(const volatile void*));
#endif

namespace {

using namespace NetProtocol;

// The body of a frame: the frame without its length.
QByteArray bodyOf(const QByteArray& whole)
{
    return whole.mid(4);
}

// A hello whose user name announces `length` bytes of UTF-16 where the frame holds few.
QByteArray helloAnnouncing(quint32 length)
{
    Hello hello;
    hello.user = QStringLiteral("ostrel");
    QByteArray body = bodyOf(frame(hello));
    // Type, magic and version come before the user name's length.
    qToBigEndian(length, body.data() + 1 + 4 + 2);
    return body;
}

// The largest single allocation the process asks for while a reader runs: every request is
// seen, through the address checker's hooks in a sanitizer build, else through malloc itself.
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void note(std::size_t size)
{
    if (g_watching.load(std::memory_order_relaxed) && size > g_largest.load())
        g_largest = size;
}

} // namespace

#if PLATEWELL_ADDRESS_CHECKED
namespace {
void onMalloc(const volatile void*, std::size_t size)
{
    note(size);
}
void onFree(const volatile void*) {}
} // namespace
#else
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void* malloc(std::size_t size)
{
    note(size);
    return __libc_malloc(size);
}
extern "C" void* realloc(void* block, std::size_t size)
{
    note(size);
    return __libc_realloc(block, size);
}
#endif

namespace {

std::size_t largestAllocation(const std::function<void()>& work)
{
#if PLATEWELL_ADDRESS_CHECKED
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    EXPECT_TRUE(hooked);
#endif
    g_largest = 0;
    g_watching = true;
    work();
    g_watching = false;
    return g_largest;
}

TEST(NetProtocolTest, AHelloClaimingMoreTextThanItHoldsIsRefusedWithoutTakingTheMemory)
{
    // A sound hello reads back; a user name that claims more than the frame holds, or an odd
    // number of bytes, is refused.
    Hello sound;
    sound.user = QStringLiteral("ostrel");
    sound.password = QStringLiteral("p\u00e4ss \U0001F600");
    sound.database = QStringLiteral("QZD2011.kvb");
    const auto read = readHello(bodyOf(frame(sound)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->password, sound.password);
    EXPECT_TRUE(read->station.isNull());
    for (const quint32 length : {0x7FFFFFFEu, 4096u, 13u})
        EXPECT_FALSE(readHello(helloAnnouncing(length))) << length;

    // A 2 GiB user name in a hello-sized frame takes nothing near that.
    const QByteArray hostile = helloAnnouncing(0x7FFFFFFEu);
    EXPECT_LT(largestAllocation([&hostile] { EXPECT_FALSE(readHello(hostile)); }),
              std::size_t(kMaxHelloFrame) * 4);
    // The watch sees what a reader takes.
    EXPECT_GE(largestAllocation([] { QByteArray(1 << 20, 'x').detach(); }), std::size_t(1 << 20));
}

} // namespace

namespace {

// A statement sent without waiting says so, and an error says which of the statements sent
// since the last answer failed.
TEST(NetProtocolTest, AQuietStatementAndTheFailureOfAnEarlierOneReadBack)
{
    Request quiet;
    quiet.sql = QStringLiteral("INSERT INTO Meal (MealID) VALUES (?)");
    quiet.params = {QStringLiteral("1001")};
    quiet.quiet = true;
    bool tooMany = false;
    const auto request = readRequest(bodyOf(frame(quiet)), 10, tooMany);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->quiet);
    EXPECT_FALSE(request->wantRows);
    EXPECT_EQ(request->params, quiet.params);
    const auto waited = readRequest(bodyOf(frame(Request{quiet.sql, true, {}})), 10, tooMany);
    ASSERT_TRUE(waited);
    EXPECT_FALSE(waited->quiet);

    Reply failed;
    failed.ok = false;
    failed.code = 1;
    failed.message = QStringLiteral("no such table: Nope");
    failed.inTransaction = true;
    failed.failedAt = 2;
    const auto reply = readReply(bodyOf(frame(failed)));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->failedAt, 2u);
    EXPECT_TRUE(reply->inTransaction);
    EXPECT_EQ(reply->message, failed.message);
}

// Every answer carries the session's state (inside a transaction or not, and which session),
// a welcome the session's epoch, and a statement the longest its station waits for a lock.
TEST(NetProtocolTest, TheSessionsStateAndTheLockWaitReadBack)
{
    constexpr quint64 kEpoch = 0xFEDCBA9876543210ull;
    Greeting welcome;
    welcome.welcome = true;
    welcome.epoch = kEpoch;
    const auto greeting = readGreeting(bodyOf(frame(welcome)));
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->epoch, kEpoch);

    for (const bool ok : {true, false}) {
        Reply answer;
        answer.ok = ok;
        answer.code = ok ? 0 : Code::Busy;
        answer.message = ok ? QString() : busyMessage();
        answer.inTransaction = true;
        answer.epoch = kEpoch;
        answer.failedAt = ok ? 0 : 1;
        const auto read = readReply(bodyOf(frame(answer)));
        ASSERT_TRUE(read) << ok;
        EXPECT_EQ(read->ok, ok);
        EXPECT_TRUE(read->inTransaction) << ok;
        EXPECT_EQ(read->epoch, kEpoch) << ok;
        EXPECT_EQ(read->failedAt, answer.failedAt) << ok;
        EXPECT_EQ(read->code, answer.code) << ok;
    }

    Request statement{QStringLiteral("SELECT 1"), true, {}};
    statement.lockWaitMs = 3750;
    bool tooMany = false;
    const auto request = readRequest(bodyOf(frame(statement)), 10, tooMany);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->lockWaitMs, 3750u);
    // A frame of the last protocol, without the wait, is not taken for one.
    QByteArray older = bodyOf(frame(statement));
    older.remove(older.size() - 8, 4);
    EXPECT_FALSE(readRequest(older, 10, tooMany));
}

// The frames are QDataStream's big-endian form, which stations and servers of other builds
// read and write: a statement with every kind of value, and an answer with every kind of cell,
// come out byte for byte as a QDataStream writes them and read back as they went in. Cut short
// anywhere, or with a byte too many, neither is taken.
TEST(NetProtocolTest, FramesAreQDataStreamsFormAndReadBackWhole)
{
    const QString sql = QStringLiteral("SELECT Last FROM Students WHERE ID = ? -- Åsa Ørn ½ 漢");
    const QVariantList values{
        QVariant(),  qint64(-5'000'000'000),        12.5,          QStringLiteral("Zoë"),
        QString(""), QByteArray("\x00\x01\xff", 3), QByteArray("")};
    const auto body = [](const std::function<void(QDataStream&)>& fields) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        fields(out);
        return bytes;
    };
    // Each value: its tag, then an integer, a double, or the bytes of a text (UTF-8) or blob.
    const auto valuesOf = [](QDataStream& out, const QVariantList& list) {
        for (const QVariant& v : list) {
            if (v.isNull())
                out << quint8(0);
            else if (v.typeId() == QMetaType::LongLong)
                out << quint8(1) << v.toLongLong();
            else if (v.typeId() == QMetaType::Double)
                out << quint8(2) << v.toDouble();
            else if (v.typeId() == QMetaType::QString)
                out << quint8(3) << v.toString().toUtf8();
            else
                out << quint8(4) << v.toByteArray();
        }
    };

    Request request{sql, true, values};
    request.lockWaitMs = 3750;
    const QByteArray requestBody = body([&](QDataStream& out) {
        out << quint8(Type::Execute) << sql << true << false << quint32(3750)
            << quint32(values.size());
        valuesOf(out, values);
    });
    EXPECT_EQ(bodyOf(frame(request)), requestBody);
    bool tooMany = false;
    const auto read = readRequest(requestBody, 10, tooMany);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sql, sql);
    EXPECT_TRUE(read->wantRows);
    EXPECT_FALSE(read->quiet);
    EXPECT_EQ(read->lockWaitMs, 3750u);
    EXPECT_EQ(read->params, values);
    EXPECT_FALSE(read->params[5].toByteArray().isNull());
    EXPECT_FALSE(read->params[6].toByteArray().isNull()) << "a blob is never null";

    Reply answer;
    answer.columns = QStringList{QStringLiteral("Last"), QStringLiteral("Größe")};
    answer.declaredTypes = QStringList{QStringLiteral("TEXT"), QString()};
    answer.rows = {{values[3], values[1]}, {values[0], values[2]}, {values[5], values[4]}};
    answer.changes = 2;
    answer.lastInsertRowId = 77;
    answer.inTransaction = true;
    answer.epoch = 0x0102030405060708ull;
    const QByteArray replyBody = body([&](QDataStream& out) {
        out << quint8(Type::Result) << quint32(2) << answer.columns[0] << answer.columns[1]
            << quint32(2) << answer.declaredTypes[0] << answer.declaredTypes[1] << quint32(3);
        for (const auto& row : answer.rows) {
            out << quint32(row.size());
            valuesOf(out, QVariantList(row.begin(), row.end()));
        }
        out << qint64(2) << qint64(77) << true << answer.epoch;
    });
    EXPECT_EQ(bodyOf(frame(answer)), replyBody);
    const auto reply = readReply(replyBody);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->columns, answer.columns);
    EXPECT_EQ(reply->declaredTypes, answer.declaredTypes);
    EXPECT_TRUE(reply->declaredTypes[1].isNull());
    EXPECT_EQ(reply->rows, answer.rows);
    EXPECT_EQ(reply->changes, 2);
    EXPECT_EQ(reply->lastInsertRowId, 77);
    EXPECT_TRUE(reply->inTransaction);
    EXPECT_EQ(reply->epoch, answer.epoch);

    for (qsizetype cut = 0; cut < requestBody.size(); ++cut)
        EXPECT_FALSE(readRequest(requestBody.left(cut), 10, tooMany)) << cut;
    EXPECT_FALSE(readRequest(requestBody + '\0', 10, tooMany));
    for (qsizetype cut = 0; cut < replyBody.size(); ++cut)
        EXPECT_FALSE(readReply(replyBody.left(cut))) << cut;
    EXPECT_FALSE(readReply(replyBody + '\0'));
}

// A connection's answers of the same statements again and again: their headings, made and
// decoded once, give the same bytes and the same columns as made anew, whichever comes next,
// and a heading that only starts like a known one is read as itself.
TEST(NetProtocolTest, HeadingsKeptByAConnectionGiveTheSameFramesAndColumns)
{
    const QStringList account{QStringLiteral("rowid"), QStringLiteral("Last")};
    const QStringList sums{QStringLiteral("Due")};
    const QStringList longer{QStringLiteral("rowid"), QStringLiteral("Last"), QStringLiteral("X")};
    Headings serverSide;
    Headings stationSide;
    int turn = 0;
    for (const QStringList* columns : {&account, &sums, &account, &longer, &sums, &longer}) {
        const QStringList types(columns->size(), QStringLiteral("TEXT"));
        ResultFrame kept(*columns, types, &serverSide);
        ResultFrame anew(*columns, types);
        for (ResultFrame* f : {&kept, &anew}) {
            f->beginRow(int(columns->size()));
            for (qsizetype c = 0; c < columns->size(); ++c)
                f->addInteger(turn * 10 + c);
        }
        const QByteArray bytes = kept.finish(0, 0, false, 9);
        ASSERT_EQ(bytes, anew.finish(0, 0, false, 9)) << turn;
        const auto read = readReply(bodyOf(bytes), &stationSide);
        ASSERT_TRUE(read) << turn;
        EXPECT_EQ(read->columns, *columns) << turn;
        EXPECT_EQ(read->declaredTypes, types) << turn;
        ASSERT_EQ(read->rows.size(), 1u) << turn;
        EXPECT_EQ(read->rows[0].back().toLongLong(), turn * 10 + columns->size() - 1) << turn;
        ++turn;
    }
}

} // namespace
