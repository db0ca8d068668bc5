#pragma once

// An optional date: a caption, a text field that holds the date as typed (or nothing), a
// "..." button that fills it from the calendar popup, and "CLR" that empties it.

#include "common/PlatformControls.h"

#include <QLabel>
#include <QLineEdit>

class CalendarSelector : public QWidget {
    Q_OBJECT
public:
    explicit CalendarSelector(QWidget* parent = nullptr);

    BevelButton* BevelButton1 = nullptr;
    QLineEdit* NewDate = nullptr;
    QLabel* Title = nullptr;
    BevelButton* BevelButton2 = nullptr;

    void BevelButton1_Action();
    void BevelButton2_Action();
    QString GetDate() const;
    void SetDate(const QString& text);
    void Clear();

private:
    QString MyDate;
};
