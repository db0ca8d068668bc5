#pragma once

// What the proportional resizing remembers of one control (its kind, place, size and text
// size when the layout was recorded), the resize modes, and the errors it reports.

#include <QtGlobal>
#include <stdexcept>

class ElasticWindowControl {
public:
    qint64 ControlType() const { return mControlType; }
    void setControlType(qint64 value) { mControlType = value; }
    qint64 Height() const { return mHeight; }
    void setHeight(qint64 value) { mHeight = value; }
    qint64 Left() const { return mLeft; }
    void setLeft(qint64 value) { mLeft = value; }
    bool NotARec() const { return mNotARec; }
    void setNotARec(bool value) { mNotARec = value; }
    qint64 TextSize() const { return mTextSize; }
    // A text size of 0 means "the default", which the resizing takes as 13 points.
    void setTextSize(qint64 value) { mTextSize = value == 0 ? 13 : value; }
    qint64 Top() const { return mTop; }
    void setTop(qint64 value) { mTop = value; }
    bool Visible() const { return mVisible; }
    void setVisible(bool value) { mVisible = value; }
    qint64 Width() const { return mWidth; }
    void setWidth(qint64 value) { mWidth = value; }

private:
    qint64 mControlType = 0;
    qint64 mHeight = 0;
    qint64 mLeft = 0;
    bool mNotARec = false;
    qint64 mTextSize = 0;
    qint64 mTop = 0;
    bool mVisible = false;
    qint64 mWidth = 0;
};

namespace ElasticWindowModule {
// 1 moves the controls with the window on screen; 2 hides the window during each pass.
enum ElasticWindowResizeMode : qint64 { Visible = 1, Hidden = 2 };
} // namespace ElasticWindowModule

// A step that needed an object that is not there (a control gone, no ignore list yet).
class NilObjectException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
