#pragma once

// A panel of controls, embedded in a window as one control, whose controls follow the
// panel's own size in proportion, as a resizing window's follow the window.

#include "common/ElasticLayout.h"

#include <QWidget>

class ElasticContainerControl : public QWidget {
    Q_OBJECT
public:
    explicit ElasticContainerControl(QWidget* parent = nullptr);

    // ---- The panel's own notifications -----------------------------------------------------
    virtual void Event_Open();
    virtual void Event_Resized();
    virtual void Event_Resizing();

    // ---- Public operations ----------------------------------------------------------------
    virtual void Ignore(const QString& name, bool value);
    virtual bool IsBeingIgnored(const QString& name);
    virtual void ResetSize();
    virtual void ResizeFonts(bool resize, bool apply);
    virtual void ResizeMode(qint64 mode);

    ElasticLayout& elastic() { return m_layout; }
    const ElasticLayout& elastic() const { return m_layout; }

protected:
    virtual void Open() {}
    virtual void Resized() {}
    virtual void Resizing() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<bool(const QString&)> ignoreTest();

    ElasticLayout m_layout;
    bool m_openStarted = false;
};
