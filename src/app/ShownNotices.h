#pragma once

// Shows what the store says: its messages and beeps through Prompt, its waits as the wait
// notice, its question about the server as the Connect window, and its "cannot go on" as the
// program's end. App installs it for as long as it lives.

#include "store/StoreNotices.h"

class ShownNotices : public StoreNotices::Listener {
public:
    void message(const QString& text, StoreNotices::Kind kind) override;
    void beep() override;
    void waitBegins(double seconds, StoreNotices::WaitCause cause) override;
    void waitEnds() override;
    void askForServer(const std::optional<StoreNotices::ServerPlace>& offer) override;
    void serverFound() override;
    void cannotGoOn(int exitStatus) override;
};
