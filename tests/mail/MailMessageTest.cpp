// A message's form on the wire: header values that cannot add headers, an encoded subject,
// and the plain and HTML alternatives with an attachment as standard MIME.

#include "mail/MailMessage.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Renders one message whose subject, extra header and attachment name each hold characters that
// could break a header, then searches the resulting bytes. The time is passed in, so the output
// does not depend on the clock. Checks on head see the top-level header alone, while checks on
// wire also reach the nested parts.
TEST(MailMessageTest, AlternativesAndAttachmentFormStandardMime)
{
    MailMessage mail;
    mail.from = QStringLiteral("office@school.example.org");
    mail.to = {QStringLiteral("ann@home.example.org")};
    mail.subject = QStringLiteral("Café menu\r\nBcc: spy@example.org");
    mail.headers = {QStringLiteral("X-Mailer: Ostrel Platewell Email"),
                    QStringLiteral("Bad\r\nBcc: spy@example.org")};
    mail.body = QStringLiteral("Dear Ann\r\rBalance 3.50\r");
    mail.html = QStringLiteral("<p>Dear Ann</p><p>Balance 3.50<br></p>");
    mail.attachments.append({QStringLiteral("menu \"May\".pdf"), QStringLiteral("application/pdf"),
                             QByteArray(100, 'x')});
    const QByteArray wire = mail.wire(QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC));
    // The cut falls before the blank line, so the last header in head has no CR LF after it.
    const QByteArray head = wire.left(wire.indexOf("\r\n\r\n"));

    EXPECT_FALSE(head.contains("\r\nBcc:")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nSubject: =?UTF-8?B?")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nX-Mailer: Ostrel Platewell Email\r\n"));
    EXPECT_TRUE(head.contains("Content-Type: multipart/mixed; boundary="));
    EXPECT_TRUE(wire.contains("Content-Type: multipart/alternative; boundary="));
    EXPECT_TRUE(wire.contains("Content-Type: text/plain; charset=UTF-8\r\n"
                              "Content-Transfer-Encoding: 7bit\r\n\r\nDear Ann\r\n\r\n"
                              "Balance 3.50\r\n"));
    EXPECT_TRUE(wire.contains("Content-Type: text/html; charset=UTF-8\r\n"));
    // Base64 turns the 100 bytes into 136 characters, so the first line holds 76 and must break
    // there.
    EXPECT_TRUE(wire.contains("Content-Type: application/pdf; name=\"menu May.pdf\"\r\n"
                              "Content-Disposition: attachment; filename=\"menu May.pdf\"\r\n"
                              "Content-Transfer-Encoding: base64\r\n\r\n" +
                              QByteArray(100, 'x').toBase64().left(76) + "\r\n"));
    // Every line ends in CR LF and none is longer than SMTP allows.
    for (const QByteArray& line : wire.split('\n')) {
        // Splitting at LF leaves the CR on each piece: 998 characters of text plus CR make 999.
        // The piece after the final LF is empty.
        EXPECT_LE(line.size(), 999);
        if (!line.isEmpty()) {
            EXPECT_TRUE(line.endsWith('\r'));
        }
    }
    EXPECT_TRUE(wire.endsWith("--\r\n"));
}

} // namespace
