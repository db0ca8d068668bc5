#pragma once

// A window whose whole layout follows its size: when it opens it records every control, and
// whenever its size changes it places them again in proportion, text sizes included. While
// the Control key is held during a drag it keeps its width-to-height ratio.

#include "common/ElasticLayout.h"

#include <QWidget>

class ElasticWindow : public QWidget {
    Q_OBJECT
public:
    explicit ElasticWindow(QWidget* parent = nullptr);

    // ---- The window's own events (they open, place and follow the window) ------------------
    virtual void Event_Open();
    virtual void Event_Resized();
    virtual void Event_Resizing();

    // ---- Public operations ----------------------------------------------------------------
    virtual void Ignore(const QString& name, bool value);
    virtual bool IsBeingIgnored(const QString& name);
    virtual void ResetSize();
    virtual void ResizeFonts(bool resize, bool apply);
    virtual void ResizeMode(qint64 mode);
    virtual QString Version() const { return QStringLiteral("2.1"); }

    // The layout engine, for windows that list their controls themselves.
    ElasticLayout& elastic() { return m_layout; }
    const ElasticLayout& elastic() const { return m_layout; }
    double aspectRatio() const { return m_dAspectRatio; }

protected:
    // Raised to the derived window: after the recording, after a completed resize, after
    // each step of a drag.
    virtual void Open() {}
    virtual void Resized() {}
    virtual void Resizing() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeAspectRatio();
    std::function<bool(const QString&)> ignoreTest();

    ElasticLayout m_layout;
    double m_dAspectRatio = 0;
    bool m_openStarted = false;
};
