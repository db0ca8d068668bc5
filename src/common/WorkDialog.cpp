/*
 * Builds a non-modal dialog that deletes itself on closing, and drops it from the window list
 * before that deletion happens.
 */
#include "common/WorkDialog.h"

#include "common/Windows.h"

#include <QCloseEvent>

WorkDialog::WorkDialog(const QString& title, const QSize& size, Boxes boxes, QWidget* parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    Qt::WindowFlags flags =
        Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    if (boxes & Minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    // MinimizeMaximize is 3, so it passes both tests; Minimize, 1, passes only the first.
    if (boxes & 2)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(title);
    resize(size);
    setMinimumSize(64, 64);
}

void WorkDialog::tabOrder(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        // Controls A, B, C link as A-B, then B-C.
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
}

void WorkDialog::closeEvent(QCloseEvent* event)
{
    // Runs while the window is still listed; returning nothing, it cannot refuse the close.
    Event_Close();
    event->accept();
    // Gone at once: a command before the deletion makes a fresh window, never this one.
    Windows::remove(this);
}
