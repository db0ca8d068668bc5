/*
 * Turns the store's notices into Qt windows by forwarding each call to Prompt, WaitNotice,
 * Connect, App or a progress window. Progress takes two routes: `progress()` hands out one shared
 * member that drives the common progress window, while `ownProgress()` gives the caller a separate
 * dialog. The shared member stays usable when its window is gone, because its methods then do
 * nothing.
 */
#include "app/ShownNotices.h"

#include "app/App.h"
#include "app/Connect.h"
#include "common/Prompt.h"
#include "common/WaitNotice.h"

#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace {
// A progress dialog without a cancel button, shown at once and kept open until it goes.
class DialogProgress : public StoreNotices::Progress {
public:
    explicit DialogProgress(const QString& title)
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setCancelButton(nullptr);
        // Without these two settings, reaching the maximum would reset and hide the dialog while
        // its owner still holds it.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        // Zero drops Qt's default delay before a progress dialog appears.
        m_dialog.setMinimumDuration(0);
        m_dialog.setValue(0);
        m_dialog.show();
    }
    void setTitle(const QString& title) override { m_dialog.setWindowTitle(title); }
    void setStep(const QString& text) override { m_dialog.setLabelText(text); }
    void setMaximum(int maximum) override { m_dialog.setRange(0, maximum); }
    void setValue(int value) override { m_dialog.setValue(value); }
    void refreshNow() override { m_dialog.repaint(); }
    void advance(qint64 done, qint64 total) override
    {
        // The maximum goes first so that the new value falls within the range. Both are capped
        // before the cast: 3000000000 becomes 2147483647 instead of wrapping to a negative number.
        m_dialog.setMaximum(int(std::min<qint64>(total, INT_MAX)));
        m_dialog.setValue(int(std::min<qint64>(done, INT_MAX)));
    }

private:
    QProgressDialog m_dialog;
};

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
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about an unlisted kind.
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
    // Without an offer the window's fields keep their text. With one, the host is replaced, but a
    // port of 0 or less leaves the port field alone.
    if (!offer)
        return;
    window->Host->setText(offer->host);
    if (offer->port > 0)
        window->Port->setText(QString::number(offer->port));
}

void ShownNotices::serverFound()
{
    // Uses `existing()`, so nothing happens when there is no Connect window.
    if (Connect* window = Connect::existing())
        window->close();
}

void ShownNotices::cannotGoOn(int exitStatus)
{
    App().quit(exitStatus);
}

std::unique_ptr<StoreNotices::Progress> ShownNotices::ownProgress(const QString& title)
{
    // The caller owns the result; destroying it takes the dialog away.
    return std::make_unique<DialogProgress>(title);
}

StoreNotices::Progress& ShownNotices::progress()
{
    // Fetched anew on each call, so a reference handed out earlier also drives the new window. The
    // leading `::` picks the window class over the inherited nested `Progress`.
    m_progress.window = ::Progress::instance();
    return m_progress;
}

void ShownNotices::progressEnds()
{
    ::Progress::closeIfOpen();
}

void ShownNotices::ShownProgress::setTitle(const QString& title)
{
    // The QPointer turns null once the window is destroyed, and the call is then dropped; the
    // methods below rely on the same check.
    if (window)
        window->setWindowTitle(title);
}

void ShownNotices::ShownProgress::setStep(const QString& text)
{
    if (window)
        window->NameT->setText(text);
}

void ShownNotices::ShownProgress::setMaximum(int maximum)
{
    if (window)
        window->ProgressBar1->setMaximum(maximum);
}

void ShownNotices::ShownProgress::setValue(int value)
{
    if (window)
        window->ProgressBar1->setValue(value);
}

void ShownNotices::ShownProgress::refreshNow()
{
    if (window)
        window->refreshNow();
}

void ShownNotices::ShownProgress::advance(qint64 done, qint64 total)
{
    if (window)
        window->advance(done, total);
}
