#include "app/ShownNotices.h"

#include "app/App.h"
#include "app/Connect.h"
#include "common/Prompt.h"
#include "common/WaitNotice.h"

namespace {
Prompt::Icon iconOf(StoreNotices::Kind kind)
{
    switch (kind) {
    case StoreNotices::Kind::None:
        return Prompt::Icon::None;
    case StoreNotices::Kind::Note:
        return Prompt::Icon::Note;
    case StoreNotices::Kind::Caution:
        return Prompt::Icon::Caution;
    case StoreNotices::Kind::Stop:
        return Prompt::Icon::Stop;
    case StoreNotices::Kind::Question:
        return Prompt::Icon::Question;
    }
    return Prompt::Icon::Note;
}
} // namespace

void ShownNotices::message(const QString& text, StoreNotices::Kind kind)
{
    Prompt::message(text, iconOf(kind));
}

void ShownNotices::beep()
{
    Prompt::beep();
}

void ShownNotices::waitBegins(double seconds, StoreNotices::WaitCause cause)
{
    WaitNotice::begin(seconds, cause == StoreNotices::WaitCause::DataFile
                                   ? WaitNotice::Cause::DataFile
                                   : WaitNotice::Cause::Server);
}

void ShownNotices::waitEnds()
{
    WaitNotice::end();
}

void ShownNotices::askForServer(const std::optional<StoreNotices::ServerPlace>& offer)
{
    Connect* window = Connect::instance();
    if (!offer)
        return;
    window->Host->setText(offer->host);
    if (offer->port > 0)
        window->Port->setText(QString::number(offer->port));
}

void ShownNotices::serverFound()
{
    if (Connect* window = Connect::existing())
        window->close();
}

void ShownNotices::cannotGoOn(int exitStatus)
{
    App().quit(exitStatus);
}
