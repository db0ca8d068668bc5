/*
 * InitWin stores the receiver's starting size and has one record built for each entry of
 * controlList(), with a placeholder for an entry that is no widget. ResizeWindow hands over to
 * placeAll, which takes percentages of the starting size and applies them to the recorded boxes,
 * not to the current ones, so truncation does not add up from pass to pass. Records and controls
 * are matched by index alone, so the list must keep its order between recording and placing. The
 * recording and resizing steps show their own exceptions through ResizeHandleError, while Ignore
 * and IsBeingIgnored throw to the caller.
 */
#include "common/ElasticLayout.h"

#include "common/ElasticCanvas.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <typeinfo>

namespace {
// The kinds whose font is left alone: a line is placed by its end points, the other two by their
// box.
constexpr qint64 kLine = 13;
constexpr qint64 kCanvas = 12;
constexpr qint64 kOther = 999;

// The dynamic property that keeps a text size the font cannot hold (0 or below).
const char* const kTextSizeProperty = "ElasticTextSize";

bool isTextKind(qint64 code)
{
    // 3 lies within the range, though kindOf never answers it.
    return (code >= 0 && code <= 11) || code == 14;
}
} // namespace

ElasticLayout::ElasticLayout(QWidget* receiver) : m_receiver(receiver) {}

qint64 ElasticLayout::kindOf(const QObject* control)
{
    // Tested in this order; the first class that fits decides.
    if (qobject_cast<const BevelButton*>(control))
        return 0;
    if (qobject_cast<const QCheckBox*>(control))
        return 1;
    // A combo box has two kinds: editable gives 2 here, any other gives 7 further down.
    const auto* combo = qobject_cast<const QComboBox*>(control);
    if (combo && combo->isEditable())
        return 2;
    if (qobject_cast<const QLineEdit*>(control))
        return 4;
    // QTextBrowser derives from QTextEdit and has to be excluded by name; it ends as kOther, so
    // its font is not scaled.
    if ((qobject_cast<const QTextEdit*>(control) && !qobject_cast<const QTextBrowser*>(control)) ||
        qobject_cast<const QPlainTextEdit*>(control))
        return 14;
    if (qobject_cast<const QGroupBox*>(control))
        return 5;
    if (qobject_cast<const QAbstractItemView*>(control))
        return 6;
    if (combo)
        return 7;
    if (qobject_cast<const QPushButton*>(control))
        return 8;
    if (qobject_cast<const QRadioButton*>(control))
        return 9;
    if (qobject_cast<const QLabel*>(control))
        return 10;
    if (qobject_cast<const QTabWidget*>(control))
        return 11;
    if (qobject_cast<const Line*>(control))
        return kLine;
    if (qobject_cast<const ElasticCanvas*>(control))
        return kCanvas;
    return kOther;
}

qint64 ElasticLayout::textSizeOf(const QWidget* control)
{
    // The kept size goes first: while it exists the font itself stands at 1 point, which would be
    // read as the real size.
    const QVariant kept = control->property(kTextSizeProperty);
    if (kept.isValid())
        return kept.toLongLong();
    // A font sized in pixels has no point size: that is the default size here.
    const double points = control->font().pointSizeF();
    // Fractions are cut: 9.75 points count as 9.
    return points > 0 ? qint64(points) : 0;
}

void ElasticLayout::setTextSizeOf(QWidget* control, qint64 size)
{
    QFont font = control->font();
    if (size > 0) {
        // Setting an invalid QVariant removes the dynamic property, so textSizeOf reads the font
        // again.
        control->setProperty(kTextSizeProperty, QVariant());
        font.setPointSize(int(size));
    } else {
        // A font cannot be smaller than one point; the size asked for is kept beside it.
        control->setProperty(kTextSizeProperty, size);
        font.setPointSize(1);
    }
    control->setFont(font);
}

// Must be given a caught exception, not a null pointer, since it rethrows it to sort it by type.
// The std::exception handler has to stay below those for its derived classes, or it would take
// them all. Anything else thrown keeps "Unknown Exception" and an empty message.
void ElasticLayout::ResizeHandleError(std::exception_ptr error)
{
    QString kind = QStringLiteral("Unknown Exception");
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_cast& e) {
        kind = QStringLiteral("Illegal Cast Exception");
        message = QString::fromUtf8(e.what());
    } catch (const NilObjectException& e) {
        kind = QStringLiteral("Nil Object Exception");
        message = QString::fromUtf8(e.what());
    } catch (const std::out_of_range& e) {
        kind = QStringLiteral("Out Of Bounds Exception");
        message = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc& e) {
        kind = QStringLiteral("Out Of Memory Exception");
        message = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        kind = QStringLiteral("Runtime Exception");
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    Prompt::message(QStringLiteral("An Elastic Window error occurred.\n\nType: ") + kind +
                        QStringLiteral("\nMessage: ") + message + QLatin1Char('\n'),
                    Prompt::Icon::Stop);
}

void ElasticLayout::follow(QWidget* receiver)
{
    // Fixes the list from the old receiver's children before the switch; read later, it would come
    // from the new receiver and might not match the records.
    if (Controls.isEmpty())
        Controls = controlList();
    m_receiver = receiver;
}

QObjectList ElasticLayout::controlList() const
{
    if (!Controls.isEmpty())
        return Controls;
    QObjectList found;
    for (QObject* child : m_receiver->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Child widgets that are windows of their own, such as dialogs, are left out. Timers and
        // threads stay in and get placeholder records.
        if (widget ? !widget->isWindow()
                   : (qobject_cast<QTimer*>(child) || qobject_cast<QThread*>(child)))
            found << child;
    }
    return found;
}

void ElasticLayout::recordGeometry()
{
    // geometry() leaves out a window's frame, so these sizes compare directly with width() and
    // height() in placeAll.
    const QRect frame = m_receiver->geometry();
    m_iInitialLeft = frame.left();
    m_iInitialTop = frame.top();
    m_iInitialHeight = frame.height();
    m_iInitialWidth = frame.width();
}

void ElasticLayout::InitWin()
{
    try {
        // From here on the ignore list exists and is empty; running InitWin again forgets the
        // names entered before.
        m_dictIgnore = QHash<QString, bool>();
        m_Mode = ElasticWindowModule::Visible;
        recordGeometry();
        GrabAllWindowControls();
    } catch (...) {
        ResizeHandleError(std::current_exception());
    }
}

void ElasticLayout::GrabAllWindowControls()
{
    try {
        // Without this a second recording would be appended to the first, and record i would no
        // longer describe control i.
        RemoveAllControls();
        const QObjectList controls = controlList();
        for (QObject* control : controls) {
            if (auto* widget = qobject_cast<QWidget*>(control))
                AddControl(widget);
            else
                AddBlankControl();
        }
    } catch (...) {
        ResizeHandleError(std::current_exception());
    }
}

void ElasticLayout::AddControl(QWidget* control)
{
    try {
        ElasticWindowControl record;
        const QRect box = control->geometry();
        record.setLeft(box.left());
        record.setTop(box.top());
        record.setHeight(box.height());
        record.setWidth(box.width());
        // isHidden() is the control's own setting; isVisible() would also be false whenever the
        // window is not shown yet.
        record.setVisible(!control->isHidden());
        record.setNotARec(false);
        const qint64 code = kindOf(control);
        if (isTextKind(code)) {
            record.setTextSize(textSizeOf(control));
        } else if (code == kLine) {
            // For a line, left and top hold the first end point, width and height the second: they
            // are positions, not extents. The cast holds because kindOf has just found a Line.
            const auto* line = static_cast<const Line*>(control);
            record.setLeft(line->X1());
            record.setTop(line->Y1());
            record.setHeight(line->Y2());
            record.setWidth(line->X2());
        } else {
            record.setTextSize(0);
        }
        record.setControlType(code);
        // Added last, so a step that throws above leaves no half-filled record and the placeholder
        // below takes its one place.
        m_aControls.push_back(record);
    } catch (...) {
        // The control stays without a record; a placeholder keeps the ones after it in line.
        ResizeHandleError(std::current_exception());
        AddBlankControl();
    }
}

void ElasticLayout::AddBlankControl()
{
    try {
        ElasticWindowControl record;
        record.setNotARec(true);
        record.setTextSize(0);
        m_aControls.push_back(record);
    } catch (...) {
        ResizeHandleError(std::current_exception());
    }
}

void ElasticLayout::RemoveAllControls()
{
    try {
        m_aControls.clear();
    } catch (...) {
        ResizeHandleError(std::current_exception());
    }
}

void ElasticLayout::ResizeWindow(bool force, const std::function<bool(const QString&)>& isIgnored)
{
    try {
        placeAll(force, isIgnored);
    } catch (...) {
        ResizeHandleError(std::current_exception());
    }
}

void ElasticLayout::placeAll(bool force, const std::function<bool(const QString&)>& isIgnored)
{
    if (!m_bVisible)
        return;
    const qint64 width = m_receiver->width();
    const qint64 height = m_receiver->height();
    // A pass at an unchanged size is skipped unless forced, as it is when only the font setting
    // changed.
    if (!force && width == rs_WindowWidth && height == rs_WindowHeight)
        return;
    rs_WindowWidth = width;
    rs_WindowHeight = height;
    // Multiplying first keeps the fraction in whole numbers: 1000 wide from 800 gives 100000 / 800
    // = 125, while 1000 / 800 * 100 would give 100. A starting size of 0 gives 0 percent instead
    // of a division by zero.
    const qint64 widthPct = m_iInitialWidth == 0 ? 0 : width * 100 / m_iInitialWidth;
    const qint64 heightPct = m_iInitialHeight == 0 ? 0 : height * 100 / m_iInitialHeight;
    // Text follows the axis that grew least: at 125 and 110 percent a 10 point font becomes 11.
    // With font scaling off, 100 gives back the recorded size.
    const qint64 textPct = m_bResizeFonts ? std::min(widthPct, heightPct) : 100;
    // In this mode the receiver is out of sight while its controls move one by one, and is shown
    // again after the last.
    if (m_Mode == ElasticWindowModule::Hidden)
        m_receiver->hide();

    const QObjectList controls = controlList();
    const qsizetype last = qsizetype(m_aControls.size()) - 1;
    // The records set the length, so a child added after the recording, at the end of the list, is
    // not touched.
    for (qsizetype i = 0; i <= last; ++i) {
        const ElasticWindowControl& record = m_aControls[size_t(i)];
        if (record.NotARec())
            continue;
        // The list can be shorter than the records once children are gone. The exception ends the
        // pass, with the controls before this one already moved, and ResizeWindow reports it.
        if (i >= controls.size())
            throw std::out_of_range("control " + std::to_string(i) + " is gone");
        QObject* object = controls[i];
        if (!object)
            throw NilObjectException("control " + std::to_string(i) + " is gone");
        auto* control = qobject_cast<QWidget*>(object);
        if (!control)
            throw std::bad_cast();
        // Lines are handled before the ignore test, so that list has no effect on them.
        if (record.ControlType() == kLine) {
            auto* line = qobject_cast<Line*>(control);
            if (!line)
                throw std::bad_cast();
            line->setX1(record.Left() * widthPct / 100);
            line->setX2(record.Width() * widthPct / 100);
            line->setY1(record.Top() * heightPct / 100);
            line->setY2(record.Height() * heightPct / 100);
            continue;
        }
        if (isIgnored(control->objectName()))
            continue;
        // Each value is truncated on its own: a left of 33 at 125 percent is 4125 / 100 = 41.
        control->setGeometry(
            int(record.Left() * widthPct / 100), int(record.Top() * heightPct / 100),
            int(record.Width() * widthPct / 100), int(record.Height() * heightPct / 100));
        if (isTextKind(record.ControlType())) {
            // A control's kind can change after the recording: a combo box recorded as 7 and since
            // made editable is now 2, which ends the pass.
            if (kindOf(control) != record.ControlType())
                throw std::bad_cast();
            // 9 points at 10 percent is 90 / 100 = 0, which setTextSizeOf keeps in the property
            // while the font shows 1 point.
            setTextSizeOf(control, record.TextSize() * textPct / 100);
        }
    }
    if (m_Mode == ElasticWindowModule::Hidden)
        m_receiver->show();
}

// Makes the present size and positions the new 100 percent. Unlike InitWin, it leaves the mode and
// the ignore list as they are.
void ElasticLayout::ResetSize()
{
    try {
        recordGeometry();
        RemoveAllControls();
        GrabAllWindowControls();
    } catch (...) {
        ResizeHandleError(std::current_exception());
    }
}

void ElasticLayout::ResizeFonts(bool resize, bool apply,
                                const std::function<bool(const QString&)>& ignored)
{
    try {
        m_bResizeFonts = resize;
        // Forced, because the window's size has not changed and placeAll would otherwise return
        // early.
        if (apply)
            ResizeWindow(true, ignored);
    } catch (...) {
        ResizeHandleError(std::current_exception());
    }
}

void ElasticLayout::ResizeMode(qint64 mode)
{
    try {
        // Read by placeAll, so it takes effect at the next pass.
        m_Mode = mode;
    } catch (...) {
        ResizeHandleError(std::current_exception());
    }
}

void ElasticLayout::Ignore(const QString& name, bool value)
{
    if (!m_dictIgnore)
        throw NilObjectException("the ignore list is made when the window opens");
    m_dictIgnore->insert(name, value);
}

bool ElasticLayout::IsBeingIgnored(const QString& name) const
{
    if (!m_dictIgnore)
        throw NilObjectException("the ignore list is made when the window opens");
    // A name entered with false counts the same as one never entered.
    return m_dictIgnore->value(name, false);
}
