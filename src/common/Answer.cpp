/*
 * Shows a message with up to three buttons and leaves the pressed button's caption in
 * GeneralUtils::AnswerResult. A click goes through Btn_Action() to accept() and from there to
 * done(), which clears App().WhichWindow. Escape is turned into a click on the cancel button,
 * while a close from the window system takes its own path through closeEvent().
 */
#include "common/Answer.h"

#include "app/App.h"
#include "common/GeneralUtils.h"
#include "common/QZM.h"
#include "common/Windows.h"

#include <QCloseEvent>

Answer::Answer(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("Answer"));
    setWindowTitle(QString());
    setFixedSize(426, 223);
    const QFont geneva(QStringLiteral("Geneva"), 10);

    const auto button = [this, &geneva](const char* name, const QString& caption, QRect box) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(QLatin1String(name));
        made->setGeometry(box);
        made->setFont(geneva);
        // Without this, a dialog button that gets the focus would become the default, and Return
        // would no longer stay with Btn1.
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, [this, made] { Btn_Action(made); });
        return made;
    };
    Btn1 = button("Btn1", QStringLiteral("OK"), QRect(301, 189, 107, 20));
    Btn2 = button("Btn2", QStringLiteral("Cancel"), QRect(142, 189, 138, 20));
    Btn3 = button("Btn3", QStringLiteral("No"), QRect(39, 189, 86, 20));
    Btn1->setDefault(true);

    EditField1 = new QPlainTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(13, 13, 400, 163);
    EditField1->setReadOnly(true);
    EditField1->setFrameShape(QFrame::NoFrame);
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditField1->setFont(geneva);
    EditField1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Btn1, Btn2);
    setTabOrder(Btn2, Btn3);

    Windows::add(this);
    Code::CenterStage(this);
}

void Answer::Btn_Action(QPushButton* pressed)
{
    GeneralUtils::AnswerResult = pressed->text();
    accept();
}

// Escape presses the cancel button when there is one, and does nothing otherwise.
void Answer::reject()
{
    // isHidden() asks whether the button itself was hidden, whatever the state of the dialog
    // around it. The click then stores its caption like any other.
    if (!Btn2->isHidden())
        Btn2->click();
}

void Answer::done(int result)
{
    App().WhichWindow = 0;
    QDialog::done(result);
}

void Answer::closeEvent(QCloseEvent* event)
{
    // Closed by the window system without a button: no caption, which callers take as cancel.
    // (The base class would press the cancel button, which may mean "Discard".)
    App().WhichWindow = 0;
    // This path does not pass through done(), so the shared flag and the result are both set here.
    setResult(Rejected);
    event->accept();
}
