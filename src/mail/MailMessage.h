#pragma once

// One e-mail as the program sends it: sender, recipients, subject, a plain-text body with an
// optional HTML alternative and attachments, and its form on the wire (UTF-8, every line
// ending in CR LF). Header texts never carry line breaks or other control characters, so
// nothing typed or stored can add a header.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct MailMessage {
    QString from;
    QStringList to;
    QString subject;
    // Lines may end in CR, LF or CR LF; all leave as CR LF.
    QString body;
    // Display names shown with the sender and with the recipients (by position); empty or
    // missing: the address alone.
    QString fromName;
    QStringList toNames;
    // The same text as HTML; when set, the two go as alternatives of one another.
    QString html;
    // Further header lines, "Name: value" ("X-Mailer: ...").
    QStringList headers;
    struct Attachment {
        QString name;
        QString type;
        QByteArray data;
    };
    QList<Attachment> attachments;

    // Whether the text is one plain address, local part "@" domain, with nothing around it.
    static bool isAddress(const QString& text);
    // The text with every control character (CR and LF among them) taken out.
    static QString headerText(const QString& text);

    // Headers and body as they go to the server, dated `date`.
    QByteArray wire(const QDateTime& date) const;
};
