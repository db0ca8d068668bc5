#pragma once

// The proportional layout shared by the resizing window and the resizing container: it
// records every control of its receiver once, and on each size change places every control
// again in proportion (whole-number percentages, truncated), text sizes included.

#include "common/ElasticWindowControl.h"

#include <QHash>
#include <QObjectList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

class ElasticLayout {
public:
    // The receiver is the window or container whose size is the reference.
    explicit ElasticLayout(QWidget* receiver);

    // The receiver's own controls, in order; record i describes control i. Filled by the
    // receiver before the layout is recorded; when left empty the receiver's direct child
    // widgets and non-visual children are taken, in creation order.
    QObjectList Controls;

    // ---- The recording and the pass (each reports its own errors) ---------------------------
    void InitWin();
    // Takes the size of another widget as the reference from now on (the controls have moved
    // into it); the controls recorded stay the same ones.
    void follow(QWidget* receiver);
    void GrabAllWindowControls();
    void RemoveAllControls();
    // isIgnored answers for a control's name (the receiver's own, possibly overridden, test).
    void ResizeWindow(bool force, const std::function<bool(const QString&)>& isIgnored);
    void ResetSize();
    void ResizeFonts(bool resize, bool apply, const std::function<bool(const QString&)>& ignored);
    void ResizeMode(qint64 mode);

    // The ignore list; both throw NilObjectException before the layout was recorded.
    void Ignore(const QString& name, bool value);
    bool IsBeingIgnored(const QString& name) const;

    // The kind code of a control, as the record keeps it.
    static qint64 kindOf(const QObject* control);
    // A control's text size as the resizing sees it (0 for the default size).
    static qint64 textSizeOf(const QWidget* control);
    static void setTextSizeOf(QWidget* control, qint64 size);

    // Shows the error in one message box; the failing step ends there.
    static void ResizeHandleError(std::exception_ptr error);

    // ---- State ---------------------------------------------------------------------------
    std::vector<ElasticWindowControl> m_aControls;
    bool m_bResizeFonts = true;
    bool m_bVisible = false;
    std::optional<QHash<QString, bool>> m_dictIgnore;
    qint64 m_iInitialHeight = 0;
    qint64 m_iInitialLeft = 0;
    qint64 m_iInitialTop = 0;
    qint64 m_iInitialWidth = 0;
    qint64 m_Mode = 0;
    qint64 rs_WindowHeight = 0;
    qint64 rs_WindowWidth = 0;

private:
    void recordGeometry();
    void AddControl(QWidget* control);
    void AddBlankControl();
    QObjectList controlList() const;
    void placeAll(bool force, const std::function<bool(const QString&)>& isIgnored);

    QWidget* m_receiver;
};
