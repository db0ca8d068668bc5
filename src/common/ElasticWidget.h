#pragma once

// What the resizing window and the resizing container share: the layout engine, the
// opening that records it, the passes on size changes and the public operations. The
// window adds its ratio lock; the container adds nothing.

#include "common/ElasticLayout.h"

#include <QWidget>

class ElasticWidget : public QWidget {
    Q_OBJECT
public:
    // ---- Its own events (they open, place and follow the receiver) ---------------------------
    virtual void Event_Open();
    virtual void Event_Resized();
    virtual void Event_Resizing();

    // ---- Public operations ----------------------------------------------------------------
    virtual void Ignore(const QString& name, bool value);
    virtual bool IsBeingIgnored(const QString& name);
    virtual void ResetSize();
    virtual void ResizeFonts(bool resize, bool apply);
    virtual void ResizeMode(qint64 mode);

    // The controls have moved into `content` (a scrolling area's, on a screen too small for
    // the window): they are placed for its size from now on.
    void followContent(QWidget* content);

    // The layout engine, for receivers that list their controls themselves.
    ElasticLayout& elastic() { return m_layout; }
    const ElasticLayout& elastic() const { return m_layout; }

protected:
    ElasticWidget(QWidget* parent, Qt::WindowFlags flags);

    // Raised to the derived class: after the recording, after a completed resize, after
    // each step of a resize in progress.
    virtual void Open() {}
    virtual void Resized() {}
    virtual void Resizing() {}

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A pass at the current size, unless it is the size of the last one.
    void placeAgain();
    bool openStarted() const { return m_openStarted; }

private:
    std::function<bool(const QString&)> ignoreTest();

    ElasticLayout m_layout;
    bool m_openStarted = false;
    QWidget* m_content = nullptr;
};
