#include "common/Anchors.h"

#include <QWidget>

void Anchors::place(QWidget* control, const QRect& design, Edges edges)
{
    control->setGeometry(design);
    m_entries.push_back({control, design, edges});
}

void Anchors::apply(QSize size) const
{
    const int dw = size.width() - m_design.width();
    const int dh = size.height() - m_design.height();
    for (const Entry& entry : m_entries) {
        if (!entry.control)
            continue;
        QRect at = entry.design;
        if (entry.edges.testFlag(Right)) {
            if (entry.edges.testFlag(Left))
                at.setWidth(at.width() + dw);
            else
                at.moveLeft(at.left() + dw);
        }
        if (entry.edges.testFlag(Bottom)) {
            if (entry.edges.testFlag(Top))
                at.setHeight(at.height() + dh);
            else
                at.moveTop(at.top() + dh);
        }
        entry.control->setGeometry(at);
    }
}
