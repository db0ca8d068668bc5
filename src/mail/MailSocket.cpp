#include "mail/MailSocket.h"

#include <QTimer>

MailSocket::MailSocket(QObject* parent) : QObject(parent), m_sender(new UploadCURL(this))
{
    connect(m_sender, &UploadCURL::sent, this, [this] {
        m_lastError = 0;
        if (!m_connected) {
            m_connected = true;
            emit connectionEstablished();
        }
        emit messageSent(m_sending.to.value(0));
    });
    connect(m_sender, &UploadCURL::refused, this,
            [this](qint64 code, const QString& reply, const MailFailure& failure) {
                m_lastError = 0;
                // The server answered, so it was reached.
                if (!m_connected) {
                    m_connected = true;
                    emit connectionEstablished();
                }
                emit serverError(code, reply, failure);
            });
    connect(m_sender, &UploadCURL::failed, this, [this](qint64 code, const MailFailure& failure) {
        m_lastError = code;
        m_queue.clear();
        m_connected = false;
        emit error(code, failure);
    });
    // The next message starts from the event loop, so the depth of calls stays flat.
    connect(m_sender, &UploadCURL::finished, this,
            [this] { QTimer::singleShot(0, this, &MailSocket::next); });
}

void MailSocket::queue(const MailMessage& message)
{
    m_queue.enqueue(message);
}

void MailSocket::start()
{
    // A held run waiting on an empty queue takes up the new message.
    if (m_running && !m_held)
        return;
    m_running = true;
    QTimer::singleShot(0, this, &MailSocket::next);
}

void MailSocket::flush()
{
    m_queue.clear();
}

void MailSocket::hold()
{
    m_held = true;
}

void MailSocket::release()
{
    m_held = false;
    if (m_running)
        QTimer::singleShot(0, this, &MailSocket::next);
}

bool MailSocket::busy() const
{
    return m_running;
}

void MailSocket::next()
{
    if (m_sender->busy())
        return;
    while (!m_queue.isEmpty()) {
        m_sending = m_queue.dequeue();
        if (m_sender->send(account, m_sending))
            return;
        // Not started (the account names no server, or the trace cannot be written): a
        // failure of the connection like any other.
        m_lastError = m_sender->result() ? m_sender->result() : 3;
        m_queue.clear();
        m_connected = false;
        m_running = false;
        MailFailure failure;
        failure.curlCode = m_lastError;
        emit error(m_lastError, failure);
        return;
    }
    if (m_held)
        return;
    const bool delivered = m_running && m_connected;
    m_running = false;
    m_connected = false;
    if (delivered)
        emit mailSent();
}
