#include "common/CalendarDate.h"

#include "common/CW.h"
#include "common/Dates.h"
#include "common/Money.h"

#include <QTimer>

namespace {
// How often an entry that follows the clock looks whether the day has changed.
constexpr int kClockCheckMs = 30 * 1000;
} // namespace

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
    BevelButton1->setAccessibleName(QStringLiteral("Pick from a calendar"));
    setTabOrder(NewDate, BevelButton1);
    connect(BevelButton1, &QPushButton::clicked, this, &CalendarDate::BevelButton1_Action);
    // Any other change of the date, by the user or by a window, sets it on purpose.
    connect(NewDate, &QDateEdit::dateChanged, this, [this] {
        if (!m_settingClockDay)
            m_followsClock = false;
    });
    m_clockCheck = new QTimer(this);
    m_clockCheck->setInterval(kClockCheckMs);
    connect(m_clockCheck, &QTimer::timeout, this, &CalendarDate::followClock);
    m_clockCheck->start();
    NewDate_Open();
}

void CalendarDate::NewDate_Open()
{
    m_followsClock = true;
    showClockDay(Dates::today());
}

void CalendarDate::showClockDay(const QDate& day)
{
    // A date, not a date-time: the control would turn a local date-time into its own UTC one
    // and show that day.
    m_settingClockDay = true;
    NewDate->setDateValue(day);
    m_settingClockDay = false;
}

bool CalendarDate::followClock()
{
    if (!m_followsClock)
        return false;
    const QDate today = Dates::today();
    if (NewDate->DateValue() == today)
        return false;
    showClockDay(today);
    emit dayChanged(today);
    return true;
}

QString CalendarDate::entryTime(const QDateTime& moment)
{
    followClock();
    const QString day = m_followsClock ? Dates::sqlDate(moment.date()) : GetDate();
    return day + QLatin1Char(' ') + Dates::sqlTime(moment.time());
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
    // Picked on purpose, also when it is the day shown.
    m_followsClock = false;
}

QString CalendarDate::pad1(qint64 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

QString CalendarDate::GetDate()
{
    followClock();
    return QString::number(NewDate->Year()) + QLatin1Char('-') + pad1(NewDate->Month()) +
           QLatin1Char('-') + pad1(NewDate->Day());
}

void CalendarDate::SetDate(const QString& text)
{
    NewDate->setYear(datePart(text, 0));
    NewDate->setMonth(datePart(text, 1));
    NewDate->setDay(datePart(text, 2));
    m_followsClock = false;
}
