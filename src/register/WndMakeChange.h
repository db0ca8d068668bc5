#pragma once

// The make-change dialog of the register: the student on screen, the charges of the entry,
// the cash tendered; it works out the change and leaves, in the register, the cash that goes
// to the account as the entry's deposit. It books nothing itself.

#include <QWidget>

class EHPictureButton;
class QLabel;
class QLineEdit;
class QPushButton;

class WndMakeChange : public QWidget {
    Q_OBJECT
public:
    // The one dialog: the existing one, shown or hidden, or a new one, shown.
    static WndMakeChange* shared();

    QLabel* name = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* Charges = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* Tendered = nullptr;
    QPushButton* exit1 = nullptr;
    QPushButton* Accept = nullptr;
    QPushButton* GiveChange = nullptr;
    QPushButton* KeepAll = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // Whether the next computation gives change back.
    bool TempGiveChange = false;

    // The account (the register's ID) whose charges the dialog now shows; its cash may go to
    // that account only.
    void fillFor(const QString& account) { m_account = account; }
    QString filledFor() const { return m_account; }

    void exit1_Action();
    void Accept_Action();
    void GiveChange_Action();
    void KeepAll_Action();
    void MakeMessage();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WndMakeChange();
    void Event_Open();
    void Event_Close();
    QString m_account;
};
