#pragma once

// A responder for tests in which the program meets what no script foresees (a server lost at
// any moment): every box is recorded and answered as an office user answers it (OK, the default
// button, no printing, nothing chosen), and may be read for a while first, in the box's own
// event loop as a modal box runs one. Installed while it lives.

#include "common/Prompt.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <optional>

class ReadingResponder : public Prompt::Responder {
public:
    explicit ReadingResponder(int readingMs = 0)
        : m_readingMs(readingMs), m_previous(Prompt::install(this))
    {
        clock.start();
    }
    ~ReadingResponder() override { Prompt::install(m_previous); }
    ReadingResponder(const ReadingResponder&) = delete;
    ReadingResponder& operator=(const ReadingResponder&) = delete;

    // The texts of the boxes and questions, in order.
    QStringList boxes;
    // Since the responder was installed, and how much of it went on reading boxes.
    QElapsedTimer clock;
    qint64 reading = 0;
    std::optional<int> quitCode;

    void message(const QString& text, Prompt::Icon) override { read(text); }
    Prompt::Choice question(const Prompt::Question& q) override
    {
        read(q.message);
        return Prompt::Choice::Default;
    }
    QString saveFile(const Prompt::FileRequest&) override { return {}; }
    QString openFile(const Prompt::FileRequest&) override { return {}; }
    QString chooseFolder(const Prompt::FileRequest&) override { return {}; }
    bool pageSetup(QPrinter*) override { return false; }
    bool printDialog(QPrinter*) override { return false; }
    void beep() override {}
    void openUrl(const QUrl&) override {}
    void quit(int exitCode) override { quitCode = exitCode; }
    int runModal(QDialog*) override { return 0; }

private:
    void read(const QString& text)
    {
        boxes << text;
        if (m_readingMs <= 0)
            return;
        QElapsedTimer box;
        box.start();
        QEventLoop loop;
        QTimer::singleShot(m_readingMs, &loop, &QEventLoop::quit);
        loop.exec();
        reading += box.elapsed();
    }

    int m_readingMs;
    Prompt::Responder* m_previous;
};
