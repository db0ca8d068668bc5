#pragma once

// Shows what the store says: its messages and beeps through Prompt, its waits as the wait
// notice, its question about the server as the Connect window, its long runs' progress as the
// progress windows, and its "cannot go on" as the program's end. App installs it for as long
// as it lives.

#include "common/Progress.h"
#include "store/StoreNotices.h"

#include <QPointer>

class ShownNotices : public StoreNotices::Listener {
public:
    void message(const QString& text, StoreNotices::Kind kind) override;
    void beep() override;
    void waitBegins(double seconds, StoreNotices::WaitCause cause) override;
    void waitEnds() override;
    void askForServer(const std::optional<StoreNotices::ServerPlace>& offer) override;
    void serverFound() override;
    void cannotGoOn(int exitStatus) override;
    StoreNotices::Progress& progress() override;
    void progressEnds() override;
    std::unique_ptr<StoreNotices::Progress> ownProgress(const QString& title) override;

private:
    // Drives the window that progress() opened; a window closed since is not opened again.
    class ShownProgress : public StoreNotices::Progress {
    public:
        void setTitle(const QString& title) override;
        void setStep(const QString& text) override;
        void setMaximum(int maximum) override;
        void setValue(int value) override;
        void refreshNow() override;
        void advance(qint64 done, qint64 total) override;
        QPointer<::Progress> window;
    };
    ShownProgress m_progress;
};
