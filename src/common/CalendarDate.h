#pragma once

// The date entry: a date control and a "..." button that picks the date from the calendar
// popup. GetDate gives the date as year-month-day with two-digit month and day.
//
// A new entry shows today and keeps following the clock's day (a window left open past
// midnight shows the new day) until its date is set on purpose: picked, typed, or set by a
// window.

#include "common/PlatformControls.h"

#include <QDate>
#include <QDateTime>

class QTimer;

class CalendarDate : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDate(QWidget* parent = nullptr);

    EHDateCtrl* NewDate = nullptr;
    BevelButton* BevelButton1 = nullptr;

    // Shows today, and follows the clock's day from now on.
    void NewDate_Open();
    void BevelButton1_Action();
    // The date shown, after following the clock.
    QString GetDate();
    // Takes year-month-day text with or without leading zeros.
    void SetDate(const QString& text);

    // The text the popup gave at the last "..." click.
    QString lastPick() const { return MyDate; }

    // Whether the date is only "today", not one set on purpose.
    bool followsClock() const { return m_followsClock; }
    // Shows the clock's day when the date follows the clock and the day has changed; true
    // then (dayChanged has been sent).
    bool followClock();
    // The SQL date-time text of an entry made at that moment: the date set on purpose, or else
    // the moment's own day, with the moment's time of day.
    QString entryTime(const QDateTime& moment);

    // The number at the start of the nth "-" part of a date text (0 when there is none).
    static qint64 datePart(const QString& text, int part);

signals:
    // The date followed the clock into a new day.
    void dayChanged(const QDate& day);

private:
    static QString pad1(qint64 n);
    void showClockDay(const QDate& day);
    QString MyDate;
    bool m_followsClock = true;
    bool m_settingClockDay = false;
    QTimer* m_clockCheck = nullptr;
};
