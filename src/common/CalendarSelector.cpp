/*
 * Lays out an optional date entry whose only value is the text of NewDate: typing, SetDate and the
 * popup's pick all put text there unparsed, and GetDate returns it as it stands. Callers must
 * therefore expect empty or unfinished text, and a picked 2024-3-5 as well as a typed 2024-03-05.
 */
#include "common/CalendarSelector.h"

#include "common/CW.h"

CalendarSelector::CalendarSelector(QWidget* parent) : QWidget(parent)
{
    resize(188, 60);
    // The container takes no focus itself; the field and buttons inside it do.
    setFocusPolicy(Qt::NoFocus);
    const QFont helvetica(QStringLiteral("Helvetica"));

    BevelButton1 = new BevelButton(QStringLiteral("..."), this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(151, 33, 20, 20);
    BevelButton1->setFont(helvetica);
    BevelButton1->setAccessibleName(QStringLiteral("Pick from a calendar"));

    NewDate = new QLineEdit(this);
    NewDate->setObjectName(QStringLiteral("NewDate"));
    NewDate->setGeometry(24, 33, 116, 22);
    NewDate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    NewDate->setAlignment(Qt::AlignCenter);

    Title = new QLabel(QStringLiteral("Date"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setGeometry(25, 8, 114, 20);
    Title->setAlignment(Qt::AlignCenter);

    BevelButton2 = new BevelButton(QStringLiteral("CLR"), this);
    BevelButton2->setObjectName(QStringLiteral("BevelButton2"));
    BevelButton2->setGeometry(143, 8, 37, 20);
    BevelButton2->setFont(helvetica);
    BevelButton2->setAccessibleName(QStringLiteral("Clear the date"));

    setTabOrder(BevelButton1, NewDate);
    setTabOrder(NewDate, BevelButton2);
    connect(BevelButton1, &QPushButton::clicked, this, &CalendarSelector::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &CalendarSelector::BevelButton2_Action);
}

void CalendarSelector::BevelButton1_Action()
{
    // Returns once the popup has closed. MyDate is overwritten by a cancel too, so it holds the
    // outcome of the last click and not the date shown.
    MyDate = CW::pickOver(this, BevelButton1);
    // Closing the popup without a pick is a cancel: the date already there stays ("CLR"
    // is how a date is taken out).
    if (!MyDate.isEmpty())
        NewDate->setText(MyDate);
}

void CalendarSelector::BevelButton2_Action()
{
    Clear();
}

QString CalendarSelector::GetDate() const
{
    return NewDate->text();
}

void CalendarSelector::SetDate(const QString& text)
{
    NewDate->setText(text);
}

void CalendarSelector::Clear()
{
    // Only the field is emptied; MyDate keeps the last pick.
    NewDate->clear();
}
