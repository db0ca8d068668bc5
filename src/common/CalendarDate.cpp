#include "common/CalendarDate.h"

#include "common/CW.h"
#include "common/Dates.h"
#include "common/Money.h"

CalendarDate::CalendarDate(QWidget* parent) : QWidget(parent)
{
    resize(136, 36);
    setFocusPolicy(Qt::NoFocus);
    NewDate = new EHDateCtrl(this);
    NewDate->setObjectName(QStringLiteral("NewDate"));
    NewDate->setGeometry(7, 7, 100, 23);
    NewDate->setFrame(false);
    BevelButton1 = new BevelButton(QStringLiteral("..."), this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(109, 8, 20, 20);
    BevelButton1->setFont(QFont(QStringLiteral("Helvetica")));
    setTabOrder(NewDate, BevelButton1);
    connect(BevelButton1, &QPushButton::clicked, this, &CalendarDate::BevelButton1_Action);
    NewDate_Open();
}

void CalendarDate::NewDate_Open()
{
    NewDate->setDateValue(Dates::now());
}

qint64 CalendarDate::datePart(const QString& text, int part)
{
    return Money::clampedRead(text.section(QLatin1Char('-'), part, part));
}

void CalendarDate::BevelButton1_Action()
{
    MyDate = CW::pickOver(this, BevelButton1);
    if (datePart(MyDate, 2) <= 0)
        return;
    NewDate->setYear(datePart(MyDate, 0));
    NewDate->setMonth(datePart(MyDate, 1));
    NewDate->setDay(datePart(MyDate, 2));
}

QString CalendarDate::pad1(qint64 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

QString CalendarDate::GetDate() const
{
    return QString::number(NewDate->Year()) + QLatin1Char('-') + pad1(NewDate->Month()) +
           QLatin1Char('-') + pad1(NewDate->Day());
}

void CalendarDate::SetDate(const QString& text)
{
    NewDate->setYear(datePart(text, 0));
    NewDate->setMonth(datePart(text, 1));
    NewDate->setDay(datePart(text, 2));
}
