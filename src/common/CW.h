#pragma once

// The calendar popup: a small floating window with a month calendar. AssignDate shows it
// modally and gives the clicked day as year-month-day without leading zeros (2024-3-5), or
// empty text when the popup was closed without a pick.

#include "common/PlatformControls.h"

#include <QDialog>

class CW : public QDialog {
    Q_OBJECT
public:
    explicit CW(QWidget* parent = nullptr);

    CalendarControl* CC = nullptr;

    QString AssignDate();
    void CC_DayClicked(qint64 day, qint64 month, qint64 year);
    void CC_DayDoubleClicked(qint64 day, qint64 month, qint64 year);

    // Puts the popup's content area at this screen point.
    void placeAt(int left, int top);
    // A fresh popup placed over a "..." button of a date container: its content area starts
    // at the button's left edge, 25 pixels above the button's top. Returns its pick.
    static QString pickOver(QWidget* container, QWidget* button);

private:
    QString returnDate;
};
