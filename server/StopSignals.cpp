#include "StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace StopSignals {

namespace {
// The pipe's ends; the handler writes to the second.
int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int number)
{
    // Whichever thread it interrupts, that thread's errno is left as it was.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

QString nameOf(int number)
{
    return number == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM");
}
} // namespace

QString install(std::function<void(const QString& name)> stop)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return QStringLiteral("no pipe for the stop signals");
    struct sigaction action {};
    action.sa_handler = &onSignal;
    ::sigemptyset(&action.sa_mask);
    // The system calls it interrupts are restarted where they can be; the sessions' waits
    // (poll) wait on after it.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0)
        return QStringLiteral("the stop signals cannot be caught");
    auto* notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, stop = std::move(stop)] {
                         char byte = 0;
                         if (::read(g_pipe[0], &byte, 1) != 1)
                             return;
                         // The stop is under way: a second signal changes nothing.
                         notifier->setEnabled(false);
                         stop(nameOf(byte));
                     });
    return {};
}

} // namespace StopSignals
