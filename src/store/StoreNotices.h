#pragma once

// What the store has to tell or ask a person, said to whoever shows it: the store shows no box
// and never ends the program itself. The program installs a listener that shows each notice
// (tests get the same one, so their scripted prompts see every text); with none installed
// the store says nothing and goes on.

#include <QString>

#include <memory>
#include <optional>

namespace StoreNotices {

// How a message is to look.
enum class Kind { None, Note, Caution, Stop, Question };

// What a wait is for: the database server's answer, or the data file's write lock that
// another program holds.
enum class WaitCause { Server, DataFile };

// Where the station last looked for its server, offered when the person is asked again.
struct ServerPlace {
    QString host;
    qint64 port = 0; // 0: none set, the question offers the usual port
};

// The progress window of a long run, as the run drives it: a title, a step text and a bar.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setTitle(const QString& title) = 0;
    virtual void setStep(const QString& text) = 0;
    // A maximum of 0 shows a bar that only says the run is busy.
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    // Makes a change visible while the run holds the interface thread.
    virtual void refreshNow() = 0;
    // The bar at `done` of `total`, redrawn when it has moved a visible step.
    virtual void advance(qint64 done, qint64 total) = 0;
};

class Listener {
public:
    virtual ~Listener() = default;
    virtual void message(const QString& text, Kind kind) = 0;
    virtual void beep() = 0;
    // A wait for the server (or the data file) has lasted a moment; it lasts at most this long.
    virtual void waitBegins(double seconds, WaitCause cause) = 0;
    virtual void waitEnds() = 0;
    // The person is to say where the server is; without a place, the question's own offer.
    virtual void askForServer(const std::optional<ServerPlace>& offer) = 0;
    // The server was reached: a question about it that is still open is no longer needed.
    virtual void serverFound() = 0;
    // The program cannot go on and is to end with this status.
    virtual void cannotGoOn(int exitStatus) = 0;
    // The progress window, open from now on (the one already open, or a new one).
    virtual Progress& progress() = 0;
    // Closes the progress window when it is open.
    virtual void progressEnds() = 0;
    // A progress window of the run's own, apart from the shared one, open while it lives.
    virtual std::unique_ptr<Progress> ownProgress(const QString& title) = 0;
};

// While one lives, what the store tells or asks a person (messages, beeps, the question for
// the server) is kept, and told in order, once, when the last one goes: a top-level
// transaction holds one, so nobody reads a box while its write lock keeps every other station
// waiting. Waits and progress are told at once, as they say what is going on now; so is the
// end of the program, which the operation that asked for it stops on. Holds nest (a transaction of another connection inside one of this one).
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// The listener in use, or nullptr. Installs one (not owned) and returns the one it replaced.
Listener* listener();
Listener* install(Listener* l);

// Said through the listener in use; nothing happens without one.
void message(const QString& text, Kind kind = Kind::Note);
void beep();
void waitBegins(double seconds, WaitCause cause = WaitCause::Server);
void waitEnds();
void askForServer(const std::optional<ServerPlace>& offer = std::nullopt);
void serverFound();
void cannotGoOn(int exitStatus);
// Without a listener, a progress that shows nothing.
Progress& progress();
void progressEnds();
std::unique_ptr<Progress> ownProgress(const QString& title);

} // namespace StoreNotices
