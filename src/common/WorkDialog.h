#pragma once

// A working window built on QDialog, so Return presses its default button, but never modal:
// one instance that ends when it is closed (the next command makes a fresh one), with the
// window's own close handling in Event_Close.

#include <QDialog>
#include <initializer_list>

class WorkDialog : public QDialog {
    Q_OBJECT
public:
    // The frame's buttons besides the close box.
    enum Boxes { CloseOnly = 0, Minimize = 1, MinimizeMaximize = 3 };
    WorkDialog(const QString& title, const QSize& size, Boxes boxes, QWidget* parent = nullptr);

    // The tab order of the window's controls, first to last.
    static void tabOrder(std::initializer_list<QWidget*> controls);

protected:
    // What closing the window does besides ending it.
    virtual void Event_Close() {}
    void closeEvent(QCloseEvent* event) override;
};
