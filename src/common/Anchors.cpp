/*
 * Recomputes the geometry of registered controls whenever the host widget is resized. Each result
 * is worked out from the stored design rectangle, not from the last position, so repeated resizes
 * do not add up errors. The event filter on the host leads to apply(), which runs place() for each
 * control.
 */
#include "common/Anchors.h"

#include <QEvent>
#include <algorithm>

Anchors::Anchors(QWidget* host, const QSize& designSize)
    : QObject(host), m_host(host), m_designSize(designSize)
{
    host->installEventFilter(this);
}

void Anchors::add(QWidget* control, int edges)
{
    m_controls.push_back({control, control->geometry(), edges});
}

QRect Anchors::place(const QRect& design, int edges, const QSize& designSize, const QSize& size)
{
    // One axis: the start and length for a host length, from the distances to both ends.
    const auto axis = [](int start, int length, int designLength, int hostLength, bool first,
                         bool second) {
        // For a control at 13, 19 long, in a design length of 602, toEnd is 570. Anchored at the
        // far end alone in a host of 702, it starts at 702 - 570 - 19 = 113.
        const int toEnd = designLength - (start + length);
        if (first && second)
            return std::pair(start, std::max(0, hostLength - toEnd - start));
        if (second)
            return std::pair(hostLength - toEnd - length, length);
        return std::pair(start, length);
    };
    const auto [x, width] = axis(design.x(), design.width(), designSize.width(), size.width(),
                                 edges & Left, edges & Right);
    const auto [y, height] = axis(design.y(), design.height(), designSize.height(), size.height(),
                                  edges & Top, edges & Bottom);
    return QRect(x, y, width, height);
}

void Anchors::move(QWidget* control, int x, int y)
{
    for (Anchored& a : m_controls) {
        // The shift is measured from where the control stands now, so this must come before
        // control->move().
        if (a.control == control)
            a.design.translate(x - control->x(), y - control->y());
    }
    control->move(x, y);
}

void Anchors::setDesignHeight(QWidget* control, int height)
{
    for (Anchored& a : m_controls) {
        if (a.control == control)
            a.design.setHeight(height);
    }
    apply();
}

void Anchors::apply()
{
    const QSize size = m_host->size();
    for (const Anchored& a : m_controls)
        a.control->setGeometry(place(a.design, a.edges, m_designSize, size));
}

void Anchors::dropRightBand(int width)
{
    // The design shrinks before the host does, so a layout set off by the resize already uses the
    // new width. The minimum is lowered first because it would otherwise stop the narrowing.
    m_designSize.rwidth() -= width;
    m_host->setMinimumWidth(std::min(m_host->minimumWidth(), m_designSize.width()));
    m_host->resize(m_host->width() - width, m_host->height());
    apply();
}

void Anchors::setHost(QWidget* host)
{
    m_host->removeEventFilter(this);
    m_host = host;
    setParent(host);
    host->installEventFilter(this);
    apply();
}

bool Anchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}
