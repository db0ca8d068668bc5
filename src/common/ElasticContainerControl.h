#pragma once

// A panel of controls, embedded in a window as one control, whose controls follow the
// panel's own size in proportion, as a resizing window's follow the window.

#include "common/ElasticWidget.h"

class ElasticContainerControl : public ElasticWidget {
    Q_OBJECT
public:
    explicit ElasticContainerControl(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
