#pragma once

// The date entry: a date control and a "..." button that picks the date from the calendar
// popup. GetDate gives the date as year-month-day with two-digit month and day.

#include "common/PlatformControls.h"

class CalendarDate : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDate(QWidget* parent = nullptr);

    EHDateCtrl* NewDate = nullptr;
    BevelButton* BevelButton1 = nullptr;

    void NewDate_Open();
    void BevelButton1_Action();
    QString GetDate() const;
    // Takes year-month-day text with or without leading zeros.
    void SetDate(const QString& text);

    // The text the popup gave at the last "..." click.
    QString lastPick() const { return MyDate; }

    // The number at the start of the nth "-" part of a date text (0 when there is none).
    static qint64 datePart(const QString& text, int part);

private:
    static QString pad1(qint64 n);
    QString MyDate;
};
