#include "common/CW.h"

#include "common/Prompt.h"

#include <QHeaderView>
#include <QTableView>

CW::CW(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
{
    setWindowTitle(QStringLiteral("Calendar"));
    resize(135, 141);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    CC = new CalendarControl(this);
    CC->setObjectName(QStringLiteral("CC"));
    QFont small = CC->font();
    small.setPointSize(7);
    CC->setFont(small);
    // Two pixels above the content and four past its right edge, as the calendar is drawn.
    CC->setGeometry(4, -2, 135, 143);
    // The design's calendar leaves those four pixels blank; Qt's fills its whole width, so
    // they are kept free here, and the day columns may be as narrow as the room asks: all
    // seven weekdays stay in the window and take clicks.
    CC->setContentsMargins(0, 0, 4, 0);
    // Names that fit a column of the small popup rather than "...".
    CC->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    if (auto* days = CC->findChild<QTableView*>())
        days->horizontalHeader()->setMinimumSectionSize(1);
    connect(CC, &CalendarControl::DayClicked, this, &CW::CC_DayClicked);
    connect(CC, &CalendarControl::DayDoubleClicked, this, &CW::CC_DayDoubleClicked);
}

QString CW::AssignDate()
{
    Prompt::runModal(this);
    return returnDate;
}

void CW::CC_DayClicked(qint64 day, qint64 month, qint64 year)
{
    returnDate = QString::number(year) + QLatin1Char('-') + QString::number(month) +
                 QLatin1Char('-') + QString::number(day);
    accept();
}

void CW::CC_DayDoubleClicked(qint64 day, qint64 month, qint64 year)
{
    CC_DayClicked(day, month, year);
}

void CW::placeAt(int left, int top)
{
    setGeometry(left, top, width(), height());
}

QString CW::pickOver(QWidget* container, QWidget* button)
{
    QWidget* holder = container->window();
    CW popup(holder);
    const QRect content = holder->geometry();
    popup.placeAt(content.left() + container->x() + button->x(),
                  content.top() + container->y() + button->y() - 25);
    return popup.AssignDate();
}
