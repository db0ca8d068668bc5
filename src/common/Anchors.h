#pragma once

// Controls that keep their distance to the window edges they are anchored to: anchored left
// only, a control stays put; right only, it follows the right edge; left and right, it
// stretches with the width; the same for top and bottom. Distances are those of the design
// size, so the window's content area at that size is the reference.

#include <QFlags>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

class Anchors {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    Q_DECLARE_FLAGS(Edges, Edge)

    explicit Anchors(QSize designSize) : m_design(designSize) {}

    // Places the control at its design geometry and keeps it anchored from then on.
    void place(QWidget* control, const QRect& design, Edges edges);
    // Places every control for the content size (the window's resize event calls it).
    void apply(QSize size) const;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        Edges edges;
    };
    QSize m_design;
    std::vector<Entry> m_entries;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors::Edges)
