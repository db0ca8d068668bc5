#pragma once

// The question window: a message and up to three answer buttons. The pressed button's
// caption goes to GeneralUtils::AnswerResult; GeneralUtils::AnswerDlg drives it.

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

class Answer : public QDialog {
    Q_OBJECT
public:
    explicit Answer(QWidget* parent = nullptr);

    QPushButton* Btn1 = nullptr;
    QPushButton* Btn2 = nullptr;
    QPushButton* Btn3 = nullptr;
    QPlainTextEdit* EditField1 = nullptr;

    // One handler for the three buttons: keeps the pressed button's caption and closes.
    void Btn_Action(QPushButton* pressed);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;
};
