#pragma once

// The small controls the windows are built from, over Qt's own: the flat bevel button, the
// canvas with a backdrop picture, the line, the help button, the date control and the month
// calendar.

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <initializer_list>

class QMenu;

// The windows' layouts were drawn with one point to the pixel; their captions keep that size
// so that they fit their controls on any screen. A missing family falls back to the closest.
QFont designFont(const QString& family, int size, bool bold = false);

class QHeaderView;

// Sets a list's column widths from shares of its width ("8%,18%,5%"); an empty share (",,")
// and the columns after the last share divide what is left. The user cannot resize them
// unless `resizable`.
void ColumnWidths(QHeaderView* header, int listWidth, const QString& shares,
                  bool resizable = false);

class QTreeView;

// The same shares, kept: applied now and again whenever the width the rows have changes (the
// window resized, a scroll bar shown or hidden). A later call replaces the shares.
void KeepColumnWidths(QTreeView* list, const QString& shares);

// A flat push button with a thin bevel, as the launcher and the date entries use.
class BevelButton : public QPushButton {
    Q_OBJECT
public:
    explicit BevelButton(const QString& caption = QString(), QWidget* parent = nullptr);
    // As a window layout makes it; the layout sets the caption.
    explicit BevelButton(QWidget* parent) : BevelButton(QString(), parent) {}
};

// A bevel button that carries a drop-down menu: pressing it opens the menu, and the row the
// user chooses is reported with its position (separators counted, from 0) and its text.
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit MenuButton(const QString& caption = QString(), QWidget* parent = nullptr);
    // As a window layout makes it; the window sets the caption.
    explicit MenuButton(QWidget* parent) : MenuButton(QString(), parent) {}

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);

    void AddRow(const QString& text);
    void AddSeparator();
    // Fixed rows in order; a row "-" is a separator.
    void AddRows(std::initializer_list<const char*> rows);
    void DeleteAllRows();
    // Rows of the menu, separators included; a separator's text is empty.
    qint64 RowCount() const;
    QString RowText(qint64 position) const;
    bool IsSeparator(qint64 position) const;
    // Chooses a row as a user does from the open menu; a separator or a position outside
    // the menu chooses nothing.
    void Choose(qint64 position);
    // The caption as drawn: one wider than the button keeps its start and ends in "…".
    QString shownText() const;

signals:
    void Action(qint64 position, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* m_menu = nullptr;
    QString m_caption;
};

// A pair of small arrows, up above down, that take no focus; each reports its clicks.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    QToolButton* UpArrow = nullptr;
    QToolButton* DownArrow = nullptr;

signals:
    void Up();
    void Down();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// A plain drawing surface; its backdrop picture is drawn at its top left, unscaled.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    QPixmap Backdrop() const { return m_backdrop; }
    void setBackdrop(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_backdrop;
};

// A straight line between two points of its parent. Its geometry is the box around them.
class Line : public QWidget {
    Q_OBJECT
public:
    explicit Line(QWidget* parent = nullptr);

    qint64 X1() const { return m_x1; }
    qint64 Y1() const { return m_y1; }
    qint64 X2() const { return m_x2; }
    qint64 Y2() const { return m_y2; }
    void setX1(qint64 x);
    void setY1(qint64 y);
    void setX2(qint64 x);
    void setY2(qint64 y);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    qint64 m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

// The question-mark help button of a window: it shows the help mark and opens the manual's
// page for the title of the window that holds it.
class EHPictureButton : public QToolButton {
    Q_OBJECT
public:
    explicit EHPictureButton(QWidget* parent = nullptr);

    // What a press does: the manual page of the holding window's title.
    void openManualPage();
};

// The date control: a date picker that also offers its date as year, month and day.
class EHDateCtrl : public QDateEdit {
    Q_OBJECT
public:
    explicit EHDateCtrl(QWidget* parent = nullptr);

    qint64 Year() const { return date().year(); }
    qint64 Month() const { return date().month(); }
    qint64 Day() const { return date().day(); }
    // Each part is written on its own. A combination that is no date is brought to the
    // nearest one (month into 1..12, day into the month's days), so the control always
    // holds a date.
    void setYear(qint64 year);
    void setMonth(qint64 month);
    void setDay(qint64 day);

    // A date, never a date-time: the control keeps its value in UTC, so a local date-time
    // given to it would show the day it is in UTC, not here.
    QDate DateValue() const { return date(); }
    void setDateValue(const QDate& value) { setDate(value); }

private:
    void setParts(qint64 year, qint64 month, qint64 day);
};

// The month calendar: reports a clicked or double-clicked day.
class CalendarControl : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CalendarControl(QWidget* parent = nullptr);

    // Reports a click on a day as a user would make it.
    void clickDay(const QDate& day);
    void doubleClickDay(const QDate& day);

signals:
    void DayClicked(qint64 day, qint64 month, qint64 year);
    void DayDoubleClicked(qint64 day, qint64 month, qint64 year);
};
