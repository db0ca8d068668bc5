// One transfer run to its end: an upload read from a stream, with the launcher's bar and the
// masked log, against a small real HTTPS server.

#include "support/HttpsTestServer.h"
#include "support/PlatewellTest.h"

#include "launcher/About.h"
#include "mail/UploadCURL.h"

#include <QBuffer>
#include <QFile>

namespace {

// Tests UploadCURL at two levels: first its read, rewind and progress calls made by hand, then a
// whole Perform against a local HTTPS server. Both feed it the same kind of patterned bytes
// through a QBuffer. The stream's position and the launcher's bar keep their state between calls,
// so the checks depend on their order.
class UploadTransferTest : public PlatewellTest {};

QByteArray bytes(qsizetype n)
{
    QByteArray data(n, Qt::Uninitialized);
    // The letters repeat every 26 bytes, so a piece taken from the wrong place shows: byte 65536
    // is 'q' (65536 % 26 = 16), not the 'a' of the start.
    for (qsizetype i = 0; i < n; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

TEST_F(UploadTransferTest, TheStreamIsReadInPiecesAndRewound)
{
    QByteArray data = bytes(70000);
    QBuffer stream(&data);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    UploadCURL transfer;
    transfer.stream = &stream;
    // 70000 bytes come as 65536, then the 4464 left over, then an empty array that marks the end.
    EXPECT_EQ(transfer.Event_Read(65536).size(), 65536);
    EXPECT_EQ(transfer.Event_Read(65536), data.mid(65536));
    EXPECT_TRUE(transfer.Event_Read(65536).isEmpty());
    EXPECT_FALSE(transfer.Event_RestartRead());
    EXPECT_EQ(transfer.Event_Read(3), QByteArray("abc"));

    // The bar: nothing to send yet gives 0 of 0; half-way 500 of 1000.
    About& about = *About::instance();
    EXPECT_FALSE(transfer.Event_Progress(0, 0, 0, 10, 0));
    EXPECT_EQ(about.ULProgress->maximum(), 0);
    EXPECT_EQ(about.ULProgress->value(), 0);
    EXPECT_FALSE(transfer.Event_Progress(0, 0, 1000, 500, 50));
    EXPECT_EQ(about.ULProgress->maximum(), 1000);
    EXPECT_EQ(about.ULProgress->value(), 500);
}

TEST_F(UploadTransferTest, AnUploadSendsTheWholeStreamOverACheckedConnection)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.start());
    QByteArray data = bytes(70000);
    QBuffer stream(&data);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));

    About& launcher = *About::instance();
    UploadCURL transfer;
    transfer.stream = &stream;
    transfer.OptionUpload = true;
    transfer.OptionInFileSize = data.size();
    transfer.OptionURL =
        QStringLiteral("https://localhost:%1/upload/oakhill.kvb").arg(server.port());
    transfer.OptionUsername = QStringLiteral("school");
    transfer.OptionPassword = QStringLiteral("pa55word");
    transfer.OptionVerbose = true;
    transfer.CAFile = server.caFile();
    EXPECT_EQ(transfer.Perform(), 0);
    EXPECT_EQ(transfer.ResponseCode, 200);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "PUT");
    EXPECT_EQ(server.requests()[0].body, data);
    EXPECT_EQ(launcher.ULProgress->maximum(), 70000);
    EXPECT_EQ(launcher.ULProgress->value(), 70000);

    QFile log(UploadCURL::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray trace = log.readAll();
    EXPECT_TRUE(trace.contains("> PUT /upload/oakhill.kvb")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("> Authorization: ****"));
    // Basic authentication sends name and password joined and Base64-encoded, so the encoded form
    // is the one to look for.
    EXPECT_FALSE(trace.contains(QByteArray("school:pa55word").toBase64()));
    // These ten letters recur throughout the body, so they would show up if the log held its text.
    EXPECT_FALSE(trace.contains("abcdefghij"));
    EXPECT_EQ(log.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // Without the server's authority, or without TLS, nothing is sent.
    stream.seek(0);
    transfer.CAFile.clear();
    EXPECT_NE(transfer.Perform(), 0);
    transfer.OptionURL.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    EXPECT_NE(transfer.Perform(), 0);
    // The count is still the one from the first upload, so neither failed run reached the server
    // as a request.
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
