#include "store/StoreNotices.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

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

// What is kept while a hold lives. The store speaks from the interface thread; the lock only
// keeps a notice from another thread from meeting a flush half done.
std::mutex g_heldMutex;
int g_holds = 0;
std::vector<std::function<void(Listener&)>> g_kept;

// Tells the notice now, or keeps it while a hold lives.
void tell(std::function<void(Listener&)> notice)
{
    {
        const std::lock_guard<std::mutex> lock(g_heldMutex);
        if (g_holds > 0) {
            g_kept.push_back(std::move(notice));
            return;
        }
    }
    if (Listener* l = g_listener.load())
        notice(*l);
}
} // namespace

Held::Held()
{
    const std::lock_guard<std::mutex> lock(g_heldMutex);
    ++g_holds;
}

Held::~Held()
{
    std::vector<std::function<void(Listener&)>> kept;
    {
        const std::lock_guard<std::mutex> lock(g_heldMutex);
        if (--g_holds > 0)
            return;
        kept.swap(g_kept);
    }
    // A notice told here may begin a new hold (a box's answer starts another write); what
    // that one keeps is told when it goes.
    for (auto& notice : kept)
        if (Listener* l = g_listener.load())
            notice(*l);
}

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
    tell([text, kind](Listener& l) { l.message(text, kind); });
}

void beep()
{
    tell([](Listener& l) { l.beep(); });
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
    tell([offer](Listener& l) { l.askForServer(offer); });
}

void serverFound()
{
    tell([](Listener& l) { l.serverFound(); });
}

void cannotGoOn(int exitStatus)
{
    // At once, held or not: the operation asks whether the program is ending and stops.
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
