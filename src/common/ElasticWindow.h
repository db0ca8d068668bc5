#pragma once

// A window whose whole layout follows its size: when it opens it records every control, and
// whenever its size changes it places them again in proportion, text sizes included. While
// the Control key is held during a drag it keeps its width-to-height ratio.

#include "common/ElasticWidget.h"

class ElasticWindow : public ElasticWidget {
    Q_OBJECT
public:
    explicit ElasticWindow(QWidget* parent = nullptr);

    void Event_Open() override;
    void Event_Resized() override;
    void Event_Resizing() override;
    virtual QString Version() const { return QStringLiteral("2.1"); }

    double aspectRatio() const { return m_dAspectRatio; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeAspectRatio();
    double m_dAspectRatio = 0;
};
