/*
 * Wraps Qt widgets in small controls and keeps the columns of a tree view in proportion to its
 * width. Values that depend on each other are recomputed together: Line derives its geometry from
 * its end points, and EHDateCtrl turns three separate parts into one real date. User actions leave
 * as signals, and the methods that imitate a user, such as MenuButton::Choose and
 * CalendarControl::clickDay, go through the same signals. Menu texts are held twice, escaped for
 * display and unchanged as row data.
 */
#include "common/PlatformControls.h"

#include "common/Pictures.h"
#include "common/Prompt.h"
#include "common/QZM.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTreeView>
#include <algorithm>
#include <vector>

void ColumnWidths(QHeaderView* header, int listWidth, const QString& shares, bool resizable)
{
    const QStringList parts =
        shares.isEmpty() ? QStringList() : shares.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const int columns = header->count();
    int used = 0;
    std::vector<int> rest;
    for (int c = 0; c < columns; ++c) {
        const QString share = parts.value(c).trimmed();
        if (share.isEmpty()) {
            rest.push_back(c);
            continue;
        }
        // Shares are whole percentages and the width is cut to whole pixels: "8%" of 410 gives
        // 3280 / 100 = 32. Text that is no whole number counts as 0.
        const int width = listWidth * QString(share).remove(QLatin1Char('%')).toInt() / 100;
        header->resizeSection(c, width);
        used += width;
    }
    // With 400 pixels and "8%,18%,5%" on five columns, 32 + 72 + 20 are used and the last two get
    // 276 / 2 = 138 each. Shares adding up to more than 100% leave 0, not a negative width.
    for (const int c : rest)
        header->resizeSection(c, std::max(0, listWidth - used) / int(rest.size()));
    header->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Stretching gives the last column the pixels lost in the division. It stays off when each
    // column has a share, so that the last one keeps its own width.
    header->setStretchLastSection(!rest.empty());
}

namespace {
const char* const kSharesProperty = "platewellColumnShares";

// Watches a list's viewport and lays the columns out again when its width changes.
class SharesKeeper : public QObject {
public:
    explicit SharesKeeper(QTreeView* list) : QObject(list->viewport()), m_list(list) {}
    void apply() const
    {
        // The shares are read from the property each time, so those of a later KeepColumnWidths
        // call reach the keeper that is already installed.
        ColumnWidths(m_list->header(), m_list->viewport()->width(),
                     m_list->viewport()->property(kSharesProperty).toString());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list->viewport() && event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    QTreeView* m_list;
};
} // namespace

void KeepColumnWidths(QTreeView* list, const QString& shares)
{
    QWidget* viewport = list->viewport();
    // Must be read before the property is written: a valid value means an earlier call installed a
    // keeper, and a second one would lay the columns out twice per resize.
    const bool watched = viewport->property(kSharesProperty).isValid();
    viewport->setProperty(kSharesProperty, shares);
    if (watched) {
        ColumnWidths(list->header(), viewport->width(), shares);
        return;
    }
    auto* keeper = new SharesKeeper(list);
    viewport->installEventFilter(keeper);
    keeper->apply();
}

namespace {
// Menu and button texts are shown as written: "&" is no mnemonic mark.
QString literal(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

QFont designFont(const QString& family, int size, bool bold)
{
    QFont font(family);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

BevelButton::BevelButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setFlat(false);
    setAutoDefault(false);
}

MenuButton::MenuButton(const QString& caption, QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menu = new QMenu(this);
    setMenu(m_menu);
    setCaption(caption);
    // The position is looked up at the moment of choice, so it stays right after rows were added
    // or cleared. The text comes from the row's data because the visible one has "&" doubled.
    connect(m_menu, &QMenu::triggered, this, [this](QAction* chosen) {
        const qint64 position = m_menu->actions().indexOf(chosen);
        if (position >= 0 && !chosen->isSeparator())
            emit Action(position, chosen->data().toString());
    });
}

void MenuButton::setCaption(const QString& caption)
{
    m_caption = caption;
    setText(literal(caption));
}

void MenuButton::AddRow(const QString& text)
{
    QAction* row = m_menu->addAction(literal(text));
    row->setData(text);
}

void MenuButton::AddSeparator()
{
    m_menu->addSeparator();
}

void MenuButton::AddRows(std::initializer_list<const char*> rows)
{
    for (const char* row : rows) {
        if (QLatin1String(row) == QLatin1String("-"))
            AddSeparator();
        else
            AddRow(QString::fromUtf8(row));
    }
}

void MenuButton::DeleteAllRows()
{
    m_menu->clear();
}

qint64 MenuButton::RowCount() const
{
    return m_menu->actions().size();
}

QString MenuButton::RowText(qint64 position) const
{
    const QList<QAction*> rows = m_menu->actions();
    return position >= 0 && position < rows.size() ? rows.at(position)->data().toString()
                                                   : QString();
}

bool MenuButton::IsSeparator(qint64 position) const
{
    const QList<QAction*> rows = m_menu->actions();
    return position >= 0 && position < rows.size() && rows.at(position)->isSeparator();
}

// trigger() raises the menu's own triggered signal, so the constructor's handler emits Action as
// for a real choice.
void MenuButton::Choose(qint64 position)
{
    const QList<QAction*> rows = m_menu->actions();
    if (position >= 0 && position < rows.size() && !rows.at(position)->isSeparator())
        rows.at(position)->trigger();
}

QString MenuButton::shownText() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QRect face =
        style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    // A face 100 wide with a frame of 2 leaves 100 - 4 - 2 = 94 for the text; a tiny button gets
    // 0, not a negative width.
    const int room = std::max(face.width() - 2 * frame - 2, 0);
    return option.fontMetrics.elidedText(option.text, Qt::ElideRight, room);
}

void MenuButton::paintEvent(QPaintEvent* /*event*/)
{
    // The style centres a caption and cuts both of its ends when it is too wide, which leaves
    // its middle ("ange Status to"); the start says what the button is doing.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    const auto arrow = [this](Qt::ArrowType type) {
        auto* made = new QToolButton(this);
        made->setArrowType(type);
        made->setFocusPolicy(Qt::NoFocus);
        made->setAutoRaise(false);
        return made;
    };
    UpArrow = arrow(Qt::UpArrow);
    DownArrow = arrow(Qt::DownArrow);
    connect(UpArrow, &QToolButton::clicked, this, &UpDownArrows::Up);
    connect(DownArrow, &QToolButton::clicked, this, &UpDownArrows::Down);
}

void UpDownArrows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    UpArrow->setGeometry(0, 0, width(), half);
    DownArrow->setGeometry(0, half, width(), height() - half);
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) {}

void Canvas::setBackdrop(const QPixmap& picture)
{
    m_backdrop = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent*)
{
    if (m_backdrop.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backdrop);
}

Line::Line(QWidget* parent) : QWidget(parent)
{
    // The box around a slanting line can cover other controls, and clicks inside it have to reach
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::setX1(qint64 x)
{
    m_x1 = x;
    place();
}

void Line::setY1(qint64 y)
{
    m_y1 = y;
    place();
}

void Line::setX2(qint64 x)
{
    m_x2 = x;
    place();
}

void Line::setY2(qint64 y)
{
    m_y2 = y;
    place();
}

void Line::place()
{
    const int left = int(std::min(m_x1, m_x2));
    const int top = int(std::min(m_y1, m_y2));
    // The extra 1 keeps both end points inside and a level or upright line visible. From 10, 50 to
    // 40, 20 the box is 31 by 31 at 10, 20.
    setGeometry(left, top, int(std::abs(m_x2 - m_x1)) + 1, int(std::abs(m_y2 - m_y1)) + 1);
    // A mere move need not repaint: with X2 at 40, taking X1 from 10 to 70 moves the box and keeps
    // its width, but turns the slope over.
    update();
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QPoint origin = pos();
    // The end points are in the parent's coordinates; subtracting the widget's position makes them
    // local to this box.
    painter.drawLine(QPoint(int(m_x1), int(m_y1)) - origin, QPoint(int(m_x2), int(m_y2)) - origin);
}

EHPictureButton::EHPictureButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // It shows a mark, no caption: the reader says what it does.
    setAccessibleName(QStringLiteral("Help"));
    setAutoRaise(true);
    const QPixmap mark = QMark();
    if (!mark.isNull()) {
        setIcon(mark);
        setIconSize(mark.size());
    }
    connect(this, &QToolButton::clicked, this, &EHPictureButton::openManualPage);
}

void EHPictureButton::openManualPage()
{
    const QWidget* holder = window();
    QZM::OpenManual(holder ? holder->windowTitle() : QString());
}

EHDateCtrl::EHDateCtrl(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(QDate(100, 1, 1));
}

void EHDateCtrl::setYear(qint64 year)
{
    setParts(year, Month(), Day());
}
void EHDateCtrl::setMonth(qint64 month)
{
    setParts(Year(), month, Day());
}
void EHDateCtrl::setDay(qint64 day)
{
    setParts(Year(), Month(), day);
}

// The year and month are settled first because the day's limit depends on them: 31 January 2023
// with month 2 becomes 28 February. The day is not restored by a later month, so a caller writing
// all three parts should write the day last. Clamping precedes the narrowing to int, so huge
// values cannot wrap.
void EHDateCtrl::setParts(qint64 year, qint64 month, qint64 day)
{
    const int y = int(std::clamp<qint64>(year, minimumDate().year(), maximumDate().year()));
    const int m = int(std::clamp<qint64>(month, 1, 12));
    const int d = int(std::clamp<qint64>(day, 1, QDate(y, m, 1).daysInMonth()));
    setDate(QDate(y, m, d));
}

CalendarControl::CalendarControl(QWidget* parent) : QCalendarWidget(parent)
{
    setGridVisible(false);
    setNavigationBarVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Nothing is selected when it opens; it shows the current month.
    connect(this, &QCalendarWidget::clicked, this,
            [this](QDate day) { emit DayClicked(day.day(), day.month(), day.year()); });
    // Qt emits activated for the Enter key too, so that is reported as a double click.
    connect(this, &QCalendarWidget::activated, this,
            [this](QDate day) { emit DayDoubleClicked(day.day(), day.month(), day.year()); });
}

void CalendarControl::clickDay(const QDate& day)
{
    setSelectedDate(day);
    emit clicked(day);
}

// Selecting a date does not emit clicked or activated, so both are emitted here. DayClicked
// therefore reaches listeners before DayDoubleClicked.
void CalendarControl::doubleClickDay(const QDate& day)
{
    setSelectedDate(day);
    emit clicked(day);
    emit activated(day);
}
