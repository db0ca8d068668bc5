#pragma once

// Keeps controls at fixed distances from the edges of the window they are anchored to while
// the window is resized. A control anchored left and right stretches with the width, one
// anchored right alone moves with the right edge, one with neither keeps its left; likewise
// top and bottom. The distances are those of the design layout.

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class Anchors : public QObject {
    Q_OBJECT
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // The controls are laid out for `host`, whose design size is `designSize`.
    Anchors(QWidget* host, const QSize& designSize);

    // Anchors a control (a child of the host) at its present geometry, its design place.
    void add(QWidget* control, int edges);
    // Moves a control for good: its design place moves by as much, its size stays.
    void move(QWidget* control, int x, int y);
    // Gives a control a new design height (its top stays), laid out for the present size.
    void setDesignHeight(QWidget* control, int height);
    // Lays every control out for the host's present size; a resize does this by itself.
    void apply();
    // Takes a band off the design's right edge (controls no longer shown there): the host is
    // narrowed by as much, and the controls anchored right keep their places.
    void dropRightBand(int width);
    // Lays the controls out for another host from now on (the controls have moved into it).
    void setHost(QWidget* host);
    // Where a control anchored so at `design` stands in a host of `size`.
    static QRect place(const QRect& design, int edges, const QSize& designSize, const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchored {
        QWidget* control;
        QRect design;
        int edges;
    };
    QWidget* m_host;
    QSize m_designSize;
    std::vector<Anchored> m_controls;
};
