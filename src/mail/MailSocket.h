#pragma once

// A queue of messages delivered one after another through the program's mail sender, with
// the events a bulk run follows: a connection established, each message sent, every message
// handled, a server's refusal (a reply of 400 or more; the next message goes on) and a
// failure of the connection (the messages still queued are dropped). Events arrive on the
// user-interface thread from the event loop, never inside the call that queued a message.

#include "mail/MailMessage.h"
#include "mail/UploadCURL.h"

#include <QObject>
#include <QQueue>

class MailSocket : public QObject {
    Q_OBJECT
public:
    explicit MailSocket(QObject* parent = nullptr);

    // The account every message queued from now on is sent through.
    SmtpAccount account;

    void queue(const MailMessage& message);
    // Starts delivering the queue unless it is being delivered already; returns at once.
    void start();
    // Drops the messages not yet handed to the server.
    void flush();
    // A run that queues its messages one by one, with boxes shown in between, is one
    // connection: while held, an emptied queue waits for the next message instead of ending
    // the mail. Releasing ends the mail once the queue is delivered.
    void hold();
    void release();
    // True while messages are being delivered.
    bool busy() const;
    // libcurl's code of the last connection failure; 0 when the last send did not fail.
    qint64 lastErrorCode() const { return m_lastError; }

signals:
    void connectionEstablished();
    // The server took the message sent to this recipient.
    void messageSent(const QString& recipient);
    void mailSent();
    void error(qint64 code, const MailFailure& failure);
    void serverError(qint64 code, const QString& reply, const MailFailure& failure);

private:
    void next();
    void outcome();

    UploadCURL* m_sender;
    QQueue<MailMessage> m_queue;
    MailMessage m_sending;
    bool m_connected = false;
    bool m_running = false;
    bool m_held = false;
    qint64 m_lastError = 0;
};
