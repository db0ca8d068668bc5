#pragma once

// Asks where the database server is (host and port), writes the connection script and
// tries the server again. Only multi-user installations see it.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

class Connect : public QDialog {
    Q_OBJECT
public:
    // The open window, or a new one with the starting texts; on screen at once.
    static Connect* instance();
    // The open window, or nullptr when there is none.
    static Connect* existing();

    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* Host = nullptr;
    QLineEdit* Port = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QToolButton* PictureButton1 = nullptr;

    void PushButton1_Action();
    void PushButton2_Action();
    void PictureButton1_Open();
    void PictureButton1_Action();

private:
    Connect();
    void Event_Open();
};
