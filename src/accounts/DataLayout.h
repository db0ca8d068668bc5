#pragma once

// The Account Manager's control settings: one record per control, in the order the window
// makes them (30, 30 and 29 controls in its three building steps), and the making of one
// control from its record.

#include <QRect>
#include <QtGlobal>
#include <array>

class QWidget;

namespace DataLayout {

enum class Kind {
    Label,
    Field, // one-line text field
    Notes, // the several-line notes area
    Combo, // a list with a typed text
    Popup, // a choice of rows, nothing typed
    Check,
    Bevel,      // a plain bevel button that takes no focus
    Toggle,     // a bevel button each click presses or releases
    FocusBevel, // a bevel button the keyboard reaches
    MenuBevel,  // a bevel button with a drop-down menu
    Push,
    Group,
    Separator,
    Canvas,
    Help,
    List,
    Date,
};
enum class Align { Left, Right };

struct Record {
    const char* name;
    Kind kind;
    const char* parent; // the group box that holds it; nullptr for the window
    QRect box;          // in the window's content area, also inside a group box
    const char* text;   // caption, or the first row of a pop-up
    const char* font;   // nullptr for the system font
    int size;           // design pixels; 0 for the default size
    bool bold;
    quint32 colour; // the text colour, #RRGGBB; 0 for black
    Align align;
    int limit; // most characters typed; 0 for no limit
    int tab;   // place in the keyboard order among the controls of the same parent
    bool visible;
    const char* help;
};

constexpr int kControlCount = 89;
// The last record of the first and of the second building step.
constexpr int kFirstChunkEnd = 29;
constexpr int kSecondChunkEnd = 59;

const std::array<Record, kControlCount>& records();
// Makes the control of the record on the window (inside its group box, made before it).
QWidget* make(const Record& record, QWidget* window);

} // namespace DataLayout
