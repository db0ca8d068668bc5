#pragma once

// Turns SIGTERM and SIGINT (a service stopped or restarted, Ctrl+C) into a call on the main
// thread's event loop: the handler only writes the signal's number to a pipe, which a socket
// notifier reads, so nothing but that write runs inside the handler.

#include <QString>
#include <functional>

namespace StopSignals {

// From now on either signal calls stop once, with the signal's name ("SIGTERM"), from the
// event loop, instead of ending the process; a later one does nothing more. Empty, or why the
// signals cannot be caught.
QString install(std::function<void(const QString& name)> stop);

} // namespace StopSignals
