#pragma once

// The movable modal progress window with a file line, a status line and a bar. It keeps the
// user out of other windows but does not wait: the operation that opened it runs on.

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    static ProgressWindow* instance();
    static void closeIfOpen();

    QLabel* StaticText1 = nullptr;
    QLabel* file = nullptr;
    QLabel* status = nullptr;
    QProgressBar* bar = nullptr;

private:
    ProgressWindow();
};
