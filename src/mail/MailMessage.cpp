#include "mail/MailMessage.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// SMTP allows 998 octets a line; a body with longer lines, or with characters beyond ASCII,
// goes quoted-printable.
constexpr qsizetype kLongestLine = 998;

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) > 127)
            return false;
    }
    return true;
}

// The lines of the body, without their ends.
QList<QByteArray> bodyLines(const QString& body)
{
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList split = text.split(QLatin1Char('\n'));
    // A body that ends its last line has no further, empty line.
    if (split.size() > 1 && split.last().isEmpty())
        split.removeLast();
    QList<QByteArray> lines;
    for (const QString& line : std::as_const(split))
        lines << line.toUtf8();
    return lines;
}

// One line in quoted-printable, broken into soft lines of at most 76 characters.
QByteArray quotedPrintable(const QByteArray& line)
{
    QByteArray out;
    int column = 0;
    const auto put = [&](const QByteArray& piece) {
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i == line.size() - 1;
        // Blanks at the end of a line would be lost in transit.
        const bool plain =
            c != '=' && ((c >= 33 && c <= 126) || ((c == ' ' || c == '\t') && !last));
        if (plain)
            put(QByteArray(1, char(c)));
        else
            put(QByteArray("=") + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
    }
    return out;
}

// A header value: as it is when it is short ASCII, else as UTF-8 encoded words.
QByteArray headerValue(const QString& text, int nameLength)
{
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8) && utf8.size() + nameLength < 78)
        return utf8;
    QByteArray out;
    QString chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    // Whole characters per word, at most 45 bytes each (60 in Base64).
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString next = text.at(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            next += text.at(++i);
        if ((chunk + next).toUtf8().size() > 45)
            flush();
        chunk += next;
    }
    flush();
    return out;
}

// An address with its display name: "Name" <address>, the name as UTF-8 words when it is
// not plain ASCII.
QByteArray mailbox(const QString& name, const QString& address)
{
    const QByteArray bare = MailMessage::headerText(address).toUtf8();
    const QString clean = MailMessage::headerText(name);
    if (clean.isEmpty())
        return bare;
    const QByteArray utf8 = clean.toUtf8();
    QByteArray shown;
    if (isAscii(utf8)) {
        for (const char c : utf8) {
            if (c == '"' || c == '\\')
                shown += '\\';
            shown += c;
        }
        shown = '"' + shown + '"';
    } else {
        shown = "=?UTF-8?B?" + utf8.toBase64() + "?=";
    }
    return shown + " <" + bare + ">";
}

QByteArray messageId(const QString& from)
{
    const QString domain = from.section(QLatin1Char('@'), 1);
    const QByteArray unique = QByteArray::number(QRandomGenerator::system()->generate64(), 36) +
                              '.' + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36);
    return "<" + unique + "@" + (domain.isEmpty() ? QByteArray("localhost") : domain.toUtf8()) +
           ">";
}
} // namespace

bool MailMessage::isAddress(const QString& text)
{
    // A dot-atom local part and a domain of at least two labels: what a school office types.
    static const QRegularExpression address(QStringLiteral(
        R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
        R"(@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$)"));
    return text.size() <= 254 && address.match(text).hasMatch();
}

QString MailMessage::headerText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator &&
            c != QChar::ParagraphSeparator)
            clean += c;
    }
    return clean;
}

namespace {
// One text part: its header lines and its encoded lines.
QByteArray textPart(const QByteArray& type, const QString& text, const QByteArray& boundary)
{
    const QList<QByteArray> lines = bodyLines(text);
    bool plain = true;
    for (const QByteArray& line : lines)
        plain = plain && isAscii(line) && line.size() <= kLongestLine &&
                (boundary.isEmpty() || !line.contains(boundary));
    QByteArray out = "Content-Type: " + type + "; charset=UTF-8\r\n" +
                     "Content-Transfer-Encoding: " +
                     (plain ? QByteArray("7bit") : QByteArray("quoted-printable")) + "\r\n\r\n";
    for (const QByteArray& line : lines)
        out += (plain ? line : quotedPrintable(line)) + "\r\n";
    return out;
}

// A file name for the Content-Type and Content-Disposition parameters: quoted ASCII, or the
// RFC 2231 form for any other.
QByteArray fileNameParameter(const char* name, const QString& fileName)
{
    QString clean = MailMessage::headerText(fileName);
    clean.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    const QByteArray utf8 = clean.toUtf8();
    if (isAscii(utf8))
        return QByteArray(name) + "=\"" + utf8 + "\"";
    return QByteArray(name) + "*=UTF-8''" + utf8.toPercentEncoding();
}

QByteArray attachmentPart(const MailMessage::Attachment& attachment)
{
    QByteArray type = MailMessage::headerText(attachment.type).toLatin1();
    if (type.isEmpty())
        type = "application/octet-stream";
    QByteArray out = "Content-Type: " + type + "; " + fileNameParameter("name", attachment.name) +
                     "\r\nContent-Disposition: attachment; " +
                     fileNameParameter("filename", attachment.name) +
                     "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray encoded = attachment.data.toBase64();
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        out += encoded.mid(at, 76) + "\r\n";
    return out;
}

QByteArray newBoundary()
{
    // "=_" cannot occur in quoted-printable or Base64 text.
    return "=_Platewell_" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

QByteArray multipart(const QByteArray& subtype, const QList<QByteArray>& parts,
                     const QByteArray& boundary)
{
    QByteArray out =
        "Content-Type: multipart/" + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n";
    for (const QByteArray& part : parts)
        out += "--" + boundary + "\r\n" + part;
    out += "--" + boundary + "--\r\n";
    return out;
}
} // namespace

QByteArray MailMessage::wire(const QDateTime& date) const
{
    QByteArray out;
    const auto header = [&out](const QByteArray& name, const QByteArray& value) {
        out += name + ": " + value + "\r\n";
    };
    header("Date", date.toString(Qt::RFC2822Date).toLatin1());
    header("From", mailbox(fromName, from));
    QList<QByteArray> recipients;
    for (qsizetype i = 0; i < to.size(); ++i)
        recipients << mailbox(toNames.value(i), to.at(i));
    header("To", recipients.join(",\r\n "));
    header("Subject", headerValue(headerText(subject), 9));
    header("Message-ID", messageId(headerText(from)));
    for (const QString& line : headers) {
        const QString name = headerText(line.section(QLatin1Char(':'), 0, 0)).trimmed();
        const QString value = headerText(line.section(QLatin1Char(':'), 1)).trimmed();
        if (!name.isEmpty() && !name.contains(QLatin1Char(' ')))
            header(name.toLatin1(), headerValue(value, int(name.size()) + 2));
    }
    header("MIME-Version", "1.0");

    if (html.isEmpty() && attachments.isEmpty())
        return out + textPart("text/plain", body, {});

    const QByteArray inner = newBoundary();
    QByteArray content = html.isEmpty() ? textPart("text/plain", body, {})
                                        : multipart("alternative",
                                                    {textPart("text/plain", body, inner) + "\r\n",
                                                     textPart("text/html", html, inner) + "\r\n"},
                                                    inner);
    if (attachments.isEmpty())
        return out + content;
    QList<QByteArray> parts{content + "\r\n"};
    for (const Attachment& attachment : attachments)
        parts << attachmentPart(attachment) + "\r\n";
    return out + multipart("mixed", parts, newBoundary() + "m");
}
