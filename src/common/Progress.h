#pragma once

// The progress window of long runs: a step text and a bar. The running operation drives the
// controls itself and closes the window when it ends or gives up; the next use makes a fresh
// one.

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class Progress : public QWidget {
    Q_OBJECT
public:
    // The open window, or a new one, on screen at once.
    static Progress* instance();
    // Closes the window when it is open.
    static void closeIfOpen();

    QLabel* NameT = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // Makes a change of the bar or the text visible while the run holds the interface thread.
    void refreshNow();
    // Sets the bar to `done` of `total` and redraws it when it has moved a visible step (the
    // first one too), not for every item of a long run.
    void advance(qint64 done, qint64 total);

private:
    Progress();
};
