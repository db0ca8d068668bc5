#pragma once

// A canvas that draws its picture stretched to its whole current size, so a window that
// resizes its controls shows the picture at any size.

#include "common/PlatformControls.h"

#include <functional>

class ElasticCanvas : public Canvas {
    Q_OBJECT
public:
    explicit ElasticCanvas(QWidget* parent = nullptr);

    QPixmap SourceImage() const { return mSourceImage; }
    // Takes effect at the next paint; it asks for none.
    void setSourceImage(const QPixmap& picture) { mSourceImage = picture; }

    // The owner may draw first; answering true means it has drawn the control.
    std::function<bool(QPainter&, const QRegion&)> Paint;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap mSourceImage;
};
