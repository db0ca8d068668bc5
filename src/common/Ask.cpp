/*
 * Asks for one line of text and leaves it in GeneralUtils::AskReturnValue, a shared value that
 * outlives the dialog. OK stores the field and accepts; Cancel and Escape both end in reject(),
 * which empties the value. Both ways then pass through done(), where App().WhichWindow is cleared.
 */
#include "common/Ask.h"

#include "app/App.h"
#include "common/GeneralUtils.h"
#include "common/Windows.h"

#include <QApplication>

Ask* Ask::instance()
{
    return Windows::shared<Ask>();
}

// Without a given parent the active window is used; that may be null too, and the dialog then has
// no parent.
Ask::Ask(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow(), Qt::Dialog | Qt::WindowTitleHint |
                                                                  Qt::CustomizeWindowHint |
                                                                  Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Ask"));
    setWindowTitle(QString());
    setModal(true);
    setFixedSize(423, 144);
    setAutoFillBackground(true);
    QPalette pale = palette();
    pale.setColor(QPalette::Window, QColor(188, 200, 229));
    setPalette(pale);
    const QFont geneva(QStringLiteral("Geneva"), 10);
    const QFont chicago(QStringLiteral("Chicago"), 12);

    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(13, 13, 397, 32);
    StaticText1->setFont(geneva);
    EditField1 = new QLineEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(13, 57, 397, 26);
    EditField1->setFont(geneva);
    Btn2 = new QPushButton(QStringLiteral("OK"), this);
    Btn2->setObjectName(QStringLiteral("Btn2"));
    Btn2->setGeometry(350, 111, 60, 20);
    Btn2->setFont(chicago);
    Btn2->setDefault(true);
    Btn1 = new QPushButton(QStringLiteral("Cancel"), this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    Btn1->setGeometry(229, 111, 75, 20);
    Btn1->setFont(chicago);
    Btn1->setAutoDefault(false);
    setTabOrder(StaticText1, EditField1);
    setTabOrder(EditField1, Btn2);
    setTabOrder(Btn2, Btn1);
    connect(Btn2, &QPushButton::clicked, this, &Ask::Btn2_Action);
    connect(Btn1, &QPushButton::clicked, this, &Ask::Btn1_Action);
    Windows::add(this);
}

void Ask::Btn2_Action()
{
    // Stored before accept(), because the dialog deletes itself once closed. An empty field gives
    // the same empty text as Cancel; only the dialog result tells them apart.
    GeneralUtils::AskReturnValue = EditField1->text();
    accept();
}

void Ask::Btn1_Action()
{
    reject();
}

// Cancel and Escape leave no text.
void Ask::reject()
{
    // Cleared before the base call, so no text from an earlier question is left when the dialog
    // ends.
    GeneralUtils::AskReturnValue.clear();
    QDialog::reject();
}

void Ask::done(int result)
{
    App().WhichWindow = 0;
    QDialog::done(result);
}
