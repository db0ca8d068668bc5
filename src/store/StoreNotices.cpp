#include "store/StoreNotices.h"

#include <atomic>

namespace StoreNotices {

namespace {
// Waits are told from the connections' threads too.
std::atomic<Listener*> g_listener = nullptr;

class NoProgress : public Progress {
public:
    void setTitle(const QString&) override {}
    void setStep(const QString&) override {}
    void setMaximum(int) override {}
    void setValue(int) override {}
    void refreshNow() override {}
    void advance(qint64, qint64) override {}
};
} // namespace

Listener* listener()
{
    return g_listener;
}

Listener* install(Listener* l)
{
    return g_listener.exchange(l);
}

void message(const QString& text, Kind kind)
{
    if (Listener* l = g_listener.load())
        l->message(text, kind);
}

void beep()
{
    if (Listener* l = g_listener.load())
        l->beep();
}

void waitBegins(double seconds, WaitCause cause)
{
    if (Listener* l = g_listener.load())
        l->waitBegins(seconds, cause);
}

void waitEnds()
{
    if (Listener* l = g_listener.load())
        l->waitEnds();
}

void askForServer(const std::optional<ServerPlace>& offer)
{
    if (Listener* l = g_listener.load())
        l->askForServer(offer);
}

void serverFound()
{
    if (Listener* l = g_listener.load())
        l->serverFound();
}

void cannotGoOn(int exitStatus)
{
    if (Listener* l = g_listener.load())
        l->cannotGoOn(exitStatus);
}

Progress& progress()
{
    static NoProgress none;
    Listener* l = g_listener.load();
    return l ? l->progress() : none;
}

void progressEnds()
{
    if (Listener* l = g_listener.load())
        l->progressEnds();
}

std::unique_ptr<Progress> ownProgress(const QString& title)
{
    Listener* l = g_listener.load();
    return l ? l->ownProgress(title) : std::make_unique<NoProgress>();
}

} // namespace StoreNotices
