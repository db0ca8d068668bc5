#pragma once

// The controls the register is built from beyond the shared ones: the segmented selector,
// the filled rectangle that carries its child controls, the note player, the text field
// whose owner sees every key before the field (and before the focus chain) does, and the
// label whose text keeps the system's carriage returns as its line ends.

#include <QButtonGroup>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <QToolButton>
#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;

// A row of equal segments of which exactly one is selected; a press selects it and reports
// its index.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    // Appends a segment of the given width; the first one appended is selected.
    void addSegment(const QString& caption, int width);
    // Makes the control as wide as its segments.
    void sizeToFit();
    int count() const { return int(m_segments.size()); }
    QToolButton* segment(int index) const;
    // The selected segment, -1 when there is none.
    int selected() const;
    void select(int index);

signals:
    void Action(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSegments();
    QButtonGroup m_group;
    std::vector<std::pair<QToolButton*, int>> m_segments; // button, design width
};

// A filled rectangle with a border. Controls made with it as their parent move and hide with
// it. Its owner may answer the keys it receives while it holds the focus.
class Rectangle : public QFrame {
    Q_OBJECT
public:
    explicit Rectangle(QWidget* parent = nullptr);

    QColor FillColor{Qt::white};
    QColor BorderColor{Qt::black};
    int BorderWidth = 1;

    // The key as text; true when the owner consumed it.
    std::function<bool(const QString&)> KeyDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The note player: it keeps its instrument and every note it was asked to play, in order.
// It makes no sound of its own.
class NotePlayer : public QObject {
    Q_OBJECT
public:
    explicit NotePlayer(QObject* parent = nullptr);

    int Instrument = 1;
    struct Note {
        int instrument;
        int note;
        int velocity;
    };
    std::vector<Note> played;
    void PlayNote(int note, int velocity);
};

// A one-line text field whose owner sees each key first, Tab included (before the focus chain
// moves on): the owner answers true to consume the key, false to let the field handle it.
class KeyField : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyField(QWidget* parent = nullptr);

    std::function<bool(const QString& key)> KeyDown;

    // Tab ends an entry in the field (a scanner sends one after each card) and leaves the
    // keyboard there, so the next card is read into it too; F6 goes on to the next control,
    // Shift+F6 and Shift+Tab back to the one before.
    void setTabStays(bool stays) { m_tabStays = stays; }

    // The text of a key as the handlers compare it: Return is character 13, the keypad's
    // Enter character 3, Tab character 9, Backspace character 8; any other key its own text.
    static QString keyText(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;

private:
    bool m_tabStays = false;
};

// A plain-text label whose text may end its lines with carriage returns, the system's own
// line ends, as well as with line feeds: the text keeps them as written, and the label shows
// a new line at each.
class LineLabel : public QLabel {
    Q_OBJECT
public:
    explicit LineLabel(QWidget* parent = nullptr);
    // The text is a name "Last, First": each part is shown in its own writing direction
    // (ShownName), while text() stays the name as set.
    void setShowsName(bool name) { m_name = name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_name = false;
};
