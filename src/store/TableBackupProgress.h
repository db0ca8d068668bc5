#pragma once

// What the table text backup and restore show while they run: a status line and a busy
// indicator of the window that called them.

#include <QString>

class TableBackupProgress {
public:
    virtual ~TableBackupProgress() = default;
    virtual void showStatusLine() = 0;
    virtual void setStatus(const QString& text) = 0;
    // Draws the window at once, while the run holds the interface thread.
    virtual void redraw() = 0;
    virtual void setBusy(bool busy) = 0;
};
