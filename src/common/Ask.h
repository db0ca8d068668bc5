#pragma once

// The one-line input dialog: a prompt, a text field and OK/Cancel. Its buttons leave their
// result in GeneralUtils::AskReturnValue.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Ask : public QDialog {
    Q_OBJECT
public:
    static Ask* instance();

    QLabel* StaticText1 = nullptr;
    QLineEdit* EditField1 = nullptr;
    QPushButton* Btn2 = nullptr;
    QPushButton* Btn1 = nullptr;

    void Btn2_Action();
    void Btn1_Action();

    explicit Ask(QWidget* parent = nullptr);

protected:
    void reject() override;
    void done(int result) override;
};
