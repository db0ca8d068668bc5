/*
 * Implements the small widgets of the register windows, and a note player that just records.
 * SegmentedControl keeps its buttons twice, in an exclusive group for the choice and in a list
 * with their design widths for the layout. Rectangle and KeyField both offer a key to their
 * KeyDown handler as text made by KeyField::keyText(), and handle it the usual way only if the
 * handler is unset or returns false. LineLabel converts its text just while painting.
 */
#include "common/RegisterControls.h"

#include "common/FieldEvents.h"
#include "common/GeneralUtils.h"
#include "common/Prompt.h"
#include "common/ShownName.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

// ---- SegmentedControl ------------------------------------------------------------------------

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent)
{
    // Clicking a segment must not take the keyboard focus away from the field being typed in; the
    // buttons get the same policy.
    setFocusPolicy(Qt::NoFocus);
    m_group.setExclusive(true);
    // idClicked comes from a user's click and not from setChecked(), so select() and the first
    // segment's preselection do not set off Action. A click on the segment already chosen does.
    connect(&m_group, &QButtonGroup::idClicked, this, &SegmentedControl::Action);
}

void SegmentedControl::addSegment(const QString& caption, int width)
{
    auto* button = new QToolButton(this);
    button->setText(caption);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The id is taken before the button is stored, so ids run 0, 1, 2 and equal the index in
    // m_segments. selected() and segment() rely on that match.
    m_group.addButton(button, count());
    m_segments.emplace_back(button, width);
    if (count() == 1)
        button->setChecked(true);
    placeSegments();
}

void SegmentedControl::sizeToFit()
{
    int width = 0;
    for (const auto& [button, segmentWidth] : m_segments)
        width += segmentWidth;
    // Once the resize has placed the segments again, each has exactly the width it was added with.
    resize(width, height());
}

QToolButton* SegmentedControl::segment(int index) const
{
    return index >= 0 && index < count() ? m_segments[size_t(index)].first : nullptr;
}

int SegmentedControl::selected() const
{
    // Answers -1 while there is no segment; segment() turns such an index into null, so select()
    // ignores it.
    return m_group.checkedId();
}

void SegmentedControl::select(int index)
{
    if (QToolButton* button = segment(index))
        button->setChecked(true);
}

void SegmentedControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSegments();
}

void SegmentedControl::placeSegments()
{
    // The segments share the control's width in the proportion of their own widths.
    int designWidth = 0;
    for (const auto& [button, segmentWidth] : m_segments)
        designWidth += segmentWidth;
    int left = 0;
    int designLeft = 0;
    // Each right edge is reckoned from the running total, so rounding never adds up to a gap.
    // Three segments of 50 in a control 100 wide end at 33, 66 and 100; scaled one by one they
    // would cover only 99.
    for (const auto& [button, segmentWidth] : m_segments) {
        designLeft += segmentWidth;
        const int right = designWidth > 0 ? width() * designLeft / designWidth : 0;
        button->setGeometry(left, 0, right - left, height());
        left = right;
    }
}

// ---- Rectangle -------------------------------------------------------------------------------

Rectangle::Rectangle(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Rectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FillColor);
    // A pen of width 0 would still draw a one-pixel line in Qt, so no border means returning
    // before the pen is made.
    if (BorderWidth <= 0)
        return;
    QPen pen(BorderColor);
    pen.setWidth(BorderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen is centred on the path: half its width inside the edge.
    const qreal half = BorderWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void Rectangle::keyPressEvent(QKeyEvent* event)
{
    if (KeyDown && KeyDown(KeyField::keyText(*event)))
        return;
    QFrame::keyPressEvent(event);
}

// ---- NotePlayer ------------------------------------------------------------------------------

NotePlayer::NotePlayer(QObject* parent) : QObject(parent) {}

void NotePlayer::PlayNote(int note, int velocity)
{
    // Stores the Instrument in force at the time of the call, so a later change leaves earlier
    // notes as they were.
    played.push_back({Instrument, note, velocity});
}

// ---- KeyField --------------------------------------------------------------------------------

KeyField::KeyField(QWidget* parent) : QLineEdit(parent) {}

QString KeyField::keyText(const QKeyEvent& event)
{
    // These keys are told by their code, not by the event's text. Other keys give what they type,
    // which is empty for arrows and the like.
    switch (event.key()) {
    case Qt::Key_Return:
        return GeneralUtils::CR();
    case Qt::Key_Enter:
        return GeneralUtils::Entr();
    case Qt::Key_Tab:
        return GeneralUtils::TAB();
    case Qt::Key_Backspace:
        return QString(QChar(8));
    default:
        return event.text();
    }
}

bool KeyField::event(QEvent* event)
{
    // Seen here, before QWidget's own handling moves the focus on a Tab.
    if (event->type() != QEvent::KeyPress)
        return QLineEdit::event(event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The handler comes first, so it can also take the Tab and F6 treated below.
    if (KeyDown && KeyDown(keyText(*key))) {
        key->accept();
        return true;
    }
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Ctrl is masked out, so Tab and Ctrl+Tab are swallowed and the focus stays; with Shift or Alt
    // the key goes on to QLineEdit.
    if (m_tabStays && key->key() == Qt::Key_Tab && !(held & ~Qt::ControlModifier)) {
        key->accept();
        return true;
    }
    // Where Tab stays in the field, F6 is the key that moves the focus on, with Shift passing
    // false as the direction. Ctrl or Alt leaves F6 to QLineEdit.
    if (m_tabStays && key->key() == Qt::Key_F6 && !(held & ~Qt::ShiftModifier)) {
        FieldEvents::focusGoesOn(this, held == Qt::NoModifier);
        key->accept();
        return true;
    }
    return QLineEdit::event(event);
}

// ---- LineLabel ---------------------------------------------------------------------------------

LineLabel::LineLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void LineLabel::paintEvent(QPaintEvent*)
{
    // Qt's plain-text drawing turns a carriage return into a blank; each one is a line end here.
    const QString shown =
        m_name ? ShownName::isolated(Prompt::displayText(text())) : Prompt::displayText(text());
    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    const QRect area = contentsRect().adjusted(m, m, -m, -m);
    // Left and right alignment swap in a right-to-left layout, as QLabel's own drawing would do.
    int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shown, foregroundRole());
}
